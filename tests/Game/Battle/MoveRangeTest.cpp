#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/Game/Battle/MoveRangeTestSupport.h"

namespace qrn {
namespace move_range_test {

using Rows = std::vector<std::string>;

// A floor in row 1 sixteen cells long under open air. The map's bottom row is a floor of its
// own, which the solid row between keeps apart.
const Rows kCorridor = {
    "................", //
    "................", //
    "################", //
    "WWWWWWWWWWWWWWWW", //
};

class MoveRangeTest : public ::testing::Test, public test::MoveRangeFixture
{
protected:
    // The corridor with its graph; units and objects come after.
    void BuildCorridor()
    {
        AddMap(kCorridor);
        Build();
    }

    std::vector<iVector2> RangeCells()
    {
        std::vector<iVector2> cells;
        Range().AppendTiles(cells);
        std::sort(cells.begin(), cells.end(),
                  [](const iVector2& a, const iVector2& b) { return std::pair(a.y, a.x) < std::pair(b.y, b.x); });
        return cells;
    }

    // The floor cells of row 1 from the first column to the last, both included.
    static std::vector<iVector2> Floor(int first, int last)
    {
        std::vector<iVector2> cells;
        for (int x = first; x <= last; ++x)
            cells.emplace_back(x, 1);
        return cells;
    }
};

TEST_F(MoveRangeTest, WalkAndRunBudgetsSpanTheRangeAndRunFlagsMarkWhatNeedsTheActionPoint)
{
    struct Case
    {
        const char* name;
        float movement;
        std::int32_t actionPoints;
        bool runDisabled;
        float budget;
        // Cells farther than this from the start need the action point (-1: every cell does).
        int walkReach;
    };
    const Case cases[] = {
        {"movement and an action point", 4.0f, 1, false, 10.0f, 4},
        {"run disabled", 4.0f, 1, true, 4.0f, 4},
        {"no action point", 4.0f, 0, false, 4.0f, 4},
        {"nothing left", 0.0f, 0, false, 0.0f, 0},
        {"only the action point", 0.0f, 1, false, 6.0f, -1},
    };
    BuildCorridor();
    Actor& unit = AddWalker(2, 1, "crew");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unit.movementLeft = c.movement;
        unit.actionPoints = c.actionPoints;
        world.suppressedActions.clear();
        if (c.runDisabled)
            world.suppressedActions.insert(mapped_const_string_ref::Intern("run"));
        locomotion->MarkRangeDirty();
        locomotion->ComputeMoveRange(unit);
        EXPECT_FALSE(locomotion->IsRangeDirty());
        EXPECT_EQ(Range().GetRequest().costBudget, c.budget);
        EXPECT_EQ(Range().GetRequest().start, iVector2(2, 1));
        const int reach = static_cast<int>(c.budget);
        EXPECT_EQ(RangeCells(), Floor(std::max(0, 2 - reach), 2 + reach));
        for (const PathTreeEntry* entry : Range().GetEntries()) {
            const int distance = std::abs(entry->node->tileX - 2);
            const bool run = c.budget != 0.0f && distance > c.walkReach;
            EXPECT_EQ((entry->flags & 8) != 0, run) << entry->node->tileX;
        }
    }
}

TEST_F(MoveRangeTest, AnUnchangedRequestKeepsTheRangeAndRaisesNoEvent)
{
    BuildCorridor();
    Actor& unit = AddWalker(2, 1, "crew");
    locomotion->ComputeMoveRange(unit);
    ASSERT_EQ(rangeChanges, 1);
    const PathTree* first = world.pathTree.get();

    locomotion->ComputeMoveRange(unit);
    EXPECT_EQ(rangeChanges, 1);
    EXPECT_EQ(world.pathTree.get(), first);

    // Placement marks the range dirty: the same request is searched again.
    locomotion->MarkRangeDirty();
    locomotion->ComputeMoveRange(unit);
    EXPECT_EQ(rangeChanges, 2);
    EXPECT_NE(world.pathTree.get(), first);

    unit.movementLeft = 3.0f;
    locomotion->ComputeMoveRange(unit);
    EXPECT_EQ(rangeChanges, 3);
    EXPECT_EQ(Range().GetRequest().costBudget, 9.0f);
}

TEST_F(MoveRangeTest, AUnitOffTheGraphGetsNoRange)
{
    BuildCorridor();
    Actor& unit = AddWalker(2, 1, "crew");
    unit.SetPosition(test::CellFoot(40, 1));
    locomotion->ComputeMoveRange(unit);
    EXPECT_EQ(world.pathTree, nullptr);
    EXPECT_EQ(rangeChanges, 0);
}

TEST_F(MoveRangeTest, OccupiedEnemyAndDeadEndFlags)
{
    BuildCorridor();
    Actor& unit = AddWalker(4, 1, "crew", 4.0f, 0);
    // Two friends at the left end of the range, one to the right; an enemy at the right end.
    AddWalker(0, 1, "crew");
    AddWalker(1, 1, "crew");
    AddWalker(6, 1, "crew");
    AddWalker(8, 1, "cowbots");
    locomotion->ComputeMoveRange(unit);
    ASSERT_EQ(RangeCells(), Floor(0, 8));
    // The start is held by the unit itself and is never a dead end. The friend at 1 leads on only
    // to the friend at 0, which is a dead end itself, so both are.
    const std::vector<std::int32_t> flags = {0x12, 0x12, 0, 0, 0x02, 0, 0x02, 0x20, 0x12};
    for (int x = 0; x <= 8; ++x)
        EXPECT_EQ(FlagsAt(x, 1), flags[static_cast<std::size_t>(x)]) << x;
}

TEST_F(MoveRangeTest, AUnitWalkingIntoACellOccupiesItAndLeavesTheCellItStandsOn)
{
    BuildCorridor();
    Actor& unit = AddWalker(4, 1, "crew", 4.0f, 0);
    Actor& walker = AddWalker(6, 1, "crew");
    // The walker heads for cell 7: its path's first point.
    walker.locomotion.path.points.push_back({&NodeAt(7, 1)});
    walker.locomotion.path.links.push_back(Graph::GetLinkHandle(NodeAt(6, 1).links.front()));
    locomotion->ComputeMoveRange(unit);
    EXPECT_EQ(FlagsAt(6, 1), 0);
    EXPECT_EQ(FlagsAt(7, 1), 0x02);
}

// A floor in row 3 whose left wall stops projectiles in rows 2 and 3, with open space above.
const Rows kCoverRoom = {
    ".......", //
    ".......", //
    "W......", //
    "W......", //
    "#######", //
};

TEST_F(MoveRangeTest, ACoverObjectOnTheRightAndAWallOnTheLeftCoverBothSides)
{
    AddMap(kCoverRoom);
    Build();
    GameObject& cover = AddObject(SmartObjectType::Cover, 2, 3, CollisionType::CoverHard);
    Actor& unit = AddWalker(1, 3, "crew");
    locomotion->ComputeMoveRange(unit);
    const PathTreeEntry* entry = EntryAt(1, 3);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->coverSides, 3);
    EXPECT_EQ(entry->rightCoverId, cover.id.value);
    EXPECT_EQ(entry->leftCoverId, 0u);
    // The cover object holds its cell like a unit.
    EXPECT_EQ(FlagsAt(2, 3) & 0x02, 0x02);

