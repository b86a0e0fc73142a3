/*
 * Checks the helpers that place ships for a battle: the camera shake of an approach, the docking
 * path, the ladder cells of a layer, the start point outside the view and the aim angle of a
 * placed object. Most tests run a table of plain values through one function and compare the state
 * it leaves. The docking tests also compare the random generator afterwards, since the number of
 * draws is part of the result. The ladder tests draw their grid as text and read the changed layer
 * back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Battle/ShipPlacement.h"
#include "Game/World/BattleCameraState.h"
#include "Game/World/CellWord.h"
#include "Game/World/TileMap.h"
#include "tests/Game/Generation/PatchTestSupport.h"

namespace qrn {
namespace ship_placement_test {

// Remaining, duration, strength, easing.
struct Shake
{
    float remaining = 0.0f;
    float duration = 0.0f;
    float strength = 0.0f;
    // The camera state stores the easing as a 32-bit integer, so the test casts this value both
    // when it fills the state and when it compares.
    EasingType easing = EasingType::Zero;
};

TEST(ShipPlacementTest, ApproachShakeKeepsALongerRunningShakeElseStartsAnew)
{
    // A shake with at least the approach's time left keeps its remaining time, duration and
    // easing, and its strength is only raised to 2: 0.5 becomes 2, while 7 stays. With 2.9 left
    // against an approach of 3 it starts anew, and even the strength of 7 drops to 2.
    const struct
    {
        const char* name;
        Shake before;
        float approach;
        Shake after;
    } cases[] = {
        // A docked start still resets the shake, to nothing left.
        {"docked", {4.0f, 4.0f, 1.0f, EasingType::Linear}, 0.0f, {0.0f, 0.0f, 2.0f, EasingType::InvLinear}},
        {"fresh", {}, 5.0f, {5.0f, 5.0f, 2.0f, EasingType::InvLinear}},
        // The second of two approaches (5 then 3) rides on the first.
        {"running", {5.0f, 5.0f, 2.0f, EasingType::InvLinear}, 3.0f, {5.0f, 5.0f, 2.0f, EasingType::InvLinear}},
        {"running weak", {3.0f, 6.0f, 0.5f, EasingType::Linear}, 3.0f, {3.0f, 6.0f, 2.0f, EasingType::Linear}},
        {"running strong", {3.0f, 6.0f, 7.0f, EasingType::Linear}, 3.0f, {3.0f, 6.0f, 7.0f, EasingType::Linear}},
        {"too short", {2.9f, 6.0f, 7.0f, EasingType::Linear}, 3.0f, {3.0f, 3.0f, 2.0f, EasingType::InvLinear}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BattleCameraState shake;
        shake.shakeRemaining = c.before.remaining;
        shake.shakeDuration = c.before.duration;
        shake.shakeStrength = c.before.strength;
        shake.shakeEasing = static_cast<std::int32_t>(c.before.easing);
        StartApproachShake(shake, c.approach);
        EXPECT_EQ(shake.shakeRemaining, c.after.remaining);
        EXPECT_EQ(shake.shakeDuration, c.after.duration);
        EXPECT_EQ(shake.shakeStrength, c.after.strength);
        EXPECT_EQ(shake.shakeEasing, static_cast<std::int32_t>(c.after.easing));
    }
}

TEST(ShipPlacementTest, PlayerShipPutsItsExitAtTheOriginWithoutDrawing)
{
    Random random(3, 4);
    const DockingPath path = PlanDockingPath({11, 6}, true, random);
    // A tile counts 120 by 60 units, so the exit at (11, 6) needs the offset (-11 * 120, -6 * 60).
    // The start lies 8000 units further left at the same height.
    EXPECT_EQ(path.end, fpVector2(-1320.0f, -360.0f));
    EXPECT_EQ(path.start, fpVector2(-9320.0f, -360.0f));
    EXPECT_EQ(path.playerShipFlag, 0);
    // An equal generator shows that this path used no draw; an extra one would shift every later
    // value of the same sequence.
    EXPECT_EQ(random, Random(3, 4));
}

TEST(ShipPlacementTest, OtherShipDocksOneTileRightAndStartsAtADrawnHeight)
{
    for (const std::uint32_t seed : {1u, 77u, 4000000000u}) {
        SCOPED_TRACE(seed);
        Random random(seed, seed ^ 0x5555u);
        // The copy is advanced by hand, so it predicts both the drawn height and the state in
        // which the call must leave the generator.
        Random expected = random;
        // Dividing by 2 to the power of 32 maps the 32-bit draw to 0 up to, but not including, 1.
        const double r = static_cast<double>(expected.NextUInt()) / 4294967296.0;
        const DockingPath path = PlanDockingPath({9, 5}, false, random);
        EXPECT_EQ(random, expected); // one draw
        // One tile to the right of the exit means -(9 - 1) * 120 = -960; the start is 8000 units
        // further right, at 7040.
        EXPECT_EQ(path.end, fpVector2(-960.0f, -300.0f));
        EXPECT_EQ(path.start.x, 7040.0f);
        // The height spreads 200 units to either side of the end: a draw of 0.25 would give -300 +
        // 100 - 200 = -400. The tolerance covers the step from double to float.
        EXPECT_NEAR(path.start.y, -300.0 + r * 400.0 - 200.0, 1e-3);
        EXPECT_GE(path.start.y, -500.0f);
        EXPECT_LT(path.start.y, -100.0f);
        EXPECT_EQ(path.playerShipFlag, 1);
    }
}

// Columns of text, '#' a ladder cell, 'f' a floor, '.' empty; cells keep bit flags besides the index.
class LadderRunsTest : public ::testing::Test
{
protected:
    // The first row sets the width, so there must be at least one row and none may be shorter than
    // the first.
    void Fill(const std::vector<std::string>& rows)
    {
        layer.SetCells(test::TestTileset(), static_cast<std::int32_t>(rows[0].size()),
                       static_cast<std::int32_t>(rows.size()));
        for (std::int32_t y = 0; y < layer.Height; ++y) {
            for (std::int32_t x = 0; x < layer.Width; ++x) {
                const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                // A ladder cell gets index 3 and a second flag besides the ladder one, so a test
                // can see that only the index is cleared.
                layer.CellAt(x, y) = c == '#' ? (3u | cell::kLadder | cell::kOutside) : c == 'f' ? 1u : 0u;
            }
        }
    }

    TileMapLayer layer;
};

TEST_F(LadderRunsTest, RunsAreFoundColumnByColumnAndLoseTheirTileIndex)
{
    Fill({
        "f.#",
        "f.#",
        "f..",
        "f..",
        "f#.",
        "f#.",
        "f#.",
        "ff#",
    });
    const std::vector<LadderRun> runs = TakeLadderRuns(layer);
    // The loop below indexes three expected runs, so a wrong count has to stop the test here.
    ASSERT_EQ(runs.size(), 3u);
    // Three cells from row 4 end at row 7; the bottom row's run ends at the grid's height.
    const LadderRun expected[] = {{1, 4, 7}, {2, 0, 2}, {2, 7, 8}};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].column, expected[i].column) << i;
        EXPECT_EQ(runs[i].firstRow, expected[i].firstRow) << i;
        EXPECT_EQ(runs[i].endRow, expected[i].endRow) << i;
    }
    for (std::int32_t y = 4; y < 7; ++y)
        EXPECT_EQ(layer.GetCell(1, y), cell::kLadder | cell::kOutside) << y;
    // The end row is exclusive: the floor cell right under the run keeps its index.
    EXPECT_EQ(layer.GetCell(1, 7), 1u);
    EXPECT_EQ(layer.GetCell(0, 3), 1u);
    // A second scan finds nothing left.
    EXPECT_TRUE(TakeLadderRuns(layer).empty());
}

TEST_F(LadderRunsTest, LayerWithoutCellsHasNoRuns)
{
    TileMapLayer empty;
    EXPECT_TRUE(TakeLadderRuns(empty).empty());
}

TEST(ShipPlacementTest, ApproachStartsOutsideTheView)
{
    const struct
    {
        const char* name;
        bool player;
        float start;
        float expected;
    } cases[] = {
        // View x 100..900, map 500 wide.
        {"player inside", true, -1000.0f, -1400.0f},    {"player at the edge", true, -1400.0f, -1400.0f},
        {"player far left", true, -9000.0f, -9000.0f},  {"other inside", false, 1500.0f, 1900.0f},
        {"other at the edge", false, 1900.0f, 1900.0f}, {"other far right", false, 8000.0f, 8000.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TileMap map;
        map.boundsSize = {500.0f, 300.0f};
        // The height is an arbitrary value that must come through unchanged.
        map.DockingStart = {c.start, -77.0f};
        KeepApproachOutOfView(map, {100.0f, -50.0f, 800.0f, 600.0f}, c.player);
        EXPECT_EQ(map.DockingStart.x, c.expected);
        EXPECT_EQ(map.DockingStart.y, -77.0f);
    }
}

TEST(ShipPlacementTest, PlacedAimAngleByQuarter)
{
    constexpr float pi = std::numbers::pi_v<float>;
    // In these cases pi/2 and pi lose a quarter of pi, 5pi/4 and 3pi/2 lose three quarters of it,
    // and the rest, the negative angle included, pass through unchanged.
    const struct
    {
        float rotation;
        float aim;
    } cases[] = {
        {0.0f, 0.0f},
        {pi / 4.0f, pi / 4.0f},
        {pi / 2.0f, pi / 4.0f},
        {pi, 3.0f * pi / 4.0f},
        {5.0f * pi / 4.0f, pi / 2.0f},
        {3.0f * pi / 2.0f, 3.0f * pi / 4.0f},
        {7.0f * pi / 4.0f, 7.0f * pi / 4.0f},
        {-1.0f, -1.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(PlacedAimAngle(c.rotation), c.aim) << c.rotation;
}

} // namespace ship_placement_test
} // namespace qrn
