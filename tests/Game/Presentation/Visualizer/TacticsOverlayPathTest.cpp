// The overlay's path display over drawn tile maps with their real graphs and move ranges: the
// strips routed through the tiles' anchor graphs (walk and run parts, ladders, drops, slopes),
// the goal marker and the no-shoot icon, the range records with their boxes, free mode and the
// step rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Game/Actions/ActionRoam.h"
#include "Game/Actions/ActionWalk.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ModifierDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Navigation/LinkKind.h"
#include "Game/Navigation/PathFinder.h"
#include "Game/Navigation/PathTree.h"
#include "Game/Physics/FrameTime.h"
#include "Game/Presentation/Visualizer/TacticsOverlay.h"
#include "Game/World/Actor.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/Navigation/TileMapTestSupport.h"
#include "tests/Support/SpriteSetRecords.h"

namespace qrn {
namespace tactics_overlay_path_test {

using Rows = std::vector<std::string>;
using Points = std::vector<fpVector2>;

// Names the faction that the world takes for the player and that every AddWalker unit belongs to.
// A test takes the player's turn away by putting another name in world.factionOrder.
constexpr const char* kPlayers = "overlay_path_testers";
// One frame at 60 steps a second. Tests that check an exact time or icon scale pass a step of
// their own to Step.
constexpr float kStep = 1.0f / 60.0f;

// Eight flat floor tiles in row 1, over a floor with a hull wall under it (the map's bottom row
// would be a floor of its own).
const Rows kCorridor = {
    "........", //
    "........", //
    "########", //
    "WWWWWWWW", //
};

// A ledge of two tiles in row 1; below it an air column down to the floor of row 4.
const Rows kLedge = {
    "....", //
    "....", //
    "##..", //
    "....", //
    "....", //
    "####", //
};

// A floor rising to the right in column 1 (its node is flat and rising) and one falling in
// column 5.
const Rows kSlopes = {
    ".......",  //
    "..#.#..",  //
    "./#.#\\.", //
    "#######",  //
};

// The constructor makes a separate sprite for each kind listed here. Tests tell markers apart by
// sprite handle, so two kinds sharing one sprite, or a kind without any, would make those
// comparisons meaningless.
const MarkerKind kAllKinds[] = {MarkerKind::Forbidden,   MarkerKind::Move,     MarkerKind::MoveRun,
                                MarkerKind::Cover,       MarkerKind::CoverRun, MarkerKind::Interact,
                                MarkerKind::InteractRun, MarkerKind::Melee,    MarkerKind::MeleeRun};

// Reduces a strip to its positions so that a test can write it as a plain list. The colour is
// dropped only after it has been checked here. The check is an EXPECT because a fatal ASSERT
// cannot be used in a function that returns a value.
Points PointsOf(const std::vector<LinePoint>& line)
{
    Points points;
    for (const LinePoint& point : line) {
        EXPECT_EQ(point.color.value, 0xFFFFFFFFu) << "every strip point is opaque white";
        points.emplace_back(point.x, point.y);
    }
    return points;
}

// Text for failure messages. Coordinates are cut to whole units, so two points that differ only in
// the fraction print alike even though the comparison tells them apart.
std::string Describe(const Points& points)
{
    std::string text;
    for (const fpVector2& p : points)
        text += "(" + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)) + ") ";
    return text;
}

// Sets up a world in the tactics state on the player's turn, with an overlay whose marker and icon
// sprites are filled in by hand. A test usually calls Load, AddWalker, ComputeRange, SelectWalk,
// PlanTo and Step in that order, since each needs what the one before has set up.
class OverlayPathTest : public ::testing::Test, public test::TileMapFixture
{
protected:
    OverlayPathTest()
    {
        // The player's turn follows from factionOrder at factionIndex being equal to
        // playerFactionName. Both are set here, so a test only needs to change factionOrder to
        // leave the turn.
        world.playerFactionName = kPlayers;
        world.factionOrder = {kPlayers};
        world.factionIndex = 0;
        session.SetGameState(GameState::Tactics);
        // The walk's goal may be confirmed unless a test says otherwise.
        world.tacticsCursor.walkConfirm = true;
        // Filled before the first MakeSprite call, since every sprite points at this one keyframe.
        keyframe_ = test::MakeSpriteKeyframe(0, 0);
        for (const MarkerKind kind : kAllKinds)
            overlay.markerSprites[static_cast<std::int32_t>(kind)] = MakeSprite();
        overlay.noShootIcon = MakeSprite();
    }

    // The sprite stores the address of keyframe_ and no copy, so it must not be used after the
    // fixture is gone.
    SpritePtr MakeSprite()
    {
        SpritePtr sprite(new Sprite());
        sprite->keyframes = &keyframe_;
        sprite->keyframeCount = 1;
        return sprite;
    }

    // Gives the handle held in the overlay's own table. Comparing it with endMarker therefore
    // checks that the overlay shows that very sprite, not merely a similar one.
    SpritePtr Marker(MarkerKind kind) { return overlay.markerSprites[static_cast<std::int32_t>(kind)]; }

    void Load(const Rows& rows)
    {
        // Must run before AddWalker, which looks up the unit's node in the built map. A test that
        // wants its map away from the origin calls AddMap and Build itself.
        AddMap(rows);
        Build();
    }

    // The active unit of the player's faction standing on the tile's node.
    Actor& AddWalker(int x, int y)
    {
        auto definition = std::make_shared<ActorDefinition>();
        definition->Name = mapped_const_string_ref::Intern("overlay_walker");
        auto unit = std::make_unique<Actor>(definition);
        unit->pivot = {};
        // The unit stands 10 units in from its tile's left edge: for x = 3 that is 370, inside the
        // tile's span of 360 to 480.
        unit->position = {static_cast<float>(x) * kTileWidthUnits + 10.0f, static_cast<float>(y) * kTileHeightUnits};
        unit->faction = mapped_const_string_ref::Intern(kPlayers);
        // The unique pointer is given away here, so everything below works through the returned
        // reference.
        Actor& added = Add(std::move(unit));
        // ComputeRange starts from this node and does not look at the position, so the two have to
        // name the same tile.
        added.locomotion.node = &NodeAt(x, y);
        // Replaces the whole turn order, so the unit added last is the active one. Tests that add
        // bystanders after the walker put the walker's id back afterwards.
        world.turnOrder = {static_cast<std::int32_t>(added.id.value)};
        world.turnIndex = 0;
        return added;
    }

    // A plain object of the definition whose tile is (x, y).
    GameObject& AddThing(int x, int y, SmartObjectType type, InteractionFunction function)
    {
        // With a zero pivot and bounds of exactly one tile, the object covers just the tile (x,
        // y). The expectation below confirms this before a test builds on it.
        auto definition = std::make_shared<GameObjectDefinition>();
        definition->SpecialType = type;
        definition->InteractionFunction = function;
        auto object = std::make_unique<GameObject>(0, definition);
        object->pivot = {};
        object->position = {static_cast<float>(x) * kTileWidthUnits, static_cast<float>(y) * kTileHeightUnits};
        object->boundsSize = {kTileWidthUnits, kTileHeightUnits};
        GameObject& added = Add(std::move(object));
        EXPECT_EQ(added.GetTilePosition(), iVector2(x, y));
        return added;
    }