    Entity::ID right;
    Entity::ID left;
    EXPECT_EQ(locomotion->GetCoverSidesAt({1, 3}, right, left, 2), 3);
    EXPECT_EQ(right, cover.id);
    EXPECT_FALSE(left.IsValid());

    // Asked for one side, the probe answers that side alone and leaves the other's id as it was.
    const Entity::ID untouched(12345u);
    Entity::ID rightOnly = untouched;
    Entity::ID leftOnly = untouched;
    EXPECT_EQ(locomotion->GetCoverSidesAt({1, 3}, rightOnly, leftOnly, 2, 1), 1);
    EXPECT_EQ(rightOnly, cover.id);
    EXPECT_EQ(leftOnly, untouched);
    rightOnly = untouched;
    EXPECT_EQ(locomotion->GetCoverSidesAt({1, 3}, rightOnly, leftOnly, 2, 2), 2);
    EXPECT_EQ(rightOnly, untouched);
    EXPECT_EQ(leftOnly, untouched);
}

TEST_F(MoveRangeTest, AWallCoversOnlyWithTheThirdRowAboveOpen)
{
    // Two walls two rows high; the one in column 4 goes on up to row 0.
    AddMap({
        "....W..", //
        ".......", //
        "W...W..", //
        "W...W..", //
        "#######", //
    });
    Build();
    Entity::ID right;
    Entity::ID left;
    EXPECT_EQ(locomotion->GetCoverSidesAt({1, 3}, right, left, 2), 2);
    EXPECT_EQ(locomotion->GetCoverSidesAt({5, 3}, right, left, 2), 0);
    EXPECT_FALSE(right.IsValid());
    EXPECT_FALSE(left.IsValid());
    EXPECT_TRUE(locomotion->HasWallCover(0, 3));
    EXPECT_FALSE(locomotion->HasWallCover(4, 3));
    // The wall's upper row alone is not enough.
    EXPECT_FALSE(locomotion->HasWallCover(0, 2));
}

