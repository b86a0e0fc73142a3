// What the battle HUD's widgets take from the bundle: the effects they play on their icons and the
// selection bracket's sprite.
#include <gtest/gtest.h>

#include <memory>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Engine/EngineAssetTypes.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Hud/BracketIndicator.h"
#include "Game/Hud/UIEffectList.h"
#include "tests/Content/HudContentFixture.h"

namespace qrn {
namespace {

// Plays icon effects by name through an effect list and builds the selection bracket from its
// sprite, without any HUD panel around them. The effect test steps time by hand from spawning
// until the list has emptied itself; the bracket test checks the sizes taken from the sprite first
// and then the result of placing it.
class HudContent : public test::HudContentFixture
{};

TEST_F(HudContent, TheIconEffectsShowAndEndOnTheirOwn)
{
    ParticleManager manager(&assets_, "Effects/ui.pe");
    for (const char* name : {"button_select", "button_cooldown_complete", "button_tutorial_highlight"}) {
        // A new list for each name, so whether it is empty tells about this effect alone.
        UIEffectList list(&manager);
        list.Spawn(name, false);
        // Has to stop the test here, since the first effect is read by index next.
        ASSERT_FALSE(list.IsEmpty()) << name;
        ASSERT_TRUE(list.effects[0]->GetTexture().physical) << name;
        list.Update(0.1f);
        EXPECT_FALSE(list.effects[0]->GetParticles().empty()) << name;
        // A cue on an icon, not a lasting glow: gone within three seconds.
        for (int step = 0; step < 180 && !list.IsEmpty(); ++step)
            list.Update(1.0f / 60.0f);
        // The loop leaves early once the list is empty. At the latest it ends after 180 steps of a
        // sixtieth, 3.1 seconds after the spawn with the first tenth included.
        EXPECT_TRUE(list.IsEmpty()) << name;
    }
}

TEST_F(HudContent, TheBracketSpriteHasItsScalingGraphic)
{
    const auto sprites = assets_.Get<SpriteManager>(mapped_const_string_ref::Intern("UI/ui"));
    ASSERT_NE(sprites, nullptr);
    MenuItemDescription description;
    description.Parse("bracketindicator_default__action$next_action");
    auto bracket = std::make_shared<BracketIndicator>(nullptr, nullptr, description,
                                                      SpriteRef(sprites->CreateSprite("bracket_indicator")));
    // The panel is dereferenced below, so a sprite without it ends the test here.
    ASSERT_NE(bracket->bracketPanel, nullptr);
    EXPECT_GT(bracket->layoutRect.width, 0.0f);
    EXPECT_GT(bracket->layoutRect.height, 0.0f);
    EXPECT_GT(bracket->bracketPanel->layoutRect.height, 0.0f);
    bracket->PlaceAt(fpVector2(600.0f, 400.0f), 1.0f);
    EXPECT_FLOAT_EQ(bracket->bracketPanel->sprite.sprite->scale.y, 0.7f);
    // The given point is the bracket's vertical centre, not its top edge: a bracket 100 high would
    // have its top at 350.
    EXPECT_FLOAT_EQ(bracket->screenRect.y + bracket->screenRect.height / 2, 400.0f);
}

} // namespace
} // namespace qrn
