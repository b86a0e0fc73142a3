// The entity generator's steps on small hand-built ships: spawn rates, room analysis, the tile tests,
// placing in a room and in the deepest rooms, and the room order of a pick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Generation/EntityGenerator.h"
#include "Game/Generation/PopulationContext.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/Generation/ShipFixture.h"

namespace qrn {
namespace entity_generator_test {

using test::ShipFixture;
using test::ShipRoom;
using Layers = EntityGenerator::OccupancyLayers;

// Fills the two global definition tables before each test and empties them after it, so a test can
// name its entities ("grunt", "crate" and so on) and have them resolved against these few
// definitions. The helpers turn the `placed` list of a ship into index collections that are easy
// to compare.
class EntityGeneratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tables are shared by the whole test process, so they are emptied before loading too.
        // Definitions left by another suite would otherwise be there beside these.
        test::ClearTable<ActorDefinition>();
        test::ClearTable<GameObjectDefinition>();
        // The grunt walks and has a spawn width of 1, which sets how far it looks for cover. The
        // drone flies and needs 3 rows of headroom.
        test::LoadElements<ActorDefinition>(
            test::Element<ActorDefinition>("grunt", "<SpawnCost>1</SpawnCost><SpawnWidth>1</SpawnWidth>") +
            test::Element<ActorDefinition>("drone", "<SpawnCost>1</SpawnCost><IsFlying>1</IsFlying>"
                                                    "<MinFlyHeight>3</MinFlyHeight>"));
        // Each object stands for one case: the crate is loot, the barrier cover, the post has just
        // a spawn group, and the block is the one definition with a collision box. The tile test
        // depends on that last difference, so a box added to another definition could change its
        // results.
        test::LoadElements<GameObjectDefinition>(
            test::Element<GameObjectDefinition>("crate", "<SpecialType>Loot</SpecialType>") +
            test::Element<GameObjectDefinition>("barrier", "<SpecialType>Cover</SpecialType>") +
            test::Element<GameObjectDefinition>("post", "<SpawnGroup>posts</SpawnGroup>") +
            test::Element<GameObjectDefinition>("block", "<CollisionBox>-60 -60 120 60</CollisionBox>"));
    }
    void TearDown() override
    {
        test::ClearTable<ActorDefinition>();
        test::ClearTable<GameObjectDefinition>();
    }

    // Passes the whole ship as one spawn group. Entries already marked `skip` are included on
    // purpose: sorting them out is left to `ApplySpawnRate`.
    static std::vector<std::int32_t> AllOf(const ShipFixture& ship)
    {
        std::vector<std::int32_t> indices;
        for (std::size_t i = 0; i < ship.placed.size(); ++i)
            indices.push_back(static_cast<std::int32_t>(i));
        return indices;
    }
    // Indices follow the order of the `Place` calls, so a test can tell which entity survived and
    // not just how many.
    static std::set<std::int32_t> Kept(const ShipFixture& ship)
    {
        std::set<std::int32_t> kept;
        for (std::size_t i = 0; i < ship.placed.size(); ++i) {
            if (!ship.placed[i].skip)
                kept.insert(static_cast<std::int32_t>(i));
        }
        return kept;
    }
};

// One object of the name placed in the room, with no required value or tag.
std::int32_t PlaceIn(std::int32_t room, ShipFixture& ship, EntityGenerator::Analysis& analysis,
                     EntityGenerator::TileList& tiles, Layers& layers, const char* name, float minDepth, Random& random)
{
    // Gives back the count from `PlaceInRoom`: 1 when an object was made, 0 when no tile would do.
    // `tiles`, `layers` and `ship.placed` are changed by the call, so repeated calls build on each
    // other.
    return EntityGenerator::PlaceInRoom(room, layers, *ship.map, tiles, minDepth, mapped_const_string_ref::Intern(name),
                                        0, -1, analysis, ship.placed, random);
}

// One room of eight deck tiles.
ShipFixture OneRoom()
{
    // Ten columns all belong to room 0, but the two outermost give no deck tile, which leaves
    // columns 1 to 8. With the exit at column 1, a tile's cost is its column minus 1.
    return ShipFixture(std::vector<std::int32_t>(10, 0), {{40}});
}

