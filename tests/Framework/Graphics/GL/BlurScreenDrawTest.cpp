// The blurred backdrop drawn through a real context: a fine checkerboard behind it becomes a
// smooth, darkened grey of the same mean, the picture stays upright, and view 1 is left sharp.
#include <GL/glew.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/UI/BlurScreen.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"

namespace qrn::gltest {
namespace blur_screen_draw_test {

constexpr int kCellPixels = 8;
// A black veil of alpha a leaves 1 - a / 255 of each grey level; an alpha of 51, for instance,
// would leave 0.8.
constexpr double kDarkenedShare = 1.0 - BlurScreen::kDarkenAlpha / 255.0;

// Both values are on the 0 to 255 scale of the pixels: the mean shows the darkening, the deviation
// how much of the pattern survives.
struct Stats
{
    double mean = 0.0;
    double deviation = 0.0;
};

class BlurScreenDrawTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // GTEST_SKIP in the base returns only from the base's SetUp, so without this check the
        // lines below would run with null batches.
        if (IsSkipped())
            return;
        // The context only borrows the batches, which GLTest::SetUp makes anew for each test, so
        // it can be filled in only after that call.
        context.quadBatch = quads.get();
        context.primitiveBatch = primitives.get();
        blur = std::make_unique<BlurScreen>();
    }
    void TearDown() override
    {
        // The blur goes first, while the batches its context points at still exist.
        blur.reset();
        GLTest::TearDown();
    }

    // A window-sized grey picture, one texel a pixel.
    static std::shared_ptr<DynamicTexture> MakePicture(uint8_t (*grey)(int x, int y))
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(kWindowWidth) * kWindowHeight * 4);
        for (int y = 0; y < kWindowHeight; ++y)
            for (int x = 0; x < kWindowWidth; ++x) {
                // Rows run from the top, four bytes a texel: (2, 1) starts at byte (1 * 1280 + 2)
                // * 4 = 5128.
                uint8_t* p = &pixels[(static_cast<size_t>(y) * kWindowWidth + x) * 4];
                p[0] = p[1] = p[2] = grey(x, y);
                p[3] = 255;
            }
        TextureSampling nearest;
        nearest.filter = 0;
        return DynamicTexture::Create(0, iVector2(kWindowWidth, kWindowHeight), nearest, pixels.data());
    }
    // An even sum of cell indices is black: (0, 0) gives 0, (8, 0) gives 255 and (8, 8) gives 0
    // again.
    static uint8_t Checker(int x, int y) { return ((x / kCellPixels + y / kCellPixels) % 2) != 0 ? 255 : 0; }
    static uint8_t TopBright(int, int y) { return y < kWindowHeight / 2 ? 255 : 0; }

    // The picture over the whole visible area of view 0.
    void DrawScene(const std::shared_ptr<DynamicTexture>& picture)
    {
        const Texture texture = Texture::FromPhysical(picture);
        quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
        const fpRect& area = GetScreenViews()[0].visibleArea;
        // Scales first, then moves, so the texture's rectangle lands exactly on the visible area.
        // With an area 1920 units wide, the 1280 texels are stretched by 1.5, which the projection
        // takes back to one texel a pixel.
        const Matrix4 stretch =
            Matrix4::Translation(area.x, area.y, 0.0f) *
            Matrix4::Scaling(area.width / texture.rect.width, area.height / texture.rect.height, 1.0f);
        quads->AddTransformed(texture, stretch, texture.rect, PackedColor::White(), PackedColor::White(),
                              fpVector2(0.0f, 0.0f), 0);
        quads->Flush();
    }

    // The red channel of the window, rows from the top.
    static std::vector<uint8_t> ReadWindow()
    {
        glFinish();
        std::vector<uint8_t> rgba(static_cast<size_t>(kWindowWidth) * kWindowHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<uint8_t> grey(static_cast<size_t>(kWindowWidth) * kWindowHeight);
        // OpenGL returns the bottom row first, so row y comes from row 719 - y. One channel is
        // enough because the pictures are grey.
        for (int y = 0; y < kWindowHeight; ++y)
            for (int x = 0; x < kWindowWidth; ++x)
                grey[static_cast<size_t>(y) * kWindowWidth + x] =
                    rgba[(static_cast<size_t>(kWindowHeight - 1 - y) * kWindowWidth + x) * 4];
        return grey;
    }
    // Over the middle of the window, clear of the edges the clamp shapes.
    static Stats Measure(const std::vector<uint8_t>& grey)
    {
        double sum = 0.0;
        double squares = 0.0;
        int n = 0;
        for (int y = 100; y < kWindowHeight - 100; ++y)
            for (int x = 100; x < kWindowWidth - 100; ++x) {
                const double v = grey[static_cast<size_t>(y) * kWindowWidth + x];
                sum += v;
                squares += v * v;
                ++n;
            }
        Stats stats;
        stats.mean = sum / n;
        // The deviation is the root of the mean square less the squared mean; rounding can push
        // that difference just below zero on a flat picture, hence the max. Half 0 and half 255
        // gives 32512.5 - 16256.25, whose root is 127.5.
        stats.deviation = std::sqrt(std::max(0.0, squares / n - stats.mean * stats.mean));
        return stats;
    }
    std::vector<uint8_t> DrawBlurred(const std::shared_ptr<DynamicTexture>& picture)
    {
        // The order matters: the clear, then the targets, then the scene to be blurred, and Render
        // last, since it works on what was drawn before it.
        BeginFrame(0, 0, 0);
        blur->PrepareTargets(context);
        DrawScene(picture);
        blur->Render(context, true);
        return ReadWindow();
    }

    RenderContext context;
    std::unique_ptr<BlurScreen> blur;
};

