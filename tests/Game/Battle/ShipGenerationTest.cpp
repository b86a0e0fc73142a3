// The level building member in a battle: a new ship is laid out from its patches and populated by
// the entity generator on the way from the level population to the spawned entities.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Battle/ShipGeneration.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Generation/PatchsetCache.h"
#include "Game/Generation/PopulationContext.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/GameObject.h"
#include "Game/World/TileMap.h"
#include "tests/Content/BundleContent.h"
#include "tests/Game/Battle/SimulatorTestSupport.h"

namespace qrn {
namespace ship_generation_test {

// Recording members whose graph rebuild lays a plain walking graph over every map: an open node
// stands on the solid cell below it and walks to its standing neighbours; any other open node falls
// into the cell below it.
class WalkingGraphMembers : public test::RecordingMembers
{
public:
    explicit WalkingGraphMembers(World& world) : world_(world) {}

    void RebuildGraph() override
    {
        RecordingMembers::RebuildGraph();
        for (const auto& [id, entity] : world_.registry.View(EntityType::TileMap))
            Lay(static_cast<TileMap&>(*entity));
    }

private:
    static void Lay(TileMap& map)
    {
        const TileMapLayer& layer = map.GetActiveLayer();
        const iVector2 origin = map.GetOriginTile();
        // A slope is walked over like the open cell it stands in.
        const auto open = [&](std::int32_t x, std::int32_t y) {
            if (x < 0 || y < 0 || x >= layer.Width || y >= layer.Height)
                return false;
            const std::uint32_t word = layer.GetCell(x, y);
            return (word & cell::kSolid) == 0 || (word & cell::kSlopeMask) != 0;
        };
        for (std::int32_t y = 0; y < layer.Height; ++y) {
            for (std::int32_t x = 0; x < layer.Width; ++x) {
                GraphNode& node = *map.SearchGraph.GetNode({x, y});
                node.links.clear();
                node.tileX = x + origin.x;
                node.tileY = y + origin.y;
                node.room = cell::RoomOf(layer.GetCell(x, y));
                node.flags = !open(x, y) ? GraphNode::kSolid : open(x, y + 1) ? GraphNode::kAir : GraphNode::kFloor;
                node.clearance = 0;
                for (std::int32_t up = y; open(x, up); --up)
                    ++node.clearance;
            }
        }
        for (std::int32_t y = 0; y < layer.Height; ++y) {
            for (std::int32_t x = 0; x < layer.Width; ++x) {
                GraphNode& node = *map.SearchGraph.GetNode({x, y});
                if (node.flags == GraphNode::kAir)
                    node.links.push_back({&node, map.SearchGraph.GetNode({x, y + 1}), 0, 64});
                if (node.flags != GraphNode::kFloor)
                    continue;
                for (const std::int32_t side : {x - 1, x + 1}) {
                    GraphNode* next = map.SearchGraph.GetNode({side, y});
                    if (next != nullptr && next->flags == GraphNode::kFloor)
                        node.links.push_back({&node, next, 0, 0});
                }
            }
        }
    }

    World& world_;
};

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
        simulator = std::make_unique<Simulator>(world, ports);
    }
    ~ShipGenerationTest() override
    {
        simulator.reset();
        SetGlobalRandom(nullptr);
    }

    // The names of the game objects and units on the map, with their counts.
    std::map<std::string, int> Spawned(const TileMap& map) const
    {
        std::map<std::string, int> counts;
        for (const auto& [id, entity] : world.registry.View(EntityType::GameObject)) {
            const auto& object = static_cast<const GameObject&>(*entity);
            if (object.originMapId == map.id)
                ++counts[object.GetDefinition().Name.c_str()];
        }
        return counts;
    }

    Random random{7, 11};
    GameSession session;
    World world{&session};
    WalkingGraphMembers members{world};
    PatchsetCache patches;
    ShipGeneration generation{patches, *test::BundleContent::tilesets_};
    std::unique_ptr<Simulator> simulator;
};

TEST_F(ShipGenerationTest, OutpostIsBuiltFromItsPatchAndPopulatedByTheGenerator)
{
    const LevelGenerationSettings& settings = EncounterDefinition::Get("cowbot_outpost").GeneratorDefinition;
    ASSERT_EQ(settings.Pickups, "pickup_supplies");
    PopulationContext context(&world.objectives, nullptr);
    TileMap& map = *simulator->GetEntities().PopulateLevel(context, settings, 0.0f, false);

    EXPECT_EQ(map.ExitTile, iVector2(0, 5));
    EXPECT_EQ(map.Rooms.size(), 3u);
    const std::map<std::string, int> spawned = Spawned(map);
    // The patch holds one crate and two grunts; the encounter's pickups and its minimum of two
    // grunts come on top, so only the generator explains more than one crate.
    ASSERT_EQ(spawned.count("pickup_crate"), 1u);
    EXPECT_GE(spawned.at("pickup_crate"), 2);
    ASSERT_EQ(spawned.count("cowbot_grunt"), 1u);
    EXPECT_GE(spawned.at("cowbot_grunt"), 2);
    EXPECT_LE(spawned.at("cowbot_grunt"), 6);
}

} // namespace ship_generation_test
} // namespace qrn
