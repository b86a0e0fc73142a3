// The running game's character simulator reaches the battle with the bundle's character files: a
// unit that falls apart leaves debris that joins the World with bodies traced from its hit shapes.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/Game.h"
#include "Game/Battle/InteractionSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Physics/PhysicsUnits.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/World.h"
#include "tests/Game/Battle/Game/GameTestSupport.h"

namespace qrn {
namespace game_characters_test {

// The largest extent of the body's polygon fixtures along x (metres).
float PolygonWidth(const b2Body& body)
{
    float low = 0.0f;
    float high = 0.0f;
    bool any = false;
    for (const b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
        if (fixture->GetType() != b2Shape::e_polygon)
            continue;
        const auto* polygon = static_cast<const b2PolygonShape*>(fixture->GetShape());
        for (int i = 0; i < polygon->m_count; ++i) {
            low = any ? std::min(low, polygon->m_vertices[i].x) : polygon->m_vertices[i].x;
            high = any ? std::max(high, polygon->m_vertices[i].x) : polygon->m_vertices[i].x;
            any = true;
        }
    }
    return high - low;
}

// A Game whose asset cache reads the bundle's character and particle files.
class GameCharactersTest : public test::GameFixture
{
protected:
    GameCharactersTest()
    {
        AssetHandler::RegisterAssetType<RigidCharacterDefinition>("Character");
        AssetHandler::RegisterAssetType<ParticleDefinitionTable>("ParticleSet");
        assets = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        context.assets = assets.get();
    }
    ~GameCharactersTest() override
    {
        game.reset();
        assets.reset();
        AssetHandler::ClearAssetTypes();
    }

    std::unique_ptr<AssetHandler> assets;
};

TEST_F(GameCharactersTest, AUnitThatFallsApartLeavesDebrisWithBodiesOfItsHitShapes)
{
    Build();
    World& world = game->GetWorld();
    ASSERT_NE(world.rigidCharacters, nullptr);
    const Constants& constants = Constants::GetDefault();

    Actor* unit =
        game->GetSimulator().GetEntitySimulator().SpawnActorAt({0.0f, -600.0f}, constants.Captain.str(), false);
    ASSERT_NE(unit, nullptr);
    const CharacterEntry* entry = world.rigidCharacters->FindEntry(unit->id);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->character->GetDefinition().GetName(), "Characters/Royalists/Gunner.irc");
    Run(1);

    const std::size_t entitiesBefore = world.registry.All().size();
    world.rigidCharacters->SpawnBodyParts(*unit, 1.0f, true, {"", unit->GetPosition(), {0.0f, 0.0f}, {0.0f, 0.0f}});
    // The piece waits in the queue until the step takes it in.
    EXPECT_EQ(world.registry.All().size(), entitiesBefore);
    Run(1);

    std::vector<const PhysicalObject*> debris;
    for (const auto& [id, entity] : world.registry.All()) {
        const auto* object = dynamic_cast<const PhysicalObject*>(entity);
        if (object != nullptr && object->GetDefinition().Name.str() == "body_part")
            debris.push_back(object);
    }
    // One piece for every quad that links a shape: both legs, torso, head, both arm parts, rifle.
    ASSERT_EQ(debris.size(), 7u);
    const auto torso = std::find_if(debris.begin(), debris.end(), [](const PhysicalObject* piece) {
        return piece->partImage.str() == "Characters/Royalists/gunner_torso";
    });
    ASSERT_NE(torso, debris.end());
    const PhysicalObject& piece = **torso;
    ASSERT_EQ(piece.points.size(), 4u);
    ASSERT_NE(piece.body, nullptr);
    // The torso shape's 12 units across at the character's scale: the outline of the hit shape, not
    // the fallback debris' collision box.
    const float scale = std::fabs(entry->character->scale.x);
    EXPECT_NEAR(PolygonWidth(*piece.body), ToMetres(12.0f * scale), 1e-4f);
}

// A door closing on an enemy crushes it; a unit made to fall apart leaves its body parts, one that
// is not leaves nothing.
TEST_F(GameCharactersTest, AUnitCrushedByADoorLeavesItsBodyParts)
{
    Build();
    World& world = game->GetWorld();
    EntitySimulator& entities = game->GetSimulator().GetEntitySimulator();
    struct Case
    {
        const char* unit;
        bool debris;
    };
    for (const Case& c : {Case{"cowbot_grunt", false}, Case{"cowbot_scrap_bot", true}}) {
        SCOPED_TRACE(c.unit);
        Actor* unit = entities.SpawnActorAt({0.0f, -600.0f}, c.unit, false);
        ASSERT_NE(unit, nullptr);
        GameObject* door = entities.SpawnGameObject(unit->GetPosition(), "door_standard", false);
        ASSERT_NE(door, nullptr);
        ASSERT_EQ(door->GetTilePosition(), unit->GetTilePosition());
        door->interaction.Active = true;
        Run(1);
        const auto countDebris = [&] {
            std::size_t count = 0;
            for (const auto& [id, entity] : world.registry.All()) {
                const auto* object = dynamic_cast<const PhysicalObject*>(entity);
                if (object != nullptr && object->GetDefinition().Name.str() == "body_part")
                    ++count;
            }
            return count;
        };
        const std::size_t before = countDebris();
        const Entity::ID unitId = unit->id;
        game->GetSimulator().GetInteractionSimulator().SetActive(*door, false, false, true);
        Run(1);
        EXPECT_EQ(world.registry.Find(unitId), nullptr) << "crushed";
        EXPECT_EQ(countDebris() > before, c.debris);
        entities.DestroyEntity(*door, true);
    }
}

} // namespace game_characters_test
} // namespace qrn