// Half of 3 is 1.5, so the count must fall to 1 or 2 by chance. With 400 seeds about 200 of each
// are expected, and the bound of 150 leaves room for chance while still catching a fixed rounding
// up or down. The seeds are fixed, so the outcome is the same on every run.
TEST_F(EntityGeneratorTest, RateOfHalfOverThreeKeepsOneOrTwoEquallyOften)
{
    std::map<std::size_t, int> keptCounts;
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        ShipFixture ship = OneRoom();
        for (int i = 0; i < 3; ++i)
            ship.Place("post", ShipFixture::OnDeck(2 + i), 0);
        Random random(seed, seed * 7u + 3u);
        // The -1 sets no maximum and the 0 turns off the choice by distance, so the rate alone
        // decides.
        EntityGenerator::ApplySpawnRate(AllOf(ship), 0.5f, -1, 0, ship.placed, random);
        ++keptCounts[Kept(ship).size()];
    }
    // This must come before the lines below: `operator[]` on a map adds a missing key, which would
    // change the size.
    EXPECT_EQ(keptCounts.size(), 2u);
    EXPECT_GT(keptCounts[1], 150);
    EXPECT_GT(keptCounts[2], 150);
    EXPECT_EQ(keptCounts[1] + keptCounts[2], 400);
}

TEST_F(EntityGeneratorTest, SpawnRateLimitsAndSkippedCandidates)
{
    struct Case
    {
        const char* what;
        float rate;
        std::int32_t maximum;
        // Sets the number of posts as well: one post is placed for each element, with its `skip`
        // flag taken from the element.
        std::vector<bool> skippedBefore;
        // Counts the posts left after the call, so those skipped beforehand are not part of it.
        std::size_t kept;
    };
    // In the last case the rate applies to the 2 open posts, giving exactly 1. Were the skipped
    // post counted too, 0.5 of 3 would be 1.5 and some seeds would keep 2.
    const Case cases[] = {
        {"a maximum of 0 skips the whole group", 1.0f, 0, {false, false, false}, 0},
        {"a maximum of 0 wins over a rate of 0.5", 0.5f, 0, {false, false, false}, 0},
        {"a maximum caps the kept count", 1.0f, 2, {false, false, false, false}, 2},
        {"a negative maximum means no limit", 1.0f, -1, {false, false, false, false}, 4},
        {"a rate of 0 skips all", 0.0f, -1, {false, false}, 0},
        {"entries skipped before are no candidates", 0.5f, -1, {true, false, false}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The expected counts do not depend on chance, so they must hold for every seed.
        for (std::uint32_t seed = 1; seed <= 10; ++seed) {
            ShipFixture ship = OneRoom();
            for (std::size_t i = 0; i < c.skippedBefore.size(); ++i)
                ship.Place("post", ShipFixture::OnDeck(2 + static_cast<std::int32_t>(i)), 0).skip = c.skippedBefore[i];
            Random random(seed, 11);
            EntityGenerator::ApplySpawnRate(AllOf(ship), c.rate, c.maximum, 0, ship.placed, random);
            EXPECT_EQ(Kept(ship).size(), c.kept);
            // A post skipped beforehand must stay skipped: applying a rate may set the flag but
            // not clear it.
            for (std::size_t i = 0; i < c.skippedBefore.size(); ++i)
                EXPECT_TRUE(!c.skippedBefore[i] || ship.placed[i].skip) << i;
        }
    }
}

TEST_F(EntityGeneratorTest, MaxDistanceKeepsTheRandomFirstAndTheOneFarthestFromIt)
{
    // Posts at columns 2, 3, 4 and 8: the farthest from any of the first three is the last, and
    // the farthest from the last is the first.
    std::set<std::set<std::int32_t>> pairs;
    // Enough seeds for each of the four posts to come up as the random first, so that all the
    // possible pairs are seen.
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        ShipFixture ship = OneRoom();
        for (const std::int32_t column : {2, 3, 4, 8})
            ship.Place("post", ShipFixture::OnDeck(column), 0);
        Random random(seed, 5);
        // The maximum of 2 leaves one random post and one partner, and the 1 asks for that partner
        // to be chosen by distance.
        EntityGenerator::ApplySpawnRate(AllOf(ship), 1.0f, 2, 1, ship.placed, random);
        pairs.insert(Kept(ship));
    }
    // The numbers are indices, not columns: 3 is the post at column 8. A first pick at column 4 is
    // 4 away from column 8 but 2 from column 2, so it gives {2, 3}. First picks 0 and 3 both give
    // {0, 3}, hence three pairs from four posts.
    const std::set<std::set<std::int32_t>> expected = {{0, 3}, {1, 3}, {2, 3}};
    EXPECT_EQ(pairs, expected);
}

