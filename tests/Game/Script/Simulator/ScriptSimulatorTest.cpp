// The script member builds a tile map's graph from its placed script entities, binds targets and
// callbacks, and binds a loaded graph again without reading properties or targets.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Engine/Script/EngineScriptNodes.h"
#include "Framework/Code/Common/Engine/Script/ScriptNodeFactory.h"
#include "Framework/Code/Common/Engine/Script/ScriptSystem.h"
#include "Game/Script/GameActionNodes.h"
#include "Game/Script/GameConditionNodes.h"
#include "Game/Script/GameScriptNodeKeys.h"
#include "Game/Script/GameScriptNodes.h"
#include "Game/Script/ScriptSimulator.h"
#include "Game/World/TileMap.h"
#include "tests/Framework/Engine/Script/ScriptTestGraph.h"
#include "tests/Game/Script/Simulator/RecordingScriptBattle.h"

namespace qrn::test {
namespace {

constexpr std::int32_t kFirstPlacement = 1;
constexpr std::int32_t kSecondPlacement = 2;
// An ID as written in the patch. Both placements use it, and each has to resolve it to its own
// door.
constexpr std::int32_t kDoorLevelId = 50;

// The definition picks the node type, and each connection names its target by level ID. The fixed
// area and the name built from the definition are checked again in the tests.
std::shared_ptr<Patchset::ScriptEntity> Record(std::int32_t id, const char* definition,
                                               std::vector<Patchset::Connection> connections)
{
    auto record = std::make_shared<Patchset::ScriptEntity>();
    record->Id = id;
    record->Name = std::string("node ") + definition;
    record->Definition = mapped_const_string_ref::Intern(definition);
    record->Area = {10.0f, 20.0f, 30.0f, 40.0f};
    record->Connections = std::move(connections);
    return record;
}

// Holds one map with the same patch placed twice. Nothing is built in SetUp: a test can still
// change the battle before it calls InitPendingScripts.
struct SimulatorFixture : ::testing::Test
{
    RecordingScriptBattle battle;
    ScriptSimulator simulator{battle};
    TileMap map;
    PlainEntity doorOne{101};
    PlainEntity doorTwo{102};
    PlainEntity hero{7};

