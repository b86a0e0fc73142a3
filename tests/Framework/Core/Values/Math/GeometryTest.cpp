/*
 * Checks the math value types and their helpers with inputs whose results can be worked out by
 * hand: angles, vectors, rectangles, polygons, polylines, colours, boxes and the clock. Exact
 * comparison is used where the floats come out exact or where a boundary value matters, and a
 * tolerance elsewhere. Many cases sit on an edge, such as touching rectangles, zero-length vectors
 * or shapes with too few points, because callers depend on the value returned there. Polylines
 * need their metrics updated after their points are set, before length, normals and bounds are
 * read.
 */
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/Bounds.h"
#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/RectOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace qrn {
namespace {

// Suits results of about size one. Neighbouring floats near 100 are already some 7.6e-6 apart, so
// checks on larger coordinates use 1e-4.
constexpr float kEps = 1e-5f;

TEST(GeometryScalars, RoundAndAngles)
{
    const struct
    {
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        float in, out;
    } rounds[] = {{2.5f, 3}, {-2.5f, -3}, {0.49f, 0}, {-0.5f, -1}, {0.5f, 1}, {-0.49f, 0}, {0, 0}};
    for (const auto& c : rounds)
        EXPECT_EQ(Round(c.in), c.out) << c.in;

    // Wrapping brings an angle into the range from 0 to 2pi: -0.5 becomes about 5.783 and 7
    // becomes about 0.717.
    EXPECT_NEAR(WrapAngle(-0.5f), kTwoPi - 0.5f, kEps);
    EXPECT_NEAR(WrapAngle(7.0f), 7.0f - kTwoPi, kEps);
    EXPECT_EQ(WrapAngle(-1e-9f), kTwoPi); // tiny negatives round to exactly 2pi

    // The result is the shorter signed turn from the first angle to the second. 6.2 - 0.1 = 6.1 is
    // more than pi, so 2pi is subtracted, giving about -0.183.
    EXPECT_NEAR(AngleDifference(0.1f, 6.2f), 6.2f - kTwoPi - 0.1f, 1e-4f);
    EXPECT_NEAR(AngleDifference(0.1f, 6.2f), -0.183f, 1e-3f);
    // A half turn could go either way; it is reported as positive pi.
    EXPECT_EQ(AngleDifference(0.0f, kPi), kPi);
    EXPECT_NEAR(AngleDifference(1.0f, 2.0f), 1.0f, kEps);

    const struct
    {
        // The limit is the largest turn allowed to either side of the centre. With 3.2, which is
        // more than pi, nothing is cut: 5 is only about 1.283 away from 0 the short way round, and
        // it comes back unwrapped.
        float angle, centre, limit, out;
    } clamps[] = {
        {3.0f, 0.0f, 1.0f, 1.0f}, {0.5f, 0.0f, 1.0f, 0.5f},           {-3.0f, 0.0f, 1.0f, -1.0f},
        {5.0f, 0.0f, 3.2f, 5.0f}, {1.000005f, 0.0f, 1.0f, 1.000005f}, // within the tolerance
    };
    for (const auto& c : clamps)
        EXPECT_NEAR(ClampAngle(c.angle, c.centre, c.limit), c.out, kEps) << c.angle;
}

TEST(GeometryVectors, Operations)
{
    // Angles are reported from 0 upwards, so pointing along negative y gives 1.5pi rather than
    // -pi/2.
    EXPECT_NEAR(fpVector2(0, -1).GetAngle(), 1.5f * kPi, kEps);
    EXPECT_NEAR(fpVector2(-1, 0).GetAngle(), kPi, kEps);
    const fpVector2 d = fpVector2::FromAngle(kPi / 2);
    EXPECT_NEAR(d.x, 0.0f, kEps);
    EXPECT_NEAR(d.y, 1.0f, kEps);
    EXPECT_EQ(fpVector2(3, 4).Normalized(), fpVector2(0.6f, 0.8f));
    // A vector without length stays zero instead of being divided by 0. Direction between two
    // equal points follows the same rule.
    EXPECT_EQ(fpVector2(0, 0).Normalized(), fpVector2(0, 0));
    EXPECT_EQ(fpVector2::Direction({1, 1}, {1, 1}), fpVector2(0, 0));
    EXPECT_EQ(fpVector2::Direction({1, 1}, {1, 4}), fpVector2(0, 1));
    // A turn from +x towards +y counts as positive, the opposite turn as negative.
    EXPECT_NEAR(fpVector2(1, 0).SignedAngleTo({0, 1}), kPi / 2, kEps);
    EXPECT_NEAR(fpVector2(1, 0).SignedAngleTo({0, -1}), -kPi / 2, kEps);
    EXPECT_NEAR(fpVector2(0, 2).SignedAngleTo({-1, 0}), kPi / 2, kEps);
    EXPECT_TRUE(fpVector2::Zero().IsZero());
    EXPECT_EQ(fpVector2::One(), fpVector2(1, 1));

    EXPECT_EQ(iVector2(3, 4).Length(), 5);
    // The integer length drops the fraction: the square root of 2, about 1.41, becomes 1.
    EXPECT_EQ(iVector2(1, 1).Length(), 1);
    EXPECT_EQ(iVector2(-6, 8).Length(), 10);
    EXPECT_EQ(iVector2(40000, 40000).Length(), std::numeric_limits<int>::min()); // the square wraps
    EXPECT_TRUE(iVector2(1, 2) == iVector2(1, 2));
    EXPECT_TRUE(iVector2(1, 2) != iVector2(2, 1));

    EXPECT_EQ(fpVector3(0, 0, 0).Normalized(), fpVector3(0, 0, 0));
    // Halfway along the arc both parts are sqrt(0.5), about 0.707, and the length stays 1. A
    // straight blend would give 0.5 and 0.5.
    const fpVector3 half = fpVector3::Slerp({1, 0, 0}, {0, 1, 0}, 0.5f);
    EXPECT_NEAR(half.x, std::sqrt(0.5f), kEps);
    EXPECT_NEAR(half.y, std::sqrt(0.5f), kEps);
    EXPECT_EQ(fpVector3::Slerp({1, 0, 0}, {2, 0, 0}, 0.5f), fpVector3(1.5f, 0, 0)); // parallel: linear
}

TEST(GeometryRects, IntersectAndCorners)
{
    fpRect a(0, 0, 10, 10);
    // Intersect clips the rectangle in place. The other one covers x 5 to 15 and y -5 to 5, so x 5
    // to 10 and y 0 to 5 remain.
    EXPECT_TRUE(a.Intersect({5, -5, 10, 10}));
    EXPECT_EQ(a, fpRect(5, 0, 5, 5));
    fpRect touching(0, 0, 10, 10);
    // Sharing just an edge is no intersection, and the rectangle is set to zero when the call
    // fails.
    EXPECT_FALSE(touching.Intersect({10, 0, 5, 5}));
    EXPECT_TRUE(touching.IsZero());
    EXPECT_TRUE(fpRect::Zero().IsZero());

    // The corners may come in any order: the smaller x and y give the position (2, -1), the
    // differences give the size 3 by 4.
    EXPECT_EQ(RectFromCorners({5, -1}, {2, 3}), (iRect{2, -1, 3, 4}));
}

TEST(GeometryRects, OverlapIsStrictAndUnionAndInflateCoverBoth)
{
    const fpRect base(0, 0, 10, 10);
    const struct
    {
        fpRect other;
        bool overlaps;
    } cases[] = {
        {fpRect(5, 5, 10, 10), true},   // corner overlap
        {fpRect(10, 0, 5, 5), false},   // touches the right edge only
        {fpRect(0, -5, 10, 5), false},  // touches the top edge only
        {fpRect(2, 2, 1, 1), true},     // inside
        {fpRect(-5, -5, 30, 30), true}, // around
        {fpRect(11, 11, 2, 2), false},  // apart
        {fpRect(9.5f, 3, 1, 1), true},  // half a unit in
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RectsOverlap(base, c.other), c.overlaps) << c.other.x << "," << c.other.y;
        // Swapping the arguments must not change the answer, so an inside case also tests the
        // around case and the reverse.
        EXPECT_EQ(RectsOverlap(c.other, base), c.overlaps) << "swapped " << c.other.x << "," << c.other.y;
    }

