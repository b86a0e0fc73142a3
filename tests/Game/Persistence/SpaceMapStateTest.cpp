// The territory graph's lookups.
#include "Game/Persistence/SpaceMapState.h"

#include <gtest/gtest.h>

namespace qrn {
namespace {

TEST(SpaceMapState, LooksUpNodesAndEdges)
{
    // An empty map answers lookups with null, even for id 0.
    SpaceMapState map;
    EXPECT_EQ(map.FindNodeByName("harbour"), nullptr);
    EXPECT_EQ(map.FindNodeById(0), nullptr);
    // Ids 4 and 9 share a name, and the edges form a ring.
    map.Assign("tolva_reach", {{4, "harbour", "", {}}, {7, "outpost", "cowbot_outpost", {}}, {9, "harbour", "", {}}},
               {{4, 7}, {7, 9}, {9, 4}});

    EXPECT_EQ(map.GetTerritoryName(), "tolva_reach");
    // The first node of that name in file order.
    ASSERT_NE(map.FindNodeByName("harbour"), nullptr);
    EXPECT_EQ(map.FindNodeByName("harbour")->id, 4);
    // Names are matched with case.
    EXPECT_EQ(map.FindNodeByName("Harbour"), nullptr);
    ASSERT_NE(map.FindNodeById(7), nullptr);
    EXPECT_EQ(map.FindNodeById(7)->encounter, "cowbot_outpost");
    EXPECT_EQ(map.FindNodeById(5), nullptr);

    // Node 9 ends the edge {7, 9} and starts {9, 4}. Both are returned, in the order given to
    // Assign and with their direction kept.
    const std::vector<SpaceMapEdge> edges = map.CollectEdges(9);
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(edges[0].first, 7);
    EXPECT_EQ(edges[1].first, 9);
    EXPECT_TRUE(map.CollectEdges(5).empty());

    map.Clear();
    // Clear drops the nodes as well as the name.
    EXPECT_EQ(map.FindNodeById(7), nullptr);
    EXPECT_TRUE(map.GetTerritoryName().empty());
}

} // namespace
} // namespace qrn
