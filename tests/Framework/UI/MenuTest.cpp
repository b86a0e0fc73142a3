/*
 * Runs menus through placement, input, focus, closing and layout animation by calling them
 * directly and watching child items that record or call back. The fixture replaces the global
 * screen views with two known ones and declares the safe area setting before a menu is built;
 * WriteLayout has to come first where a test uses a layout. Several tests let a callback drop the
 * owner's last reference in the middle of a call, and check that the menu lives until that call
 * returns.
 */
#include "Framework/Code/Common/UI/Menu.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/MenuComponents.h"

#include "tests/Support/LayoutSprites.h"

namespace qrn {
namespace menu_test {

constexpr const char* kSafeArea = "Screen.SafeAreaScale";

// A child that writes what it is asked into a journal; it never takes input or focus.
class Recorder : public MenuItem
{
public:
    // The journal is kept by reference and must outlive the item.
    Recorder(std::string label, std::vector<std::string>& journal)
        : MenuItem(fpRect(0.0f, 0.0f, 10.0f, 10.0f)), journal_(journal)
    {
        name = std::move(label);
        unselectable = true;
    }
    bool HandleInput(UserInput& input) override
    {
        journal_.push_back(name + (input.pointerPressed ? " input+pointer" : " input"));
        if (onInput)
            onInput();
        // False passes the input on, so a menu with nothing but recorders reports it as not
        // handled.
        return false;
    }
    std::function<void()> onInput;

private:
    std::vector<std::string>& journal_;
};

// A child that takes every input it is offered and may claim the focus by itself.
class Closer : public MenuItem
{
public:
    Closer() : MenuItem(fpRect(0.0f, 0.0f, 10.0f, 10.0f)) {}
    bool HandleInput(UserInput&) override
    {
        if (onInput)
            onInput();
        return true;
    }
    // Answers from the flag and not from the navigator, so a test can have a child report focus
    // before the navigator has chosen one.
    bool IsFocused() const override { return claimsFocus; }
    void OnFocus() override
    {
        if (onFocus)
            onFocus();
    }

    std::function<void()> onInput;
    std::function<void()> onFocus;
    bool claimsFocus = false;
};

class MenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The views are global, so they are put aside here and restored in TearDown. Two views let
        // a menu sit on one while the pointer is on the other.
        savedViews_ = GetScreenViews();
        GetScreenViews().assign(2, View(fpRect(0.0f, 0.0f, 1280.0f, 720.0f)));
        settings_.Declare(kSafeArea, "", Variant(0.0f), SettingPersistence::Temporary, SettingVisibility::Internal);
    }
    void TearDown() override
    {
        GetScreenViews() = savedViews_;
        // assets_ is set only by WriteLayout, so the asset types registered there are cleared just
        // for tests that wrote a layout. The handler is released before layout_, whose sprites are
        // loaded through it.
        if (assets_) {
            assets_.reset();
            AssetHandler::ClearAssetTypes();
        }
        layout_.reset();
    }

    // Only the visible area varies; the virtual size stays 1280 by 720, which is why designRect is
    // the same in each placement case.
    static ScreenView View(const fpRect& visible)
    {
        ScreenView view;
        view.virtualWidth = 1280.0f;
        view.virtualHeight = 720.0f;
        view.visibleArea = visible;
        return view;
    }

    // A layout "Sets/layout" whose root "animated" has the three labels (1 s each at 10 frames
    // per second) and whose root "still" has none.
    void WriteLayout()
    {
        layout_ = std::make_unique<test::LayoutSprites>(10);
        // The timeline runs as far as the children's frames: one child spans all 30.
        layout_->AddBox("dot", 1.0f, 1.0f);
        // Labels begin at frames 0, 10 and 20 of 30, so at 10 frames per second the intro ends
        // after about ten updates of 0.1 s.
        layout_->AddBox("animated", 1280.0f, 720.0f, {{"dot", "dot"}}, 30).labelRecords = {
            {0, "intro"}, {10, "idle"}, {20, "outro"}};
        layout_->AddBox("still", 1280.0f, 720.0f);
        layout_->Load();
        AssetHandler::RegisterAssetType<SpriteManager>("SpriteSet");
        assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        // This is a raw pointer to the fixture's handler, so call WriteLayout before building a
        // menu from a layout.
        components_.assets = assets_.get();
    }

