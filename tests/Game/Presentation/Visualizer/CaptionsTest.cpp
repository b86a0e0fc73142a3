// The screen texts without a window: the captions of the letterbox bands, laid out once per text,
// typed out as the World reveals the subtitle, gone in the frame their text empties, faded
// linearly; the floating world texts. The quads a text adds are read from the shared batch.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Game/Definitions/Mission/WorldTextDefinition.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/Presentation/Visualizer/WorldTextVisuals.h"
#include "Game/World/World.h"
#include "Game/World/WorldText.h"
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

// Floating texts are placed by the 2D camera, skipped while delayed, and faded with their timer.
TEST_F(CaptionsTest, WorldTextsWaitForTheirDelayAndFadeWithTheirTimer)
{
    auto definition = std::make_shared<WorldTextDefinition>();
    WorldText text(definition);
    text.color = Color4(1.0f, 1.0f, 1.0f, 1.0f);
    auto visual = std::make_unique<WorldTextVisual>();
    visual->text = &text;
    visual->layout.reset(TextLayout::Create("HIT", nullptr, font_.font.get(), fpRect(0.0f, 0.0f, 200.0f, 40.0f), 0));
    visual->drawnPosition = fpVector2(50.0f, 60.0f);
    visual->drawnScale = 1.0f;
    visualizer_->worldTextVisuals->Visuals().push_back(std::move(visual));
    // Where the first glyph lands without a camera, then with one that looks 10 right and 20 down.
    text.startDelay = 0.0f;
    visualizer_->DrawWorldTexts(context_);
    ASSERT_EQ(quads_.lastFlushDraws, (std::vector<std::uint32_t>{3}));
    const float unmovedX = quads_.vertices[0].v[0].x;
    const float unmovedY = quads_.vertices[0].v[0].y;
    visualizer_->camera.view = fpMatrix4::MakeTranslation(fpVector3(-10.0f, -20.0f, 0.0f));

    struct Case
    {
        const char* what;
        float delay;
        bool fading;
        float timeLeft;
        int drawn;
        std::uint8_t alpha;
    };
    const Case cases[] = {
        {"delayed", 0.5f, false, 0.0f, 0, 0},
        {"shown", 0.0f, false, 0.0f, 3, 255},
        {"half faded", 0.0f, true, 0.4f, 3, 127},
    };
    for (const Case& c : cases) {
        text.startDelay = c.delay;
        text.fade.running = c.fading;
        text.fade.duration = 0.8f;
        text.fade.timeLeft = c.timeLeft;
        quads_.lastFlushDraws.clear();
        visualizer_->DrawWorldTexts(context_);
        EXPECT_EQ(std::accumulate(quads_.lastFlushDraws.begin(), quads_.lastFlushDraws.end(), 0u),
                  static_cast<unsigned>(c.drawn))
            << c.what;
        if (c.drawn == 0)
            continue;
        EXPECT_NEAR(LastAlpha(), c.alpha, 1) << c.what;
        EXPECT_FLOAT_EQ(quads_.vertices[0].v[0].x, unmovedX - 10.0f) << c.what;
        EXPECT_FLOAT_EQ(quads_.vertices[0].v[0].y, unmovedY - 20.0f) << c.what;
    }
    visualizer_->worldTextVisuals->Visuals().clear();
}

} // namespace captions_test
} // namespace qrn
