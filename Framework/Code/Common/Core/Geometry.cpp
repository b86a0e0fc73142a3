/*
 * Plane geometry for vectors, rectangles, polylines and polygons, with angles in radians. Polyline
 * keeps its points in local space: its closest-point, containment and intersection queries pass
 * them through ToWorld, while UpdateMetrics stores length, normals and bounds in local space and
 * has to run again after the points change. CrossSegments is the shared exact test behind the
 * polyline and rectangle intersections.
 */
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/PlaneMath.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace qrn {

namespace {

fpVector2 Rotate(const fpVector2& p, float a)
{
    const float c = std::cos(a);
    const float s = std::sin(a);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// Segment s0-s1 against edge q0-q1; the point lies on the edge.
bool CrossSegments(const fpVector2& s0, const fpVector2& s1, const fpVector2& q0, const fpVector2& q1, fpVector2& point)
{
    const fpVector2 u = s1 - s0;
    const fpVector2 d = q1 - q0;
    // The divisor is the cross product of both directions. It is zero for parallel or zero-length
    // input, which makes k infinite, so collinear overlapping segments also count as no hit.
    const float k = 1.0f / (d.x * u.y - d.y * u.x);
    if (std::isinf(k))
        return false;
    // g is the position along the edge and h the position along the segment, both 0 at the start
    // and 1 at the end.
    const float g = ((q0.y - s0.y) * u.x - (q0.x - s0.x) * u.y) * k;
    const float h = ((q0.y - s0.y) * d.x - (q0.x - s0.x) * d.y) * k;
    // Written as a negated range test so that a NaN in g or h is rejected too.
    if (!(g >= 0.0f && g <= 1.0f && h >= 0.0f && h <= 1.0f))
        return false;
    point = q0 + d * g;
    return true;
}

} // namespace

const fpVector2& fpVector2::Zero()
{
    static const fpVector2 zero(0.0f, 0.0f);
    return zero;
}

const fpVector2& fpVector2::One()
{
    static const fpVector2 one(1.0f, 1.0f);
    return one;
}

fpVector2 fpVector2::FromAngle(float angle)
{
    return {std::cos(angle), std::sin(angle)};
}

fpVector2 fpVector2::Direction(const fpVector2& a, const fpVector2& b)
{
    const fpVector2 d = b - a;
    const float len = d.Length();
    if (!(len > 0.0f))
        return {};
    return d / len;
}

bool fpVector2::IsFinite() const
{
    return std::isfinite(x) && std::isfinite(y);
}

float fpVector2::Length() const
{
    return std::sqrt(x * x + y * y);
}

float fpVector2::GetAngle() const
{
    float a = std::atan2(y, x);
    // atan2 gives -pi to pi; negative results move up a full turn, so (0, -1) gives 3/2 pi rather
    // than -pi/2.
    if (a < 0.0f)
        a += kTwoPi;
    return a;
}

fpVector2 fpVector2::Normalized() const
{
    const float len = std::sqrt(x * x + y * y);
    if (len > 0.0f)
        return {x / len, y / len};
    return {};
}

// Turns v back by this vector's own angle, so the remaining angle is the signed turn from this
// vector to v, within -pi to pi. From (1, 0) to (0, 1) it is +pi/2.
float fpVector2::SignedAngleTo(const fpVector2& v) const
{
    const float a = -std::atan2(y, x);
    const fpVector2 r = Rotate(v, a);
    return std::atan2(r.y, r.x);
}

float fpVector3::Length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

fpVector3 fpVector3::Normalized() const
{
    const float len = Length();
    if (len == 0.0f)
        return {};
    return *this / len;
}

fpVector3 fpVector3::Slerp(const fpVector3& a, const fpVector3& b, float t)
{
    const float lengths = a.Length() * b.Length();
    // A vector of almost no length has no usable direction, so the blend is linear and the
    // division below is avoided.
    if (lengths < 1e-5f)
        return a + (b - a) * t;
    // Rounding can push the cosine slightly past 1, which would make both acos and the square root
    // below return NaN.
    const float c = std::clamp(a.Dot(b) / lengths, -1.0f, 1.0f);
    const float theta = std::acos(c);
    const float s = std::sqrt(1.0f - c * c);
    // The sine vanishes for parallel and for opposite vectors alike. Opposite vectors of equal
    // length therefore pass through zero at t = 0.5.
    if (std::fabs(s) < 1e-5f)
        return a + (b - a) * t;
    return a * (std::sin((1.0f - t) * theta) / s) + b * (std::sin(t * theta) / s);
}

int iVector2::Length() const
{
    // 32-bit wrap-around as the squared length is kept in an int.
    const std::uint32_t sq = std::uint32_t(x) * std::uint32_t(x) + std::uint32_t(y) * std::uint32_t(y);
    // The result is truncated: (3, 4) gives 5 and (1, 1) gives 1. For (40000, 40000) the sum
    // 3200000000 wraps to a negative int, the root is NaN and the comparison below fails.
    const float root = std::sqrt(static_cast<float>(static_cast<std::int32_t>(sq)));
    // A wrapped negative square has no root: the hardware's "integer indefinite".
    return root >= 0.0f ? static_cast<int>(root) : std::numeric_limits<int>::min();
}

const fpRect& fpRect::Zero()
{
    static const fpRect zero(0.0f, 0.0f, 0.0f, 0.0f);
    return zero;
}

bool fpRect::Intersect(const fpRect& other)
{
    const float left = std::max(x, other.x);
    const float top = std::max(y, other.y);
    const float right = std::min(x + width, other.x + other.width);
    const float bottom = std::min(y + height, other.y + other.height);
    // Rectangles that only touch do not overlap: spans 0 to 10 and 10 to 20 give left = right =
    // 10, and this rectangle becomes empty.
    if (left < right && top < bottom) {
        *this = fpRect(left, top, right - left, bottom - top);
        return true;
    }
    *this = fpRect();
    return false;
}

// Rotates about the local origin first, then scales, then moves by the position.
fpVector2 Polyline::ToWorld(const fpVector2& local) const
{
    const fpVector2 p = angle == 0.0f ? local : Rotate(local, angle);
    return position + scale * p;
}

void Polyline::UpdateMetrics()
{
    normals.clear();
    length = 0.0f;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const fpVector2 d = points[i] - points[i - 1];
        const float len = d.Length();
        length += len;
        // A zero-length segment still adds a zero normal, so normals[i - 1] stays paired with the
        // segment from points[i - 1] to points[i]. A segment along +x gets the normal (0, 1).
        normals.push_back(len > 0.0f ? fpVector2(-d.y / len, d.x / len) : fpVector2());
    }
    bounds = GetRotatedBounds(*this, 0.0f);
}

fpVector2 Polyline::ClosestPoint(const fpVector2& p) const
{
    if (points.size() < 2)
        return {};
    fpVector2 best;
    float bestDist = std::numeric_limits<float>::infinity();
    for (std::size_t i = 1; i < points.size(); ++i) {
        const fpVector2 start = ToWorld(points[i - 1]);
        const fpVector2 end = ToWorld(points[i]);
        const fpVector2 seg = end - start;
        const float segLen = seg.Length();
        const fpVector2 dir = segLen > 0.0f ? seg / segLen : fpVector2();
        // Projects p on the segment and stops at its ends. A zero-length segment has a zero
        // direction, so s is 0 and its start point is the candidate.
        const float s = std::clamp((p - start).Dot(dir), 0.0f, segLen);
        const fpVector2 candidate = start + dir * s;
        const float dist = (candidate - p).LengthSquared();
        if (dist < bestDist) {
            bestDist = dist;
            best = candidate;
        }
    }
    return best;
}

// Even-odd test: counts the edges crossed to the left of p, with the last point joined to the
// first. With no points the loop does not run, so the wrapped n - 1 is not used as an index.
bool Polyline::Contains(const fpVector2& p) const
{
    bool inside = false;
    const std::size_t n = points.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const fpVector2 a = ToWorld(points[i]);
        const fpVector2 b = ToWorld(points[j]);
        // The lower y is excluded and the upper included, so a vertex shared by edges spanning 0
        // to 5 and 5 to 10 counts once for p.y = 5. Horizontal edges fail both halves, which keeps
        // the division below from dividing by zero.
        if ((p.y > a.y && p.y <= b.y) || (p.y > b.y && p.y <= a.y)) {
            const float x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
            if (p.x > x)
                inside = !inside;
        }
    }
    return inside;
}

