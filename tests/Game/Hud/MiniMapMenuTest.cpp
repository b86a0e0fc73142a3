// The minimap panel over a layout with both areas and decorations of each form: the forms with
// the map's scale, rectangle and interactivity, the fade of panel and frame, the pointer on the
// compact map, the drag query, the dump lines and the second screen's form.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/Frame.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Hud/MiniMapMenu.h"
#include "Game/Hud/MiniMapRenderer.h"
#include "Game/Hud/TalkUI.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

#include "tests/Game/DefineSupport.h"
#include "tests/Game/Hud/UserInterfaceFixture.h"
#include "tests/Game/World/WorldTestSupport.h"
#include "tests/Support/LayoutSprites.h"
#include "tests/Support/PromptContent.h"

namespace qrn::test {
namespace minimap_menu_test {

const fpRect kMmScreen(0.0f, 0.0f, 1920.0f, 1080.0f);
// The two areas do not overlap and differ in both size and position, so a rectangle read from the
// renderer belongs to one form only.
const fpRect kMmBig(360.0f, 140.0f, 1200.0f, 800.0f);
const fpRect kMmSmall(1640.0f, 20.0f, 260.0f, 160.0f);
const fpRect kMmSecond(0.0f, 0.0f, 1280.0f, 720.0f);
// The three scales differ from each other, so that the renderer's scale tells which form set it.
// All are exact in binary.
constexpr float kMmBigScale = 2.0f;
constexpr float kMmSmallScale = 0.25f;
constexpr float kMmSecondScale = 1.5f;

void WriteMiniMapLayout(const std::string& dir)
{
    LayoutSprites minimap;
    // The area boxes take their sizes from the rectangles and are placed at the same corners, so a
    // laid-out area must equal its constant.
    minimap.AddBox("big", kMmBig.width, kMmBig.height);
    minimap.AddBox("small", kMmSmall.width, kMmSmall.height);
    minimap.AddBox("deco", 10.0f, 10.0f);
    // "mapui_maparea" starts on the small area here; the dump test expects it to move to the big
    // one when the map expands.
    minimap.AddBox("menu_minimap", kMmScreen.width, kMmScreen.height,
                   {{"panel_big_backdrop", "deco", {kMmBig.x, kMmBig.y}},
                    {"panel_small_backdrop", "deco", {kMmSmall.x, kMmSmall.y}},
                    {"panel_big_maparea", "big", {kMmBig.x, kMmBig.y}},
                    {"panel_small_maparea", "small", {kMmSmall.x, kMmSmall.y}},
                    {"mapui_maparea", "small", {kMmSmall.x, kMmSmall.y}}});
    minimap.WriteSet(dir, "Menus/minimap");
}

// Covers the forms of the main view. A panel on the second screen is neither hidden nor compact,
// so FormOf would call it Expanded; the second screen's test checks onSecondaryScreen instead.
enum class MmForm
{
    Hidden,
    Compact,
    Expanded,
};

MmForm FormOf(const MiniMapMenu& map)
{
    // Hidden is tested first, so a hidden panel is never reported by its compact state.
    if (map.hidden)
        return MmForm::Hidden;
    return map.IsCompactShown() ? MmForm::Compact : MmForm::Expanded;
}

// Builds panels against real layouts, a world and a settings handler. The screen views and the
// menu definitions are shared beyond the fixture, so it saves or clears them and puts them back at
// the end.
class MiniMapMenuTest : public ::testing::Test
{
protected:
    MiniMapMenuTest()
    {
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        // Copied before the next line replaces the list. Exactly one view is left, which keeps the
        // second screen's form out of the tests that do not add another.
        savedViews_ = GetScreenViews();
        GetScreenViews().assign(1, View(kMmScreen));
        TableOf<MenuDefinition>().Clear();
        MenuDefinition& menu = Define<MenuDefinition>("default");
        menu.MiniMapScale = kMmBigScale;
        menu.MiniMapSmallScale = kMmSmallScale;
        menu.MiniMapSecondaryScale = kMmSecondScale;
        // Declared here so that Build can set its value; the form a panel starts in follows it.
        settings_.Declare("Game.Minimap", "", Variant(false), SettingPersistence::Temporary,
                          SettingVisibility::Internal);
    }
    ~MiniMapMenuTest() override
    {
        TableOf<MenuDefinition>().Clear();
        GetScreenViews() = savedViews_;
    }

