// The bundle's prompt strip layout: the HUD's strip is built from "UI/ui" and finds its panel there.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Framework/Code/Common/Engine/EngineAssetTypes.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/ButtonsUI.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/World.h"
#include "tests/Content/HudContentFixture.h"

namespace qrn {
namespace {

// Builds the HUD's prompt strip over the bundle's layout, updates it once and checks that its
// panel was found and lies wholly within a 1920 by 1080 screen, then hands it a prompt.
class ButtonsUIContent : public test::HudContentFixture
{};

TEST_F(ButtonsUIContent, TheStripFindsItsPanelOnTheScreenAndPromptsGoToTheWorld)
{
    const auto strip = std::make_shared<ButtonsUI>(&components_);
    strip->Update(FrameParams{});
    ASSERT_NE(strip->panel, nullptr);
    const fpRect panel = strip->panel->screenRect;
    EXPECT_GT(panel.width, 0.0f);
    EXPECT_GT(panel.height, 0.0f);
    EXPECT_GE(panel.x, 0.0f);
    EXPECT_GE(panel.y, 0.0f);
    // Bounds the far edge as well as the corner: a panel 400 wide may start no further right than
    // x = 1520.
    EXPECT_LE(panel.x + panel.width, 1920.0f);
    EXPECT_LE(panel.y + panel.height, 1080.0f);
    // The strip takes the prompts it is given.
    ButtonHint hint;
    hint.Set("", "activate", 1.0f);
    strip->SetPrompts({hint}, ButtonsUI::kStackMode);
    // Read straight after SetPrompts, with no Update in between, so the flag shows the effect of
    // that call alone.
    EXPECT_TRUE(strip->dirty);
    EXPECT_TRUE(MenuDefinition::GetDefault().ActionIndicatorWorldSpace);
}

} // namespace
} // namespace qrn
