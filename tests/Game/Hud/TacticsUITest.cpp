// The battle HUD panel over a running battle: its scale from the view width, which pointer presses
// it keeps from the battle, the interaction prompt, the turn banner's place and the crew name.
#include "Game/Hud/TacticsUI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Input/InputNames.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/SystemEvents.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Actions/Action.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Hud/ActionsUI.h"
#include "Game/Hud/CrewUI.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Hud/MiniMapMenu.h"
#include "Game/Hud/TurnUI.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

#include "tests/Game/DefineSupport.h"
#include "tests/Game/Hud/ActionBarFixture.h"
#include "tests/Support/LayoutSprites.h"
#include "tests/Support/PromptContent.h"

namespace qrn::test {
namespace tactics_ui_test {

// A power of two, so adding it up involves no rounding: 64 steps make exactly one second. The
// timer and fade checks below count steps and rely on that.
constexpr float kStep = 1.0f / 64.0f;
const fpRect kScreen(0.0f, 0.0f, 1600.0f, 900.0f);
// Where the layout puts the pieces (screen units of the 1600 x 900 view).
const fpRect kActionsArea(1000.0f, 700.0f, 400.0f, 100.0f);
// Centred on the view: 600 free units, 400 of strip, 600 free units. The free width on one side is
// what the scale is computed from, and the centre at 800 is what a width override has to keep.
const fpRect kActionsStrip(600.0f, 850.0f, 400.0f, 40.0f);
const fpRect kCrewArea(0.0f, 700.0f, 400.0f, 100.0f);
const fpRect kTurnPanel(100.0f, 600.0f, 300.0f, 60.0f);
const fpRect kBigMap(200.0f, 100.0f, 800.0f, 500.0f);

// "UI/ui" with the tactics layout, the icon of the action bar and the turn banner; "Menus/minimap"
// with a big and a small area when asked.
void WriteTacticsLayout(const std::string& dir, bool withMinimap)
{
    // A nested entry gives the name of a piece, the box that sets its size and its offset in the
    // parent. Boxes are added before the box that places them, and the whole set is written in one
    // go at the end.
    LayoutSprites ui;
    AddActionLayout(ui);
    ui.AddBox("bracket_box", 40.0f, 60.0f, {{"panel_bracket", "text", {0.0f, 0.0f}}});
    ui.AddBox("bar_box", kActionsArea.width, kActionsArea.height,
              {{"bracketindicator_default", "bracket_box", {0.0f, 0.0f}}});
    ui.AddBox("strip", kActionsStrip.width, kActionsStrip.height);
    ui.AddBox("bottom_strip", kScreen.width, 40.0f);
    ui.AddBox("crew_box", kCrewArea.width, kCrewArea.height);
    ui.AddBox("portrait_body", 80.0f, 80.0f);
    ui.AddBox("crew_icon_wrapper", 80.0f, 80.0f, {{"crew_icon", "portrait_body", {0.0f, 0.0f}}});
    ui.AddBox("turn_panel", kTurnPanel.width, kTurnPanel.height);
    ui.AddBox("name_box", 200.0f, 30.0f);
    ui.AddBox("ui_turn", 300.0f, 60.0f);
    // Sizes and offsets come from the constants the tests compare with, so changing kTurnPanel or
    // kActionsStrip moves the layout and the expectation together.
    ui.AddBox("ui_tactics_status", kScreen.width, kScreen.height,
              {{"actionsui_actionsarea", "bar_box", {kActionsArea.x, kActionsArea.y}},
               {"indicatorbar_actions", "strip", {kActionsStrip.x, kActionsStrip.y}},
               {"crewui_crewarea", "crew_box", {kCrewArea.x, kCrewArea.y}},
               {"indicatorbar_bot", "bottom_strip", {0.0f, 860.0f}},
               {"label_crew_name", "name_box", {20.0f, 20.0f}},
               {"panel_turnui_default", "turn_panel", {kTurnPanel.x, kTurnPanel.y}}});
    ui.WriteSet(dir, "UI/ui");
    // With the flag off there is no "Menus/minimap" set, which matches the two minimap switches
    // the fixture turns off for the same flag.
    if (!withMinimap)
        return;
    LayoutSprites minimap;
    minimap.AddBox("big", kBigMap.width, kBigMap.height);
    minimap.AddBox("small", 200.0f, 120.0f);
    minimap.AddBox("menu_minimap", kScreen.width, kScreen.height,
                   {{"panel_big_maparea", "big", {kBigMap.x, kBigMap.y}},
                    {"panel_small_maparea", "small", {1380.0f, 20.0f}},
                    {"mapui_maparea", "small", {1380.0f, 20.0f}}});
    minimap.WriteSet(dir, "Menus/minimap");
}

// What the battle was asked through the interaction prompt.
struct InteractCall
{
    // The callback's arguments are kept as plain values, so a test can compare them after the call
    // has returned. A null action is recorded as an empty name.
    Entity::ID unit;
    std::string action;
};

// The panel on a 1600 x 900 view over a World whose active player unit has "attack", "guard" and
// "activate"; the menu switches are the test's (the minimap off unless a test asks for it).
class TacticsUITest : public ::testing::Test
{
protected:
    // One flag decides both the layout that is written and the menu's minimap switches, so the two
    // cannot disagree. The lambda captures it by value.
    explicit TacticsUITest(bool withMinimap = false)
        : content_([withMinimap](const std::string& dir) { WriteTacticsLayout(dir, withMinimap); })
    {
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        // The view list is shared by the whole process. It is saved here and put back in the
        // destructor, so the widths a test sets do not leak into the next one.
        savedViews_ = GetScreenViews();
        SetViewWidth(kScreen.width);
        // The definition table is shared as well, so it is emptied before "default" goes in. menu_
        // points at that definition and is usable until the destructor clears the table; tests
        // change the settings through it.
        TableOf<MenuDefinition>().Clear();
        menu_ = &Define<MenuDefinition>("default");
        menu_->MiniMapDisplayOption = withMinimap;
        menu_->MiniMapToggleInput = withMinimap;
        // Limits this wide leave the computed scale unclamped, so a test that wants clamping has
        // to set its own.
        menu_->TacticsScaleMin = 0.0f;
        menu_->TacticsScaleMax = 10.0f;

        session_.SetGameState(GameState::Tactics);
        // A campaign needs one quest to start; its crew names the crew name label's key.
        ClearTable<QuestDefinition>();
        Define<QuestDefinition>("first");
        session_.persistent = std::make_shared<Persistent>();
        session_.persistent->Crew["vex"] = ExperienceState{};
        // factionIndex picks from factionOrder: 0 is "crew", the player's faction, and 1 is
        // "raiders". Tests switch between the player's and the enemy's turn by changing just the
        // index.
        world_.playerFactionName = "crew";
        world_.factionOrder = {"crew", "raiders"};
        world_.factionIndex = 0;
        auto definition = std::make_shared<ActorDefinition>();
        definition->Name = mapped_const_string_ref::Intern("vex");
        unit_ = std::make_unique<Actor>(definition);
        // The id is taken before the unit is registered. The same id then goes into turnOrder and
        // playerActorId, which makes this unit both the one whose turn it is and the player's.
        unit_->id = world_.TakeEntityId();
        unit_->faction = mapped_const_string_ref::Intern("crew");
        world_.registry.Register(*unit_);
        world_.turnOrder = {static_cast<std::int32_t>(unit_->id.value)};
        world_.playerActorId = unit_->id;
        Give("attack", 0);
        Give("guard", 1);
        Give("activate", 2);
        // Relies on "activate" having been given last, so that back() is that action. The flag
        // keeps it out of the action bar, while Interact still finds it by being asked for.
        DefinitionOf(unit_->actions.back()).IsBaseAction = true;
    }
    ~TacticsUITest() override
    {
        // The panel goes first, while the world, the unit and the definitions it was built over
        // still exist. The unit is unregistered by hand because unit_ is destroyed before world_,
        // and the registry would otherwise be left with a dead entry.
        panel_.reset();
        world_.registry.Unregister(*unit_);
        TableOf<MenuDefinition>().Clear();
        ClearTable<QuestDefinition>();
        GetScreenViews() = savedViews_;
    }