TEST_F(EntityGeneratorTest, AnalysisCostsCapsAndOrder)
{
    // Rooms by column: 0 is columns 1-3, 1 is columns 4-6, 2 is columns 7-8 (an annex), 3 has no
    // deck tiles at all.
    ShipFixture ship({0, 0, 0, 0, 1, 1, 1, 2, 2, 2}, {{300, -1, 0}, {50, -1, 1}, {20, 3, 2}, {1000, 0, 0}});
    EntityGenerator::Analysis analysis = ship.Analyse();
    ASSERT_NE(analysis.tree, nullptr);

    // Caps: 300 cells give trunc(9 log10 4) = 5, 50 cells max(1, 1.58) = 1; a set Capacity stands.
    EXPECT_EQ(analysis.unitCaps, (std::vector<std::int32_t>{5, 1, 3, 0}));
    // The spent caps start as a copy of the caps.
    EXPECT_EQ(analysis.spentUnitCaps, analysis.unitCaps);
    // 5 + 1 + 3 + 0: the set capacity of 0 adds nothing, however many cells its room has.
    EXPECT_EQ(analysis.totalUnitCap, 9);

    // Costs run 0 at the exit (column 1) to 7 at column 8.
    ASSERT_EQ(analysis.roomTiles[0].size(), 3u);
    // A room's tiles are listed from the cheapest up, so index 0 is the tile nearest the exit and
    // index 2 is column 3 at cost 2.
    EXPECT_EQ(analysis.roomTiles[0][0].tile, iVector2(1, ShipFixture::kDeckRow));
    EXPECT_EQ(analysis.roomTiles[0][2].cost, 2.0f);
    // The averages are (0 + 1 + 2) / 3 = 1, (3 + 4 + 5) / 3 = 4 and (6 + 7) / 2 = 6.5.
    EXPECT_FLOAT_EQ(analysis.averageCosts[0], 1.0f);
    EXPECT_FLOAT_EQ(analysis.averageCosts[1], 4.0f);
    EXPECT_FLOAT_EQ(analysis.averageCosts[2], 6.5f);
    EXPECT_TRUE(analysis.roomTiles[3].empty());
    EXPECT_EQ(analysis.greatestAverageCost, 6.5f);
    EXPECT_EQ(analysis.greatestStandableCount, 3.0f);
    // The cost of column 8, the costliest tile of the deepest room. Tile costs are divided by it
    // to give depths from 0 to 1.
    EXPECT_EQ(analysis.normalisingCost, 7.0f);
    // Only rooms with standable tiles count.
    EXPECT_EQ(analysis.totalCells, 370.0f);
    EXPECT_EQ(analysis.totalStandable, 8.0f);
    // The analysis also writes into the rooms of the map it is given, so it is not a read-only
    // pass. The 4 equals the average cost of room 1.
    EXPECT_EQ(ship.map->Rooms[1].GenerationB, 4.0f);
    EXPECT_EQ(ship.map->Rooms[1].GenerationC, 3);

    // The entry tile is each room's cheapest; a room without reached nodes keeps the unset one.
    EXPECT_EQ(analysis.entryTiles[1].tile, iVector2(4, ShipFixture::kDeckRow));
    EXPECT_EQ(analysis.entryTiles[1].cost, 3.0f);
    EXPECT_FALSE(analysis.entryTiles[3].IsSet());
    // An unset entry holds the greatest float, so any reached node is cheaper and replaces it.
    EXPECT_EQ(analysis.entryTiles[3].cost, std::numeric_limits<float>::max());

    // Deepest first, by average cost: 6.5, 4, 1. The first three entries are compared, and the
    // remaining one is room 3, which has no average to rank by.
    ASSERT_EQ(analysis.roomOrder.size(), 4u);
    EXPECT_EQ(std::vector<std::int32_t>(analysis.roomOrder.begin(), analysis.roomOrder.begin() + 3),
              (std::vector<std::int32_t>{2, 1, 0}));
}