    // Steps of 0.1 s until the condition holds; false when it never does within 10 s.
    static bool UpdateUntil(const std::shared_ptr<Menu>& menu, const std::function<bool()>& done)
    {
        // One step equals one frame of the layout. The condition is tested before each update, so
        // one that already holds costs no update, and again after the last.
        FrameParams params;
        params.step = 0.1f;
        for (int i = 0; i < 100 && !done(); ++i)
            menu->Update(params);
        return done();
    }

    std::vector<std::string> journal;
    MenuComponents components_{nullptr, nullptr, nullptr, nullptr, "", ""};
    SettingsHandler settings_;

private:
    std::vector<ScreenView> savedViews_;
    std::unique_ptr<test::LayoutSprites> layout_;
    std::unique_ptr<AssetHandler> assets_;
};

TEST_F(MenuTest, TheMenuFillsTheVisibleAreaLessTheSafeAreaAtItsNextUpdateOrDraw)
{
    struct Case
    {
        fpRect visible;
        float scale;
        fpRect expected;
    };
    // The scale is the share of the visible size given up in total, half on either side. In the
    // third case 1480 * 0.2 / 2 = 148 moves the left edge from -100 to 48 and leaves a width of
    // 1480 - 296 = 1184; the height loses 68 at top and bottom.
    const Case cases[] = {
        {fpRect(0.0f, 0.0f, 1280.0f, 720.0f), 0.1f, fpRect(64.0f, 36.0f, 1152.0f, 648.0f)},
        {fpRect(0.0f, 0.0f, 1280.0f, 720.0f), 0.0f, fpRect(0.0f, 0.0f, 1280.0f, 720.0f)},
        {fpRect(-100.0f, 20.0f, 1480.0f, 680.0f), 0.2f, fpRect(48.0f, 88.0f, 1184.0f, 544.0f)},
    };
    for (const Case& c : cases) {
        GetScreenViews()[0].visibleArea = c.visible;
        // 0.05 appears in no case, so the value read at construction and the one set afterwards
        // can be told apart.
        settings_.SetValue(kSafeArea, Variant(0.05f));
        const std::shared_ptr<Menu> menu = Menu::Menu_Empty(&components_, 0);
        EXPECT_FLOAT_EQ(menu->safeAreaScale, 0.05f);
        EXPECT_EQ(menu->screenRect, fpRect(0.0f, 0.0f, 1280.0f, 720.0f));

        // The new scale reaches the live menu at once, but screenRect waits for its next update or
        // a draw of its own view.
        settings_.SetValue(kSafeArea, Variant(c.scale));
        EXPECT_FLOAT_EQ(menu->safeAreaScale, c.scale);
        RenderContext otherView;
        otherView.viewIndex = 1;
        menu->Draw(otherView);
        EXPECT_EQ(menu->screenRect, fpRect(0.0f, 0.0f, 1280.0f, 720.0f)) << "a draw of another view";
        menu->Update(FrameParams{});
        EXPECT_EQ(menu->screenRect, c.expected) << c.scale;
        EXPECT_EQ(menu->designRect, fpRect(0.0f, 0.0f, 1280.0f, 720.0f));

        // Setting zero after the update leaves the rectangle out of date again, so the draw alone
        // has to bring it to the full visible area.
        settings_.SetValue(kSafeArea, Variant(0.0f));
        RenderContext ownView;
        menu->Draw(ownView);
        EXPECT_EQ(menu->screenRect, c.visible) << "a draw of its own view";
    }
}

TEST_F(MenuTest, ADestroyedMenuNoLongerHearsTheSafeAreaSetting)
{
    // The temporary shared pointer dies at the end of this statement. The change below is then
    // sent out with no menu alive, and would reach a destroyed one if it were still subscribed.
    std::weak_ptr<Menu> gone = Menu::Menu_Empty(&components_, 0);
    EXPECT_TRUE(gone.expired());
    settings_.SetValue(kSafeArea, Variant(0.1f));
    const std::shared_ptr<Menu> menu = Menu::Menu_Empty(&components_, 0);
    EXPECT_FLOAT_EQ(menu->safeAreaScale, 0.1f);
}

