/*
 * Pins down the order and the conditions under which a graph evaluates its nodes in one Update.
 * Sources run first, their writes queue the nodes behind them, and a queued node runs only when
 * its inputs have been written in the same pass. Probes record each evaluation, so an empty record
 * means that the node never ran.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "Framework/Code/Common/Engine/Script/ScriptNodeAlternate.h"
#include "tests/Framework/Engine/Script/ScriptTestGraph.h"

namespace qrn::test {
namespace {

TEST(ScriptSystemTest, AnEmptySourceListLeavesTheFrame)
{
    // The frame starts at 1 and moves on only in a pass that has a source to run.
    TestGraph t;
    const std::int32_t probe = t.Probe();
    t.graph->Update(kStep);
    t.graph->Update(kStep);
    EXPECT_EQ(t.graph->GetFrame(), 1u);
    EXPECT_TRUE(t.ProbeAt(probe).seen.empty());
}

TEST(ScriptSystemTest, ANodeRunsOnlyOnceEveryInputWasWrittenInThePass)
{
    TestGraph t;
    const std::int32_t source = t.Source();
    const std::int32_t unwritten = t.Probe(); // no input, not a source: never evaluated
    const std::int32_t both = t.Probe();
    t.Connect(source, both);
    t.Connect(unwritten, both);
    t.graph->Update(kStep);
    EXPECT_TRUE(t.ProbeAt(unwritten).seen.empty());
    EXPECT_TRUE(t.ProbeAt(both).seen.empty());
    // The pass counts as done and the frame moves on, although one node was left waiting.
    EXPECT_EQ(t.graph->GetFrame(), 2u);
}

TEST(ScriptSystemTest, ANodeQueuedByEachOfItsInputsRunsOncePerPass)
{
    TestGraph t;
    const std::int32_t a = t.Source(true);
    const std::int32_t b = t.Source(false);
    const std::int32_t probe = t.Probe();
    t.Connect(a, probe);
    t.Connect(b, probe);
    for (int i = 0; i < 3; ++i)
        t.graph->Update(kStep);
    EXPECT_EQ(t.ProbeAt(probe).seen, (std::vector<bool>{true, true, true}));
    // Both inputs queue the probe, yet each frame appears once. Without that check there would be
    // two entries per pass.
    EXPECT_EQ(t.ProbeAt(probe).evaluatedFrames, (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST(ScriptSystemTest, ACycleAndEverythingBelowItNeverRuns)
{
    TestGraph t;
    const std::int32_t source = t.Source();
    const std::int32_t first = t.Probe();
    const std::int32_t second = t.Probe();
    const std::int32_t below = t.Probe();
    const std::int32_t beside = t.Probe();
    t.Connect(source, first);
    t.Connect(first, second);
    t.Connect(second, first); // first waits for second, which waits for first
    t.Connect(second, below);
    t.Connect(source, beside);
    for (int i = 0; i < 3; ++i)
        t.graph->Update(kStep);
    // The source's write alone does not let the first node run, so the loop never starts and
    // Update still returns. The node beside it is not held up.
    for (const std::int32_t node : {first, second, below})
        EXPECT_TRUE(t.ProbeAt(node).seen.empty()) << node;
    EXPECT_EQ(t.ProbeAt(beside).seen.size(), 3u);
}

TEST(ScriptSystemTest, SourcesAreTakenFromTheEndOfTheirList)
{
    TestGraph t;
    const std::int32_t a = t.Source();
    const std::int32_t b = t.Source();
    const std::int32_t probeA = t.Probe();
    const std::int32_t probeB = t.Probe();
    t.Connect(a, probeA);
    t.Connect(b, probeB);
    t.graph->AddSourceNode(a); // already listed: not added twice
    ASSERT_EQ(t.graph->GetSourceNodes(), (std::vector<std::int32_t>{a, b}));
    // The sources and probes write into one shared list, which shows their order across the whole
    // pass.
    std::vector<std::int32_t> order;
    t.Get<TestSourceNode>(a).order = t.Get<TestSourceNode>(b).order = &order;
    t.ProbeAt(probeA).order = t.ProbeAt(probeB).order = &order;
    t.graph->Update(kStep);
    // B first; B's write queued probe B first, and the next wave is also taken from its end.
    EXPECT_EQ(order, (std::vector<std::int32_t>{b, a, probeA, probeB}));
}

TEST(ScriptSystemTest, RegisteringATypeTwiceKeepsTheFirstCreator)
{
    RegisterTestScriptNodes();
    // The refused call offers a different creator under the same name, so the cast below shows
    // which of the two was kept.
    EXPECT_FALSE(RegisterScriptNodeType(ProbeNode::kTypeName, &CreateScriptNode<TestSourceNode>));
    EXPECT_NE(dynamic_cast<ProbeNode*>(CreateScriptNodeByType(ProbeNode::kTypeName).get()), nullptr);
    EXPECT_EQ(CreateScriptNodeByType("NoSuchNode"), nullptr);
}

} // namespace
} // namespace qrn::test