TEST_F(EntityGeneratorTest, DoorTilesAreNoStandableTiles)
{
    ShipFixture ship = OneRoom();
    // The door has to be in the map before `Analyse`, which is when the tile lists are built. Of
    // the eight deck tiles, seven are then left.
    ship.map->DoorTiles.insert({3, ShipFixture::kDeckRow});
    EntityGenerator::Analysis analysis = ship.Analyse();
    ASSERT_EQ(analysis.roomTiles[0].size(), 7u);
    for (const EntityGenerator::StandableTile& tile : analysis.roomTiles[0])
        EXPECT_NE(tile.tile.x, 3);
}

TEST_F(EntityGeneratorTest, TileIsFreeOfBlockingCellsAndOfTheLayersItNeeds)
{
    ShipFixture ship = OneRoom();
    // This cell is in column 5, one row above the deck, so the same column can be tried both
    // blocked and free.
    ship.map->GetActiveLayer().CellAt(5, 3) = cell::kStopsProjectiles;
    // The entries are resolved at the origin, since `IsTileFree` is given the tile to test
    // separately.
    SpawnEntry block;
    ResolveSpawnEntry({0.0f, 0.0f}, mapped_const_string_ref::Intern("block"), block, nullptr);
    SpawnEntry grunt;
    ResolveSpawnEntry({0.0f, 0.0f}, mapped_const_string_ref::Intern("grunt"), grunt, nullptr);
    Layers layers;
    // Column 2 holds a unit and column 6 loot. Column 7 stays empty as the free case for cover.
    layers.Record({2, ShipFixture::kDeckRow}, Layers::kUnits, 0);
    layers.Record({6, ShipFixture::kDeckRow}, Layers::kLoot, 0);

    // The block's bounds cover its own cell: the blocking cell stops it there, not on the deck below.
    EXPECT_TRUE(EntityGenerator::IsTileFree(block, {4, ShipFixture::kDeckRow}, *ship.map, layers));
    EXPECT_FALSE(EntityGenerator::IsTileFree(block, {5, 3}, *ship.map, layers));
    EXPECT_TRUE(EntityGenerator::IsTileFree(block, {5, ShipFixture::kDeckRow}, *ship.map, layers));
    // Without bounds no test is made at all, not even of the layers.
    EXPECT_TRUE(EntityGenerator::IsTileFree(grunt, {2, ShipFixture::kDeckRow}, *ship.map, layers));
    // With bounds, the layers of the second kind code must be free: units and cover for a unit,
    // loot and cover for loot.
    struct Case
    {
        std::int32_t layerClass;
        std::int32_t column;
        bool free;
    };
    // Cover gives way to both kinds, so it is refused at columns 2 and 6. A unit may share a tile
    // with loot, and loot with a unit.
    const Case cases[] = {
        {kActorLayerClass, 2, false}, {kActorLayerClass, 6, true},  {kLootLayerClass, 2, true},
        {kLootLayerClass, 6, false},  {kCoverLayerClass, 2, false}, {kCoverLayerClass, 6, false},
        {kCoverLayerClass, 7, true},
    };
    for (const Case& c : cases) {
        // Just the layer class changes. The block keeps its bounds, without which the layers would
        // not be tested at all.
        block.layerClass = c.layerClass;
        EXPECT_EQ(EntityGenerator::IsTileFree(block, {c.column, ShipFixture::kDeckRow}, *ship.map, layers), c.free)
            << c.layerClass << " at " << c.column;
    }
}

