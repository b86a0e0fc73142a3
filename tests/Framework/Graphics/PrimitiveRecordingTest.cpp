/*
 * Shapes are recorded into a CommonPrimitiveBatch and the resulting lists are read back, with no
 * drawing involved. Begin empties the lists, each shape appends its vertices, and a command is
 * opened when the primitive kind differs from that of the last one. A command stores just its
 * first vertex, so its length follows from where the next one starts. The tests check this
 * splitting, the vertex positions and counts, the circle segment rule and the reuse of storage.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Framework/Code/Common/Graphics/CommonPrimitiveBatch.h"

namespace qrn {
namespace {

// Keeps what every flush saw; the recorder under test is the base.
class FlushCountingBatch : public CommonPrimitiveBatch
{
public:
    // Takes the place of a drawing flush: it counts the call and ends the batch but leaves
    // vertices and commands alone, so a test can still read them afterwards.
    void Flush() override
    {
        ++flushes;
        begun = false;
    }
    int flushes = 0;
};

const PackedColor kInk{10, 20, 30, 255};

// A command runs up to the first vertex of the next one, and the last command up to the end of the
// vertex list. With commands starting at 0, 12 and 20 and 26 vertices in all, the lengths are 12,
// 8 and 6. The index must name an existing command.
size_t VerticesOf(const CommonPrimitiveBatch& batch, size_t command)
{
    const int32_t end = command + 1 < batch.commands.size() ? batch.commands[command + 1].first
                                                            : static_cast<int32_t>(batch.vertices.size());
    return static_cast<size_t>(end - batch.commands[command].first);
}

TEST(CommonPrimitiveBatch, ShapesOfOneKindShareACommandAndOthersSplitIt)
{
    FlushCountingBatch batch;
    batch.Begin(1, Matrix4::Identity());
    batch.AddFilledRect(fpRect(0, 0, 10, 10), kInk);
    batch.AddFilledRect(fpRect(20, 0, 10, 10), kInk);
    ASSERT_EQ(batch.commands.size(), 1u);
    EXPECT_EQ(batch.commands[0].kind, PrimitiveKind::Triangles);
    EXPECT_EQ(VerticesOf(batch, 0), 12u);

    // An outline is four separate lines, 8 vertices. The rectangle after it is made of triangles
    // again but cannot join command 0, because a command covers one unbroken stretch of vertices;
    // merging would also change the drawing order.
    batch.AddRectOutline(fpRect(0, 0, 5, 5), kInk);
    batch.AddFilledRect(fpRect(40, 0, 10, 10), kInk);
    ASSERT_EQ(batch.commands.size(), 3u);
    EXPECT_EQ(batch.commands[1].kind, PrimitiveKind::Lines);
    EXPECT_EQ(VerticesOf(batch, 1), 8u);
    EXPECT_EQ(batch.commands[2].kind, PrimitiveKind::Triangles);
}

TEST(CommonPrimitiveBatch, FilledRectTrianglesAndOutlineCorners)
{
    FlushCountingBatch batch;
    batch.Begin(1, Matrix4::Identity());
    batch.AddFilledRect(fpRect(1, 2, 3, 4), kInk);
    // Position (1, 2) and size (3, 4) span x 1 to 4 and y 2 to 6. The two triangles share the
    // diagonal from (4, 2) to (1, 6), which is why those corners appear twice.
    const float expected[6][2] = {{1, 2}, {4, 2}, {1, 6}, {4, 2}, {4, 6}, {1, 6}};
    ASSERT_EQ(batch.vertices.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(batch.vertices[i].x, expected[i][0]) << i;
        EXPECT_EQ(batch.vertices[i].y, expected[i][1]) << i;
        EXPECT_EQ(batch.vertices[i].z, 0.0f);
        EXPECT_EQ(batch.vertices[i].color, kInk);
    }
    batch.Begin(1, Matrix4::Identity());
    // Here the rectangle's last two numbers are the end point, not a size: the line goes to (7, 8)
    // and not to (8, 10).
    batch.AddLine2D(fpRect(1, 2, 7, 8), kInk);
    ASSERT_EQ(batch.vertices.size(), 2u);
    EXPECT_EQ(batch.vertices[1].x, 7.0f);
    EXPECT_EQ(batch.vertices[1].y, 8.0f);
}

TEST(CommonPrimitiveBatch, ShapeVertexCounts)
{
    struct Case
    {
        const char* shape;
        void (*add)(CommonPrimitiveBatch&);
        size_t vertices;
    };
    // Counts follow from the primitives: a circle takes 3 vertices a segment, a box outline 12
    // edges of 2, a filled box 6 faces of 2 triangles. The sphere's 816 and 1224 are 408 lines and
    // 408 triangles. Each shape must also fit in a single command.
    const Case cases[] = {
        {"circle 0.5",
         [](CommonPrimitiveBatch& b) {
             b.AddFilledCircle({0, 0, 0.5f}, kInk);
         },
         3 * 3},
        {"circle 10",
         [](CommonPrimitiveBatch& b) {
             b.AddFilledCircle({0, 0, 10}, kInk);
         },
         12 * 3},
        {"circle 100",
         [](CommonPrimitiveBatch& b) {
             b.AddFilledCircle({0, 0, 100}, kInk);
         },
         21 * 3},
        {"circle 1000",
         [](CommonPrimitiveBatch& b) {
             b.AddFilledCircle({0, 0, 1000}, kInk);
         },
         30 * 3},
        {"sphere outline",
         [](CommonPrimitiveBatch& b) {
             b.AddSphereOutline({0, 0, 0}, 1, kInk);
         },
         816},
        {"filled sphere",
         [](CommonPrimitiveBatch& b) {
             b.AddFilledSphere({0, 0, 0}, 1, kInk);
         },
         1224},
        {"box outline",
         [](CommonPrimitiveBatch& b) {
             b.AddBoxOutline({1, 1, 1}, {0, 0, 0}, kInk);
         },
         24},
        {"filled box",
         [](CommonPrimitiveBatch& b) {
             b.AddFilledBox({1, 1, 1}, {0, 0, 0}, kInk);
         },
         36},
        {"point",
         [](CommonPrimitiveBatch& b) {
             b.AddPoint({1, 2, 3}, kInk);
         },
         1},
    };
    for (const Case& c : cases) {
        FlushCountingBatch batch;
        batch.Begin(1, Matrix4::Identity());
        c.add(batch);
        EXPECT_EQ(batch.vertices.size(), c.vertices) << c.shape;
        EXPECT_EQ(batch.commands.size(), 1u) << c.shape;
    }
}

TEST(CommonPrimitiveBatch, CircleFanStartsAtAngleZeroAndCloses)
{
    FlushCountingBatch batch;
    batch.Begin(1, Matrix4::Identity());
    batch.AddFilledCircle({50, 60, 10}, kInk);
    const std::vector<PrimitiveVertex>& v = batch.vertices;
    // Radius 10 gives 12 segments, each a triangle of its own with the centre repeated: 12 * 3 =
    // 36.
    ASSERT_EQ(v.size(), 36u);
    EXPECT_EQ(v[0].x, 50.0f); // the centre
    EXPECT_EQ(v[1].x, 60.0f); // p0 = (x + r, y)
    EXPECT_EQ(v[1].y, 60.0f);
    EXPECT_EQ(v[35].x, 60.0f); // the closing triangle ends at p0
    for (const PrimitiveVertex& p : v)
        EXPECT_LE(std::hypot(p.x - 50.0f, p.y - 60.0f), 10.0001f);
}

TEST(CommonPrimitiveBatch, SegmentCountIsDefinedForEveryRadius)
{
    struct Case
    {
        float radius;
        int32_t segments;
    };
    // Counts are multiples of 3 and never below 3. The rows from 0 to 15 fit 3 * (1 +
    // floor(log2(radius + 1))): 14.9 gives 3 * 4 = 12, and 15 reaches log2(16) = 4 and gives 15.
    // Negative radii and NaN take the minimum, and infinity the same count as the upper bound.
    // Limits are needed because converting such values to an integer is undefined in C++.
    const Case cases[] = {
        {0.0f, 3},
        {-0.5f, 3},
        {-5.0f, 3},
        {-1e30f, 3},
        {2.0f, 6},
        {3.0f, 9},
        {14.9f, 12},
        {15.0f, 15},
        {1e30f, 63}, // held at 2^20
        {std::numeric_limits<float>::infinity(), 63},
        {std::numeric_limits<float>::quiet_NaN(), 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommonPrimitiveBatch::CircleSegments(c.radius), c.segments) << c.radius;
}

TEST(CommonPrimitiveBatch, BoxCornersAreTheCentrePlusOrMinusTheExtents)
{
    FlushCountingBatch batch;
    batch.Begin(1, Matrix4::Identity());
    // The first argument holds half sizes and the second the centre, so x is 10 - 1 or 10 + 1 and
    // z is 30 - 3 or 30 + 3.
    batch.AddBoxOutline({1, 2, 3}, {10, 20, 30}, kInk);
    for (const PrimitiveVertex& v : batch.vertices) {
        EXPECT_TRUE(v.x == 9.0f || v.x == 11.0f);
        EXPECT_TRUE(v.y == 18.0f || v.y == 22.0f);
        EXPECT_TRUE(v.z == 27.0f || v.z == 33.0f);
    }
    // Each of the 12 edges changes exactly one coordinate.
    for (size_t i = 0; i < batch.vertices.size(); i += 2) {
        // Lines are stored as vertex pairs, hence the step of two.
        const PrimitiveVertex& a = batch.vertices[i];
        const PrimitiveVertex& b = batch.vertices[i + 1];
        EXPECT_EQ((a.x != b.x) + (a.y != b.y) + (a.z != b.z), 1) << i;
    }
}

TEST(CommonPrimitiveBatch, BeginEmptiesTheListsButKeepsTheirStorage)
{
    FlushCountingBatch batch;
    EXPECT_EQ(batch.blendMode, 1);
    EXPECT_FALSE(batch.begun);
    batch.Begin(5, Matrix4::Translation(1, 2, 0));
    batch.AddFilledSphere({0, 0, 0}, 1, kInk);
    // Taken while the 1224 sphere vertices are in the list. An equal capacity after the next Begin
    // shows that the list was emptied without giving up its memory, so refilling it to that size
    // allocates nothing.
    const size_t capacity = batch.vertices.capacity();
    batch.Flush();
    EXPECT_EQ(batch.vertices.size(), 1224u); // the flush leaves the shapes for another draw
    batch.Begin(2, Matrix4::Identity());
    EXPECT_TRUE(batch.begun);
    EXPECT_EQ(batch.blendMode, 2);
    EXPECT_TRUE(batch.vertices.empty());
    EXPECT_TRUE(batch.commands.empty());
    EXPECT_EQ(batch.vertices.capacity(), capacity);
}

TEST(CommonPrimitiveBatch, RawAppendersOpenNoCommand)
{
    FlushCountingBatch batch;
    batch.Begin(1, Matrix4::Identity());
    batch.AddLine({0, 0, 0}, kInk, {1, 1, 0}, kInk);
    batch.AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, kInk, kInk, kInk);
    // Two vertices from the line and three from the triangle. With no command covering them, a
    // caller of these two has to take care of the command itself.
    EXPECT_EQ(batch.vertices.size(), 5u);
    EXPECT_TRUE(batch.commands.empty());
}

} // namespace
} // namespace qrn