TEST_F(MoveRangeTest, OneSidedAndPopUpCoversCountByFacingAndLevel)
{
    AddMap({".......", ".......", "#######"});
    Build();
    GameObject& object = AddObject(SmartObjectType::CoverSingle, 3, 1, CollisionType::CoverSoft);
    const auto sides = [&](int x, std::int32_t level, Entity::ID& id) {
        Entity::ID right;
        Entity::ID left;
        const std::int32_t found = locomotion->GetCoverSidesAt({x, 1}, right, left, level);
        id = right.IsValid() ? right : left;
        return found;
    };
    Entity::ID id;
    // Facing left it shields the cell on its right only; facing right the one on its left.
    object.direction = {-1.0f, 0.0f};
    EXPECT_EQ(sides(4, 0, id), 2);
    EXPECT_EQ(id, object.id);
    EXPECT_EQ(sides(2, 0, id), 0);
    EXPECT_FALSE(id.IsValid());
    object.direction = {1.0f, 0.0f};
    EXPECT_EQ(sides(2, 0, id), 1);
    EXPECT_EQ(sides(4, 0, id), 0);

    GameObject& popup = AddObject(SmartObjectType::CoverPopup, 5, 1, CollisionType::CoverHard);
    struct Case
    {
        std::int32_t state;
        std::int32_t level;
        std::int32_t sides;
    };
    // Raised (0) it counts at every level; lowered, from its state on.
    for (const Case& c : {Case{0, 0, 1}, Case{1, 0, 0}, Case{1, 1, 1}, Case{3, 2, 0}, Case{3, 3, 1}}) {
        popup.objectState = c.state;
        EXPECT_EQ(sides(4, c.level, id) & 1, c.sides) << c.state << " " << c.level;
    }
    // An object of no cover kind shields nothing.
    AddObject(SmartObjectType::Loot, 1, 1, CollisionType::CoverHard);
    EXPECT_EQ(sides(0, 3, id), 0);
    EXPECT_EQ(sides(2, 3, id) & 2, 0);
}

TEST_F(MoveRangeTest, OnSlopesTheWallIsLookedForOneRowHigher)
{
    AddMap({
        ".......",  //
        ".......",  //
        "..W.W..",  //
        "..W.W.W",  //
        "./#.#\\W", //
        "#######",  //
    });
    Build();
    struct Case
    {
        int x;
        std::int32_t sides;
    };
    // The slope rising right finds the wall right of it a row up; the one rising left finds the
    // wall on its left a row up and the one on its right at its own row; the flat cell between
    // finds neither.
    for (const Case& c : {Case{1, 1}, Case{5, 3}, Case{3, 0}}) {
        Entity::ID right;
        Entity::ID left;
        EXPECT_EQ(locomotion->GetCoverSidesAt({c.x, 4}, right, left, 2), c.sides) << c.x;
    }
    // Air has no cover.
    Entity::ID right;
    Entity::ID left;
    EXPECT_EQ(locomotion->GetCoverSidesAt({3, 2}, right, left, 2), 0);
}