    // Visible area and virtual size are set alike and the height stays 900, so only the width
    // varies. Assigning one element replaces the whole list: view 0 is the only view.
    static void SetViewWidth(float width)
    {
        ScreenView view;
        view.visibleArea = fpRect(0.0f, 0.0f, width, kScreen.height);
        view.virtualWidth = width;
        view.virtualHeight = kScreen.height;
        GetScreenViews().assign(1, view);
    }
    // Adds a usable action to the unit's list. Ids come from the number of definitions so far, so
    // the constructor's three get 1, 2 and 3, and definitions_ keeps a reference to each
    // definition for the length of the test.
    ActionPtr Give(const char* name, int32_t order)
    {
        auto definition = std::make_shared<ActionDefinition>();
        definition->Name = mapped_const_string_ref::Intern(name);
        definition->Index = order;
        definitions_.push_back(definition);
        ActionPtr action(new Action(definition));
        action->id = static_cast<int32_t>(definitions_.size());
        action->available = true;
        unit_->actions.push_back(action);
        return action;
    }
    // Gives write access to a definition that the action exposes as const. Give created the object
    // non-const, so writing through the cast is well defined. Tests that change a definition this
    // way do so before Build.
    static ActionDefinition& DefinitionOf(const ActionPtr& action)
    {
        return const_cast<ActionDefinition&>(action->GetDefinition());
    }