    // The move range from the unit's node on ground links: tiles costing more than the walk budget
    // (all of them without one) are reached by running, as the move range marks them.
    PathTree& ComputeRange(const Actor& unit, float walk, float total = 12.0f)
    {
        // Takes the start from the unit's node, builds the tree up to the total budget, then marks
        // the run tiles by hand. In the corridor each tile costs 1, so from tile 0 with a walk
        // budget of 1, tile 1 is walked and tiles 2 and 3 are run to.
        PathRequest request;
        request.start = {unit.locomotion.node->tileX, unit.locomotion.node->tileY};
        request.costBudget = total;
        // Blocks the air links only. Drops are still followed, which the ledge test depends on to
        // reach its landing.
        request.blockedKinds = KindBits(LinkKind::Air);
        world.pathTree = world.pathFinder->BuildTree(request);
        EXPECT_NE(world.pathTree, nullptr);
        for (PathTreeEntry* entry : world.pathTree->GetEntries()) {
            // A tile costing exactly the budget is still walked. Zero is tested separately because
            // the unit's own tile costs nothing: the comparison alone would leave it a walk tile,
            // while a range without walk budget has to run from the start.
            if (walk == 0.0f || entry->cost > walk)
                entry->flags |= PathTreeEntry::kRun;
        }
        // Only marks the records as out of date. They are filled again by the next Step in the
        // player's turn, or at once when a test calls RebuildRange itself.
        overlay.OnMoveRangeChanged();
        return *world.pathTree;
    }

    // The unit's currentAction keeps the walk alive once the local pointer is gone. The returned
    // reference is good only until another action takes its place.
    ActionWalk& SelectWalk(Actor& unit)
    {
        auto walk = boost::intrusive_ptr<ActionWalk>(new ActionWalk(std::make_shared<ActionDefinition>()));
        unit.currentAction = walk;
        unit.actionPhase = 1;
        return *walk;
    }

    // Needs the tree from ComputeRange, and the goal must be one of its tiles. The steps are
    // cleared first so that none of an earlier plan can remain. A failed ASSERT leaves only this
    // helper, and the calling test carries on.
    void PlanTo(ActionWalk& walk, int x, int y)
    {
        walk.path.Clear();
        ASSERT_TRUE(world.pathTree->GetPath({x, y}, walk.path)) << x << "," << y;
    }

    // Runs one overlay update with just the step length filled in.
    void Step(float dt = kStep)
    {
        FrameTime timing;
        timing.dt = dt;
        overlay.Update(timing);
    }

    // Counts over every request made since the test began, because nothing here empties the list.
    // A repeated sound therefore shows as a higher total.
    int SoundsOf(const char* cue) const
    {
        int count = 0;
        for (const SoundRequest& request : session.soundRequests)
            count += request.cue == cue ? 1 : 0;
        return count;
    }

    // Declared before the overlay, so it is destroyed after it and outlives the sprites the
    // overlay holds.
    SpriteKeyframe keyframe_;
    TacticsOverlay overlay{&world, nullptr};
};

// ---- The strips over a real move range ----

TEST_F(OverlayPathTest, StripsFollowTheFloorsAndSplitWhereRunningBegins)
{
    // Strips are listed from the goal back to the unit. Each floor tile has three anchors 60 units
    // apart, and neighbouring tiles share the one on their boundary, which is listed once. Two
    // tiles therefore give 5 points and three give 7.
    struct Case
    {
        const char* name;
        int unitX;
        int goalX;
        float walk;
        Points walkLine;
        Points runLine;
        MarkerKind marker;
        bool goalRun;
    };
    const Case cases[] = {
        // One step: the goal's route from its far side, then the unit's own tile.
        {"one step right",
         0,
         1,
         4.0f,
         {{240, 120}, {180, 120}, {120, 120}, {60, 120}, {0, 120}},
         {},
         MarkerKind::Move,
         false},
        {"two steps left",
         3,
         1,
         4.0f,
         {{120, 120}, {180, 120}, {240, 120}, {300, 120}, {360, 120}, {420, 120}, {480, 120}},
         {},
         MarkerKind::Move,
         false},
        // Tiles 2 and 3 lie beyond the walk budget of 1: the run strip ends on the boundary
        // anchor of the last walk tile, where the walk strip starts.
        {"beyond the walk budget",
         0,
         3,
         1.0f,
         {{240, 120}, {180, 120}, {120, 120}, {60, 120}, {0, 120}},
         {{480, 120}, {420, 120}, {360, 120}, {300, 120}, {240, 120}},
         MarkerKind::MoveRun,
         true},
    };
    Load(kCorridor);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case brings its own unit, range and walk but uses the same overlay, so the strips
        // of the previous case have to be replaced and not added to.
        Actor& unit = AddWalker(c.unitX, 1);
        ComputeRange(unit, c.walk);
        ActionWalk& walk = SelectWalk(unit);
        PlanTo(walk, c.goalX, 1);
        Step();
        EXPECT_EQ(PointsOf(overlay.walkLine), c.walkLine) << Describe(PointsOf(overlay.walkLine));
        EXPECT_EQ(PointsOf(overlay.runLine), c.runLine) << Describe(PointsOf(overlay.runLine));
        EXPECT_TRUE(overlay.startEdgeLine.empty());
        EXPECT_TRUE(overlay.endEdgeLine.empty());
        EXPECT_EQ(overlay.endMarker, Marker(c.marker));
        // The marker is centred on the goal tile and sits 120 units above its floor: for goal tile
        // 3 that is x = 3 * 120 + 60 = 420 and y = 120 - 120 = 0.
        EXPECT_EQ(overlay.endMarker->position, fpVector2(c.goalX * 120.0f + 60.0f, 0.0f));
        EXPECT_EQ(overlay.goalRun, c.goalRun);
        // The unit's own tile costs nothing and so lies within the walk budget of every case, even
        // where the goal is run to.
        EXPECT_FALSE(overlay.startRun);
        EXPECT_FALSE(overlay.rangeDirty);
        // The overlay remembers the steps it has drawn, which is how a later update can tell
        // whether they changed.
        EXPECT_EQ(overlay.shownPath.points.size(), walk.path.points.size());
        // Takes the unit out of the registry so that the next case does not find it standing in
        // the corridor.
        world.registry.Unregister(unit);
    }
}

