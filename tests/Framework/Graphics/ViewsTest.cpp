/*
 * Checks the projection and view matrices, the rotation transpose and the scaling of a screen view
 * against worked numbers. The projection tests fill a ViewProjection and mostly push points
 * through its combined matrix with Project, or compare single matrix elements. The scaling tests
 * set the sizes and mode of a ScreenView, call UpdateScale and read back scale, offsets and
 * visible area. The perspective tests and the last test share the global list of screen views, so
 * they clear it when they finish.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"

namespace qrn {
namespace {

constexpr float kViewsPi = 3.14159265358979f;

// Clip-space x, y and z (after the division by w) of a point under a combined matrix.
fpVector3 Project(const Matrix4& m, const fpVector3& p)
{
    // Elements 3, 7, 11 and 15 are the row that produces w, since the matrix is stored by columns
    // with its translation in 12 to 14. An orthographic matrix gives w = 1, so the division
    // changes nothing there.
    const float w = m.m[3] * p.x + m.m[7] * p.y + m.m[11] * p.z + m.m[15];
    const fpVector3 clip = m.TransformPoint(p);
    return fpVector3(clip.x / w, clip.y / w, clip.z / w);
}

// With yDown the origin lands at the top left (-1, 1), without it at the bottom left (-1, -1).
// Depth runs backwards along z: 1024 becomes 0, -1024 becomes 1, and 0 lies halfway at 0.5.
TEST(ViewProjection, OrthographicMapsTheRectangleCornersAndDepthZeroToOne)
{
    struct Case
    {
        bool yDown;
        fpVector3 point;
        fpVector3 expected;
    };
    const Case cases[] = {
        {true, {0, 0, 0}, {-1, 1, 0.5f}},       {true, {1280, 720, 0}, {1, -1, 0.5f}},
        {false, {0, 0, 0}, {-1, -1, 0.5f}},     {false, {1280, 720, 0}, {1, 1, 0.5f}},
        {true, {640, 360, 1024}, {0, 0, 0.0f}}, {true, {640, 360, -1024}, {0, 0, 1.0f}},
    };
    for (const Case& c : cases) {
        ViewProjection vp;
        ViewProjection::SetOrthographic(fpRect(0, 0, 1280, 720), vp, Matrix4::Identity(), -kScreenDepthUnits,
                                        kScreenDepthUnits, c.yDown);
        EXPECT_TRUE(vp.orthographic);
        const fpVector3 got = Project(vp.combined, c.point);
        EXPECT_NEAR(got.x, c.expected.x, 1e-6f) << c.point.x << "," << c.point.y << "," << c.point.z;
        EXPECT_NEAR(got.y, c.expected.y, 1e-6f) << c.point.x << "," << c.point.y << "," << c.point.z;
        EXPECT_NEAR(got.z, c.expected.z, 1e-6f) << c.point.x << "," << c.point.y << "," << c.point.z;
    }
}

// The order of the product matters. With the view applied last, x = -100 would first project to -2
// and then be moved by 100 to 98, far from the expected left edge.
TEST(ViewProjection, CombinedAppliesTheViewFirst)
{
    ViewProjection vp;
    const Matrix4 view = Matrix4::Translation(100, 0, 0);
    ViewProjection::SetOrthographic(fpRect(0, 0, 200, 200), vp, view, -1, 1, true);
    // The point at -100 moves to 0 first, the left edge.
    EXPECT_NEAR(Project(vp.combined, {-100, 0, 0}).x, -1.0f, 1e-6f);
    EXPECT_EQ(vp.view, view);
}

// The perspective functions get no aspect argument; it comes from the visible area of screen view
// 0, here 2000 / 1000 = 2.
class PerspectiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Record 0 has to exist before the next line writes to it.
        InitScreenViews();
        GetScreenViews()[0].visibleArea = fpRect(0, 0, 2000, 1000);
    }
    void TearDown() override { GetScreenViews().clear(); }
};

TEST_F(PerspectiveTest, DepthRunsFromNearToFarAndTheEyesShiftOppositeWays)
{
    RenderContext context;
    ViewProjection vp;
    ViewProjection::SetPerspective(vp, context, Matrix4::Identity(), kViewsPi / 2, 1.0f, 100.0f, 1.0f);
    EXPECT_FALSE(vp.orthographic);
    // The camera looks along negative z, so the near plane at distance 1 is z = -1 and maps to
    // depth 0, and the far plane at z = -100 maps to 1.
    EXPECT_NEAR(Project(vp.combined, {0, 0, -1}).z, 0.0f, 1e-5f);
    EXPECT_NEAR(Project(vp.combined, {0, 0, -100}).z, 1.0f, 1e-5f);
    EXPECT_NEAR(vp.projection.m[0], vp.projection.m[5] / 2.0f, 1e-6f); // aspect 2

    ViewProjection left;
    ViewProjection right;
    ViewProjection none;
    // The third argument selects the eye: 1 and 2 are a mirrored pair, and 0 means no eye shift at
    // all.
    ViewProjection::SetPerspectiveForEye(left, 0, 1, Matrix4::Identity(), 1.0f, 1.0f, 100.0f, 1.0f);
    ViewProjection::SetPerspectiveForEye(right, 0, 2, Matrix4::Identity(), 1.0f, 1.0f, 100.0f, 1.0f);
    ViewProjection::SetPerspectiveForEye(none, 0, 0, Matrix4::Identity(), 1.0f, 1.0f, 100.0f, 1.0f);
    // Element 12 is the x translation of the view, and element 8 of the projection skews the
    // frustum sideways. Both must have equal size and opposite sign for the two eyes, or the
    // images would not be symmetric about the centre.
    EXPECT_GT(left.view.m[12], 0.0f);
    EXPECT_FLOAT_EQ(left.view.m[12], -right.view.m[12]);
    EXPECT_FLOAT_EQ(left.projection.m[8], -right.projection.m[8]);
    EXPECT_EQ(none.view, Matrix4::Identity());
    EXPECT_EQ(none.projection.m[8], 0.0f);
}

TEST_F(PerspectiveTest, HorizontalFieldOfViewBecomesTheVerticalOneOfTheAspect)
{
    RenderContext context;
    ViewProjection horizontal;
    ViewProjection vertical;
    ViewProjection::SetPerspectiveHorizontal(horizontal, context, Matrix4::Identity(), kViewsPi / 2, 1, 10, 1);
    // Half of the 90 degree horizontal angle has tangent 1. Divided by the aspect of 2 that leaves
    // 0.5, so the matching vertical angle is 2 * atan(0.5), about 53.13 degrees.
    ViewProjection::SetPerspective(vertical, context, Matrix4::Identity(), 2.0f * std::atan(0.5f), 1, 10, 1);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(horizontal.projection.m[i], vertical.projection.m[i], 1e-5f) << i;
}

TEST(ViewProjection, CopyCarriesEveryMatrixAndBothFlags)
{
    ViewProjection source;
    ViewProjection::SetOrthographic(fpRect(0, 0, 10, 10), source, Matrix4::Translation(1, 2, 3), -1, 1, false);
    // These two members are not touched by SetOrthographic in a way the test relies on, so they
    // get distinct values here; a copy that skipped one would then differ.
    source.extra[2] = Matrix4::Scaling(2, 2, 2);
    source.stereo = true;
    ViewProjection copy;
    ViewProjection::Copy(copy, source);
    EXPECT_EQ(copy, source);
    // Compared by itself as well, so the result does not rest on which members the equality
    // operator looks at.
    EXPECT_EQ(copy.extra[2], source.extra[2]);
    EXPECT_TRUE(copy.stereo);
}

// The translation is multiplied on the left, so it stands unrotated in elements 12 and 13 and must
// survive the transpose. A pure scaling has values just on the diagonal and comes back unchanged.
TEST(Matrix4, TransposeRotationSwapsOnlyTheUpperLeftBlock)
{
    const Matrix4 m = Matrix4::Translation(5, 6, 7) * Matrix4::RotationZ(0.5f);
    const Matrix4 t = Matrix4::TransposeRotation(m);
    EXPECT_EQ(t.m[1], m.m[4]);
    EXPECT_EQ(t.m[4], m.m[1]);
    EXPECT_EQ(t.m[12], 5.0f);
    EXPECT_EQ(t.m[13], 6.0f);
    EXPECT_EQ(t.m[3], m.m[3]);
    EXPECT_EQ(Matrix4::TransposeRotation(Matrix4::Scaling(2, 3, 4)), Matrix4::Scaling(2, 3, 4));
}

// Scale cases: mode, view size, factor -> scale, offsets, visible area.
struct ScaleCase
{
    int32_t mode;
    int32_t width;
    int32_t height;
    float factor;
    float scale;
    float offsetX;
    float offsetY;
    fpRect visible;
};

TEST(ScreenView, UpdateScaleModes)
{
    // The virtual size is 1920 x 1080. Mode 1 takes the smaller ratio: for 1366 x 768 that is 768
    // / 1080 = 0.71111. Mode 0 stays at 1 even with factor 1.5. Mode 2 takes the mean of both
    // ratios: (1 + 0.5) / 2 = 0.75. Mode 3 steps down from the fitting scale: 1.333 becomes 1 and
    // 0.667 becomes 0.5, while 1/3 stays. Mode 4 uses the factor itself.
    const ScaleCase cases[] = {
        {1, 1280, 720, 1.0f, 0.66667f, 0.0f, 0.0f, {0, 0, 1920, 1080}},
        {1, 1366, 768, 1.0f, 0.71111f, 0.33333f, 0.0f, {-0.46875f, 0, 1920.9375f, 1080}},
        {0, 1280, 720, 1.5f, 1.0f, -320.0f, -180.0f, {320, 180, 1280, 720}},
        {2, 1920, 540, 1.0f, 0.75f, 240.0f, -135.0f, {-320, 180, 2560, 720}},
        {3, 2560, 1440, 1.0f, 1.0f, 320.0f, 180.0f, {-320, -180, 2560, 1440}},
        {3, 1280, 720, 1.0f, 0.5f, 160.0f, 90.0f, {-320, -180, 2560, 1440}},
        {3, 640, 360, 1.0f, 1.0f / 3.0f, 0.0f, 0.0f, {0, 0, 1920, 1080}},
        {4, 1280, 720, 0.5f, 0.5f, 160.0f, 90.0f, {-320, -180, 2560, 1440}},
    };
    for (const ScaleCase& c : cases) {
        ScreenView view;
        view.windowWidth = c.width;
        view.windowHeight = c.height;
        view.width = c.width;
        view.height = c.height;
        view.virtualWidth = 1920;
        view.virtualHeight = 1080;
        view.scaleMode = c.mode;
        view.scaleFactor = c.factor;
        ScreenView::UpdateScale(view);
        const std::string where = "mode " + std::to_string(c.mode) + " " + std::to_string(c.width);
        EXPECT_NEAR(view.scale, c.scale, 1e-4f) << where;
        // Offsets centre the scaled virtual area in the view, and go negative when it is larger.
        // In mode 2 the area is 1440 x 810 in a view of 1920 x 540, so the offsets are 240 and
        // -135.
        EXPECT_NEAR(view.offsetX, c.offsetX, 1e-3f) << where;
        EXPECT_NEAR(view.offsetY, c.offsetY, 1e-3f) << where;
        // The visible area is the view expressed in virtual units: its corner is the negated
        // offset over the scale, its size the view size over the scale. With offset 160 and scale
        // 0.5, x is -320 and the width 1280 / 0.5 = 2560.
        EXPECT_NEAR(view.visibleArea.x, c.visible.x, 1e-3f) << where;
        EXPECT_NEAR(view.visibleArea.y, c.visible.y, 1e-3f) << where;
        EXPECT_NEAR(view.visibleArea.width, c.visible.width, 1e-2f) << where;
        EXPECT_NEAR(view.visibleArea.height, c.visible.height, 1e-2f) << where;
    }
}

// A size of zero must make UpdateScale leave the earlier results alone. The view width and the
// window size are zeroed in turn, so each guard is tested without help from the other.
TEST(ScreenView, AViewWithoutSizeKeepsItsValues)
{
    ScreenView view;
    view.windowWidth = 1280;
    view.windowHeight = 720;
    view.width = 1280;
    view.height = 720;
    view.virtualWidth = 1920;
    view.virtualHeight = 1080;
    ScreenView::UpdateScale(view);
    const ScreenView before = view;
    view.width = 0;
    ScreenView::UpdateScale(view);
    EXPECT_EQ(view.scale, before.scale);
    EXPECT_EQ(view.visibleArea, before.visibleArea);
    view.width = 1280;
    view.windowWidth = 0;
    view.windowHeight = 0;
    ScreenView::UpdateScale(view);
    EXPECT_EQ(view.scale, before.scale);
}

// InitScreenViews always ends with one record, but it builds a new one just when the list is
// empty. Values in an existing first record survive, so a caller wanting defaults has to clear the
// list first.
TEST(ScreenView, InitLeavesOneNewRecord)
{
    GetScreenViews().resize(3);
    GetScreenViews()[0].scale = 7.0f;
    InitScreenViews();
    ASSERT_EQ(GetScreenViewCount(), 1u);
    EXPECT_EQ(GetScreenViews()[0].scale, 7.0f); // kept: resize only drops the extra views
    GetScreenViews().clear();
    InitScreenViews();
    // This reference points into the global list and is valid until the clear at the end of the
    // test.
    const ScreenView& fresh = GetScreenViews()[0];
    EXPECT_EQ(fresh.scale, 1.0f);
    EXPECT_EQ(fresh.scaleMode, 0);
    EXPECT_EQ(fresh.scaleFactor, 1.0f);
    EXPECT_EQ(fresh.virtualWidth, 0.0f);
    GetScreenViews().clear();
}

} // namespace
} // namespace qrn
