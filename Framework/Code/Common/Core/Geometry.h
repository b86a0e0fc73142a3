#pragma once
// Small value types (vectors, rectangles) and the geometry helpers around them.

#include "Framework/Code/Common/Core/Hash.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace qrn {

struct fpVector2
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr fpVector2() = default;
    constexpr fpVector2(float x_, float y_) : x(x_), y(y_) {}

    static const fpVector2& Zero();
    static const fpVector2& One();
    // (cos a, sin a)
    static fpVector2 FromAngle(float angle);
    // Unit vector from a to b; zero when they coincide.
    static fpVector2 Direction(const fpVector2& a, const fpVector2& b);

    bool IsZero() const { return x == 0.0f && y == 0.0f; }
    // Neither part is a NaN or an infinity.
    bool IsFinite() const;
    float Length() const;
    float LengthSquared() const { return x * x + y * y; }
    float Dot(const fpVector2& o) const { return x * o.x + y * o.y; }
    // atan2(y, x) in [0, 2pi].
    float GetAngle() const;
    fpVector2 Normalized() const;
    // In (-pi, pi], positive when v lies counter-clockwise of this vector (y up).
    float SignedAngleTo(const fpVector2& v) const;

    fpVector2 operator+(const fpVector2& o) const { return {x + o.x, y + o.y}; }
    fpVector2 operator-(const fpVector2& o) const { return {x - o.x, y - o.y}; }
    fpVector2 operator*(const fpVector2& o) const { return {x * o.x, y * o.y}; }
    fpVector2 operator*(float s) const { return {x * s, y * s}; }
    fpVector2 operator/(float s) const { return {x / s, y / s}; }
    fpVector2 operator-() const { return {-x, -y}; }
    fpVector2& operator+=(const fpVector2& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    fpVector2& operator-=(const fpVector2& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    fpVector2& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    bool operator==(const fpVector2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const fpVector2& o) const { return !(*this == o); }
};

struct fpVector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr fpVector3() = default;
    constexpr fpVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    float Length() const;
    float Dot(const fpVector3& o) const { return x * o.x + y * o.y + z * o.z; }
    fpVector3 Cross(const fpVector3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    // Zero vector when the length is 0.
    fpVector3 Normalized() const;
    // Spherical interpolation from a (t = 0) to b (t = 1); linear when nearly parallel.
    static fpVector3 Slerp(const fpVector3& a, const fpVector3& b, float t);

    fpVector3 operator+(const fpVector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    fpVector3 operator-(const fpVector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    fpVector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    fpVector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    fpVector3 operator-() const { return {-x, -y, -z}; }
    bool operator==(const fpVector3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const fpVector3& o) const { return !(*this == o); }
};

struct iVector2
{
    std::int32_t x = 0;
    std::int32_t y = 0;

    constexpr iVector2() = default;
    constexpr iVector2(std::int32_t x_, std::int32_t y_) : x(x_), y(y_) {}

    bool operator==(const iVector2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const iVector2& o) const { return !(*this == o); }
    iVector2 operator+(const iVector2& o) const { return {x + o.x, y + o.y}; }
    iVector2 operator-(const iVector2& o) const { return {x - o.x, y - o.y}; }
    // sqrt(x*x + y*y) truncated to int.
    int Length() const;
};

// Tile-coordinate keys (boost::hash finds it): seed 0, then x, then y, mixed
// in 32 bits so the bucket of a tile does not depend on the platform.
inline std::size_t hash_value(const iVector2& v)
{
    std::uint32_t seed = 0;
    HashCombine(seed, static_cast<std::uint32_t>(v.x));
    HashCombine(seed, static_cast<std::uint32_t>(v.y));
    return seed;
}

// Covers [x, x + width] x [y, y + height].
struct fpRect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr fpRect() = default;
    constexpr fpRect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}

    static const fpRect& Zero();

    bool IsZero() const { return x == 0.0f && y == 0.0f && width == 0.0f && height == 0.0f; }
    float Right() const { return x + width; }
    float Bottom() const { return y + height; }
    bool Contains(const fpVector2& p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    // Becomes the overlap; an empty overlap (touching edges too) gives all zeros and false.
    bool Intersect(const fpRect& other);

    bool operator==(const fpRect& o) const
    {
#if defined(__SSE__)
        // The four compares at once, as the scalar ones (a NaN equals nothing, -0 equals 0): the
        // item walks compare two rectangles per item and pass.
        static_assert(sizeof(fpRect) == 4 * sizeof(float));
        return _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(&x), _mm_loadu_ps(&o.x))) == 0xF;
#else
        return x == o.x && y == o.y && width == o.width && height == o.height;
#endif
    }
    bool operator!=(const fpRect& o) const
    {
        return !(*this == o);
    }
};

struct iRect
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool operator==(const iRect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    bool operator!=(const iRect& o) const { return !(*this == o); }
};

// Points in local coordinates placed by position, scale and angle.
struct Polyline
{
    fpVector2 position;
    fpVector2 scale{1.0f, 1.0f};
    float angle = 0.0f;
    std::vector<fpVector2> points;
    std::vector<fpVector2> normals;
    float length = 0.0f;
    fpRect bounds;

    // World position of a local point; no rotation when the angle is exactly 0.
    fpVector2 ToWorld(const fpVector2& local) const;
    // Recomputes normals, total length and bounds after the points changed.
    void UpdateMetrics();
    fpVector2 ClosestPoint(const fpVector2& p) const;
    bool Contains(const fpVector2& p) const;
    // Nearest crossing to a of the segment a-b with the open polyline.
    bool IntersectSegment(const fpVector2& a, const fpVector2& b, fpVector2& point) const;
};

constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 6.2831855f;

// Half away from zero.
float Round(float x);
// Into [0, 2pi].
float WrapAngle(float angle);
// Shortest signed angle from a to b, in [-pi, pi].
float AngleDifference(float a, float b);
float ClampAngle(float angle, float centre, float limit);

iRect RectFromCorners(const iVector2& a, const iVector2& b);
// Crossing of the segment with the rect edges in the order top, left, bottom, right.
bool IntersectSegmentRect(float x1, float y1, float x2, float y2, fpVector2& point, const fpRect& rect);
// Lowers bestTime when the ray hits a face of the rect earlier; normal written only then.
float RaycastRect(const fpVector2& origin, const fpVector2& direction, float bestTime, const fpRect& rect,
                  fpVector2* normal = nullptr);
fpRect GetRotatedBounds(const Polyline& polyline, float angle);

// Closed polygons: the last point joins the first.
float PolygonSignedArea(const std::vector<fpVector2>& points);
bool IsPointInPolygon(const std::vector<fpVector2>& points, const fpVector2& p);
float PolygonDistance(const std::vector<fpVector2>& points, const fpVector2& p);

// Seconds since the first call in the process.
double GetElapsedSeconds();

} // namespace qrn
