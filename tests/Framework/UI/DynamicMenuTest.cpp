/*
 * Checks how a menu built from a sprite layout stacks its buttons in the space the layout leaves
 * free, and how it reports a layout that lacks the button sprite. The fixture writes a small
 * sprite set, loads it through an asset handler and replaces the global screen views with one of
 * known size. Tests make a menu on one of the roots, add buttons, then let Update or Draw place
 * them before reading their rectangles. The screen views and the asset types are global, so
 * TearDown has to put them back for the tests that follow.
 */
#include "Framework/Code/Common/UI/DynamicMenu.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItemRegistry.h"
#include "Framework/Code/Common/UI/PageIndicators.h"

#include "tests/Support/LayoutSprites.h"
#include "tests/Support/XmlText.h"

namespace qrn {
namespace dynamic_menu_test {

// Menus of 1280 x 720 from "Sets/layout": "plain" with nothing but the buttons, "bars" with a
// 100-high "statusbar_top" and a 60-high "indicatorbar_bot", "bounded" with the shape
// "dynamic_bounds" over (100, 0)..(500, 200). Buttons are 200 x 40.
class DynamicMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The views are shared by the whole process, so the old ones are kept for TearDown.
        savedViews_ = GetScreenViews();
        ScreenView view;
        view.virtualWidth = 1280.0f;
        view.virtualHeight = 720.0f;
        view.visibleArea = fpRect(0.0f, 0.0f, 1280.0f, 720.0f);
        GetScreenViews().assign(1, view);
        MenuItem::RegisterBuiltinTypes();
        layout_.AddBox("text", 180.0f, 20.0f);
        // The inner text box of 180 x 20 at (10, 10) leaves a margin of 10 on all sides of the 200
        // x 40 button.
        if (WithButtonSprite())
            layout_.AddBox("button_big", 200.0f, 40.0f, {{"label_inner", "text", {10.0f, 10.0f}}});
        layout_.AddBox("plain", 1280.0f, 720.0f);
        layout_.AddBox("topbar", 1280.0f, 100.0f);
        layout_.AddBox("botbar", 1280.0f, 60.0f);
        layout_.AddBox("bars", 1280.0f, 720.0f,
                       {{"statusbar_top", "topbar", {0.0f, 0.0f}}, {"indicatorbar_bot", "botbar", {0.0f, 660.0f}}});
        // The points are x, y pairs running round the rectangle. The shape is filled through a
        // reference into the layout, so this has to be done before Load.
        SpriteShape& shape = layout_.AddBox("bounded", 1280.0f, 720.0f).shapes.emplace_back();
        shape.name = "dynamic_bounds";
        shape.points = {100.0f, 0.0f, 500.0f, 0.0f, 500.0f, 200.0f, 100.0f, 200.0f};
        shape.keyframes.push_back(SpriteKeyframe());
        layout_.Load();
        AssetHandler::RegisterAssetType<SpriteManager>("SpriteSet");
        assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        components_.assets = assets_.get();
        // Becomes the buttonSpacing of the menus made below, so the tops of two stacked buttons
        // lie 40 + 10 = 50 apart.
        components_.options.buttonPadding = 10;
    }
    void TearDown() override
    {
        GetScreenViews() = savedViews_;
        // The handler is released while the asset types it worked with are still registered.
        assets_.reset();
        AssetHandler::ClearAssetTypes();
    }
    // SetUp asks this to decide whether the sprite set gets its button. An override takes effect
    // because the test framework calls SetUp after the whole object has been constructed.
    virtual bool WithButtonSprite() const { return true; }
    std::shared_ptr<DynamicMenu> Make(const char* root)
    {
        return std::make_shared<DynamicMenu>(&components_, "Sets/layout", root);
    }

    test::LayoutSprites layout_;
    std::unique_ptr<AssetHandler> assets_;
    MenuComponents components_{nullptr, nullptr, nullptr, nullptr, "", ""};

private:
    std::vector<ScreenView> savedViews_;
};

TEST_F(DynamicMenuTest, ButtonsStackCentredInTheFreeSpace)
{
    struct Case
    {
        const char* root;
        int count;
        float x;
        std::vector<float> tops;
    };
    // Three buttons take 3 * 40 + 2 * 10 = 140, so the first top is 360 - 70 = 290, and x is (1280
    // - 200) / 2 = 540. In "bounded" the centre is (300, 100), which gives x = 200 and a first top
    // of 100 - 70 = 30.
    const Case cases[] = {
        // Three of 40 with spacing 10 sit at -50, 0 and +50 about the centre line 360.
        {"plain", 3, 540.0f, {290.0f, 340.0f, 390.0f}},
        {"plain", 1, 540.0f, {340.0f}},
        // An even count straddles the centre line.
        {"plain", 2, 540.0f, {315.0f, 365.0f}},
        // Free space 100..660: centre 380.
        {"bars", 1, 540.0f, {360.0f}},
        {"bounded", 3, 200.0f, {30.0f, 80.0f, 130.0f}},
    };
    for (const Case& c : cases) {
        const std::shared_ptr<DynamicMenu> menu = Make(c.root);
        EXPECT_EQ(menu->buttonSpacing, 10);
        for (int i = 0; i < c.count; ++i)
            menu->AddButton("key" + std::to_string(i), nullptr);
        menu->Update(FrameParams{});
        // Stops the test on a wrong count, since the loop below indexes the buttons by the
        // expected tops.
        ASSERT_EQ(menu->buttons.size(), c.tops.size());
        for (size_t i = 0; i < c.tops.size(); ++i) {
            const fpRect& r = menu->buttons[i]->screenRect;
            EXPECT_FLOAT_EQ(r.x, c.x) << c.root << " " << c.count << " #" << i;
            EXPECT_FLOAT_EQ(r.y, c.tops[i]) << c.root << " " << c.count << " #" << i;
            EXPECT_FLOAT_EQ(r.width, 200.0f);
            EXPECT_FLOAT_EQ(r.height, 40.0f);
        }
    }
}

