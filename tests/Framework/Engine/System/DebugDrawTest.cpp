/*
 * Tests the debug overlay by what it keeps and what it hands to the batches. Lines, fills and
 * texts are added to a DebugDraw, aged with Update, then counted or rendered into a recording
 * primitive batch whose flushes are read back. Most tests use the fixture's own DebugDraw; one
 * goes through the static per-view instances. Those instances and the screen views are global, so
 * tear-down clears both to keep tests independent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "tests/Support/FontContent.h"

#include "tests/Framework/Engine/LogCapture.h"
#include "tests/Framework/Engine/RecordingBatches.h"

namespace qrn {
namespace {

using Kind = PrimitiveKind;
using testing::RecordingPrimitiveBatch;

class DebugDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitScreenViews();
        context.viewIndex = 0;
        context.quadBatch = &quads;
        context.primitiveBatch = &primitives;
    }
    void TearDown() override
    {
        DebugDraw::ReleaseAll();
        GetScreenViews().clear();
    }

    // Renders once and returns the recorded primitive flush.
    RecordingPrimitiveBatch::Record RenderPrimitives()
    {
        // Earlier flushes are dropped so that the expected count of one refers to this Render
        // alone.
        primitives.flushes.clear();
        draw.Render(context);
        EXPECT_EQ(primitives.flushes.size(), 1u);
        // EXPECT_EQ does not end the function, so the empty case needs its own result; back() on
        // an empty vector is undefined.
        return primitives.flushes.empty() ? RecordingPrimitiveBatch::Record{} : primitives.flushes.back();
    }

    // Renders once as a side effect. Two vertices make one segment, so a Lines command with 8
    // vertices adds 4.
    size_t LineSegmentsDrawn()
    {
        size_t count = 0;
        for (const auto& command : RenderPrimitives().commands)
            if (command.kind == Kind::Lines)
                count += command.vertices.size() / 2;
        return count;
    }

    // Members are initialised in the order they are declared: debugFont must precede font, and
    // font must precede draw, which takes its address.
    test::MemoryFont debugFont{14, "debug_small"};
    const Font& font = debugFont.font;
    DebugDraw draw{nullptr, &font};
    QuadBatch quads{2047};
    RecordingPrimitiveBatch primitives;
    RenderContext context;
    const PackedColor red = PackedColor::Red();
};

TEST_F(DebugDrawTest, RectEdgesFollowTheirOwnCornerRule)
{
    draw.AddRect(fpRect(0, 0, 10, 5), 1.0f, red);
    const auto flush = RenderPrimitives();
    ASSERT_EQ(flush.commands.size(), 1u);
    const auto& v = flush.commands[0].vertices;
    // Width 10 and height 5 put the right edge at x = 9 and the bottom edge at y = 4, one inside
    // the size. The right edge still runs down to y = 5, one past the bottom edge.
    const float expected[4][4] = {{0, 0, 9, 0}, {9, 0, 9, 5}, {9, 4, 0, 4}, {0, 4, 0, 0}};
    ASSERT_EQ(v.size(), 8u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v[2 * i].position, fpVector3(expected[i][0], expected[i][1], 0));
        EXPECT_EQ(v[2 * i + 1].position, fpVector3(expected[i][2], expected[i][3], 0));
        EXPECT_EQ(v[2 * i].color, red);
        EXPECT_EQ(v[2 * i + 1].color, red);
    }
}

// The expected counts equal 4 * floor(log2(radius)): 3.99 gives 4 * 1, 8 gives 4 * 3 = 12 and 100
// gives 4 * 6 = 24. Below 2 there are no lines, including radius 0, which has no finite logarithm.
TEST_F(DebugDrawTest, CircleSegmentsGrowWithLog2OfTheRadius)
{
    const struct
    {
        float radius;
        size_t lines;
    } cases[] = {{0.0f, 0}, {1.9f, 0}, {2.0f, 4}, {3.99f, 4}, {4.0f, 8}, {7.5f, 8}, {8.0f, 12}, {100.0f, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        // A new instance per row, because lines of earlier circles would add to the count.
        DebugDraw circle(nullptr, &font);
        circle.AddCircle(fpVector3(50, 60, c.radius), 1.0f, red);
        EXPECT_EQ(circle.GetLineCount(), c.lines);
    }
}

TEST_F(DebugDrawTest, CircleIsClosedAndLiesOnTheRadius)
{
    // The third component is the radius. Radius 4 gives 8 segments, hence 16 vertices, starting at
    // (50 + 4, 60).
    draw.AddCircle(fpVector3(50, 60, 4), 1.0f, red);
    const auto flush = RenderPrimitives();
    ASSERT_EQ(flush.commands.size(), 1u);
    const auto& v = flush.commands[0].vertices;
    ASSERT_EQ(v.size(), 16u);
    EXPECT_EQ(v.front().position, fpVector3(54, 60, 0));
    EXPECT_EQ(v.back().position, v.front().position);
    // Odd indices end a segment and the next even index starts the following one. The last vertex
    // has no successor and is compared with the first one above.
    for (size_t i = 1; i + 1 < v.size(); i += 2)
        EXPECT_EQ(v[i].position, v[i + 1].position) << "segments must chain at " << i;
    for (const auto& vertex : v)
        EXPECT_NEAR(std::hypot(vertex.position.x - 50, vertex.position.y - 60), 4.0, 1e-4);
}

TEST_F(DebugDrawTest, ZeroLifetimeIsDrawnThenSurvivesOneStep)
{
    draw.AddLine({0, 0}, {1, 1}, 0.0f, red);
    EXPECT_EQ(LineSegmentsDrawn(), 1u);
    // An item goes when its time is already below 0 as a step begins. Here 0 survives and drops to
    // -0.016, so the second step removes it.
    draw.Update(0.016f);
    EXPECT_EQ(LineSegmentsDrawn(), 1u);
    draw.Update(0.016f);
    EXPECT_EQ(LineSegmentsDrawn(), 0u);
}

TEST_F(DebugDrawTest, LifetimeRunsOutAfterItsSteps)
{
    draw.AddFilledRect(fpRect(0, 0, 4, 4), 0.25f, red);
    int steps = 0;
    // The bound of 100 ends the loop with a failed expectation if the fill never expires.
    while (draw.GetFillCount() != 0 && steps < 100) {
        draw.Update(0.1f);
        ++steps;
    }
    // 0.25 -> 0.15 -> 0.05 -> -0.05 (still alive) -> removed on the fourth step.
    EXPECT_EQ(steps, 4);
}

TEST_F(DebugDrawTest, NonPositiveStepAgesNothing)
{
    draw.AddLine({0, 0}, {1, 0}, 0.0f, red);
    draw.Update(0.1f); // remaining time now below 0: the next positive step removes it
    // The remaining time is about -0.1. If the step of -1 were subtracted, it would rise to about
    // 0.9 and the line would outlive the 0.001 step below.
    for (float step : {0.0f, -1.0f, -0.001f})
        draw.Update(step);
    EXPECT_EQ(draw.GetLineCount(), 1u);
    draw.Update(0.001f);
    EXPECT_EQ(draw.GetLineCount(), 0u);
}

TEST_F(DebugDrawTest, NegativeLifetimeCountsAsZeroForEveryKind)
{
    draw.AddLine({0, 0}, {1, 0}, -5.0f, red);
    draw.AddFilledRect(fpRect(0, 0, 1, 1), -5.0f, red);
    draw.AddText(fpRect(0, 0, 100, 20), "hi", 0, -5.0f, red);
    // An unclamped -5 would already be below 0 here and the items would vanish in this step.
    // Counted as 0, they last until the next one.
    draw.Update(0.01f);
    EXPECT_EQ(draw.GetLineCount(), 1u);
    EXPECT_EQ(draw.GetFillCount(), 1u);
    EXPECT_EQ(draw.GetTextCount(), 1u);
    draw.Update(0.01f);
    EXPECT_EQ(draw.GetLineCount(), 0u);
    EXPECT_EQ(draw.GetFillCount(), 0u);
    EXPECT_EQ(draw.GetTextCount(), 0u);
}

TEST_F(DebugDrawTest, DeadItemsLeaveWithoutReorderingTheRest)
{
    // The x of each line's first vertex serves as its label, so vertices 0 and 2 show which lines
    // remain and in what order. After two steps the outer lines still have about 0.9 left.
    draw.AddLine({1, 0}, {1, 1}, 1.0f, red);
    draw.AddLine({2, 0}, {2, 1}, 0.0f, red);
    draw.AddLine({3, 0}, {3, 1}, 1.0f, red);
    draw.Update(0.05f);
    draw.Update(0.05f);
    const auto flush = RenderPrimitives();
    ASSERT_EQ(flush.commands.size(), 1u);
    const auto& v = flush.commands[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].position.x, 1.0f);
    EXPECT_EQ(v[2].position.x, 3.0f);
}

TEST_F(DebugDrawTest, RenderDrawsLinesBeforeFillsAndTextsThroughTheQuadBatch)
{
    testing::LogCapture log;
    GetScreenViews()[0].visibleArea = fpRect(0, 0, 1920, 1080);
    // The fill is added before the line, yet the line is expected first in the flush: the order
    // follows the kind of item, not the order of the calls.
    draw.AddFilledRect(fpRect(1, 2, 3, 4), 1.0f, PackedColor::Green());
    draw.AddLine({0, 0}, {5, 5}, 1.0f, red);
    draw.AddText(fpRect(10, 20, 200, 40), "first\nsecond", 0, 1.0f, PackedColor::Yellow());
    draw.SetView(fpRect(100, 100, 50, 50));

    const auto flush = RenderPrimitives();
    EXPECT_EQ(flush.blend, 6);
    ASSERT_EQ(flush.commands.size(), 2u);
    EXPECT_EQ(flush.commands[0].kind, Kind::Lines);
    EXPECT_EQ(flush.commands[1].kind, Kind::Triangles);
    EXPECT_EQ(flush.commands[1].vertices.size(), 6u);
    ViewProjection own;
    ViewProjection::SetOrthographic(fpRect(100, 100, 50, 50), own, Matrix4::Identity(), -1024, 1024, true);
    EXPECT_EQ(flush.viewProjection, own);

    // Afterwards both batches are back on the view's own projection.
    ViewProjection screen;
    ViewProjection::SetOrthographic(fpRect(0, 0, 1920, 1080), screen, Matrix4::Identity(), -1024, 1024, true);
    EXPECT_EQ(primitives.viewProjection, screen);
    EXPECT_EQ(quads.viewProjection, screen);

    // The texts went through the quad batch, begun with blend 1 and no transform, and its
    // flush emptied it; the debug font has no page texture yet, so the quads were skipped.
    EXPECT_EQ(quads.blendMode, 1);
    EXPECT_TRUE(quads.transformIsIdentity);
    EXPECT_EQ(quads.count, 0u);
    // The whole log is compared, so although the text needs several quads, a message for each of
    // them would fail here.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Graphics: Quad skipped: texture \"debug_small\" has no image"}));
}

TEST_F(DebugDrawTest, OneInstancePerViewAndDrawPicksTheContextsView)
{
    GetScreenViews().emplace_back();
    GetScreenViews()[1].visibleArea = fpRect(0, 0, 640, 360);
    // Instances are made for the views that exist at this call, so the second view has to be added
    // before it.
    DebugDraw::Initialize(nullptr, &font);
    ASSERT_EQ(DebugDraw::GetViewInstanceCount(), 2u);
    GetScreenViews().emplace_back(); // views added later get no instance
    EXPECT_EQ(DebugDraw::GetViewInstanceCount(), 2u);

    DebugDraw::GetViewInstance(1)->AddLine({0, 0}, {1, 0}, 0.0f, red);
    context.viewIndex = 0;
    // View 0 has nothing to draw but still flushes once, with no commands. A line from view 1
    // showing up here would mean the instances share items.
    DebugDraw::Draw(context);
    ASSERT_EQ(primitives.flushes.size(), 1u);
    EXPECT_TRUE(primitives.flushes[0].commands.empty());

    context.viewIndex = 1;
    DebugDraw::Draw(context);
    ASSERT_EQ(primitives.flushes.size(), 2u);
    ASSERT_EQ(primitives.flushes[1].commands.size(), 1u);
    ViewProjection view1;
    // No SetView was called on this instance, so the projection comes from the visible area of
    // view 1.
    ViewProjection::SetOrthographic(fpRect(0, 0, 640, 360), view1, Matrix4::Identity(), -1024, 1024, true);
    EXPECT_EQ(primitives.flushes[1].viewProjection, view1);

    DebugDraw::UpdateAll(0.05f);
    DebugDraw::UpdateAll(0.05f);
    EXPECT_EQ(DebugDraw::GetViewInstance(1)->GetLineCount(), 0u);
}

TEST_F(DebugDrawTest, AddsFromSeveralThreadsAreAllKept)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < 500; ++i)
                draw.AddLine({float(t), float(i)}, {0, 0}, 1.0f, red);
        });
    // Rendering overlaps with the adding threads, so reads and writes of the stored lines can
    // collide. What each frame shows depends on timing and is not checked.
    for (int i = 0; i < 50; ++i)
        draw.Render(context);
    for (auto& thread : threads)
        thread.join();
    // Counted after the joins: 4 threads * 500 lines. Nothing calls Update here, so no line can
    // expire.
    EXPECT_EQ(draw.GetLineCount(), 2000u);
}

} // namespace
} // namespace qrn
