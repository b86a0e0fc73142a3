// What the tactics panel and the HUD panels take from the bundle: every piece of the tactics
// layout, the minimap's areas, and the roots of the status, alarm and dialogue panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Engine/EngineAssetTypes.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/ActionsUI.h"
#include "Game/Hud/AlarmUI.h"
#include "Game/Hud/CrewUI.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Hud/MiniMapMenu.h"
#include "Game/Hud/StatusBar.h"
#include "Game/Hud/StatusUI.h"
#include "Game/Hud/TacticsUI.h"
#include "Game/Hud/TalkUI.h"
#include "Game/Hud/TurnUI.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/World.h"
#include "tests/Content/HudContentFixture.h"

namespace qrn {
namespace tactics_panel_content_test {

// Builds the HUD panels over the bundle's layouts and reads back the children, labels and scales
// they end up with. The session is put in the tactics state before a test makes its panel. A
// derived fixture adds the bundle's texts, so that a label can be compared as the string it shows.
// Children are checked right after construction, while values that follow the screen or the world
// are read again after an Update.
class TacticsPanelContent : public test::HudContentFixture
{
protected:
    // The base fixture is built first, so session_ is there to be set, and the panel made in the
    // test body finds the tactics state in place.
    TacticsPanelContent() { session_.SetGameState(GameState::Tactics); }
};

TEST_F(TacticsPanelContent, TheTacticsLayoutHasEveryPieceOfThePanel)
{
    auto panel = std::make_shared<TacticsUI>(&components_);
    EXPECT_NE(panel->actionsArea, nullptr);
    EXPECT_NE(panel->crewArea, nullptr);
    EXPECT_NE(panel->mapArea, nullptr);
    EXPECT_NE(panel->statusBar, nullptr);
    EXPECT_NE(panel->bottomBar, nullptr);
    EXPECT_NE(panel->actionsBar, nullptr);
    EXPECT_NE(panel->crewNameLabel, nullptr);
    EXPECT_NE(panel->actionDescPanel, nullptr);
    EXPECT_NE(panel->turnPanel, nullptr);
    // An ASSERT rather than an EXPECT, because the next lines look inside turnUI: a null pointer
    // has to end the test here instead of crashing it.
    ASSERT_NE(panel->turnUI, nullptr);
    EXPECT_TRUE(panel->turnUI->sprite);
    EXPECT_NE(panel->turnUI->turnLabel, nullptr);
    EXPECT_NE(panel->turnUI->iconPanel, nullptr);
    // The minimap button keeps its place below the notices' corner; the status strip stays clear
    // of it.
    ASSERT_NE(panel->minimapButton, nullptr);
    const fpRect& button = panel->minimapButton->screenRect;
    const fpRect& strip = panel->statusBar->screenRect;
    // Clear means that the strip starts right of the button, starts below it or ends above it. The
    // comparisons are strict, so touching edges fail: a button with its top at 100 needs a strip
    // whose bottom is less than 100.
    EXPECT_TRUE(strip.x > button.Right() || strip.y > button.Bottom() || button.y > strip.Bottom())
        << "the status strip lies over the minimap button";
    ASSERT_NE(panel->miniMapMenu, nullptr);
    EXPECT_NE(panel->miniMapMenu->mapArea, nullptr);
    EXPECT_NE(panel->miniMapMenu->smallArea, nullptr);
    EXPECT_NE(panel->miniMapMenu->bigArea, nullptr);
    panel->Update(FrameParams{1.0f / 60.0f, 1.0, false});
    // The icons and portraits take the scale of the free width beside the prompt strip, within the
    // menu's limits.
    const MenuDefinition& menu = MenuDefinition::GetDefault();
    // Half of what the bar leaves of the 1920 wide view, where 600 units count as scale 1. A bar
    // 720 wide leaves 600 a side and gives 1.0; one 1320 wide leaves 300 and gives 0.5.
    const float free = (1920.0f - panel->actionsBar->screenRect.width) * 0.5f / 600.0f;
    const float expected = std::min(std::max(free, menu.TacticsScaleMin), menu.TacticsScaleMax);
    EXPECT_FLOAT_EQ(panel->actionsArea->iconScale, expected);
    EXPECT_FLOAT_EQ(panel->crewArea->iconScale, expected);
}

class TacticsPanelTexts : public TacticsPanelContent
{
protected:
    // Made from members of the base fixture, which are built before it and destroyed after it.
    test::BundleTexts texts_{components_, assets_};
};

TEST_F(TacticsPanelTexts, TheStatusStripShowsTheCrewsMoneyInItsOwnWords)
{
    // Set before the panel is made, so the first text is checked without an Update; the second
    // amount needs one to reach the label.
    world_.displayedMoney = 150;
    auto panel = std::make_shared<TacticsUI>(&components_);
    ASSERT_NE(panel->statusBar, nullptr);
    ASSERT_NE(panel->statusBar->labelMoney, nullptr);
    EXPECT_EQ(panel->statusBar->labelMoney->BuildText(), "150 coins");
    world_.displayedMoney = 95;
    panel->Update(FrameParams{1.0f / 60.0f, 1.0, false});
    EXPECT_EQ(panel->statusBar->labelMoney->BuildText(), "95 coins");
}

TEST_F(TacticsPanelContent, TheStatusAlarmAndDialoguePanelsFindTheirChildren)
{
    // These checks are EXPECTs because none of the pointers is followed, so one run reports each
    // child that is absent.
    auto status = std::make_shared<StatusUI>(&components_);
    EXPECT_TRUE(status->sprite);
    EXPECT_NE(status->territoryLabel, nullptr);
    auto alarm = std::make_shared<AlarmUI>(&components_);
    EXPECT_NE(alarm->turnsLabel, nullptr);
    EXPECT_NE(alarm->iconPanel, nullptr);
    EXPECT_NE(alarm->glowPanel, nullptr);
    auto talk = std::make_shared<TalkUI>(&components_);
    EXPECT_NE(talk->dialogBackground, nullptr);
    EXPECT_NE(talk->nametag, nullptr);
    EXPECT_NE(talk->readMore, nullptr);
    EXPECT_NE(talk->speakerArrow, nullptr);
}

} // namespace tactics_panel_content_test
} // namespace qrn
