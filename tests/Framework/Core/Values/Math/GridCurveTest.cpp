/*
 * Checks the bit grid, flood fill, key curve, colour gradient and moving average against results
 * worked out by hand. Each test builds its own objects, so no state passes between tests. Linear
 * and Bezier build the keys that the two curve tests hand to EvaluateCurve. Call order matters
 * inside a test: a grid is sized and cleared before bits are set, and a fill runs before its cells
 * are read.
 */
#include "Framework/Code/Common/Core/BitGrid.h"
#include "Framework/Code/Common/Core/ColorGradient.h"
#include "Framework/Code/Common/Core/FloodFill.h"
#include "Framework/Code/Common/Core/KeyCurve.h"
#include "Framework/Code/Common/Core/MovingAverage.h"

#include <gtest/gtest.h>

#include <vector>

namespace qrn {
namespace {

TEST(BitGrid, BitsAcrossWordBoundaries)
{
    BitGrid grid;
    grid.Resize(70, 3);
    // 70 columns do not fit in two 32-bit words, so a row takes three; columns 31, 32 and 69 fall
    // in words 0, 1 and 2.
    EXPECT_EQ(grid.GetWordsPerRow(), 3);
    grid.Clear();
    const iVector2 set[] = {{0, 0}, {31, 0}, {32, 0}, {69, 2}, {33, 1}};
    for (const auto& p : set)
        grid.SetBit(p.x, p.y);
    // Counting over all 210 cells catches a write that spills into another word or row, which
    // rereading the five points would miss.
    int total = 0;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 70; ++x)
            total += grid.GetBit(x, y);
    }
    EXPECT_EQ(total, 5);
    for (const auto& p : set)
        EXPECT_EQ(grid.GetBit(p.x, p.y), 1) << p.x << "," << p.y;
    EXPECT_EQ(grid.GetBit(33, 0), 0);
    grid.Clear();
    EXPECT_EQ(grid.GetBit(69, 2), 0);
}

TEST(FloodFill, FillsConnectedOnesAndReportsBounds)
{
    // 3 x 3 ring of ones around a 0.
    FloodFillGrid ring({0, 0}, 3, 3, {1, 1, 1, 1, 0, 1, 1, 1, 1});
    iRect bounds;
    ring.Fill(bounds);
    EXPECT_EQ(bounds, (iRect{0, 0, 3, 3}));
    EXPECT_EQ(ring.TakeCells(), (std::vector<std::int32_t>{2, 2, 2, 2, 0, 2, 2, 2, 2}));

    // Diagonal neighbours are not connected; other values stay.
    FloodFillGrid split({2, 1}, 4, 3, {1, 0, 0, 0, 0, 1, 1, 5, 0, 0, 1, 1});
    split.Fill(bounds);
    // The fill reaches (1,1), (2,1), (2,2) and (3,2). The rectangle holds origin and size, so
    // columns 1 to 3 and rows 1 to 2 give width 3 and height 2. Cell (0,0) meets (1,1) only at a
    // corner.
    EXPECT_EQ(bounds, (iRect{1, 1, 3, 2}));
    EXPECT_EQ(split.GetCell(0, 0), 1);
    EXPECT_EQ(split.GetCell(3, 1), 5);
    EXPECT_EQ(split.GetCell(3, 2), 2);
    // Columns -1 and 4 lie just outside the width of 4 and must read as 0.
    EXPECT_EQ(split.GetCell(-1, 0), 0);
    EXPECT_EQ(split.GetCell(4, 0), 0);

    // A start that cannot be filled still gives the start cell's bounds.
    FloodFillGrid blocked({1, 1}, 2, 2, {1, 1, 1, 0});
    blocked.Fill(bounds);
    EXPECT_EQ(bounds, (iRect{1, 1, 1, 1}));
    EXPECT_EQ(blocked.TakeCells(), (std::vector<std::int32_t>{1, 1, 1, 0}));
}

// The kind and the handles keep their defaults, and the linear cases depend on those.
CurveKey Linear(float x, float y)
{
    CurveKey k;
    k.x = x;
    k.y = y;
    return k;
}

