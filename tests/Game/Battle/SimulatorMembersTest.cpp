// The battle root's members: which exist in each way of building it, what the running game's
// members are wired to, whether the battle is idle, and battle input.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Battle/EncounterSimulator.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "tests/Game/Battle/BattleTestSupport.h"
#include "tests/Game/Battle/SimulatorTestSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn::test {
namespace {

// One accessor of a member that only Init builds.
struct Accessor
{
    const char* name;
    std::function<void(Simulator&)> get;
};

const std::vector<Accessor> kBuiltByInit = {
    {"physics", [](Simulator& s) { s.GetPhysicsSimulator(); }},
    {"tile maps", [](Simulator& s) { s.GetTileMapSimulator(); }},
    {"tactics", [](Simulator& s) { s.GetTacticsController(); }},
    {"locomotion", [](Simulator& s) { s.GetLocomotionSimulator(); }},
    {"sequence", [](Simulator& s) { s.GetSequenceSimulator(); }},
    {"encounter", [](Simulator& s) { s.GetEncounterSimulator(); }},
};

const std::vector<Accessor> kBuiltWithPorts = {
    {"entities", [](Simulator& s) { s.GetEntitySimulator(); }},
    {"child spawns", [](Simulator& s) { s.GetChildSpawnSimulator(); }},
    {"effects", [](Simulator& s) { s.GetEffectSimulator(); }},
};

using SimulatorMembersTest = SimulatorTest;

// Over ports, the members only Init builds are missing and their accessors stop.
TEST_F(SimulatorMembersTest, OverPortsOnlyTheLifeCycleMembersExist)
{
    for (const Accessor& accessor : kBuiltByInit)
        EXPECT_THROW(accessor.get(*simulator), AssertReleaseError) << accessor.name;
    for (const Accessor& accessor : kBuiltWithPorts)
        EXPECT_NO_THROW(accessor.get(*simulator)) << accessor.name;
    EXPECT_THROW(simulator->HandleInput(*std::make_unique<UserInput>()), AssertReleaseError);
}

// Before Init nothing exists and nothing runs; after it every member does, once.
TEST_F(SimulatorMembersTest, InitBuildsEveryMemberOnce)
{
    World other(&session);
    Simulator running(other);
    for (const Accessor& accessor : kBuiltByInit)
        EXPECT_THROW(accessor.get(running), AssertReleaseError) << accessor.name;
    for (const Accessor& accessor : kBuiltWithPorts)
        EXPECT_THROW(accessor.get(running), AssertReleaseError) << accessor.name;
    EXPECT_THROW(running.Update({0.1f, 0.0, false}), AssertReleaseError);

    running.Init();
    for (const Accessor& accessor : kBuiltByInit)
        EXPECT_NO_THROW(accessor.get(running)) << accessor.name;
    for (const Accessor& accessor : kBuiltWithPorts)
        EXPECT_NO_THROW(accessor.get(running)) << accessor.name;
    EXPECT_THROW(running.Init(), AssertReleaseError);
    // The life cycle reaches the real locomotion, which also takes the tactics member's refresh.
    EXPECT_EQ(&running.GetLocomotion(), &running.GetLocomotionSimulator());
    EXPECT_FALSE(running.GetLocomotionSimulator().IsRangeDirty());
    running.GetTactics().RequestRefresh();
    EXPECT_TRUE(running.GetLocomotionSimulator().IsRangeDirty());
    // The World hands its path finder to the navigation member built after it.
    EXPECT_NE(other.pathFinder, nullptr);
}

// The rigid characters are the World's, handed over after Init; until then reaching them stops.
TEST_F(SimulatorMembersTest, RigidCharactersAreTheWorlds)
{
    World other(&session);
    Simulator running(other);
    running.Init();
    EXPECT_THROW(running.GetRigidCharacters().HasCharacter(Entity::ID(1)), AssertReleaseError);
    EXPECT_THROW(running.Update({0.1f, 0.0, false}), AssertReleaseError);
}

// A running game's step counts the sequence member's wait down and clears it when it ends.
TEST_F(SimulatorMembersTest, AStepRunsTheSequenceMember)
{
    World other(&session);
    Simulator running(other);
    running.Init();
    other.rigidCharacters = std::make_shared<RigidCharacterSimulator>(nullptr, other);
    running.GetSequenceSimulator().PostWait(0.5f, Entity::ID(), "pause");
    running.Update({0.3f, 0.3, false});
    ASSERT_EQ(other.sequenceQueue.size(), 1u);
    EXPECT_FALSE(other.sequenceQueue.front()->done);
    running.Update({0.3f, 0.6, false});
    EXPECT_TRUE(other.sequenceQueue.empty());
}

struct IdleCase
{
    const char* name;
    std::vector<std::pair<const char*, bool>> steps; // key, done
    GameState state;
    bool unitWalking;
    bool idle;
};

// Unfinished spawns and traps hold a save back wherever they are queued, and so does a walking unit
// in tactics.
TEST_F(SimulatorMembersTest, IdleUnlessASpawnOrTrapLeadsOrAUnitWalksInTactics)
{
    Define<ActorDefinition>("walker");
    Actor& unit = *Entities().SpawnActorAt({}, "walker", false);
    LinkHandle pathLink{nullptr, 0};
    const std::vector<IdleCase> cases = {
        {"nothing", {}, GameState::Tactics, false, true},
        {"spawn", {{"spawn", false}}, GameState::Roaming, false, false},
        {"trap", {{"triggerTrap", false}}, GameState::Tactics, false, false},
        {"finished spawn", {{"spawn", true}, {"wait", false}}, GameState::Tactics, false, true},
        {"wait before spawn", {{"wait", false}, {"spawn", false}}, GameState::Tactics, false, false},
        {"wait before trap",
         {{"wait", false}, {"camera", false}, {"triggerTrap", false}},
         GameState::Roaming,
         false,
         false},
        {"unfinished wait only", {{"wait", false}, {"camera", false}}, GameState::Tactics, false, true},
        {"walking in tactics", {}, GameState::Tactics, true, false},
        {"walking while roaming", {}, GameState::Roaming, true, true},
        {"walking before the first level", {}, GameState::None, true, true},
    };
    for (const IdleCase& c : cases) {
        world.sequenceQueue.clear();
        for (const auto& [key, done] : c.steps)
            world.sequenceQueue.push_back(MakeStep(key, done));
        session.gameState = c.state;
        unit.locomotion.path.links.clear();
        if (c.unitWalking)
            unit.locomotion.path.links.push_back(pathLink);
        EXPECT_EQ(simulator->IsIdle(), c.idle) << c.name;
    }
    unit.locomotion.path.links.clear();
    ClearTable<ActorDefinition>();
}

// A skip press marks the first pending sequence step skipped; the input is not taken.
TEST_F(SimulatorMembersTest, BattleInputSkipsThePendingStep)
{
    World other(&session);
    Simulator running(other);
    running.Init();
    other.sequenceQueue = {MakeStep("wait", true), MakeStep("wait"), MakeStep("wait")};
    UserInput input;
    EXPECT_FALSE(running.HandleInput(input));
    EXPECT_FALSE(other.sequenceQueue[1]->skip);
    input.GetAction("skip").bits |= ActionState::Pressed | ActionState::Down;
    EXPECT_FALSE(running.HandleInput(input));
    EXPECT_FALSE(other.sequenceQueue[0]->skip);
    EXPECT_TRUE(other.sequenceQueue[1]->skip);
    EXPECT_FALSE(other.sequenceQueue[2]->skip);
}

} // namespace
} // namespace qrn::test
