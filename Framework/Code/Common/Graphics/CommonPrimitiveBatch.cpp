/*
 * Turns points, lines, rectangles, circles, boxes and spheres into one list of coloured vertices,
 * plus commands that mark where each run of a kind starts. Begin empties both lists, each shape
 * opens a command of its kind and then appends its vertices, and Flush, left to derived classes,
 * consumes the result. Flat shapes lie at z = 0. The order matters: a command stores the vertex
 * count at the moment it is opened, so it must be opened before its vertices are pushed.
 */
#include "Framework/Code/Common/Graphics/CommonPrimitiveBatch.h"

#include <algorithm>
#include <cmath>

namespace qrn {

namespace {

// Sphere tessellation: 12 bands of pi/12 latitude, 17 steps of pi/8 longitude (the last
// repeats the first).
constexpr int kSphereBands = 12;
constexpr int kSphereSteps = 17;
constexpr float kBandAngle = 0.2617993950843811f;
constexpr float kStepAngle = 0.39269909262657166f;

// Theta runs down from the +z pole and lambda turns around the z axis: theta 0 gives (c.x, c.y,
// c.z + r), and at theta pi/2 lambda 0 points to +y and lambda pi/2 to -x.
fpVector3 SpherePoint(const fpVector3& c, float r, float lambda, float theta)
{
    return fpVector3(c.x + r * -std::sin(lambda) * std::sin(theta), c.y + r * std::cos(lambda) * std::sin(theta),
                     c.z + r * std::cos(theta));
}

// The last step returns exactly 0 instead of 16 * kStepAngle, so its points equal those of step 0
// without rounding differences.
float StepLongitude(int s)
{
    return s == kSphereSteps - 1 ? 0.0f : static_cast<float>(s) * kStepAngle;
}

// Calls cell(A, B, C, D) for every band and step: A at (lambda, theta), B at (lambda,
// theta2), C at (lambda2, theta), D at (lambda2, theta2).
template <class Cell>
void ForEachSphereCell(const fpVector3& c, float r, Cell&& cell)
{
    // 12 bands of 17 steps make 204 cells, which is 408 lines or 408 triangles per sphere.
    for (int b = 0; b < kSphereBands; ++b) {
        const float theta = static_cast<float>(b) * kBandAngle;
        const float theta2 = theta + kBandAngle;
        for (int s = 0; s < kSphereSteps; ++s) {
            const float lambda = StepLongitude(s);
            const float lambda2 = lambda + kStepAngle;
            cell(SpherePoint(c, r, lambda, theta), SpherePoint(c, r, lambda, theta2), SpherePoint(c, r, lambda2, theta),
                 SpherePoint(c, r, lambda2, theta2));
        }
    }
}

// Corner i of a box: bit 0 picks +x, bit 1 +y, bit 2 +z.
fpVector3 BoxCorner(const fpVector3& e, const fpVector3& c, int i)
{
    return fpVector3(c.x + ((i & 1) ? e.x : -e.x), c.y + ((i & 2) ? e.y : -e.y), c.z + ((i & 4) ? e.z : -e.z));
}

// The two corners of an edge differ in one bit of their index: the first four edges run along x,
// the next four along y, the last four along z.
constexpr int kBoxEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                  {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// Each face as a quad a, b, c, d drawn as (a, b, c) and (b, d, c).
constexpr int kBoxFaces[6][4] = {{0, 2, 1, 3}, {4, 5, 6, 7}, {0, 1, 4, 5}, {2, 6, 3, 7}, {0, 4, 2, 6}, {1, 3, 5, 7}};

} // namespace

void CommonPrimitiveBatch::Begin(int32_t blend, const Matrix4& batchTransform)
{
    transform = batchTransform;
    begun = true;
    blendMode = blend;
    // Both lists are emptied together because the commands hold indices into the vertices.
    vertices.clear();
    commands.clear();
}

// Consecutive shapes of one kind share a command. A point followed by two filled rectangles gives
// Points at 0 and Triangles at 1; a line added next opens Lines at 13, after 1 + 2 * 6 vertices.
void CommonPrimitiveBatch::OpenCommand(PrimitiveKind kind)
{
    if (commands.empty() || commands.back().kind != kind)
        commands.push_back(PrimitiveCommand{kind, static_cast<int32_t>(vertices.size())});
}

void CommonPrimitiveBatch::Push(const fpVector3& p, PackedColor color)
{
    vertices.push_back(PrimitiveVertex{p.x, p.y, p.z, color});
}

void CommonPrimitiveBatch::AddLine(const fpVector3& from, PackedColor fromColor, const fpVector3& to,
                                   PackedColor toColor)
{
    Push(from, fromColor);
    Push(to, toColor);
}

void CommonPrimitiveBatch::AddTriangle(const fpVector3& p0, const fpVector3& p1, const fpVector3& p2, PackedColor c0,
                                       PackedColor c1, PackedColor c2)
{
    Push(p0, c0);
    Push(p1, c1);
    Push(p2, c2);
}

void CommonPrimitiveBatch::AddPoint(const fpVector3& point, PackedColor color)
{
    OpenCommand(PrimitiveKind::Points);
    Push(point, color);
}

void CommonPrimitiveBatch::AddLine2D(const fpRect& s, PackedColor color)
{
    OpenCommand(PrimitiveKind::Lines);
    // Here width and height hold the end point, not a size: (10, 20, 50, 20) draws from (10, 20)
    // to (50, 20).
    AddLine(fpVector3(s.x, s.y, 0.0f), color, fpVector3(s.width, s.height, 0.0f), color);
}

void CommonPrimitiveBatch::AddRectOutline(const fpRect& r, PackedColor color)
{
    OpenCommand(PrimitiveKind::Lines);
    const fpVector3 corners[4] = {{r.x, r.y, 0.0f},
                                  {r.x + r.width, r.y, 0.0f},
                                  {r.x + r.width, r.y + r.height, 0.0f},
                                  {r.x, r.y + r.height, 0.0f}};
    // The modulo closes the loop: the fourth line runs from corner 3 back to corner 0.
    for (int i = 0; i < 4; ++i)
        AddLine(corners[i], color, corners[(i + 1) % 4], color);
}

void CommonPrimitiveBatch::AddBoxOutline(const fpVector3& e, const fpVector3& c, PackedColor color)
{
    OpenCommand(PrimitiveKind::Lines);
    for (const auto& edge : kBoxEdges)
        AddLine(BoxCorner(e, c, edge[0]), color, BoxCorner(e, c, edge[1]), color);
}

void CommonPrimitiveBatch::AddSphereOutline(const fpVector3& c, float r, PackedColor color)
{
    OpenCommand(PrimitiveKind::Lines);
    // Each cell draws only two of its sides; the cells next to it supply the others, so shared
    // sides are not drawn from both.
    ForEachSphereCell(c, r, [&](const fpVector3& a, const fpVector3& b, const fpVector3& cc, const fpVector3&) {
        AddLine(a, color, b, color);  // along the meridian
        AddLine(a, color, cc, color); // along the parallel
    });
}

void CommonPrimitiveBatch::AddFilledRect(const fpRect& r, PackedColor color)
{
    OpenCommand(PrimitiveKind::Triangles);
    const fpVector3 a{r.x, r.y, 0.0f};
    const fpVector3 b{r.x + r.width, r.y, 0.0f};
    const fpVector3 c{r.x + r.width, r.y + r.height, 0.0f};
    const fpVector3 d{r.x, r.y + r.height, 0.0f};
    // The two triangles share the diagonal b to d and wind the same way.
    AddTriangle(a, b, d, color, color, color);
    AddTriangle(b, c, d, color, color, color);
}

int32_t CommonPrimitiveBatch::CircleSegments(float radius)
{
    // A negative, huge or not-a-number radius would make the truncation and log2 undefined.
    const float clamped = std::isnan(radius) ? 0.0f : std::clamp(radius, 0.0f, static_cast<float>(kMaxCircleRadius));
    // The fraction is dropped, so radii below 1 give the minimum of 3 segments.
    const int32_t m = static_cast<int32_t>(clamped);
    // The added 1 keeps log2 away from zero. Radius 10 gives floor(log2(11)) = 3 and so 12
    // segments; the count rises at radii 1, 3, 7, 15 and so on, up to 63 at the cap.
    const int32_t b = static_cast<int32_t>(std::floor(std::log2(static_cast<double>(m) + 1.0)));
    return 3 * b + 3;
}

void CommonPrimitiveBatch::AddFilledCircle(const fpVector3& circle, PackedColor color)
{
    OpenCommand(PrimitiveKind::Triangles);
    // The cap limits only the segment count; the rim points use circle.z itself, so a larger
    // circle keeps its full size.
    const int32_t n = CircleSegments(circle.z);
    const float step = kTwoPi / static_cast<float>(n);
    const fpVector3 centre{circle.x, circle.y, 0.0f};
    auto rim = [&](int32_t i) {
        const float angle = static_cast<float>(i) * step;
        return fpVector3(circle.x + circle.z * std::cos(angle), circle.y + circle.z * std::sin(angle), 0.0f);
    };
    const fpVector3 first{circle.x + circle.z, circle.y, 0.0f};
    fpVector3 previous = first;
    for (int32_t i = 1; i < n; ++i) {
        const fpVector3 p = rim(i);
        AddTriangle(centre, previous, p, color, color, color);
        previous = p;
    }
    // The fan closes on the stored first point rather than on rim(n), whose rounded angle could
    // miss it and leave a sliver.
    AddTriangle(centre, previous, first, color, color, color);
}

void CommonPrimitiveBatch::AddFilledBox(const fpVector3& e, const fpVector3& c, PackedColor color)
{
    OpenCommand(PrimitiveKind::Triangles);
    // With positive half extents the corner order makes (b - a) x (cc - a) point out of the box:
    // face {4, 5, 6, 7} has +x cross +y, which is +z. Reordering an entry in kBoxFaces can flip
    // that face's winding.
    for (const auto& f : kBoxFaces) {
        const fpVector3 a = BoxCorner(e, c, f[0]);
        const fpVector3 b = BoxCorner(e, c, f[1]);
        const fpVector3 cc = BoxCorner(e, c, f[2]);
        const fpVector3 d = BoxCorner(e, c, f[3]);
        AddTriangle(a, b, cc, color, color, color);
        AddTriangle(b, d, cc, color, color, color);
    }
}

void CommonPrimitiveBatch::AddFilledSphere(const fpVector3& c, float r, PackedColor color)
{
    OpenCommand(PrimitiveKind::Triangles);
    // In the band at the +z pole a and cc coincide, so the first triangle of each cell there has
    // no area and the second covers it.
    ForEachSphereCell(c, r, [&](const fpVector3& a, const fpVector3& b, const fpVector3& cc, const fpVector3& d) {
        AddTriangle(a, b, cc, color, color, color);
        AddTriangle(b, d, cc, color, color, color);
    });
}

} // namespace qrn