    void SetUp() override
    {
        // Nodes are created by type name, so both sets of types are registered before a graph is
        // built.
        RegisterEngineScriptNodes();
        RegisterGameScriptNodes();
        map.id = Entity::ID(900);
        // One patch placed twice: Activate -> door and -> Delay; Delay -> nothing (0);
        // Enable -> the default actor; an unknown type with a connection.
        const std::vector records = {
            Record(1, "Activate", {{"out", "in", kDoorLevelId}, {"out", "in", 2}}),
            Record(2, "Delay", {{"out", "in", 0}}),
            Record(3, "Enable", {{"out", "in", Patchset::kPlayerTarget}}),
            Record(4, "NoSuchNode", {{"out", "in", 1}}),
        };
        // Four records in two placements give eight entries. The unknown type makes no node, so
        // the first placement has nodes 0 to 2 and the second 3 to 5, in the order Activate,
        // Delay, Enable.
        for (const std::int32_t placement : {kFirstPlacement, kSecondPlacement})
            for (const auto& record : records)
                map.ScriptEntities.push_back(
                    {record, {1000.0f * static_cast<float>(placement), 0.0f}, placement, record->Id});
        // The key is placement, level ID and map ID, so the same level ID leads to a different
        // door in each placement.
        battle.placed[{kFirstPlacement, kDoorLevelId, map.id.value}] = &doorOne;
        battle.placed[{kSecondPlacement, kDoorLevelId, map.id.value}] = &doorTwo;
        battle.spawnableDefaultActor = &hero;
        battle.tileMaps = {&map};
    }
};

TEST_F(SimulatorFixture, EachPlacementReachesOnlyItsOwnNodesAndEntities)
{
    simulator.InitPendingScripts();
    ASSERT_NE(map.Scripts, nullptr);
    EXPECT_FALSE(map.ScriptsPending);
    const ScriptSystem& graph = *map.Scripts;
    ASSERT_EQ(graph.GetNodes().size(), 6u); // the unknown type is left out of both placements
    EXPECT_EQ(dynamic_cast<ScriptNodeActivate&>(*graph.GetNode(0)).target, doorOne.id);
    EXPECT_EQ(dynamic_cast<ScriptNodeActivate&>(*graph.GetNode(3)).target, doorTwo.id);
    // Only Activate to Delay links two nodes, once per placement. The other connections lead to
    // entities or to nothing and do not become graph connections.
    ASSERT_EQ(graph.GetConnections().size(), 2u);
    EXPECT_EQ(graph.GetConnections()[0].source, 0);
    EXPECT_EQ(graph.GetConnections()[0].target, 1);
    EXPECT_EQ(graph.GetConnections()[1].source, 3);
    EXPECT_EQ(graph.GetConnections()[1].target, 4);
    // Placement offset moves the node's area.
    EXPECT_EQ(graph.GetNode(3)->GetRect().x, 2010.0f);
    EXPECT_EQ(graph.GetNode(0)->GetName(), "node Activate");
}

TEST_F(SimulatorFixture, DefaultActorTargetSpawnsItOnceAndBindsIt)
{
    simulator.InitPendingScripts();
    const ScriptSystem& graph = *map.Scripts;
    // Two Enable nodes ask for the default actor, but the second finds the one already spawned.
    EXPECT_EQ(battle.defaultActorSpawns, 1);
    EXPECT_EQ(dynamic_cast<ScriptNodeEnable&>(*graph.GetNode(2)).target, hero.id);
    EXPECT_EQ(dynamic_cast<ScriptNodeEnable&>(*graph.GetNode(5)).target, hero.id);
}

TEST_F(SimulatorFixture, UnboundTargetsAndUnknownTypesDrawARedRectangleForAMinute)
{
    simulator.InitPendingScripts();
    // Per placement: the Delay's connection to 0 and the unknown type; four lines a rectangle.
    EXPECT_EQ(battle.draw.GetLineCount(), 16u);
    // Half a second before the time runs out all the lines are still there.
    battle.draw.Update(ScriptSimulator::kMissingTargetSeconds - 0.5f);
    EXPECT_EQ(battle.draw.GetLineCount(), 16u);
    // Gone at the first update after the minute ran out.
    battle.draw.Update(1.0f);
    battle.draw.Update(0.01f);
    EXPECT_EQ(battle.draw.GetLineCount(), 0u);
}

TEST_F(SimulatorFixture, NoDefaultActorIsAMissingTarget)
{
    battle.spawnableDefaultActor = nullptr;
    simulator.InitPendingScripts();
    EXPECT_FALSE(dynamic_cast<ScriptNodeEnable&>(*map.Scripts->GetNode(2)).target.IsValid());
    // The 16 lines of the test above plus one rectangle of four lines for the Enable node in each
    // placement.
    EXPECT_EQ(battle.draw.GetLineCount(), 24u);
}

TEST_F(SimulatorFixture, GameNodesGetCallbacksAndEngineNodesNone)
{
    simulator.InitPendingScripts();
    for (const auto& node : map.Scripts->GetNodes()) {
        auto* game = dynamic_cast<ScriptNode_WithCallback*>(node.get());
        if (node->GetTypeName() == "Delay") {
            // Delay is an engine node without the callback base, so the cast gives null and there
            // is nothing to bind.
            EXPECT_EQ(game, nullptr);
            continue;
        }
        ASSERT_NE(game, nullptr) << node->GetTypeName();
        EXPECT_TRUE(static_cast<bool>(game->action)) << node->GetTypeName();
    }
    // Activate has a target to show and gets a drawer; Enable gets its action alone.
    EXPECT_TRUE(static_cast<bool>(dynamic_cast<ScriptNode_WithCallback&>(*map.Scripts->GetNode(0)).debugDrawer));
    EXPECT_FALSE(static_cast<bool>(dynamic_cast<ScriptNode_WithCallback&>(*map.Scripts->GetNode(2)).debugDrawer));
}

TEST_F(SimulatorFixture, ALoadedGraphIsBoundAgainWithoutBuildingOrBinding)
{
    simulator.InitPendingScripts();
    const std::vector<std::uint8_t> bytes = SaveGraph(*map.Scripts);

    TileMap loadedMap;
    loadedMap.id = map.id;
    // The entities are handed over as well, so a rebuild would be possible and the checks below
    // would notice it.
    loadedMap.ScriptEntities = map.ScriptEntities;
    // A graph that is already there when the scripts are set up marks the map as loaded: it is
    // kept, and only its callbacks are bound.
    loadedMap.Scripts = std::make_shared<ScriptSystem>();
    InputArchive in(bytes);
    loadedMap.Scripts->Load(in);
    // Targets would now resolve elsewhere; a rebuild or a Bind would show it.
    battle.placed.clear();
    battle.defaultActorSpawns = 0;
    battle.tileMaps = {&loadedMap};
    const std::size_t linesBefore = battle.draw.GetLineCount();
    simulator.InitPendingScripts();

    const ScriptSystem& graph = *loadedMap.Scripts;
    // The placement table is empty by now, so this ID can only come from the saved bytes.
    EXPECT_EQ(dynamic_cast<ScriptNodeActivate&>(*graph.GetNode(0)).target, doorOne.id);
    EXPECT_EQ(battle.defaultActorSpawns, 0);
    EXPECT_EQ(battle.draw.GetLineCount(), linesBefore);
    EXPECT_TRUE(static_cast<bool>(dynamic_cast<ScriptNode_WithCallback&>(*graph.GetNode(0)).action));
    EXPECT_FALSE(loadedMap.ScriptsPending);
}

TEST_F(SimulatorFixture, UpdateRunsTheGraphAndClearsOccupiedShapes)
{
    TileMap empty;
    TileMap area;
    area.id = Entity::ID(901);
    PlainEntity shape(60);
    // The connection leads to level ID 60, which is no node of the patch and so resolves to the
    // placed shape.
    area.ScriptEntities.push_back({Record(1, "OnEnter", {{"out", "in", 60}}), {}, kFirstPlacement, 1});
    battle.placed[{kFirstPlacement, 60, area.id.value}] = &shape;
    battle.shapes[60] = {0.0f, 0.0f};
    battle.tileMaps = {&empty, &area};
    simulator.InitPendingScripts();
    // A map without script entities gets no graph, and the updates below have to cope with that.
    EXPECT_EQ(empty.Scripts, nullptr);

    battle.occupied[60] = true;
    simulator.Update(0.5f);
    // The polling node saw the shape occupied during the update, which then cleared the flags.
    EXPECT_TRUE(dynamic_cast<ScriptNodeOnEnter&>(*area.Scripts->GetNode(0)).entered);
    EXPECT_TRUE(battle.occupied.empty());
    // Nothing marked the shape again after the flags were cleared, so the node now sees it empty
    // and forgets the entry.
    simulator.Update(0.5f);
    EXPECT_FALSE(dynamic_cast<ScriptNodeOnEnter&>(*area.Scripts->GetNode(0)).entered);
    // The graph draws itself only while the script debug switch is on.
    EXPECT_EQ(battle.draw.GetTextCount(), 0u);
    simulator.debugView = true;
    simulator.Update(0.5f);
    EXPECT_GT(battle.draw.GetTextCount(), 0u);
}

TEST_F(SimulatorFixture, EveryGameKeyGetsItsActionAndOnlyTheTargetKindsADrawer)
{
    const std::set<std::string> drawn = {"OnActivate", "OnEnter", "Activate", "Spawn", "OnScreen", "OnDamaged"};
    ScriptSystem graph;
    // One node per key word, so a key added without an action makes this test fail.
    for (const auto& word : kGameScriptNodeKeyWords)
        graph.AddNode(CreateScriptNodeByType(word.Word), word.Word);
    simulator.BindCallbacks(graph);
    for (const auto& node : graph.GetNodes()) {
        const auto& game = dynamic_cast<const ScriptNode_WithCallback&>(*node);
        EXPECT_TRUE(static_cast<bool>(game.action)) << node->GetTypeName();
        // The drawer is checked in both directions: a missing one fails, and so does one on a type
        // outside the set.
        EXPECT_EQ(static_cast<bool>(game.debugDrawer), drawn.count(node->GetTypeName()) == 1) << node->GetTypeName();
    }
}

} // namespace
} // namespace qrn::test