// Handles are absolute points, not offsets from the key: on the straight line below, the key (2,
// 4) has its incoming handle at (1.5, 3).
CurveKey Bezier(float x, float y, float inX, float inY, float outX, float outY)
{
    return {1, x, y, inX, inY, outX, outY};
}

TEST(KeyCurve, LinearSegmentsAndEnds)
{
    EXPECT_EQ(EvaluateCurve({}, 1.0f), 0.0f);
    EXPECT_EQ(EvaluateCurve({Linear(5, 3)}, -100.0f), 3.0f);
    const std::vector<CurveKey> two = {Linear(0, 0), Linear(2, 4)};
    const struct
    {
        float x, y;
    } cases[] = {{1, 2}, {-1, 0}, {3, 4}, {0, 0}, {2, 4}, {0.5f, 1}};
    // Beyond the end keys the curve holds its end value: x = 3 gives 4, where extrapolation would
    // give 6.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(EvaluateCurve(two, c.x), c.y) << c.x;

    // The segment search over many keys.
    std::vector<CurveKey> many;
    for (int i = 0; i <= 10; ++i)
        many.push_back(Linear(float(i), float(i * i)));
    // Halfway between two keys the value is their mean, so at 3.5 it is (9 + 16) / 2 = 12.5.
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(EvaluateCurve(many, i + 0.5f), (i * i + (i + 1) * (i + 1)) * 0.5f) << i;
    // Keys at the same x: no division by zero.
    EXPECT_EQ(EvaluateCurve({Linear(0, 0), Linear(1, 7), Linear(1, 9)}, 1.0f), 7.0f);
}

TEST(KeyCurve, BezierSegments)
{
    // Handles on the straight line reproduce it.
    const std::vector<CurveKey> straight = {Bezier(0, 0, 0, 0, 0.5f, 1), Bezier(2, 4, 1.5f, 3, 2, 4)};
    for (float x : {0.25f, 1.0f, 1.7f})
        EXPECT_NEAR(EvaluateCurve(straight, x), 2 * x, 0.001f) << x;
    // Flat handles: an ease between 0 and 1, symmetric about the middle.
    const std::vector<CurveKey> ease = {Bezier(0, 0, 0, 0, 0.5f, 0), Bezier(1, 1, 0.5f, 1, 1, 1)};
    EXPECT_NEAR(EvaluateCurve(ease, 0.5f), 0.5f, 0.001f);
    EXPECT_LT(EvaluateCurve(ease, 0.25f), 0.25f);
    EXPECT_NEAR(EvaluateCurve(ease, 0.25f) + EvaluateCurve(ease, 0.75f), 1.0f, 0.001f);
    // A linear key next to a Bezier key uses the key itself as the missing handle.
    const std::vector<CurveKey> mixed = {Linear(0, 0), Bezier(2, 4, 1, 2, 3, 6)};
    // The control points become (0,0), (0,0), (1,2) and (2,4), all on y = 2x, so x = 1 must give
    // 2.
    EXPECT_NEAR(EvaluateCurve(mixed, 1.0f), 2.0f, 0.001f);
    // Unknown kinds give 0.
    CurveKey odd = Linear(2, 4);
    odd.kind = 2;
    EXPECT_EQ(EvaluateCurve({Bezier(0, 0, 0, 0, 0, 0), odd}, 1.0f), 0.0f);
}