TEST_F(OverlayPathTest, AWalkWithoutStepsDrawsNoStripAndReleasesTheMarker)
{
    Load(kCorridor);
    Actor& unit = AddWalker(1, 1);
    ComputeRange(unit, 4.0f);
    ActionWalk& walk = SelectWalk(unit);
    PlanTo(walk, 3, 1);
    Step();
    // Makes sure there is a strip and a marker to remove. Without this the checks after the path
    // is cleared could pass on an overlay that never drew anything.
    ASSERT_FALSE(overlay.walkLine.empty());
    ASSERT_TRUE(overlay.endMarker);

    walk.path.Clear();
    // The fractions show that the icon follows the cursor without rounding: 300.6 - 81 gives
    // 219.6.
    world.tacticsCursor.point = {500.4f, 300.6f};
    Step();
    EXPECT_TRUE(overlay.walkLine.empty());
    EXPECT_TRUE(overlay.runLine.empty());
    EXPECT_FALSE(overlay.endMarker);
    // The hidden icon waits above the cursor.
    EXPECT_FLOAT_EQ(overlay.noShootIcon->position.x, 500.4f);
    EXPECT_FLOAT_EQ(overlay.noShootIcon->position.y, 300.6f - 81.0f);
    // Hidden means fully transparent. The sprite still exists and is still moved.
    EXPECT_EQ(overlay.noShootIcon->color.a, 0.0f);
}

TEST_F(OverlayPathTest, AGoalBelowADropEndsOnItsMiddleAnchorWithItsFloorPiece)
{
    // The unit starts on the ledge's left tile, (0, 1). The ledge ends at (1, 1), and the drop
    // from there lands on (2, 4).
    Load(kLedge);
    Actor& unit = AddWalker(0, 1);
    // The ledge's two tiles are walked; the landing is run to.
    ComputeRange(unit, 1.0f);
    const PathTreeEntry* landing = world.pathTree->FindEntryAt({2, 4});
    // These three checks settle that the landing was reached by a drop. The strip expected below
    // holds for that link type only, so another route should stop the test here.
    ASSERT_NE(landing, nullptr);
    ASSERT_NE(landing->parent.Get(), nullptr);
    ASSERT_EQ(landing->parent.Get()->type, TypeNumber(LinkType::Drop));
    ActionWalk& walk = SelectWalk(unit);
    PlanTo(walk, 2, 4);
    Step();

    const RangeTile& goal = overlay.rangeTiles.at({2, 4});
    EXPECT_EQ(goal.linkType, TypeNumber(LinkType::Drop));
    // linkEnd is the tile the link came from, here the ledge's right tile, not the tile the record
    // belongs to.
    EXPECT_EQ(goal.linkEnd, iVector2(1, 1));
    EXPECT_TRUE(overlay.goalRun);
    // The landing's floor piece, and the run strip from its middle anchor up to the ledge's edge.
    EXPECT_EQ(PointsOf(overlay.endEdgeLine), (Points{{240, 300}, {300, 300}, {360, 300}}));
    // The run strip takes in the fall itself. It ends on the ledge's right end at (240, 120), the
    // very point where the walk strip begins, so there is no gap between the two.
    EXPECT_EQ(PointsOf(overlay.runLine), (Points{{300, 300}, {240, 120}}));
    EXPECT_EQ(PointsOf(overlay.walkLine), (Points{{240, 120}, {180, 120}, {120, 120}, {60, 120}, {0, 120}}));
    // The unit leaves its own tile by a plain step, and its floor is already part of the walk
    // strip.
    EXPECT_TRUE(overlay.startEdgeLine.empty());
    EXPECT_EQ(overlay.endMarker, Marker(MarkerKind::MoveRun));
    // Again 120 above the floor, this time measured from the landing: 300 - 120 = 180.
    EXPECT_EQ(overlay.endMarker->position, fpVector2(300.0f, 180.0f));
}

// ---- The strips by link type, over hand-made range records ----

struct ShapeRecord
{
    // One tile as the range would record it. Link type 0 stands for a plain step, and also for the
    // start tile, which no link leads to. linkEnd is the tile the link comes from.
    iVector2 tile;
    std::int32_t shapes;
    bool run;
    std::int32_t linkType;
    iVector2 linkEnd;
};

// Adds the tile's shapes one at a time, and shapes of the same tile end up in one record. Cells
// form a 3 by 3 grid with y growing downwards, so row 2 is the tile's bottom: a rising slope goes
// from {0, 2} to {2, 0}, a falling one from {0, 0} to {2, 2}.
void AddRecord(TacticsOverlay& overlay, const ShapeRecord& r)
{
    if ((r.shapes & GraphNode::kFloor) != 0)
        overlay.AddRangeShape(r.tile, r.run, r.shapes, r.linkType, r.linkEnd, {0, 2}, {1, 2}, {2, 2});
    if ((r.shapes & GraphNode::kRisingSlope) != 0)
        overlay.AddRangeShape(r.tile, r.run, r.shapes, r.linkType, r.linkEnd, {0, 2}, {1, 1}, {2, 0});
    if ((r.shapes & GraphNode::kFallingSlope) != 0)
        overlay.AddRangeShape(r.tile, r.run, r.shapes, r.linkType, r.linkEnd, {0, 0}, {1, 1}, {2, 2});
}

