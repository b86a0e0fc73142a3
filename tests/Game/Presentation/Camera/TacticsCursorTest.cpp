#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Presentation/Camera/TacticsCursor.h"
#include "tests/Game/Battle/MoveRangeTestSupport.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace tactics_cursor_test {

using Rows = std::vector<std::string>;

// Four rows of air over a solid row: the floor is row 3.
const Rows kRoom = {
    "..........", //
    "..........", //
    "..........", //
    "..........", //
    "##########", //
    "WWWWWWWWWW", //
};

// A floor in row 1 sixteen cells long.
const Rows kCorridor = {
    "................", //
    "................", //
    "################", //
    "WWWWWWWWWWWWWWWW", //
};

class TacticsCursorTest : public ::testing::Test, public test::MoveRangeFixture
{
protected:
    TacticsCursorState& State() { return world.tacticsCursor; }

    // The unit whose turn it is.
    void MakeActive(const Actor& unit)
    {
        world.turnOrder = {static_cast<std::int32_t>(unit.id.value)};
        world.turnIndex = 0;
    }

    // One step of the battle input: the action shows the cursor, then the cursor takes the keys.
    void Step(std::int32_t mode, const std::vector<const char*>& keys)
    {
        State().Show(world, mode);
        UserInput input;
        for (const char* key : keys)
            input.GetAction(key).Press();
        EXPECT_FALSE(cursor.Update(input));
    }

    // A unit off the graph standing in the cell, whose turn it is; the cursor snaps onto it.
    Actor& ActiveUnitAt(int x, int y)
    {
        Actor& unit = AddUnit(x, y, "crew", false);
        MakeActive(unit);
        return unit;
    }

    TacticsCursor cursor{world};
};

TEST_F(TacticsCursorTest, KeysStepAlongTheTileListAndADiagonalCountsAsItsHorizontalPart)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> keys;
        iVector2 expected;
        // A step was taken, which puts the point on the tile's centre.
        bool stepped;
    };
    const std::vector<Case> cases{
        {"right", {"move_right"}, {6, 5}, true},
        {"up", {"move_up"}, {5, 4}, true},
        {"right and up", {"move_right", "move_up"}, {6, 5}, true},
        {"left and down", {"move_left", "move_down"}, {5, 5}, true}, // nothing listed to the left
        {"left and right cancel", {"move_left", "move_right", "move_up"}, {5, 4}, true},
        {"nothing held", {}, {5, 5}, false},
    };
    const Actor& unit = ActiveUnitAt(5, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        State().Reset();
        State().Show(world, TacticsCursorState::kNoPointer);
        ASSERT_EQ(State().tile, iVector2(5, 5));
        State().tileList = {{6, 5}, {5, 4}};
        Step(TacticsCursorState::kNoPointer, c.keys);
        EXPECT_EQ(State().tile, c.expected);
        EXPECT_EQ(State().candidateTile, c.expected);
        // Snapped to a unit off the graph, the point is the unit's own until a step.
        const fpVector2 centre((static_cast<float>(c.expected.x) + 0.5f) * 120.0f,
                               (static_cast<float>(c.expected.y) + 0.5f) * 60.0f);
        EXPECT_EQ(State().point, c.stepped ? centre : unit.GetPosition());
    }
}

TEST_F(TacticsCursorTest, ACursorShownOnceTurnsInactiveOnTheSecondUpdateAndThenIgnoresKeys)
{
    ActiveUnitAt(2, 2);
    State().Show(world, TacticsCursorState::kNoPointer);
    State().tileList = {{3, 2}, {4, 2}};
    UserInput quiet;
    cursor.Update(quiet);
    EXPECT_TRUE(State().active);
    EXPECT_FALSE(State().shownThisStep);
    cursor.Update(quiet);
    EXPECT_FALSE(State().active);

    UserInput input;
    input.GetAction("move_right").Press();
    cursor.Update(input);
    EXPECT_EQ(State().tile, iVector2(2, 2));
    EXPECT_TRUE(input.IsRepeated("move_right")); // an inactive cursor leaves the keys alone

    // Shown again, it stays where it was: the unit is the one it snapped to last.
    State().PlaceOn({4, 2});
    State().Show(world, TacticsCursorState::kNoPointer);
    EXPECT_EQ(State().tile, iVector2(4, 2));
    // After a reset the next showing snaps to the unit again.
    State().Reset();
    State().Show(world, TacticsCursorState::kNoPointer);
    EXPECT_EQ(State().tile, iVector2(2, 2));
}

