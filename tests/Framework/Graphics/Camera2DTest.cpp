/*
 * Checks how a 2D camera turns its position, scale and viewport into a view matrix, the inverse
 * matrix and the visible world rectangle. The inputs are plain fields, so each test sets them
 * first, then calls UpdateTransform, often through MakeCamera, and only then reads the derived
 * values. ClampToBounds is tested on top of that: it moves the position and has to leave the
 * derived values matching it.
 */
#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/Camera2D.h"

namespace qrn {
namespace {

// Absolute tolerance for results that pass through scaling or the inverse. Tests with exactly
// representable numbers use EXPECT_EQ instead.
constexpr float kCameraNear = 1e-3f;

// The closing UpdateTransform matters: assigning the fields alone would leave the matrices and
// visibleRect at their earlier values. Zoom and pixelSnap keep their defaults.
Camera2D MakeCamera(const fpVector2& position, float scale, const fpRect& viewport)
{
    Camera2D camera;
    camera.position = position;
    camera.scale = scale;
    camera.viewport = viewport;
    camera.UpdateTransform();
    return camera;
}

// UpdateTransform is not called here, so these are the values a camera holds straight after
// construction.
TEST(Camera2D, StartsAtUnitZoomWithNothingVisible)
{
    const Camera2D camera;
    EXPECT_FALSE(camera.pixelSnap);
    EXPECT_EQ(camera.zoom, 1.0f);
    EXPECT_EQ(camera.scale, 1.0f);
    EXPECT_EQ(camera.position, fpVector2(0, 0));
    EXPECT_TRUE(camera.viewport.IsZero());
    EXPECT_TRUE(camera.visibleRect.IsZero());
    EXPECT_FALSE(camera.tracking);
    EXPECT_FALSE(camera.trackingStarted);
}

TEST(Camera2D, TheOriginLandsOnTheViewportCentre)
{
    const Camera2D camera = MakeCamera({0, 0}, 1.0f, {0, 0, 1280, 720});
    EXPECT_EQ(camera.view.TransformPoint(fpVector2(0, 0)), fpVector2(640, 360));
    EXPECT_EQ(camera.visibleRect, fpRect(-640, -360, 1280, 720));
}

TEST(Camera2D, PositionScaleAndViewportOffset)
{
    // (p - position) * scale + viewport centre, and back through the inverse.
    const Camera2D camera = MakeCamera({100, 50}, 2.0f, {20, 10, 400, 200});
    // The viewport centre is (20 + 400 / 2, 10 + 200 / 2) = (220, 110), so the point lands at (30
    // * 2 + 220, -10 * 2 + 110) = (280, 90).
    const fpVector2 screen = camera.view.TransformPoint(fpVector2(130, 40));
    EXPECT_NEAR(screen.x, (130 - 100) * 2.0f + 220, kCameraNear);
    EXPECT_NEAR(screen.y, (40 - 50) * 2.0f + 110, kCameraNear);
    const fpVector2 world = camera.inverseView.TransformPoint(screen);
    EXPECT_NEAR(world.x, 130, kCameraNear);
    EXPECT_NEAR(world.y, 40, kCameraNear);
    // The view shows half the viewport's size in world units, centred on the position.
    EXPECT_NEAR(camera.visibleRect.x, 0, kCameraNear);
    EXPECT_NEAR(camera.visibleRect.y, 0, kCameraNear);
    // 400 / 2 = 200 units wide and 200 / 2 = 100 high. Centred on (100, 50), that puts the low
    // corner at (0, 0).
    EXPECT_NEAR(camera.visibleRect.width, 200, kCameraNear);
    EXPECT_NEAR(camera.visibleRect.height, 100, kCameraNear);
    // The translation sits in elements 12 and 13.
    EXPECT_NEAR(camera.view.m[12], -200 + 220, kCameraNear);
    EXPECT_NEAR(camera.view.m[13], -100 + 110, kCameraNear);
}

TEST(Camera2D, PixelSnapRoundsTheTranslationHalvesAwayFromZero)
{
    struct Case
    {
        float positionX;
        float expectedTranslation;
    };
    // Viewport (0, 0, 0, 0): the translation is -position.
    const Case cases[] = {{-10.5f, 11.0f}, {10.5f, -11.0f}, {10.4f, -10.0f}, {-10.4f, 10.0f}, {0.25f, 0.0f}};
    // Position 10.5 gives translation -10.5, which must become -11; rounding halves upwards would
    // give -10. Both signs are listed because only the pair tells the two rules apart.
    for (const Case& c : cases) {
        Camera2D camera;
        camera.pixelSnap = true;
        camera.position = fpVector2(c.positionX, c.positionX);
        camera.UpdateTransform();
        EXPECT_EQ(camera.view.m[12], c.expectedTranslation) << c.positionX;
        EXPECT_EQ(camera.view.m[13], c.expectedTranslation) << c.positionX;
        // The inverse follows the snapped view.
        EXPECT_EQ(camera.inverseView.m[12], -c.expectedTranslation) << c.positionX;
    }
    // With pixelSnap left off, the same kind of half value must come through unrounded.
    Camera2D unsnapped;
    unsnapped.position = fpVector2(10.5f, 0);
    unsnapped.UpdateTransform();
    EXPECT_EQ(unsnapped.view.m[12], -10.5f);
}

TEST(Camera2D, ZoomIsNotReadByTheTransform)
{
    Camera2D camera = MakeCamera({0, 0}, 1.0f, {0, 0, 100, 100});
    const fpRect before = camera.visibleRect;
    camera.zoom = 3.0f;
    camera.UpdateTransform();
    EXPECT_EQ(camera.visibleRect, before);
}

// The camera centre must stay at least half a view, 100 by 50 units, inside the bounds. For bounds
// 0 to 1000 that allows x from 100 to 900 and y from 50 to 950. An axis on which the bounds are no
// larger than the view has no such range, so it takes the middle, such as 150 / 2 = 75.
TEST(Camera2D, ClampToBounds)
{
    struct Case
    {
        const char* name;
        fpVector2 position;
        fpRect bounds;
        fpVector2 expected;
    };
    // A view of 200 x 100 world units (viewport 400 x 200 at scale 2).
    const Case cases[] = {
        {"narrower bounds take their middle", {500, 500}, {0, 0, 150, 80}, {75, 40}},
        {"bounds as wide as the view take their middle", {-300, 900}, {10, 20, 200, 100}, {110, 70}},
        {"inside keeps its place", {300, 200}, {0, 0, 1000, 1000}, {300, 200}},
        {"past the low edges touches them", {50, 10}, {0, 0, 1000, 1000}, {100, 50}},
        {"past the high edges touches them", {990, 999}, {0, 0, 1000, 1000}, {900, 950}},
        {"one axis moved, the other kept", {-20, 500}, {0, 0, 1000, 1000}, {100, 500}},
    };
    for (const Case& c : cases) {
        // MakeCamera has already updated the transform for the unclamped position, so the
        // visibleRect checks below fail if ClampToBounds moves the position without refreshing it.
        Camera2D camera = MakeCamera(c.position, 2.0f, {0, 0, 400, 200});
        camera.ClampToBounds(c.bounds);
        EXPECT_NEAR(camera.position.x, c.expected.x, kCameraNear) << c.name;
        EXPECT_NEAR(camera.position.y, c.expected.y, kCameraNear) << c.name;
        // The transform follows the new position.
        EXPECT_NEAR(camera.visibleRect.x, c.expected.x - 100, kCameraNear) << c.name;
        EXPECT_NEAR(camera.visibleRect.y, c.expected.y - 50, kCameraNear) << c.name;
    }
}

} // namespace
} // namespace qrn
