// The running game's character simulator reaches the battle: a unit that falls apart leaves
// debris that joins the World with bodies traced from its hit shapes, and a character's
// texture deck asks the game's texture handler.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Effects/IngameEffects.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/Game.h"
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

// One bone with one part carrying a square hit shape of the half size (units).
std::shared_ptr<RigidCharacterDefinition> ShapedCharacter(float half)
{
    auto definition = std::make_shared<RigidCharacterDefinition>();
    definition->SetPath("Characters/Royalists/Gunner.irc");
    const std::int32_t bone = definition->AddBone("Root", -1, BoneTransform());
    HitShape shape;
    shape.identifier = 1;
    shape.bone = bone;
    shape.points = {{-half, -half, 0.0f}, {half, -half, 0.0f}, {half, half, 0.0f}, {-half, half, 0.0f}};
    CharacterPart part;
    part.name = "Torso";
    part.bone = bone;
    part.hitShape = definition->AddHitShape("Torso", shape);
    part.texture = "torso.png";
    definition->AddPart(part);
    CharacterAnimation idle;
    idle.name = "Idle";
    idle.length = 1.0f;
    definition->AddAnimation(idle);
    return definition;
}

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

using GameCharactersTest = test::GameFixture;

TEST_F(GameCharactersTest, AUnitThatFallsApartLeavesDebrisWithBodiesOfItsHitShapes)
{
    Build();
    World& world = game->GetWorld();
    ASSERT_NE(world.rigidCharacters, nullptr);
    const Constants& constants = Constants::GetDefault();
    // Twice the size of the fallback debris' collision box, so the body shows which one it took.
    world.rigidCharacters->GetEffects().Register("Characters/Royalists/Gunner", ShapedCharacter(20.0f));

    Actor* unit =
        game->GetSimulator().GetEntitySimulator().SpawnActorAt({0.0f, -600.0f}, constants.Captain.str(), false);
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(world.rigidCharacters->FindEntry(unit->id), nullptr);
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
    ASSERT_EQ(debris.size(), 1u);
    const PhysicalObject& piece = *debris.front();
    EXPECT_EQ(piece.partImage.str(), "torso.png");
    ASSERT_EQ(piece.points.size(), 4u);
    ASSERT_NE(piece.body, nullptr);
    // 40 units across: the outline of the hit shape, not the 20-unit collision box.
    EXPECT_NEAR(PolygonWidth(*piece.body), ToMetres(40.0f), 1e-4f);
}

} // namespace game_characters_test
} // namespace qrn
