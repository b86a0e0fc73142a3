/*
 * Checks how LocomotionSimulator puts a unit at an arbitrary point: which graph node it takes, how
 * far it then has to fall, and which entity on the node it picks up. The fixture builds one small
 * room on top of the shared locomotion fixture, and the tests place or snap units by cell through
 * CellPoint. Placing moves the unit and sets its fall height, while snapping is checked for the
 * node it chooses. A fall left by placing is worked off by later UpdateUnit calls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/World/Ladder.h"
#include "tests/Game/Battle/LocomotionTestSupport.h"

namespace qrn::test {
namespace locomotion_placement_test {

// Column 0 starts outside the ship; the floor is row 2.
const std::vector<std::string> kRoomRows = {
    "x...", //
    "....", //
    "....", //
    "####", //
};

class LocomotionPlacementTest : public LocomotionTest
{
protected:
    // The base fixture is constructed first, so maps is ready here; the graph is built only after
    // the room is added, since NodeAt and AddUnit look nodes up in it.
    LocomotionPlacementTest() : map(maps.AddMap(kRoomRows)) { maps.Build(); }

    // A unit of the room's map.
    Actor& AddUnit(int x, int y, const char* faction, const std::function<void(ActorDefinition&)>& define = {})
    {
        Actor& unit = LocomotionTest::AddUnit(x, y, faction, define);
        unit.ownerMapId = map.id;
        return unit;
    }

    // Where a unit anchored at the middle of its feet stands in the cell.
    static fpVector2 CellPoint(int x, int y)
    {
        // The x is the middle of the column and the y is the bottom edge of the row, matching the
        // pivot (0.5, 1) that the base AddUnit gives. Cell (2, 0) gives 2.5 tile widths and 1 tile
        // height.
        return {(static_cast<float>(x) + 0.5f) * kTileWidthUnits, static_cast<float>(y + 1) * kTileHeightUnits};
    }

    TileMap& map;
};

TEST_F(LocomotionPlacementTest, PlacingFindsTheStandableNodeAndTheHeightToFall)
{
    struct Case
    {
        const char* name;
        iVector2 cell;
        bool flying;
        iVector2 node;
        float fallHeight;
    };
    // Fall height is counted in tiles: from row 0 to the standable row 2 is 2. A point inside the
    // floor resolves to the node above it with no fall, and a flying unit keeps the node in the
    // air.
    const Case cases[] = {
        {"on the floor", {2, 2}, false, {2, 2}, 0.0f},
        {"in the air above it", {2, 0}, false, {2, 2}, 2.0f},
        {"outside the ship, with no node under it", {0, 0}, false, {0, 2}, 2.0f},
        {"inside the solid floor", {1, 3}, false, {1, 2}, 0.0f},
        {"flying in the air", {3, 0}, true, {3, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        Actor& unit = AddUnit(3, 2, "royalists", [&](ActorDefinition& d) { d.IsFlying = c.flying; });
        // Stale fall height and link are set beforehand, so the checks below fail unless placing
        // overwrites both.
        unit.locomotion.fallHeight = 5.0f;
        unit.locomotion.link = {&maps.NodeAt(3, 2), 0};
        const fpVector2 point = CellPoint(c.cell.x, c.cell.y);
        locomotion->PlaceActor(unit, point);
        EXPECT_EQ(unit.GetPosition(), point) << c.name;
        EXPECT_EQ(unit.locomotion.node, &maps.NodeAt(c.node.x, c.node.y)) << c.name;
        EXPECT_EQ(unit.locomotion.fallHeight, c.fallHeight) << c.name;
        EXPECT_FALSE(unit.locomotion.IsOnLink()) << c.name;
        EXPECT_TRUE(locomotion->IsRangeDirty()) << c.name;
    }
}

TEST_F(LocomotionPlacementTest, AUnitPlacedWhereNoNodeIsKeepsItsNode)
{
    Actor& unit = AddUnit(2, 2, "royalists");
    GraphNode* before = unit.locomotion.node;
    ASSERT_NE(before, nullptr);
    locomotion->PlaceActor(unit, CellPoint(40, -30));
    EXPECT_EQ(unit.locomotion.node, before);
    // The position still changes although no node was found.
    EXPECT_EQ(unit.GetPosition(), CellPoint(40, -30));
    EXPECT_EQ(unit.locomotion.fallHeight, 0.0f);
}

TEST_F(LocomotionPlacementTest, APlacedUnitFallsToTheFloorAndLandsSoftly)
{
    Actor& unit = AddUnit(2, 2, "royalists");
    locomotion->PlaceActor(unit, CellPoint(1, 0));
    ASSERT_EQ(unit.locomotion.fallHeight, 2.0f);
    // Caps the fall at one simulated second, so a unit that never lands fails the checks instead
    // of looping forever.
    for (int frame = 0; frame < 60 && unit.locomotion.fallHeight > 0.0f; ++frame)
        locomotion->UpdateUnit(1.0f / 60.0f, unit);
    EXPECT_EQ(unit.locomotion.fallHeight, 0.0f);
    EXPECT_EQ(unit.GetPosition(), CellPoint(1, 2));
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"land_soft"});
}

TEST_F(LocomotionPlacementTest, SnappingTakesTheFirstStandableNodeAtOrBelowThePoint)
{
    Actor& unit = AddUnit(3, 2, "royalists");
    GraphNode* before = unit.locomotion.node;
    EXPECT_TRUE(locomotion->SnapToStandableNode(unit, CellPoint(1, 0)));
    EXPECT_EQ(unit.locomotion.node, &maps.NodeAt(1, 2));
    EXPECT_TRUE(locomotion->IsRangeDirty());
    // Off every map there is nothing to snap to.
    EXPECT_FALSE(locomotion->SnapToStandableNode(unit, CellPoint(1, 9)));
    // A failed snap leaves the earlier node in place.
    EXPECT_EQ(unit.locomotion.node, &maps.NodeAt(1, 2));
    // Moves only the position; the node is still (1, 2) until the snap below reads the unit's own
    // position and drops from row 1 to (3, 2).
    unit.SetPosition(CellPoint(3, 1));
    EXPECT_TRUE(locomotion->SnapActorToStandableNode(unit));
    EXPECT_EQ(unit.locomotion.node, before);
}

TEST_F(LocomotionPlacementTest, TheNodeEntityIsFoundAndDiscoveredByThePlayersUnits)
{
    auto made = std::make_unique<Ladder>();
    Ladder& ladder = maps.Add(std::move(made));
    GetWorld().nodeEntities[&maps.NodeAt(2, 2)] = ladder.id;

    // The enemy goes first because the ladder must still be undiscovered when it is checked.
    Actor& enemy = AddUnit(3, 2, "royalists");
    locomotion->PlaceActor(enemy, CellPoint(2, 2));
    EXPECT_EQ(enemy.locomotion.nodeEntityId, ladder.id);
    EXPECT_FALSE(ladder.discovered);

    Actor& crew = AddUnit(3, 2, "cowbots");
    locomotion->PlaceActor(crew, CellPoint(3, 2));
    EXPECT_FALSE(crew.locomotion.nodeEntityId.IsValid());
    locomotion->PlaceActor(crew, CellPoint(2, 2));
    EXPECT_EQ(crew.locomotion.nodeEntityId, ladder.id);
    EXPECT_TRUE(ladder.discovered);
}

} // namespace locomotion_placement_test
} // namespace qrn::test