    // The virtual size equals the visible area, so the expected rectangles can be written in
    // layout units.
    static ScreenView View(const fpRect& area)
    {
        ScreenView view;
        view.visibleArea = area;
        view.virtualWidth = area.width;
        view.virtualHeight = area.height;
        return view;
    }
    // GetDefault hands out a const reference; the cast lets a test change that same definition. Do
    // so before Build, as the second screen's test does.
    MenuDefinition& Menu() { return const_cast<MenuDefinition&>(MenuDefinition::GetDefault()); }
    // The setting is written before the panel is made because the starting form is read right
    // after construction. The renderer is checked with EXPECT, as gtest's ASSERT macros cannot be
    // used in a function that returns a value.
    std::shared_ptr<MiniMapMenu> Build(bool setting)
    {
        settings_.SetValue("Game.Minimap", Variant(setting));
        auto map = std::make_shared<MiniMapMenu>(&components_);
        EXPECT_NE(map->Renderer(), nullptr);
        return map;
    }
    // The default step is an eighth of a second, so four of them make up the half second of a full
    // fade.
    static void Step(MiniMapMenu& map, float dt = 0.125f) { map.Update(FrameParams{dt, 0.0, false}); }
    static UserInput Tap(const fpVector2& point)
    {
        UserInput input;
        input.pointerX = point.x;
        input.pointerY = point.y;
        input.pointerActive = true;
        input.tapped = true;
        return input;
    }
    static UserInput Cancel()
    {
        UserInput input;
        input.GetAction("menu_cancel").Press();
        return input;
    }

