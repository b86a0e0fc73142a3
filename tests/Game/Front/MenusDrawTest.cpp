// The front end's picture without a window: the backdrop, the logo, the blur, the two backgrounds,
// the menu and the popup in the order they land in the batch, on which view each goes, which menus
// show blurred, and which scenery the current profile slot chooses.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/BlurScreen.h"
#include "Framework/Code/Common/UI/Menu.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Definitions/Mission/BackdropDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "Game/Front/Menus.h"
#include "Game/Hud/Menus/PopupMenu.h"
#include "Game/Persistence/ProfileSaves.h"
#include "Game/Presentation/Visualizer/DynamicBackdrop.h"

#include "tests/Game/DefineSupport.h"
#include "tests/Game/Front/FrontStateContent.h"
#include "tests/Game/Hud/PopupLayouts.h"

namespace qrn {
namespace menus_draw_test {

constexpr const char* kFar = "Backdrop/far";
constexpr const char* kReach = "Backdrop/reach";
constexpr const char* kLogo = "Textures/tolva_logo";
constexpr const char* kBottom = "Textures/bottom";
constexpr const char* kSecondary = "Textures/secondary";
// The darkened copy of the capture that the blur draws back.
constexpr const char* kBlur = "blur";
constexpr const char* kMenu = "menu";

// Keeps, in order, the pictures the test names, the blur's draw-back (by its tint) and the menu's
// draws; draws nothing without a window.
class OrderBatch : public QuadBatch
{
public:
    OrderBatch() : QuadBatch(4096) {}
    void AddQuad(const QuadDescription& description) override
    {
        const std::string name = description.texture != nullptr ? description.texture->name.str() : std::string();
        if (description.color.value == BlurScreen::VeiledTint().value)
            Note(kBlur);
        else if (name == kFar || name == kReach || name == kLogo || name == kBottom || name == kSecondary)
            Note(name, description.matrix.m[12], description.matrix.m[13], description.color);
        QuadBatch::AddQuad(description);
    }
    void Note(const std::string& what, float x = 0.0f, float y = 0.0f, PackedColor color = PackedColor())
    {
        drawn.push_back(what);
        at.push_back(fpVector2(x, y));
        colors.push_back(color);
    }
    std::vector<std::string> drawn;
    std::vector<fpVector2> at;
    std::vector<PackedColor> colors;
};

// A menu that notes each draw on its own view.
class NotingMenu : public Menu
{
public:
    NotingMenu(OrderBatch* batch, int32_t view) : Menu(nullptr, view), batch_(batch) {}
    void Draw(RenderContext& context) override
    {
        if (context.viewIndex == viewIndex)
            batch_->Note(kMenu);
    }

private:
    OrderBatch* batch_;
};

void WritePicture(test::FrontStateContent& content, const std::string& name, uint32_t width, uint32_t height)
{
    const std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 255);
    const std::vector<uint8_t> png = EncodePngImage(pixels.data(), width, height, {});
    content.AddFile(name + ".png", std::string(png.begin(), png.end()));
}

// A state over pictures of known sizes, loaded and entered by hand (no worker): the menu definition
// names both backgrounds, the scenery "default" is one untiled picture and "reach" another, and the
// logo is 300 x 100. The one view is 1920 x 1080 in a window of that size.
class MenusDrawTest : public ::testing::Test
{
protected:
    MenusDrawTest()
    {
        ClearTables();
        MenuDefinition& menu = test::Define<MenuDefinition>("default");
        menu.BackgroundBottom = mapped_const_string_ref::Intern(kBottom);
        menu.BackgroundBottomSecondary = mapped_const_string_ref::Intern(kSecondary);
        menu.MenuDynamicWidth = false;
        menu.BackdropParticles = false;
        test::Define<BackdropDefinition>("default").Backgrounds.push_back(BackdropLayer{kFar, false, {}});
        test::Define<BackdropDefinition>("reach").Backgrounds.push_back(BackdropLayer{kReach, false, {}});
        test::Define<TerritoryDefinition>("reach").Backdrop = mapped_const_string_ref::Intern("reach");
        // A territory without scenery of its own.
        test::Define<TerritoryDefinition>("void");
        WritePicture(content_, kFar, 64, 36);
        WritePicture(content_, kReach, 64, 36);
        WritePicture(content_, kLogo, 300, 100);
        WritePicture(content_, kBottom, 200, 100);
        WritePicture(content_, kSecondary, 64, 32);
        test::WritePopupLayouts(content_.ContentDir(), false);
        content_.settings.Declare("Menus.TriggerMenu", "", Variant(std::string()), SettingPersistence::Temporary,
                                  SettingVisibility::Internal);
        content_.settings.Declare(kDynamicBackdropSetting, "", Variant(true), SettingPersistence::Temporary,
                                  SettingVisibility::Internal);
        content_.Start();
        content_.components.profileSaves = &profiles_;
        PopupQueue::SetGlobal(&popups_);
        ScreenView& view = GetScreenViews()[0];
        view.windowWidth = view.width = 1920;
        view.windowHeight = view.height = 1080;
        context_.quadBatch = &batch_;
    }
    ~MenusDrawTest() override
    {
        state_.reset();
        PopupQueue::SetGlobal(nullptr);
        ClearTables();
    }
    static void ClearTables()
    {
        TableOf<MenuDefinition>().Clear();
        TableOf<BackdropDefinition>().Clear();
        TableOf<TerritoryDefinition>().Clear();
    }

