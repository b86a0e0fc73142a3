// What the space map takes from the bundle for its looks: the player ship's look is a rigid
// character with the two animations the map plays on actors, its pictures are found, and the map
// mode's menu layout holds its main panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Framework/Code/Common/UI/Menu.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Mission/SpaceActorDefinition.h"
#include "Game/Definitions/Mission/SpaceCharacterDefinition.h"
#include "tests/Content/HudContentFixture.h"

namespace qrn {
namespace space_looks_content_test {

using Definition = RigidCharacterDefinition;
using SpaceLooksContent = test::HudContentFixture;

TEST_F(SpaceLooksContent, ThePlayerShipsLookIsACharacterThatMovesAndIdles)
{
    const SpaceActorDefinition& ship = SpaceActorDefinition::Get(Constants::GetDefault().SpaceShip.str());
    const SpaceCharacterDefinition* look = SpaceCharacterDefinition::Find(ship.SpaceCharacter.str());
    ASSERT_NE(look, nullptr) << ship.SpaceCharacter.c_str();
    ASSERT_FALSE(look->RigidCharacter.empty());

    // The map spawns the look by its name as it stands, so the name is the file.
    const auto character = assets_.Get<Definition>(look->RigidCharacter);
    ASSERT_NE(character, nullptr);
    ASSERT_EQ(character->GetState(), AssetLoaded) << look->RigidCharacter.c_str();
    for (const char* name : {"Move", "Idle"}) {
        const std::uint32_t index = Definition::Find(character->animationIndex, name);
        ASSERT_NE(index, Definition::kNotFound) << name;
        // Looped animations: more than a still frame.
        EXPECT_GT(character->animations[index].frameCount, 1u) << name;
    }
    ASSERT_FALSE(character->quads.empty());
    for (const Definition::Quad& quad : character->quads) {
        ASSERT_LT(quad.texture, character->textures.size());
        EXPECT_TRUE(character->textures[quad.texture].physical) << quad.name.c_str();
    }
}

TEST_F(SpaceLooksContent, TheMapMenuLayoutHoldsItsMainPanelOverTheWholeView)
{
    auto menu = std::make_shared<Menu>(&components_, "UI/ui", "ui_space_main");
    MenuItem* panel = menu->FindChild("panel_main");
    ASSERT_NE(panel, nullptr);
    const fpRect bounds = panel->baseRect;
    EXPECT_EQ(bounds.width, 1920.0f);
    EXPECT_EQ(bounds.height, 1080.0f);
}

} // namespace space_looks_content_test
} // namespace qrn
