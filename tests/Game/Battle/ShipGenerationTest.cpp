// The level building member in a battle: a new ship is laid out from its patches, docked beside the
// player's ship and populated by the entity generator over the navigation graph of both.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Battle/ShipGeneration.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TileMapSimulatorPort.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Generation/PatchsetCache.h"
#include "Game/Generation/PopulationContext.h"
#include "Game/Navigation/LinkKind.h"
#include "Game/Navigation/PathFinder.h"
#include "Game/Navigation/PathTree.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/GameObject.h"
#include "Game/World/TileMap.h"
#include "tests/Content/BundleContent.h"
#include "tests/Game/Battle/SimulatorTestSupport.h"
#include "tests/Game/Generation/GenerationTestSupport.h"

namespace qrn {
namespace ship_generation_test {

// The world tiles a map's grid covers, corners included.
struct TileRange
{
    iVector2 first;
    iVector2 last;

    bool Contains(const iVector2& tile) const
    {
        return tile.x >= first.x && tile.x <= last.x && tile.y >= first.y && tile.y <= last.y;
    }
};

TileRange RangeOf(const TileMap& map)
{
    const iVector2 origin = map.GetOriginTile();
    return {origin, {origin.x + map.SearchGraph.GetWidth() - 1, origin.y + map.SearchGraph.GetHeight() - 1}};
}

class ShipGenerationTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        test::BundleContent::SetUpTestSuite();
        BuildAnimationMachines();
    }
    static void TearDownTestSuite()
    {
        ResetAnimationMachines();
        test::BundleContent::TearDownTestSuite();
    }

    ShipGenerationTest()
    {
        SetGlobalRandom(&random);
        SimulatorPorts ports = members.Ports();
        ports.levelBuilding = &generation;
        ports.tileMaps = &navigationPort;
        simulator = std::make_unique<Simulator>(world, ports);
    }
    ~ShipGenerationTest() override
    {
        simulator.reset();
        SetGlobalRandom(nullptr);
    }

    TileMap& Populate(const LevelGenerationSettings& settings, bool playerShip)
    {
        PopulationContext context(&world.objectives, nullptr);
        return *simulator->GetEntitySimulator().PopulateLevel(context, settings, 0.0f, playerShip);
    }

    // The game objects and units that came with the map.
    std::vector<const GameObject*> ObjectsOf(const TileMap& map) const
    {
        std::vector<const GameObject*> objects;
        for (const auto& [id, entity] : world.registry.View(EntityType::GameObject)) {
            const auto& object = static_cast<const GameObject&>(*entity);
            if (object.originMapId == map.id)
                objects.push_back(&object);
        }
        return objects;
    }

    // The names of the game objects and units on the map, with their counts.
    std::map<std::string, int> Spawned(const TileMap& map) const
    {
        std::map<std::string, int> counts;
        for (const GameObject* object : ObjectsOf(map))
            ++counts[object->GetDefinition().Name.c_str()];
        return counts;
    }

    Random random{7, 11};
    GameSession session;
    World world{&session};
    test::RecordingMembers members;
    TileMapSimulator navigation{world};
    TileMapSimulatorPort navigationPort{navigation};
    PatchsetCache patches;
    ShipGeneration generation{patches, *test::BundleContent::tilesets_};
    std::unique_ptr<Simulator> simulator;
};

TEST_F(ShipGenerationTest, OutpostDocksBesideThePlayersShipAndIsPopulatedOverTheSharedGraph)
{
    TileMap& ship = Populate(test::SpecificPatch("player_ships", "player_ship_a"), true);
    const LevelGenerationSettings& settings = EncounterDefinition::Get("cowbot_outpost").GeneratorDefinition;
    ASSERT_EQ(settings.Pickups, "pickup_supplies");
    TileMap& outpost = Populate(settings, false);

    // The outpost's exit is on its left edge, one tile right of the player's, and the two grids
    // share no tile.
    EXPECT_EQ(outpost.ExitTile, iVector2(0, 5));
    const iVector2 exit = outpost.GetOriginTile() + outpost.ExitTile;
    EXPECT_EQ(exit, ship.GetOriginTile() + ship.ExitTile + iVector2(1, 0));
    const TileRange shipTiles = RangeOf(ship);
    const TileRange outpostTiles = RangeOf(outpost);
    EXPECT_LT(shipTiles.last.x, outpostTiles.first.x);
    EXPECT_EQ(outpost.Rooms.size(), 3u);

    const std::map<std::string, int> spawned = Spawned(outpost);
    // The patch holds one crate and two grunts; the encounter's pickups and its minimum of two
    // grunts come on top, so only the generator explains more than one crate.
    ASSERT_EQ(spawned.count("pickup_crate"), 1u);
    EXPECT_GE(spawned.at("pickup_crate"), 2);
    ASSERT_EQ(spawned.count("cowbot_grunt"), 1u);
    EXPECT_GE(spawned.at("cowbot_grunt"), 2);
    EXPECT_LE(spawned.at("cowbot_grunt"), 6);

    // Pickups and units stand on the outpost's own ground, each reachable on foot from its exit
    // without leaving the outpost.
    GraphNode* exitNode = navigation.GetNode(exit);
    ASSERT_NE(exitNode, nullptr);
    EXPECT_TRUE(exitNode->IsStandable());
    PathRequest request;
    request.start = exit;
    request.goal = exit;
    request.costBudget = 1000.0f;
    request.blockedKinds = KindBits(LinkKind::Air) | KindBits(LinkKind::MapChange);
    request.jumpHeight = 2;
    const std::shared_ptr<PathTree> onFoot = world.pathFinder->BuildTree(request);
    ASSERT_NE(onFoot, nullptr);
    std::size_t checked = 0;
    std::set<std::tuple<bool, int, int>> taken;
    for (const GameObject* object : ObjectsOf(outpost)) {
        const SmartObjectType type = object->GetDefinition().SpecialType;
        if (!object->IsActor() && type != SmartObjectType::Loot)
            continue;
        ++checked;
        const iVector2 tile = object->GetTilePosition();
        SCOPED_TRACE(std::string(object->GetDefinition().Name.c_str()) + " at " + std::to_string(tile.x) + "," +
                     std::to_string(tile.y));
        EXPECT_TRUE(outpostTiles.Contains(tile));
        EXPECT_FALSE(shipTiles.Contains(tile));
        const GraphNode* node = navigation.GetNode(tile);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->graph, &outpost.SearchGraph);
        EXPECT_TRUE(node->IsStandable());
        EXPECT_TRUE(onFoot->Contains(tile));
        // No two pickups share a tile, nor two units, the patch's own included; a unit may stand
        // on a pickup.
        EXPECT_TRUE(taken.emplace(object->IsActor(), tile.x, tile.y).second);
    }
    EXPECT_EQ(checked, static_cast<std::size_t>(spawned.at("pickup_crate") + spawned.at("cowbot_grunt")));
}

} // namespace ship_generation_test
} // namespace qrn
