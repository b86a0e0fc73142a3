// The captions of the letterbox bands without a window: laid out once per text, typed out as the
// World reveals the subtitle, gone in the frame their text empties, faded linearly. The quads a
// caption adds are read from the shared batch's last flush.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/World.h"
#include "tests/Support/TestFont.h"

namespace qrn {
namespace captions_test {

std::shared_ptr<PhysicalTexture> FontPage()
{
    auto page = std::make_shared<PhysicalTexture>();
    page->name = "font page";
    page->width = page->height = 1024.0f;
    page->textureWidth = page->textureHeight = 1024;
    page->uScale = page->vScale = 1.0f / 1024.0f;
    return page;
}

class CaptionsTest : public ::testing::Test
{
protected:
    CaptionsTest() : font_(20, Texture::FromPhysical(FontPage())), world_(nullptr), quads_(2047)
    {
        InitScreenViews();
        ScreenView& view = GetScreenViews()[0];
        view.windowWidth = view.width = 1280;
        view.windowHeight = view.height = 720;
        view.virtualWidth = 1920;
        view.virtualHeight = 1080;
        view.scaleMode = 1;
        ScreenView::UpdateScale(view);
        visualizer_ = std::make_unique<Visualizer>(VisualizerServices{}, world_);
        visualizer_->headerFont = font_.font.get();
        visualizer_->smallFont2 = font_.font.get();
        context_.quadBatch = &quads_;
    }

    // The quads of the frame's captions, or -1 when nothing was flushed with quads.
    int Frame()
    {
        quads_.lastFlushDraws.clear();
        const std::uint64_t flushes = quads_.flushCount;
        visualizer_->DrawLetterbox(context_);
        if (quads_.flushCount == flushes)
            return -1;
        return static_cast<int>(std::accumulate(quads_.lastFlushDraws.begin(), quads_.lastFlushDraws.end(), 0u));
    }
    std::uint8_t LastAlpha() const { return PackedColor(quads_.vertices[0].v[0].color).a(); }
    TipState& Tip() { return world_.tipState; }

    testing::TestFont font_;
    World world_;
    QuadBatch quads_;
    RenderContext context_;
    std::unique_ptr<Visualizer> visualizer_;
};

TEST_F(CaptionsTest, TheSubtitleIsTypedOutAsTheWorldRevealsIt)
{
    Tip().text = std::string(40, 'A');
    struct Case
    {
        std::int32_t revealed;
        int drawn;
    };
    const Case cases[] = {{12, 12}, {0, 0}, {39, 39}, {60, 40}};
    for (const Case& c : cases) {
        Tip().shownCount = c.revealed;
        EXPECT_EQ(Frame(), c.drawn) << c.revealed << " revealed";
        // The glyph count of the layout goes back to the World.
        EXPECT_EQ(Tip().glyphCount, 40);
    }
}

TEST_F(CaptionsTest, ATitleStaysUntilItsTextEmptiesAndGoesInThatFrame)
{
    Tip().title = "TITLE";
    EXPECT_EQ(Frame(), 5);
    EXPECT_EQ(Frame(), 5);
    const TextLayout* laidOut = visualizer_->captionTitle.get();
    EXPECT_EQ(Frame(), 5);
    EXPECT_EQ(visualizer_->captionTitle.get(), laidOut) << "laid out once";

    // Emptied while a subtitle shows: only the subtitle is drawn from this frame on.
    Tip().text = "SUB";
    Tip().shownCount = 3;
    EXPECT_EQ(Frame(), 8);
    Tip().title.clear();
    EXPECT_EQ(Frame(), 3);
    EXPECT_EQ(visualizer_->captionTitle, nullptr);
    Tip().text.clear();
    EXPECT_EQ(Frame(), -1);
    EXPECT_EQ(visualizer_->captionSubtitle, nullptr);
}

TEST_F(CaptionsTest, CaptionsFadeLinearlyOverTheirDuration)
{
    Tip().title = "T";
    struct Case
    {
        float elapsed;
        float duration;
        std::uint8_t alpha;
    };
    const Case cases[] = {{0.0f, 4.0f, 255}, {1.0f, 4.0f, 191}, {2.0f, 4.0f, 127}, {3.0f, 0.0f, 255}};
    for (const Case& c : cases) {
        Tip().elapsed = c.elapsed;
        Tip().displayDuration = c.duration;
        ASSERT_EQ(Frame(), 1);
        EXPECT_NEAR(LastAlpha(), c.alpha, 1) << c.elapsed << " of " << c.duration;
    }
}

} // namespace captions_test
} // namespace qrn