    // Makes a fresh panel from the current menu and view settings, so a test changes those first.
    // The single step at the end lets the panel lay itself out and fill its lists. A second call
    // replaces the panel, and references from an earlier call are then dangling.
    TacticsUI& Build()
    {
        panel_ = std::make_shared<TacticsUI>(&components_);
        panel_->interactionCallback = [this](Entity::ID id, Action* action, const std::string& text) {
            // The expectation sits inside the callback, so it is checked on every interaction a
            // test triggers: the panel passes no text along with the action.
            EXPECT_TRUE(text.empty());
            interactions_.push_back({id, action != nullptr ? action->GetName().c_str() : ""});
        };
        Step();
        return *panel_;
    }
    // The clock moves on inside the argument list, so the frame receives the time already
    // advanced: the first step carries 1/64, not 0.
    void Step() { panel_->Update(FrameParams{kStep, time_ += kStep, false}); }
    // "vex" joins the campaign's crew order with the unit aboard: the row shows one 80 x 80 portrait
    // from the next step on.
    void AddPortrait()
    {
        // Two sides have to agree: the campaign's crew order names "vex", and the world's crewIds
        // says which unit is aboard. A Step must follow before the portrait's bounds can be read.
        Persistent& campaign = *session_.persistent;
        campaign.Inventory.CrewOrder.push_back(campaign.Inventory.CrewTable.Add("vex"));
        world_.crewIds.push_back(static_cast<int32_t>(unit_->id.value));
    }

    // A pointer press (or release) at a point of view 0.
    static UserInput PointerAt(fpVector2 point, bool press = true)
    {
        // Press and release exclude each other here, and the tap comes with the release. Tests
        // that need a hover or a held button start from this and clear the flags they do not want.
        UserInput input;
        input.pointerX = point.x;
        input.pointerY = point.y;
        input.pointerActive = true;
        input.pointerPressed = press;
        input.pointerReleased = !press;
        input.tapped = !press;
        return input;
    }

