#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Framework/Code/Common/Graphics/LineStrip.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"

// Without a window the batch keeps its vertex array and runs: the strips are read back there.
namespace qrn {
namespace {

constexpr float kStripNear = 1e-3f;

// A 16x16 picture; the strip's texture is its cell (4, 0, 8, 8): u 0.25 .. 0.75, v 0 .. 0.5.
Texture StripTexture()
{
    auto physical = std::make_shared<PhysicalTexture>();
    physical->width = 16;
    physical->height = 16;
    physical->uScale = 1.0f / 16.0f;
    physical->vScale = 1.0f / 16.0f;
    Texture t = Texture::FromPhysical(physical);
    t.rect = fpRect(4, 0, 8, 8);
    return t;
}

std::vector<LinePoint> Points(std::initializer_list<fpVector2> positions)
{
    std::vector<LinePoint> points;
    uint8_t shade = 10;
    for (const fpVector2& p : positions) {
        points.push_back(LinePoint{p.x, p.y, PackedColor(shade, 0, 0, 255)});
        shade += 10;
    }
    return points;
}

struct Corners
{
    fpVector2 c[4];
};

Corners CornersOf(const Quad<CommonBatchVertexFormat>& q)
{
    return Corners{{{q.v[0].x, q.v[0].y}, {q.v[1].x, q.v[1].y}, {q.v[2].x, q.v[2].y}, {q.v[3].x, q.v[3].y}}};
}

void ExpectCorners(const Quad<CommonBatchVertexFormat>& q, const Corners& expected, const char* what)
{
    const Corners got = CornersOf(q);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(got.c[i].x, expected.c[i].x, kStripNear) << what << " corner " << i;
        EXPECT_NEAR(got.c[i].y, expected.c[i].y, kStripNear) << what << " corner " << i;
    }
}

TEST(DrawLineStrip, TwoPointsGiveStartCapEndCapAndBody)
{
    QuadBatch batch(2047);
    const Texture t = StripTexture();
    const std::vector<LinePoint> points = Points({{0, 0}, {100, 0}});
    DrawLineStrip(batch, t, points, 10.0f, 0.25f);
    ASSERT_EQ(batch.count, 3u);
    ASSERT_EQ(batch.runs.size(), 1u);
    EXPECT_EQ(batch.runs[0].texture, t.physical.get());

    ExpectCorners(batch.vertices[0], {{{0, -10}, {-10, -10}, {0, 10}, {-10, 10}}}, "start cap");
    ExpectCorners(batch.vertices[1], {{{100, -10}, {110, -10}, {100, 10}, {110, 10}}}, "end cap");
    ExpectCorners(batch.vertices[2], {{{0, -10}, {100, -10}, {0, 10}, {100, 10}}}, "body");

    // Side A takes u0, side B u1; caps reach the top row at their far side, the body runs
    // along the middle row.
    const float capU[4] = {0.25f, 0.25f, 0.75f, 0.75f};
    const float capV[4] = {0.25f, 0.0f, 0.25f, 0.0f};
    for (int quad = 0; quad < 2; ++quad) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(batch.vertices[quad].v[i].u, capU[i]) << quad << " " << i;
            EXPECT_EQ(batch.vertices[quad].v[i].v, capV[i]) << quad << " " << i;
        }
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(batch.vertices[2].v[i].u, capU[i]) << i;
        EXPECT_EQ(batch.vertices[2].v[i].v, 0.25f) << i;
        EXPECT_EQ(batch.vertices[2].v[i].z, 0.25f) << i;
    }
    // Colours: the start cap takes the first point's, the end cap the last one's, the body
    // both along its length.
    const uint32_t first = points[0].color.value;
    const uint32_t last = points[1].color.value;
    EXPECT_EQ(batch.vertices[0].v[3].color, first);
    EXPECT_EQ(batch.vertices[1].v[3].color, last);
    const uint32_t body[4] = {first, last, first, last};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(batch.vertices[2].v[i].color, body[i]) << i;
}