TEST_F(DynamicMenuTest, AddedButtonShowsItsKeyRunsItsCallbackAndFollowsANewVerticalOffset)
{
    const std::shared_ptr<DynamicMenu> menu = Make("plain");
    int activated = 0;
    const std::shared_ptr<CompoundButton> button = menu->AddButton("menu_continue", [&activated] { ++activated; });
    EXPECT_EQ(button->parent, menu.get());
    EXPECT_EQ(menu->children.back(), button);
    menu->Update(FrameParams{});
    const std::shared_ptr<Label> inner = button->innerLabel.lock();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->textKey, "menu_continue");
    button->Activate();
    EXPECT_EQ(activated, 1);
    // The focus reaches the new button.
    EXPECT_EQ(menu->GetNavigator().GetFocused(), button);

    // Draw alone must pick up the new offset, with no Update in between: 340 + 25 = 365.
    menu->verticalOffset = 25.0f;
    RenderContext context;
    menu->Draw(context);
    EXPECT_FLOAT_EQ(button->screenRect.y, 365.0f);
}

// Counts the passes in which it is drawn.
class DrawCounter : public MenuItem
{
public:
    explicit DrawCounter(MenuComponents* components) : MenuItem(components, nullptr, MenuItemDescription(), SpriteRef())
    {}
    void Draw(RenderContext& context) override
    {
        ++draws;
        MenuItem::Draw(context);
    }
    int draws = 0;
};

TEST_F(DynamicMenuTest, DrawRelaysTheButtonsInEveryPassButDrawsOnlyInItsOwnView)
{
    const std::shared_ptr<DynamicMenu> menu = Make("plain");
    const std::shared_ptr<CompoundButton> button = menu->AddButton("key", nullptr);
    auto counter = std::make_shared<DrawCounter>(&components_);
    // A plain child, not one of the menu's buttons, so it takes no place in the stack and the
    // single button stays at 340.
    menu->AddChild(counter);
    menu->Update(FrameParams{});
    ASSERT_FLOAT_EQ(button->screenRect.y, 340.0f);
    const fpRect before = menu->screenRect;

    // Another view's pass: the stack follows the new offset, the menu keeps its rectangle and
    // draws nothing.
    menu->verticalOffset = 25.0f;
    // The smaller area has the same centre, 10 + 700 / 2 = 360, so the button's move to 365 comes
    // from the offset alone. The changed area also shows whether the menu took over a new
    // rectangle in the wrong pass.
    GetScreenViews()[0].visibleArea = fpRect(20.0f, 10.0f, 1240.0f, 700.0f);
    RenderContext other;
    other.viewIndex = 1;
    menu->Draw(other);
    EXPECT_FLOAT_EQ(button->screenRect.y, 365.0f);
    EXPECT_EQ(menu->screenRect, before);
    EXPECT_EQ(counter->draws, 0);

    // A default context is the menu's own view. Only now does the menu take over the visible area
    // and draw its children.
    RenderContext own;
    menu->Draw(own);
    EXPECT_EQ(menu->screenRect, fpRect(20.0f, 10.0f, 1240.0f, 700.0f));
    EXPECT_EQ(counter->draws, 1);
}

TEST_F(DynamicMenuTest, PageIndicatorsStartUnsetAndTakeNoFocus)
{
    MenuItemDescription description;
    description.Parse("pageindicators_dots");
    const auto dots = std::make_shared<PageIndicators>(&components_, nullptr, description, SpriteRef());
    EXPECT_EQ(dots->currentPage, -1);
    EXPECT_EQ(dots->pageCount, -1);
    EXPECT_FALSE(dots->CanFocus());
}

// A damaged layout without the button sprite: the error names the layout's sprite set file.
class DynamicMenuWithoutButtons : public DynamicMenuTest
{
protected:
    bool WithButtonSprite() const override { return false; }
};

TEST_F(DynamicMenuWithoutButtons, AddingAButtonNamesTheLayoutsFile)
{
    // Making the menu succeeds without the sprite; the error comes with the first button. The menu
    // has no name, hence the empty quotes in the message.
    const std::shared_ptr<DynamicMenu> menu = Make("plain");
    EXPECT_EQ(test::ErrorOf([&] { menu->AddButton("key", [] {}); }),
              "Dynamic menu '': its layout Sets/layout/spriteset.dat has no sprite 'button_big'");
}

} // namespace dynamic_menu_test
} // namespace qrn