TEST_F(MoveRangeTest, UsableObjectsAndADoorInsideTheWalkRange)
{
    BuildCorridor();
    Actor& unit = AddWalker(2, 1, "crew", 4.0f, 0);
    Door& door = AddUsableDoor(4, 1, false);
    GameObject& console = AddObject(SmartObjectType::None, 1, 1, CollisionType::Interactable, true);
    usable.insert(console.id.value);
    GameObject& locked = AddObject(SmartObjectType::None, 0, 1, CollisionType::Interactable, true);
    locomotion->ComputeMoveRange(unit);
    ASSERT_EQ(RangeCells(), Floor(0, 6));

    // The door is used from its nearer side, the console from its own cell; the object the unit
    // cannot use is offered nowhere.
    for (int x = 0; x <= 6; ++x) {
        const PathTreeEntry* entry = EntryAt(x, 1);
        ASSERT_NE(entry, nullptr);
        std::vector<std::tuple<std::uint32_t, int, int>> offered;
        for (const TileInteraction& i : entry->interactables)
            offered.emplace_back(i.objectId, i.cellX, i.cellY);
        std::vector<std::tuple<std::uint32_t, int, int>> expected;
        if (x == 4)
            expected.emplace_back(door.id.value, 3, 1);
        if (x == 1)
            expected.emplace_back(console.id.value, 1, 1);
        EXPECT_EQ(offered, expected) << x;
    }
    EXPECT_TRUE(world.rangeDoorTiles.empty());
    const std::string asked = std::to_string(unit.id.value) + " " + std::to_string(locked.id.value) + " 11";
    EXPECT_NE(std::find(interactionTests.begin(), interactionTests.end(), asked), interactionTests.end());
}

TEST_F(MoveRangeTest, ALockedDoorBeyondTheWalkRangeIsUsedFromItsLastTile)
{
    BuildCorridor();
    Actor& unit = AddWalker(2, 1, "crew", 4.0f, 0);
    Door& door = AddUsableDoor(5, 1, true);
    locomotion->ComputeMoveRange(unit);
    ASSERT_EQ(RangeCells(), Floor(0, 4));
    const PathTreeEntry* last = EntryAt(4, 1);
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(last->interactables.size(), 1u);
    EXPECT_EQ(last->interactables[0].objectId, door.id.value);
    EXPECT_EQ(last->interactables[0].cellX, 4);
    // Inner tiles do not look beside themselves.
    EXPECT_TRUE(EntryAt(3, 1)->interactables.empty());
    EXPECT_EQ(world.rangeDoorTiles, (std::vector<iVector2>{{5, 1}}));

    // A recomputation starts the list afresh.
    door.interaction.Enabled = true;
    Simulator().UpdateObjectLinks(door);
    locomotion->MarkRangeDirty();
    locomotion->ComputeMoveRange(unit);
    EXPECT_TRUE(world.rangeDoorTiles.empty());
}

TEST_F(MoveRangeTest, ADoorReachedOnlyWithTheActionPointOrFromHeldTilesOccupiesItsCell)
{
    BuildCorridor();
    {
        SCOPED_TRACE("run access");
        Actor& unit = AddWalker(2, 1, "crew", 1.0f, 1);
        AddUsableDoor(5, 1, false);
        locomotion->ComputeMoveRange(unit);
        ASSERT_EQ(FlagsAt(4, 1) & 0x08, 0x08);
        EXPECT_EQ(FlagsAt(5, 1) & 0x02, 0x02);
        for (const PathTreeEntry* entry : Range().GetEntries())
            EXPECT_TRUE(entry->interactables.empty()) << entry->node->tileX;
        world.registry.Unregister(unit);
    }
    {
        SCOPED_TRACE("held access tiles");
        Actor& unit = AddWalker(10, 1, "crew", 4.0f, 0);
        AddUsableDoor(12, 1, false);
        AddWalker(11, 1, "crew");
        AddWalker(13, 1, "crew");
        locomotion->ComputeMoveRange(unit);
        const PathTreeEntry* entry = EntryAt(12, 1);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->flags & 0x02, 0x02);
        EXPECT_TRUE(entry->interactables.empty());
    }
}