TEST_F(EntityGeneratorTest, UnitsTakeCoverOnlyOnTheSideTheirRoomIsEnteredFrom)
{
    // The room is entered from column 1, on the left. A grunt looks one column to each side.
    struct Case
    {
        const char* what;
        std::vector<std::int32_t> coverColumns;
        bool allowed;
    };
    // The grunt is tried at column 5, so it looks at columns 4 and 6. Cover at 6 alone would leave
    // it on the side facing the entrance, and it is refused. Cover at 7 is two columns away and
    // does not count.
    const Case cases[] = {
        {"no cover", {}, true},
        {"cover on the entrance side", {4}, true},
        {"cover on the far side only", {6}, false},
        {"cover on both sides", {4, 6}, true},
        {"cover beyond the spawn width", {7}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShipFixture ship = OneRoom();
        EntityGenerator::Analysis analysis = ship.Analyse();
        Layers layers;
        for (const std::int32_t column : c.coverColumns)
            ship.Place("barrier", ShipFixture::OnDeck(column), 0);
        // The layers are filled from the placed list, so this must follow the `Place` calls or the
        // barriers would go unseen.
        EntityGenerator::CollectOccupancy(ship.placed, layers);
        SpawnEntry grunt;
        ResolveSpawnEntry({0.0f, 0.0f}, mapped_const_string_ref::Intern("grunt"), grunt, nullptr);
        EXPECT_EQ(
            EntityGenerator::CanPlaceUnit(grunt, *ship.map, layers, {5, ShipFixture::kDeckRow}, analysis, ship.placed),
            c.allowed);
    }
}

TEST_F(EntityGeneratorTest, UnitsNeedAReachedFloorTile)
{
    ShipFixture ship = OneRoom();
    // Column 8 is cut off from the exit.
    ship.Node(7, ShipFixture::kDeckRow).links.clear();
    // Links are kept on each node, so both nodes are cleared to leave no way between columns 7 and
    // 8 in either direction.
    ship.Node(8, ShipFixture::kDeckRow).links.clear();
    // Left empty at first: without a tree no tile counts as reached, and a unit is refused even on
    // good floor.
    EntityGenerator::Analysis analysis;
    SpawnEntry grunt;
    ResolveSpawnEntry({0.0f, 0.0f}, mapped_const_string_ref::Intern("grunt"), grunt, nullptr);
    const Layers layers;
    EXPECT_FALSE(
        EntityGenerator::CanPlaceUnit(grunt, *ship.map, layers, {5, ShipFixture::kDeckRow}, analysis, ship.placed))
        << "no tree";
    // Must run after the links are cut, since the tree is built from them.
    EntityGenerator::AnalyseRooms(*ship.map, analysis);
    EXPECT_TRUE(
        EntityGenerator::CanPlaceUnit(grunt, *ship.map, layers, {5, ShipFixture::kDeckRow}, analysis, ship.placed));
    // Column 8 is still deck, but no path from the exit leads there.
    EXPECT_FALSE(
        EntityGenerator::CanPlaceUnit(grunt, *ship.map, layers, {8, ShipFixture::kDeckRow}, analysis, ship.placed));
    // Row 2 is open air above the deck, with no floor to stand on.
    EXPECT_FALSE(EntityGenerator::CanPlaceUnit(grunt, *ship.map, layers, {5, 2}, analysis, ship.placed));
}

TEST_F(EntityGeneratorTest, PlacedUnitStandsOnTheTileWhichLeavesTheList)
{
    ShipFixture ship = OneRoom();
    EntityGenerator::Analysis analysis = ship.Analyse();
    // A copy, because `PlaceInRoom` takes used tiles out of the list it is given, while the
    // analysis keeps the full one.
    EntityGenerator::TileList tiles = analysis.roomTiles[0];
    Layers layers;
    Random random(3, 4);
    // The 7 and the 2 are the required value and tag, which must turn up unchanged on the placed
    // entity below.
    ASSERT_EQ(EntityGenerator::PlaceInRoom(0, layers, *ship.map, tiles, 0.0f, mapped_const_string_ref::Intern("grunt"),
                                           7, 2, analysis, ship.placed, random),
              1);
    ASSERT_EQ(ship.placed.size(), 1u);
    const PlacedEntity& made = ship.placed[0];
    EXPECT_EQ(made.entity->Definition, "grunt");
    EXPECT_TRUE(made.claimed);
    EXPECT_FALSE(made.skip);
    EXPECT_EQ(made.requiredValue, 7u);
    EXPECT_EQ(made.requiredTag, 2);
    EXPECT_EQ(made.room, 0);
    EXPECT_EQ(made.resolved.placementClass, kActorPlacementClass);
    const iVector2 tile = made.resolved.tile;
    EXPECT_EQ(tile.y, ShipFixture::kDeckRow);
    EXPECT_EQ(made.WorldPosition(), ShipFixture::OnDeck(tile.x));
    // Placing also records the unit in the layers, which is how later placements learn that the
    // tile is taken.
    EXPECT_TRUE(layers.Holds(tile, Layers::kUnits));
    EXPECT_EQ(tiles.size(), 7u);
    for (const EntityGenerator::StandableTile& left : tiles)
        EXPECT_NE(left.tile, tile);
    // The tiles left keep their order.
    EXPECT_TRUE(
        std::is_sorted(tiles.begin(), tiles.end(), [](const auto& a, const auto& b) { return a.cost < b.cost; }));
}

TEST_F(EntityGeneratorTest, FlyerRisesOverItsTileWhichStaysInTheList)
{
    ShipFixture ship = OneRoom();
    EntityGenerator::Analysis analysis = ship.Analyse();
    EntityGenerator::TileList tiles = analysis.roomTiles[0];
    Layers layers;
    Random random(9, 9);
    // Deck nodes have 4 free rows over them (rows 1 to 4): min(max(4, 3), 3) = 3 rows up, row 1.
    for (int i = 0; i < 3; ++i) {
        // Three drones share one tile list and none uses up a tile, so all eight must still be
        // there afterwards.
        ASSERT_EQ(PlaceIn(0, ship, analysis, tiles, layers, "drone", 0.0f, random), 1);
    }
    EXPECT_EQ(tiles.size(), 8u);
    for (const PlacedEntity& made : ship.placed) {
        const fpVector2 p = made.WorldPosition();
        // Rows are 60 high, so the middle of row 1 is at 90. Columns are 120 wide with their
        // middle at 60: column 3 is at 420, and 420 - 60 = 360 is a multiple of 120.
        EXPECT_EQ(p.y, 1.0f * 60.0f + 30.0f);
        EXPECT_EQ(std::fmod(p.x - 60.0f, 120.0f), 0.0f);
    }
    // A headroom below "MinFlyHeight" keeps flyers out.
    for (std::int32_t column = 1; column <= 8; ++column)
        ship.Node(column, ShipFixture::kDeckRow).clearance = 2;
    EXPECT_EQ(PlaceIn(0, ship, analysis, tiles, layers, "drone", 0.0f, random), 0);
    // A failed placement adds no entity.
    EXPECT_EQ(ship.placed.size(), 3u);
}

TEST_F(EntityGeneratorTest, MinimumDepthKeepsObjectsAwayFromTheExit)
{
    ShipFixture ship = OneRoom();
    EntityGenerator::Analysis analysis = ship.Analyse();
    // Depths run 0 to 1 over columns 1 to 8 (costs 0 to 7).
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        EntityGenerator::TileList tiles = analysis.roomTiles[0];
        Layers layers;
        Random random(seed, 1);
        ship.placed.clear();
        // Ends because each success takes a tile from the list, and the call gives 0 once no tile
        // left is deep enough.
        while (PlaceIn(0, ship, analysis, tiles, layers, "crate", 0.5f, random) == 1) {}
        std::set<std::int32_t> columns;
        for (const PlacedEntity& made : ship.placed)
            columns.insert(made.resolved.tile.x);
        // Column 4 has depth 3 / 7 = 0.43 and is refused. Column 5 has 4 / 7 = 0.57 and is the
        // first to pass.
        EXPECT_EQ(columns, (std::set<std::int32_t>{5, 6, 7, 8}));
        // Rejected tiles stay in the list for the next call.
        EXPECT_EQ(tiles.size(), 4u);
    }
}