    // The order matters: components_ comes last because its initialiser reads content_ and takes
    // the address of world_, and world_ in turn takes that of session_. Members are destroyed in
    // reverse, so what is pointed to outlives what points to it.
    PromptContent content_{WriteMiniMapLayout};
    SettingsHandler settings_;
    std::vector<ScreenView> savedViews_;
    GameSession session_;
    World world_{&session_};
    GameUIComponents components_{content_.assets.get(), &content_.input, nullptr, nullptr, &world_, nullptr, nullptr};
};

TEST_F(MiniMapMenuTest, EachFormSetsTheMapsScaleRectangleAndInteractivity)
{
    // Both starts toggle to the expanded form; cancel must then lead back to the start, compact or
    // hidden, and not always to the same one.
    struct Case
    {
        bool setting;
        MmForm start;
        MmForm toggled;
    };
    const Case cases[] = {
        {true, MmForm::Compact, MmForm::Expanded},
        {false, MmForm::Hidden, MmForm::Expanded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? "setting on" : "setting off");
        std::shared_ptr<MiniMapMenu> map = Build(c.setting);
        MiniMapRenderer& renderer = *map->Renderer();
        EXPECT_EQ(FormOf(*map), c.start);
        // The map draws in its compact mode whenever it is in the main view.
        EXPECT_TRUE(renderer.compact);
        // A hidden start has no area to compare, so the small scale and rectangle are checked for
        // the compact start alone.
        if (c.start == MmForm::Compact) {
            Step(*map);
            EXPECT_FLOAT_EQ(renderer.scale, kMmSmallScale);
            EXPECT_FALSE(renderer.view.interactive);
            EXPECT_EQ(renderer.screenRect, kMmSmall);
        }

        // The form changes at once, while the scale, rectangle and backdrops are read after a step
        // has been run.
        map->ToggleExpanded();
        Step(*map);
        ASSERT_EQ(FormOf(*map), c.toggled);
        EXPECT_FLOAT_EQ(renderer.scale, kMmBigScale);
        EXPECT_TRUE(renderer.view.interactive);
        EXPECT_EQ(renderer.screenRect, kMmBig);
        EXPECT_TRUE(map->FindChild("panel_small_backdrop")->hidden);
        EXPECT_FALSE(map->FindChild("panel_big_backdrop")->hidden);

        // Cancel closes the expanded map and is consumed; the map is passive again.
        UserInput cancel = Cancel();
        // Taking the key means two things: the call returns true, and the press is removed from
        // the input, so a later reader of the same input does not see it.
        EXPECT_TRUE(map->HandleInput(cancel));
        EXPECT_FALSE(cancel.IsPressed("menu_cancel"));
        EXPECT_EQ(FormOf(*map), c.start);
        // Checked before any further step: closing must itself make the map passive, without
        // waiting for an update.
        EXPECT_FALSE(renderer.view.interactive);
        if (c.start == MmForm::Compact) {
            Step(*map);
            EXPECT_FLOAT_EQ(renderer.scale, kMmSmallScale);
            EXPECT_EQ(renderer.screenRect, kMmSmall);
            EXPECT_FALSE(map->FindChild("panel_small_backdrop")->hidden);
            EXPECT_TRUE(map->FindChild("panel_big_backdrop")->hidden);
            // The compact map lets cancel pass on to the pause handling.
            UserInput again = Cancel();
            EXPECT_FALSE(map->HandleInput(again));
            EXPECT_TRUE(again.IsPressed("menu_cancel"));
        }
    }
}

TEST_F(MiniMapMenuTest, ALockedExpansionKeepsTheCompactMapPassive)
{
    std::shared_ptr<MiniMapMenu> map = Build(true);
    // The lock is set before the toggle, which then has to leave form, scale and interactivity as
    // they were.
    map->expansionLocked = true;
    map->ToggleExpanded();
    Step(*map);
    EXPECT_EQ(FormOf(*map), MmForm::Compact);
    EXPECT_FALSE(map->Renderer()->view.interactive);
    EXPECT_FLOAT_EQ(map->Renderer()->scale, kMmSmallScale);
}

TEST_F(MiniMapMenuTest, TheFadeTakesPanelAndFrameToZeroInHalfASecondAndBack)
{
    std::shared_ptr<MiniMapMenu> map = Build(true);
    // Expanded first, so that cancel has something to close in the checks below.
    map->ToggleExpanded();
    ASSERT_NE(map->mapFrame, nullptr);
    // The frame keeps its colour as one packed value with alpha in the top byte, so a shift by 24
    // gives 0 to 255.
    const auto frameAlpha = [&] { return static_cast<int>(map->mapFrame->color.value >> 24); };
    EXPECT_EQ(frameAlpha(), 255);
    map->fadeRequested = true;
    // The fade counts seconds up to 0.5, and the alpha is 1 - fade / 0.5. After the first step the
    // fade is 0.125 and the alpha 0.75; the frame's byte is then 191.25, rounded to 191, and may
    // be off by one.
    for (int i = 1; i <= 4; ++i) {
        Step(*map);
        EXPECT_FLOAT_EQ(map->fade, 0.125f * static_cast<float>(i));
        EXPECT_NEAR(map->sprite.sprite->color.a, 1.0f - 0.25f * static_cast<float>(i), 1e-5f);
        EXPECT_NEAR(frameAlpha(), std::lround(255.0f * (1.0f - 0.25f * static_cast<float>(i))), 1);
    }
    // Further steps hold it at zero, where the panel takes no input.
    Step(*map);
    // The count stops at half a second. If it ran on, the way back would first have to work off
    // the excess before anything showed.
    EXPECT_FLOAT_EQ(map->fade, 0.5f);
    UserInput cancel = Cancel();
    EXPECT_FALSE(map->HandleInput(cancel));
    EXPECT_TRUE(cancel.IsPressed("menu_cancel"));
    EXPECT_TRUE(map->expanded);

    // One step back from 0.5 gives 0.375, an alpha of 0.25. That is enough for the panel to take
    // input again, so the cancel refused above, whose press is still set, is now accepted.
    map->fadeRequested = false;
    Step(*map);
    EXPECT_FLOAT_EQ(map->fade, 0.375f);
    EXPECT_NEAR(map->sprite.sprite->color.a, 0.25f, 1e-5f);
    EXPECT_TRUE(map->HandleInput(cancel));
    // A step longer than the rest of the fade must stop at 0 and not go below it.
    Step(*map, 1.0f);
    EXPECT_FLOAT_EQ(map->fade, 0.0f);
    EXPECT_EQ(frameAlpha(), 255);
}

TEST_F(MiniMapMenuTest, AClickOnTheCompactMapIsTakenAndClearedAndOneBesideItPasses)
{
    std::shared_ptr<MiniMapMenu> map = Build(true);
    Step(*map);
    // The point lies 30 and 40 units inside the area's corner. Both the tap and the active pointer
    // have to be cleared, so that later listeners see neither a click nor a pointer there.
    UserInput inside = Tap(fpVector2(kMmSmall.x + 30.0f, kMmSmall.y + 40.0f));
    EXPECT_TRUE(map->HandleInput(inside));
    EXPECT_FALSE(inside.tapped);
    EXPECT_FALSE(inside.pointerActive);
    // The compact map does not steer the camera.
    EXPECT_FALSE(map->Renderer()->view.detached);
    EXPECT_EQ(FormOf(*map), MmForm::Compact);

    // Five units left of the area's edge the tap is refused and left as it was for the next
    // listener.
    UserInput beside = Tap(fpVector2(kMmSmall.x - 5.0f, kMmSmall.y + 40.0f));
    EXPECT_FALSE(map->HandleInput(beside));
    EXPECT_TRUE(beside.tapped);
    // A click over another view's layer is not the panel's.
    UserInput otherView = Tap(fpVector2(kMmSmall.x + 30.0f, kMmSmall.y + 40.0f));
    // The same point as the first tap; the view index alone makes the difference.
    otherView.pointerViewIndex = 1;
    EXPECT_FALSE(map->HandleInput(otherView));
    EXPECT_TRUE(otherView.tapped);
}

TEST_F(MiniMapMenuTest, OnlyAnUnblockedDragOnTheShownInteractiveMapCounts)
{
    // The first row meets all the conditions: shown, interactive, dragging and not blocked. Each
    // later row breaks at least one of them, and the query must then be false.
    struct Case
    {
        const char* name;
        bool hiddenMap;
        bool interactive;
        bool dragging;
        bool blocked;
        bool counts;
    };
    const Case cases[] = {
        {"dragging", false, true, true, false, true},   {"not dragging", false, true, false, false, false},
        {"blocked", false, true, true, true, false},    {"passive", false, false, true, false, false},
        {"map hidden", true, true, true, false, false},
    };
    std::shared_ptr<MiniMapMenu> map = Build(true);
    MiniMapRenderer& renderer = *map->Renderer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is written straight into the renderer and queried with no step in between, so
        // an update cannot change it first.
        renderer.hidden = c.hiddenMap;
        renderer.view.interactive = c.interactive;
        renderer.view.dragging = c.dragging;
        renderer.view.dragBlocked = c.blocked;
        EXPECT_EQ(map->IsMapDragging(), c.counts);
    }
}

TEST_F(MiniMapMenuTest, TheDumpNamesTheFormAndTheShownAreas)
{
    std::shared_ptr<MiniMapMenu> hidden = Build(false);
    EXPECT_EQ(hidden->Dump(), std::vector<std::string>{"minimap hidden"});
    // Lets go of the first panel before the second one is built.
    hidden.reset();

    std::shared_ptr<MiniMapMenu> map = Build(true);
    Step(*map);
    // Builds the expected line from the area's index, its name and its rectangle rounded to whole
    // units.
    const auto placed = [](int index, const char* name, const fpRect& r) {
        return "minimaparea " + std::to_string(index) + " " + name + " at=" + std::to_string(std::lround(r.x)) + "," +
               std::to_string(std::lround(r.y)) + "," + std::to_string(std::lround(r.width)) + "," +
               std::to_string(std::lround(r.height));
    };
    // Index 0 is the small area, 1 the big one and 2 the shared one. Each form lists its own area
    // and the shared one, which is reported with the rectangle of the current form.
    EXPECT_EQ(map->Dump(), (std::vector<std::string>{"minimap compact", placed(0, "panel_small_maparea", kMmSmall),
                                                     placed(2, "mapui_maparea", kMmSmall)}));
    map->ToggleExpanded();
    Step(*map);
    EXPECT_EQ(map->Dump(), (std::vector<std::string>{"minimap expanded", placed(1, "panel_big_maparea", kMmBig),
                                                     placed(2, "mapui_maparea", kMmBig)}));

    // With a ship the expanded map names how many ships it shows and where it lets the camera go: the ship's content at
    // its position, grown by the viewport over 2.1 on each side.
    std::unique_ptr<TileMap> ship = MakeMap(4, 3, [](int, int) { return 1u; });
    ship->id = world_.TakeEntityId();
    ship->SetPosition({150.0f, 50.0f});
    // With the position added, the content spans 150 to 630 across and 50 to 230 down. The
    // viewport set below adds 210 / 2.1 = 100 at the sides and 42 / 2.1 = 20 above and below,
    // which gives the corners (50, 30) and (730, 250).
    ship->ContentRect = fpRect(0.0f, 0.0f, 480.0f, 180.0f);
    world_.registry.Register(*ship);
    map->Renderer()->OnEntityAdded(*ship);
    world_.camera.viewport = fpRect(0.0f, 0.0f, 210.0f, 42.0f);
    Step(*map);
    const std::vector<std::string> lines = map->Dump();
    // Searches for the line instead of comparing the whole dump, since the area lines are listed
    // as well.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "minimaprange 50.00 30.00 730.00 250.00"), lines.end())
        << ::testing::PrintToString(lines);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "minimapships 1"), lines.end()) << ::testing::PrintToString(lines);
    map->ToggleExpanded();
    Step(*map);
    const std::vector<std::string> compact = map->Dump();
    EXPECT_TRUE(std::none_of(compact.begin(), compact.end(), [](const std::string& line) {
        return line.starts_with("minimaprange");
    })) << "only the interactive map steers the camera";
    // A fading map names its alpha; it takes no input at 0.
    map->fade = 0.25f;
    // The fade was set by hand and no step follows, as an update without a fade request would take
    // it back towards 0. At 0.25 s of 0.5 the alpha is 0.50.
    const std::vector<std::string> fading = map->Dump();
    EXPECT_NE(std::find(fading.begin(), fading.end(), "minimapalpha 0.50"), fading.end())
        << ::testing::PrintToString(fading);
    // The renderer and the registry were both given the ship, which is destroyed at the end of
    // this test before the panel and the fixture's world. Both have to forget it first.
    map->Renderer()->OnEntityRemoved(*ship);
    world_.registry.Unregister(*ship);
}