    // The state as the worker and the main thread leave it once the loading indicator has gone and
    // the first fade-in is over.
    void Load()
    {
        state_ = std::make_unique<Menus>([](const StateRequest&) { return 0; }, &content_.components);
        state_->OnLoaded();
        content_.settings.SetValue("Menus.TriggerMenu", Variant(std::string("none")));
        state_->OnEnter();
        for (int i = 0; i < 100 && state_->GetLoadingMenu() != nullptr; ++i)
            Step();
        ASSERT_EQ(state_->GetLoadingMenu(), nullptr);
        for (int i = 0; i < 10; ++i)
            Step();
    }
    void Step() { state_->Update(FrameParams{0.05f}); }
    std::shared_ptr<NotingMenu> Show(bool blurred, int32_t view = 0)
    {
        auto menu = std::make_shared<NotingMenu>(&batch_, view);
        state_->ShowMenu(menu, "noting", blurred);
        Step();
        return menu;
    }
    std::vector<std::string> DrawView(int32_t view)
    {
        batch_.drawn.clear();
        batch_.at.clear();
        batch_.colors.clear();
        context_.viewIndex = view;
        state_->Draw(context_);
        return batch_.drawn;
    }
    void QueuePopup()
    {
        popups_.ShowPopupMessage("text", "title", -1.0f);
        Step();
        ASSERT_TRUE(state_->GetPopupMenu()->IsShowing());
    }
    void AddSecondView()
    {
        const ScreenView first = GetScreenViews()[0];
        GetScreenViews().push_back(first);
    }

