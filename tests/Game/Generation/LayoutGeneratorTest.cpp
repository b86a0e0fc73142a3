/*
 * Deals rooms from shuffled decks, hangs them on each other's portals in a small grid of blocks,
 * and compares the result with layouts worked out by hand or recorded. A layout test loads its
 * room templates first, because the settings refer to them by name, then runs the generator and
 * looks at the placed rooms, their parents, their joined portals and sometimes the grid cells. The
 * random generator is shared state. Several tests keep a copy of its starting state and compare
 * the used one with that copy advanced by a counted number of draws, so an added or dropped draw
 * fails even where the layout stays the same.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Game/Generation/LayoutGenerator.h"
#include "Game/Generation/ShuffleDeck.h"
#include "tests/Game/Generation/GenerationTestSupport.h"

namespace qrn {
namespace layout_generator_test {

using test::Advanced;
using test::LoadRoomTemplates;
using test::Names;
using test::RoomTemplateText;

// One block with portals 1 above, 2 left, 3 right, 4 below, all called "door".
std::string Cell(const std::string& name, const std::string& connect = "")
{
    // In the drawing a block takes four text columns and two text rows, with its portals on the
    // text between. All four portals get the same connect rule; with the empty default a door can
    // lead both in and out, which is how cells can follow each other along a route.
    return RoomTemplateText(
        name, {"   1", " 2 x 3", "   4"},
        {{"1", "door", connect}, {"2", "door", connect}, {"3", "door", connect}, {"4", "door", connect}});
}

std::string Filler()
{
    // The '0' sides have no portal entry, so nothing can hang on this room. No settings list in
    // these tests names it: having the template loaded is enough for filler rooms to appear.
    return RoomTemplateText("filler", {"", " 0 x 0"}, {});
}

// Outer 5 x 5 with the inner 3 x 3 at (1, 1); the start room goes to the inner area's left middle.
LevelGenerationSettings SmallSettings()
{
    // StartAlignment keeps its default here, and the tests that expect the start room at (1, 2)
    // depend on that. The one-block margin around the inner area is what turns inner (0, 1) into
    // grid (1, 2).
    LevelGenerationSettings settings;
    settings.OuterSize = {5, 5};
    settings.InnerSize = {3, 3};
    return settings;
}

std::vector<PlacedRoom> Generate(const LevelGenerationSettings& settings, Random& random)
{
    // The generator object is gone when this returns, so a test that also needs CellAt has to
    // build its own. The random generator is passed by reference so that the caller can see how
    // far it moved.
    std::vector<PlacedRoom> rooms;
    LayoutGenerator(settings, random).Generate(rooms);
    return rooms;
}

std::set<PortalMask> Ids(std::initializer_list<PortalMask> ids)
{
    // Portal ids are compared as bits, not as the digits of the drawing: a cell with portals 1 to
    // 4 reports 1, 2, 4 and 8.
    return std::set<PortalMask>(ids);
}

TEST(ShuffleDeck, WeightsFallTowardsTheEndOfThePool)
{
    // With four positions the first two weigh 1, the third 0.5 and the last 0. The zero at the end
    // is what keeps the item dealt last in one pass from opening the next, which the two tests
    // below rely on.
    const struct
    {
        std::int32_t Position;
        float Weight;
    } cases[] = {{0, 1.0f}, {1, 1.0f}, {2, 0.5f}, {3, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ShuffleOrder::GetWeight(c.Position, 4), c.Weight) << c.Position;
}

TEST(ShuffleDeck, TwoItemsKeepTheirOrderInEveryPass)
{
    // Position 1 of a two-item pool weighs 0, so a reshuffle always takes the front first.
    const Random start(11, 17);
    // A copy, so that the untouched start can still be advanced for the comparisons.
    Random random = start;
    ShuffleDeck<int> deck({10, 20}, random);
    // Building the deck already shuffles it, at one draw per item; the first pass then costs
    // nothing more.
    EXPECT_EQ(random, Advanced(start, 2));
    const int first = deck.Draw(random);
    const int second = deck.Draw(random);
    EXPECT_NE(first, second);
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(deck.Draw(random), first);
        EXPECT_EQ(deck.Draw(random), second);
    }
    // Three passes of two items cost six draws: two for building the deck and two for each of the
    // two reshuffles. The third pass is used up here but not yet reshuffled, since that waits for
    // the next Draw; reshuffling on the last item would give eight. The draws are spent even
    // though the weights leave only one possible order.
    EXPECT_EQ(random, Advanced(start, 2 + 2 + 2));
}

TEST(ShuffleDeck, ThreePassesEachHandOutEveryItemOnce)
{
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        const Random start(seed, seed * 7919u);
        Random random = start;
        ShuffleDeck<int> deck({0, 1, 2}, random);

        // A second generator from the same state runs the plain shuffle, which gives the order the
        // deck must start with. It has to be separate, or the count of draws at the end of the
        // loop would be off.
        Random copy = start;
        std::vector<int> shuffled = {0, 1, 2};
        Random::Shuffle(shuffled, copy);
        EXPECT_EQ(deck.Order().Order(), shuffled);

        std::vector<std::vector<int>> passes(3);
        for (std::vector<int>& pass : passes) {
            for (int i = 0; i < 3; ++i)
                pass.push_back(deck.Draw(random));
            // A set drops duplicates, so three draws that give all of 0, 1 and 2 prove that no
            // item came twice within the pass.
            EXPECT_EQ(std::set<int>(pass.begin(), pass.end()), (std::set<int>{0, 1, 2})) << seed;
        }
        EXPECT_EQ(passes[0], shuffled);
        // The last item of a pass weighs 0 at the front of the next one.
        EXPECT_NE(passes[1][0], passes[0][2]) << seed;
        // The same rule between the second and third pass, where the previous order comes from a
        // weighted reshuffle instead of the plain shuffle.
        EXPECT_NE(passes[2][0], passes[1][2]) << seed;
        EXPECT_EQ(random, Advanced(start, 3 + 3 + 3)) << seed;
    }
}

TEST(LayoutGenerator, StartRoomWithThePlayerShipDocked)
{
    LoadRoomTemplates({RoomTemplateText("start", {"", " 0 x 1"}, {{"1", "dock", "out"}}),
                       RoomTemplateText("player_ship", {"", " 1 x 0"}, {{"1", "dock", "in"}})});
    LevelGenerationSettings settings = SmallSettings();
    settings.StartRooms = Names({"start"});
    // The main route list must name something for any room to be built, as
    // NoMainRouteMeansNoRoomsAtAll shows. MainRouteCount is left alone, and the start stays the
    // only room.
    settings.MainRouteRooms = Names({"start"});
    const Random start(3, 5);
    Random random = start;
    LayoutGenerator generator(settings, random);
    std::vector<PlacedRoom> rooms;
    generator.Generate(rooms);

    // x = int((3 - 1) * 0 + 1), y = int((3 - 1) * 0.5 + 1); the ship hangs on its east portal.
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].templ, TableOf<RoomTemplate>().Find("start"));
    EXPECT_EQ(rooms[0].type, RoomType::MainRoute);
    EXPECT_EQ(rooms[0].index, 0);
    EXPECT_EQ(rooms[0].x, 1);
    EXPECT_EQ(rooms[0].y, 2);
    EXPECT_EQ(rooms[0].parent, -1);
    EXPECT_EQ(rooms[0].depth, 0);
    // The dock counts as joined and used although the ship is not in the list of rooms. The ship
    // only leaves its mark in the grid, as the reserved block at (2, 2).
    EXPECT_EQ(rooms[0].connected, Ids({1}));
    EXPECT_EQ(rooms[0].usedMask, 1u);
    // CellAt takes grid coordinates with the margin included and returns the index of the room in
    // that block, or one of the special values for reserved and empty blocks.
    EXPECT_EQ(generator.CellAt(1, 2), 0);
    EXPECT_EQ(generator.CellAt(2, 2), LayoutGenerator::kReserved);
    EXPECT_EQ(generator.CellAt(0, 2), LayoutGenerator::kEmpty);
    // Two deck shuffles of one name and two portal shuffles of one portal.
    EXPECT_EQ(random, Advanced(start, 4));
}

TEST(LayoutGenerator, EastOutAndWestInEndSideBySide)
{
    LoadRoomTemplates({RoomTemplateText("east_out", {"", " 0 x 1"}, {{"1", "door", "out"}}),
                       RoomTemplateText("west_in", {"", " 1 x 0"}, {{"1", "door", "in"}})});
    LevelGenerationSettings settings = SmallSettings();
    settings.StartRooms = Names({"east_out"});
    settings.MainRouteRooms = Names({"west_in"});
    settings.MainRouteCount = 1;
    const Random start(8, 9);
    Random random = start;
    const std::vector<PlacedRoom> rooms = Generate(settings, random);

    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[0].x, 1);
    EXPECT_EQ(rooms[0].y, 2);
    EXPECT_EQ(rooms[0].connected, Ids({1}));
    EXPECT_EQ(rooms[1].templ, TableOf<RoomTemplate>().Find("west_in"));
    EXPECT_EQ(rooms[1].x, 2);
    EXPECT_EQ(rooms[1].y, 2);
    EXPECT_EQ(rooms[1].parent, 0);
    EXPECT_EQ(rooms[1].depth, 1);
    EXPECT_EQ(rooms[1].connected, Ids({1}));
    // Two one-name decks and two one-portal rooms cost one draw each. Picking the room and the
    // door to hang it on takes no further draw.
    EXPECT_EQ(random, Advanced(start, 4));
}

TEST(LayoutGenerator, SideConnectionsJoinMeetingPortalsOfTheSameName)
{
    // Two rooms two blocks tall joined by their upper doors; their lower vents meet as well and
    // neither may lead in or out.
    LoadRoomTemplates(
        {RoomTemplateText("tall_a", {"", " 0 x 1", "", " 0 x 2"}, {{"1", "door", "out"}, {"2", "vent", "none"}}),
         RoomTemplateText("tall_b", {"", " 1 x 0", "", " 2 x 0"}, {{"1", "door", "in"}, {"2", "vent", "none"}})});
    // With chance 0 the vents stay apart and no draw is made for them, so the count is 1 + 1 + 2 +
    // 2 = 6. With chance 1 the pair is drawn for once, not once per room, which makes 7. In the
    // joined sets, 2 is the bit of the vent portal.
    const struct
    {
        float Chance;
        std::int32_t Steps;
        std::set<PortalMask> Joined;
    } cases[] = {
        {0.0f, 6, {1}},
        {1.0f, 7, {1, 2}},
    };
    for (const auto& c : cases) {
        LevelGenerationSettings settings = SmallSettings();
        settings.StartRooms = Names({"tall_a"});
        settings.MainRouteRooms = Names({"tall_b"});
        settings.MainRouteCount = 1;
        settings.SideConnectionChance = c.Chance;
        const Random start(21, 34);
        Random random = start;
        const std::vector<PlacedRoom> rooms = Generate(settings, random);
        ASSERT_EQ(rooms.size(), 2u);
        EXPECT_EQ(rooms[1].x, rooms[0].x + 1);
        EXPECT_EQ(rooms[1].y, rooms[0].y);
        EXPECT_EQ(rooms[0].connected, c.Joined) << c.Chance;
        EXPECT_EQ(rooms[1].connected, c.Joined) << c.Chance;
        // Deck shuffles 1 + 1, portal shuffles 2 + 2, then one draw per meeting pair.
        EXPECT_EQ(random, Advanced(start, c.Steps)) << c.Chance;
    }
}

TEST(LayoutGenerator, StartFailures)
{
    LoadRoomTemplates({Cell("cell")});
    const struct
    {
        const char* Label;
        std::vector<std::string> Start;
        // The first two numbers give a block counted from the corner of the inner area, not of the
        // whole grid.
        std::vector<std::array<std::int32_t, 4>> Reserved;
    } cases[] = {
        // (0, 1) of the inner area is the start room's aligned block.
        {"reserved under the start", {"cell"}, {{0, 1, 1, 1}}},
        {"no start names", {}, {}},
        {"start name without template", {"missing"}, {}},
    };
    for (const auto& c : cases) {
        LevelGenerationSettings settings = SmallSettings();
        settings.StartRooms = Names(c.Start);
        settings.MainRouteRooms = Names({"cell"});
        settings.MainRouteCount = 2;
        settings.ReservedAreas = c.Reserved;
        Random random;
        // All three causes end in the same message, so the label is what tells a failing case
        // apart. Reaching ADD_FAILURE means that the generator accepted settings it has to refuse.
        try {
            Generate(settings, random);
            ADD_FAILURE() << c.Label;
        } catch (const AssertReleaseError& error) {
            EXPECT_STREQ(error.what(), "Could not fit starting template into tile map.") << c.Label;
        }
    }
}

// An empty main route list gives an empty layout, not an exception, even though a valid start
// room, connectors, annexes and a filler template are all at hand. Compare StartFailures, where
// the route list is filled and a bad start throws.
TEST(LayoutGenerator, NoMainRouteMeansNoRoomsAtAll)
{
    LoadRoomTemplates({Cell("cell"), Filler()});
    LevelGenerationSettings settings = SmallSettings();
    settings.StartRooms = Names({"cell"});
    settings.ConnectorRooms = Names({"cell"});
    settings.ConnectorsCount = 3;
    settings.AnnexRooms = Names({"cell"});
    settings.AnnexesCount = 3;
    Random random;
    EXPECT_TRUE(Generate(settings, random).empty());
}

TEST(LayoutGenerator, ConnectorNeedsTwoNeighbouringRooms)
{
    LoadRoomTemplates({Cell("cell"), Cell("link")});
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        // Alone with the start room, a connector can only touch its parent.
        LevelGenerationSettings settings;
        // Outer and inner size are equal, so there is no margin and the whole grid is four blocks,
        // with the start room in the corner at (0, 0).
        settings.OuterSize = {2, 2};
        settings.InnerSize = {2, 2};
        settings.StartAlignment = {0.0f, 0.0f};
        settings.StartRooms = Names({"cell"});
        settings.MainRouteRooms = Names({"cell"});
        settings.ConnectorRooms = Names({"link"});
        settings.ConnectorsCount = 1;
        Random random(seed, 99);
        EXPECT_EQ(Generate(settings, random).size(), 1u) << seed;

        // Three rooms leave one free block, and it touches two of them.
        settings.MainRouteCount = 2;
        // The second run goes on from the state the first one left in the generator; it does not
        // start from the seed again.
        const std::vector<PlacedRoom> rooms = Generate(settings, random);
        ASSERT_EQ(rooms.size(), 4u) << seed;
        const PlacedRoom& link = rooms[3];
        EXPECT_EQ(link.type, RoomType::Connector);
        // Counts the rooms one step away, sideways or up and down. With rooms at (0, 0), (1, 0)
        // and (0, 1) the link is at (1, 1), and the distances 2, 1 and 1 give two. Any three
        // blocks of a 2 x 2 grid leave such a corner.
        std::int32_t touching = 0;
        for (std::size_t i = 0; i < 3; ++i)
            touching += std::abs(rooms[i].x - link.x) + std::abs(rooms[i].y - link.y) == 1 ? 1 : 0;
        EXPECT_EQ(touching, 2) << seed;
        // Hung on one and joined to the other by the side connection that follows its placement.
        EXPECT_EQ(link.connected.size(), 2u) << seed;
    }
}

TEST(LayoutGenerator, FillerTakesAReservedBlockBetweenRooms)
{
    // Blocks 0 and 2 of a three-block row; the middle one is reserved.
    LoadRoomTemplates({RoomTemplateText("ends", {"", " 0 x 0   0 x 0"}, {}), Filler()});
    LevelGenerationSettings settings;
    settings.OuterSize = {3, 1};
    settings.InnerSize = {3, 1};
    settings.StartRooms = Names({"ends"});
    settings.MainRouteRooms = Names({"ends"});
    // The reserved block lies inside the start room's outline but is not one of its blocks, so the
    // room still fits around it. In StartFailures the reserved block is the start room's own.
    settings.ReservedAreas = {{1, 0, 1, 1}};
    Random random;
    LayoutGenerator generator(settings, random);
    std::vector<PlacedRoom> rooms;
    generator.Generate(rooms);
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[1].type, RoomType::Filler);
    EXPECT_EQ(rooms[1].x, 1);
    EXPECT_EQ(rooms[1].y, 0);
    EXPECT_EQ(rooms[1].parent, -1);
    EXPECT_TRUE(rooms[1].connected.empty());
    // The filler's index replaces the reserved mark in the grid.
    EXPECT_EQ(generator.CellAt(1, 0), 1);
}

TEST(LayoutGenerator, FreeBiasInstanceIsTriedBeforeEveryRouteDraw)
{
    LoadRoomTemplates({RoomTemplateText("east_out", {"", " 0 x 1"}, {{"1", "door", "out"}}),
                       RoomTemplateText("through", {"", " 1 x 2"}, {{"1", "door", "in"}, {"2", "door", "out"}}),
                       RoomTemplateText("vault", {"", " 1 x 0"}, {{"1", "door", "in"}})});
    LevelGenerationSettings settings;
    settings.OuterSize = {6, 1};
    settings.InnerSize = {6, 1};
    settings.StartAlignment = {0.0f, 0.0f};
    settings.StartRooms = Names({"east_out"});
    settings.MainRouteRooms = Names({"through"});
    // Two route rooms are asked for but none is placed: the vault has no door leading on, and the
    // start's only door is taken. Running out of doors shortens the route without an error.
    settings.MainRouteCount = 2;
    settings.InstanceRooms = {{mapped_const_string_ref::Intern("vault"), {-1.0f, 2.0f}, 0}};
    Random random(5, 6);
    const std::vector<PlacedRoom> rooms = Generate(settings, random);
    // The instance is tried before every route draw; it takes the only free "out" door, that of the
    // latest room, and ends the row.
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[1].type, RoomType::Instance);
    EXPECT_EQ(rooms[1].parent, 0);
    EXPECT_EQ(rooms[1].x, 1);
    EXPECT_EQ(rooms[1].depth, 1);
}

TEST(LayoutGenerator, FreeBiasInstanceTakesTheFirstPlacementInItsParentsPortalOrder)
{
    LoadRoomTemplates({Cell("cell"), RoomTemplateText("vault", {"", " 1 x 0"}, {{"1", "door", "in"}})});
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        LevelGenerationSettings settings;
        settings.OuterSize = {3, 3};
        settings.InnerSize = {3, 3};
        settings.StartAlignment = {0.0f, 0.0f};
        settings.StartRooms = Names({"cell"});
        settings.MainRouteRooms = Names({"cell"});
        settings.MainRouteCount = 1;
        settings.InstanceRooms = {{mapped_const_string_ref::Intern("vault"), {-1.0f, 2.0f}, 0}};
        Random random(seed * 7u, seed + 13u);
        const std::vector<PlacedRoom> rooms = Generate(settings, random);
        // The route room that may follow the vault is not checked, so only the first two rooms are
        // required.
        ASSERT_GE(rooms.size(), 2u);
        ASSERT_EQ(rooms[1].type, RoomType::Instance);
        // From the start room at (0, 0) only its east door (3) and its floor door (4) lead to a free
        // block; whichever comes first in its portal order is the placement.
        iVector2 expected{-1, -1};
        for (const RoomTemplatePortal* portal : rooms[0].portalOrder) {
            if (portal->Mask == ParsePortalId('3') || portal->Mask == ParsePortalId('4')) {
                expected = portal->Start;
                break;
            }
        }
        EXPECT_EQ(iVector2(rooms[1].x, rooms[1].y), expected);
        EXPECT_EQ(rooms[1].parent, 0);
    }
}

// Checks that hold for every layout: the grid holds each room's blocks under its index, a hung room
// is one deeper than its parent and joined to it, fillers hang on nothing.
void ExpectConsistent(const LayoutGenerator& generator, const std::vector<PlacedRoom>& rooms)
{
    for (const PlacedRoom& room : rooms) {
        SCOPED_TRACE(room.index);
        // The position in the vector must equal the index, because parent and the grid cells refer
        // to rooms by that number.
        EXPECT_EQ(room.index, &room - rooms.data());
        for (std::int32_t by = 0; by < room.templ->Height; ++by) {
            for (std::int32_t bx = 0; bx < room.templ->Width; ++bx) {
                // Blocks that the template leaves out may belong to another room, as with the
                // filler inside the "ends" room, so they are skipped.
                if (room.templ->IsCell(bx, by)) {
                    EXPECT_EQ(generator.CellAt(room.x + bx, room.y + by), room.index);
                }
            }
        }
        // Start rooms and fillers have parent -1 and must not be looked up in the vector.
        if (room.parent >= 0) {
            const PlacedRoom& parent = rooms[static_cast<std::size_t>(room.parent)];
            EXPECT_EQ(room.depth, parent.depth + 1);
            EXPECT_FALSE(room.connected.empty());
            EXPECT_FALSE(parent.connected.empty());
        } else {
            EXPECT_EQ(room.depth, 0);
        }
        if (room.type == RoomType::Filler) {
            EXPECT_EQ(room.parent, -1);
            EXPECT_TRUE(room.connected.empty());
        }
        // Each joined portal must also be marked in usedMask. The reverse is not demanded here.
        for (const PortalMask id : room.connected)
            EXPECT_NE(room.usedMask & id, 0u);
    }
}

TEST(LayoutGenerator, RecordedRouteWithInstanceConnectorsAnnexesReservedAreaAndFillers)
{
    LoadRoomTemplates({Cell("cell"), Cell("link"), RoomTemplateText("vault", {"", " 1 x 0"}, {{"1", "door", "in"}}),
                       RoomTemplateText("nook", {"", " 1 x 0"}, {{"1", "door", "in"}}), Filler()});
    LevelGenerationSettings settings;
    settings.OuterSize = {8, 5};
    settings.InnerSize = {6, 3};
    settings.StartAlignment = {0.5f, 0.5f};
    // Inner block (3, 1) is grid block (4, 2), as the margin is one block on each side. In the
    // same way the start lands at int(5 * 0.5 + 1) = 3 and int(2 * 0.5 + 1) = 2.
    settings.ReservedAreas = {{3, 1, 1, 1}};
    settings.StartRooms = Names({"cell"});
    settings.MainRouteRooms = Names({"cell"});
    // The count leaves out the start room: the table below has six main route rooms, of which five
    // were added.
    settings.MainRouteCount = 5;
    settings.InstanceRooms = {{mapped_const_string_ref::Intern("vault"), {1.0f, 0.0f}, 2}};
    settings.ConnectorRooms = Names({"link"});
    settings.ConnectorsCount = 2;
    settings.AnnexRooms = Names({"nook"});
    settings.AnnexesCount = 2;
    settings.SideConnectionChance = 0.5f;
    // The product wraps around in 32 bits, which is well defined for unsigned numbers: the first
    // argument becomes 3041712678, the second is 243025. A change to this state, or to a setting
    // or template that shifts a draw, means recording both the table and the final state again.
    Random random(6u * 2654435761u, 6u * 40503u + 7u);
    LayoutGenerator generator(settings, random);
    std::vector<PlacedRoom> rooms;
    generator.Generate(rooms);
    // These rules hold for any layout, so they still tell a broken layout from one that merely
    // differs from the recording.
    ExpectConsistent(generator, rooms);

    // Recorded from this generator state; the reserved block (4, 2) lies between rooms and gets a
    // filler, and so does (4, 4) between the two lower rooms.
    const struct
    {
        const char* Template;
        RoomType Type;
        std::int32_t X, Y, Parent, Depth;
        std::set<PortalMask> Connected;
    } expected[] = {
        {"cell", RoomType::MainRoute, 3, 2, -1, 0, {2, 4, 8}},
        {"cell", RoomType::MainRoute, 4, 1, 0, 1, {1, 4, 8}},
        {"cell", RoomType::MainRoute, 5, 1, 1, 2, {1, 4, 8}},
        {"vault", RoomType::Instance, 6, 1, 2, 3, {1}},
        {"cell", RoomType::MainRoute, 5, 2, 2, 3, {1, 8}},
        {"cell", RoomType::MainRoute, 5, 3, 4, 4, {1, 2, 8}},
        {"cell", RoomType::MainRoute, 4, 3, 5, 5, {2, 4}},
        {"link", RoomType::Connector, 3, 1, 0, 1, {4, 8}},
        {"link", RoomType::Connector, 3, 3, 6, 6, {1, 4, 8}},
        {"nook", RoomType::Annex, 3, 4, 8, 7, {1}},
        {"nook", RoomType::Annex, 5, 4, 5, 5, {1}},
        {"filler", RoomType::Filler, 4, 2, -1, 0, {}},
        {"filler", RoomType::Filler, 4, 4, -1, 0, {}},
    };
    // Stops the test on a different count, as the loop would otherwise read past the end of the
    // table.
    ASSERT_EQ(rooms.size(), std::size(expected));
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(rooms[i].templ->Name.c_str(), expected[i].Template);
        EXPECT_EQ(rooms[i].type, expected[i].Type);
        EXPECT_EQ(rooms[i].x, expected[i].X);
        EXPECT_EQ(rooms[i].y, expected[i].Y);
        EXPECT_EQ(rooms[i].parent, expected[i].Parent);
        EXPECT_EQ(rooms[i].depth, expected[i].Depth);
        EXPECT_EQ(rooms[i].connected, expected[i].Connected);
    }
    // The final state also catches a change in the number of draws that happens to leave all the
    // rooms in place.
    EXPECT_EQ(random, Random(1059571297u, 1422732640u));
}

} // namespace layout_generator_test
} // namespace qrn
