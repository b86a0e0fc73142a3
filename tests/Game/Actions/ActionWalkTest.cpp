/*
 * Drives the walk action over a scripted battle, from pointing at a tile through confirming it to
 * arriving. The port answers path, door and cover questions from tables that each test fills, and
 * records what the walk asks it to do. The fixture's Point puts the world's cursor on a tile and
 * gives the walk one frame of input: the first frame on a new tile plans, and a click on the tile
 * already planned starts the walk. A started walk hands its path to the unit's locomotion, and
 * UpdatePerform finishes once that path is empty. Cursor, required tile and turn order live in the
 * World, so tests and walk share them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Actions/ActionWalk.h"
#include "Game/Actions/WalkActionPort.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/Door.h"
#include "Game/World/World.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {

namespace walk_test {

using test::ClearTable;
using test::Define;

using TileKey = std::pair<std::int32_t, std::int32_t>;

// Turns a tile into a pair, which has the ordering that the maps and sets below need for their
// keys.
TileKey Key(const iVector2& tile)
{
    return {tile.x, tile.y};
}

// Tiles are 120 by 60 units, so tile (3, 0) has its centre at (420, 30).
fpVector2 TileCentre(const iVector2& tile)
{
    return {tile.x * 120.0f + 60.0f, tile.y * 60.0f + 30.0f};
}

// A scripted battle: the move range is a table of tiles with their path costs, every path goes
// straight to its tile (through the listed tiles on the way), doors and covers are set by hand.
class ScriptedWalkPort : public WalkActionPort
{
public:
    // Keeps a reference to the world because the cursor target is read from it, so the world must
    // outlive the port.
    explicit ScriptedWalkPort(World& world) : world_(world) {}

    void ComputeMoveRange(Actor&) override { ++rangeComputations; }
    void MarkMoveRangeDirty() override { rangeDirty = true; }
    bool HasPathTree() const override { return hasTree; }
    // Having a cost is all it takes to be in range. An occupied tile stays in range and is turned
    // down only when a path to it is asked for.
    bool IsInMoveRange(const iVector2& tile) const override { return costs.contains(Key(tile)); }
    std::vector<iVector2> GetReachableTiles() const override
    {
        std::vector<iVector2> tiles;
        for (const auto& [key, cost] : costs)
            tiles.push_back({key.first, key.second});
        return tiles;
    }
    // An empty path is the answer for "cannot get there": out is cleared first and stays empty
    // when the tile has no cost or something occupies it.
    void FindPathTo(const iVector2& tile, MovePath& out) override
    {
        out.Clear();
        const auto found = costs.find(Key(tile));
        if (found == costs.end() || occupied.contains(Key(tile)))
            return;
        // The destination goes in first and the tiles on the way follow it. That is why the tests
        // read points[0] to learn where a walk ends.
        out.points.push_back({&NodeAt(tile), 0, 0});
        // Indexing adds an empty entry for a tile without listed steps, which leaves the path with
        // its destination alone.
        for (const iVector2& step : via[Key(tile)])
            out.points.push_back({&NodeAt(step), 0, 0});
        out.cost = found->second;
    }
    void FindPathForActor(Actor&, const iVector2& goal, MovePath& out) override { FindPathTo(goal, out); }
    // Needs only a floor node beside the tile, not a cost. Whether the side can be walked to comes
    // out when a path to it is requested.
    std::optional<iVector2> FindSideStep(const iVector2& tile, std::int32_t dx) override
    {
        const iVector2 side{tile.x + dx, tile.y};
        return nodes.contains(Key(side)) ? std::optional<iVector2>(side) : std::nullopt;
    }
    void RefreshBlockingAnimation(Actor&) override {}
    bool HasNodeAt(const iVector2& tile) const override { return nodes.contains(Key(tile)); }
    bool IsTileOccupied(const iVector2& tile) const override { return occupied.contains(Key(tile)); }
    // Answers with the tile itself or with nothing; it does not look for floor further down.
    std::optional<iVector2> FindStandableTile(const iVector2& tile) override
    {
        return nodes.contains(Key(tile)) ? std::optional<iVector2>(tile) : std::nullopt;
    }
    // Built afresh from the world's cursor on each call, so whatever a test writes to the cursor
    // is what the walk sees next.
    TacticsCursorTarget GetCursorTarget() override
    {
        const TacticsCursorState& cursor = world_.tacticsCursor;
        return {cursor.candidateTile, cursor.walkConfirm, cursor.active, FindStandableTile(cursor.candidateTile)};
    }
    // A door counts as usable when its scripted click tile is the one asked for. The tile the door
    // itself stands on plays no part here.
    std::vector<Entity::ID> FindUsableDoors(Actor&, const iVector2& tile) override
    {
        std::vector<Entity::ID> found;
        for (const auto& [id, door] : doors) {
            if (door.clickTile == tile)
                found.push_back(Entity::ID(id));
        }
        return found;
    }
    // An id without a script gets an empty one through the indexing, and so has no standing tiles.
    std::vector<iVector2> GetDoorStandingTiles(Entity::ID door) override { return doors[door.value].standing; }
    std::optional<iVector2> GetDoorFarTile(Entity::ID door) override { return doors[door.value].farTile; }
    void FindPathThroughDoor(Entity::ID door, MovePath& out) override
    {
        FindPathTo(doors[door.value].throughTile, out);
    }
    // The scripted paths step from tile to tile: a path passes a tile that one of its nodes stands on.
    bool IsTileOnPath(const MovePath& path, const iVector2& tile) const override
    {
        return std::any_of(path.points.begin(), path.points.end(), [&](const PathPoint& point) {
            return point.node != nullptr && point.node->tileX == tile.x && point.node->tileY == tile.y;
        });
    }
    std::optional<CoverObjectInfo> FindCoverAt(const iVector2& tile) override
    {
        const auto found = covers.find(Key(tile));
        return found == covers.end() ? std::nullopt : std::optional<CoverObjectInfo>(found->second);
    }
    // A test call only asks whether the target could be used. It gets a yes and leaves no record,
    // so the used list holds real uses alone.
    bool Interact(Actor&, Entity::ID target, bool test) override
    {
        if (!test)
            used.push_back(target);
        return true;
    }
    void FindInteractableAt(Actor&, std::int32_t) override { ++interactableQueries; }
    void RevealToEnemies(Actor&) override { ++reveals; }
    void FaceNearestTarget(Actor&) override { ++facings; }
    void ReleaseActorFocus(Actor&) override {}

    // Adds the tiles from x0 to x1, both included. They become floor only; a tile also needs an
    // entry in costs before anyone can walk to it.
    void AddFloor(std::int32_t y, std::int32_t x0, std::int32_t x1)
    {
        for (std::int32_t x = x0; x <= x1; ++x)
            nodes.insert({x, y});
    }

    // How one door behaves: the tile whose click means this door, the tiles a unit may use it
    // from, the optional tile on its far side, and the tile that a path through it leads to.
    struct DoorScript
    {
        iVector2 clickTile;
        std::vector<iVector2> standing;
        std::optional<iVector2> farTile;
        iVector2 throughTile;
    };
    bool hasTree = true;
    std::map<TileKey, float> costs;
    // Steps on the way to a tile, keyed by the destination. They matter where a path must be seen
    // to cross a certain tile, such as that of a door.
    std::map<TileKey, std::vector<iVector2>> via;
    std::set<TileKey> nodes;
    std::set<TileKey> occupied;
    std::map<std::uint32_t, DoorScript> doors;
    std::map<TileKey, CoverObjectInfo> covers;
    std::vector<Entity::ID> used;
    int rangeComputations = 0;
    int interactableQueries = 0;
    int reveals = 0;
    int facings = 0;
    bool rangeDirty = false;

private:
    // Returns the one node of a tile and creates it on first use, so paths to the same tile share
    // the same node pointer.
    GraphNode& NodeAt(const iVector2& tile)
    {
        for (GraphNode& node : graphNodes_) {
            if (node.tileX == tile.x && node.tileY == tile.y)
                return node;
        }
        GraphNode& node = graphNodes_.emplace_back();
        node.tileX = tile.x;
        node.tileY = tile.y;
        return node;
    }

    World& world_;
    // Paths keep raw pointers to these nodes. A deque leaves its elements in place when it grows
    // at the end, whereas a vector could move them and leave earlier paths dangling.
    std::deque<GraphNode> graphNodes_;
};

class WalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearTable<ActionDefinition>();
        ClearTable<MenuDefinition>();
        definition = &Define<ActionDefinition>("walk");
        definition->Class = mapped_const_string_ref::Intern("Walk");
        // The walk costs no action point of its own; running spends them.
        definition->Free = true;
        session.gameState = GameState::Tactics;
        unitDefinition = std::make_shared<ActorDefinition>();
        unitDefinition->Name = mapped_const_string_ref::Intern("walker");
        // The whole floor is row 0, columns 0 to 9. Any other row has no node, which some tests
        // use as a place nobody can stand.
        port.AddFloor(0, 0, 9);
    }
    void TearDown() override
    {
        ClearTable<ActionDefinition>();
        ClearTable<MenuDefinition>();
    }

    // Gives the entity its id and position before registering it, then keeps it alive in the owned
    // list. The returned reference stays valid because moving the unique_ptr does not move the
    // entity.
    template <class T>
    T& Add(std::unique_ptr<T> entity, const iVector2& tile)
    {
        entity->id = world.TakeEntityId();
        entity->SetPosition(TileCentre(tile));
        world.registry.Register(*entity);
        T& added = *entity;
        owned.push_back(std::move(entity));
        return added;
    }
    // Each unit starts with 1 action point and 4 units of movement; the costs in the tests below
    // are chosen around that 4.
    Actor& AddUnit(const iVector2& tile, const std::string& faction)
    {
        Actor& unit = Add(std::make_unique<Actor>(unitDefinition), tile);
        unit.faction = mapped_const_string_ref::Intern(faction.c_str());
        unit.actionPoints = 1;
        unit.movementLeft = 4.0f;
        return unit;
    }
    ActionStep MakeStep(Actor& unit)
    {
        ActionStep step;
        step.world = &world;
        step.unit = &unit;
        step.walk = &port;
        return step;
    }
    // Uses the aliasing constructor with an empty owner, so the pointer refers to the table's
    // definition without owning it. Actions made from it must be gone before the table is cleared.
    std::shared_ptr<const ActionDefinition> Shared() const
    {
        return std::shared_ptr<const ActionDefinition>(std::shared_ptr<const ActionDefinition>(), definition);
    }
    // The cursor controller moves the shown cursor onto the tile (clicked or not); the walk gets
    // one frame of input.
    bool Point(ActionWalk& walk, Actor& unit, const iVector2& tile, bool click)
    {
        world.tacticsCursor.active = true;
        world.tacticsCursor.PlaceOn(tile);
        world.tacticsCursor.clicked = click;
        ActionStep step = MakeStep(unit);
        const bool used = walk.HandleInput(input, step);
        // The step ends with this call, so its done mark is kept for the test. It is separate from
        // the return value: a door used on the spot consumes the input without ending the
        // selection.
        lastDone = step.done;
        return used;
    }
    // Clicks on covers are an option of the "default" menu definition, which exists only in the
    // tests that call this.
    void EnableCoverClicks() { Define<MenuDefinition>("default").ClickableCovers = true; }

    GameSession session;
    World world{&session};
    std::vector<std::unique_ptr<Entity>> owned;
    // Refers to the world, which in turn points to the session, so these three have to keep their
    // declaration order.
    ScriptedWalkPort port{world};
    UserInput input;
    // Points into the definition table and is valid until TearDown clears it.
    ActionDefinition* definition = nullptr;
    std::shared_ptr<ActorDefinition> unitDefinition;
    bool lastDone = false;
};

TEST_F(WalkTest, AvailabilityNeedsMovementOrARunForPlayerUnitsOnly)
{
    struct Case
    {
        const char* name;
        float movementLeft;
        std::int32_t actionPoints;
        bool player;
        bool runSuppressed;
        bool charging;
        bool expected;
    };
    // Movement left is enough for either side. Without it, a unit needs an action point, has to
    // belong to the player, and "run" must not be suppressed. Charging a weapon rules the walk out
    // even with both movement and a point.
    const std::vector<Case> cases{
        {"movement left", 2.0f, 0, false, false, false, true},
        {"player runs on an action point", 0.0f, 1, true, false, false, true},
        {"run suppressed", 0.0f, 1, true, true, false, false},
        {"enemy may not run", 0.0f, 1, false, false, false, false},
        {"nothing left", 0.0f, 0, true, false, false, false},
        {"charging a weapon", 2.0f, 1, true, false, true, false},
    };
    for (const Case& c : cases) {
        // The world is shared by all rows, so a suppression set for one must not reach the next.
        world.suppressedActions.clear();
        if (c.runSuppressed)
            world.suppressedActions.insert(mapped_const_string_ref::Intern("run"));
        Actor& unit = AddUnit({0, 0}, c.player ? world.playerFactionName : "pirates");
        unit.charging = c.charging;
        ActionWalk walk(Shared());
        ActionContext context(nullptr, &world, &unit);
        // Overrides what AddUnit gave the unit: a row with 0 movement would otherwise start from
        // 4.
        context.movementLeft = c.movementLeft;
        context.actionPoints = c.actionPoints;
        EXPECT_EQ(walk.CanPerform(context), c.expected) << c.name;
    }
}

TEST_F(WalkTest, AClickPlansAndASecondConfirmOnTheSameTargetStartsTheWalk)
{
    Actor& unit = AddUnit({0, 0}, world.playerFactionName);
    port.costs[{3, 0}] = 3.0f;
    ActionWalk walk(Shared());

    // Moving onto the tile plans; the cursor target is new, so nothing starts yet.
    EXPECT_FALSE(Point(walk, unit, {3, 0}, true));
    EXPECT_TRUE(walk.HasPendingWalk());
    EXPECT_FALSE(walk.IsIdle());
    EXPECT_EQ(world.tacticsCursor.mode, ActionWalk::kCursorModeFlags);
    EXPECT_FALSE(world.tacticsCursor.useTileList); // the move range is searched first
    EXPECT_EQ(world.tacticsCursor.tileList.size(), 1u);

    // The tile is the one already planned, so this click confirms it. The input is used up and the
    // selection ends.
    EXPECT_TRUE(Point(walk, unit, {3, 0}, true));
    EXPECT_TRUE(lastDone);
    ASSERT_EQ(unit.locomotion.path.points.size(), 1u);
    EXPECT_EQ(unit.locomotion.path.points[0].node->tileX, 3);
    EXPECT_TRUE(walk.IsIdle());
    EXPECT_TRUE(unit.moved);
    // Starting a walk spends all the movement: a cost of 3 out of 4 leaves 0 and not 1.
    EXPECT_EQ(unit.movementLeft, 0.0f);
    EXPECT_EQ(unit.actionPoints, 1); // within the movement left
    EXPECT_TRUE(port.rangeDirty);
    EXPECT_EQ(port.interactableQueries, 1);
    EXPECT_FALSE(world.tacticsCursor.clicked);
}

TEST_F(WalkTest, TheCursorSnapsToTheUnitOnceAndTheSameTileIsNotPlannedAgain)
{
    Actor& unit = AddUnit({2, 0}, world.playerFactionName);
    port.costs[{3, 0}] = 1.0f;
    world.turnOrder = {static_cast<std::int32_t>(unit.id.value)};
    world.turnIndex = 0;
    // Starts the cursor well away from the unit at (2, 0), so the snap can be told apart from a
    // cursor that simply stayed where it was.
    world.tacticsCursor.PlaceOn({7, 0});
    ActionWalk walk(Shared());
    ActionStep step = MakeStep(unit);
    walk.HandleInput(input, step);
    EXPECT_EQ(world.tacticsCursor.tile, (iVector2{2, 0})); // the first showing
    EXPECT_EQ(world.tacticsCursor.candidateTile, (iVector2{2, 0}));
    EXPECT_EQ(world.tacticsCursor.point, unit.GetPosition()); // off the graph: the unit's own point
    EXPECT_TRUE(world.tacticsCursor.active);

    Point(walk, unit, {3, 0}, false);
    ASSERT_EQ(walk.path.cost, 1.0f);
    // The cost changes behind the walk's back to reveal when it plans again. Pointing at the same
    // tile keeps the old 1.0; only after a detour over (4, 0) does returning pick up 2.5.
    port.costs[{3, 0}] = 2.5f;
    Point(walk, unit, {3, 0}, false);
    EXPECT_EQ(walk.path.cost, 1.0f); // unchanged tile: the plan stands
    Point(walk, unit, {4, 0}, false);
    Point(walk, unit, {3, 0}, false);
    EXPECT_EQ(walk.path.cost, 2.5f);
}

TEST_F(WalkTest, UnreachableOrOccupiedTilesLeaveNothingToConfirm)
{
    Actor& unit = AddUnit({0, 0}, world.playerFactionName);
    port.costs[{2, 0}] = 2.0f;
    port.occupied.insert({2, 0});
    ActionWalk walk(Shared());
    // Three different obstacles: (2, 0) has a cost but is occupied, (5, 0) is floor without a
    // cost, and (4, 3) has no floor at all.
    for (const iVector2 tile : {iVector2{2, 0}, iVector2{5, 0}, iVector2{4, 3}}) {
        Point(walk, unit, tile, true);
        // The second click would start a planned walk. With no plan it is not even consumed,
        // unlike a click refused because of a required destination.
        EXPECT_FALSE(Point(walk, unit, tile, true)) << tile.x << "," << tile.y;
        EXPECT_FALSE(walk.HasPendingWalk());
    }
    EXPECT_TRUE(unit.locomotion.path.points.empty());
}

TEST_F(WalkTest, SprintingPastTheMovementLeftCostsTheActionPointsOnlyForSprinters)
{
    struct Case
    {
        float cost;
        bool canSprint;
        std::int32_t pointsAfter;
    };
    // The unit has 4 movement and 1 point. Costs of 3 and exactly 4 are covered by the movement; 6
    // goes beyond it and takes a sprinter's point. A unit that cannot sprint still walks the 6 and
    // keeps its point.
    const std::vector<Case> cases{{3.0f, true, 1}, {4.0f, true, 1}, {6.0f, true, 0}, {6.0f, false, 1}};
    for (const Case& c : cases) {
        // All units share this definition, so each row sets the flag before its own unit plans and
        // walks.
        unitDefinition->CanSprint = c.canSprint;
        Actor& unit = AddUnit({0, 0}, world.playerFactionName);
        port.costs[{5, 0}] = c.cost;
        ActionWalk walk(Shared());
        Point(walk, unit, {5, 0}, true);
        ASSERT_TRUE(Point(walk, unit, {5, 0}, true));
        EXPECT_EQ(unit.actionPoints, c.pointsAfter) << "cost " << c.cost << " sprint " << c.canSprint;
        EXPECT_EQ(unit.movementLeft, 0.0f);
    }
}

TEST_F(WalkTest, ARequiredDestinationBlocksEveryOtherTile)
{
    Actor& unit = AddUnit({0, 0}, world.playerFactionName);
    port.costs[{3, 0}] = 3.0f;
    port.costs[{4, 0}] = 4.0f;
    // Both tiles are reachable, so the required tile is the only thing that can stop the walk to
    // (3, 0).
    world.forcedMoveTile = iVector2{4, 0};
    ActionWalk walk(Shared());

    Point(walk, unit, {3, 0}, true);
    EXPECT_TRUE(Point(walk, unit, {3, 0}, true)); // the confirm is used up
    EXPECT_FALSE(world.tacticsCursor.walkConfirm);
    EXPECT_TRUE(unit.locomotion.path.points.empty());
    // A refused confirm leaves the requirement standing. It is lifted below, when the walk to the
    // required tile starts.
    EXPECT_TRUE(world.forcedMoveTile.has_value());

    Point(walk, unit, {4, 0}, true);
    EXPECT_TRUE(Point(walk, unit, {4, 0}, true));
    EXPECT_TRUE(world.tacticsCursor.walkConfirm);
    ASSERT_EQ(unit.locomotion.path.points.size(), 1u);
    EXPECT_EQ(unit.locomotion.path.points[0].node->tileX, 4);
    EXPECT_FALSE(world.forcedMoveTile.has_value());
}

TEST_F(WalkTest, ADoorBesideTheUnitIsUsedWithoutWalking)
{
    Actor& unit = AddUnit({2, 0}, world.playerFactionName);
    Door& door = Add(std::make_unique<Door>(std::make_shared<GameObjectDefinition>()), {3, 0});
    port.costs[{1, 0}] = 1.0f;
    port.costs[{4, 0}] = 2.0f; // the clicked tile lies in the range
    // The closed door's tile is outside the range; it is used from the tile the unit holds.
    port.doors[door.id.value] = {{4, 0}, {{2, 0}, {5, 0}}, std::nullopt, {}};
    ActionWalk walk(Shared());

    Point(walk, unit, {4, 0}, true);
    EXPECT_EQ(walk.interactionTarget, door.id);
    // The unit already stands on (2, 0), one of the door's standing tiles, so the plan consists of
    // a target with no path.
    EXPECT_TRUE(walk.path.points.empty());
    EXPECT_TRUE(Point(walk, unit, {4, 0}, true));
    ASSERT_EQ(port.used.size(), 1u);
    EXPECT_EQ(port.used[0], door.id);
    EXPECT_FALSE(lastDone); // no walk started
    EXPECT_TRUE(unit.locomotion.path.points.empty());
    // The use is also noted in the world under the id of the unit, not that of the door.
    EXPECT_EQ(world.interactionList, std::vector<std::int32_t>{static_cast<std::int32_t>(unit.id.value)});
    // Back to id 0, so the same door is not used a second time by the next confirm.
    EXPECT_EQ(walk.interactionTarget.value, 0u);
}

TEST_F(WalkTest, ADoorFurtherAwayTakesTheCheapestStandingTileThatDoesNotCrossIt)
{
    Actor& unit = AddUnit({0, 0}, world.playerFactionName);
    Door& door = Add(std::make_unique<Door>(std::make_shared<GameObjectDefinition>()), {5, 0});
    port.costs[{4, 0}] = 4.0f;
    port.costs[{6, 0}] = 3.0f; // cheaper, but its path runs through the door
    port.via[{6, 0}] = {{5, 0}};
    port.costs[{7, 0}] = 7.0f;
    // A click on (7, 0) means the door at (5, 0). By cost alone the unit would use it from (6, 0)
    // at 3, but that path crosses the door's own tile, so (4, 0) at 4 is taken.
    port.doors[door.id.value] = {{7, 0}, {{6, 0}, {4, 0}}, std::nullopt, {}};
    ActionWalk walk(Shared());

    Point(walk, unit, {7, 0}, true);
    EXPECT_EQ(walk.interactionTarget, door.id);
    ASSERT_FALSE(walk.path.points.empty());
    EXPECT_EQ(walk.path.points[0].node->tileX, 4);
    EXPECT_TRUE(Point(walk, unit, {7, 0}, true));
    EXPECT_TRUE(port.used.empty()); // used once the walk ends

    // The path is still in the locomotion, so the unit counts as walking and the door has to wait.
    ActionStep walking = MakeStep(unit);
    walk.UpdatePerform(0.1f, walking);
    EXPECT_FALSE(walking.done);
    // Emptying the path stands for the arrival, since nothing in this test moves the unit along
    // it. The next update then uses the door and reveals the unit once.
    unit.locomotion.path.Clear();
    ActionStep arrived = MakeStep(unit);
    walk.UpdatePerform(0.1f, arrived);
    EXPECT_TRUE(arrived.done);
    ASSERT_EQ(port.used.size(), 1u);
    EXPECT_EQ(port.used[0], door.id);
    EXPECT_EQ(port.reveals, 1);
}

TEST_F(WalkTest, ACoverClickGoesToTheCheaperSideAndToTheLeftOnEqualCost)
{
    struct Case
    {
        float leftCost;
        float rightCost;
        std::int32_t expectedX;
    };
    // The cover fills tile 5, leaving tiles 4 and 6 as its sides. Costs of 3 and 2 choose the
    // right one, 2 and 3 the left, and 2 and 2 also the left.
    const std::vector<Case> cases{{2.0f, 2.0f, 4}, {3.0f, 2.0f, 6}, {2.0f, 3.0f, 4}};
    EnableCoverClicks();
    for (const Case& c : cases) {
        Actor& unit = AddUnit({0, 0}, world.playerFactionName);
        port.costs.clear();
        port.costs[{4, 0}] = c.leftCost;
        port.costs[{6, 0}] = c.rightCost;
        CoverObjectInfo cover;
        cover.type = SmartObjectType::Cover;
        // In units, this is exactly tile (5, 0): x starts at 5 x 120 = 600, with the width and
        // height of one tile.
        cover.bounds = {600.0f, 0.0f, 120.0f, 60.0f};
        port.covers[{5, 0}] = cover;
        ActionWalk walk(Shared());
        Point(walk, unit, {5, 0}, false);
        EXPECT_TRUE(walk.coverWalk);
        EXPECT_EQ(walk.coverStep, (iVector2{c.expectedX, 0})) << c.leftCost << " vs " << c.rightCost;
        ASSERT_FALSE(walk.path.points.empty());
        EXPECT_EQ(walk.path.points[0].node->tileX, c.expectedX);
    }
}

TEST_F(WalkTest, ARaisedPopUpCoverIsClickedOnlyWhenItsTileHasNoPath)
{
    EnableCoverClicks();
    Actor& unit = AddUnit({0, 0}, world.playerFactionName);
    CoverObjectInfo popup;
    popup.type = SmartObjectType::CoverPopup;
    popup.state = 2;
    port.covers[{5, 0}] = popup;
    port.costs[{4, 0}] = 2.0f;
    port.costs[{5, 0}] = 3.0f;
    ActionWalk walk(Shared());
    Point(walk, unit, {5, 0}, false);
    EXPECT_FALSE(walk.coverWalk);
    // The tile's own path wins although standing beside the cover at (4, 0) would cost 2 instead
    // of 3.
    EXPECT_EQ(walk.path.points[0].node->tileX, 5); // walks onto the tile itself

    port.costs.erase({5, 0});
    // A new action is needed because the first one has already planned this tile and would keep
    // that plan.
    ActionWalk again(Shared());
    Point(again, unit, {5, 0}, false);
    EXPECT_TRUE(again.coverWalk);
    // Only the left side can be chosen, since (6, 0) has floor but no cost.
    EXPECT_EQ(again.coverStep, (iVector2{4, 0}));
}

TEST_F(WalkTest, TheAiConfirmWalksToItsOrderTileAndFacesATargetWhenSpent)
{
    Actor& unit = AddUnit({0, 0}, "pirates");
    unit.actionPoints = 0;
    // An AI unit takes its destination from its order. No cursor is placed and no earlier planning
    // frame is needed; Confirm finds the path and starts the walk in one call.
    unit.aiOrder.targetTile = {3, 0};
    port.costs[{3, 0}] = 3.0f;
    ActionWalk walk(Shared());
    ActionStep step = MakeStep(unit);
    walk.Confirm(step);
    EXPECT_TRUE(step.done);
    ASSERT_EQ(unit.locomotion.path.points.size(), 1u);
    EXPECT_EQ(port.interactableQueries, 0); // only for the player's units
    unit.locomotion.path.Clear();
    ActionStep arrived = MakeStep(unit);
    walk.UpdatePerform(0.1f, arrived);
    EXPECT_TRUE(arrived.done);
    // The unit arrives without an action point, so it can do nothing more this turn and turns
    // towards a target instead.
    EXPECT_EQ(port.facings, 1);
}

// The mark in the world has to follow the plan on each frame: it is up when a confirm would start
// a walk and down after a blocked tile, a start or a deselection.
TEST_F(WalkTest, MoveReadyHoldsExactlyWhileThereIsADestinationToConfirm)
{
    Actor& unit = AddUnit({0, 0}, world.playerFactionName);
    port.costs[{3, 0}] = 3.0f;
    port.costs[{4, 0}] = 4.0f;
    port.costs[{2, 0}] = 2.0f;
    port.occupied.insert({2, 0});
    world.turnOrder = {static_cast<std::int32_t>(unit.id.value)};
    world.turnIndex = 0;
    ActionWalk walk(Shared());
    struct Case
    {
        const char* name;
        iVector2 tile;
        std::optional<iVector2> required;
        bool expected;
    };
    // Each row points at a new tile, so the walk plans again; nothing is confirmed.
    const std::vector<Case> cases{
        {"reachable tile", {3, 0}, std::nullopt, true},
        {"occupied tile", {2, 0}, std::nullopt, false},
        {"reachable again", {4, 0}, std::nullopt, true},
        {"no path to the tile", {5, 0}, std::nullopt, false},
        {"another tile than the required one", {3, 0}, iVector2{4, 0}, false},
        {"the required tile", {4, 0}, iVector2{4, 0}, true},
    };
    // One walk goes through all the rows, so their order counts: two neighbouring rows with the
    // same tile would keep the old plan. The required tile is set before pointing because it takes
    // part in the result.
    for (const Case& c : cases) {
        world.forcedMoveTile = c.required;
        Point(walk, unit, c.tile, false);
        EXPECT_EQ(world.moveReady, c.expected) << c.name;
    }
    // Confirming starts the walk: nothing is left to confirm.
    world.forcedMoveTile.reset();
    Point(walk, unit, {3, 0}, true);
    // The first click has only planned. Checking the mark here shows that it is the confirm below
    // that takes it down.
    ASSERT_TRUE(world.moveReady);
    ASSERT_TRUE(Point(walk, unit, {3, 0}, true));
    EXPECT_FALSE(unit.locomotion.path.points.empty());
    EXPECT_FALSE(world.moveReady);
    // A deselection clears it as well.
    Point(walk, unit, {4, 0}, false);
    ASSERT_TRUE(world.moveReady);
    ActionStep step = MakeStep(unit);
    walk.OnDeselected(step);
    EXPECT_FALSE(world.moveReady);
}

TEST_F(WalkTest, DeselectionForgetsThePlan)
{
    Actor& unit = AddUnit({0, 0}, world.playerFactionName);
    port.costs[{3, 0}] = 3.0f;
    world.turnOrder = {static_cast<std::int32_t>(unit.id.value)};
    world.turnIndex = 0;
    ActionWalk walk(Shared());
    Point(walk, unit, {3, 0}, false);
    ASSERT_TRUE(walk.HasPendingWalk());
    ActionStep step = MakeStep(unit);
    walk.OnDeselected(step);
    EXPECT_FALSE(walk.HasPendingWalk());
    // The pair (-1, -1) stands for no tile. Without this reset, pointing at (3, 0) again would
    // count as unchanged and nothing would be planned.
    EXPECT_EQ(walk.lastTile, (iVector2{-1, -1}));
    EXPECT_FALSE(world.tacticsCursor.active);
    EXPECT_FALSE(world.tacticsCursor.lastActorId.has_value());
    EXPECT_TRUE(world.tacticsCursor.tileList.empty());
    // The same tile plans again after a new selection.
    Point(walk, unit, {3, 0}, false);
    EXPECT_TRUE(walk.HasPendingWalk());
}

} // namespace walk_test

} // namespace qrn