TEST_F(MenuTest, PointerGesturesAreHiddenFromAMenuOffThePointersViewAndRestoredAfter)
{
    // The menu is on view 1, so pointer view 0 is the hidden case and 1 the plain one.
    for (const int32_t pointerView : {0, 1}) {
        const std::shared_ptr<Menu> menu = Menu::Menu_Empty(&components_, 1);
        auto child = std::make_shared<Recorder>("child", journal);
        menu->AddChild(child);
        bool sawGestures = false;
        UserInput input;
        input.pointerViewIndex = pointerView;
        input.pointerActive = input.pointerPressed = input.pointerReleased = true;
        input.tapped = input.doubleTapped = input.dragging = true;
        input.pointerDown = true;
        input.GetAction("menu_cancel").bits = ActionState::Down | ActionState::Pressed;
        // The child sees the key either way, the gestures only on its own view.
        child->onInput = [&] {
            // The six flags are joined with or, so false means that none of them was visible to
            // the child.
            sawGestures = input.pointerActive || input.pointerPressed || input.pointerReleased || input.tapped ||
                          input.doubleTapped || input.dragging;
            EXPECT_TRUE(input.IsPressed("menu_cancel"));
            EXPECT_TRUE(input.pointerDown) << "held is no gesture";
        };
        journal.clear();
        EXPECT_FALSE(menu->HandleInput(input));
        ASSERT_EQ(journal.size(), 1u);
        EXPECT_EQ(sawGestures, pointerView == 1) << pointerView;
        // Whatever the child saw, the caller's input must come back with its gestures set, ready
        // for listeners after this menu.
        EXPECT_TRUE(input.pointerActive && input.pointerPressed && input.pointerReleased && input.tapped &&
                    input.doubleTapped && input.dragging)
            << pointerView;
    }
}

TEST_F(MenuTest, TheGuardRestoresOnlyWhatItCleared)
{
    const std::shared_ptr<Menu> menu = Menu::Menu_Empty(&components_, 1);
    UserInput input;
    input.tapped = true;
    {
        InputLayerGuard guard;
        guard.Begin(input, *menu);
        EXPECT_FALSE(input.tapped);
        input.pointerPressed = true; // set by a listener while masked: dropped again
        guard.End();
        EXPECT_TRUE(input.tapped);
        EXPECT_FALSE(input.pointerPressed);
        // Cleared by hand so that a second End still holding the saved true would show.
        input.tapped = false;
        guard.End();
        EXPECT_FALSE(input.tapped) << "a second End restores nothing";
    }
    // With the pointer on the menu's own view Begin masks nothing, so End must not bring the tap
    // back.
    input.pointerViewIndex = 1;
    input.tapped = true;
    InputLayerGuard same;
    same.Begin(input, *menu);
    EXPECT_TRUE(input.tapped);
    input.tapped = false;
    same.End();
    EXPECT_FALSE(input.tapped) << "nothing was masked on the pointer's own view";
}

TEST_F(MenuTest, AMenuWithoutOutroClosesAtOnceAndOnlyOnce)
{
    const std::shared_ptr<Menu> menu = Menu::Menu_Empty(&components_, 0);
    int closes = 0;
    menu->onCloseCallback = [&] { ++closes; };
    EXPECT_FALSE(menu->IsClosing());
    // Without an outro, closing finishes inside this call, callback included; a further request
    // then does nothing.
    menu->RequestClose();
    EXPECT_TRUE(menu->closed);
    EXPECT_EQ(closes, 1);
    menu->RequestClose();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(menu->IsClosing()) << "no outro was played";
}

TEST_F(MenuTest, AnOwnerThatDropsTheMenuWhileItsFocusedChildHandlesInputLeavesThePassOnALiveMenu)
{
    std::shared_ptr<Menu> menu = Menu::Menu_Empty(&components_, 1);
    const std::weak_ptr<Menu> watch = menu;
    std::string heard;
    // Resetting the owner here would destroy the menu and with it this very callback, note
    // included, unless the running call keeps the menu alive. Reading note after the reset checks
    // that.
    menu->onCloseCallback = [&menu, &heard, note = std::string("closed by the focused child")] {
        menu.reset();
        heard = note; // the callback's own state outlives the drop
    };
    auto closer = std::make_shared<Closer>();
    menu->AddChild(closer);
    ASSERT_TRUE(menu->navigator->SetFocus(closer));
    // The reset leaves menu empty, so calls go through a raw pointer. A shared pointer captured by
    // the child would keep the menu alive through its own child, and watch would not expire.
    Menu* raw = menu.get();
    closer->onInput = [raw] { raw->RequestClose(); };
    UserInput input;
    // The menu is on view 1 and the pointer view is left at its default, so the tap is masked
    // during the pass and must be restored even though the owner has let go.
    input.tapped = true;
    EXPECT_TRUE(raw->HandleInput(input));
    EXPECT_EQ(heard, "closed by the focused child");
    EXPECT_TRUE(watch.expired()) << "the menu goes once the pass is over";
    EXPECT_TRUE(input.tapped) << "the gesture hidden from the other view is back";
}

