// The loading indicator: its fade in and out by the step, the text laid out only when it is set,
// the spinner from a sprite set requested on the worker, and what each view shows.
#include "Game/Front/LoadingMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Framework/Code/Common/Graphics/TextLayoutStats.h"

#include "tests/Framework/Engine/RecordingBatches.h"
#include "tests/Game/Front/FrontStateContent.h"

namespace qrn {
namespace loading_menu_test {

// Steps a menu in frames of this length and checks its alpha, text, spinner and drawing. A test
// first calls Start, which fills the content and creates the menu; those concerned with the
// spinner then call Initialize and pump the main queue until the request is answered. Drawing goes
// into recording batches, so the tests can count flushes and quads per texture without a graphics
// device.
constexpr float kFrame = 1.0f / 60.0f;

class LoadingMenuTest : public ::testing::Test
{
protected:
    // Called by the test and not by SetUp, because the tests differ in whether the spinner's set
    // exists. Until then menu_ is null.
    void Start(bool withSpinnerSet)
    {
        if (withSpinnerSet) {
            SpriteSet set;
            test::AddPicture(set, LoadingMenu::kSprite, 8);
            content_.AddSet(LoadingMenu::kSpriteSet, set);
        }
        content_.Start(true);
        menu_ = CreateLoadingMenu(content_.components);
    }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            menu_->Update(kFrame);
    }

    test::FrontStateContent content_;
    // Shared because Initialize requires a shared owner. Declared after content_, so it is
    // destroyed before the content it was created from.
    std::shared_ptr<LoadingMenu> menu_;
};

TEST_F(LoadingMenuTest, FadesInToFullAndIsTransparentExactlyTheFadeTimeAfterClose)
{
    Start(false);
    menu_->SetText("Loading");
    // Four frames are 0.067 s, roughly the middle of the fade.
    Steps(4);
    EXPECT_GT(menu_->GetAlpha(), 0.0f);
    EXPECT_LT(menu_->GetAlpha(), 1.0f);
    // Far past the fade time the timer keeps growing and the alpha stays full.
    Steps(60);
    EXPECT_EQ(menu_->GetAlpha(), 1.0f);
    EXPECT_EQ(menu_->GetTextColor().value, 0xFFFFFFFFu);

    menu_->Close();
    // Close pulls the timer back to the fade time. After 64 frames it stood near 1.07 s, and
    // counting down from there would keep the menu opaque for most of a second.
    EXPECT_FLOAT_EQ(menu_->GetFadeTimer(), LoadingMenu::kFadeSeconds);
    Steps(8);
    EXPECT_GT(menu_->GetAlpha(), 0.0f) << "one frame before the fade time";
    EXPECT_FALSE(menu_->HasClosed());
    // A second close neither restarts nor stops the fade.
    menu_->Close();
    Steps(1);
    EXPECT_EQ(menu_->GetAlpha(), 0.0f);
    // The whole packed value reaches zero, so the colour channels fade along with the alpha.
    EXPECT_EQ(menu_->GetTextColor().value, 0u);
    EXPECT_TRUE(menu_->HasClosed());
}

TEST_F(LoadingMenuTest, SetTextWhileClosingFadesInAgainFromTransparent)
{
    Start(false);
    menu_->SetText("Loading");
    Steps(20);
    menu_->Close();
    // Three frames into the fade out, about two thirds of the timer is left. SetText has to drop
    // that to zero; a fade resumed from there would be far above the 0.2 checked below.
    Steps(3);
    menu_->SetText("Still loading");
    EXPECT_FALSE(menu_->IsClosing());
    EXPECT_EQ(menu_->GetFadeTimer(), 0.0f);
    Steps(1);
    EXPECT_LT(menu_->GetAlpha(), 0.2f);
    EXPECT_GT(menu_->GetAlpha(), 0.0f);
}

TEST_F(LoadingMenuTest, LaysTheTextOutInSetTextOnlyBelowTheCentre)
{
    Start(false);
    menu_->SetText("Loading");
    ASSERT_NE(menu_->GetText(), nullptr);
    EXPECT_FALSE(menu_->GetText()->elements.empty());
    const fpRect rect = LoadingMenu::TextRect();
    EXPECT_EQ(rect.x, 0.0f);
    EXPECT_EQ(rect.y, 540.0f + LoadingMenu::kTextOffsetBelowCentre);
    EXPECT_EQ(rect.width, 1920.0f);
    EXPECT_EQ(rect.height, LoadingMenu::kTextHeight);
    const fpRect bounds = TextLayout::ComputeBounds(*menu_->GetText(), 0, menu_->GetText()->elements.size(), true);
    EXPECT_GE(bounds.y, rect.y);

    // The counter is not the menu's own, so only its change counts. It is read after SetText,
    // which has laid out the text by then.
    const uint64_t before = GetTextLayoutsCreated();
    // Inside qrn, testing names the project's own namespace; GoogleTest's needs the leading
    // colons.
    testing::RecordingPrimitiveBatch primitives;
    test::NotingQuadBatch quads;
    RenderContext context;
    context.primitiveBatch = &primitives;
    context.quadBatch = &quads;
    for (int i = 0; i < 30; ++i) {
        menu_->Update(kFrame);
        menu_->Draw(context);
    }
    // Closing changes the text's colour from frame to frame, which must not cause a new layout
    // either.
    menu_->Close();
    Steps(5);
    EXPECT_EQ(GetTextLayoutsCreated(), before) << "updates and draws lay nothing out";

    menu_->SetText("");
    EXPECT_EQ(menu_->GetText(), nullptr) << "an empty text removes the shown one at once";
}

TEST_F(LoadingMenuTest, TheSpinnerArrivesThroughTheMainQueueCentredAndKeptByFlushes)
{
    Start(true);
    // Set before the request so that the clearing on arrival can be seen further down.
    menu_->SetText("Loading");
    menu_->Initialize();
    // This cannot race with the worker: the result is delivered by pumping the main queue, and
    // nothing has pumped it yet.
    EXPECT_EQ(menu_->GetSpinner(), nullptr) << "nothing before the request has come back";
    ASSERT_TRUE(test::FrontStateContent::PumpUntil([this] { return menu_->GetSpinner() != nullptr; }));
    EXPECT_EQ(menu_->GetSpinner()->position.x, 960.0f);
    EXPECT_EQ(menu_->GetSpinner()->position.y, 540.0f);
    EXPECT_EQ(menu_->GetText(), nullptr) << "the arrival sets the empty text";
    EXPECT_FALSE(menu_->GetSpinner()->playOnce) << "the spinner loops";

    std::shared_ptr<SpriteManager> set = content_.components.assetHandler->FindLoadedSpriteManager(
        mapped_const_string_ref::Intern(LoadingMenu::kSpriteSet));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->GetPersistence(), AssetPersistence::Forever);
    // Only the cache holds the set now; the flushes the states run keep it.
    menu_.reset();
    // The local handle has to go as well, or it would keep the set alive and the flush would prove
    // nothing.
    set.reset();
    content_.components.assetHandler->FlushUnused(1);
    EXPECT_TRUE(content_.components.assetHandler->FindLoadedSpriteManager(
        mapped_const_string_ref::Intern(LoadingMenu::kSpriteSet)));
}