    test::FrontStateContent content_;
    ProfileSaves profiles_;
    PopupQueue popups_;
    BlurScreen blur_;
    OrderBatch batch_;
    RenderContext context_;
    std::unique_ptr<Menus> state_;
};

TEST_F(MenusDrawTest, TheBackdropTheLogoTheBackgroundsAndTheMenuDrawInThatOrder)
{
    Load();
    Show(false);
    const std::vector<std::string> drawn = DrawView(0);
    EXPECT_EQ(drawn, (std::vector<std::string>{kFar, kLogo, kSecondary, kBottom, kMenu}));
    ASSERT_EQ(batch_.at.size(), 5u);
    // Without the dynamic width the logo sits centred; the menu background on the menu's centre.
    EXPECT_EQ(batch_.at[1], fpVector2(810.0f, 490.0f));
    EXPECT_EQ(batch_.colors[1].value, PackedColor(255, 255, 255, 255).value);
    EXPECT_EQ(batch_.at[2], fpVector2(0.0f, 0.0f));
    EXPECT_EQ(batch_.at[3], fpVector2(860.0f, 490.0f));
}

TEST_F(MenusDrawTest, TheBlurComesBeforeTheMenuFromTheFlagAndAfterItFromAPopup)
{
    const struct
    {
        bool blurredMenu;
        bool popup;
        std::vector<std::string> drawn;
    } cases[] = {
        {false, false, {kFar, kLogo, kSecondary, kBottom, kMenu}},
        {true, false, {kFar, kLogo, kBlur, kSecondary, kBottom, kMenu}},
        // The popup blurs the menu as well, once.
        {false, true, {kFar, kLogo, kSecondary, kBottom, kMenu, kBlur}},
        {true, true, {kFar, kLogo, kSecondary, kBottom, kMenu, kBlur}},
    };
    for (const auto& c : cases) {
        Load();
        Show(c.blurredMenu);
        EXPECT_EQ(state_->IsBlurred(), c.blurredMenu);
        if (c.popup)
            QueuePopup();
        EXPECT_EQ(DrawView(0), c.drawn) << c.blurredMenu << c.popup;
        EXPECT_FALSE(blur_.IsPrepared()) << "every preparation is rendered";
        state_.reset();
        while (!popups_.IsEmpty())
            popups_.RemovePopup(popups_.GetPopups().front());
    }
}

TEST_F(MenusDrawTest, ThePendingMenusBlurTakesOverWithItAndADroppedRequestChangesNothing)
{
    Load();
    Show(false);
    EXPECT_FALSE(state_->IsBlurred());
    auto blurred = std::make_shared<NotingMenu>(&batch_, 0);
    auto dropped = std::make_shared<NotingMenu>(&batch_, 0);
    // The current menu has no outro: it closes at once, and the switch waits for the next update.
    state_->ShowMenu(blurred, "blurred", true);
    ASSERT_EQ(state_->GetPendingMenu(), blurred.get());
    EXPECT_FALSE(state_->IsBlurred()) << "the current menu stays sharp while the next one waits";
    state_->ShowMenu(dropped, "dropped", false);
    Step();
    ASSERT_EQ(state_->GetCurrentMenu(), blurred.get());
    EXPECT_TRUE(state_->IsBlurred());
    EXPECT_EQ(DrawView(0), (std::vector<std::string>{kFar, kLogo, kBlur, kSecondary, kBottom, kMenu}));

    state_->ShowMenu(std::make_shared<NotingMenu>(&batch_, 0), "sharp", false);
    EXPECT_TRUE(state_->IsBlurred());
    Step();
    EXPECT_FALSE(state_->IsBlurred());
}

TEST_F(MenusDrawTest, ABackgroundWithoutAPictureIsLeftOut)
{
    const struct
    {
        const char* bottom;
        const char* secondary;
        std::vector<std::string> drawn;
    } cases[] = {
        {"", "", {kFar, kLogo, kMenu}},
        {"Textures/missing", "", {kFar, kLogo, kMenu}},
        {kBottom, "", {kFar, kLogo, kBottom, kMenu}},
        {"", kSecondary, {kFar, kLogo, kSecondary, kMenu}},
    };
    for (const auto& c : cases) {
        MenuDefinition& menu = const_cast<MenuDefinition&>(MenuDefinition::GetDefault());
        menu.BackgroundBottom = mapped_const_string_ref::Intern(c.bottom);
        menu.BackgroundBottomSecondary = mapped_const_string_ref::Intern(c.secondary);
        Load();
        Show(false);
        EXPECT_EQ(DrawView(0), c.drawn) << c.bottom << " / " << c.secondary;
        state_.reset();
    }
}

TEST_F(MenusDrawTest, TheBackdropViewTakesTheBackdropAndTheLogoAndThePrimaryViewTheSecondaryBackground)
{
    AddSecondView();
    const_cast<MenuDefinition&>(MenuDefinition::GetDefault()).BackdropScreenIndex = 1;
    Load();
    EXPECT_EQ(state_->GetBackdropView(), 1);
    // No menu yet: the view without the backdrop is black, the backdrop view shows the scenery.
    EXPECT_EQ(DrawView(0), (std::vector<std::string>{kSecondary}));
    EXPECT_EQ(DrawView(1), (std::vector<std::string>{kFar, kLogo}));

    Show(true);
    EXPECT_EQ(DrawView(0), (std::vector<std::string>{kSecondary, kBottom, kMenu})) << "never blurred off its view";
    // The blur itself works on the first view only.
    EXPECT_EQ(DrawView(1), (std::vector<std::string>{kFar, kLogo}));
    EXPECT_FALSE(blur_.IsPrepared());
}

TEST_F(MenusDrawTest, WithTwoViewsThePopupsViewLeavesTheMenuOut)
{
    AddSecondView();
    Load();
    Show(false, 1);
    QueuePopup();
    // The popup's card is on view 0: the menu on view 1 is still drawn there.
    EXPECT_EQ(DrawView(1), (std::vector<std::string>{kBottom, kMenu}));
    const std::vector<std::string> onPopupView = DrawView(0);
    EXPECT_EQ(onPopupView, (std::vector<std::string>{kFar, kLogo, kSecondary, kBlur}));

    // The menu on the popup's view: its background shows, the menu itself does not.
    state_.reset();
    Load();
    Show(false, 0);
    QueuePopup();
    EXPECT_EQ(DrawView(0), (std::vector<std::string>{kFar, kLogo, kSecondary, kBottom, kBlur}));
}

// The scenery of the current slot's campaign: its territory's, when the slot holds a campaign in
// progress, the territory is in the table and names one; else the menu definition's.
TEST_F(MenusDrawTest, TheBackdropFollowsTheCurrentSlotsTerritory)
{
    const_cast<MenuDefinition&>(MenuDefinition::GetDefault()).DefaultBackdrop =
        mapped_const_string_ref::Intern("default");
    const struct
    {
        int slot;
        bool newCampaign;
        int32_t territory;
        const char* backdrop;
    } cases[] = {
        {0, false, 0, "reach"},   {0, true, 0, "default"},   {0, false, 1, "default"},
        {0, false, 2, "default"}, {0, false, -1, "default"}, {0, false, 2147483647, "default"},
        {2, false, 0, "reach"},   {3, false, 0, "default"},  {-1, false, 0, "default"},
    };
    for (const auto& c : cases) {
        ProfileSaves profiles;
        profiles.CurrentSlot = c.slot;
        for (ProfileSaveSlot& slot : profiles.Slots) {
            slot.Summary.NewCampaign = c.newCampaign;
            slot.Summary.HighestTerritoryIndex = c.territory;
        }
        EXPECT_EQ(Menus::ChooseBackdrop(&profiles), c.backdrop)
            << "slot " << c.slot << " territory " << c.territory << " new " << c.newCampaign;
    }
    EXPECT_EQ(Menus::ChooseBackdrop(nullptr), "default");
}

TEST_F(MenusDrawTest, TheLoadedStateShowsTheMenuDefinitionsScenery)
{
    // No save exists: every slot is empty after the scan, so the definition's scenery shows.
    const_cast<MenuDefinition&>(MenuDefinition::GetDefault()).DefaultBackdrop =
        mapped_const_string_ref::Intern("reach");
    profiles_.Slots[0].Summary.NewCampaign = false;
    Load();
    ASSERT_NE(state_->GetBackdrop(), nullptr);
    EXPECT_EQ(state_->GetBackdrop()->backdropName, "reach");
    Show(false);
    EXPECT_EQ(DrawView(0), (std::vector<std::string>{kReach, kLogo, kSecondary, kBottom, kMenu}));
}

TEST_F(MenusDrawTest, TheStateReleasesTheLogoAndTheBackgroundsWhenItEnds)
{
    Load();
    TextureHandler& textures = GetTextureHandler(*content_.components.assetHandler);
    for (const char* name : {kLogo, kBottom, kSecondary})
        EXPECT_NE(textures.FindTexture(name).physical, nullptr) << name;
    state_.reset();
    for (const char* name : {kLogo, kBottom, kSecondary})
        EXPECT_EQ(textures.FindTexture(name).physical, nullptr) << name << " is still loaded";
}

} // namespace menus_draw_test
} // namespace qrn