TEST_F(MenuTest, AnOwnerThatDropsTheMenuWhenAChildTakesTheFocusLeavesTheUpdateOnALiveMenu)
{
    std::shared_ptr<Menu> menu = Menu::Menu_Empty(&components_, 0);
    const std::weak_ptr<Menu> watch = menu;
    menu->onCloseCallback = [&menu] { menu.reset(); };
    auto first = std::make_shared<Closer>();
    auto second = std::make_shared<Closer>();
    menu->AddChild(first);
    menu->AddChild(second);
    first->claimsFocus = true;
    Menu* raw = menu.get();
    int focused = 0;
    // OnFocus runs inside Update, so the close callback drops the owner while that update is still
    // going on.
    first->onFocus = [raw, &focused] {
        ++focused;
        raw->RequestClose();
    };
    raw->Update(FrameParams{});
    EXPECT_EQ(focused, 1);
    EXPECT_TRUE(watch.expired());
}

TEST_F(MenuTest, IntroPlaysOnceThenIdleLoopsAndTheCallbackHearsIntroFirst)
{
    WriteLayout();
    const auto menu = std::make_shared<Menu>(&components_, "Sets/layout", "animated");
    EXPECT_EQ(menu->GetAnimationName(), "intro");
    EXPECT_EQ(menu->viewIndex, 0);
    EXPECT_EQ(menu->screenRect, fpRect(0.0f, 0.0f, 1280.0f, 720.0f));
    std::vector<std::string> heard;
    // Each entry joins the label reported to the animation playing at that moment; intro/intro
    // shows that the callback comes before the switch to idle.
    menu->actionCallback = [&](const std::string& name) { heard.push_back(name + "/" + menu->GetAnimationName()); };
    ASSERT_TRUE(UpdateUntil(menu, [&] { return !heard.empty(); }));
    EXPECT_EQ(heard, (std::vector<std::string>{"intro/intro"}));
    EXPECT_EQ(menu->GetAnimationName(), "idle");
    EXPECT_TRUE(menu->segmentLoops);
    // Idle never ends by itself.
    EXPECT_FALSE(UpdateUntil(menu, [&] { return heard.size() > 1; }));
    // Ending the intro and looping idle must not be taken for a close.
    EXPECT_FALSE(menu->IsClosing());
}

TEST_F(MenuTest, TheOutroEatsAllInputUntilTheMenuIsClosedAndStaysClosing)
{
    WriteLayout();
    const auto menu = std::make_shared<Menu>(&components_, "Sets/layout", "animated");
    auto child = std::make_shared<Recorder>("child", journal);
    menu->AddChild(child);
    int closes = 0;
    menu->onCloseCallback = [&] { ++closes; };
    UserInput input;
    input.pointerPressed = true;
    EXPECT_FALSE(menu->HandleInput(input));
    EXPECT_EQ(journal, (std::vector<std::string>{"child input+pointer"}));

    menu->RequestClose();
    // RequestClose starts the outro; closed and the close callback wait until it has played.
    EXPECT_TRUE(menu->IsClosing());
    EXPECT_FALSE(menu->closed);
    menu->RequestClose(); // while closing: nothing restarts
    journal.clear();
    // True with an empty journal: the input is swallowed before the child is offered it.
    EXPECT_TRUE(menu->HandleInput(input));
    EXPECT_TRUE(journal.empty());

    ASSERT_TRUE(UpdateUntil(menu, [&] { return menu->closed; }));
    EXPECT_EQ(closes, 1);
    // Still closing after closed is set, so late input is swallowed too, unlike a menu without an
    // outro, which reports IsClosing as false.
    EXPECT_TRUE(menu->IsClosing());
    journal.clear();
    EXPECT_TRUE(menu->HandleInput(input));
    EXPECT_TRUE(journal.empty());
    menu->RequestClose();
    EXPECT_EQ(closes, 1);
}