TEST_F(BlurScreenDrawTest, ACheckerboardBecomesASmoothGreyDarkenedByTheVeil)
{
    if (IsSkipped())
        return;
    const auto checker = MakePicture(&Checker);
    BeginFrame(0, 0, 0);
    DrawScene(checker);
    const Stats capture = Measure(ReadWindow());
    // These two are assertions because the bounds below are all derived from the capture; a wrong
    // scene would make them meaningless.
    ASSERT_NEAR(capture.mean, 127.5, 2.0) << "the scene itself";
    ASSERT_GT(capture.deviation, 120.0);

    const Stats blurred = Measure(DrawBlurred(checker));
    EXPECT_LT(blurred.deviation, capture.deviation / 4.0);
    // The veil alone would leave the darkened share of the deviation.
    EXPECT_LT(blurred.deviation, capture.deviation * kDarkenedShare / 4.0);
    EXPECT_NEAR(blurred.mean, capture.mean * kDarkenedShare, capture.mean * kDarkenedShare * 0.05);

    // The next frame draws straight to the window again.
    BeginFrame(0, 0, 0);
    DrawScene(checker);
    EXPECT_NEAR(Measure(ReadWindow()).deviation, capture.deviation, 1.0);
}

TEST_F(BlurScreenDrawTest, TheBlurredPictureStaysUpright)
{
    if (IsSkipped())
        return;
    const std::vector<uint8_t> grey = DrawBlurred(MakePicture(&TopBright));
    const auto at = [&grey](int x, int y) { return static_cast<int>(grey[static_cast<size_t>(y) * kWindowWidth + x]); };
    // Both probes lie 260 rows from the edge at row 360, too far for the blur to mix the halves,
    // so a flipped picture would swap the two values.
    EXPECT_NEAR(at(640, 100), 255.0 * kDarkenedShare, 3.0) << "top";
    EXPECT_NEAR(at(640, 620), 0.0, 3.0) << "bottom";
    EXPECT_NEAR(at(10, 10), 255.0 * kDarkenedShare, 3.0) << "top-left corner";
}

TEST_F(BlurScreenDrawTest, ViewOneIsDrawnSharpAndUndarkened)
{
    if (IsSkipped())
        return;
    // View 1 is a copy of view 0, so the scene, which is laid out by view 0, covers the same
    // pixels. GLTest::TearDown clears the list again.
    GetScreenViews().push_back(GetScreenViews()[0]);
    context.viewIndex = 1;
    const std::vector<uint8_t> grey = DrawBlurred(MakePicture(&Checker));
    // Starts in the middle of a cell and steps by odd numbers of cells, so the probes hit both
    // colours: (4, 4) is black, (60, 4) is white.
    for (int y = kCellPixels / 2; y < kWindowHeight; y += 5 * kCellPixels)
        for (int x = kCellPixels / 2; x < kWindowWidth; x += 7 * kCellPixels)
            ASSERT_EQ(grey[static_cast<size_t>(y) * kWindowWidth + x], Checker(x, y)) << x << ", " << y;
}

} // namespace blur_screen_draw_test
} // namespace qrn::gltest