TEST(OverlayPathLines, LaddersDropsAndJumpsMeetTheirTilesAtTheRightAnchors)
{
    GameSession session;
    // These cases need no map, unit or move range. The strips are built from the hand-made records
    // and the list of tiles alone.
    World world(&session);
    constexpr std::int32_t flat = GraphNode::kFloor;
    constexpr std::int32_t flatRising = GraphNode::kFloor | GraphNode::kRisingSlope;
    constexpr std::int32_t rising = GraphNode::kRisingSlope;
    constexpr std::int32_t falling = GraphNode::kFallingSlope;
    const std::int32_t ladder = TypeNumber(LinkType::Ladder);
    const std::int32_t drop = TypeNumber(LinkType::Drop);
    const std::int32_t jump = TypeNumber(LinkType::JumpUp);
    struct Case
    {
        const char* name;
        ShapeRecord start;
        ShapeRecord goal;
        // Like the strips over a real range, these two are listed from the goal back to the start.
        Points walkLine;
        Points runLine;
        Points startEdge;
        Points endEdge;
    };
    // A point is the tile's corner plus 60 across and 30 down for each cell: tile (1, 2) with cell
    // (1, 1) gives (180, 150). Ladders join the middle anchors of both tiles. A drop runs from the
    // ledge's end to the landing's middle, and a jump from the middle of the unit's floor to the
    // near end of the goal's floor.
    const Case cases[] = {
        {"ladder up to a walk goal",
         {{0, 3}, flat, false, 0, {}},
         {{0, 1}, flat, false, ladder, {0, 3}},
         {{60, 120}, {60, 240}},
         {},
         {{0, 240}, {60, 240}, {120, 240}},
         {{0, 120}, {60, 120}, {120, 120}}},
        // The run strip reaches down to where the walk begins.
        {"ladder up to a run goal",
         {{0, 3}, flat, false, 0, {}},
         {{0, 1}, flat, true, ladder, {0, 3}},
         {{60, 240}},
         {{60, 120}, {60, 240}},
         {{0, 240}, {60, 240}, {120, 240}},
         {{0, 120}, {60, 120}, {120, 120}}},
        // The slope's foot is shared with the floor: the route turns there onto the slope.
        {"drop onto a floor carrying a slope",
         {{0, 1}, flat, false, 0, {}},
         {{1, 3}, flatRising, true, drop, {0, 1}},
         {{120, 120}, {60, 120}, {0, 120}},
         {{180, 240}, {120, 240}, {180, 210}, {120, 120}},
         {},
         {{120, 240}, {180, 240}, {240, 240}}},
        // Plain steps: a slope is met at its low end from a floor beside it, and left at its high
        // end for the floor above.
        {"onto a rising slope",
         {{0, 2}, flat, false, 0, {}},
         {{1, 2}, rising, false, 0, {0, 2}},
         {{240, 120}, {180, 150}, {120, 180}, {60, 180}, {0, 180}},
         {},
         {},
         {}},
        {"onto a falling slope, leftwards",
         {{2, 2}, flat, false, 0, {}},
         {{1, 2}, falling, false, 0, {2, 2}},
         {{120, 120}, {180, 150}, {240, 180}, {300, 180}, {360, 180}},
         {},
         {},
         {}},
        {"down onto a rising slope",
         {{2, 1}, flat, false, 0, {}},
         {{1, 2}, rising, false, 0, {2, 1}},
         {{120, 180}, {180, 150}, {240, 120}, {300, 120}, {360, 120}},
         {},
         {},
         {}},
        {"up off a rising slope",
         {{1, 2}, rising, false, 0, {}},
         {{2, 1}, flat, false, 0, {1, 2}},
         {{360, 120}, {300, 120}, {240, 120}, {180, 150}, {120, 180}},
         {},
         {},
         {}},
        {"jump up from the unit's floor",
         {{0, 3}, flat, false, 0, {}},
         {{1, 1}, flat, false, jump, {0, 3}},
         {{240, 120}, {180, 120}, {120, 120}, {60, 240}, {0, 240}},
         {},
         {{0, 240}, {60, 240}, {120, 240}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new overlay for each case, so records at the same tiles cannot mix with those of the
        // case before.
        TacticsOverlay overlay(&world, nullptr);
        AddRecord(overlay, c.start);
        AddRecord(overlay, c.goal);
        // The tiles go in from start to goal, while the strips come out from goal to start.
        overlay.BuildPathLines({c.start.tile, c.goal.tile});
        // A strip may be a single point. For the ladder up to a run goal the climb belongs to the
        // run strip, and the walk strip keeps only (60, 240), where the run strip ends.
        EXPECT_EQ(PointsOf(overlay.walkLine), c.walkLine) << Describe(PointsOf(overlay.walkLine));
        EXPECT_EQ(PointsOf(overlay.runLine), c.runLine) << Describe(PointsOf(overlay.runLine));
        // The start's floor is given whole when the strip leaves it from its middle, as with a
        // ladder or a jump. Plain steps and the drop cover that floor in the strip itself, so
        // nothing is added.
        EXPECT_EQ(PointsOf(overlay.startEdgeLine), c.startEdge) << Describe(PointsOf(overlay.startEdgeLine));
        EXPECT_EQ(PointsOf(overlay.endEdgeLine), c.endEdge) << Describe(PointsOf(overlay.endEdgeLine));
    }
}

TEST(OverlayPathLines, FewerThanTwoTilesOrUnjoinedCellsAddNothing)
{
    GameSession session;
    World world(&session);
    TacticsOverlay overlay(&world, nullptr);
    overlay.AddRangeShape({0, 0}, false, GraphNode::kFloor, 0, {}, {0, 2}, {1, 2}, {2, 2});
    // The only tile given has a record, so it is the lack of a second tile that leaves the strip
    // empty.
    overlay.BuildPathLines({{0, 0}});
    EXPECT_TRUE(overlay.walkLine.empty());
    // A falling-only neighbour: the floor's side anchor is not on its shape.
    overlay.AddRangeShape({1, 0}, false, GraphNode::kFallingSlope, 0, {}, {0, 0}, {1, 1}, {2, 2});
    // The falling slope has the anchors {0, 0}, {1, 1} and {2, 2}. The goal cell is among them but
    // the start cell {0, 2} is not, and one missing end is enough for an empty route.
    EXPECT_TRUE(overlay.FindAnchorRoute(overlay.RangeTileAt({1, 0}), {0, 2}, {2, 2}).empty());
    // No shape was ever added to this tile, so it has no anchors. Asking for the same cell twice
    // does not help, unlike on the floor tile below.
    EXPECT_TRUE(overlay.FindAnchorRoute(overlay.RangeTileAt({2, 0}), {0, 2}, {0, 2}).empty());
    // Start and goal the same cell: the route is that anchor.
    const std::vector<PathAnchor*> one = overlay.FindAnchorRoute(overlay.RangeTileAt({0, 0}), {1, 2}, {1, 2});
    // Fatal, because calling front on an empty vector is undefined.
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one.front()->cell, iVector2(1, 2));
}

// ---- The range records ----

TEST_F(OverlayPathTest, AFloorCarryingASlopeSharesItsFootAnchorBetweenBothShapes)
{
    Load(kSlopes);
    Actor& unit = AddWalker(0, 2);
    ComputeRange(unit, 10.0f);
    overlay.RebuildRange();

    // The slope in column 1 stands over a floor, so one tile carries both shapes in a single
    // record.
    const RangeTile& slope = overlay.rangeTiles.at({1, 2});
    EXPECT_EQ(slope.shapes, GraphNode::kFloor | GraphNode::kRisingSlope);
    // The foot links to the floor's middle first and then to the slope's middle. The comparison
    // depends on this order.
    EXPECT_EQ(slope.anchors.at({0, 2}).neighbours, (std::vector<iVector2>{{1, 2}, {1, 1}}));
    // Three anchors for the floor and three for the slope, less the foot they share.
    EXPECT_EQ(slope.anchors.size(), 5u);
    // From the floor's far end up the slope: through the shared foot.
    RangeTile& record = overlay.RangeTileAt({1, 2});
    std::vector<iVector2> cells;
    // The route comes back from its goal to its start, which is why the cells begin with the top
    // of the slope, {2, 0}, though the search was asked to start from {2, 2}.
    for (const PathAnchor* anchor : overlay.FindAnchorRoute(record, {2, 2}, {2, 0}))
        cells.push_back(anchor->cell);
    EXPECT_EQ(cells, (std::vector<iVector2>{{2, 0}, {1, 1}, {0, 2}, {1, 2}, {2, 2}}));

    const RangeTile& falling = overlay.rangeTiles.at({5, 2});
    EXPECT_EQ(falling.shapes, GraphNode::kFloor | GraphNode::kFallingSlope);
    // A falling slope meets the floor at the right-hand end, so here {2, 2} is the shared foot.
    EXPECT_EQ(falling.anchors.at({2, 2}).neighbours, (std::vector<iVector2>{{1, 2}, {1, 1}}));
    // The unit's own tile was reached by no link.
    EXPECT_EQ(overlay.rangeTiles.at({0, 2}).linkType, 0);
    EXPECT_EQ(overlay.rangeTiles.at({0, 2}).linkEnd, iVector2(0, 0));
}

TEST_F(OverlayPathTest, RebuildKeepsEveryReachedTileButOccupiedDeadEnds)
{
    Load(kCorridor);
    Actor& unit = AddWalker(2, 1);
    // From tile 2 with 4 to spend the unit reaches tiles 0 to 6. The left side ends at the map's
    // edge, so there are seven tiles and not nine.
    PathTree& tree = ComputeRange(unit, 2.0f, 4.0f);
    // Flagged after the tree was built, so the tree still lists the tile and only RebuildRange can
    // leave it out. That explains seven reached tiles against six records.
    tree.FindEntryAt({5, 1})->flags |= PathTreeEntry::kOccupiedDeadEnd;
    // Plants a record for a tile outside the range. The rebuild has to remove it, not just add the
    // new ones.
    overlay.rangeTiles[{7, 7}];
    overlay.RebuildRange();
    std::vector<iVector2> reached;
    tree.AppendTiles(reached);
    ASSERT_EQ(reached.size(), 7u);
    EXPECT_EQ(overlay.rangeTiles.size(), 6u);
    EXPECT_FALSE(overlay.rangeTiles.contains({5, 1}));
    EXPECT_FALSE(overlay.rangeTiles.contains({7, 7}));
    for (const iVector2& tile : reached) {
        if (tile == iVector2(5, 1))
            continue;
        SCOPED_TRACE(tile.x);
        // Tiles up to 2 away are walked, so tile 0 is walked while tile 6, at a distance of 4, is
        // run to.
        EXPECT_EQ(overlay.rangeTiles.at(tile).run, std::abs(tile.x - 2) > 2);
        EXPECT_EQ(overlay.rangeTiles.at(tile).anchors.size(), 3u);
    }
}

TEST_F(OverlayPathTest, BoxesGoToTheWalkOrRunSetByTheTileTheyWereFoundFrom)
{
    Load(kCorridor);
    Actor& unit = AddWalker(2, 1);
    // Tiles 1 to 3 are walked, and tiles 0, 4, 5 and 6 are run to. Tile 7 is out of reach, so
    // whatever stands there has no record of its own tile to be judged by.
    PathTree& tree = ComputeRange(unit, 1.0f, 4.0f);
    GameObject& door = AddThing(7, 0, SmartObjectType::Door, InteractionFunction::Door);
    GameObject& console = AddThing(7, 1, SmartObjectType::None, InteractionFunction::Generic);
    // The door is listed by a walk tile first, then by a run tile: boxed once, at walk distance.
    PathTreeEntry& walkTile = *tree.FindEntryAt({3, 1});
    PathTreeEntry& runTile = *tree.FindEntryAt({5, 1});
    walkTile.interactables.push_back({door.id.value, 3, 1});
    runTile.interactables.push_back({door.id.value, 5, 1});
    // The console ends up in neither set: being listed by a reachable tile is not enough to be
    // boxed, as the door next to it is.
    runTile.interactables.push_back({console.id.value, 5, 1});
    // Units beside reachable tiles: one standing on a run tile, one outside the range found from a
    // walk tile, one found from a run tile standing on a walk tile.
    Actor& onRun = AddWalker(4, 1);
    Actor& outside = AddWalker(7, 1);
    Actor& onWalk = AddWalker(1, 1);
    // Each AddWalker call made its unit the active one, so the turn is given back to the unit the
    // range belongs to.
    world.turnOrder = {static_cast<std::int32_t>(unit.id.value)};
    // Tile 3 is walked, but the unit it names stands on run tile 4 and is boxed as run. The unit
    // on tile 7 has no record under it and takes the walk distance of tile 2, which names it. Run
    // tile 6 names the unit on walk tile 1, and that one is boxed as walk.
    tree.FindEntryAt({3, 1})->coverSides = PathTreeEntry::kCoverRight;
    tree.FindEntryAt({3, 1})->rightCoverId = onRun.id.value;
    tree.FindEntryAt({2, 1})->coverSides = PathTreeEntry::kCoverLeft;
    tree.FindEntryAt({2, 1})->leftCoverId = outside.id.value;
    tree.FindEntryAt({6, 1})->coverSides = PathTreeEntry::kCoverLeft;
    tree.FindEntryAt({6, 1})->leftCoverId = onWalk.id.value;
    // A side bit that is clear leaves its id alone.
    tree.FindEntryAt({6, 1})->rightCoverId = console.id.value;
    overlay.RebuildRange();

    // The box sets hold signed ids, so the entity ids are converted before comparing.
    const auto id = [](const Entity& e) { return static_cast<std::int32_t>(e.id.value); };
    EXPECT_EQ(overlay.walkBoxes, (std::unordered_set<std::int32_t>{id(door), id(outside), id(onWalk)}));
    EXPECT_EQ(overlay.runBoxes, (std::unordered_set<std::int32_t>{id(onRun)}));
}

std::string CellText(const iVector2& cell)
{
    return "(" + std::to_string(cell.x) + "," + std::to_string(cell.y) + ")";
}

// Each range record in words by its tile: walk or run, shapes, link, every anchor with its links.
std::map<std::pair<int, int>, std::string> RecordsOf(const TacticsOverlay& overlay)
{
    // An ordered map and a fixed pass over the nine cells make the text independent of how records
    // and anchors are stored. Neighbours keep their own order, so a difference there does show up.
    std::map<std::pair<int, int>, std::string> records;
    for (const auto& [tile, record] : overlay.rangeTiles) {
        std::string text = std::string(record.run ? "run" : "walk") + " shapes " + std::to_string(record.shapes) +
                           " link " + std::to_string(record.linkType) + " from " + CellText(record.linkEnd);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 3; ++x) {
                // Finds nothing for cells that lie on none of the tile's shapes. A plain floor has
                // anchors in three of the nine cells.
                const PathAnchor* anchor = record.anchors.Find({x, y});
                if (anchor == nullptr)
                    continue;
                text += " " + CellText(anchor->cell) + ":";
                for (const iVector2& next : anchor->neighbours)
                    text += CellText(next);
            }
        }
        EXPECT_TRUE(records.emplace(std::pair(tile.x, tile.y), text).second) << "one record a tile";
    }
    return records;
}