TEST_F(EntityGeneratorTest, ZeroNormalisingCostCountsAsOne)
{
    // Room 1 is the exit tile alone, the last room with standable tiles: its costliest tile costs 0.
    ShipFixture ship({0, 1, 0, 0, 0, 0}, {{10}, {1}});
    EntityGenerator::Analysis analysis = ship.Analyse();
    // The check below means something only when the divisor really is 0.
    ASSERT_EQ(analysis.normalisingCost, 0.0f);
    // Room 0 tiles cost 1 to 3: with a divisor of 1 a minimum depth of 2.5 leaves only the last.
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        EntityGenerator::TileList tiles = analysis.roomTiles[0];
        Layers layers;
        Random random(seed, 2);
        ship.placed.clear();
        // Columns 2 to 4 have costs 1, 2 and 3, and with a divisor of 1 these are the depths too.
        // Only 3 reaches 2.5.
        EXPECT_EQ(PlaceIn(0, ship, analysis, tiles, layers, "crate", 2.5f, random), 1);
        ASSERT_EQ(ship.placed.size(), 1u);
        EXPECT_EQ(ship.placed[0].resolved.tile.x, 4);
        // The exit tile itself has depth 0, not NaN: a minimum depth keeps objects off it.
        EntityGenerator::TileList exit = analysis.roomTiles[1];
        // 0 / 0 would be NaN, and NaN compares false with everything, so a test for "less than the
        // minimum" would let the tile through.
        EXPECT_EQ(PlaceIn(1, ship, analysis, exit, layers, "crate", 0.1f, random), 0);
    }
}