TEST(ColorGradient, Evaluate)
{
    using Stop = ColorGradient::Stop;
    const std::vector<Stop> bw = {{0.0f, PackedColor(0xFF000000u)}, {1.0f, PackedColor(0xFFFFFFFFu)}};
    // The blend weight is a truncated byte: 0.5 * 255 = 127.5 becomes 127, or 0x7F. Alpha is 255
    // at both stops and stays so.
    EXPECT_EQ(ColorGradient::Evaluate(bw, 0.5f), PackedColor(0xFF7F7F7Fu));
    EXPECT_EQ(ColorGradient::Evaluate(bw, 0.0f), bw[0].color);
    EXPECT_EQ(ColorGradient::Evaluate(bw, 1.0f), bw[1].color);
    EXPECT_EQ(ColorGradient::Evaluate(bw, -3.0f), bw[0].color);
    EXPECT_EQ(ColorGradient::Evaluate(bw, 3.0f), bw[1].color);
    EXPECT_EQ(ColorGradient::Evaluate({}, 0.5f), PackedColor::White());
    EXPECT_EQ(ColorGradient::Evaluate({{0.3f, PackedColor(0x12345678u)}}, 9.0f), PackedColor(0x12345678u));

    // With two stops at one position the first wins exactly there, and the second takes over just
    // past it.
    const std::vector<Stop> same = {{0.5f, PackedColor(0xFF0000FFu)}, {0.5f, PackedColor(0xFF00FF00u)}};
    EXPECT_EQ(ColorGradient::Evaluate(same, 0.5f), same[0].color);
    EXPECT_EQ(ColorGradient::Evaluate(same, 0.5001f), same[1].color);

    // Three stops: the second span, a quarter in (d = 63).
    const std::vector<Stop> three = {
        {0, PackedColor(0u)}, {1, PackedColor(0x000000FFu)}, {3, PackedColor(0x0000FF00u)}};
    EXPECT_EQ(ColorGradient::Evaluate(three, 1.5f), PackedColor((63u * 255 / 255) << 8 | (255u * 192 / 255)));
}

TEST(ColorGradient, Premultiply)
{
    std::vector<ColorGradient::Stop> stops = {{0, PackedColor(200, 100, 255, 128)}, {1, PackedColor(10, 20, 30, 255)}};
    // Premultiply changes the stops in place, so the second case needs its copy taken before the
    // first call.
    std::vector<ColorGradient::Stop> additive = stops;
    ColorGradient::Premultiply(stops, 1);
    // Each channel is scaled by alpha / 255: 200 * 128 / 255 = 100.4 gives 100. Passing 0 below
    // scales the colours alike but leaves alpha at 0.
    EXPECT_EQ(stops[0].color, PackedColor(100, 50, 128, 128));
    EXPECT_EQ(stops[1].color, PackedColor(10, 20, 30, 255));
    ColorGradient::Premultiply(additive, 0);
    EXPECT_EQ(additive[0].color, PackedColor(100, 50, 128, 0));
}

TEST(MovingAverage, RingAndRunningSum)
{
    MovingAverage avg(4);
    EXPECT_EQ(avg.GetMean(), 0.0f);
    avg.Push(1);
    avg.Push(3);
    EXPECT_EQ(avg.GetCount(), 2);
    // The mean divides by the samples held, (1 + 3) / 2, and not by the capacity of 4.
    EXPECT_EQ(avg.GetMean(), 2.0f);
    for (float v : {3.0f, 4.0f, 5.0f})
        avg.Push(v);
    // 1, 3, 3, 4 then 5 replaces the oldest.
    EXPECT_EQ(avg.GetSlot(0), 5.0f);
    EXPECT_EQ(avg.GetCount(), 4);
    EXPECT_EQ(avg.GetSum(), 15.0f);
    EXPECT_EQ(avg.GetMean(), 3.75f);

    // After exactly N pushes the sum is rebuilt from the slots.
    MovingAverage exact(3);
    // Floats near 1e7 are 1 apart, so adding 0.1 to 1e7 loses it. The expected sum must therefore
    // add in slot order to round the same way.
    const float samples[] = {0.1f, 1e7f, -1e7f};
    for (float s : samples)
        exact.Push(s);
    EXPECT_EQ(exact.GetPosition(), 0);
    EXPECT_EQ(exact.GetSum(), (0.1f + 1e7f) + -1e7f);

    MovingAverage copy = avg; // shares the ring
    avg.Reset();
    EXPECT_EQ(avg.GetMean(), 0.0f);
    EXPECT_EQ(avg.GetCount(), 0);
    EXPECT_EQ(avg.GetPosition(), 0);
    // Slot 0 held 5 before the reset, so the 0 read through the copy shows that both objects use
    // one set of slots.
    EXPECT_EQ(copy.GetSlot(0), 0.0f);
}

} // namespace
} // namespace qrn
