// What the turn banner and the alarm meter take from the bundle: the banner's segments and its
// factions' icons and names, the meter's three icons with their "active" frame and its tick effect.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Definitions/Base/FactionDefinition.h"
#include "Game/Hud/AlarmUI.h"
#include "Game/Hud/TurnUI.h"
#include "tests/Content/HudContentFixture.h"

namespace qrn {
namespace turn_alarm_content_test {

using TurnAlarmContent = test::HudContentFixture;

// Checks the art of the turn banner and the alarm meter at two levels: directly, by loading
// textures and sprites by name, and through the HUD classes that use them. The faction icons are
// counted first, and the banner must then hold the same number. The banner is finally stepped
// frame by frame until its intro gives way to "idle".
TEST_F(TurnAlarmContent, EveryFactionIconLoadsAndTheBannerPlaysItsSegments)
{
    TextureHandler& textures = GetTextureHandler(assets_);
    const DefinitionTable<FactionDefinition>& factions = TableOf<FactionDefinition>();
    // Of four factions where one has no icon this ends at 3, and the banner must then hold exactly
    // 3 icons.
    std::size_t withIcon = 0;
    for (std::size_t i = 0; i < factions.size(); ++i) {
        const FactionDefinition& faction = factions.At(i);
        SCOPED_TRACE(faction.Name.c_str());
        EXPECT_FALSE(faction.LocalizedNameId.empty());
        // An icon is optional, but the name check above applies to a faction without one as well.
        if (faction.Icon.empty())
            continue;
        ++withIcon;
        EXPECT_TRUE(textures.GetTexture(faction.Icon.c_str()).physical) << faction.Icon.c_str();
    }
    // Guards against a table without icons, for which the texture check would never have run.
    EXPECT_GT(withIcon, 0u);

    const std::shared_ptr<SpriteManager> layout = assets_.Get<SpriteManager>(mapped_const_string_ref::Intern("UI/ui"));
    ASSERT_NE(layout, nullptr);
    // The banner is handed a finished sprite, so the layout has to be loaded and the sprite
    // created before it.
    auto banner = std::make_shared<TurnUI>(nullptr, &components_, SpriteRef(layout->CreateSprite("ui_turn")));
    for (const char* segment : {"intro", "idle", "outro"})
        EXPECT_TRUE(banner->HasAnimation(segment)) << segment;
    ASSERT_EQ(banner->icons.size(), withIcon);
    for (const auto& [name, icon] : banner->icons)
        EXPECT_TRUE(icon.texture.physical) << name;
    banner->ShowTurn(factions.At(0).Name.c_str());
    ASSERT_NE(banner->turnLabel, nullptr);
    EXPECT_FALSE(banner->turnLabel->BuildText().empty());
    // Stops as soon as "idle" begins, and after 120 steps, two seconds of play, at the latest, so
    // a banner stuck in its intro fails the check below instead of hanging the run. The clock
    // value stays at 0.0; the step is what moves the time on.
    for (int i = 0; i < 120 && banner->GetAnimationName() != "idle"; ++i)
        banner->Update(FrameParams{1.0f / 60.0f, 0.0, false});
    EXPECT_EQ(banner->GetAnimationName(), "idle");
}

TEST_F(TurnAlarmContent, TheAlarmMetersIconsLightUpAtActiveAndItsTickHasAnEffect)
{
    // Used at the end for its particles; the icons in between are created straight from the
    // layout, without going through the meter.
    auto alarm = std::make_shared<AlarmUI>(&components_);
    const std::shared_ptr<SpriteManager> layout = assets_.Get<SpriteManager>(mapped_const_string_ref::Intern("UI/ui"));
    ASSERT_NE(layout, nullptr);
    for (const char* name : {"ui_alarm_turret", "ui_alarm_reinforcements", "ui_alarm_selfdestruct"}) {
        SCOPED_TRACE(name);
        const SpritePtr icon = layout->CreateSprite(name);
        ASSERT_TRUE(icon);
        // The preview shows the first frame, so "active" must be another one.
        EXPECT_GT(icon->GetLabelStart("active"), 0);
    }
    ASSERT_NE(alarm->particles, nullptr);
    // Asks the meter's own particle manager, so the effect must be available where the meter would
    // play it.
    EXPECT_NE(alarm->particles->CreateEffect("alarm_tick"), nullptr);
}

} // namespace turn_alarm_content_test
} // namespace qrn