TEST_F(MiniMapMenuTest, TheSecondScreenFormNeedsASecondView)
{
    // Set before either panel is built. The block below shows that the flag alone changes nothing
    // while there is one view; its scope also ends the first panel before the second view is
    // added.
    Menu().MiniMapHideWhenScreensOverlaid = true;
    {
        SCOPED_TRACE("one view");
        std::shared_ptr<MiniMapMenu> map = Build(true);
        Step(*map);
        EXPECT_FALSE(map->onSecondaryScreen);
        EXPECT_EQ(FormOf(*map), MmForm::Compact);
        map->ToggleExpanded();
        EXPECT_EQ(FormOf(*map), MmForm::Expanded);
    }

    // The view has to be in the list before the panel is built and stepped. The fixture's
    // destructor restores the saved list.
    GetScreenViews().push_back(View(kMmSecond));
    std::shared_ptr<MiniMapMenu> map = Build(true);
    map->fadeRequested = true;
    Step(*map);
    ASSERT_TRUE(map->onSecondaryScreen);
    MiniMapRenderer& renderer = *map->Renderer();
    EXPECT_FALSE(map->hidden);
    // In the main view this is true in both forms; on the second screen the map leaves its compact
    // mode and fills the whole view.
    EXPECT_FALSE(renderer.compact);
    EXPECT_FLOAT_EQ(renderer.scale, kMmSecondScale);
    EXPECT_TRUE(renderer.view.interactive);
    EXPECT_EQ(renderer.screenRect, kMmSecond);
    // No fade there, and the main view's forms no longer apply.
    EXPECT_FLOAT_EQ(map->fade, 0.0f);
    // Each of these three calls would change the form in the main view. Here they must have no
    // effect, even when the setting is switched off.
    map->ToggleExpanded();
    map->Collapse();
    map->OnMinimapSettingChanged(false);
    EXPECT_TRUE(map->onSecondaryScreen);
    EXPECT_FALSE(map->hidden);
    EXPECT_FALSE(map->IsCompactShown());
    // While a fade is asked for, the pointer is taken from every later listener but not used.
    UserInput tap = Tap(fpVector2(100.0f, 100.0f));
    tap.wheel = 1.0f;
    // The result is false although the tap and the wheel have been cleared, so a caller cannot
    // tell from the result alone that the input was left untouched.
    EXPECT_FALSE(map->HandleInput(tap));
    EXPECT_FALSE(tap.tapped);
    EXPECT_FLOAT_EQ(tap.wheel, 0.0f);
}

