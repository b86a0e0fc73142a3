/*
 * Exercises the fog of war: which ship cells become known, how doors hold back or release that
 * knowledge, and how graph nodes follow it. Ships are drawn as text pictures, which Build turns
 * into cell words, rooms, one door and units, and Knowledge turns the result back into text for
 * comparison. Knowledge spreads as a flood from the player's units in UpdateReveal, and
 * SetDoorBlocking must run after a door changes so that its cells carry the right bit. Cell bits
 * and node blocking bits are separate, so several tests check both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/World/CellWord.h"
#include "tests/Game/Navigation/ShipFixture.h"

namespace qrn {
namespace fog_test {

// The bit in a node's blockingBits that stands for fog; the tests look for it being set by a reset
// and cleared on known ground.
constexpr std::uint32_t kFog = 8;
constexpr std::uint32_t kWall = 1 | cell::kSolid | cell::kStopsProjectiles;
// The wall word without the projectile bit. The flood passes such cells and stops at kWall, so the
// two differ in just the bit that matters here.
constexpr std::uint32_t kSolidOnly = 1 | cell::kSolid;
constexpr std::uint32_t kHole = 2 | cell::kSolid;

// The room is merged in with an or, so the word must not carry a room yet. Room 0 leaves it
// unchanged.
std::uint32_t InRoom(std::uint32_t word, std::uint32_t room)
{
    return word | (room << cell::kRoomShift);
}

// A picture cell: ' ' empty (room 0), '.' empty in room 1, ',' empty in room 2, 'U' empty in room 1
// under the player's unit, 'D' empty in room 1 under a closed door, 'W' wall, 'X' wall of room 2,
// 's' solid tile that lets projectiles through (room 1), 'H' hull hole.
std::uint32_t CellOf(char c)
{
    // Units and doors are not part of the cell word: 'U' and 'D' give the same word as '.', and
    // Build adds the unit or the door on top.
    switch (c) {
    case '.':
    case 'U':
    case 'D':
        return InRoom(0, 1);
    case ',':
        return InRoom(0, 2);
    case 'W':
        return kWall;
    case 'X':
        return InRoom(kWall, 2);
    case 's':
        return InRoom(kSolidOnly, 1);
    case 'H':
        return kHole;
    default:
        return 0;
    }
}

// What is known of each cell: 'x' exterior, 'r' revealed, '-' hidden.
std::vector<std::string> Knowledge(const TileMapLayer& layer)
{
    std::vector<std::string> rows;
    for (std::int32_t y = 0; y < layer.Height; ++y) {
        std::string row;
        for (std::int32_t x = 0; x < layer.Width; ++x) {
            const std::uint32_t word = layer.GetCell(x, y);
            // Exterior is tested first, so a cell that is both exterior and revealed reads as 'x'.
            row += (word & cell::kOutside) != 0 ? 'x' : (word & cell::kRevealed) != 0 ? 'r' : '-';
        }
        rows.push_back(row);
    }
    return rows;
}

// Keeps the door of the ship built last, so tests can open it or pass it to the simulator. It
// stays null when the picture has no 'D'.
class FogTest : public test::ShipFixture
{
protected:
    // The ship of the picture at the world origin, with rooms 0, 1 and 2 over the cells they hold,
    // a door over the 'D' cells (closed) and a unit of the player's faction on 'U'.
    TileMap& Build(const std::vector<std::string>& picture, bool noFogRoom2)
    {
        // The width comes from the first row and every row is read that far, so a picture needs at
        // least one row and rows of equal length.
        const auto height = static_cast<std::int32_t>(picture.size());
        const auto width = static_cast<std::int32_t>(picture[0].size());
        TileMap& map = AddShip(width, height, {0.0f, 0.0f}, [&](int x, int y) { return CellOf(picture[y][x]); });
        map.Rooms.resize(3);
        map.Rooms[0].Cells = {0, 0, width, height};
        for (std::int32_t room = 1; room < 3; ++room) {
            // The extents start inverted. A room without cells keeps them and gets a negative
            // size: in a picture 5 wide, minX 5 and maxX -1 give a width of -5.
            std::int32_t minX = width, minY = height, maxX = -1, maxY = -1;
            for (std::int32_t y = 0; y < height; ++y) {
                for (std::int32_t x = 0; x < width; ++x) {
                    if (cell::RoomOf(map.GetActiveLayer().GetCell(x, y)) != room)
                        continue;
                    minX = std::min(minX, x), minY = std::min(minY, y);
                    maxX = std::max(maxX, x), maxY = std::max(maxY, y);
                }
            }
            map.Rooms[room].Index = room;
            map.Rooms[room].Cells = {minX, minY, maxX - minX + 1, maxY - minY + 1};
        }
        map.Rooms[2].NoFogOfWar = noFogRoom2;
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                const fpVector2 corner{static_cast<float>(x) * kTileWidthUnits,
                                       static_cast<float>(y) * kTileHeightUnits};
                if (picture[y][x] == 'U')
                    AddUnit("cowbots", corner + fpVector2(60.0f, 30.0f), map.id);
                // The scan runs row by row, so the first 'D' is the top of its column and the door
                // covers the run below it. Later 'D' cells are skipped because door is set, which
                // allows one door per ship and means door must be null before another ship is
                // built.
                if (picture[y][x] == 'D' && door == nullptr) {
                    std::int32_t rows = 0;
                    while (y + rows < height && picture[y + rows][x] == 'D')
                        ++rows;
                    door = &AddDoor(map, {corner.x, corner.y, kTileWidthUnits, kTileHeightUnits * rows}, false, false);
                }
            }
        }
        return map;
    }

    Door* door = nullptr;
};

// One picture with its switches and the expected knowledge. The switches are the door bit taken
// out of the blocking mask, room 2 without fog, and the door opened between two reveal steps.
struct FloodCase
{
    const char* name;
    std::vector<std::string> picture;
    bool dropDoorMask = false;
    bool noFogRoom2 = false;
    bool openDoorAfterFirstStep = false;
    std::vector<std::string> expected;
};

TEST_F(FogTest, FloodFromUnitsThroughTheShip)
{
    // The unit stands in column 3 and the door fills column 5 of both inner rows, so a closed door
    // leaves columns 2 to 4 known and its own cells hidden.
    const std::vector<std::string> twoRooms = {
        "          ", " WWWWWWWW ", " W.U.D..W ", " W...D..W ", " WWWWWWWW ",
    };
    // The same ship without a unit: opening the door queues its cells, but a queued cell may only
    // start a flood when something beside it is already known.
    const std::vector<std::string> twoRoomsNobody = {
        "          ", " WWWWWWWW ", " W...D..W ", " W...D..W ", " WWWWWWWW ",
    };
    const std::vector<std::string> bothRoomsKnown = {
        "xxxxxxxxxx", "x--------x", "x-rrrrrr-x", "x-rrrrrr-x", "x--------x",
    };
    // Room numbers do not stop the flood. In the last picture the blank in column 5 belongs to
    // room 0 and the unit beside it stands in room 1, yet both end up revealed. The blanks in
    // columns 2 and 3 are shut in by walls, so they are neither reached by the flood nor counted
    // as exterior.
    const FloodCase cases[] = {
        {"a closed door stops the flood",
         twoRooms,
         false,
         false,
         false,
         {
             "xxxxxxxxxx",
             "x--------x",
             "x-rrr----x",
             "x-rrr----x",
             "x--------x",
         }},
        {"opening it lets the flood on in the next step", twoRooms, false, false, true, bothRoomsKnown},
        {"an opened door with nothing seen beside it stays hidden",
         twoRoomsNobody,
         false,
         false,
         true,
         {
             "xxxxxxxxxx",
             "x--------x",
             "x--------x",
             "x--------x",
             "x--------x",
         }},
        {"with the door bit out of the mask closed doors pass the flood", twoRooms, true, false, false, bothRoomsKnown},
        {"solid tiles that let projectiles through pass the flood",
         {
             "          ",
             " WWWWWWWW ",
             " WU.s...W ",
             " W..s...W ",
             " WWWWWWWW ",
         },
         false,
         false,
         false,
         bothRoomsKnown},
        {"a hull hole and a room without fog are known from the start, but for masked cells",
         {
             "          ",
             " WWWHWWWW ",
             " W..W,,,W ",
             " W..W,X,W ",
             " WWWWWWWW ",
         },
         false,
         true,
         false,
         {
             "xxxxxxxxxx",
             "x---r----x",
             "x----rrr-x",
             "x----r-r-x",
             "x--------x",
         }},
        {"empty cells enclosed by the hull are not exterior",
         {
             "           ",
             " WWWWWWWWW ",
             " W  W U..W ",
             " W  W ...W ",
             " WWWWWWWWW ",
         },
         false,
         false,
         false,
         {
             "xxxxxxxxxxx",
             "x---------x",
             "x----rrrr-x",
             "x----rrrr-x",
             "x---------x",
         }},
    };
    for (const FloodCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Build only creates a door while this is null, so the door of the previous case has to be
        // forgotten first.
        door = nullptr;
        TileMap& map = Build(c.picture, c.noFogRoom2);
        if (c.dropDoorMask)
            map.RoomBlockMask &= ~cell::kClosedDoor;
        // Marks the exterior and what is known from the start. The blocking mask is changed before
        // this, so that the whole case runs with one mask.
        map.InitializeReveal();
        if (door != nullptr)
            simulator->SetDoorBlocking(*door);
        simulator->UpdateReveal();
        if (c.openDoorAfterFirstStep) {
            ASSERT_NE(door, nullptr);
            // Changing the door alone does not touch the cells; the call after it clears their
            // closed bit and queues them for the next reveal step.
            door->interaction.Active = true;
            simulator->SetDoorBlocking(*door);
            EXPECT_EQ(map.GetActiveLayer().GetCell(5, 2) & cell::kClosedDoor, 0u);
            simulator->UpdateReveal();
        }
        EXPECT_EQ(Knowledge(map.GetActiveLayer()), c.expected);
        // Next case on a fresh ship.
        for (const auto& [id, actor] : world.registry.Actors())
            actor->faction = mapped_const_string_ref::InternString("gone");
        // Only the map is taken out. The units stay registered, which is why their faction was
        // changed above: they must not count as the player's in the next case.
        world.registry.Unregister(map);
    }
}

// The closed bit must sit on exactly the cells the door covers, here (2, 1) and (2, 2), and on no
// neighbour.
TEST_F(FogTest, ClosedDoorCellsFollowTheDoor)
{
    TileMap& map = Build({"     ", " .D. ", " .D. ", "     "}, false);
    ASSERT_NE(door, nullptr);
    simulator->SetDoorBlocking(*door);
    const TileMapLayer& layer = map.GetActiveLayer();
    for (std::int32_t y = 0; y < 4; ++y) {
        for (std::int32_t x = 0; x < 5; ++x)
            EXPECT_EQ((layer.GetCell(x, y) & cell::kClosedDoor) != 0, x == 2 && (y == 1 || y == 2)) << x << "," << y;
    }
    // Closing a door queues nothing, since it cannot make anything known; opening it queues every
    // cell it covered, from top to bottom.
    EXPECT_TRUE(map.RevealQueue.empty());
    door->interaction.Active = true;
    simulator->SetDoorBlocking(*door);
    EXPECT_EQ(layer.GetCell(2, 1) & cell::kClosedDoor, 0u);
    EXPECT_EQ(map.RevealQueue, std::vector<iVector2>({{2, 1}, {2, 2}}));

    // A door of a map that is not in the World changes nothing.
    door->ownerMapId = Entity::ID(9999);
    // Closing would set the bit again if the map were found, so the bit staying clear shows that
    // the call did nothing.
    door->interaction.Active = false;
    simulator->SetDoorBlocking(*door);
    EXPECT_EQ(layer.GetCell(2, 1) & cell::kClosedDoor, 0u);
}

TEST_F(FogTest, RevealReportsChangesAndHandsRevealedUnitsOn)
{
    TileMap& map = Build({"     ", " WWW ", " W.W ", " W.W ", " WWW "}, false);
    map.InitializeReveal();
    // Lies one cell below the units added later, so its fog can only go once the flood has moved
    // on from the unit's own cell.
    GraphNode& standing = *map.SearchGraph.GetNode({2, 3});
    standing.flags = GraphNode::kFloor;
    standing.blockingBits = kFog;
    // These ids are handed on in order and the list is emptied even when no cell changes, so the
    // first update logs them without an alert or range refresh.
    world.revealedActorIds = {7, 8};

    // Nobody of the player's side aboard yet: nothing changes.
    simulator->UpdateReveal();
    EXPECT_EQ(calls, std::vector<std::string>({"reveal 7", "reveal 8"}));
    EXPECT_TRUE(world.revealedActorIds.empty());
    EXPECT_FALSE(map.RevealChanged);

    // A unit of another faction reveals nothing; one of the player's does, and the flood that
    // follows refreshes the fog, alerts and ranges once.
    calls.clear();
    AddUnit("pirates", {300.0f, 150.0f}, map.id);
    simulator->UpdateReveal();
    EXPECT_TRUE(calls.empty());
    // Placed on the same spot as the pirate, at column 2 and row 2, so faction is the only
    // difference between the two updates.
    AddUnit("cowbots", {300.0f, 150.0f}, map.id);
    simulator->UpdateReveal();
    EXPECT_EQ(calls, std::vector<std::string>({"alert", "range"}));
    EXPECT_TRUE(map.RevealChanged);
    EXPECT_NE(map.GetActiveLayer().GetCell(2, 3) & cell::kRevealed, 0u);
    EXPECT_EQ(standing.blockingBits, 0u);
}

// Three by two cells measure 360 by 120 units. The left and top edges belong to the ship, the
// right and bottom ones do not: x 360 and y 120 would be column 3 and row 2, outside the grid. The
// unit at (0, 0) is aboard and its flood reaches all six cells.
TEST_F(FogTest, AUnitOnTheRightOrBottomEdgeOfAShipIsNotAboard)
{
    TileMap& map = Build({"...", "..."}, false);
    AddUnit("cowbots", {360.0f, 60.0f}, map.id);
    AddUnit("cowbots", {180.0f, 120.0f}, map.id);
    simulator->UpdateReveal();
    EXPECT_EQ(Knowledge(map.GetActiveLayer()), std::vector<std::string>({"---", "---"}));
    AddUnit("cowbots", {0.0f, 0.0f}, map.id);
    simulator->UpdateReveal();
    EXPECT_EQ(Knowledge(map.GetActiveLayer()), std::vector<std::string>({"rrr", "rrr"}));
}

// A single known cell, given as an offset from the node, and whether the node loses its fog
// because of it.
struct NodeFogCase
{
    iVector2 known; // relative to the node
    bool exterior;
    bool fogCleared;
};

TEST_F(FogTest, AStandableNodeLosesItsFogOnlyUnderOrOnKnownGround)
{
    // Known ground clears the fog when it is the node's own cell, the one below or one of the
    // three above. Cells to the side, diagonally below or two above do not. Exterior cells follow
    // the same rule as revealed ones.
    const NodeFogCase cases[] = {
        {{0, 0}, false, true},  {{0, -1}, false, true},  {{-1, -1}, false, true}, {{1, -1}, false, true},
        {{0, 1}, false, true},  {{-1, 0}, false, false}, {{1, 0}, false, false},  {{-1, 1}, false, false},
        {{1, 1}, false, false}, {{0, -2}, false, false}, {{0, -1}, true, true},   {{1, 0}, true, false},
    };
    TileMap& map = AddShip(5, 5, {0.0f, 0.0f});
    TileMapLayer& layer = map.GetActiveLayer();
    GraphNode& node = *map.SearchGraph.GetNode({2, 2});
    GraphNode& air = *map.SearchGraph.GetNode({2, 1});
    for (const NodeFogCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.known.x << "," << c.known.y << (c.exterior ? " exterior" : ""));
        for (std::int32_t y = 0; y < 5; ++y) {
            for (std::int32_t x = 0; x < 5; ++x)
                layer.CellAt(x, y) = 0;
        }
        layer.CellAt(2 + c.known.x, 2 + c.known.y) = c.exterior ? cell::kOutside : cell::kRevealed;
        node.flags = GraphNode::kFloor;
        // The extra 16 is there to show that only the fog bit is removed and other blocking bits
        // survive.
        node.blockingBits = kFog | 16;
        air.flags = GraphNode::kAir;
        air.blockingBits = kFog;
        map.UpdateNodeFog();
        EXPECT_EQ(node.blockingBits, c.fogCleared ? 16u : kFog | 16u);
        // The air node sits at (2, 1), so the case (0, -1) makes its own cell known, and it still
        // keeps its fog: only standable nodes are updated.
        EXPECT_EQ(air.blockingBits, kFog);
    }
}

TEST_F(FogTest, ResetFogHidesRoomsAgainButNeverRoomZeroOrRoomsWithoutFog)
{
    // Columns 0 and 1 are room 0, columns 2 to 4 room 1 and columns 5 and 6 room 2, which has no
    // fog. Only the middle three may be hidden again.
    TileMap& map = Build({"  ...,,", "  ...,,"}, true);
    TileMapLayer& layer = map.GetActiveLayer();
    for (std::int32_t y = 0; y < 2; ++y) {
        for (std::int32_t x = 0; x < 7; ++x) {
            // Everything is made known first, so each hidden cell below is the work of the reset.
            layer.CellAt(x, y) |= cell::kRevealed;
            GraphNode& node = *map.SearchGraph.GetNode({x, y});
            node.flags = y == 1 ? GraphNode::kFloor : GraphNode::kAir;
        }
    }
    Actor& ally = AddUnit("cowbots", {60.0f, 30.0f}, map.id);
    Actor& enemy = AddUnit("pirates", {60.0f, 30.0f}, map.id);
    ally.seenByPlayer = true;
    enemy.seenByPlayer = true;
    world.turnOrder = {1, 2};

    simulator->ResetFog();
    EXPECT_EQ(Knowledge(layer), std::vector<std::string>({"rr---rr", "rr---rr"}));
    for (std::int32_t x = 0; x < 7; ++x) {
        const bool hidden = x >= 2 && x < 5;
        // Fog returns by the node's own room. The node at column 2 gets it back although the cell
        // diagonally above it, in room 0, is still known and would clear it in UpdateNodeFog. Air
        // nodes in the upper row get none.
        EXPECT_EQ(map.SearchGraph.GetNode({x, 1})->blockingBits, hidden ? kFog : 0u) << x;
        EXPECT_EQ(map.SearchGraph.GetNode({x, 0})->blockingBits, 0u) << x;
    }
    EXPECT_TRUE(ally.seenByPlayer);
    // Only units that are not on the player's side are forgotten; the ally in the same place stays
    // seen.
    EXPECT_FALSE(enemy.seenByPlayer);
    EXPECT_EQ(calls, std::vector<std::string>({"alert"}));
    EXPECT_TRUE(world.turnOrder.empty());
}

} // namespace fog_test
} // namespace qrn