    // The first rectangle ends at (2, 7) and the second at (7, 1), so the union takes its right
    // edge from one and its bottom from the other.
    const fpRect joined = RectUnion(fpRect(-2, 3, 4, 4), fpRect(5, -1, 2, 2));
    EXPECT_FLOAT_EQ(joined.x, -2);
    EXPECT_FLOAT_EQ(joined.y, -1);
    EXPECT_FLOAT_EQ(joined.Right(), 7);
    EXPECT_FLOAT_EQ(joined.Bottom(), 7);

    // The amount is added on all four sides, so the width becomes 10 + 2 * 12 = 34.
    const fpRect grown = InflateRect(base, 12);
    EXPECT_FLOAT_EQ(grown.x, -12);
    EXPECT_FLOAT_EQ(grown.y, -12);
    EXPECT_FLOAT_EQ(grown.width, 34);
    EXPECT_FLOAT_EQ(grown.height, 34);
    EXPECT_TRUE(grown.Contains(fpVector2(-11.5f, 21.5f)));
    EXPECT_FALSE(grown.Contains(fpVector2(-12.5f, 0)));
}

TEST(GeometryRects, SegmentAndRay)
{
    const fpRect r(0, 0, 10, 10);
    const struct
    {
        float x1, y1, x2, y2;
        bool hit;
        fpVector2 point;
    } segments[] = {
        {-5, 5, 15, 5, true, {0, 5}}, // left edge first; top and bottom are parallel
        {5, -5, 5, 15, true, {5, 0}}, // top edge first
        {15, 5, -5, 5, true, {0, 5}}, // edge order, not distance from the start
        {2, 2, 8, 8, false, {}},      // wholly inside crosses no edge
        {20, 20, 30, 30, false, {}},  // outside the bounding test
    };
    for (const auto& s : segments) {
        fpVector2 p;
        EXPECT_EQ(IntersectSegmentRect(s.x1, s.y1, s.x2, s.y2, p, r), s.hit) << s.x1 << "," << s.y1;
        // The point is compared on a hit alone, as it carries no meaning after a miss.
        if (s.hit) {
            EXPECT_NEAR(p.x, s.point.x, kEps);
            EXPECT_NEAR(p.y, s.point.y, kEps);
        }
    }

    const fpRect target(10, 0, 10, 10);
    fpVector2 normal(7, 7);
    // On a hit the distance to the rectangle is returned and the normal of the struck side is
    // written.
    EXPECT_EQ(RaycastRect({0, 5}, {1, 0}, 100, target, &normal), 10.0f);
    EXPECT_EQ(normal, fpVector2(-1, 0));
    normal = {7, 7};
    // The rectangle is 10 away but the ray reaches only 5, so that maximum comes back and the
    // normal keeps its old value.
    EXPECT_EQ(RaycastRect({0, 5}, {1, 0}, 5, target, &normal), 5.0f);
    EXPECT_EQ(normal, fpVector2(7, 7));
    // The direction is not normalized: the distance counts in multiples of it, so 10 units down at
    // 2 per step give 5.
    EXPECT_EQ(RaycastRect({15, -10}, {0, 2}, 100, target, &normal), 5.0f);
    EXPECT_EQ(normal, fpVector2(0, -1));
    EXPECT_EQ(RaycastRect({30, 5}, {-1, 0}, 100, target), 10.0f);
    EXPECT_EQ(RaycastRect({15, 5}, {1, 0}, 100, target), 100.0f); // starts inside
}

