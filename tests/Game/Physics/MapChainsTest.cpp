/*
 * Builds small tile maps from rows of characters and checks the stages that turn them into Box2D
 * chain fixtures: the padded grid of open cells, the flood that marks the exterior, the codes for
 * walls and slopes, and the chains. The first two tests compare grids cell by cell. The others put
 * maps on bodies in a physics world and read the chains back in world units, picked by source map
 * because one body can carry chains of several maps. There, maps are added first, then their
 * chains are built, and only then copied to other bodies. 120 units make one metre.
 */
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Definitions/Battle/GameObjectTypes.h"
#include "Game/Physics/MapChains.h"
#include "Game/World/CellWord.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"
#include "Game/World/Tileset.h"

namespace qrn {
namespace map_chains_test {

float Metres(float units)
{
    return static_cast<float>(UnitsToMetres(units));
}

// Tiles: 0 empty, 1 wall, 2 ladder, 3 hole.
std::shared_ptr<Tileset> TestTileset()
{
    auto tileset = std::make_shared<Tileset>();
    tileset->Tiles.resize(4);
    tileset->Tiles[1].Solid = true;
    tileset->Tiles[2].Special = TileSpecial::Ladder;
    tileset->Tiles[3].Special = TileSpecial::Hole;
    // Each tile's index equals its place in the list, so the low number of a cell word from
    // CellWordOf names the tile set up here.
    for (std::size_t i = 0; i < tileset->Tiles.size(); ++i)
        tileset->Tiles[i].Index = static_cast<std::int32_t>(i);
    return tileset;
}

// '.' empty, '#' wall, 'H' ladder, 'o' hole, '/' floor rising to the right (solid below right),
// '\' floor falling to the right, 'c' ceiling rising to the right, 'd' ceiling falling to the right, 'x' a
// slope crossing.
std::uint32_t CellWordOf(char c)
{
    // Ladders and holes carry no solid flag, so only their tile's Special tells them from empty
    // cells. Slopes keep the wall tile and its solid flag and add a shape flag.
    switch (c) {
    case '#':
        return 1 | cell::kSolid;
    case 'H':
        return 2;
    case 'o':
        return 3;
    case '/':
        return 1 | cell::kSolid | cell::kFloorUp;
    case '\\':
        return 1 | cell::kSolid | cell::kFloorDown;
    case 'c':
        return 1 | cell::kSolid | cell::kCeilingUp;
    case 'd':
        return 1 | cell::kSolid | cell::kCeilingDown;
    case 'x':
        // The crossing flag comes on top of a real slope flag, so the outline test can show that
        // the crossing wins and the cell becomes a full block.
        return 1 | cell::kSolid | cell::kFloorUp | cell::kSlopeCrossing;
    default:
        return 0;
    }
}

// Needs at least one row, and all rows as long as the first, because the width is taken from
// rows[0] and every row is indexed up to it.
std::unique_ptr<TileMap> MakeMap(const std::vector<std::string>& rows, fpVector2 position = {})
{
    auto map = std::make_unique<TileMap>();
    auto layer = std::make_shared<TileMapLayer>();
    const auto width = static_cast<std::int32_t>(rows[0].size());
    const auto height = static_cast<std::int32_t>(rows.size());
    layer->SetCells(TestTileset(), width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x)
            layer->CellAt(x, y) = CellWordOf(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
    }
    map->Layers.push_back(layer);
    // Points at the only layer, the one just added.
    map->ForegroundIndex = 0;
    map->SetPosition(position);
    return map;
}

// The padded open grid as rows of digits.
std::vector<std::string> GridRows(const std::vector<std::int32_t>& grid, std::int32_t width)
{
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        // Starts a new row every width entries: with width 6, entries 0 to 5 form the first row
        // and entry 6 opens the second. Entry 0 always opens one, so back() is valid below.
        if (i % static_cast<std::size_t>(width) == 0)
            rows.emplace_back();
        // Gives one readable character per entry only for values 0 to 9; the grids compared here
        // hold 0 to 2.
        rows.back() += static_cast<char>('0' + grid[i]);
    }
    return rows;
}

TEST(MapChainsTest, OpenCellsAndTheExteriorFloodedFromTheBorder)
{
    struct Case
    {
        std::string name;
        std::vector<std::string> map;
        std::vector<std::string> open;     // FillOpenGrid
        std::vector<std::string> exterior; // after MarkExterior
    };
    // In the grids 0 is closed, 1 is open and 2 is open and reached from outside. A 4 by 3 map
    // gives a 6 by 5 grid, because a rim of open cells is added on each side for the flood to
    // start from. In the ladder case the ladder at column 1, row 2 lands at column 2, row 3 of the
    // grid, touches the bottom rim and so lets the flood into the room.
    const std::vector<Case> cases = {
        {"closed room keeps its inside",
         {"####", "#..#", "####"},
         {"111111", "100001", "101101", "100001", "111111"},
         {"222222", "200002", "201102", "200002", "222222"}},
        {"a ladder is open and lets the exterior in",
         {"####", "#..#", "#H##"},
         {"111111", "100001", "101101", "101001", "111111"},
         {"222222", "200002", "202202", "202002", "222222"}},
        {"a ladder in a closed room stays interior",
         {"####", "#H.#", "####"},
         {"111111", "100001", "101101", "100001", "111111"},
         {"222222", "200002", "201102", "200002", "222222"}},
        {"a hole is not open and stops the flood",
         {"####", "#..#", "#o##"},
         {"111111", "100001", "101101", "100001", "111111"},
         {"222222", "200002", "201102", "200002", "222222"}},
        {"an open cell on the rim is exterior",
         {".##", "#.#"},
         {"11111", "11001", "10101", "11111"},
         {"22222", "22002", "20202", "22222"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto map = MakeMap(c.map);
        const TileMapLayer& layer = map->GetActiveLayer();
        std::vector<std::int32_t> grid = FillOpenGrid(layer);
        EXPECT_EQ(GridRows(grid, layer.Width + 2), c.open);
        // Changes the grid in place, so the open cells have to be compared before this call. The
        // sizes passed include the rim.
        MarkExterior(grid, layer.Width + 2, layer.Height + 2);
        EXPECT_EQ(GridRows(grid, layer.Width + 2), c.exterior);
    }
}

TEST(MapChainsTest, OutlineCodesKeepSlopesOnlyWhereTheirOpenSideIsInterior)
{
    struct Case
    {
        std::string name;
        std::vector<std::string> map;
        std::vector<std::uint16_t> codes;
    };
    // A code is 0 for interior, 1 for a wall and 2 for exterior. A slope adds its kind times 256:
    // 1 for a floor rising to the right, 3 for one falling, 5 for a ceiling falling to the right
    // and 7 for one rising. The floor rising right is therefore 1 + 256 = 257.
    const std::vector<Case> cases = {
        {"floor rising right, open up and left",
         {"#####", "#...#", "#./.#", "#####"},
         {1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 0, 1 + 1 * 256, 0, 1, 1, 1, 1, 1, 1}},
        {"floor falling right, open up and right",
         {"#####", "#...#", "#.\\.#", "#####"},
         {1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 0, 1 + 3 * 256, 0, 1, 1, 1, 1, 1, 1}},
        {"ceiling rising right, open down and right",
         {"#####", "#.c.#", "#...#", "#####"},
         {1, 1, 1, 1, 1, 1, 0, 1 + 7 * 256, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1}},
        {"ceiling falling right, open down and left",
         {"#####", "#.d.#", "#...#", "#####"},
         {1, 1, 1, 1, 1, 1, 0, 1 + 5 * 256, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1}},
        {"a slope crossing is a full block", {"#####", "#...#", "#.x.#", "#####"}, {1, 1, 1, 1, 1, 1, 0, 0, 0, 1,
                                                                                    1, 0, 1, 0, 1, 1, 1, 1, 1, 1}},
        {"a slope whose open side leaves the map is a full block", {"/##", "###"}, {1, 1, 1, 1, 1, 1}},
        {"a slope whose open side is exterior is a full block", {"...", "./.", "###"}, {2, 2, 2, 2, 1, 2, 1, 1, 1}},
        {"a slope with a solid cell on its open side stays a slope",
         {"#####", "#.#.#", "#./.#", "#####"},
         {1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 0, 1 + 1 * 256, 0, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto map = MakeMap(c.map);
        const TileMapLayer& layer = map->GetActiveLayer();
        std::vector<std::int32_t> open = FillOpenGrid(layer);
        // The flood has to run before the codes are built: without it the open cells around "./."
        // would still be 1, and nothing would tell that exterior from a room's inside.
        MarkExterior(open, layer.Width + 2, layer.Height + 2);
        const OutlineGrid grid = BuildOutlineCodes(layer, open);
        EXPECT_EQ(grid.width, layer.Width);
        EXPECT_EQ(grid.height, layer.Height);
        EXPECT_EQ(grid.cellWidth, 120.0f);
        EXPECT_EQ(grid.cellHeight, 60.0f);
        // Beyond the map counts the same as exterior cells: solid but not outlined. Wall sides on
        // the map's rim therefore give no outline, and a closed room yields only its inner ring.
        EXPECT_EQ(grid.outsideValue, 2);
        EXPECT_EQ(grid.cells, c.codes);
    }
}

// Tile maps with static bodies at their positions in a world with gravity towards +y.
struct ChainWorld
{
    b2World world{b2Vec2(0.0f, 10.0f)};
    // Held by pointer so that the references returned by Add stay valid when a later Add makes the
    // vector grow.
    std::vector<std::unique_ptr<TileMap>> maps;

    TileMap& Add(const std::vector<std::string>& rows, fpVector2 position, std::uint32_t id)
    {
        maps.push_back(MakeMap(rows, position));
        TileMap& map = *maps.back();
        map.id = Entity::ID(id);
        b2BodyDef definition;
        // The body sits at the map's own position, so a point in map units, turned into metres, is
        // also a point local to the body. A Box2D body is static unless its definition says
        // otherwise.
        definition.position.Set(Metres(position.x), Metres(position.y));
        map.body = world.CreateBody(&definition);
        return map;
    }

    // The pointers are in the order of the Add calls and stay owned by this struct.
    std::vector<TileMap*> All() const
    {
        std::vector<TileMap*> all;
        for (const auto& map : maps)
            all.push_back(map.get());
        return all;
    }

    // A dynamic 40 x 40 box centred at p (world units), moving at v (metres per second).
    b2Body* DropBox(const fpVector2& p, const b2Vec2& v)
    {
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        definition.position.Set(Metres(p.x), Metres(p.y));
        definition.linearVelocity = v;
        b2Body* body = world.CreateBody(&definition);
        b2PolygonShape shape;
        // SetAsBox takes half sizes, so 20 units each way give the 40 unit box.
        shape.SetAsBox(Metres(20.0f), Metres(20.0f));
        body->CreateFixture(&shape, 1.0f);
        return body;
    }

    void Run(float seconds)
    {
        // Adding 0.5 rounds to the nearest whole step, so a product just below a whole number does
        // not lose one: 2 seconds give 120.5, cut to 120 steps.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i)
            world.Step(1.0f / 60.0f, 6, 2);
    }
};

// Chain fixtures of a body that refer to the source, their world vertices (ghosts included) in units.
std::vector<std::vector<b2Vec2>> WorldChains(const b2Body& body, const Entity& source)
{
    std::vector<std::vector<b2Vec2>> chains;
    for (const b2Fixture* f = body.GetFixtureList(); f != nullptr; f = f->GetNext()) {
        // Skips the fixtures of other maps, which is how a test tells a body's own chains from
        // copies placed on it.
        if (GetChainSource(*f) != &source)
            continue;
        EXPECT_EQ(f->GetType(), b2Shape::e_chain);
        EXPECT_EQ(f->GetFilterData().categoryBits, ToNumber(CollisionType::Interior));
        const auto& chain = *static_cast<const b2ChainShape*>(f->GetShape());
        std::vector<b2Vec2> points;
        // The ghosts go first and last, so a chain of n vertices gives n + 2 points and its real
        // vertices start at index 1.
        points.push_back(chain.m_prevVertex);
        points.insert(points.end(), chain.m_vertices, chain.m_vertices + chain.m_count);
        points.push_back(chain.m_nextVertex);
        for (b2Vec2& p : points)
            p = 120.0f * body.GetWorldPoint(p);
        // Box2D puts each new fixture at the head of the body's list, so inserting at the front
        // restores the order of creation. The tests rely on it when they compare chains by index.
        chains.insert(chains.begin(), points);
    }
    return chains;
}

// The inside spans columns 1 to 6 and rows 1 to 3, which is x from 120 to 840 and y from 60 to 240
// units.
const std::vector<std::string> kRoom = {"########", "#......#", "#......#", "#......#", "########"};

TEST(MapChainsTest, BoxesStayInsideAMapRoom)
{
    struct Case
    {
        std::string name;
        b2Vec2 velocity;
    };
    // At 60 metres per second the box moves one metre, or 120 units, in a step of 1/60 second.
    // That is three times its own width, so a wall without thickness holds it only if the
    // collision is caught within the step.
    const std::vector<Case> cases = {
        {"dropped, rests on the floor", {0.0f, 0.0f}},
        {"thrown at the right wall", {60.0f, -5.0f}},
        {"thrown at the left wall and ceiling", {-60.0f, -40.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChainWorld w;
        const fpVector2 origin(1200.0f, 600.0f);
        TileMap& map = w.Add(kRoom, origin, 1);
        BuildMapChains(map, w.All());
        ASSERT_FALSE(WorldChains(*map.body, map).empty());
        b2Body* box = w.DropBox({origin.x + 480.0f, origin.y + 120.0f}, c.velocity);
        w.Run(2.0f);
        // Resting height is 240 - 20 = 220 units below the origin. Box2D keeps a skin of 0.01 m,
        // or 1.2 units, around each of the two shapes, 2.4 in all, which the tolerance of 4
        // covers.
        const b2Vec2 p = 120.0f * box->GetPosition();
        EXPECT_GT(p.x, origin.x + 120.0f);
        EXPECT_LT(p.x, origin.x + 840.0f);
        EXPECT_GT(p.y, origin.y + 60.0f);
        // The floor's top is at row 4 (240 units); the box rests on it, within both skins.
        EXPECT_NEAR(p.y, origin.y + 240.0f - 20.0f, 4.0f);
    }
}

TEST(MapChainsTest, RingsBecomeLoopsAndOpenOutlinesChainsWithAllTheirPoints)
{
    struct Case
    {
        std::string name;
        std::vector<std::string> map;
    };
    const std::vector<Case> cases = {
        {"closed room", kRoom},
        {"room with a hole to the exterior", {"#####", "#...#", "#...o", "#####"}},
        {"slopes open to the interior", {"######", "#....#", "#/..\\#", "######"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChainWorld w;
        TileMap& map = w.Add(c.map, {240.0f, -120.0f}, 1);
        // Traced separately as the expected result, in units relative to the map. The checks below
        // then also require that the chains are created in the order of the outlines.
        const std::vector<std::vector<fpVector2>> rings = TraceMapOutlines(map.GetActiveLayer());
        BuildMapChains(map, w.All());
        const std::vector<std::vector<b2Vec2>> chains = WorldChains(*map.body, map);
        ASSERT_EQ(chains.size(), rings.size());
        for (std::size_t i = 0; i < rings.size(); ++i) {
            const std::vector<fpVector2>& ring = rings[i];
            const std::vector<b2Vec2>& chain = chains[i];
            const bool closed = ring.front().x == ring.back().x && ring.front().y == ring.back().y;
            // A loop repeats its first vertex; an open chain has every point. Both add two ghosts.
            ASSERT_EQ(chain.size(), ring.size() + 2);
            // Index k + 1 steps over the leading ghost, and the added 240 and -120 are the map's
            // position. The room's first ring has 4 corners and 5 points, since the start is
            // repeated, and its chain has 7 entries with both ghosts.
            for (std::size_t k = 0; k < ring.size(); ++k) {
                EXPECT_NEAR(chain[k + 1].x, ring[k].x + 240.0f, 0.01f);
                EXPECT_NEAR(chain[k + 1].y, ring[k].y - 120.0f, 0.01f);
            }
            if (!closed) {
                // The ghost before an open chain mirrors the second vertex through the first: from
                // (0, 0) and (120, 0) it is (-120, 0). The first edge thus continues straight on,
                // with no corner at its end.
                const b2Vec2 ghost = chain[1] + (chain[1] - chain[2]);
                EXPECT_NEAR(chain.front().x, ghost.x, 0.01f);
                EXPECT_NEAR(chain.front().y, ghost.y, 0.01f);
            }
        }
        if (c.map == kRoom) {
            EXPECT_EQ(rings.size(), 1u);
        }
    }
}

TEST(MapChainsTest, CopiesFollowTheOffsetAreRebuiltAndGoAway)
{
    ChainWorld w;
    TileMap& ship = w.Add(kRoom, {0.0f, 0.0f}, 1);
    TileMap& station = w.Add({"####", "#..#", "####"}, {1320.0f, -300.0f}, 2);
    BuildMapChains(ship, w.All());
    BuildMapChains(station, w.All());
    const std::vector<std::vector<b2Vec2>> own = WorldChains(*ship.body, ship);
    const std::vector<std::vector<b2Vec2>> stationOwn = WorldChains(*station.body, station);
    ASSERT_FALSE(own.empty());
    ASSERT_FALSE(stationOwn.empty());
    // Building puts a map's chains on its own body only; they reach another body through
    // CopyMapChains.
    EXPECT_TRUE(WorldChains(*station.body, ship).empty());

    // Copying a map onto itself must do nothing, or its body would carry every chain twice.
    CopyMapChains(ship, ship);
    EXPECT_EQ(WorldChains(*ship.body, ship).size(), own.size());

    // The copy lies where the original lies in the world, ghosts included.
    CopyMapChains(ship, station);
    // The copy's local vertices differ from the original's by the distance between the maps. The
    // ship's corner (120, 60) becomes (-1200, 360) on the station at (1320, -300), which is (120,
    // 60) again in the world. The ASSERTs leave only this lambda, not the test.
    const auto expectSame = [](const std::vector<std::vector<b2Vec2>>& a, const std::vector<std::vector<b2Vec2>>& b) {
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(a[i].size(), b[i].size());
            for (std::size_t k = 0; k < a[i].size(); ++k) {
                EXPECT_NEAR(a[i][k].x, b[i][k].x, 0.01f);
                EXPECT_NEAR(a[i][k].y, b[i][k].y, 0.01f);
            }
        }
    };
    expectSame(WorldChains(*station.body, ship), own);

    // Rebuilding the ship replaces its chains on both bodies, once each.
    BuildMapChains(ship, w.All());
    // The chain counts are compared too, so an old chain left behind on either body would fail
    // here as well as a misplaced one.
    expectSame(WorldChains(*ship.body, ship), own);
    expectSame(WorldChains(*station.body, ship), own);

    // Takes the ship's chains off the other bodies only: its own chains and the station's own must
    // both survive.
    RemoveMapChainCopies(ship, w.All());
    EXPECT_TRUE(WorldChains(*station.body, ship).empty());
    expectSame(WorldChains(*ship.body, ship), own);
    expectSame(WorldChains(*station.body, station), stationOwn);
}

TEST(MapChainsTest, ACopyFarAwayWeldsTheVerticesItsOffsetBringsTogether)
{
    // At 250 000 km a float's step is 16 m: the room's 8 m wide loop comes out as a line, which
    // Box2D would refuse by aborting, so it is not copied. Nearer, its corners stay apart.
    struct Case
    {
        float x;
        std::size_t chains;
    };
    // The inner ring's sides lie at 1 m and 7 m, which round to the same float at the far offset,
    // leaving two distinct corners where a loop needs three. At -3.0e8 units, or 2500 km, the step
    // is 0.25 m and both sides stay apart.
    for (const Case& c : {Case{-3.0e10f, 0}, Case{-3.0e8f, 1}}) {
        SCOPED_TRACE(c.x);
        ChainWorld w;
        TileMap& ship = w.Add(kRoom, {0.0f, 0.0f}, 1);
        TileMap& far = w.Add({"####", "#..#", "####"}, {c.x, 0.0f}, 2);
        BuildMapChains(ship, w.All());
        ASSERT_EQ(WorldChains(*ship.body, ship).size(), 1u);
        CopyMapChains(ship, far);
        std::size_t copies = 0;
        // Reads the stored local vertices instead of using WorldChains, since turning them into
        // world positions would round them again.
        for (const b2Fixture* f = far.body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            if (GetChainSource(*f) != &ship)
                continue;
            ++copies;
            const auto& chain = *static_cast<const b2ChainShape*>(f->GetShape());
            // Box2D asserts that neighbouring vertices are more than its linear slop apart, 0.005
            // m, and compares squares. A loop stores its first vertex again at the end, so this
            // also covers the closing edge.
            for (int k = 1; k < chain.m_count; ++k)
                EXPECT_GT(b2DistanceSquared(chain.m_vertices[k - 1], chain.m_vertices[k]),
                          b2_linearSlop * b2_linearSlop);
        }
        EXPECT_EQ(copies, c.chains);
    }
}

} // namespace map_chains_test
} // namespace qrn