TEST_F(MoveRangeTest, AHatchIsUsedFromBelowButNotFromTheRungReachedThroughIt)
{
    TileMap& map = AddMap(test::kLadderRows);
    AddLadder(map, 2, 6, 5);
    Build();
    Door& hatch = AddUsableDoor(2, 2, false, true);
    const auto offersHatch = [&](const PathTreeEntry& entry) {
        return std::any_of(entry.interactables.begin(), entry.interactables.end(),
                           [&](const TileInteraction& i) { return i.objectId == hatch.id.value; });
    };
    {
        SCOPED_TRACE("from below");
        Actor& below = AddWalker(4, 3, "crew", 10.0f, 0);
        locomotion->ComputeMoveRange(below);
        const PathTreeEntry* rung = EntryAt(2, 3);
        ASSERT_NE(rung, nullptr);
        ASSERT_EQ(rung->interactables.size(), 1u);
        EXPECT_EQ(rung->interactables[0].objectId, hatch.id.value);
        EXPECT_EQ(rung->interactables[0].cellX, 2);
        EXPECT_EQ(rung->interactables[0].cellY, 3);
        world.registry.Unregister(below);
    }
    {
        SCOPED_TRACE("from above");
        Actor& above = AddWalker(0, 1, "crew", 10.0f, 0);
        locomotion->ComputeMoveRange(above);
        ASSERT_NE(EntryAt(2, 3), nullptr) << "the ladder leads down through the hatch";
        for (const PathTreeEntry* entry : Range().GetEntries())
            EXPECT_FALSE(offersHatch(*entry)) << entry->node->tileX << "," << entry->node->tileY;
    }
}

TEST_F(MoveRangeTest, PathsThroughTheRange)
{
    BuildCorridor();
    Actor& unit = AddWalker(2, 1, "crew", 4.0f, 0);
    AddWalker(4, 1, "crew");
    MovePath path;
    path.cost = 99.0f;
    locomotion->FindPathTo({5, 1}, path);
    EXPECT_EQ(path.cost, 99.0f) << "no range yet";

    locomotion->ComputeMoveRange(unit);
    locomotion->FindPathTo({5, 1}, path);
    ASSERT_EQ(path.points.size(), 3u);
    EXPECT_EQ(path.points.front().node, &NodeAt(5, 1));
    EXPECT_EQ(path.points.back().node, &NodeAt(3, 1));

    // The cell another unit holds gives no path; the output stays as it was.
    path.cost = 99.0f;
    locomotion->FindPathTo({4, 1}, path);
    EXPECT_EQ(path.cost, 99.0f);
    EXPECT_EQ(path.points.size(), 3u);

    locomotion->FindPathTo({9, 1}, path);
    EXPECT_TRUE(path.IsEmpty());
}

TEST_F(MoveRangeTest, PathLengthCountsPointsAndPassesEnemies)
{
    AddMap(kCorridor);
    AddMap({"...", "...", "###", "WWW"}, {20, 0});
    Build();
    auto definition = std::make_shared<ActorDefinition>();
    definition->CollisionBox = {-30.0f, -100.0f, 60.0f, 100.0f};
    definition->PathBlock = PathBlock::Air | PathBlock::Enemy;
    definition->WalkDistance = 4.0f;
    definition->RunDistance = 6.0f;
    Actor& unit = AddActor(definition, 2, 1, "crew", 4.0f, 1);
    auto blocking = std::make_shared<ActorDefinition>(*definition);
    blocking->BlocksPath = true;
    Actor& enemy = AddActor(blocking, 3, 1, "cowbots", 4.0f, 1);
    Simulator().UpdateObjectLinks(enemy);

    EXPECT_EQ(locomotion->GetPathLength({3, 1}, unit, {2, 1}), 1);
    EXPECT_EQ(locomotion->GetPathLength({2, 1}, unit, {2, 1}), 0);
    EXPECT_EQ(locomotion->GetPathLength({6, 1}, unit, {2, 1}), 4);
    // The other ship is not joined to this one.
    EXPECT_EQ(locomotion->GetPathLength({21, 1}, unit, {2, 1}), -1);

    // A path request of the unit itself is stopped by the enemy.
    MovePath path;
    locomotion->FindPathForActor(0, unit, {6, 1}, path);
    EXPECT_TRUE(path.IsEmpty());
    locomotion->FindPathForActor(KindBits(LinkKind::Enemy), unit, {6, 1}, path);
    EXPECT_EQ(path.points.size(), 4u);
}