TEST_F(OverlayPathTest, ARebuildOverAnotherRangeKeepsNothingOfTheLastOne)
{
    Load(kSlopes);
    Actor& first = AddWalker(0, 2);
    Actor& second = AddWalker(6, 2);
    // The first range starts at the left end with the full budget, so it leaves more records
    // behind than the second one needs.
    ComputeRange(first, 3.0f);
    overlay.RebuildRange();
    const std::size_t firstCount = overlay.rangeTiles.size();
    // From the other end with less to spend: the first range's records are filled again with other
    // tiles, shapes and links.
    world.turnOrder = {static_cast<std::int32_t>(second.id.value)};
    PathTree& tree = ComputeRange(second, 1.0f, 3.0f);
    overlay.RebuildRange();
    // The yardstick: an overlay that never saw the first range. Anything left over from it in the
    // reused overlay shows up as a difference between the two.
    TacticsOverlay fresh(&world, nullptr);
    fresh.RebuildRange();

    std::vector<iVector2> reached;
    tree.AppendTiles(reached);
    // Guards against a second range so small that the comparison would prove little.
    ASSERT_GT(reached.size(), 2u);
    // Fewer records than before means that some had to be removed, not just overwritten.
    EXPECT_LT(overlay.rangeTiles.size(), firstCount);
    EXPECT_EQ(overlay.rangeTiles.size(), fresh.rangeTiles.size());
    EXPECT_EQ(RecordsOf(overlay), RecordsOf(fresh));
    // The falling floor is reached; the first unit's tile is not.
    EXPECT_EQ(overlay.rangeTiles.at({5, 2}).shapes, GraphNode::kFloor | GraphNode::kFallingSlope);
    EXPECT_FALSE(overlay.rangeTiles.contains({0, 2}));
    // The same routes through the anchors.
    for (const auto& [tile, record] : fresh.rangeTiles) {
        SCOPED_TRACE(CellText(tile));
        std::vector<iVector2> ours;
        // Where a tile lacks one of the two cells, both overlays return an empty route and still
        // agree.
        for (const PathAnchor* anchor : overlay.FindAnchorRoute(overlay.RangeTileAt(tile), {0, 2}, {2, 2}))
            ours.push_back(anchor->cell);
        std::vector<iVector2> theirs;
        for (const PathAnchor* anchor : fresh.FindAnchorRoute(fresh.RangeTileAt(tile), {0, 2}, {2, 2}))
            theirs.push_back(anchor->cell);
        EXPECT_EQ(ours, theirs);
    }
}

