// A propagation pass allocates nothing once the graph's scratch lists have grown. The whole test
// program counts its allocations, so it is a program of its own.
#include <gtest/gtest.h>

#include "tests/Framework/Engine/Script/ScriptTestGraph.h"
#include "tests/Support/AllocationCounter.h"

namespace qrn::test {
namespace {

constexpr int kChains = 111;
constexpr int kNodesPerLink = 3; // And, Delay, Toggle
constexpr int kChainLength = 3;  // links per chain
constexpr float kStep = 1.0f / 60.0f;

TEST(ScriptUpdateAllocationTest, ASteadyPassOverAThousandNodesAllocatesNothing)
{
    TestGraph t;
    const std::int32_t always = t.Add("Always");
    const std::int32_t flip = t.Add("Toggle");
    t.Connect(always, flip);
    const PropertyMap shortDelay = TestGraph::Props({{"Delay", "0.05"}});
    for (int chain = 0; chain < kChains; ++chain) {
        std::int32_t previous = flip;
        for (int link = 0; link < kChainLength; ++link) {
            const std::int32_t gate = t.Add("And");
            const std::int32_t delay = t.Add("Delay", shortDelay);
            const std::int32_t toggle = t.Add("Toggle");
            t.Connect(previous, gate);
            t.Connect(always, gate);
            t.Connect(gate, delay);
            t.Connect(delay, toggle);
            previous = toggle;
        }
    }
    ASSERT_GE(t.graph->GetNodes().size(), std::size_t(kChains * kNodesPerLink * kChainLength));
    for (int pass = 0; pass < 10; ++pass)
        t.graph->Update(kStep);

    int* probe = nullptr;
    ASSERT_EQ(AllocationsOf([&] { probe = new int(1); }), 1);
    delete probe;

    EXPECT_EQ(AllocationsOf([&] {
                  for (int pass = 0; pass < 60; ++pass)
                      t.graph->Update(kStep);
              }),
              0);
    // Every node ran in every pass.
    for (const auto& node : t.graph->GetNodes())
        EXPECT_EQ(node->GetLastFrame(), t.graph->GetFrame() - 1) << node->GetName();
}

} // namespace
} // namespace qrn::test