TEST(DrawLineStrip, JointsByTheAngleOfTheTurn)
{
    struct Case
    {
        const char* name;
        std::vector<LinePoint> points;
        uint32_t quads;
        // Side A and side B where the second segment's body starts.
        fpVector2 jointA;
        fpVector2 jointB;
    };
    const Case cases[] = {
        // A right angle is not joined: both segments get both caps.
        {"right angle", Points({{0, 0}, {100, 0}, {100, 100}}), 6, {110, 0}, {90, 0}},
        // Almost straight: joined without a mitre, from the second segment's own sides.
        {"gentle", Points({{0, 0}, {100, 0}, {200, 10}}), 4, {100.995f, -9.950f}, {99.005f, 9.950f}},
        // Forty-five degrees: joined at the mitre.
        {"mitred", Points({{0, 0}, {100, 0}, {200, 100}}), 4, {104.142f, -10}, {95.858f, 10}},
        // Turning back: caps on both sides of the joint.
        {"reversal", Points({{0, 0}, {100, 0}, {50, 0}}), 6, {100, 10}, {100, -10}},
    };
    const Texture t = StripTexture();
    for (const Case& c : cases) {
        QuadBatch batch(2047);
        DrawLineStrip(batch, t, c.points, 10.0f, 0.0f);
        ASSERT_EQ(batch.count, c.quads) << c.name;
        const Quad<CommonBatchVertexFormat>& secondBody = batch.vertices[c.quads - 1];
        EXPECT_NEAR(secondBody.v[0].x, c.jointA.x, kStripNear) << c.name;
        EXPECT_NEAR(secondBody.v[0].y, c.jointA.y, kStripNear) << c.name;
        EXPECT_NEAR(secondBody.v[2].x, c.jointB.x, kStripNear) << c.name;
        EXPECT_NEAR(secondBody.v[2].y, c.jointB.y, kStripNear) << c.name;
        if (c.quads == 4) {
            // A joined pair: the first segment's body ends where the second one's starts.
            const Quad<CommonBatchVertexFormat>& firstBody = batch.vertices[1];
            EXPECT_EQ(firstBody.v[1].x, secondBody.v[0].x) << c.name;
            EXPECT_EQ(firstBody.v[1].y, secondBody.v[0].y) << c.name;
            EXPECT_EQ(firstBody.v[3].x, secondBody.v[2].x) << c.name;
            EXPECT_EQ(firstBody.v[3].y, secondBody.v[2].y) << c.name;
        }
    }
}

TEST(DrawLineStrip, NothingForOnePointOrNoPicture)
{
    QuadBatch batch(16);
    DrawLineStrip(batch, StripTexture(), Points({{5, 5}}), 10.0f, 0.0f);
    DrawLineStrip(batch, StripTexture(), {}, 10.0f, 0.0f);
    DrawLineStrip(batch, Texture(), Points({{0, 0}, {100, 0}}), 10.0f, 0.0f);
    EXPECT_EQ(batch.count, 0u);
    EXPECT_TRUE(batch.runs.empty());
}

TEST(DrawLineStrip, RepeatedPointsCollapseWithoutNumbersGoingBad)
{
    QuadBatch batch(16);
    DrawLineStrip(batch, StripTexture(), Points({{7, 7}, {7, 7}}), 10.0f, 0.0f);
    ASSERT_EQ(batch.count, 3u);
    for (uint32_t q = 0; q < 3; ++q) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(batch.vertices[q].v[i].x, 7.0f) << q << " " << i;
            EXPECT_EQ(batch.vertices[q].v[i].y, 7.0f) << q << " " << i;
        }
    }
}

TEST(DrawLineStrip, AFullBatchDropsTheRestAndIsNeverFlushed)
{
    QuadBatch batch(4);
    const Texture t = StripTexture();
    // Right angles: six quads, of which four fit.
    DrawLineStrip(batch, t, Points({{0, 0}, {100, 0}, {100, 100}}), 10.0f, 0.0f);
    EXPECT_EQ(batch.count, 4u);
    EXPECT_EQ(batch.drawCount, 0u);
    ExpectCorners(batch.vertices[3], {{{110, 0}, {110, -10}, {90, 0}, {90, -10}}}, "second start cap");
    DrawLineStrip(batch, t, Points({{0, 0}, {100, 0}}), 10.0f, 0.0f);
    EXPECT_EQ(batch.count, 4u);
    EXPECT_EQ(batch.runs.size(), 1u);
}

} // namespace
} // namespace qrn