TEST_F(OverlayPathTest, AMapAwayFromTheOriginKeepsItsRecordsAndBoxesAtItsWorldTiles)
{
    // Column 2 and row 1 of the drawing become the world tile (12, 6). Records kept by tiles
    // counted from the map's own corner would be missed by the lookups below.
    AddMap(kCorridor, {10, 5});
    Build();
    Actor& unit = AddWalker(12, 6);
    PathTree& tree = ComputeRange(unit, 1.0f, 4.0f);
    // Named as cover from a walk tile, standing on a run tile: boxed by the tile it stands on.
    Actor& onRun = AddWalker(15, 6);
    world.turnOrder = {static_cast<std::int32_t>(unit.id.value)};
    tree.FindEntryAt({13, 6})->coverSides = PathTreeEntry::kCoverRight;
    tree.FindEntryAt({13, 6})->rightCoverId = onRun.id.value;
    overlay.RebuildRange();

    std::vector<iVector2> reached;
    tree.AppendTiles(reached);
    // World tiles 10 to 16, the same seven that a unit on tile 2 reaches with this budget in a map
    // at the origin.
    ASSERT_EQ(reached.size(), 7u);
    EXPECT_EQ(overlay.rangeTiles.size(), reached.size());
    for (const iVector2& tile : reached) {
        SCOPED_TRACE(CellText(tile));
        ASSERT_TRUE(overlay.rangeTiles.contains(tile));
        const RangeTile& record = overlay.rangeTiles.at(tile);
        EXPECT_EQ(record.shapes, GraphNode::kFloor);
        EXPECT_EQ(record.run, std::abs(tile.x - 12) > 1);
        EXPECT_EQ(record.anchors.size(), 3u);
    }
    // The unit on tile 15 is three tiles from the walker, beyond the walk budget of 1, so it
    // belongs to the run set although walk tile 13 names it.
    EXPECT_EQ(overlay.runBoxes, (std::unordered_set<std::int32_t>{static_cast<std::int32_t>(onRun.id.value)}));
    EXPECT_TRUE(overlay.walkBoxes.empty());
}

// ---- Markers ----

TEST_F(OverlayPathTest, TheMarkerKindFollowsTheGoalEntry)
{
    Load(kCorridor);
    GameObject& door = AddThing(6, 1, SmartObjectType::Door, InteractionFunction::Door);
    GameObject& console = AddThing(7, 1, SmartObjectType::None, InteractionFunction::Generic);
    // An id that no object in this test has, used for a listed object that can no longer be found.
    const std::uint32_t gone = 999;
    constexpr std::int32_t run = PathTreeEntry::kRun;
    constexpr std::int32_t occupied = PathTreeEntry::kOccupied;
    constexpr std::int32_t enemy = PathTreeEntry::kBesideEnemy;
    struct Case
    {
        const char* name;
        std::int32_t flags;
        std::vector<std::uint32_t> listed;
        std::int32_t coverSides;
        MarkerKind kind;
    };
    // The rows fix the order of precedence: occupied, then a usable object, then an enemy beside
    // the tile, then cover, then a plain move. An enemy counts only at walk distance. With the run
    // flag the choice moves on to cover or a plain run.
    const Case cases[] = {
        {"plain", 0, {}, 0, MarkerKind::Move},
        {"plain, run", run, {}, 0, MarkerKind::MoveRun},
        {"occupied before anything", occupied | enemy, {console.id.value}, 1, MarkerKind::Forbidden},
        {"usable object", enemy, {console.id.value}, 1, MarkerKind::Interact},
        {"usable object, run", run, {console.id.value}, 0, MarkerKind::InteractRun},
        {"a door or a gone object is no interaction", 0, {door.id.value, gone}, 0, MarkerKind::Move},
        {"door then object", 0, {door.id.value, console.id.value}, 0, MarkerKind::Interact},
        {"beside an enemy", enemy, {}, 2, MarkerKind::Melee},
        {"beside an enemy at run distance", enemy | run, {}, 0, MarkerKind::MoveRun},
        {"beside an enemy at run distance, in cover", enemy | run, {}, 2, MarkerKind::CoverRun},
        {"cover", 0, {}, 1, MarkerKind::Cover},
        {"cover, run", run, {}, 3, MarkerKind::CoverRun},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The entry is made by hand. The choice depends on its flags, cover sides and listed
        // objects, so neither a tree nor a selected walk is needed. Any cover side that is set
        // counts, whichever it is.
        PathTreeEntry entry;
        entry.flags = c.flags;
        entry.coverSides = c.coverSides;
        for (const std::uint32_t listed : c.listed)
            entry.interactables.push_back({listed, 0, 0});
        EXPECT_EQ(overlay.ChooseMarkerKind(entry), c.kind);
    }
}