TEST_F(EntityGeneratorTest, RequestsGoToEveryRoomButAnnexes)
{
    // Room 0 (columns 1-3) a main room, room 1 (4-6) a connector, room 2 (7-8) an annex.
    for (const std::int32_t mode : {EntityGenerator::kPickupMode, EntityGenerator::kRequiredMode}) {
        SCOPED_TRACE(mode);
        // Collected over all seeds, since a single ship shows just some of the rooms a request can
        // go to.
        std::set<std::int32_t> rooms;
        for (std::uint32_t seed = 1; seed <= 20; ++seed) {
            ShipFixture ship({0, 0, 0, 0, 1, 1, 1, 2, 2, 2}, {{30, -1, 0}, {30, -1, 1}, {20, -1, 2}});
            EntityGenerator::Analysis analysis;
            EntityGenerator::AnalyseRooms(*ship.map, analysis);
            // Three equal requests. In required mode they all have to fit the three tiles of room
            // 0.
            std::vector<EntityGenerator::SpawnRequest> requests(
                3, {mapped_const_string_ref::Intern("crate"), {}, 0, -1, 0.0f, mode == EntityGenerator::kPickupMode});
            Layers layers;
            Random random(seed, 8);
            EntityGenerator::PlaceRequests(*ship.map, requests, mode, analysis, layers, ship.placed, random);
            // The forced last attempt places every request while tiles are left.
            EXPECT_EQ(ship.placed.size(), 3u);
            for (const PlacedEntity& made : ship.placed)
                rooms.insert(made.room);
        }
        // The two modes differ: pickups reach the main room and the connector, required objects
        // the main room alone. The annex gets nothing in either.
        if (mode == EntityGenerator::kPickupMode)
            EXPECT_EQ(rooms, (std::set<std::int32_t>{0, 1}));
        else
            EXPECT_EQ(rooms, (std::set<std::int32_t>{0}));
    }
}