// The HUD root routes the "minimap" action and cancel to the panel: the action toggles the forms,
// cancel closes only the expanded map and otherwise opens the pause menu.
TEST(MiniMapMenuRoutingTest, TheMinimapActionTogglesAndCancelIsTakenOnlyByTheExpandedMap)
{
    // Declared with true before the harness exists, so the panel starts compact; being declared
    // first, the handler also outlives the harness.
    SettingsHandler settings;
    settings.Declare("Game.Minimap", "", Variant(true), SettingPersistence::Temporary, SettingVisibility::Internal);
    UserInterfaceHarness harness;
    MiniMapMenu* map = harness.Ui().GetMiniMap();
    ASSERT_NE(map, nullptr);
    harness.Frame();
    ASSERT_EQ(FormOf(*map), MmForm::Compact);

    // Goes through the HUD root, not straight to the panel, so this covers the routing; a frame
    // follows before the form is read.
    EXPECT_TRUE(harness.Press("minimap"));
    harness.Frame();
    EXPECT_EQ(FormOf(*map), MmForm::Expanded);
    EXPECT_TRUE(map->Renderer()->view.interactive);
    EXPECT_TRUE(harness.Press("minimap"));
    harness.Frame();
    EXPECT_EQ(FormOf(*map), MmForm::Compact);

    harness.Press("minimap");
    harness.Frame();
    ASSERT_EQ(FormOf(*map), MmForm::Expanded);
    UserInput escape;
    escape.GetAction("menu_pause").Press();
    // The one key stands for both cancel and pause. The expanded map uses it up, so the form
    // changes and the pause slot stays empty.
    EXPECT_TRUE(harness.Press(escape, "cancel_or_pause"));
    EXPECT_EQ(FormOf(*map), MmForm::Compact);
    EXPECT_EQ(harness.Slot(BattleMenuKind::Pause), nullptr);

    // On the compact map the same keys open the pause menu.
    UserInput again;
    again.GetAction("menu_pause").Press();
    // A fresh input is needed because the first press has been used. With the map already compact,
    // nothing takes the key before the pause menu.
    harness.Press(again, "cancel_or_pause");
    EXPECT_EQ(FormOf(*map), MmForm::Compact);
    EXPECT_NE(harness.Slot(BattleMenuKind::Pause), nullptr);
}