TEST_F(OverlayPathTest, AGoalThatMayNotBeConfirmedIsForbiddenEvenForAnInteraction)
{
    Load(kCorridor);
    Actor& unit = AddWalker(0, 1);
    // With a walk budget of 2, goal tile 2 is walked and goal tile 3 is run to.
    ComputeRange(unit, 2.0f);
    GameObject& console = AddThing(4, 0, SmartObjectType::None, InteractionFunction::Generic);
    struct Case
    {
        bool allowed;
        int goalX;
        MarkerKind kind;
    };
    const Case cases[] = {
        {true, 2, MarkerKind::Interact},
        {true, 3, MarkerKind::InteractRun},
        {false, 2, MarkerKind::Forbidden},
        {false, 3, MarkerKind::Forbidden},
    };
    ActionWalk& walk = SelectWalk(unit);
    // The walk's own target makes the goal an interaction here. The goal entries were not given
    // any listed objects.
    walk.interactionTarget = console.id;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.allowed) + " " + std::to_string(c.goalX));
        world.tacticsCursor.walkConfirm = c.allowed;
        PlanTo(walk, c.goalX, 1);
        Step();
        EXPECT_EQ(overlay.endMarker, Marker(c.kind));
        // On the object, not the goal tile.
        EXPECT_EQ(overlay.endMarker->position, console.GetCenter());
    }

    // The object leaves: the marker stays where it was.
    const fpVector2 before = overlay.endMarker->position;
    world.registry.Unregister(console);
    PlanTo(walk, 1, 1);
    Step();
    EXPECT_EQ(overlay.endMarker->position, before);
    // Without a path the target alone keeps the marker.
    walk.path.Clear();
    // The last case of the table left this false, so it has to be allowed again before the
    // interaction marker can be expected.
    world.tacticsCursor.walkConfirm = true;
    Step();
    EXPECT_EQ(overlay.endMarker, Marker(MarkerKind::Interact)) << "the target alone keeps a marker";
    // Puts the console back into the registry before the fixture is torn down.
    world.registry.Register(console);
}

class NoShootIconTest : public OverlayPathTest
{
protected:
    NoShootIconTest()
    {
        // The fixture is built again for each test, but the weapon table keeps its entries between
        // them. Both weapons are loaded together, so looking for one of the names is enough to
        // avoid loading them twice.
        if (!TableOf<WeaponDefinition>().Contains("overlay_still_gun"))
            test::LoadElements<WeaponDefinition>(
                test::Element<WeaponDefinition>("overlay_still_gun", "<MoveAndShoot>false</MoveAndShoot>") +
                test::Element<WeaponDefinition>("overlay_moving_gun", "<MoveAndShoot>true</MoveAndShoot>"));
        Load(kCorridor);
    }
};

