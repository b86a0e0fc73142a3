/*
 * Checks how doors and units turn into blocking bits on graph nodes and kind bits on ladder links.
 * The tests draw a map as text rows, add objects, call Build, and then change an object's state
 * and ask the simulator to update. The state change alone does nothing to the graph; the bits
 * follow with UpdateObjectLinks, UpdateActorLinks or RebuildAll. In the expected values 0x01 is
 * closed, 0x02 locked, 0x08 fog, 0x10 an enemy unit and 0x100 a ladder rung without an exit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Game/Navigation/TileMapTestSupport.h"

namespace qrn {
namespace tile_map_blocking_test {

using test::LinkRow;
using Rows = std::vector<std::string>;

class TileMapBlockingTest : public ::testing::Test, public test::TileMapFixture
{
};

// A ledge over columns 0 and 1, stood on in row 1, above a floor stood on in row 4. Those cells
// start with the fog bit 0x08; the air cells start at 0.
const Rows kRoom = {
    "....", //
    "....", //
    "##..", //
    "....", //
    "....", //
    "####", //
    "WWWW", //
};

// Row 2 leaves a gap at column 2 for the ladder. With its foot in row 6 and length 5 it tops out
// in row 1, and the ledge beside (2, 3) gives it an exit there.
const Rows kLadder = {
    ".....", //
    ".....", //
    "##.##", //
    ".....", //
    "...##", //
    ".....", //
    ".....", //
    "#####", //
    "WWWWW", //
};

TEST(LinkDoorKindsTest, ClosedSetsTheFirstBitAndLockedTheSecondUnlessOpen)
{
    struct Case
    {
        bool open;
        bool unlocked;
        std::uint32_t before;
        std::uint32_t after;
    };
    // Open wins over locked: the fourth case clears both bits although the door is not unlocked.
    // The last one shows a stale locked bit being cleared, and bit 0x20 passes through untouched.
    const Case cases[] = {
        {false, false, 0x20, 0x23}, {false, true, 0x23, 0x21}, {true, true, 0x23, 0x20},
        {true, false, 0x23, 0x20},  {false, false, 0x00, 0x03}, {false, true, 0x02, 0x01},
    };
    auto definition = std::make_shared<GameObjectDefinition>();
    definition->SpecialType = SmartObjectType::Door;
    Door door(definition);
    for (const Case& c : cases) {
        door.interaction.Active = c.open;
        door.interaction.Enabled = c.unlocked;
        // SetDoorKinds changes its argument in place, so each case works on a copy.
        std::uint32_t kinds = c.before;
        Link::SetDoorKinds(kinds, door);
        EXPECT_EQ(kinds, c.after) << c.open << c.unlocked << " " << c.before;
    }
}

TEST_F(TileMapBlockingTest, ADoorMarksItsCellsClosedAndLockedUntilUnlockedAndOpened)
{
    AddMap(kRoom);
    Door& door = AddDoor(0, 1);
    Build();
    struct Step
    {
        const char* name;
        bool open;
        bool unlocked;
        std::uint32_t bits;
    };
    // The fog bit stays as it was.
    const Step steps[] = {{"closed and locked", false, false, 0x0b},
                          {"unlocked", false, true, 0x09},
                          {"opened", true, true, 0x08},
                          {"closed", false, true, 0x09},
                          {"locked", false, false, 0x0b}};
    // Read after Build, so that only the updates below are counted: each must raise it by exactly
    // one.
    int dirty = rangeDirtyCount;
    for (const Step& step : steps) {
        door.interaction.Active = step.open;
        door.interaction.Enabled = step.unlocked;
        Simulator().UpdateObjectLinks(door);
        EXPECT_EQ(NodeAt(0, 1).blockingBits, step.bits) << step.name;
        // Only the door's own cell.
        EXPECT_EQ(NodeAt(1, 1).blockingBits, 0x08u) << step.name;
        EXPECT_EQ(NodeAt(0, 0).blockingBits, 0u) << step.name;
        EXPECT_EQ(rangeDirtyCount, ++dirty) << step.name;
    }

    // A given node is the only one changed.
    door.interaction.Active = true;
    // The door is open now, yet its own cell (0, 1) keeps 0x0b from the last step, because only
    // the given node is updated.
    Simulator().UpdateObjectLinks(door, &NodeAt(1, 1));
    EXPECT_EQ(NodeAt(1, 1).blockingBits, 0x08u);
    EXPECT_EQ(NodeAt(0, 1).blockingBits, 0x0bu);
    // Still locked from the last step above, so closing it sets both bits: 0x08 + 0x03 = 0x0b.
    door.interaction.Active = false;
    Simulator().UpdateObjectLinks(door, &NodeAt(1, 1));
    EXPECT_EQ(NodeAt(1, 1).blockingBits, 0x0bu);
}

TEST_F(TileMapBlockingTest, ATallDoorMarksEveryCellItsBoundsCover)
{
    AddMap(kRoom);
    Door& door = AddDoor(2, 3);
    // Two cells tall from (2, 3), so it also covers (2, 4). The first is air and gets 0x03, the
    // second is fogged floor and gets 0x0b.
    door.boundsSize = {kTileWidthUnits, 2 * kTileHeightUnits};
    Build();
    Simulator().UpdateObjectLinks(door);
    EXPECT_EQ(NodeRows(*static_cast<TileMap*>(owned.front().get()), [](const GraphNode& n) { return n.blockingBits; }),
              (Rows{"00 00 00 00", "08 08 00 00", "00 00 00 00", "00 00 03 00", "08 08 0b 08", "00 00 00 00",
                    "00 00 00 00"}));
}

TEST_F(TileMapBlockingTest, AHatchClosesTheLadderLinksThroughItBothWays)
{
    TileMap& map = AddMap(kLadder);
    AddLadder(map, 2, 6, 5);
    Door& hatch = AddDoor(2, 2, true);
    Build();
    Simulator().UpdateObjectLinks(hatch);
    // Keeps the links whose third field, the link type, is 1 for a ladder. The fields before it
    // are the target tile, the one after it the kind bits.
    const auto ladderLinks = [&](int x, int y) {
        std::vector<LinkRow> links;
        for (const LinkRow& link : LinksAt(x, y)) {
            if (std::get<2>(link) == 1)
                links.push_back(link);
        }
        return links;
    };
    // The link between (2, 1) and (2, 3) passes through the hatch in row 2, so it gets 32 + 3 = 35
    // both ways. The link from (2, 3) down to (2, 6) does not and stays at 32.
    EXPECT_EQ(ladderLinks(2, 1), (std::vector<LinkRow>{{2, 3, 1, 35}}));
    EXPECT_EQ(ladderLinks(2, 3), (std::vector<LinkRow>{{2, 1, 1, 35}, {2, 6, 1, 32}}));
    // The hatch's own cell: a rung without an exit, now closed and locked too.
    EXPECT_EQ(NodeAt(2, 2).blockingBits, 0x103u);

    // Opening is enough to clear the locked bit as well; the rung's own 0x100 stays.
    hatch.interaction.Active = true;
    Simulator().UpdateObjectLinks(hatch);
    EXPECT_EQ(ladderLinks(2, 1), (std::vector<LinkRow>{{2, 3, 1, 32}}));
    EXPECT_EQ(ladderLinks(2, 3), (std::vector<LinkRow>{{2, 1, 1, 32}, {2, 6, 1, 32}}));
    EXPECT_EQ(NodeAt(2, 2).blockingBits, 0x100u);
}

TEST_F(TileMapBlockingTest, OtherObjectsAndObjectsOffTheMapsChangeNothing)
{
    AddMap(kRoom);
    auto definition = std::make_shared<GameObjectDefinition>();
    GameObject& crate = Add(std::make_unique<GameObject>(0, definition));
    // With cells of 120 x 60 units this is inside (0, 1), so the crate is passed over for not
    // being a door and not for its place.
    crate.position = {10.0f, 60.0f};
    Door& outside = AddDoor(9, 9);
    Build();
    const int dirty = rangeDirtyCount;
    Simulator().UpdateObjectLinks(crate);
    Simulator().UpdateObjectLinks(outside);
    EXPECT_EQ(NodeAt(0, 1).blockingBits, 0x08u);
    EXPECT_EQ(rangeDirtyCount, dirty);
}

TEST_F(TileMapBlockingTest, UnitsThatBlockPathsMarkTheirNodeForTheOtherFactionsTurn)
{
    AddMap(kRoom);
    world.factionOrder = {"cowbots", "vectrons"};
    // Index 0 makes it the cowbots' turn, so blocking vectrons count as enemies.
    world.factionIndex = 0;
    Actor& enemy = AddUnit(1, 4, "vectrons", true);
    AddUnit(2, 4, "cowbots", true);
    AddUnit(3, 4, "vectrons", false);
    Build();
    // The shift drops the closed, locked and fog bits, so an enemy's 0x10 reads as 1.
    const auto enemyBits = [&] {
        return std::vector<std::uint32_t>{NodeAt(1, 4).blockingBits >> 4, NodeAt(2, 4).blockingBits >> 4,
                                          NodeAt(3, 4).blockingBits >> 4};
    };
    // Build places no unit marks; they wait for UpdateActorLinks.
    EXPECT_EQ(enemyBits(), (std::vector<std::uint32_t>{0, 0, 0}));
    Simulator().UpdateActorLinks();
    EXPECT_EQ(enemyBits(), (std::vector<std::uint32_t>{1, 0, 0}));
    EXPECT_EQ(rangeDirtyCount, 2);

    // The turn passes: the other side's blocking unit stands in the way now.
    world.factionIndex = 1;
    // The marks still belong to the previous turn, so UpdateActorLinks has to run after each
    // change of faction. It also clears the old marks.
    EXPECT_EQ(enemyBits(), (std::vector<std::uint32_t>{1, 0, 0}));
    Simulator().UpdateActorLinks();
    EXPECT_EQ(enemyBits(), (std::vector<std::uint32_t>{0, 1, 0}));

    // A unit being removed frees its node whatever the turn.
    world.factionIndex = 0;
    enemy.destroyState = 1;
    Simulator().UpdateActorLinks();
    EXPECT_EQ(enemyBits(), (std::vector<std::uint32_t>{0, 0, 0}));
    EXPECT_EQ(NodeAt(1, 4).blockingBits, 0x08u);
}

TEST_F(TileMapBlockingTest, RebuildingAllLinksRestoresDoorBlocking)
{
    TileMap& map = AddMap(kLadder);
    AddLadder(map, 2, 6, 5);
    AddDoor(2, 2, true);
    Build();
    // No UpdateObjectLinks call here: the rebuild itself has to put the closed and locked bits
    // back on the node and the ladder links.
    Simulator().RebuildAll();
    // The ladder link comes third, behind the two walk links along row 1.
    EXPECT_EQ(LinksAt(2, 1)[2], (LinkRow{2, 3, 1, 35}));
    EXPECT_EQ(NodeAt(2, 2).blockingBits, 0x103u);
    // A second rebuild gives the same lists, not longer ones.
    const std::size_t count = NodeAt(2, 3).links.size();
    Simulator().RebuildAll();
    EXPECT_EQ(NodeAt(2, 3).links.size(), count);
}

} // namespace tile_map_blocking_test
} // namespace qrn
