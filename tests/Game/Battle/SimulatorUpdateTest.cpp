#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Game/Battle/ChildSpawnSimulator.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/World/Effect.h"
#include "tests/Game/Battle/SimulatorTestSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn::test {
namespace {

class SimulatorUpdateTest : public SimulatorTest
{
protected:
    void SetUp() override
    {
        Define<EffectDefinition>("spark");
        Define<GameObjectDefinition>("barrel");
        Define<GameObjectDefinition>("turret").ChildObjects = {{Interned("barrel"), Interned("Mount"), false}};
        Define<ActorDefinition>("walker");
    }
    void TearDown() override
    {
        ClearTable<EffectDefinition>();
        ClearTable<GameObjectDefinition>();
        ClearTable<ActorDefinition>();
    }
};

// The physics start, the docking, the units' motion and the physics step come before the first queue
// pass, the reveal after it, then the characters, the child member, the children's characters, the
// effect member, the second queue pass and the physics end.
TEST_F(SimulatorUpdateTest, AStepRunsTheMembersInTheBattleOrder)
{
    // Queued, so the first passes register it before the child member makes its children.
    GameObject& turret = *Entities().SpawnGameObject({}, "turret", true);
    simulator->GetChildSpawnSimulator().pendingParents.push_back(turret.id);
    members.characters[turret.id.value].bones["Mount"] = {};
    // A finished effect is destroyed by the effect member and deleted by the second passes.
    Effect& spark = *Entities().SpawnEffect({}, 0.0f, "spark", 0.0f, false);
    spark.finished = true;
    const std::string sparkId = std::to_string(spark.id.value);
    const std::string walkerId = std::to_string(Entities().SpawnActorAt({}, "walker", false)->id.value);
    TakeCalls();

    simulator->Update({0.25f, 10.0, false});
    const std::vector<std::string> calls = TakeCalls();
    const std::vector<std::string> expected = {
        "UpdateActiveEntities",
        "UpdateTileMaps 0.250000",
        "UpdateUnit " + walkerId + " 0.250000",
        "Step 0.250000",
        "AddCharacter 1",
        "CreateBody 1",
        "Registered 1",
        "UpdateReveal",
        "UpdateCharacters 0.250000",
        "AddCharacter 4",
        "CreateBody 4",
        "Registered 4",
        "SetFlags 1 1",
        "UpdateChildren 0.250000",
        "Unregistered " + sparkId,
        "RemoveCharacter " + sparkId,
        "PostStep",
    };
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(world.registry.All().size(), 3u);
    EXPECT_TRUE(world.pendingAddQueue.empty());
    EXPECT_TRUE(world.destroyQueue.empty());
}

TEST_F(SimulatorUpdateTest, EachStepHandsOnItsOwnTime)
{
    for (const float dt : {0.5f, 0.0f, 1.0f / 60.0f}) {
        simulator->Update({dt, 3.0, true});
        const std::string seconds = std::to_string(dt);
        const std::vector<std::string> expected = {
            "UpdateActiveEntities",        "UpdateTileMaps " + seconds, "Step " + seconds, "UpdateReveal",
            "UpdateCharacters " + seconds, "UpdateChildren " + seconds, "PostStep"};
        EXPECT_EQ(TakeCalls(), expected) << dt;
    }
}

TEST_F(SimulatorUpdateTest, TheSimulatorEmptiesTheWorldWhenItGoes)
{
    Entities().SpawnGameObject({}, "barrel", false);
    Entities().SpawnGameObject({}, "barrel", true);
    Entities().DestroyEntityImmediate(*Entities().SpawnEffect({}, 0.0f, "spark", 0.0f, false));
    simulator.reset();
    EXPECT_TRUE(world.registry.All().empty());
    EXPECT_TRUE(world.pendingAddQueue.empty());
    EXPECT_TRUE(world.destroyQueue.empty());
    EXPECT_EQ(world.previewProjectile, nullptr);
}

TEST_F(SimulatorUpdateTest, EveryMemberMustBeGiven)
{
    SimulatorPorts ports = members.Ports();
    ports.loot = nullptr;
    World other(&session);
    EXPECT_THROW(Simulator withoutLoot(other, ports), AssertReleaseError);
}

} // namespace
} // namespace qrn::test