// Returns the hit nearest to a along the open chain, without a closing edge; point is the origin
// when nothing is hit.
bool Polyline::IntersectSegment(const fpVector2& a, const fpVector2& b, fpVector2& point) const
{
    point = fpVector2();
    if (points.size() < 2)
        return false;
    bool found = false;
    float bestDist = 0.0f;
    for (std::size_t i = 1; i < points.size(); ++i) {
        fpVector2 hit;
        if (!CrossSegments(a, b, ToWorld(points[i - 1]), ToWorld(points[i]), hit))
            continue;
        const float dist = (hit - a).LengthSquared();
        if (!found || dist < bestDist) {
            found = true;
            bestDist = dist;
            point = hit;
        }
    }
    return found;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
float Round(float x)
{
    return x > 0.0f ? std::floor(x + 0.5f) : std::ceil(x - 0.5f);
}

float WrapAngle(float angle)
{
    float r = std::fmod(angle, kTwoPi);
    // fmod keeps the sign of its input, so negative remainders are moved up by a full turn.
    if (r < 0.0f)
        r += kTwoPi;
    return r;
}

// The shorter signed turn from a to b. In degrees, from 350 to 10 d is -340 and the other way
// round is +20, so +20 is returned; a tie keeps d.
float AngleDifference(float a, float b)
{
    const float d = WrapAngle(b) - WrapAngle(a);
    const float alt = d > 0.0f ? d - kTwoPi : d + kTwoPi;
    return std::fabs(alt) >= std::fabs(d) ? d : alt;
}

float ClampAngle(float angle, float centre, float limit)
{
    if (limit >= kPi)
        return angle;
    // The small tolerance keeps an angle at the limit from being replaced because of rounding.
    if (std::fabs(AngleDifference(angle, centre)) <= limit + 0.00001f)
        return angle;
    // Outside the range the nearer end wins. The result is not wrapped, so it can lie below 0 or
    // above a full turn.
    if (std::fabs(AngleDifference(angle, centre + limit)) > std::fabs(AngleDifference(angle, centre - limit)))
        return centre - limit;
    return centre + limit;
}

iRect RectFromCorners(const iVector2& a, const iVector2& b)
{
    const std::int32_t x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const std::int32_t y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool IntersectSegmentRect(float x1, float y1, float x2, float y2, fpVector2& point, const fpRect& rect)
{
    const float minx = std::min(x1, x2);
    const float miny = std::min(y1, y2);
    // A minimum extent of 1 lets a vertical or horizontal segment lying on the rectangle's left or
    // top edge pass the strict overlap test; the edge tests still decide.
    const float bw = std::max(std::fabs(x1 - x2), 1.0f);
    const float bh = std::max(std::fabs(y1 - y2), 1.0f);
    if (!(rect.x + rect.width > minx && rect.y + rect.height > miny && rect.x < minx + bw && rect.y < miny + bh))
        return false;
    const fpVector2 s0(x1, y1), s1(x2, y2);
    const float l = rect.x, t = rect.y, r = rect.x + rect.width, b = rect.y + rect.height;
    const fpVector2 edges[4][2] = {
        {{l, t}, {r, t}}, // top
        {{l, t}, {l, b}}, // left
        {{r, b}, {l, b}}, // bottom
        {{r, b}, {r, t}}, // right
    };
    // The first edge hit in this order is reported, not the one nearest to (x1, y1). A segment
    // wholly inside crosses no edge and gives false, leaving point unchanged.
    for (const auto& e : edges) {
        if (CrossSegments(s0, s1, e[0], e[1], point))
            return true;
    }
    return false;
}

// Returns the hit time in multiples of v, or t itself when no face is hit earlier, with normal
// then left unwritten. Only faces turned towards the motion are tested, so a start strictly inside
// hits nothing. From (0, 0) with v = (2, 0), a left face at x = 10 is reached at 5.
float RaycastRect(const fpVector2& o, const fpVector2& v, float t, const fpRect& r, fpVector2* normal)
{
    if (v.x > 0.0f && r.x >= o.x) {
        const float t1 = (r.x - o.x) / v.x;
        const float y = o.y + v.y * t1;
        if (t > t1 && y > r.y && y < r.y + r.height) {
            t = t1;
            if (normal)
                *normal = {-1.0f, 0.0f};
        }
    } else if (v.x < 0.0f && o.x >= r.x + r.width) {
        const float t1 = (r.x + r.width - o.x) / v.x;
        const float y = o.y + v.y * t1;
        if (t > t1 && y > r.y && y < r.y + r.height) {
            t = t1;
            if (normal)
                *normal = {1.0f, 0.0f};
        }
    }
    // t may already have been shortened by a side face, so a top or bottom face replaces that hit
    // only when it is reached earlier.
    if (v.y > 0.0f && r.y >= o.y) {
        const float t1 = (r.y - o.y) / v.y;
        const float x = o.x + v.x * t1;
        if (t > t1 && x > r.x && x < r.x + r.width) {
            if (normal)
                *normal = {0.0f, -1.0f};
            return t1;
        }
    } else if (v.y < 0.0f && o.y >= r.y + r.height) {
        const float t1 = (r.y + r.height - o.y) / v.y;
        const float x = o.x + v.x * t1;
        if (t > t1 && x > r.x && x < r.x + r.width) {
            if (normal)
                *normal = {0.0f, 1.0f};
            return t1;
        }
    }
    return t;
}

fpRect GetRotatedBounds(const Polyline& polyline, float angle)
{
    const auto& pts = polyline.points;
    if (pts.empty())
        return {};
    if (pts.size() == 1)
        return {pts[0].x, pts[0].y, 0.0f, 0.0f};
    float minX = std::numeric_limits<float>::infinity(), minY = minX;
    float maxX = -minX, maxY = -minX;
    for (const fpVector2& local : pts) {
        const fpVector2 p = polyline.angle != 0.0f ? Rotate(local, angle) : local;
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// Shoelace sum over the closed outline; the sign tells the winding. The square (0,0), (1,0),
// (1,1), (0,1) gives +1, and the reverse order gives -1.
float PolygonSignedArea(const std::vector<fpVector2>& points)
{
    const std::size_t n = points.size();
    if (n < 3)
        return 0.0f;
    float sum = 0.0f;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++)
        sum += points[j].x * points[i].y - points[i].x * points[j].y;
    return 0.5f * sum;
}

// Same crossing rule as Polyline::Contains, but the points are used as given, without a transform.
bool IsPointInPolygon(const std::vector<fpVector2>& points, const fpVector2& p)
{
    const std::size_t n = points.size();
    if (n < 3)
        return false;
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const fpVector2& a = points[i];
        const fpVector2& b = points[j];
        if ((p.y > a.y && p.y <= b.y) || (p.y > b.y && p.y <= a.y)) {
            const float x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
            if (p.x > x)
                inside = !inside;
        }
    }
    return inside;
}

// Distance to the outline, so a point inside also gets a positive value. Squared distances are
// compared and one root is taken at the end; an empty list gives infinity.
float PolygonDistance(const std::vector<fpVector2>& points, const fpVector2& p)
{
    const std::size_t n = points.size();
    float best = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        best = std::min(best, (p - ClosestPointOnSegment(points[j], points[i], p)).LengthSquared());
    }
    return std::sqrt(best);
}

double GetElapsedSeconds()
{
    using Clock = std::chrono::steady_clock;
    // Set on the first call, so time counts from then, not from program start. The steady clock
    // does not jump when the system time is changed.
    static const Clock::time_point start = Clock::now();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace qrn