    // The order of these members matters. components_ holds raw pointers into content_ and to
    // world_, and world_ is given session_, so each is declared before its user, which also means
    // it is destroyed after it.
    PromptContent content_;
    std::vector<ScreenView> savedViews_;
    MenuDefinition* menu_ = nullptr;
    GameSession session_;
    World world_{&session_};
    GameUIComponents components_{content_.assets.get(), &content_.input, nullptr, nullptr, &world_, nullptr, nullptr};
    std::unique_ptr<Actor> unit_;
    std::vector<std::shared_ptr<ActionDefinition>> definitions_;
    std::shared_ptr<TacticsUI> panel_;
    std::vector<InteractCall> interactions_;
    double time_ = 0.0;
};

// Checks the wiring that the other tests lean on: the pieces are found in the layout, and the icon
// area refers to the same strip object as the panel, so a change to the strip reaches both.
TEST_F(TacticsUITest, FindsItsPiecesAndHandsTheBarItsPanels)
{
    TacticsUI& panel = Build();
    ASSERT_NE(panel.actionsArea, nullptr);
    ASSERT_NE(panel.crewArea, nullptr);
    ASSERT_NE(panel.actionsBar, nullptr);
    ASSERT_NE(panel.bottomBar, nullptr);
    ASSERT_NE(panel.turnPanel, nullptr);
    EXPECT_EQ(panel.actionsArea->indicatorBar, panel.actionsBar);
    EXPECT_EQ(panel.actionsBar->buttonPadding, 0.0f);
    EXPECT_EQ(panel.actionsBar->buttonSize, static_cast<float>(menu_->TacticsBarButtonSize));
    // Both minimap switches are off in this fixture, so no map is created and code that uses
    // miniMapMenu has to cope with null.
    EXPECT_EQ(panel.miniMapMenu, nullptr);
    ASSERT_NE(panel.turnUI, nullptr);
    // The action bar lists the unit's usable actions ("activate" is a base action).
    ASSERT_EQ(panel.actionsArea->entries.size(), 2u);
}

// The formula is (view width - bar width) / 2 / 600. For 2200 that is 1800 / 2 / 600 = 1.5. For
// 1000 it is 600 / 2 / 600 = 0.5, which the minimum of 0.75 raises.
TEST_F(TacticsUITest, TheScaleIsTheFreeWidthBesideTheBarOverSixHundredClampedByTheMenuLimits)
{
    struct Case
    {
        float viewWidth;
        float min;
        float max;
        float expected;
    };
    // A 400 wide bar on a 1600 wide view leaves 600 on each side: scale 1.
    const Case cases[] = {
        {1600.0f, 0.0f, 10.0f, 1.0f},
        {2200.0f, 0.0f, 10.0f, 1.5f},
        {1000.0f, 0.75f, 10.0f, 0.75f},
        {2200.0f, 0.0f, 1.2f, 1.2f},
        // Min first, then Max: crossed limits end at Max.
        {1600.0f, 2.0f, 1.5f, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewWidth);
        menu_->TacticsScaleMin = c.min;
        menu_->TacticsScaleMax = c.max;
        SetViewWidth(c.viewWidth);
        // The panel is rebuilt for each case, after the limits and the view are set, so no scale
        // from the previous case can pass for the new one.
        TacticsUI& panel = Build();
        // The strip keeps its 400 units in each view, which is why the width of the view alone
        // drives the expected numbers.
        ASSERT_FLOAT_EQ(panel.actionsBar->screenRect.width, 400.0f);
        EXPECT_FLOAT_EQ(panel.ComputeScale(), c.expected);
        EXPECT_FLOAT_EQ(panel.actionsArea->iconScale, c.expected);
        EXPECT_FLOAT_EQ(panel.crewArea->iconScale, c.expected);
        // The bar's rectangle is what the icons and the portraits keep clear of.
        EXPECT_EQ(panel.actionsArea->keepClearRect, panel.actionsBar->screenRect);
        EXPECT_EQ(panel.crewArea->keepClearRect, panel.actionsBar->screenRect);
    }
}

// No Step follows the event, so the handler itself has to do the rescaling. At 2800 the strip
// leaves 2400 / 2 = 1200 on a side, and 1200 / 600 = 2.
TEST_F(TacticsUITest, AResizedViewRescalesTheBarAndThePortraits)
{
    TacticsUI& panel = Build();
    ASSERT_FLOAT_EQ(panel.actionsArea->iconScale, 1.0f);
    SetViewWidth(2800.0f);
    RaiseSystemEvent(&SystemEvents::Resized);
    EXPECT_FLOAT_EQ(panel.actionsArea->iconScale, 2.0f);
    EXPECT_FLOAT_EQ(panel.crewArea->iconScale, 2.0f);
    // Gone with the panel: a later resize reaches nothing.
    panel_.reset();
    // A handler that was still registered would run on a destroyed panel here. The local reference
    // dangles from the reset on, so nothing may be read through it.
    RaiseSystemEvent(&SystemEvents::Resized);
}

TEST_F(TacticsUITest, PressesNearTheIconsAndPortraitsAreKeptFromTheBattleByTheirOwnMargins)
{
    TacticsUI& panel = Build();
    AddPortrait();
    Step();
    const fpRect icons = panel.actionsArea->GetIconBounds();
    const fpRect portraits = panel.crewArea->GetIconBounds();
    // Empty bounds would make the points below meaningless, so the test stops here if either row
    // shows nothing.
    ASSERT_GT(icons.width, 0.0f);
    ASSERT_GT(portraits.width, 0.0f);
    const float iconsMiddle = icons.y + icons.height / 2;
    const float portraitsMiddle = portraits.y + portraits.height / 2;
    struct Case
    {
        const char* what;
        fpVector2 point;
        bool shielded;
    };
    // The points bracket the two margins: the one around the icons ends between 16 and 20 units,
    // the one around the portraits between 8 and 12. The distance 12 therefore gets opposite
    // answers, which a shared margin could not give.
    const Case cases[] = {
        {"12 left of the icons", {icons.x - 12.0f, iconsMiddle}, true},
        {"16 left of the icons", {icons.x - 16.0f, iconsMiddle}, true},
        {"20 left of the icons", {icons.x - 20.0f, iconsMiddle}, false},
        {"12 above the icons", {icons.x + 5.0f, icons.y - 12.0f}, true},
        {"12 right of the portraits", {portraits.Right() + 12.0f, portraitsMiddle}, false},
        {"8 right of the portraits", {portraits.Right() + 8.0f, portraitsMiddle}, true},
        {"the open battle", {800.0f, 300.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool press : {true, false}) {
            UserInput input = PointerAt(c.point, press);
            // Shielding is not the same as consuming. The call returns false either way, and the
            // shield shows only in the gesture flags being cleared in the caller's input.
            EXPECT_FALSE(panel.HandleInput(input));
            // The battle sees the gesture only where the HUD does not shield it.
            EXPECT_EQ(input.pointerPressed, press && !c.shielded);
            EXPECT_EQ(input.pointerReleased, !press && !c.shielded);
            EXPECT_EQ(input.tapped, !press && !c.shielded);
        }
    }
}

// The point lies 12 left of the icons and level with them, which view 0 would shield according to
// the test above. Only the view index differs.
TEST_F(TacticsUITest, APointerOverAnotherViewIsNotShielded)
{
    TacticsUI& panel = Build();
    const fpRect icons = panel.actionsArea->GetIconBounds();
    UserInput input = PointerAt(fpVector2(icons.x - 12.0f, icons.y + 1.0f));
    input.pointerViewIndex = 1;
    panel.HandleInput(input);
    // Masked for the panel, given back untouched for the next listener.
    EXPECT_TRUE(input.pointerPressed);
    // The panel records the layer of the input it handled; it reads 1 here, the same number as the
    // pointer's view.
    EXPECT_EQ(panel.activeInputLayer, 1);
}

// The prompt's index depends on whether the pause entry was added before it, so callers go through
// interactionEntryIndex instead of a fixed number. Without small buttons it is 0 of one entry,
// with them 1 of two.
TEST_F(TacticsUITest, TheInteractionEntryFollowsThePauseEntryOnlyWhenSmallButtonsShow)
{
    struct Case
    {
        bool smallButtons;
        int32_t index;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.smallButtons);
        menu_->ShowSmallIndicatorButtons = c.smallButtons;
        TacticsUI& panel = Build();
        EXPECT_EQ(panel.interactionEntryIndex, c.index);
        const std::vector<IndicatorBarEntry>& entries = panel.bottomBar->entries;
        ASSERT_EQ(entries.size(), static_cast<size_t>(c.index + 1));
        if (c.smallButtons) {
            EXPECT_EQ(entries[0].actionName, "menu_pause");
            EXPECT_EQ(entries[0].kind, IndicatorBarKind::Pause);
        }
        const IndicatorBarEntry& interaction = entries[static_cast<size_t>(c.index)];
        EXPECT_TRUE(interaction.hidden);
        EXPECT_TRUE(interaction.peekInput);
        EXPECT_EQ(interaction.kind, IndicatorBarKind::Prompt);
        // The override has to be present and empty at once: a missing override would mean that no
        // choice was made, while an empty one names no sound.
        ASSERT_TRUE(interaction.activateSoundOverride.has_value());
        EXPECT_TRUE(interaction.activateSoundOverride->empty());
    }
}

// Takes entry 0 as the pause entry, which holds while small buttons show; the test leaves that
// switch at the definition's default.
TEST_F(TacticsUITest, ThePauseEntryTogglesThePauseMenuOnlyWhenItMayOpen)
{
    TacticsUI& panel = Build();
    bool mayOpen = false;
    int toggles = 0;
    panel.canOpenPauseMenu = [&mayOpen] { return mayOpen; };
    panel.togglePauseMenu = [&toggles] { ++toggles; };
    const IndicatorBarEntry& pause = panel.bottomBar->entries.at(0);
    ASSERT_TRUE(pause.onActivate);
    // The permission is changed between activations, so it has to be asked for at each press and
    // not remembered. The repeated true shows that a second press toggles again.
    for (const bool open : {false, true, true}) {
        mayOpen = open;
        const int before = toggles;
        pause.onActivate();
        EXPECT_EQ(toggles, before + (open ? 1 : 0)) << open;
    }
}

// Narrowing from 400 to 300 moves the left edge from 600 to 650, so the centre stays at 800.
// Shrinking from the left edge alone would put it at 750.
TEST_F(TacticsUITest, AWidthOverrideKeepsTheStripsCentre)
{
    menu_->TacticsBarWidthOverride = true;
    menu_->TacticsBarWidthOverrideValue = 300.0f;
    TacticsUI& panel = Build();
    const fpRect& strip = panel.actionsBar->screenRect;
    EXPECT_FLOAT_EQ(strip.width, 300.0f);
    EXPECT_FLOAT_EQ(strip.x + strip.width / 2, kActionsStrip.x + kActionsStrip.width / 2);
    EXPECT_FLOAT_EQ(strip.y, kActionsStrip.y);
    // The scale reads the narrower strip: (1600 - 300) / 2 / 600.
    EXPECT_FLOAT_EQ(panel.actionsArea->iconScale, (kScreen.width - 300.0f) * 0.5f / 600.0f);
}

// One entry is reused for all hints. The cases run in sequence on the same panel, so what a case
// expects depends on the one before: the empty hint keeps the earlier text, and the repeated hint
// must leave the prompt as it was.
TEST_F(TacticsUITest, TheHintBecomesAnActivatePromptThatAnEmptyHintOnlyHides)
{
    menu_->AlwaysShowIndicatorBarInteraction = true;
    TacticsUI& panel = Build();
    const auto index = static_cast<size_t>(panel.interactionEntryIndex);
    struct Case
    {
        const char* hint;
        const char* shownText;
        bool hidden;
    };
    const Case cases[] = {
        {"Open the hatch", "Open the hatch", false},
        {"", "Open the hatch", true}, // the old entry stays, hidden
        {"Loot the crate", "Loot the crate", false},
        {"Loot the crate", "Loot the crate", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        world_.interactionHint = c.hint;
        Step();
        const IndicatorBarEntry& entry = panel.bottomBar->entries.at(index);
        EXPECT_EQ(entry.text, c.shownText);
        EXPECT_EQ(entry.actionName, "activate");
        EXPECT_EQ(entry.hidden, c.hidden);
        // The panel remembers the hint it last saw, empty ones included, even though the entry's
        // text does not follow an empty hint.
        EXPECT_EQ(panel.lastHint, c.hint);
    }
    // Without the switch the prompt stays hidden whatever the hint.
    menu_->AlwaysShowIndicatorBarInteraction = false;
    // The text still changes from "Loot the crate" to this hint. The switch therefore governs
    // visibility alone and does not stop the entry from being updated.
    world_.interactionHint = "Open the hatch";
    Step();
    EXPECT_TRUE(panel.bottomBar->entries.at(index).hidden);
    EXPECT_EQ(panel.bottomBar->entries.at(index).text, "Open the hatch");
}

// The switch is on and a hint is set, so the encounter is the one thing that can hold the prompt
// back. lastHint stays empty as well: the hint is not taken in, rather than taken in and hidden.
TEST_F(TacticsUITest, TheInteractionPromptWaitsOutEncounters)
{
    menu_->AlwaysShowIndicatorBarInteraction = true;
    TacticsUI& panel = Build();
    world_.encounterPhase = EncounterState::Battle;
    world_.interactionHint = "Open the hatch";
    Step();
    EXPECT_TRUE(panel.lastHint.empty());
    EXPECT_TRUE(panel.bottomBar->entries.at(static_cast<size_t>(panel.interactionEntryIndex)).hidden);
}

TEST_F(TacticsUITest, InteractAsksTheBattleForTheActiveUnitsActivateOutsideEncountersOnly)
{
    TacticsUI& panel = Build();
    struct Case
    {
        const char* what;
        EncounterState phase;
        bool playerUnit;
        bool asked;
    };
    const Case cases[] = {
        {"roaming, the player's unit", EncounterState::Free, true, true},
        {"in an encounter", EncounterState::Battle, true, false},
        {"another unit's turn", EncounterState::Free, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        interactions_.clear();
        world_.encounterPhase = c.phase;
        // The id 9999 belongs to no registered unit, so the unit whose turn it is no longer counts
        // as the player's.
        world_.playerActorId = c.playerUnit ? unit_->id : Entity::ID(9999);
        // The prompt's click runs Interact.
        const size_t index = static_cast<size_t>(panel.interactionEntryIndex);
        ASSERT_TRUE(panel.bottomBar->entries.at(index).onActivate);
        // Called directly, so it runs although no hint was set and the entry is hidden. This
        // checks what the click does, not whether it can be reached.
        panel.bottomBar->entries.at(index).onActivate();
        ASSERT_EQ(interactions_.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(interactions_[0].unit, unit_->id);
            EXPECT_EQ(interactions_[0].action, "activate");
        }
    }
    // Until the battle installs its callback nothing happens.
    world_.encounterPhase = EncounterState::Free;
    // Phase and player unit are put back to the case that does ask the battle, which leaves the
    // empty callback as the only reason for nothing to happen. Calling an empty std::function
    // would throw.
    world_.playerActorId = unit_->id;
    panel.interactionCallback = nullptr;
    panel.Interact();
}

// Slack is the difference between the unscaled and the scaled portrait height. At scale 2 the 80
// high portrait is 160 high, so the slack is 80 - 160 = -80 and the banner ends up 80 above its
// panel's top. At scale 1 it is 0.
TEST_F(TacticsUITest, TheTurnBannerFollowsItsPanelMovedDownByThePortraitsSlack)
{
    TacticsUI& panel = Build();
    AddPortrait();
    Step();
    struct Case
    {
        float viewWidth;
        float slack; // the portraits' height / scale - height, the height at that scale
    };
    for (const Case c : {Case{1600.0f, 0.0f}, Case{2800.0f, 160.0f / 2.0f - 160.0f}}) {
        SCOPED_TRACE(c.viewWidth);
        SetViewWidth(c.viewWidth);
        // Stands in for the resize event. The Step after it is needed because the positions are
        // checked once the panel has updated.
        panel.ApplyScale();
        Step();
        EXPECT_FLOAT_EQ(panel.crewArea->scaleSlack, c.slack);
        EXPECT_FLOAT_EQ(panel.turnUI->screenRect.x, panel.turnPanel->screenRect.x);
        EXPECT_FLOAT_EQ(panel.turnUI->screenRect.y, panel.turnPanel->screenRect.y + c.slack);
    }
}

// Three conditions have to hold together: an encounter, the player's faction to move and no menu
// open. Each failing case breaks exactly one of them.
TEST_F(TacticsUITest, TheCrewNameShowsOnThePlayersTurnInAnEncounterOnly)
{
    menu_->HideNameLabel = false;
    world_.encounterPhase = EncounterState::Battle;
    bool modal = false;
    TacticsUI& panel = Build();
    panel.isModalOpen = [&modal] { return modal; };
    ASSERT_NE(panel.crewNameLabel, nullptr);
    struct Case
    {
        const char* what;
        EncounterState phase;
        int32_t faction;
        bool modalOpen;
        bool shown;
    };
    const Case cases[] = {
        {"the player's turn", EncounterState::Battle, 0, false, true},
        {"the enemy's turn", EncounterState::Battle, 1, false, false},
        {"a menu over the battle", EncounterState::Battle, 0, true, false},
        {"no encounter", EncounterState::Free, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world_.encounterPhase = c.phase;
        world_.factionIndex = c.faction;
        modal = c.modalOpen;
        // Thirty steps are just under half a second, which gives the label time to settle after
        // the previous case before its state and full opacity are checked.
        for (int i = 0; i < 30; ++i)
            Step();
        EXPECT_EQ(panel.crewNameLabel->hidden, !c.shown);
        if (c.shown) {
            EXPECT_EQ(panel.crewNameLabel->textKey, "vex");
            ASSERT_TRUE(panel.crewNameLabel->sprite);
            EXPECT_FLOAT_EQ(panel.crewNameLabel->sprite.sprite->color.a, 1.0f);
        }
    }
}

// With "HideNameLabel" on, the name shows only while the timer a unit change sets runs: whole for
// its first second, fading over the last, then hidden.
TEST_F(TacticsUITest, WithTheNameLabelHiddenAUnitChangeShowsTheNameForTwoSeconds)
{
    menu_->HideNameLabel = true;
    world_.encounterPhase = EncounterState::Battle;
    world_.factionIndex = 0;
    TacticsUI& panel = Build();
    ASSERT_NE(panel.crewNameLabel, nullptr);
    // The panel has seen its first unit by now, so this also shows that meeting a unit for the
    // first time does not start the timer.
    for (int i = 0; i < 8; ++i)
        Step();
    EXPECT_TRUE(panel.crewNameLabel->hidden) << "no unit change yet";

    panel.crewNameTimer = 2.0f;
    Step();
    EXPECT_FALSE(panel.crewNameLabel->hidden);
    EXPECT_EQ(panel.crewNameLabel->textKey, "vex");
    ASSERT_TRUE(panel.crewNameLabel->sprite);
    EXPECT_FLOAT_EQ(panel.crewNameLabel->sprite.sprite->color.a, 1.0f);
    // 1.5 s later: half faded.
    for (int i = 0; i < 96; ++i)
        Step();
    EXPECT_FALSE(panel.crewNameLabel->hidden);
    // The step after setting the timer counts too: 97 steps have run, so 2 - 97/64 = 31/64 is
    // left, which is half a second less one step.
    EXPECT_NEAR(panel.crewNameLabel->sprite.sprite->color.a, 0.5f - kStep, 1e-4f);
    // That makes 129 steps in all, one more than the 128 in two seconds, so the timer has
    // certainly run out.
    for (int i = 0; i < 32; ++i)
        Step();
    EXPECT_TRUE(panel.crewNameLabel->hidden) << "two seconds are up";
}

// The hidden flags are set in Draw, so the test needs no Step between changing the modal state and
// checking them. Going from open to closed proves that the areas come back.
TEST_F(TacticsUITest, CoveringMenusHideTheAreasUntilTheyClose)
{
    bool modal = true;
    TacticsUI& panel = Build();
    panel.isModalOpen = [&modal] { return modal; };
    QuadBatch batch(512);
    RenderContext context;
    context.quadBatch = &batch;
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open);
        modal = open;
        panel.Draw(context);
        EXPECT_EQ(panel.actionsArea->hidden, open);
        EXPECT_EQ(panel.crewArea->hidden, open);
        // The bottom bar shows only outside encounters and under no menu.
        EXPECT_EQ(panel.bottomBar->hidden, open);
    }
    // Covered, the action bar's prompt strip goes too.
    modal = true;
    panel.Draw(context);
    EXPECT_TRUE(panel.actionsBar->hidden);
    // The description panel is optional: a layout without one passes, and one that has it must
    // hide it.
    EXPECT_TRUE(panel.actionDescPanel == nullptr || panel.actionDescPanel->hidden);
}

// With the minimap panel and its big and small areas.
class TacticsUIMinimapTest : public TacticsUITest
{
protected:
    // Passing true writes the minimap layout and turns on both the display option and the toggle
    // input, so the panel creates the map.
    TacticsUIMinimapTest() : TacticsUITest(true) {}
};

TEST_F(TacticsUIMinimapTest, ClickingTheBattleBesideTheExpandedMapCollapsesItAndTakesTheClick)
{
    TacticsUI& panel = Build();
    ASSERT_NE(panel.miniMapMenu, nullptr);
    MiniMapMenu& map = *panel.miniMapMenu;
    // The minimap setting is off: the map starts hidden and the toggle key expands it.
    EXPECT_TRUE(map.hidden);
    UserInput toggle;
    toggle.GetAction("minimap").Press();
    EXPECT_TRUE(panel.HandleInput(toggle));
    ASSERT_FALSE(map.hidden);
    ASSERT_TRUE(map.expanded);
    // The map area takes its expanded rectangle in the next update, so the step has to come before
    // the comparison.
    Step();
    EXPECT_EQ(map.mapArea->screenRect, kBigMap);

    // A press beside the map is the battle's; the release that ends it closes the map instead.
    UserInput press = PointerAt(fpVector2(1200.0f, 700.0f), true);
    EXPECT_FALSE(panel.HandleInput(press));
    EXPECT_TRUE(press.pointerPressed);
    EXPECT_FALSE(map.hidden);
    UserInput release = PointerAt(fpVector2(1200.0f, 700.0f), false);
    EXPECT_TRUE(panel.HandleInput(release));
    // Both flags are cleared, so the click that closed the map cannot also give an order in the
    // battle.
    EXPECT_FALSE(release.pointerReleased);
    EXPECT_FALSE(release.tapped);
    EXPECT_FALSE(map.expanded);
    // With the setting off, collapsing goes back to hidden and not to the small map.
    EXPECT_TRUE(map.hidden);
}

TEST_F(TacticsUIMinimapTest, ThePointerOverTheExpandedMapIsKeptFromTheBattle)
{
    TacticsUI& panel = Build();
    MiniMapMenu& map = *panel.miniMapMenu;
    struct Case
    {
        const char* name;
        bool expanded;
        fpVector2 point;
        bool reachesBattle;
    };
    const Case cases[] = {
        {"over the expanded map", true, {kBigMap.x + 10.0f, kBigMap.y + 10.0f}, false},
        {"beside the expanded map", true, {kBigMap.Right() + 10.0f, kBigMap.y + 10.0f}, true},
        {"over the hidden map's place", false, {kBigMap.x + 10.0f, kBigMap.y + 10.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The toggle flips the state, so it is sent only when the case needs the other one. The
        // third case is the one that collapses the map again.
        if (map.expanded != c.expanded) {
            UserInput toggle;
            toggle.GetAction("minimap").Press();
            panel.HandleInput(toggle);
            Step();
        }
        ASSERT_EQ(map.expanded, c.expanded);
        // A hover, or a button still held from a drag, without a press or release this frame.
        UserInput hover = PointerAt(c.point);
        hover.pointerPressed = false;
        hover.pointerDown = true;
        panel.HandleInput(hover);
        // Over the map the pointer is switched off altogether and not just its button, so the
        // battle cannot hover anything underneath.
        EXPECT_EQ(hover.pointerActive, c.reachesBattle);
        EXPECT_EQ(hover.pointerDown, c.reachesBattle);
    }
}

// The attack is picked when the button that presses on the map is let go (as the sample controls
// bind it); a release that ends a drag on the map is still the map's and picks nothing.
TEST_F(TacticsUIMinimapTest, TheReleaseThatEndsADragOnTheMapIsTheMapsAlone)
{
    // The binding is changed before Build. It fires on release, so a drag's end would pick the
    // attack if the map did not keep that release.
    ActionDefinition& attack = DefinitionOf(unit_->actions.front());
    ASSERT_EQ(std::string(attack.Name.c_str()), "attack");
    attack.InputAction = mapped_const_string_ref::Intern("fire");
    attack.InputState = InputTriggerMask::Released;
    TacticsUI& panel = Build();
    MiniMapMenu& map = *panel.miniMapMenu;
    std::vector<std::string> picked;
    panel.actionsArea->selectCallback = [&picked](Entity::ID, Action* action, const std::string&) {
        picked.push_back(action->GetName().c_str());
    };
    UserInput toggle;
    toggle.GetAction("minimap").Press();
    panel.HandleInput(toggle);
    Step();
    ASSERT_TRUE(map.expanded);
    // The pointer's release and the bound action's release are separate in the input, so the
    // helper sets both, as one physical button would.
    const auto release = [](fpVector2 point) {
        UserInput input = PointerAt(point, false);
        input.GetAction("fire").bits |= ActionState::Released;
        return input;
    };

    // The press on the map is the map's and starts its drag; holding on moves nothing in the HUD.
    const fpVector2 onMap(kBigMap.x + kBigMap.width * 0.5f, kBigMap.y + kBigMap.height * 0.5f);
    UserInput press = PointerAt(onMap, true);
    press.pointerDown = true;
    press.GetAction("fire").Press();
    EXPECT_TRUE(panel.HandleInput(press));
    ASSERT_TRUE(map.HoldsPress());
    // PointerAt without a press gives a release, so those flags are cleared to leave a button that
    // is merely held. The pointer has moved 30 units and is still on the map.
    UserInput held = PointerAt(onMap + fpVector2(30.0f, 0.0f), false);
    held.pointerReleased = false;
    held.tapped = false;
    held.pointerDown = true;
    held.GetAction("fire").bits |= ActionState::Down;
    EXPECT_TRUE(panel.HandleInput(held));
    EXPECT_FALSE(held.pointerDown);
    EXPECT_TRUE(map.HoldsPress());

    // Its release ends the drag and reaches neither the action bar nor the battle.
    UserInput ended = release(onMap + fpVector2(30.0f, 0.0f));
    EXPECT_TRUE(panel.HandleInput(ended));
    EXPECT_TRUE(picked.empty());
    EXPECT_FALSE(map.HoldsPress());
    EXPECT_FALSE(ended.pointerReleased);
    // The action's bit must go as well as the pointer's flag, because the battle could otherwise
    // read the same button through its binding.
    EXPECT_FALSE(ended.IsReleased("fire"));
    EXPECT_TRUE(map.expanded);

    // Without a drag on the map the same release picks the attack.
    const fpVector2 beside(kBigMap.Right() + 10.0f, kBigMap.y + 10.0f);
    // The control case: it proves that the binding works, so the empty list above is due to the
    // drag and not to a broken setup.
    UserInput free = release(beside);
    panel.HandleInput(free);
    EXPECT_EQ(picked, std::vector<std::string>{"attack"});
}

// The flag is cleared by hand before each call, so a true value can only come from that call. The
// idle input carries nothing, which shows that the expanded map alone is enough to set it.
TEST_F(TacticsUIMinimapTest, AnExpandedMapDuringAnEncounterMarksTheInputTaken)
{
    world_.encounterPhase = EncounterState::Battle;
    TacticsUI& panel = Build();
    UserInput toggle;
    toggle.GetAction("minimap").Press();
    panel.HandleInput(toggle);
    ASSERT_TRUE(panel.miniMapMenu->expanded);
    world_.interfaceTookInput = false;
    UserInput idle;
    panel.HandleInput(idle);
    EXPECT_TRUE(world_.interfaceTookInput);
    // Cancel closes the expanded map and is consumed.
    UserInput cancel;
    cancel.GetAction("cancel_or_pause").Press();
    EXPECT_TRUE(panel.HandleInput(cancel));
    EXPECT_FALSE(panel.miniMapMenu->expanded);
    world_.interfaceTookInput = false;
    panel.HandleInput(idle);
    EXPECT_FALSE(world_.interfaceTookInput);
}

} // namespace tactics_ui_test
} // namespace qrn::test
