// The HUD panels the tactics panel and the HUD root lean on: the minimap's forms, the status
// panel's objectives offset, the dialogue box's reset and the
// turn banner's faction.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Hud/MiniMapMenu.h"
#include "Game/Hud/StatusUI.h"
#include "Game/Hud/TalkUI.h"
#include "Game/Hud/TurnUI.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/World.h"

#include "tests/Game/DefineSupport.h"
#include "tests/Support/LayoutSprites.h"
#include "tests/Support/PromptContent.h"

namespace qrn::test {
namespace hud_panels_test {

// These rectangles are both written into the test layouts and used as the expected results, so a
// change here moves both sides together. kBig and kSmall differ in position and in size, so a map
// area that takes the wrong one cannot pass by chance.
const fpRect kScreen(0.0f, 0.0f, 1920.0f, 1080.0f);
const fpRect kBig(360.0f, 140.0f, 1200.0f, 800.0f);
const fpRect kSmall(1640.0f, 20.0f, 260.0f, 160.0f);
const fpRect kObjectives(1500.0f, 300.0f, 400.0f, 200.0f);

// Writes the three layout sets the panels are built from. Each child entry gives a name, the box
// it uses and its position inside the parent box. The names matter: the panels and these tests
// find their children by them.
void WritePanelLayouts(const std::string& dir)
{
    LayoutSprites ui;
    ui.AddBox("objectives", kObjectives.width, kObjectives.height);
    ui.AddBox("ui_status", kScreen.width, kScreen.height,
              {{"objectives_ui_status", "objectives", {kObjectives.x, kObjectives.y}}});
    ui.WriteSet(dir, "UI/ui");
    LayoutSprites talk;
    talk.AddBox("talkui_talkarea", kScreen.width, kScreen.height);
    talk.WriteSet(dir, "UI/ui_talk");
    LayoutSprites minimap;
    minimap.AddBox("big", kBig.width, kBig.height);
    minimap.AddBox("small", kSmall.width, kSmall.height);
    minimap.AddBox("frame_small", 10.0f, 10.0f);
    // The map area itself is authored at the small place, so finding it at kBig later shows that
    // the menu moved and resized it.
    minimap.AddBox("menu_minimap", kScreen.width, kScreen.height,
                   {{"panel_big_maparea", "big", {kBig.x, kBig.y}},
                    {"panel_small_maparea", "small", {kSmall.x, kSmall.y}},
                    {"panel_frame_small", "frame_small", {kSmall.x, kSmall.y}},
                    {"mapui_maparea", "small", {kSmall.x, kSmall.y}}});
    minimap.WriteSet(dir, "Menus/minimap");
}

// Members are constructed in declaration order, and components_ keeps pointers into content_ and
// world_, while world_ is given session_. Keep components_ after them, or it is built from objects
// that do not exist yet.
class HudPanelsTest : public ::testing::Test
{
protected:
    // Item types are registered before a test builds a panel, because layout children are made by
    // their registered type names. The global screen views are replaced by one 1920 x 1080 view,
    // so that screen rectangles come out equal to the authored ones.
    HudPanelsTest()
    {
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        savedViews_ = GetScreenViews();
        ScreenView view;
        view.visibleArea = kScreen;
        view.virtualWidth = kScreen.width;
        view.virtualHeight = kScreen.height;
        GetScreenViews().assign(1, view);
        TableOf<MenuDefinition>().Clear();
        Define<MenuDefinition>("default");
        // Starts as false, which is why a map built without touching the setting is expected to be
        // hidden.
        settings_.Declare("Game.Minimap", "", Variant(false), SettingPersistence::Temporary,
                          SettingVisibility::Internal);
    }
    ~HudPanelsTest() override
    {
        TableOf<MenuDefinition>().Clear();
        // The views are global, so they are put back for later tests. The destructor body runs
        // before the members are destroyed, so savedViews_ is still valid here.
        GetScreenViews() = savedViews_;
    }