TEST_F(TacticsCursorTest, AStepChoosesTheListedTileInsideTheConeWithTheLowestScore)
{
    struct Case
    {
        const char* name;
        iVector2 step;
        std::vector<iVector2> offsets;
        iVector2 expected;
    };
    const std::vector<Case> cases{
        // (1, 3) is nearer but outside the 0.5 cone of a right step.
        {"steep tile outside the cone", {1, 0}, {{1, 3}, {4, 0}}, {4, 0}},
        {"near diagonal beats far straight", {1, 0}, {{4, 0}, {2, 1}}, {2, 1}},
        {"nothing ahead", {-1, 0}, {{1, 3}, {4, 0}}, {0, 0}},
        {"up: rows weigh less than columns", {0, -1}, {{1, -3}, {0, -4}}, {0, -4}},
        {"the candidate itself never counts", {1, 0}, {{0, 0}}, {0, 0}},
    };
    ActiveUnitAt(5, 5);
    const iVector2 from{5, 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        State().Reset();
        State().Show(world, TacticsCursorState::kNoPointer);
        State().PlaceOn(from);
        State().tileList.clear();
        for (const iVector2& offset : c.offsets)
            State().tileList.push_back(from + offset);
        EXPECT_EQ(cursor.FindNextTile(c.step, false), from + c.expected);
    }
    // The score: weighted distance plus the part across the step.
    EXPECT_FLOAT_EQ(TacticsCursor::ScoreOffset({2, 1}, {1, 0}), std::hypot(180.0f, 60.0f) + 60.0f);
}

TEST_F(TacticsCursorTest, WithoutAnActiveUnitOrInFreeMoveTheListIsNotSearched)
{
    State().PlaceOn({5, 5});
    State().tileList = {{6, 5}};
    EXPECT_EQ(cursor.FindNextTile({1, 0}, false), iVector2(5, 5));

    ActiveUnitAt(5, 5);
    State().Reset();
    Step(TacticsCursorState::kFreeMove, {"move_up"});
    EXPECT_EQ(State().tile, iVector2(5, 4)); // one row, listed or not
}

TEST_F(TacticsCursorTest, AKeyMoveResetsAManualZoomAndHandsTheCameraBack)
{
    ActiveUnitAt(5, 5);
    world.cameraState.defaultZoom = 1.25f;
    world.camera.zoom = 2.0f;
    world.cameraState.userControl = true;
    Step(TacticsCursorState::kNoPointer, {});
    EXPECT_EQ(world.camera.zoom, 2.0f); // no key: the user keeps the camera
    EXPECT_TRUE(world.cameraState.userControl);

    Step(TacticsCursorState::kNoPointer, {"move_right"});
    EXPECT_EQ(world.camera.zoom, 1.25f);
    EXPECT_FALSE(world.cameraState.userControl);
}

TEST_F(TacticsCursorTest, TheKeyMoveDelayHoldsKeysButEndsPointerControlAndClearsOnRelease)
{
    ActiveUnitAt(5, 5);
    State().Show(world, TacticsCursorState::kNoPointer);
    State().tileList = {{6, 5}, {7, 5}};
    State().keyMoveDelay = 0.5f;
    State().pointerMode = 1;
    Step(TacticsCursorState::kNoPointer, {"move_right"});
    EXPECT_EQ(State().tile, iVector2(5, 5));
    EXPECT_EQ(State().pointerMode, 0);
    EXPECT_EQ(State().keyMoveDelay, 0.5f);

    // Every move key let go: the delay ends at once and the next press steps.
    Step(TacticsCursorState::kNoPointer, {});
    EXPECT_EQ(State().keyMoveDelay, 0.0f);
    Step(TacticsCursorState::kNoPointer, {"move_right"});
    EXPECT_EQ(State().tile, iVector2(6, 5));
}