TEST_F(NoShootIconTest, ShowsWhenTheMoveLeavesNoShot)
{
    // The first modifier gives one action back when the move is done. The second belongs to a
    // different event and adds zero, so it must not count as giving anything back.
    ModifierDefinition refill;
    refill.EventProperties[ModifierEvent::MoveDone]["AddRemainingActions"] = Variant(1);
    ModifierDefinition weak;
    weak.EventProperties[ModifierEvent::ActorDone]["AddRemainingActions"] = Variant(0);
    struct Case
    {
        const char* name;
        const char* weapon;
        const char* weaponOverride;
        const ModifierDefinition* modifier;
        int goalX;
        bool shown;
    };
    // With a walk budget of 2, goal 2 is walked and goal 4 is run to. Running costs the shot
    // unless an action is given back. A weapon that may not move and shoot costs it at any
    // distance, even with an action given back, and an override weapon is judged in place of the
    // carried one.
    const Case cases[] = {
        {"walk goal, no weapon", "", "", nullptr, 2, false},
        {"run goal, no weapon", "", "", nullptr, 4, true},
        {"walk goal, weapon that may not move and shoot", "overlay_still_gun", "", nullptr, 2, true},
        {"the override weapon counts", "overlay_still_gun", "overlay_moving_gun", nullptr, 2, false},
        {"run goal, actions given back", "", "", &refill, 4, false},
        {"run goal, nothing given back", "", "", &weak, 4, true},
        {"still weapon, actions given back", "overlay_still_gun", "", &refill, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Actor& unit = AddWalker(0, 1);
        unit.weapon = mapped_const_string_ref::Intern(c.weapon);
        unit.weaponOverride = mapped_const_string_ref::Intern(c.weaponOverride);
        if (c.modifier != nullptr) {
            ModifierInstance instance;
            instance.definition = c.modifier;
            unit.modifiers["overlay_modifier"].push_back(instance);
        }
        ComputeRange(unit, 2.0f);
        ActionWalk& walk = SelectWalk(unit);
        PlanTo(walk, c.goalX, 1);
        // Each case starts with the icon hidden, whatever the case before it left showing.
        overlay.noShootShown = false;
        Step();
        EXPECT_EQ(overlay.noShootShown, c.shown);
        EXPECT_EQ(overlay.noShootIcon->color.a, c.shown ? 1.0f : 0.0f);
        if (c.shown) {
            // The icon sits 81 units above the goal marker, whose y is 0 in this corridor.
            EXPECT_EQ(overlay.noShootIcon->position, fpVector2(c.goalX * 120.0f + 60.0f, -81.0f));
        }
        world.registry.Unregister(unit);
    }
}

TEST_F(NoShootIconTest, SoundsOnceAndPopsTo1Point8AndBack)
{
    Actor& unit = AddWalker(0, 1);
    ComputeRange(unit, 2.0f);
    ActionWalk& walk = SelectWalk(unit);
    PlanTo(walk, 4, 1);
    const char* cue = "show_disable_shoot_icon";

    // 0.05 s steps: up by 0.5 a step to the cap, then down by 0.5 to 1.
    const float expected[] = {1.5f, 1.8f, 1.3f, 1.0f, 1.0f};
    for (const float scale : expected) {
        Step(0.05f);
        EXPECT_FLOAT_EQ(overlay.noShootIcon->scale.x, scale);
        EXPECT_FLOAT_EQ(overlay.noShootIcon->scale.y, scale);
    }
    EXPECT_EQ(SoundsOf(cue), 1);
    // The pop has ended, so the later steps leave the scale alone until the icon has been hidden
    // and shown again.
    EXPECT_FALSE(overlay.noShootPop);

    // Another run goal: still shown, no new sound or pop.
    PlanTo(walk, 5, 1);
    Step(0.05f);
    // The icon was already showing, and only the change from hidden to shown makes a sound. A new
    // goal does not restart it.
    EXPECT_EQ(SoundsOf(cue), 1);
    EXPECT_FLOAT_EQ(overlay.noShootIcon->scale.x, 1.0f);

    // Hidden by a walk goal, then shown again: it sounds and pops again.
    PlanTo(walk, 1, 1);
    Step(0.05f);
    // Being hidden is what arms the sound and the pop again for the next run goal.
    EXPECT_FALSE(overlay.noShootShown);
    PlanTo(walk, 4, 1);
    Step(0.05f);
    EXPECT_EQ(SoundsOf(cue), 2);
    EXPECT_FLOAT_EQ(overlay.noShootIcon->scale.x, 1.5f);
    for (const SoundRequest& request : session.soundRequests) {
        EXPECT_EQ(request.volume, 1.0f);
        EXPECT_TRUE(request.nonPositional);
    }
}

// ---- The step ----

TEST_F(OverlayPathTest, AStepOfZeroOrLessChangesNothing)
{
    Load(kCorridor);
    Actor& unit = AddWalker(0, 1);
    ComputeRange(unit, 1.0f);
    ActionWalk& walk = SelectWalk(unit);
    PlanTo(walk, 3, 1);
    // Everything is ready to be drawn, so only the length of the step can hold it back.
    for (const float dt : {0.0f, -0.25f}) {
        SCOPED_TRACE(dt);
        Step(dt);
        EXPECT_EQ(overlay.time, 0.0);
        // Still set from ComputeRange. A step that is skipped must not use up the mark, or the
        // records would not be built by the next real step.
        EXPECT_TRUE(overlay.rangeDirty);
        EXPECT_TRUE(overlay.rangeTiles.empty());
        EXPECT_TRUE(overlay.walkLine.empty());
        EXPECT_FALSE(overlay.endMarker);
        EXPECT_TRUE(session.soundRequests.empty());
    }
    Step(0.25f);
    // An exact comparison works because 0.25 has an exact binary form. It also shows that the
    // negative step was not taken off the time.
    EXPECT_EQ(overlay.time, 0.25);
    EXPECT_FALSE(overlay.walkLine.empty());
}

TEST_F(OverlayPathTest, TheStripsChangeOnlyWithTheStepsTheTargetOrTheRange)
{
    Load(kCorridor);
    Actor& unit = AddWalker(0, 1);
    ComputeRange(unit, 4.0f);
    ActionWalk& walk = SelectWalk(unit);
    PlanTo(walk, 3, 1);
    Step();
    // Kept for comparison, since the strip is emptied by hand below to reveal a rebuild: if it
    // stays empty nothing was rebuilt, and if it fills again something was.
    const auto built = PointsOf(overlay.walkLine);

    // The same steps again (a fresh copy): nothing is rebuilt.
    overlay.walkLine.clear();
    // Plans the same goal again, so the list is filled anew with equal steps. The overlay has to
    // compare the steps themselves and not merely notice that the list was written to.
    PlanTo(walk, 3, 1);
    Step();
    EXPECT_TRUE(overlay.walkLine.empty());
    // A target appears: rebuilt.
    GameObject& console = AddThing(3, 0, SmartObjectType::None, InteractionFunction::Generic);
    walk.interactionTarget = console.id;
    Step();
    // The target causes a rebuild but does not change the route, so the same points come back.
    EXPECT_EQ(PointsOf(overlay.walkLine), built);
    EXPECT_EQ(overlay.shownTarget, console.id.value);
    // The range changes: rebuilt from new records.
    overlay.walkLine.clear();
    // The tree itself is unchanged. The notice alone is enough to make the next step build the
    // records and the strips again.
    overlay.OnMoveRangeChanged();
    Step();
    EXPECT_EQ(PointsOf(overlay.walkLine), built);
    // Another step list.
    PlanTo(walk, 2, 1);
    Step();
    // Three tiles, 0 to 2, give seven points from x = 360 down to 0.
    EXPECT_EQ(PointsOf(overlay.walkLine),
              (Points{{360, 120}, {300, 120}, {240, 120}, {180, 120}, {120, 120}, {60, 120}, {0, 120}}));
}

TEST_F(OverlayPathTest, NothingIsShownOutsideThePlayersTurn)
{
    Load(kCorridor);
    Actor& unit = AddWalker(0, 1);
    // Without a walk budget every tile is marked as run, including the one the unit stands on.
    ComputeRange(unit, 0.0f);
    ActionWalk& walk = SelectWalk(unit);
    PlanTo(walk, 2, 1);
    // Set by hand, so finding them false after the step proves that the overlay clears them and
    // did not merely leave them alone.
    overlay.startRun = true;
    overlay.goalRun = true;
    world.factionOrder = {"someone_else"};
    Step();
    EXPECT_FALSE(overlay.startRun);
    EXPECT_FALSE(overlay.goalRun);
    EXPECT_TRUE(overlay.walkLine.empty());
    // The rebuild is put off, not lost: the mark stays until a step falls in the player's turn.
    EXPECT_TRUE(overlay.rangeDirty);

    world.factionOrder = {kPlayers};
    Step();
    EXPECT_TRUE(overlay.startRun) << "a range without walk budget runs from the start";
    EXPECT_FALSE(overlay.rangeDirty);
    EXPECT_FALSE(overlay.runLine.empty());
}

TEST_F(OverlayPathTest, FreeModeShowsOnlyTheRoamGoalMarker)
{
    Load(kCorridor);
    session.SetGameState(GameState::Roaming);
    Actor& unit = AddWalker(0, 1);
    // Needed here only as a source of paths for the roam action. The overlay leaves the range
    // alone in this mode.
    ComputeRange(unit, 4.0f);
    auto roam = boost::intrusive_ptr<ActionRoam>(new ActionRoam(std::make_shared<ActionDefinition>()));
    unit.currentAction = roam;
    ASSERT_TRUE(world.pathTree->GetPath({5, 1}, roam->path));
    Step();
    EXPECT_EQ(overlay.endMarker, Marker(MarkerKind::Move));
    // The middle of tile 5: 5 * 120 + 60 = 660, at the same height as the markers in tactics mode.
    EXPECT_EQ(overlay.endMarker->position, fpVector2(660.0f, 0.0f));
    EXPECT_TRUE(overlay.rangeTiles.empty());
    EXPECT_TRUE(overlay.walkLine.empty());
    // The range has not been looked at, so its records are still due when the mode changes.
    EXPECT_TRUE(overlay.rangeDirty);

    // An empty roam path, or another action, releases it.
    roam->path.Clear();
    Step();
    EXPECT_FALSE(overlay.endMarker);
    ASSERT_TRUE(world.pathTree->GetPath({2, 1}, roam->path));
    Step();
    EXPECT_EQ(overlay.endMarker->position, fpVector2(300.0f, 0.0f));
    // The roam action keeps its path but is no longer the unit's current action, and that alone is
    // enough to release the marker.
    SelectWalk(unit);
    Step();
    EXPECT_FALSE(overlay.endMarker);
}

} // namespace tactics_overlay_path_test
} // namespace qrn
