// The blurred backdrop's bookkeeping without a window: its targets follow the window size,
// only view 0 is blurred, and one render runs its passes and draws the view back darkened once.
#include <algorithm>
#include <memory>
#include <vector>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/UI/BlurScreen.h"
#include "tests/Framework/Engine/RecordingBatches.h"

#include <gtest/gtest.h>

namespace qrn {
namespace blur_screen_test {

// Gives each test a known screen: two views of a 1280 x 720 window showing 1920 x 1080 units, so
// the scale is 2/3. The views are a global list, so TearDown puts the old ones back; otherwise
// later tests in the process would run with these. The context only points to the two batches,
// which are members here and live as long as it does.
class BlurScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedViews_ = GetScreenViews();
        ScreenView view;
        view.windowWidth = 1280;
        view.windowHeight = 720;
        view.width = 1280;
        view.height = 720;
        view.visibleArea = fpRect(0.0f, 0.0f, 1920.0f, 1080.0f);
        view.scale = 720.0f / 1080.0f;
        // Two entries, because one test draws as view 1.
        GetScreenViews().assign(2, view);
        context_.quadBatch = &quads_;
        context_.primitiveBatch = &primitives_;
    }
    void TearDown() override { GetScreenViews() = savedViews_; }

    void SetWindow(int32_t width, int32_t height)
    {
        for (ScreenView& view : GetScreenViews()) {
            view.windowWidth = width;
            view.windowHeight = height;
        }
    }

    BlurScreen blur_;
    QuadBatch quads_{64};
    testing::RecordingPrimitiveBatch primitives_;
    RenderContext context_;

private:
    std::vector<ScreenView> savedViews_;
};

TEST_F(BlurScreenTest, TheTargetsAreTheWindowRoundedUpToEvenAndItsHalfAndAreKeptWhileThatHolds)
{
    EXPECT_EQ(BlurScreen::GetInstance(), &blur_);
    const struct
    {
        int32_t width, height;
        iVector2 full, half;
        // Whether new targets are made depends on the row before, so the order of the rows
        // matters: 1281 rounds up to 1282, and the next row, 1282 itself, keeps those targets.
        bool madeAnew;
    } cases[] = {
        {1280, 720, {1280, 720}, {640, 360}, true},  {1281, 720, {1282, 720}, {641, 360}, true},
        {1282, 720, {1282, 720}, {641, 360}, false}, {1366, 767, {1366, 768}, {683, 384}, true},
        {1366, 768, {1366, 768}, {683, 384}, false},
    };
    for (const auto& c : cases) {
        SetWindow(c.width, c.height);
        const uint32_t before = blur_.GetTargetGeneration();
        blur_.PrepareTargets(context_);
        EXPECT_TRUE(blur_.IsPrepared());
        EXPECT_EQ(blur_.GetFullSize(), c.full) << c.width << " x " << c.height;
        EXPECT_EQ(blur_.GetHalfSize(), c.half) << c.width << " x " << c.height;
        EXPECT_EQ(blur_.GetTargetGeneration() != before, c.madeAnew) << c.width << " x " << c.height;
        // Ends the preparation, so that IsPrepared in the next round speaks for that round's own
        // call.
        blur_.Render(context_, false);
    }
}

TEST_F(BlurScreenTest, TheBlurWorksInHalfTheWindowWithAStepOf25Over13TexelsAtScaleOne)
{
    const struct
    {
        int32_t width, height;
        float scale;
        fpRect area;
        // At scale 1 the step is 25 / 13, and it grows with the view's scale: 2/3 gives 50 / 39
        // and 2 gives 50 / 13. The area is half the true window, not the rounded-up one, so a
        // height of 767 gives 383.5.
        float step;
    } cases[] = {
        {1280, 720, 1.0f, fpRect(0.0f, 0.0f, 640.0f, 360.0f), 25.0f / 13.0f},
        {1366, 767, 1.0f, fpRect(0.0f, 0.0f, 683.0f, 383.5f), 25.0f / 13.0f},
        {1280, 720, 720.0f / 1080.0f, fpRect(0.0f, 0.0f, 640.0f, 360.0f), 50.0f / 39.0f},
        {2560, 1440, 2.0f, fpRect(0.0f, 0.0f, 1280.0f, 720.0f), 50.0f / 13.0f},
    };
    for (const auto& c : cases) {
        ScreenView view = GetScreenViews()[0];
        view.windowWidth = c.width;
        view.windowHeight = c.height;
        view.scale = c.scale;
        EXPECT_EQ(BlurScreen::GetBlurredArea(view), c.area) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ(BlurScreen::GetStepTexels(view, BlurScreen::kRadiusUnits, 5), c.step) << c.scale;
    }
}

TEST_F(BlurScreenTest, OneRenderRunsOneDownsampleFourPassesAndOneDarkenedDrawBackOverTheView)
{
    EXPECT_EQ(BlurScreen::VeiledTint().value, PackedColor(75, 75, 75, 255).value);
    // The test queues no quads of its own, so flushing first must not change the number of draws.
    for (const bool flushFirst : {false, true}) {
        blur_.PrepareTargets(context_);
        // The counter runs on over both rounds, so each round counts from here: 1 downsample + 4
        // passes + 1 draw back = 6.
        const uint64_t drawsBefore = quads_.drawCount;
        blur_.Render(context_, flushFirst);
        EXPECT_FALSE(blur_.IsPrepared());
        // Without GL the batch counts the draws it would issue.
        EXPECT_EQ(quads_.drawCount - drawsBefore, 6u) << flushFirst;
        // The last draw is the picture alone, tinted as the veil would leave it, over the view.
        ASSERT_EQ(quads_.lastFlushDraws, std::vector<uint32_t>{1u}) << flushFirst;
        // The bounds start inside out, so the first vertex replaces all four; the box found this
        // way must be the whole visible area.
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (const auto& vertex : quads_.vertices[0].v) {
            minX = std::min(minX, vertex.x);
            minY = std::min(minY, vertex.y);
            maxX = std::max(maxX, vertex.x);
            maxY = std::max(maxY, vertex.y);
            EXPECT_EQ(vertex.color, BlurScreen::VeiledTint().value) << flushFirst;
        }
        EXPECT_EQ(fpRect(minX, minY, maxX - minX, maxY - minY), fpRect(0.0f, 0.0f, 1920.0f, 1080.0f)) << flushFirst;
        // No second veil over it.
        EXPECT_TRUE(primitives_.flushes.empty()) << flushFirst;

        // Each render needs its own preparation.
        blur_.Render(context_, flushFirst);
        // Still 6: a Render without a new PrepareTargets draws nothing.
        EXPECT_EQ(quads_.drawCount - drawsBefore, 6u) << flushFirst;
    }
}

TEST_F(BlurScreenTest, ASecondViewIsNeitherCapturedNorBlurredNorDarkened)
{
    context_.viewIndex = 1;
    blur_.PrepareTargets(context_);
    EXPECT_FALSE(blur_.IsPrepared());
    // A size of (0, 0) means no targets were made at all, since each test gets a new blur_.
    EXPECT_EQ(blur_.GetFullSize(), iVector2(0, 0));
    const uint64_t drawsBefore = quads_.drawCount;
    blur_.Render(context_, true);
    EXPECT_EQ(quads_.drawCount, drawsBefore);
    EXPECT_TRUE(primitives_.flushes.empty());
}

} // namespace blur_screen_test
} // namespace qrn
