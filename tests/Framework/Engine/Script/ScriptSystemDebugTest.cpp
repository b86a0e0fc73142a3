/*
 * Checks what a script graph shows on screen: recent log lines, and its nodes and connections in
 * debug drawing. A graph listens to the log from its construction to its destruction and hands the
 * lines to the view's DebugDraw under its own id, which is how the tests count them. The fixture
 * therefore sets up the view, the font and the log before a graph is made.
 */
#include <gtest/gtest.h>

#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "tests/Framework/Engine/Script/ScriptTestGraph.h"
#include "tests/Support/FontContent.h"

namespace qrn::test {
namespace {

class ScriptSystemDebugTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitScreenViews();
        GetScreenViews()[0].virtualWidth = 1920.0f;
        GetScreenViews()[0].virtualHeight = 1080.0f;
        DebugDraw::Initialize(nullptr, &debugFont.font);
    }
    void TearDown() override
    {
        // Released while the views and the font it was given still exist.
        DebugDraw::ReleaseAll();
        GetScreenViews().clear();
    }
    DebugDraw& Screen() { return *DebugDraw::GetViewInstance(0); }

    MemoryFont debugFont{14, "debug_small"};
    LogHandler log;
};

TEST_F(ScriptSystemDebugTest, AGraphShowsLoggedLinesUntilTheyExpireOrItDies)
{
    const std::size_t listenersBefore = log.GetListenerCount();
    auto graph = std::make_unique<ScriptSystem>();
    const std::int32_t id = graph->GetId();
    // Ids are handed out one after another. The temporary graph is gone at the end of this
    // statement, so the listener count below includes only the first graph.
    EXPECT_EQ(ScriptSystem().GetId(), id + 1);
    ASSERT_EQ(log.GetListenerCount(), listenersBefore + 1);

    log.Write(LogCategory::General, LogHandler::LevelInfo, "below the threshold");
    log.Write(LogCategory::Saves, LogHandler::LevelNotice, "shown 10 s");
    log.Write(LogCategory::General, LogHandler::LevelError, "shown 1000 s");
    EXPECT_EQ(Screen().GetLogLineCount(id), 2u);
    // The notice lasts 10 s: it is still there after 9 s and gone after 11. The error lasts 1000 s
    // and remains at 911.
    Screen().Update(9.0f);
    EXPECT_EQ(Screen().GetLogLineCount(id), 2u);
    Screen().Update(2.0f);
    EXPECT_EQ(Screen().GetLogLineCount(id), 1u);
    Screen().Update(900.0f);
    EXPECT_EQ(Screen().GetLogLineCount(id), 1u);

    graph->OnLogLine("direct", LogHandler::LevelNotice);
    EXPECT_EQ(Screen().GetLogLineCount(id), 2u);
    graph.reset();
    EXPECT_EQ(log.GetListenerCount(), listenersBefore);
    EXPECT_EQ(Screen().GetLogLineCount(id), 0u);
    log.Write(LogCategory::General, LogHandler::LevelError, "after the graph");
    EXPECT_EQ(Screen().GetLogLineCount(id), 0u);
}

TEST_F(ScriptSystemDebugTest, DebugDrawingShowsEveryNodeAndConnection)
{
    TestGraph t;
    const std::int32_t source = t.Source();
    const std::int32_t probe = t.Probe();
    const std::int32_t idle = t.Probe();
    t.Connect(source, probe);
    // The idle probe has no input and is no source, so it is not evaluated and keeps the false
    // colour.
    t.graph->Update(0.5f);
    EXPECT_EQ(t.graph->GetNode(probe)->GetDebugColor(), ScriptNode::kTrueColor);
    EXPECT_EQ(t.graph->GetNode(idle)->GetDebugColor(), ScriptNode::kFalseColor);

    // A separate DebugDraw, so the counts hold nothing but this graph: 3 nodes with 4 edges and 1
    // connection make 13 lines.
    DebugDraw draw(nullptr, &debugFont.font);
    t.graph->DebugDraw(draw);
    // Four edges per node, one line per connection, one name per node; all for this frame only.
    EXPECT_EQ(draw.GetLineCount(), 3u * 4u + 1u);
    EXPECT_EQ(draw.GetTextCount(), 3u);
    draw.Update(0.1f);
    draw.Update(0.1f);
    EXPECT_EQ(draw.GetLineCount(), 0u);
}

} // namespace
} // namespace qrn::test