TEST_F(MoveRangeTest, PathRequestsOfAUnitKeepToItsDistancesAndDoors)
{
    BuildCorridor();
    Actor& unit = AddWalker(2, 1, "crew");
    AddUsableDoor(0, 1, true);
    MovePath path;
    // Walk 4 and run 6: a farther goal gets the part of the way within them.
    locomotion->FindPathForActor(0, unit, {12, 1}, path);
    EXPECT_EQ(path.points.size(), 10u);
    EXPECT_EQ(path.GetRequest().costBudget, 10.0f);
    locomotion->FindPathForActor(0, unit, {14, 1}, path);
    ASSERT_EQ(path.points.size(), 10u);
    EXPECT_EQ(path.points.front().node, &NodeAt(12, 1));

    // The locked door stops it unless its kind is ignored.
    locomotion->FindPathForActor(0, unit, {0, 1}, path);
    EXPECT_TRUE(path.IsEmpty());
    locomotion->FindPathForActor(KindBits(LinkKind::DoorLocked), unit, {0, 1}, path);
    EXPECT_EQ(path.points.size(), 2u);

    // Off the graph there is no request at all.
    unit.locomotion.node = nullptr;
    path.cost = 99.0f;
    locomotion->FindPathForActor(0, unit, {4, 1}, path);
    EXPECT_EQ(path.cost, 99.0f);
}

TEST_F(MoveRangeTest, AUnitAskedToStayWhilePartWayAlongALinkFinishesIt)
{
    BuildCorridor();
    Actor& unit = AddWalker(2, 1, "crew");
    GraphNode& start = NodeAt(2, 1);
    const auto toRight = std::find_if(start.links.begin(), start.links.end(),
                                      [&](const Link& link) { return link.to == &NodeAt(3, 1); });
    ASSERT_NE(toRight, start.links.end());
    unit.locomotion.link = Graph::GetLinkHandle(*toRight);
    PathRequest stay;
    stay.start = {2, 1};
    stay.goal = {2, 1};
    stay.costBudget = 10.0f;

    MovePath path;
    unit.locomotion.linkTime = 0.1f;
    locomotion->FindPath(unit, stay, path);
    ASSERT_EQ(path.links.size(), 1u);
    EXPECT_EQ(path.links[0], unit.locomotion.link);
    EXPECT_EQ(path.points[0].node, &NodeAt(3, 1));

    // Not yet moving: the search answers, with nothing to walk.
    path.Clear();
    unit.locomotion.linkTime = 0.0f;
    locomotion->FindPath(unit, stay, path);
    EXPECT_TRUE(path.IsEmpty());

    // No node at the start: nothing.
    stay.start = {40, 1};
    path.cost = 99.0f;
    locomotion->FindPath(unit, stay, path);
    EXPECT_EQ(path.cost, 99.0f);
}

TEST_F(MoveRangeTest, ReachableTilesLeaveOutFogHeldCellsAndCheapOnes)
{
    TileMap& map = AddMap(kCorridor);
    Build();
    Reveal(map);
    NodeAt(8, 1).blockingBits |= KindBits(LinkKind::FogOfWar);
    Actor& unit = AddWalker(2, 1, "crew");
    AddWalker(5, 1, "cowbots");
    locomotion->ComputeMoveRange(unit);
    const PathTree* range = world.pathTree.get();

    std::vector<iVector2> tiles;
    locomotion->GetReachableTiles(unit, {2, 1}, 2.0f, 8.0f, tiles);
    std::sort(tiles.begin(), tiles.end(), [](const iVector2& a, const iVector2& b) { return a.x < b.x; });
    EXPECT_EQ(tiles, (std::vector<iVector2>{{0, 1}, {4, 1}, {6, 1}, {7, 1}}));
    EXPECT_EQ(world.pathTree.get(), range);
}

TEST_F(MoveRangeTest, ACellIsOnAPathWhenItLiesBetweenAPointAndWhereItWasReachedFrom)
{
    BuildCorridor();
    Actor& unit = AddWalker(2, 1, "crew");
    MovePath path;
    locomotion->FindPathForActor(0, unit, {5, 1}, path);
    ASSERT_EQ(path.points.size(), 3u);
    for (int x = 0; x <= 7; ++x)
        EXPECT_EQ(LocomotionSimulator::IsTileOnPath(path.points, {x, 1}), x >= 2 && x <= 5) << x;
    EXPECT_FALSE(LocomotionSimulator::IsTileOnPath(path.points, {3, 0}));

    // A point whose node was never reached by a search is passed over.
    GraphNode& far = NodeAt(12, 1);
    far.parent = {};
    EXPECT_FALSE(LocomotionSimulator::IsTileOnPath(std::vector<PathPoint>{PathPoint{&far}}, {12, 1}));
}

} // namespace move_range_test
} // namespace qrn
