/*
 * Pins down the bytes that World::Save writes and what World::Load accepts. StateItems holds the
 * block as one Bytes value per item, starting from a fresh World's values; tests swap single
 * items, join them and load the result, or fill a World and send it through Save and Load. Both
 * calls need the sequence archive that MakeWorld attaches. Errors are compared by their exact
 * text, and spawn counts are first copied into ordered containers. Objectives and the encounter
 * are saved by name, so their definitions must be in the tables before a load.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Game/Battle/SequenceQueueArchive.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"
#include "Game/World/World.h"
#include "tests/Game/Battle/BattleTestSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn {
namespace world_state_test {

using test::Bytes;
using test::CorruptText;
using ID = IDType<Entity>;

mapped_const_string_ref Intern(const char* text)
{
    return mapped_const_string_ref::Intern(text);
}

// Fixes the width at four bytes, so a plain literal cannot end up in the block with another size.
Bytes Raw4(std::int32_t value)
{
    return Bytes().Raw(value);
}

// The block item by item in the order written, each holding a fresh World's value; a case changes
// the items it is about.
struct StateItems
{
    // Version 1 is what Save writes. Version 0 still loads but has no playerTurnEndHandled item,
    // and version 2 is refused.
    Bytes version = Bytes().Var(1);
    Bytes specialIds = Bytes().Raw<std::int32_t>(0).Raw<std::int32_t>(0).Raw<std::int32_t>(0);
    Bytes crewIds = Bytes().Var(0);
    Bytes crewNames = Bytes().Var(0);
    Bytes roundCounter = Raw4(0);
    // A version and then the number of steps. Each step starts with its type name, which the
    // archive must know.
    Bytes sequenceQueue = Bytes().Var(0).Var(0);
    Bytes factionOrder = Bytes().Var(0);
    Bytes factionIndex = Raw4(0);
    Bytes turnOrder = Bytes().Var(0);
    Bytes turnIndex = Raw4(0);
    Bytes suppressedActions = Bytes().Var(0);
    Bytes encounterNodeName = Bytes().Str("");
    // A version for the list and then the number of objectives. Each objective carries a version
    // of its own as well.
    Bytes objectives = Bytes().Var(0).Var(0);
    Bytes enemyShipId = Raw4(0);
    Bytes rewardList = Bytes().Var(0).Var(0).Raw<std::int32_t>(0);
    // Stored as one byte. 0 to 3 are accepted, and the check waits until every item has been read.
    Bytes encounterPhase = Bytes().Byte(0);
    Bytes crewPlacementPending = Bytes().Byte(0);
    Bytes alarmActive = Bytes().Byte(0);
    // A fresh World holds -1 in both, not 0.
    Bytes alarmTierAndCountdown = Bytes().Raw<std::int32_t>(-1).Raw<std::int32_t>(-1);
    Bytes turretState = Bytes().Byte(0);
    Bytes alarmTierState = Bytes().Raw<std::int32_t>(0).Raw<std::int32_t>(0).Raw(0.0f).Raw<std::int32_t>(0);
    // The one item that depends on the block's version: it is left out of a version 0 block.
    Bytes playerTurnEndHandled = Bytes().Byte(0);
    Bytes nextActionId = Raw4(0);
    // A presence byte. When it is 1, x and y follow as 32-bit numbers; any value but 0 and 1 is
    // refused.
    Bytes forcedMoveTile = Bytes().Byte(0);
    Bytes entityBindings = Bytes().Var(0);
    // A version, the number of definitions and the number of parents, for the two maps that follow
    // one another.
    Bytes spawnCounts = Bytes().Var(0).Var(0).Var(0);
    Bytes encounterStartTime = Bytes().Raw(0.0);
    // The encounter's name, looked up in the table on load. A fresh block loads as no encounter.
    Bytes encounter = Bytes().Str("");

    // The list below, not the order of the members, decides the order of the bytes. A new saved
    // item needs a member and an entry at its place here, or the joined block no longer matches
    // what Save writes.
    std::vector<std::uint8_t> Joined() const
    {
        Bytes all;
        for (const Bytes* item : {&version,
                                  &specialIds,
                                  &crewIds,
                                  &crewNames,
                                  &roundCounter,
                                  &sequenceQueue,
                                  &factionOrder,
                                  &factionIndex,
                                  &turnOrder,
                                  &turnIndex,
                                  &suppressedActions,
                                  &encounterNodeName,
                                  &objectives,
                                  &enemyShipId,
                                  &rewardList,
                                  &encounterPhase,
                                  &crewPlacementPending,
                                  &alarmActive,
                                  &alarmTierAndCountdown,
                                  &turretState,
                                  &alarmTierState,
                                  &playerTurnEndHandled,
                                  &nextActionId,
                                  &forcedMoveTile,
                                  &entityBindings,
                                  &spawnCounts,
                                  &encounterStartTime,
                                  &encounter})
            all.Append(*item);
        return all.data;
    }
};

// One saved objective: version, name, id, state, group, progress, count, targets, hidden, position.
Bytes ObjectiveBytes(const std::string& name, std::int32_t state)
{
    // Apart from the name and the state everything is fixed to acceptable values, so a case built
    // on it fails for one of those two.
    return Bytes()
        .Var(0)
        .Str(name)
        .Raw<std::uint32_t>(7)
        .Raw(state)
        .Raw<std::int32_t>(1)
        .Raw<std::int32_t>(2)
        .Raw<std::int32_t>(3)
        .Var(0)
        .Byte(0)
        .Raw(1.0f)
        .Raw(2.0f);
}

// The key comes before the entry's version, so the same helper serves both a version that is
// refused and a key that appears twice.
Bytes BindingBytes(std::int32_t key, std::uint32_t version)
{
    return Bytes().Raw(key).Var(version).Raw<std::int32_t>(9).Str("hand");
}

// Spawn counts as plain ordered containers, so two can be compared whatever their hash order.
using DefinitionCounts = std::map<std::string, std::map<std::uint32_t, std::uint32_t>>;
using ParentCounts = std::map<std::uint32_t, std::map<std::string, std::set<std::uint32_t>>>;

// Definition name to actor id to parent id. Two drones 41 and 42 spawned by 40 become {"drone":
// {41: 40, 42: 40}}.
DefinitionCounts PerDefinition(const SpawnCounts& counts)
{
    DefinitionCounts plain;
    for (const auto& [name, actors] : counts.perDefinition) {
        // Taken before the inner loop, so a definition without actors still gets its empty entry
        // and differs from one that is absent.
        auto& entry = plain[name.c_str()];
        for (const auto& [actor, parent] : actors)
            entry[actor.value] = parent.value;
    }
    return plain;
}

// The other view of the same spawns: parent id to definition name to the set of child ids. Drones
// 41 and 42 under 40 become {40: {"drone": {41, 42}}}.
ParentCounts PerParent(const SpawnCounts& counts)
{
    ParentCounts plain;
    for (const auto& [parent, children] : counts.perParent) {
        auto& entry = plain[parent.value];
        for (const auto& [name, set] : children) {
            auto& ids = entry[name.c_str()];
            for (const ID& id : set)
                ids.insert(id.value);
        }
    }
    return plain;
}

// A mission objective and an encounter to name, and the battle's sequence archive.
class WorldStateTest : public ::testing::Test
{
protected:
    // Clears before loading because the tables are shared by the whole test binary and may hold
    // what another test left. "reach_bridge" and "derelict" are the names the blocks use; "gone"
    // is left undefined on purpose for the cases that need a missing definition.
    void SetUp() override
    {
        test::ClearTable<MissionObjectiveDefinition>();
        test::ClearTable<EncounterDefinition>();
        test::LoadElements<MissionObjectiveDefinition>(test::Element<MissionObjectiveDefinition>("reach_bridge", ""));
        test::LoadElements<EncounterDefinition>(test::Element<EncounterDefinition>("derelict", ""));
    }
    void TearDown() override
    {
        test::ClearTable<MissionObjectiveDefinition>();
        test::ClearTable<EncounterDefinition>();
    }

    // The World gets a pointer to the fixture's archive, so it must not outlive the fixture. Use
    // this for a World that is to be saved or loaded: without the archive both calls throw.
    std::unique_ptr<World> MakeWorld() const
    {
        auto world = std::make_unique<World>(nullptr);
        world->sequenceArchive = &archive;
        return world;
    }

    std::vector<std::uint8_t> Saved(const World& world) const
    {
        OutputArchive output(256);
        world.Save(output);
        return test::BytesOf(output);
    }

    // What loading the bytes into a fresh World throws as corrupt data; "" when it loads.
    std::string LoadError(const std::vector<std::uint8_t>& bytes) const
    {
        // A new World for each call, so nothing that a failed load has already changed can reach
        // the next case.
        const std::unique_ptr<World> world = MakeWorld();
        return CorruptText([&] {
            InputArchive input(bytes);
            world->Load(input);
        });
    }

    // Every saved field given a value that differs from a fresh World's; hash containers hold
    // several entries.
    void Fill(World& world) const
    {
        world.playerActorId = ID(11);
        world.playerShipId = ID(2);
        world.evacShipId = ID(3);
        // The ids and names are chosen to differ from one another where they can, so two fields
        // swapped between Save and Load would show.
        world.crewIds = {11, 12, 13};
        world.crewNames = {"gunner", "medic"};
        world.roundCounter = 4;
        world.sequenceQueue = {test::MakeStep("turn"), test::MakeStep("alarm", true)};
        world.factionOrder = {"cowbots", "pirates"};
        // Both indices point at an existing entry: this one at "pirates", turnIndex at the third
        // entry, 40.
        world.factionIndex = 1;
        world.turnOrder = {12, 11, 40};
        world.turnIndex = 2;
        world.suppressedActions = {Intern("shoot"), Intern("reload")};
        world.encounterNodeName = "node_7";
        ObjectiveState& objective = world.objectives.emplace_back();
        objective.Name = Intern("reach_bridge");
        objective.Id = 5;
        // Inside the range that Load accepts; state 4 is refused.
        objective.State = ObjectiveStatus(2);
        objective.Group = 1;
        objective.Progress = 3;
        objective.Count = 4;
        objective.Hidden = true;
        objective.Targets = {40, 41};
        objective.PositionX = 10.5f;
        objective.PositionY = -3.0f;
        world.enemyShipId = ID(30);
        world.rewardList.count = 2;
        world.rewardList.entries = {{"crate", 1}, {"safe", 4}};
        world.encounterPhase = EncounterState::Boarding;
        world.crewPlacementPending = true;
        world.alarmActive = true;
        world.alarmTierIndex = 2;
        world.alarmCountdown = 3;
        world.turretState = TurretState::State2;
        world.alarmTierState = {5, 6, 0.25f, 7};
        world.playerTurnEndHandled = true;
        world.nextActionId = 99;
        world.forcedMoveTile = iVector2(4, -6);
        world.entityBindings[40] = {11, Intern("hand")};
        world.entityBindings[41] = {12, Intern("back")};
        // Parent, actor, definition name. The spawns form a small tree: 40 under 0, drones 41 and
        // 42 under 40, and 43 under 41. So 41 is both child and parent, and "pirate" appears under
        // two parents.
        world.spawnCounts.AddActor(ID(0), ID(40), Intern("pirate"));
        world.spawnCounts.AddActor(ID(40), ID(41), Intern("drone"));
        world.spawnCounts.AddActor(ID(40), ID(42), Intern("drone"));
        world.spawnCounts.AddActor(ID(41), ID(43), Intern("pirate"));
        world.encounterStartTime = 12.75;
        // Taken from the table, not built here, because Load finds the encounter by name and must
        // arrive at this same object.
        world.encounter = TableOf<EncounterDefinition>().GetShared("derelict");
    }

    // Shared by the Worlds of a test, which hold its address.
    SequenceQueueArchive archive;
};

// Ties StateItems to the code: a changed default, a new saved field or a different order makes the
// two blocks differ. The tests that alter single items rely on this match.
TEST_F(WorldStateTest, AFreshWorldWritesTheBlockOfItsStartingValues)
{
    EXPECT_EQ(Saved(*MakeWorld()), StateItems().Joined());
}

TEST_F(WorldStateTest, SaveAndLoadNeedTheSequenceArchive)
{
    // Built directly instead of through MakeWorld, so that its archive pointer stays unset.
    World world(nullptr);
    OutputArchive output(64);
    EXPECT_THROW(world.Save(output), AssertReleaseError);
    InputArchive input(StateItems().Joined());
    try {
        world.Load(input);
        FAIL() << "loaded without a sequence archive";
    } catch (const AssertReleaseError& error) {
        EXPECT_NE(std::string(error.what()).find("no sequence archive"), std::string::npos) << error.what();
    }
    // Load checks for the archive before it reads anything, so the input is still at its start
    // after the throw.
    EXPECT_EQ(input.GetPosition(), 0u);
}

// Loaded into a World that holds other values, every field ends as saved: containers are replaced,
// the forced tile and the encounter included.
TEST_F(WorldStateTest, ALoadedWorldEqualsTheSavedOneFieldByField)
{
    const std::unique_ptr<World> saved = MakeWorld();
    Fill(*saved);
    const std::vector<std::uint8_t> bytes = Saved(*saved);

    // The target gets leftovers in its containers first. A Load that added to them instead of
    // replacing them would pass with a fresh World and fail here.
    const std::unique_ptr<World> loaded = MakeWorld();
    loaded->crewIds = {1};
    loaded->crewNames = {"cook"};
    loaded->sequenceQueue = {test::MakeStep("hurt")};
    loaded->suppressedActions = {Intern("melee")};
    // Three leftovers against one saved objective: appending would give four, and the size check
    // below expects 1.
    loaded->objectives.resize(3);
    loaded->rewardList.entries = {{"old", 9}};
    loaded->entityBindings[7] = {8, Intern("head")};
    loaded->spawnCounts.AddActor(ID(70), ID(71), Intern("cook"));
    InputArchive input(bytes);
    loaded->Load(input);
    // The whole block was used up. Bytes left over would mean that Save writes something Load does
    // not read.
    EXPECT_EQ(input.GetRemaining(), 0u);

    EXPECT_EQ(loaded->playerActorId, saved->playerActorId);
    EXPECT_EQ(loaded->playerShipId, saved->playerShipId);
    EXPECT_EQ(loaded->evacShipId, saved->evacShipId);
    EXPECT_EQ(loaded->crewIds, saved->crewIds);
    EXPECT_EQ(loaded->crewNames, saved->crewNames);
    EXPECT_EQ(loaded->roundCounter, saved->roundCounter);
    // Steps are compared through the bytes they serialize to, as are the objectives further down.
    EXPECT_EQ(test::QueueBytes(loaded->sequenceQueue), test::QueueBytes(saved->sequenceQueue));
    EXPECT_EQ(loaded->factionOrder, saved->factionOrder);
    EXPECT_EQ(loaded->factionIndex, saved->factionIndex);
    EXPECT_EQ(loaded->turnOrder, saved->turnOrder);
    EXPECT_EQ(loaded->turnIndex, saved->turnIndex);
    EXPECT_EQ(loaded->suppressedActions, saved->suppressedActions);
    EXPECT_EQ(loaded->encounterNodeName, saved->encounterNodeName);
    ASSERT_EQ(loaded->objectives.size(), 1u);
    EXPECT_EQ(test::WriteBytes(loaded->objectives[0]), test::WriteBytes(saved->objectives[0]));
    EXPECT_EQ(loaded->enemyShipId, saved->enemyShipId);
    EXPECT_EQ(loaded->rewardList.count, saved->rewardList.count);
    EXPECT_EQ(loaded->rewardList.entries, saved->rewardList.entries);
    EXPECT_EQ(loaded->encounterPhase, saved->encounterPhase);
    EXPECT_EQ(loaded->crewPlacementPending, saved->crewPlacementPending);
    EXPECT_EQ(loaded->alarmActive, saved->alarmActive);
    EXPECT_EQ(loaded->alarmTierIndex, saved->alarmTierIndex);
    EXPECT_EQ(loaded->alarmCountdown, saved->alarmCountdown);
    EXPECT_EQ(loaded->turretState, saved->turretState);
    EXPECT_EQ(loaded->alarmTierState.first, saved->alarmTierState.first);
    EXPECT_EQ(loaded->alarmTierState.second, saved->alarmTierState.second);
    EXPECT_EQ(loaded->alarmTierState.value, saved->alarmTierState.value);
    EXPECT_EQ(loaded->alarmTierState.third, saved->alarmTierState.third);
    EXPECT_EQ(loaded->playerTurnEndHandled, saved->playerTurnEndHandled);
    EXPECT_EQ(loaded->nextActionId, saved->nextActionId);
    ASSERT_TRUE(loaded->forcedMoveTile.has_value());
    EXPECT_EQ(loaded->forcedMoveTile->x, 4);
    EXPECT_EQ(loaded->forcedMoveTile->y, -6);
    // Can be compared directly, unlike the spawn counts below, which go through their ordered
    // copies.
    EXPECT_EQ(loaded->entityBindings, saved->entityBindings);
    EXPECT_EQ(PerDefinition(loaded->spawnCounts), PerDefinition(saved->spawnCounts));
    EXPECT_EQ(PerParent(loaded->spawnCounts), PerParent(saved->spawnCounts));
    EXPECT_EQ(loaded->encounterStartTime, saved->encounterStartTime);
    // Compares pointers: the loaded World must refer to the table's own definition, not to an
    // equal copy.
    EXPECT_EQ(loaded->encounter, saved->encounter);
}

// Items of a fresh block as bytes: the values land where the table puts them.
TEST_F(WorldStateTest, ValuesLoadFromTheirPlaceInTheBlock)
{
    StateItems items;
    // The count 2, then each id in four bytes.
    items.crewIds = Bytes().Var(2).Raw<std::int32_t>(5).Raw<std::int32_t>(6);
    items.forcedMoveTile = Bytes().Byte(1).Raw<std::int32_t>(-3).Raw<std::int32_t>(8);
    // The same two spawns are written twice. First by definition: version 0, one name, "drone",
    // with two actors, 41 and 42, each followed by its parent 40. Then by parent: one parent, 40,
    // with one name, "drone", and the two children 41 and 42. The two halves have to agree, since
    // both maps are checked below.
    items.spawnCounts = Bytes()
                            .Var(0)
                            .Var(1)
                            .Str("drone")
                            .Var(2)
                            .Raw<std::uint32_t>(41)
                            .Raw<std::uint32_t>(40)
                            .Raw<std::uint32_t>(42)
                            .Raw<std::uint32_t>(40)
                            .Var(1)
                            .Raw<std::uint32_t>(40)
                            .Var(1)
                            .Str("drone")
                            .Var(2)
                            .Raw<std::uint32_t>(41)
                            .Raw<std::uint32_t>(42);
    items.encounter = Bytes().Str("derelict");
    const std::unique_ptr<World> world = MakeWorld();
    InputArchive input(items.Joined());
    world->Load(input);
    EXPECT_EQ(world->crewIds, (std::vector<std::int32_t>{5, 6}));
    ASSERT_TRUE(world->forcedMoveTile.has_value());
    EXPECT_EQ(world->forcedMoveTile->x, -3);
    EXPECT_EQ(world->forcedMoveTile->y, 8);
    EXPECT_EQ(PerDefinition(world->spawnCounts), (DefinitionCounts{{"drone", {{41, 40}, {42, 40}}}}));
    EXPECT_EQ(PerParent(world->spawnCounts), (ParentCounts{{40, {{"drone", {41, 42}}}}}));
    // Asks the loaded counts through their own query, so it also shows that the key made from the
    // saved name matches one interned here.
    EXPECT_EQ(world->spawnCounts.GetChildCount(ID(40), Intern("drone")), 2u);
    EXPECT_EQ(world->encounter.get(), TableOf<EncounterDefinition>().Find("derelict"));
}

TEST_F(WorldStateTest, AVersionZeroBlockKeepsTheTurnEndFlag)
{
    // A fresh World has the flag off, so false alone could not tell a kept value from a reset one.
    for (const bool before : {false, true}) {
        StateItems items;
        items.version = Bytes().Var(0);
        // Empty, not a zero byte: the item is missing altogether. Reading it anyway would take the
        // first byte of the next item and shift the rest.
        items.playerTurnEndHandled = Bytes();
        const std::unique_ptr<World> world = MakeWorld();
        world->playerTurnEndHandled = before;
        InputArchive input(items.Joined());
        world->Load(input);
        EXPECT_EQ(input.GetRemaining(), 0u);
        EXPECT_EQ(world->playerTurnEndHandled, before);
    }
    // Version 1 stores it.
    const std::unique_ptr<World> world = MakeWorld();
    // Set beforehand so that the stored false has something to overwrite.
    world->playerTurnEndHandled = true;
    InputArchive input(StateItems().Joined());
    world->Load(input);
    EXPECT_FALSE(world->playerTurnEndHandled);
}

TEST_F(WorldStateTest, AbsentItemsClearWhatTheWorldHeld)
{
    const std::unique_ptr<World> world = MakeWorld();
    // Both start out set. The zero presence byte and the missing encounter have to reset them; a
    // Load that merely skipped the absent values would leave the old tile and encounter in place.
    world->forcedMoveTile = iVector2(1, 1);
    world->encounter = TableOf<EncounterDefinition>().GetShared("derelict");
    InputArchive input(StateItems().Joined());
    world->Load(input);
    EXPECT_FALSE(world->forcedMoveTile.has_value());
    EXPECT_EQ(world->encounter, nullptr);
}

// One way to spoil a block. change alters an otherwise valid StateItems, so the text in error,
// compared in full, comes from that one alteration.
struct BadBlockCase
{
    const char* name;
    std::function<void(StateItems&)> change;
    const char* error;
};

TEST_F(WorldStateTest, BadBlocksFailWithTheirText)
{
    // The cases follow the order of the block. Counts of 1000 or 100000 with only a few bytes
    // behind them are refused with the same text whatever the container holds, and containers with
    // unique keys refuse a repeat instead of keeping the first or the last entry.
    const std::vector<BadBlockCase> cases = {
        {"version 2", [](StateItems& s) { s.version = Bytes().Var(2); }, "Invalid version"},
        {"crew count beyond the block", [](StateItems& s) { s.crewIds = Bytes().Var(100000); },
         "Size invalid or out of range"},
        {"repeated crew name", [](StateItems& s) { s.crewNames = Bytes().Var(2).Str("medic").Str("medic"); },
         "Duplicate value in set"},
        {"crew name count beyond the block", [](StateItems& s) { s.crewNames = Bytes().Var(100000); },
         "Size invalid or out of range"},
        {"unknown step", [](StateItems& s) { s.sequenceQueue = Bytes().Var(0).Var(1).Str("nothing"); },
         "Invalid Sequence type."},
        {"faction count beyond the block", [](StateItems& s) { s.factionOrder = Bytes().Var(100000); },
         "Size invalid or out of range"},
        {"repeated suppressed action",
         [](StateItems& s) { s.suppressedActions = Bytes().Var(2).Str("shoot").Str("shoot"); },
         "Duplicate value in set"},
        {"node name with a NUL", [](StateItems& s) { s.encounterNodeName = Bytes().Var(2).Byte('a').Byte(0); },
         "String containing null"},
        {"objective list version 1", [](StateItems& s) { s.objectives = Bytes().Var(1).Var(0); }, "Invalid version"},
        {"objective count beyond the block", [](StateItems& s) { s.objectives = Bytes().Var(0).Var(1000); },
         "Size invalid or out of range"},
        {"objective no longer defined",
         [](StateItems& s) { s.objectives = Bytes().Var(0).Var(1).Append(ObjectiveBytes("gone", 0)); },
         "Invalid objective definition"},
        {"objective state 4",
         [](StateItems& s) { s.objectives = Bytes().Var(0).Var(1).Append(ObjectiveBytes("reach_bridge", 4)); },
         "Invalid objective state"},
        {"reward entry version 1",
         [](StateItems& s) {
             // The list's version 0 is fine and one entry follows; it is the entry's own version,
             // the second 1, that is refused.
             s.rewardList = Bytes().Var(0).Var(1).Var(1).Str("crate").Raw<std::int32_t>(0).Raw<std::int32_t>(1);
         },
         "Invalid version"},
        {"encounter phase 4", [](StateItems& s) { s.encounterPhase = Bytes().Byte(4); }, "Invalid EncounterState"},
        {"crew placement flag 2", [](StateItems& s) { s.crewPlacementPending = Bytes().Byte(2); },
         "Invalid bool value"},
        {"turret state 3", [](StateItems& s) { s.turretState = Bytes().Byte(3); }, "Invalid TurretState"},
        {"forced tile flag 2", [](StateItems& s) { s.forcedMoveTile = Bytes().Byte(2); }, "Invalid bool value"},
        {"binding count beyond the block", [](StateItems& s) { s.entityBindings = Bytes().Var(1000); },
         "Size invalid or out of range"},
        {"binding entry version 1",
         [](StateItems& s) { s.entityBindings = Bytes().Var(1).Append(BindingBytes(40, 1)); }, "Invalid version"},
        {"repeated binding key",
         [](StateItems& s) {
             // Both entries are valid by themselves, with version 0, so the repeated key 40 is all
             // that can fail.
             s.entityBindings = Bytes().Var(2).Append(BindingBytes(40, 0)).Append(BindingBytes(40, 0));
         },
         "Duplicate key in map"},
        {"spawn counts version 1", [](StateItems& s) { s.spawnCounts = Bytes().Var(1).Var(0).Var(0); },
         "Invalid version"},
        {"repeated definition in the spawn counts",
         [](StateItems& s) { s.spawnCounts = Bytes().Var(0).Var(2).Str("drone").Var(0).Str("drone").Var(0).Var(0); },
         "Duplicate key in map"},
        {"spawned actors beyond the block",
         [](StateItems& s) { s.spawnCounts = Bytes().Var(0).Var(1).Str("drone").Var(1000).Var(0); },
         "Size invalid or out of range"},
        {"repeated parent",
         [](StateItems& s) {
             // No definitions, then two parents with the same id 40 and no names under either.
             s.spawnCounts = Bytes().Var(0).Var(0).Var(2).Raw<std::int32_t>(40).Var(0).Raw<std::int32_t>(40).Var(0);
         },
         "Duplicate key in map"},
        {"repeated name under one parent",
         [](StateItems& s) {
             // A single parent this time, with "drone" listed twice below it. The innermost map
             // refuses repeats just as the outer one does.
             s.spawnCounts =
                 Bytes().Var(0).Var(0).Var(1).Raw<std::int32_t>(40).Var(2).Str("drone").Var(0).Str("drone").Var(0);
         },
         "Duplicate key in map"},
        {"children beyond the block",
         [](StateItems& s) {
             // The count sits at the deepest level, parent 40, "drone", 1000 children, so this
             // shows that the size check applies there too.
             s.spawnCounts = Bytes().Var(0).Var(0).Var(1).Raw<std::int32_t>(40).Var(1).Str("drone").Var(1000);
         },
         "Size invalid or out of range"},
        {"encounter no longer defined", [](StateItems& s) { s.encounter = Bytes().Str("gone"); },
         "Invalid encounter definition"},
        {"cut before the encounter", [](StateItems& s) { s.encounter = Bytes(); }, "Unexpected end of stream"},
    };
    for (const BadBlockCase& c : cases) {
        // Starts again from a valid block, so no alteration carries over from the case before.
        StateItems items;
        c.change(items);
        // A block that loads after all gives an empty text here, which matches none of the
        // expected errors.
        EXPECT_EQ(LoadError(items.Joined()), c.error) << c.name;
    }
}

// The range checks come after the last item: the phase fails even when the encounter loaded.
TEST_F(WorldStateTest, TheEnumChecksComeAfterEveryItem)
{
    StateItems items;
    // Two bad values at once: the phase is checked before the turret state, so its text is the one
    // reported.
    items.encounterPhase = Bytes().Byte(4);
    items.turretState = Bytes().Byte(3);
    items.encounter = Bytes().Str("derelict");
    // Kept outside LoadError, which discards its World, because the state after the failed load is
    // examined below.
    const std::unique_ptr<World> world = MakeWorld();
    EXPECT_EQ(CorruptText([&] {
                  InputArchive input(items.Joined());
                  world->Load(input);
              }),
              "Invalid EncounterState");
    // The encounter is the last item, so all of them were read before the throw. A failed load
    // therefore leaves the World partly overwritten, and callers cannot count on its old contents.
    EXPECT_NE(world->encounter, nullptr);
    // 3 is the highest phase accepted. With it the first check passes and the turret state, still
    // 3 and one past its own range, is reported next.
    items.encounterPhase = Bytes().Byte(3);
    EXPECT_EQ(LoadError(items.Joined()), "Invalid TurretState");
}

TEST_F(WorldStateTest, CutOrFlippedBlocksFailAsCorruptData)
{
    const std::unique_ptr<World> saved = MakeWorld();
    // A filled World puts entries into every list and map, so cuts and flips also land inside
    // nested entries, which a fresh block does not have.
    Fill(*saved);
    // A changed byte can still make a valid block, for example inside the round counter, so
    // loading is accepted as well as a corrupt-data error. Anything else fails the test.
    test::ExpectCutOrFlippedIsCorruptOrValid(Saved(*saved), [&](InputArchive& input) {
        // Each attempt loads into its own World, since the one before may have stopped halfway.
        const std::unique_ptr<World> world = MakeWorld();
        world->Load(input);
    });
}

} // namespace world_state_test
} // namespace qrn