TEST_F(MenuTest, AnOwnerThatDropsTheMenuOnItsIntroLeavesTheUpdateOnALiveMenu)
{
    WriteLayout();
    std::shared_ptr<Menu> menu = std::make_shared<Menu>(&components_, "Sets/layout", "animated");
    const std::weak_ptr<Menu> watch = menu;
    Menu* raw = menu.get();
    menu->actionCallback = [&](const std::string&) { menu.reset(); };
    FrameParams params;
    params.step = 0.1f;
    // watch is checked before raw is used, because raw dangles once the callback has dropped the
    // owner and Update has returned.
    for (int i = 0; i < 100 && !watch.expired(); ++i)
        raw->Update(params);
    EXPECT_TRUE(watch.expired());
}

TEST_F(MenuTest, ALayoutRootWithoutLabelsIsIdleAndARootMissingFromTheSetGivesNoSprite)
{
    WriteLayout();
    const auto still = std::make_shared<Menu>(&components_, "Sets/layout", "still");
    ASSERT_NE(still->sprite.sprite, nullptr);
    EXPECT_EQ(still->GetAnimationName(), "");
    // A missing root does not stop construction: the menu has no sprite, still fills the view and,
    // with no outro to play, closes at once.
    const auto missing = std::make_shared<Menu>(&components_, "Sets/layout", "no_such_root");
    EXPECT_EQ(missing->sprite.sprite, nullptr);
    EXPECT_EQ(missing->screenRect, fpRect(0.0f, 0.0f, 1280.0f, 720.0f));
    missing->RequestClose();
    EXPECT_TRUE(missing->closed);
}

TEST_F(MenuTest, TheMenuFocusesItsFirstFocusableChildAndRoutesKeysThroughTheNavigator)
{
    const std::shared_ptr<Menu> menu = Menu::Menu_Empty(&components_, 0);
    // Both items lie in one row with a gap of 50 between them, b to the right, so menu_right leads
    // from a to b.
    auto a = std::make_shared<MenuItem>(fpRect(0.0f, 0.0f, 100.0f, 40.0f));
    auto b = std::make_shared<MenuItem>(fpRect(150.0f, 0.0f, 100.0f, 40.0f));
    menu->AddChild(a);
    menu->AddChild(b);
    EXPECT_EQ(menu->navigator->GetFocused(), nullptr);
    menu->Update(FrameParams{});
    EXPECT_EQ(menu->navigator->GetFocused(), a) << "children added later get the focus on the next update";
    UserInput input;
    input.GetAction("menu_right").bits = ActionState::Repeat;
    EXPECT_TRUE(menu->HandleInput(input));
    EXPECT_EQ(menu->navigator->GetFocused(), b);
    EXPECT_EQ(menu->navigator->GetFlags(), FocusNavigator::kMenuFlags);
}

TEST_F(MenuTest, SetFocusMovesTheFocusToAChildAndClearsItForAStranger)
{
    const std::shared_ptr<Menu> menu = Menu::Menu_Empty(&components_, 0);
    auto first = std::make_shared<Closer>();
    auto second = std::make_shared<Closer>();
    menu->AddChild(first);
    menu->AddChild(second);
    std::vector<std::string> focused;
    first->onFocus = [&focused] { focused.push_back("first"); };
    second->onFocus = [&focused] { focused.push_back("second"); };
    // The first focusable child gets the focus in this update, which writes the first entry of the
    // list.
    menu->Update(FrameParams{});
    ASSERT_EQ(menu->GetNavigator().GetFocused(), first);

    EXPECT_TRUE(menu->SetFocus(second));
    EXPECT_EQ(menu->GetNavigator().GetFocused(), second);
    EXPECT_EQ(menu->GetNavigator().GetFocusedIndex(), 1);
    // An item of another container is no child of the menu's navigator.
    EXPECT_FALSE(menu->SetFocus(std::make_shared<Closer>()));
    // The failed call drops the focus instead of leaving it on second; index -1 means none. No
    // OnFocus follows, so the list keeps its two entries.
    EXPECT_EQ(menu->GetNavigator().GetFocusedIndex(), -1);
    EXPECT_EQ(focused, (std::vector<std::string>{"first", "second"}));
}

} // namespace menu_test
} // namespace qrn