    PromptContent content_{WritePanelLayouts};
    SettingsHandler settings_;
    std::vector<ScreenView> savedViews_;
    GameSession session_;
    World world_{&session_};
    GameUIComponents components_{content_.assets.get(), &content_.input, nullptr, nullptr, &world_, nullptr, nullptr};
};

// The form the map shows: hidden, compact or expanded.
enum class Form
{
    Hidden,
    Compact,
    Expanded,
};

Form FormOf(const MiniMapMenu& map)
{
    // Hidden is tested first because it overrides the other two: a hidden map counts as neither
    // compact nor expanded.
    if (map.hidden)
        return Form::Hidden;
    return map.IsCompactShown() ? Form::Compact : Form::Expanded;
}

TEST_F(HudPanelsTest, TheMinimapToggleAlternatesByTheSettingAndALockKeepsItSmall)
{
    struct Case
    {
        bool setting;
        bool locked;
        Form start;
        Form toggled;
        Form toggledAgain;
    };
    // With the setting off, the toggle goes from hidden straight to expanded and back to hidden,
    // without passing through the compact form. With the lock on, both toggles leave the map
    // compact.
    const Case cases[] = {
        {true, false, Form::Compact, Form::Expanded, Form::Compact},
        {false, false, Form::Hidden, Form::Expanded, Form::Hidden},
        {true, true, Form::Compact, Form::Compact, Form::Compact},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.setting << " locked " << c.locked);
        // The setting is changed before the map is built, so the start form checks what a new map
        // makes of it. A new map for each case also keeps expansion from carrying over.
        settings_.SetValue("Game.Minimap", Variant(c.setting));
        auto map = std::make_shared<MiniMapMenu>(&components_);
        ASSERT_NE(map->mapArea, nullptr);
        map->expansionLocked = c.locked;
        EXPECT_EQ(FormOf(*map), c.start);
        map->ToggleExpanded();
        EXPECT_EQ(FormOf(*map), c.toggled);
        map->Update(FrameParams{0.1f, 0.1, false});
        // The map area fills the area of the form shown.
        if (c.toggled != Form::Hidden)
            EXPECT_EQ(map->mapArea->screenRect, c.toggled == Form::Expanded ? kBig : kSmall);
        // The small form's decorations show only with it.
        EXPECT_EQ(map->FindChild("panel_frame_small")->hidden, c.toggled == Form::Expanded);
        map->ToggleExpanded();
        EXPECT_EQ(FormOf(*map), c.toggledAgain);
    }
}

TEST_F(HudPanelsTest, TurningTheMinimapSettingShowsTheCompactMapOrHidesEvenTheExpandedOne)
{
    auto map = std::make_shared<MiniMapMenu>(&components_);
    ASSERT_EQ(FormOf(*map), Form::Hidden);
    // No Update runs between the change and the check, so the map has to react to the setting
    // itself and not on its next frame.
    settings_.SetValue("Game.Minimap", Variant(true));
    EXPECT_EQ(FormOf(*map), Form::Compact);
    map->ToggleExpanded();
    ASSERT_EQ(FormOf(*map), Form::Expanded);
    settings_.SetValue("Game.Minimap", Variant(false));
    EXPECT_EQ(FormOf(*map), Form::Hidden);
    EXPECT_FALSE(map->expanded);
}

TEST_F(HudPanelsTest, ARequestedFadeTakesHalfASecondAndStopsTheInput)
{
    settings_.SetValue("Game.Minimap", Variant(true));
    auto map = std::make_shared<MiniMapMenu>(&components_);
    map->ToggleExpanded();
    map->fadeRequested = true;
    // Four steps of 0.125 s bring the fade to 0.5. One more step after the request is dropped
    // takes it down to 0.375, so it moves with elapsed time in both directions. These step values
    // are exact in binary, so no rounding builds up.
    for (int i = 0; i < 4; ++i)
        map->Update(FrameParams{0.125f, 0.0, false});
    EXPECT_FLOAT_EQ(map->fade, 0.5f);
    UserInput cancel;
    cancel.GetAction("menu_cancel").Press();
    EXPECT_FALSE(map->HandleInput(cancel));
    EXPECT_TRUE(map->expanded);
    map->fadeRequested = false;
    map->Update(FrameParams{0.125f, 0.0, false});
    EXPECT_FLOAT_EQ(map->fade, 0.375f);
    // The fade is still at 0.375 here, yet input is accepted: the request blocks it, not the
    // remaining fade. The same press is used as in the refused call, so that call must not have
    // consumed it.
    EXPECT_TRUE(map->HandleInput(cancel));
    EXPECT_EQ(FormOf(*map), Form::Compact);
    // A compact map lets cancel pass on to the pause handling.
    UserInput again;
    again.GetAction("menu_cancel").Press();
    EXPECT_FALSE(map->HandleInput(again));
    EXPECT_TRUE(again.IsPressed("menu_cancel"));
}

TEST_F(HudPanelsTest, TheObjectivesMoveDownByTheExtraOffsetFromTheirAuthoredPlace)
{
    auto status = std::make_shared<StatusUI>(&components_);
    ASSERT_NE(status->objectivesList, nullptr);
    // The base offset is measured from the bottom of the screen: 300 - 1080 = -780.
    EXPECT_FLOAT_EQ(status->objectivesBaseOffset, kObjectives.y - kScreen.height);
    // Each offset counts from the authored place and does not add to the one before: after 40, an
    // extra of -25 gives y = 275, not 315. The repeated -25 checks that setting the same value
    // again moves nothing.
    for (const float extra : {0.0f, 40.0f, -25.0f, -25.0f}) {
        SCOPED_TRACE(extra);
        status->SetObjectivesOffset(extra);
        EXPECT_FLOAT_EQ(status->objectivesList->screenRect.y, kObjectives.y + extra);
        EXPECT_FLOAT_EQ(status->objectivesList->screenRect.x, kObjectives.x);
    }
}

TEST_F(HudPanelsTest, TheDialogueBoxForgetsItsLineOnReset)
{
    auto talk = std::make_shared<TalkUI>(&components_);
    // Reset is called through the interface, while the state is read from the concrete class. The
    // fields are first given values that differ from the reset ones, so each check can fail.
    ITalkUI& battleSide = *talk;
    talk->shownEntry = 2;
    talk->shownLine = 1;
    talk->revealing = true;
    talk->shown = true;
    battleSide.Reset();
    EXPECT_EQ(talk->shownEntry, -1);
    EXPECT_EQ(talk->shownLine, -1);
    EXPECT_FALSE(talk->revealing);
    EXPECT_FALSE(talk->shown);
    // The tap block is started by the reset, not cleared: the timer holds its full length
    // afterwards.
    EXPECT_FLOAT_EQ(talk->tapBlockTimer, TalkUI::kTapBlockSeconds);
    EXPECT_FLOAT_EQ(talk->fade, 0.0f);
}

TEST_F(HudPanelsTest, AnEmptyFactionSendsTheBannerAwayButKeepsTheOneShown)
{
    auto shared = std::make_shared<TurnUI>(nullptr, &components_, SpriteRef());
    TurnUI& banner = *shared;
    banner.ShowTurn("raiders");
    banner.Update(FrameParams{1.0f, 1.0, false});
    EXPECT_FLOAT_EQ(banner.bannerTimer, 1.0f);
    // The empty name clears only the request; "raiders" stays as the shown faction. The next real
    // name then replaces it at once, without an Update, and restarts the timer that had reached
    // 1.0.
    banner.ShowTurn("");
    EXPECT_TRUE(banner.requestedFaction.empty());
    EXPECT_EQ(banner.shownFaction, "raiders");
    banner.ShowTurn("crew");
    EXPECT_EQ(banner.shownFaction, "crew");
    EXPECT_FLOAT_EQ(banner.bannerTimer, 0.0f);
}

} // namespace hud_panels_test
} // namespace qrn::test