TEST(GeometryPolygons, AreaContainmentAndDistance)
{
    const std::vector<fpVector2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::vector<fpVector2> reversed(square.rbegin(), square.rend());
    // The sign tells the winding: this point order gives plus, the reversed order minus.
    EXPECT_EQ(PolygonSignedArea(square), 1.0f);
    EXPECT_EQ(PolygonSignedArea(reversed), -1.0f);
    EXPECT_EQ(PolygonSignedArea({{0, 0}, {1, 1}}), 0.0f);

    const struct
    {
        // Points on the border are not treated alike: the edge at y = 0 counts as outside and the
        // one at y = 1 as inside, so polygons stacked along y do not both claim a shared edge.
        fpVector2 p;
        bool inside;
    } points[] = {{{0.5f, 0.5f}, true}, {{0.5f, 0}, false}, {{0.5f, 1}, true}, {{2, 0.5f}, false}};
    for (const auto& c : points)
        EXPECT_EQ(IsPointInPolygon(square, c.p), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_FALSE(IsPointInPolygon({{0, 0}, {1, 1}}, {0.5f, 0.5f}));

    EXPECT_FLOAT_EQ(PolygonDistance(square, {0.5f, 3}), 2.0f);
    // The nearest point is the corner (1, 1), 3 across and 4 down, hence 5.
    EXPECT_FLOAT_EQ(PolygonDistance(square, {4, 5}), 5.0f);
    // An inside point still gets a positive distance, here 0.25 to the edge at y = 0.
    EXPECT_FLOAT_EQ(PolygonDistance(square, {0.5f, 0.25f}), 0.25f);
    // Without edges there is nothing to measure to, so the result is infinite.
    EXPECT_TRUE(std::isinf(PolygonDistance({}, {0, 0})));
}

TEST(GeometryPolylines, PlacementQueriesAndMetrics)
{
    Polyline line;
    line.points = {{0, 0}, {10, 0}, {10, 10}};
    line.UpdateMetrics();
    // The line is open: 10 + 10, with no closing segment back to the start, and so two normals for
    // three points.
    EXPECT_EQ(line.length, 20.0f);
    ASSERT_EQ(line.normals.size(), 2u);
    // A normal is the segment's direction (x, y) turned to (-y, x). The negative zero compares
    // equal to 0.
    EXPECT_EQ(line.normals[0], fpVector2(-0.0f, 1));
    EXPECT_EQ(line.bounds, fpRect(0, 0, 10, 10));

    EXPECT_EQ(line.ClosestPoint({5, -3}), fpVector2(5, 0));
    EXPECT_EQ(line.ClosestPoint({20, 5}), fpVector2(10, 5));
    EXPECT_EQ(line.ClosestPoint({-5, -5}), fpVector2(0, 0));
    // Containment does treat the points as a closed shape, here a triangle. (8, 2) lies on its
    // side of the diagonal and (2, 8) does not.
    EXPECT_TRUE(line.Contains({8, 2}));
    EXPECT_FALSE(line.Contains({2, 8}));

    fpVector2 hit;
    EXPECT_TRUE(line.IntersectSegment({20, 5}, {-5, 5}, hit));
    EXPECT_EQ(hit, fpVector2(10, 5));
    EXPECT_TRUE(line.IntersectSegment({5, -5}, {5, 5}, hit));
    EXPECT_EQ(hit, fpVector2(5, 0));
    EXPECT_FALSE(line.IntersectSegment({20, 20}, {30, 30}, hit));

    // Placement: scale, rotation and position.
    line.position = {100, 0};
    line.scale = {2, 2};
    line.angle = kPi / 2;
    // Scaling comes first, (20, 0), then the quarter turn, (0, 20), then the position, which gives
    // (100, 20).
    const fpVector2 w = line.ToWorld({10, 0});
    EXPECT_NEAR(w.x, 100.0f, 1e-4f);
    EXPECT_NEAR(w.y, 20.0f, 1e-4f);
    // The bounds come from the bare points turned by the given angle. Scale 2 and position 100
    // play no part, so x is -10 and the width stays 10.
    const fpRect rotated = GetRotatedBounds(line, kPi / 2);
    EXPECT_NEAR(rotated.x, -10.0f, 1e-4f);
    EXPECT_NEAR(rotated.width, 10.0f, 1e-4f);
    EXPECT_NEAR(rotated.height, 10.0f, 1e-4f);

    // A repeated point is a segment of length 0 with a zero normal.
    Polyline repeated;
    repeated.points = {{1, 1}, {1, 1}, {4, 5}};
    repeated.UpdateMetrics();
    EXPECT_EQ(repeated.length, 5.0f);
    ASSERT_EQ(repeated.normals.size(), 2u);
    EXPECT_EQ(repeated.normals[0], fpVector2(0, 0));
    EXPECT_EQ(repeated.normals[1], fpVector2(-0.8f, 0.6f));
    EXPECT_EQ(repeated.bounds, fpRect(1, 1, 3, 4));

    Polyline single;
    // One point makes no segment, so the queries find nothing and ClosestPoint falls back to zero,
    // not to the point. The bounds keep the point where it is, without rotating it.
    single.points = {{3, 4}};
    EXPECT_EQ(GetRotatedBounds(single, 1.0f), fpRect(3, 4, 0, 0));
    EXPECT_EQ(single.ClosestPoint({9, 9}), fpVector2(0, 0));
    EXPECT_FALSE(single.IntersectSegment({0, 0}, {9, 9}, hit));
    EXPECT_FALSE(single.Contains({3, 4}));
}

TEST(Colors, PackingAndConversion)
{
    EXPECT_EQ(PackedColor::Red(), PackedColor(255, 0, 0, 255));
    // Red sits in the lowest byte and alpha in the highest, so red 255, green 255, blue 0 and
    // alpha 255 read as 0xFF00FFFF.
    EXPECT_EQ(PackedColor::Yellow().value, 0xFF00FFFFu);
    EXPECT_EQ(PackedColor::Black().value, 0xFF000000u);
    EXPECT_EQ(PackedColor::Green().g(), 255);
    EXPECT_EQ(Color4::Black(), Color4(0, 0, 0, 1));

    EXPECT_EQ(Color4(1, 0.5f, 2, -1).ToRGBA8(), PackedColor(255, 127, 255, 0));
    // Colour is multiplied by alpha before the conversion: 0.5 * 0.5 * 255 = 63.75, cut to 63.
    EXPECT_EQ(Color4(1, 0.5f, 0, 0.5f).ToPremultipliedRGBA8(), PackedColor(127, 63, 0, 127));
    // Channels are multiplied and divided by 255, dropping the fraction: 128 * 128 / 255 = 64.25
    // gives 64.
    EXPECT_EQ(PackedColor::Modulate(PackedColor(255, 128, 10, 255), PackedColor(128, 128, 255, 0)),
              PackedColor(128, 64, 10, 0));
    EXPECT_EQ(PackedColor::Lerp(PackedColor(0, 0, 0, 255), PackedColor(255, 255, 255, 255), 0.5f),
              PackedColor(127, 127, 127, 255));
    EXPECT_EQ(PackedColor::Lerp(PackedColor(10, 0, 0, 0), PackedColor(20, 0, 0, 0), 7.0f), PackedColor(20, 0, 0, 0));
}

TEST(Colors, FloatToBytesClampsAndTruncatesEachChannel)
{
    const PackedColor c = Color4(-0.5f, 0.5f, 1.5f, 1.0f).ToRGBA8();
    EXPECT_EQ(c.r(), 0);
    EXPECT_EQ(c.g(), 127);
    EXPECT_EQ(c.b(), 255);
    EXPECT_EQ(c.a(), 255);
    // A channel that is not a number becomes 0, and 0.999 * 255 = 254.745 is cut to 254, not
    // rounded up.
    EXPECT_EQ(Color4(std::nanf(""), 0.999f, 0.0f, 0.0f).ToRGBA8(), PackedColor(0, 254, 0, 0));
}

TEST(Colors, LerpWorksInWholeStepsOfOne255th)
{
    const PackedColor red(255, 0, 0, 255);
    const PackedColor blue(0, 0, 255, 255);
    struct Case
    {
        float f;
        PackedColor expected;
    };
    // The position is first clamped and cut to a whole d out of 255. The colours are then weighted
    // 255 - d and d, so d = 127 leaves 128 of red and 127 of blue.
    const Case cases[] = {
        {0.5f, PackedColor(128, 0, 127, 255)}, // d = 127
        {0.0f, red},
        {1.0f, blue},
        {-3.0f, red},
        {0.01f, PackedColor(253, 0, 2, 255)}, // d = 2
        {std::nanf(""), red},                 // a position that is not a number stays on the first colour
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackedColor::Lerp(red, blue, c.f), c.expected) << c.f;
    // Every channel blends and truncates on its own (d = 76): (10 * 179 + 250 * 76) / 255 = 81.5.
    EXPECT_EQ(PackedColor::Lerp(PackedColor(10, 200, 37, 99), PackedColor(250, 3, 180, 0), 0.3f),
              PackedColor(81, 141, 79, 69));
}

TEST(GeometryBoxes, ExtendBoundsGrowsEachSideToThePoint)
{
    // An fpBox holds its four edges, not a position and a size as fpRect does.
    fpBox box{0, 0, 10, 10};
    fpBox& grown = ExtendBounds(box, fpVector2(-5, 20));
    // The result refers to the box passed in, which has been changed in place.
    EXPECT_EQ(&grown, &box);
    EXPECT_EQ(box, (fpBox{-5, 0, 10, 20}));
    ExtendBounds(box, fpVector2(3, 3)); // inside: unchanged
    EXPECT_EQ(box, (fpBox{-5, 0, 10, 20}));

    fpBox empty = fpBox::Empty();
    EXPECT_TRUE(empty.IsEmpty());
    // The first point sets all four edges. The box then has no size but no longer counts as empty.
    ExtendBounds(empty, fpVector2(2, -1));
    EXPECT_FALSE(empty.IsEmpty());
    EXPECT_EQ(empty, (fpBox{2, -1, 2, -1}));
}

TEST(Clock, ElapsedSecondsGrows)
{
    const double a = GetElapsedSeconds();
    const double b = GetElapsedSeconds();
    EXPECT_GE(a, 0.0);
    // Two quick calls may return the same time, so equality has to pass.
    EXPECT_GE(b, a);
}

} // namespace
} // namespace qrn