TEST_F(EntityGeneratorTest, RequestsPreferDeepRooms)
{
    // Room 1 (columns 5-8) lies deeper than room 0 (columns 1-4); pickups count toward the room's
    // share, so one room does not take them all.
    int deep = 0;
    int shallow = 0;
    for (std::uint32_t seed = 1; seed <= 50; ++seed) {
        ShipFixture ship({0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, {{30}, {30}});
        EntityGenerator::Analysis analysis = ship.Analyse();
        // One request for each fresh ship, so every pick starts from empty counts and shows the
        // pull of depth by itself.
        const std::vector<EntityGenerator::SpawnRequest> requests(
            1, {mapped_const_string_ref::Intern("crate"), {}, 0, -1, 0.0f, true});
        Layers layers;
        Random random(seed, 21);
        EntityGenerator::PlaceRequests(*ship.map, requests, EntityGenerator::kPickupMode, analysis, layers, ship.placed,
                                       random);
        ASSERT_EQ(ship.placed.size(), 1u);
        (ship.placed[0].room == 1 ? deep : shallow) += 1;
        // The count must rise for the room that was actually chosen, as it feeds into that room's
        // share.
        EXPECT_EQ(analysis.placedCounts[static_cast<std::size_t>(ship.placed[0].room)], 1);
    }
    // Depth raises the chance but does not decide the pick, so a majority is asked for and not all
    // 50.
    EXPECT_GT(deep, shallow);
}

TEST_F(EntityGeneratorTest, RoomsForAPickRankByUnitsAndBudget)
{
    // Rooms: 0 fits both, 1 only the units, 2 only the budget, 3 neither with 1 unit left, 4 neither
    // with 0 units left.
    EntityGenerator::Analysis analysis;
    // The pick below needs 2 units and a budget of 4. Room 0 has exactly 2 units, so an equal
    // amount counts as fitting.
    analysis.spentUnitCaps = {2, 3, 0, 1, 0};
    analysis.budgets = {5.0f, 1.0f, 9.0f, 0.0f, 0.0f};
    // Starts in reverse, so the comparison has to produce the order and cannot just keep it.
    std::vector<std::int32_t> rooms = {4, 3, 2, 1, 0};
    std::stable_sort(rooms.begin(), rooms.end(), [&](std::int32_t x, std::int32_t y) {
        return EntityGenerator::CompareRoomsForPick(x, y, 2, 4.0f, analysis);
    });
    EXPECT_EQ(rooms, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    // Rooms that both fit keep their order.
    analysis.spentUnitCaps = {2, 5};
    analysis.budgets = {5.0f, 50.0f};
    // False both ways makes the rooms equal, which lets a stable sort keep them in place. Room 1's
    // far larger budget gives it no advantage once both fit.
    EXPECT_FALSE(EntityGenerator::CompareRoomsForPick(1, 0, 2, 4.0f, analysis));
    EXPECT_FALSE(EntityGenerator::CompareRoomsForPick(0, 1, 2, 4.0f, analysis));
}

TEST_F(EntityGeneratorTest, RequiredObjectsClaimPlacedOnesFirst)
{
    ShipFixture ship = OneRoom();
    ship.Place("crate", ShipFixture::OnDeck(3), 0);
    ship.Place("crate", ShipFixture::OnDeck(4), 0).requiredTag = 1; // already someone's
    ship.Place("crate", ShipFixture::OnDeck(5), 0).skip = true;
    ship.Place("barrier", ShipFixture::OnDeck(6), 0);
    PopulationEntry record;
    record.name = mapped_const_string_ref::Intern("crate");
    record.objectiveId = 12;
    // Three are wanted but one can be claimed: the others are already tagged, skipped, or of
    // another name. The result is the number claimed, not the number asked for.
    record.count = 3;
    record.lootIndex = 4;
    Layers layers;
    Random random(1, 2);
    EXPECT_EQ(EntityGenerator::AssignRequired(ship.placed, layers, record, random), 1);
    EXPECT_TRUE(ship.placed[0].claimed);
    EXPECT_EQ(ship.placed[0].requiredValue, 12u);
    EXPECT_EQ(ship.placed[0].requiredTag, 4);
    // Claiming also records the crate's tile in the loot layer.
    EXPECT_TRUE(layers.Holds({3, ShipFixture::kDeckRow}, Layers::kLoot));
    EXPECT_FALSE(ship.placed[1].claimed);
    EXPECT_FALSE(ship.placed[2].claimed);
    EXPECT_FALSE(ship.placed[3].claimed);
}

TEST_F(EntityGeneratorTest, ShuffledRequestsKeepEveryRequest)
{
    std::vector<EntityGenerator::SpawnRequest> requests;
    // The required value serves as an identity here, since the requests are otherwise all alike.
    for (std::uint32_t i = 0; i < 6; ++i)
        requests.push_back({mapped_const_string_ref::Intern("crate"), {}, i, -1, 0.0f, true});
    std::set<std::vector<std::uint32_t>> orders;
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        std::vector<EntityGenerator::SpawnRequest> shuffled = requests;
        Random random(seed * 2654435761u, seed * 40503u + 17u);
        EntityGenerator::ShuffleRequests(shuffled, random);
        std::vector<std::uint32_t> order;
        for (const EntityGenerator::SpawnRequest& request : shuffled)
            order.push_back(request.requiredValue);
        // The order has to be stored before the sort below, which destroys it.
        orders.insert(order);
        std::sort(order.begin(), order.end());
        // After sorting, each value must appear exactly once: a shuffle that lost or doubled a
        // request would fail here.
        EXPECT_EQ(order, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
    }
    // Six requests have 720 orders, so ten seeds should rarely agree. More than five different
    // ones shows that the order follows the random source.
    EXPECT_GT(orders.size(), 5u);
}

} // namespace entity_generator_test
} // namespace qrn