TEST_F(TacticsCursorTest, ThePointerMovesOnlyTheCandidateTileUnlessBlockedOrRefused)
{
    struct Case
    {
        const char* name;
        std::int32_t mode;
        bool blocked;
        bool active;
        bool moves;
    };
    const std::vector<Case> cases{
        {"pointer steers", 0, false, true, true},
        {"target lists refuse the pointer", TacticsCursorState::kNoPointer, false, true, false},
        {"something else holds the pointer", 0, true, true, false},
        {"no pointer activity", 0, false, false, false},
    };
    ActiveUnitAt(1, 1);
    // Screen to world: twice the scale, the view's centre at (1000, 500).
    world.camera.viewport = fpRect(0.0f, 0.0f, 800.0f, 600.0f);
    world.camera.scale = 2.0f;
    world.camera.position = fpVector2(1000.0f, 500.0f);
    world.camera.UpdateTransform();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        State().Reset();
        State().pointerMode = 0;
        State().Show(world, c.mode);
        State().PlaceOn({1, 1});
        State().mouseBlocked = c.blocked;
        UserInput input;
        input.pointerX = 400.0f + 100.0f; // 50 world units right of the centre
        input.pointerY = 300.0f - 100.0f; // 50 above
        input.pointerActive = c.active;
        input.pointerPressed = c.active;
        cursor.Update(input);
        const iVector2 under{1050 / 120, 450 / 60};
        EXPECT_EQ(State().candidateTile, c.moves ? under : iVector2(1, 1));
        EXPECT_EQ(State().tile, iVector2(1, 1));
        EXPECT_EQ(State().clicked, c.moves);
        EXPECT_EQ(State().pointerMode, c.moves ? 1 : 0);
        if (c.moves) {
            EXPECT_EQ(State().point, fpVector2(1050.0f, 450.0f));
        }
    }
}

TEST_F(TacticsCursorTest, WithTapToConfirmOnlyAClickOrTapMovesTheCandidate)
{
    struct Case
    {
        const char* name;
        bool pressed;
        bool tapped;
        bool moves;
    };
    const std::vector<Case> cases{
        {"hover", false, false, false},
        {"click", true, false, true},
        {"tap", false, true, true},
    };
    test::Define<MenuDefinition>("default").TapToConfirmMove = true;
    ActiveUnitAt(1, 1);
    world.camera.viewport = fpRect(0.0f, 0.0f, 800.0f, 600.0f);
    world.camera.position = fpVector2(400.0f, 300.0f);
    world.camera.UpdateTransform();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        State().Reset();
        State().pointerMode = 0;
        State().Show(world, 0);
        UserInput input;
        input.pointerX = 610.0f;
        input.pointerY = 130.0f;
        input.pointerActive = true;
        input.pointerPressed = c.pressed;
        input.tapped = c.tapped;
        cursor.Update(input);
        EXPECT_EQ(State().candidateTile, c.moves ? iVector2(5, 2) : iVector2(1, 1));
        EXPECT_EQ(State().pointerMode, c.moves ? 1 : 0);
    }
    test::ClearTable<MenuDefinition>();
}

TEST_F(TacticsCursorTest, GetTargetSpansTheSearchRowsAroundTheFloorAtOrBelowTheCandidate)
{
    struct Case
    {
        const char* name;
        iVector2 candidate;
        std::int32_t searchDown;
        iRect expected;
    };
    const std::vector<Case> cases{
        {"floor two rows below", {5, 1}, 4, {5, 3 - 4, 1, 6}},
        {"on the floor", {5, 3}, 4, {5, 3 - 4, 1, 6}},
        {"in the solid row: the floor above", {5, 4}, 4, {5, 3 - 4, 1, 6}},
        {"floor beyond the search", {5, 0}, 2, {5, 0, 1, 1}},
        {"no search below", {5, 1}, 0, {5, 1, 1, 1}},
        {"off the map", {30, 1}, 4, {30, 1, 1, 1}},
    };
    AddMap(kRoom);
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        State().candidateTile = c.candidate;
        State().searchDown = c.searchDown;
        const iRect target = cursor.GetTarget();
        EXPECT_EQ(target.x, c.expected.x);
        EXPECT_EQ(target.y, c.expected.y);
        EXPECT_EQ(target.width, c.expected.width);
        EXPECT_EQ(target.height, c.expected.height);
    }
}

class TacticsCursorRangeTest : public TacticsCursorTest
{
protected:
    Actor& Walker()
    {
        AddMap(kCorridor);
        Build();
        Actor& unit = AddWalker(2, 1, "crew");
        MakeActive(unit);
        locomotion->ComputeMoveRange(unit);
        return unit;
    }
    // The walk's showing: the move range first, its tiles as the list.
    void ShowAsWalk(std::int32_t mode)
    {
        State().Show(world, mode);
        State().tileList.clear();
        Range().AppendTiles(State().tileList);
    }
};