// What the map takes through the HUD root goes no further: the battle behind it, which gets the
// input the root does not take, would start a camera drag of its own against the map's steering
// and walk the unit on the click the release makes.
TEST(MiniMapMenuRoutingTest, APressAndReleaseTheMapTakesAreTakenFromTheBattle)
{
    SettingsHandler settings;
    settings.Declare("Game.Minimap", "", Variant(true), SettingPersistence::Temporary, SettingVisibility::Internal);
    UserInterfaceHarness harness;
    MiniMapMenu* map = harness.Ui().GetMiniMap();
    ASSERT_NE(map, nullptr);
    // Past the dialogue panel's block of clicks that follows its reset.
    harness.Frames(static_cast<int>(TalkUI::kTapBlockSeconds / UserInterfaceHarness::kStep) + 1);
    ASSERT_EQ(FormOf(*map), MmForm::Compact);
    // Makes a pointer at the middle of an area. A release also counts as a tap, as it would for a
    // click, so the test sees whether both marks are cleared.
    const auto pointer = [](const fpRect& area, bool down, bool pressed, bool released) {
        UserInput input;
        input.pointerX = area.x + area.width * 0.5f;
        input.pointerY = area.y + area.height * 0.5f;
        input.pointerActive = true;
        input.pointerDown = down;
        input.pointerPressed = pressed;
        input.pointerReleased = released;
        input.tapped = released;
        return input;
    };

    // A click on the compact map.
    UserInput click = pointer(map->smallArea->screenRect, false, false, true);
    // Either mark left set would reach the battle as a click, so the tap and the release are
    // checked separately.
    EXPECT_TRUE(harness.Ui().HandleInput(click));
    EXPECT_FALSE(click.tapped);
    EXPECT_FALSE(click.pointerReleased);
    EXPECT_EQ(FormOf(*map), MmForm::Compact);

    // A press held on the expanded map and let go again.
    harness.Press("minimap");
    harness.Frame();
    ASSERT_EQ(FormOf(*map), MmForm::Expanded);
    // Copied after the map has opened, so that the three pointer inputs below share one point on
    // the expanded area.
    const fpRect big = map->bigArea->screenRect;
    UserInput press = pointer(big, true, true, false);
    EXPECT_TRUE(harness.Ui().HandleInput(press));
    EXPECT_FALSE(press.pointerPressed);
    // The press starts the map's own drag, and that state is what the following hold and release
    // depend on.
    EXPECT_TRUE(map->Renderer()->view.dragging);
    harness.Frame();
    UserInput hold = pointer(big, true, false, false);
    // A held pointer without a new press must still be taken; otherwise the battle would see a
    // button that is down while the map is being dragged.
    EXPECT_TRUE(harness.Ui().HandleInput(hold));
    harness.Frame();
    UserInput release = pointer(big, false, false, true);
    // The release ends the drag and is used up with it, including the tap it carries.
    EXPECT_TRUE(harness.Ui().HandleInput(release));
    EXPECT_FALSE(release.pointerReleased);
    EXPECT_FALSE(release.tapped);
    EXPECT_FALSE(map->Renderer()->view.dragging);
    // The release that ends the map's own drag is no click beside it: the map stays open.
    EXPECT_EQ(FormOf(*map), MmForm::Expanded);
}

} // namespace minimap_menu_test
} // namespace qrn::test
