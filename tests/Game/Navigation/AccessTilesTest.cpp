#include <gtest/gtest.h>

#include <vector>

#include "tests/Game/Navigation/TileMapTestSupport.h"

namespace qrn {
namespace access_tiles_test {

class AccessTilesTest : public ::testing::Test, public test::TileMapFixture
{
protected:
    AccessTilesTest()
    {
        TileMap& map = AddMap(test::kLadderRows);
        AddLadder(map, 2, 6, 5);
        Build();
    }
};

TEST_F(AccessTilesTest, ADoorIsUsedFromWhereTheLinksOfItsOwnNodeLead)
{
    const Door& door = AddDoor(1, 1);
    std::vector<iVector2> expected;
    for (const Link& link : NodeAt(1, 1).links)
        expected.emplace_back(link.to->tileX, link.to->tileY);
    ASSERT_GE(expected.size(), 2u);
    EXPECT_EQ(door.GetAccessTiles(Simulator()), expected);
}

TEST_F(AccessTilesTest, AHatchIsUsedFromItsOwnCellAndFromBelowItsLadderNode)
{
    // The ladder node above the hatch is the top (2, 1), which also walks left and right and
    // reaches the air around it: only its links straight down count, the climb to the rung with
    // the exit and the air link into the shaft.
    const Door& hatch = AddDoor(2, 2, true);
    EXPECT_EQ(hatch.GetAccessTiles(Simulator()), (std::vector<iVector2>{{2, 2}, {2, 3}, {2, 2}}));
}

TEST_F(AccessTilesTest, AnObjectOffTheGraphHasNoAccessTiles)
{
    const Door& door = AddDoor(40, 1);
    EXPECT_TRUE(door.GetAccessTiles(Simulator()).empty());
}

} // namespace access_tiles_test
} // namespace qrn