TEST_F(TacticsCursorRangeTest, PathStepFollowsTheRangesLinksInTheStepsDirection)
{
    Walker();
    ShowAsWalk(0x3c);
    ASSERT_EQ(State().candidateTile, iVector2(2, 1));
    const std::optional<TacticsCursor::ScoredTile> right = cursor.PathStep({1, 0});
    ASSERT_TRUE(right.has_value());
    EXPECT_EQ(right->tile, iVector2(3, 1));
    EXPECT_FLOAT_EQ(right->score, 90.0f);
    const std::optional<TacticsCursor::ScoredTile> left = cursor.PathStep({-1, 0});
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(left->tile, iVector2(1, 1));
    // Nothing leads up from a flat floor, and the list has nothing above either.
    EXPECT_FALSE(cursor.PathStep({0, -1}).has_value());

    UserInput input;
    input.GetAction("move_up").Press();
    cursor.Update(input);
    EXPECT_EQ(State().tile, iVector2(2, 1));
    ShowAsWalk(0x3c);
    Step(0x3c, {"move_right"});
    EXPECT_EQ(State().tile, iVector2(3, 1));
}

TEST_F(TacticsCursorRangeTest, WalkingModeStepsOverATileAnotherUnitStandsOn)
{
    Walker();
    Actor& other = AddWalker(3, 1, "crew");
    locomotion->MarkRangeDirty();
    locomotion->ComputeMoveRange(*world.GetActiveActor());
    ASSERT_NE(FlagsAt(3, 1) & 2, 0) << "the other unit's tile is marked occupied";
    (void)other;

    ShowAsWalk(0x3c);
    EXPECT_EQ(cursor.PathStep({1, 0})->tile, iVector2(4, 1));
    // Without the pass-through bit the occupied tile is the next one.
    ShowAsWalk(0x34);
    EXPECT_EQ(cursor.PathStep({1, 0})->tile, iVector2(3, 1));
}

TEST_F(TacticsCursorRangeTest, ACandidateOutsideTheRangeStartsAgainFromTheUnit)
{
    Walker();
    ShowAsWalk(0x3c);
    State().PlaceOn({15, 1});
    ASSERT_FALSE(Range().Contains({15, 1}));
    // A repeated step ends on the unit's own tile; a fresh one goes on from there.
    EXPECT_EQ(cursor.FindNextTile({-1, 0}, true), iVector2(2, 1));
    EXPECT_EQ(cursor.FindNextTile({-1, 0}, false), iVector2(1, 1));
}

// A ladder in column 2 from the floor of row 6 up to row 1; only its rung in row 3 has a way off (right).
TEST_F(TacticsCursorRangeTest, VerticalStepsClimbTheLadderAndSideStepsLeaveItOnlyWhereAFloorIs)
{
    struct Case
    {
        const char* name;
        iVector2 from;
        iVector2 step;
        std::optional<iVector2> expected;
    };
    // The rungs between have no way off, so the ladder's link spans them.
    const std::vector<Case> cases{
        {"up from the foot to the rung with a way off", {2, 6}, {0, -1}, iVector2(2, 3)},
        {"down from that rung", {2, 3}, {0, 1}, iVector2(2, 6)},
        {"right from the foot walks, not climbs", {2, 6}, {1, 0}, iVector2(3, 6)},
        {"off the rung onto the floor", {2, 3}, {1, 0}, iVector2(3, 3)},
        // Left of the rung only a drop leads on, one the range never took: a detour, taken as
        // nothing better leads that way.
        {"the drop to the left is a detour", {2, 3}, {-1, 0}, iVector2(1, 6)},
        {"nothing leads down from the foot", {2, 6}, {0, 1}, std::nullopt},
    };
    TileMap& map = AddMap(test::kLadderRows);
    AddLadder(map, 2, 6, 5);
    Build();
    Actor& unit = AddWalker(0, 6, "crew", 10.0f, 0);
    MakeActive(unit);
    locomotion->ComputeMoveRange(unit);
    ShowAsWalk(0x3c);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Range().Contains(c.from));
        State().PlaceOn(c.from);
        const std::optional<TacticsCursor::ScoredTile> next = cursor.PathStep(c.step);
        ASSERT_EQ(next.has_value(), c.expected.has_value());
        if (next.has_value()) {
            EXPECT_EQ(next->tile, *c.expected);
        }
    }
}

} // namespace tactics_cursor_test
} // namespace qrn
