#pragma once
// Fixture pieces the character motion and hit-shape tests share: a World with a character simulator,
// characters built in code, units and definitions added to their tables.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"
#include "tests/Game/DefineSupport.h"

namespace qrn::test {

inline BoneTransform At(float x, float y)
{
    return BoneTransform::Translation({x, y});
}

// The legs of a unit, right then left: each a hip 90 above the origin, a knee bent 5 forward
// (40 below the hip) and an ankle 10 above the origin. The left leg stands 20 further right.
inline void AddLegs(RigidCharacterDefinition& definition, std::int32_t root)
{
    const char* sides[2] = {"R", "L"};
    for (int i = 0; i < 2; ++i) {
        const float x = 20.0f * static_cast<float>(i);
        const std::string side = sides[i];
        const std::int32_t hip = definition.AddBone("Thigh." + side, root, At(x, -90.0f));
        const std::int32_t knee = definition.AddBone("Shin." + side, hip, At(5.0f, 40.0f));
        definition.AddBone("Foot." + side, knee, At(-5.0f, 40.0f));
    }
}

// A World with a character simulator and a seeded global generator; units stand on nodes the test
// builds.
class CharacterFixture : public ::testing::Test
{
protected:
    CharacterFixture() : world(&session)
    {
        saved = GetGlobalRandom();
        SetGlobalRandom(&random);
        // Grey-out reads the default constants on every character update.
        if (!TableOf<Constants>().Contains("default"))
            Define<Constants>("default");
    }
    ~CharacterFixture() override
    {
        simulator.reset();
        SetGlobalRandom(saved);
    }

    void MakeSimulator(RigidCharacterHooks hooks = {})
    {
        simulator = std::make_unique<RigidCharacterSimulator>(nullptr, world, std::move(hooks));
    }

    Actor& AddUnit(std::shared_ptr<ActorDefinition> definition = nullptr)
    {
        if (!definition)
            definition = std::make_shared<ActorDefinition>();
        auto unit = std::make_unique<Actor>(definition);
        unit->id = world.TakeEntityId();
        world.registry.Register(*unit);
        units.push_back(std::move(unit));
        return *units.back();
    }

    // The entry of a unit whose character is the definition, posed at the position.
    CharacterEntry& AddUnitCharacter(Actor& unit, const std::shared_ptr<RigidCharacterDefinition>& definition,
                                     const fpVector2& position, const std::string& name = "unit")
    {
        simulator->GetEffects().Register(name, definition);
        CharacterEntry* entry = simulator->CreateEntry(unit.id, name);
        EXPECT_NE(entry, nullptr);
        entry->unit.emplace();
        entry->character->position = position;
        entry->character->Update(0.0f);
        return *entry;
    }

    static GraphNode Node(std::int32_t x, std::int32_t y, std::int32_t flags)
    {
        GraphNode node;
        node.tileX = x;
        node.tileY = y;
        node.localX = x;
        node.localY = y;
        node.flags = flags;
        return node;
    }

    GameSession session;
    World world;
    std::unique_ptr<RigidCharacterSimulator> simulator;
    std::vector<std::unique_ptr<Actor>> units;
    Random random{2024, 77};
    Random* saved = nullptr;
};

inline void ExpectNear(const fpVector2& actual, const fpVector2& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

} // namespace qrn::test