TEST_F(LoadingMenuTest, AMissingSetLeavesBlackAndTheText)
{
    Start(false);
    menu_->Initialize();
    // Draining lets the failed request come back first; without it the null spinner would only
    // show that no answer had arrived.
    ASSERT_TRUE(test::FrontStateContent::Drain());
    EXPECT_EQ(menu_->GetSpinner(), nullptr);
    menu_->SetText("Loading");
    Steps(20);

    testing::RecordingPrimitiveBatch primitives;
    test::NotingQuadBatch quads;
    RenderContext context;
    context.primitiveBatch = &primitives;
    context.quadBatch = &quads;
    menu_->Draw(context);
    // The one flush is the black fill. The text goes through the quad batch, one quad for each
    // laid out element.
    ASSERT_EQ(primitives.flushes.size(), 1u);
    EXPECT_EQ(primitives.flushes[0].commands[0].vertices[0].color.value, PackedColor(0, 0, 0, 255).value);
    EXPECT_EQ(quads.CountTexture("Fonts/ingame_small"), menu_->GetText()->elements.size());
}

TEST_F(LoadingMenuTest, ASecondViewShowsOnlyTheBlackFill)
{
    Start(true);
    menu_->Initialize();
    ASSERT_TRUE(test::FrontStateContent::PumpUntil([this] { return menu_->GetSpinner() != nullptr; }));
    // Set after the spinner is in, because its arrival would clear the text.
    menu_->SetText("Loading");
    Steps(20);
    // A copy of the first view is enough, since the menu is told which one it draws by viewIndex.
    GetScreenViews().push_back(GetScreenViews()[0]);

    for (int32_t view : {0, 1}) {
        // Fresh batches per view keep the first view's quads out of the second one's counts.
        testing::RecordingPrimitiveBatch primitives;
        test::NotingQuadBatch quads;
        RenderContext context;
        context.viewIndex = view;
        context.primitiveBatch = &primitives;
        context.quadBatch = &quads;
        menu_->Draw(context);
        EXPECT_EQ(primitives.flushes.size(), 1u) << "view " << view;
        // Comparing with view == 0 checks both directions: the spinner must be drawn in view 0 and
        // must be absent from view 1.
        EXPECT_EQ(quads.CountTexture(std::string(LoadingMenu::kSpriteSet) + "/atlas") > 0, view == 0)
            << "view " << view;
        EXPECT_EQ(quads.CountTexture("Fonts/ingame_small") > 0, view == 0) << "view " << view;
    }
}

TEST_F(LoadingMenuTest, InitializeNeedsASharedOwner)
{
    Start(false);
    // On the stack no shared_ptr owns the menu, so taking a shared handle to itself throws.
    LoadingMenu unowned(content_.components.assetHandler, content_.components.fontSet);
    EXPECT_THROW(unowned.Initialize(), std::bad_weak_ptr);
}

} // namespace loading_menu_test
} // namespace qrn
