/*
 * Draws small scenes in a real GL context with the quad and primitive batches, render targets and
 * the screen fade, then reads pixels back and compares them with colours worked out by hand. A
 * typical scene calls BeginFrame with a background colour, Begin on a batch, the Add calls, then
 * Flush, and reads pixels only after that. PixelAt takes design units while Pixel takes window
 * pixels, which are two thirds of a design unit apart here. Textures come from PNG files that the
 * tests write into the content and load by name without the extension. A few tests look at draw
 * counts and GL state instead of colours.
 */
#include <GL/glew.h>

#include <cmath>

#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/RenderTarget.h"
#include "Framework/Code/Common/Graphics/ScreenFade.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"

namespace qrn::gltest {
namespace {

constexpr float kPixelsPi = 3.14159265f;
// Shared by the textures and targets of these tests. The checks with a tolerance of 0 depend on
// texels not being mixed with their neighbours.
const TextureSampling kNearest{0, 0, 0, 0, 0.0f, std::numeric_limits<float>::infinity()};

// 64 x 64, opaque: red top left, green top right, blue bottom left, white bottom right.
std::vector<uint8_t> QuadrantPng()
{
    std::vector<uint8_t> rgba(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Rows run from the top, four bytes to a pixel: x = 0, y = 32, the first blue pixel,
            // starts at byte 8192.
            uint8_t* p = &rgba[(y * 64 + x) * 4];
            const bool right = x >= 32;
            const bool bottom = y >= 32;
            // Red is also set at the bottom right because white needs all three channels; green
            // covers the right half and blue the bottom half for the same reason.
            p[0] = (!right && !bottom) || (right && bottom) ? 255 : 0;
            p[1] = (right && !bottom) || (right && bottom) ? 255 : 0;
            p[2] = bottom ? 255 : 0;
            p[3] = 255;
        }
    return EncodePngImage(rgba.data(), 64, 64, PngEncoding{});
}

class PixelsTest : public GLTest
{
protected:
    // Writes and loads the picture anew on each call, so two calls give two textures with GL names
    // of their own. The test of texture runs relies on that.
    std::shared_ptr<PhysicalTexture> Quadrants()
    {
        WriteContent("Tests/quadrants.png", QuadrantPng());
        return LoadPhysicalTexture(kNearest, "Tests/quadrants", 1.0f);
    }
};

const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};
const Rgb kBlue{0, 0, 255};
const Rgb kWhite{255, 255, 255};

TEST_F(PixelsTest, QuadrantPngDrawnNearestAtScaleTwoKeepsItsExactColours)
{
    const Texture texture = Texture::FromPhysical(Quadrants());
    ASSERT_NE(texture.physical->glName, 0u);
    BeginFrame(0, 0, 0);
    quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
    // 64 texels at scale 2 cover 128 design units, 85 window pixels.
    quads->AddRotatedScaled(texture, fpVector2(300, 300), fpRect(0, 0, 64, 64), PackedColor::White(),
                            PackedColor::White(), 0.0f, fpVector2(0, 0), fpVector2(2, 2), 0, 0.0f);
    quads->Flush();
    // The quad spans 300 to 428 on both axes and its colours meet at 364. The samples at 330 and
    // 398 stay about 30 units away from the edges and the seams, so rounding to window pixels
    // can't change the colour. 440 is 12 units past the right edge.
    ExpectNear(PixelAt(330, 330), kRed, 0, "top left");
    ExpectNear(PixelAt(398, 330), kGreen, 0, "top right");
    ExpectNear(PixelAt(330, 398), kBlue, 0, "bottom left");
    ExpectNear(PixelAt(398, 398), kWhite, 0, "bottom right");
    ExpectNear(PixelAt(440, 300), {0, 0, 0}, 0, "beside the quad");
}

TEST_F(PixelsTest, BothMirrorFlagsGiveTheHalfTurnPicture)
{
    const Texture texture = Texture::FromPhysical(Quadrants());
    BeginFrame(0, 0, 0);
    quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
    // Same quad as in the test before, with both axes mirrored inside an unchanged rectangle: red
    // moves from top left to bottom right, and green and blue change places. One flag alone would
    // leave a different order of the four colours.
    quads->AddRotatedScaled(texture, fpVector2(300, 300), fpRect(0, 0, 64, 64), PackedColor::White(),
                            PackedColor::White(), 0.0f, fpVector2(0, 0), fpVector2(2, 2), kQuadMirrorU | kQuadMirrorV,
                            0.0f);
    quads->Flush();
    ExpectNear(PixelAt(330, 330), kWhite, 0, "top left");
    ExpectNear(PixelAt(398, 330), kBlue, 0, "top right");
    ExpectNear(PixelAt(330, 398), kGreen, 0, "bottom left");
    ExpectNear(PixelAt(398, 398), kRed, 0, "bottom right");
}

TEST_F(PixelsTest, PremultipliedTextureBlendsOverTheBackground)
{
    const uint8_t pixel[4] = {255, 128, 0, 128};
    WriteContent("Tests/orange.png", EncodePngImage(pixel, 1, 1, PngEncoding{}));
    // Both files hold the same pixel, so a difference on screen can come only from how the loader
    // treats the bracketed part of the name: without it the colour is multiplied by alpha on
    // loading, with it the colour stays as stored.
    WriteContent("Tests/orange[nonpremul].png", EncodePngImage(pixel, 1, 1, PngEncoding{}));
    const Texture premultiplied = Texture::FromPhysical(LoadPhysicalTexture(kNearest, "Tests/orange", 1.0f));
    const Texture stored = Texture::FromPhysical(LoadPhysicalTexture(kNearest, "Tests/orange[nonpremul]", 1.0f));
    BeginFrame(32, 32, 32);
    quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
    // A single texel scaled by 100 fills 100 to 200 on both axes, and the sample at 150 is its
    // middle.
    quads->AddRotatedScaled(premultiplied, fpVector2(100, 100), fpRect(0, 0, 1, 1), PackedColor::White(),
                            PackedColor::White(), 0.0f, fpVector2(0, 0), fpVector2(100, 100), 0, 0.0f);
    quads->AddRotatedScaled(stored, fpVector2(300, 100), fpRect(0, 0, 1, 1), PackedColor::White(), PackedColor::White(),
                            0.0f, fpVector2(0, 0), fpVector2(100, 100), 0, 0.0f);
    quads->Flush();
    // (128, 64, 0, 128) + (32, 32, 32) x (1 - 128/255)
    ExpectNear(PixelAt(150, 150), {144, 80, 16}, 2, "premultiplied");
    // The stored colour added whole: 255 + 16 saturates.
    ExpectNear(PixelAt(350, 150), {255, 144, 16}, 2, "nonpremul");
}

TEST_F(PixelsTest, FilledCircleIsGreenAtItsCentreAndBackgroundOutside)
{
    BeginFrame(0, 0, 0);
    primitives->Begin(ToNumber(BlendMode::Alpha), Matrix4::Identity());
    primitives->AddFilledCircle(fpVector3(960, 540, 100), PackedColor(0, 255, 0, 255));
    primitives->Flush();
    // The circle is given in design units but probed in window pixels, so that the margins at the
    // rim are whole pixels. At a scale of two thirds the centre is (640, 360) and the rim is 66
    // pixels out, cut down from 66.67.
    const ScreenView& view = GetScreenViews()[0];
    const int centreX = static_cast<int>(960 * view.scale);
    const int centreY = static_cast<int>(540 * view.scale);
    const int rim = static_cast<int>(100 * view.scale);
    ExpectNear(Pixel(centreX, centreY), kGreen, 2, "centre");
    ExpectNear(Pixel(centreX + rim - 3, centreY), kGreen, 2, "inside the rim");
    // Four directions, so a circle stretched along one axis fails as well: with a rim of 66 the
    // probes sit 74 pixels from the centre.
    for (const auto& [dx, dy] : {std::pair{rim + 8, 0}, {-rim - 8, 0}, {0, rim + 8}, {0, -rim - 8}})
        ExpectNear(Pixel(centreX + dx, centreY + dy), {0, 0, 0}, 2, "8 px out");
    EXPECT_EQ(primitives->drawCount, 1u);
}

TEST_F(PixelsTest, PrimitiveUnderARotatedModelViewLandsWhereTheMatricesPutIt)
{
    BeginFrame(0, 0, 0);
    const float angle = kPixelsPi / 6.0f;
    // The matrix given to Begin applies to the shapes added after it. The 20 x 20 square is
    // centred on (600, 0), half of it above the screen, and the turn takes its centre to about
    // (519.6, 300). As y grows downwards, a positive angle moves it down into view.
    primitives->Begin(ToNumber(BlendMode::Alpha), Matrix4::RotationZ(angle));
    primitives->AddFilledRect(fpRect(590, -10, 20, 20), PackedColor(255, 255, 255, 255));
    primitives->Flush();
    // Local (600, 0) turned by 30 degrees about the origin.
    ExpectNear(PixelAt(600 * std::cos(angle), 600 * std::sin(angle)), kWhite, 2, "turned");
    // Unturned it would be here; turned the other way, above the screen.
    ExpectNear(PixelAt(600, 5), {0, 0, 0}, 2, "where it would be unturned");
}

TEST_F(PixelsTest, RenderTargetClearedMagentaDrawsBackMagenta)
{
    std::unique_ptr<RenderTarget> target = RenderTarget::Create(0, kNearest, 256, 256);
    EXPECT_EQ(target->status, static_cast<uint32_t>(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(target->GetSize(), iVector2(256, 256));
    // The clear has to come after Bind and before BeginFrame: it is meant for the target, while
    // the quads drawn after BeginFrame go to the frame that PixelAt reads.
    target->Bind(true);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // GL returns x, y, width and height, so index 2 is the width. Binding the target has to bring
    // its own viewport along, or the window's would stay in force.
    EXPECT_EQ(viewport[2], 256);
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    BeginFrame(0, 0, 0);
    quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
    // Drawn at its own size the target covers 600 to 856 across and 300 to 556 down, so (728, 428)
    // is the middle.
    quads->AddWhite(target->GetTexture(), fpVector2(600, 300));
    quads->Flush();
    ExpectNear(PixelAt(728, 428), {255, 0, 255}, 2, "target");
    ExpectNear(PixelAt(590, 300), {0, 0, 0}, 2, "beside");
}

TEST_F(PixelsTest, TargetsAndTexturesOfEitherTexelOrderHoldAndDrawTheSameColours)
{
    // Orange tells red from blue, so a swapped pair of channels shows.
    const Rgb orange{255, 128, 0};
    const uint8_t redFirst[4] = {255, 128, 0, 255};
    // The same orange as above with the first and third bytes exchanged. Passed together with its
    // matching order, either array has to give the same colour on screen.
    const uint8_t blueFirst[4] = {0, 128, 255, 255};
    for (const TexelOrder order : {TexelOrder::RedFirst, TexelOrder::BlueFirst}) {
        const std::string what = order == TexelOrder::BlueFirst ? "blue first" : "red first";
        std::unique_ptr<RenderTarget> target = RenderTarget::Create(0, kNearest, 64, 64, order);
        ASSERT_EQ(target->status, static_cast<uint32_t>(GL_FRAMEBUFFER_COMPLETE)) << what;
        target->Bind(true);
        // Dividing by 255 makes the clear value land on the byte 128 that the expected colour
        // holds.
        glClearColor(1.0f, 128.0f / 255.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        uint8_t read[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Reads from the target itself, so it must run before BeginFrame. GL hands the channels
        // back as red, green, blue whatever order the target stores, which is why one expected
        // colour serves both passes.
        glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, read);
        ExpectNear({read[0], read[1], read[2]}, orange, 1, what + ": read back");

        const std::shared_ptr<DynamicTexture> texture = DynamicTexture::Create(
            0, iVector2(1, 1), kNearest, order == TexelOrder::BlueFirst ? blueFirst : redFirst, order);
        BeginFrame(0, 0, 0);
        quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
        quads->AddWhite(target->GetTexture(), fpVector2(600, 300));
        // One texel scaled by 64 covers 800 to 864 across, clear of the target drawn at 600 to
        // 664.
        quads->AddScaled(Texture::FromPhysical(texture), fpVector2(64, 64), fpVector2(800, 300), PackedColor::White(),
                         fpVector2(0, 0));
        quads->Flush();
        ExpectNear(PixelAt(632, 332), orange, 2, what + ": target drawn back");
        ExpectNear(PixelAt(832, 332), orange, 2, what + ": texture from pixels");
    }
}

TEST_F(PixelsTest, HalfWayFadeOutOverWhiteIsMidGrey)
{
    BeginFrame(255, 255, 255);
    RenderContext context;
    context.viewIndex = 0;
    context.primitiveBatch = primitives.get();
    ScreenFade fade;
    fade.duration = 0.25f;
    // Half of the duration leaves the black veil at half strength: 255 x 0.5 is 127.5, within the
    // tolerance of 128.
    fade.elapsed = 0.125f;
    fade.toColor = 0;
    ScreenFade::Draw(fade, context);
    ExpectNear(Pixel(640, 360), {128, 128, 128}, 2, "centre");
    ExpectNear(Pixel(1, 1), {128, 128, 128}, 2, "corner: the veil covers the visible area");

    fade.viewIndex = 1; // another view's fade draws nothing here
    // At the start of a fade out the veil is at its strongest, so drawing it for the wrong view
    // would turn the grey black and fail the last check.
    fade.elapsed = 0.0f;
    ScreenFade::Draw(fade, context);
    fade.viewIndex = -1;
    fade.elapsed = 0.25f; // faded out completely: nothing
    ScreenFade::Draw(fade, context);
    ExpectNear(Pixel(640, 360), {128, 128, 128}, 2, "unchanged");
}

TEST_F(PixelsTest, TheQuadPastTheCapacityIsNotDrawn)
{
    const uint8_t white[4] = {255, 255, 255, 255};
    WriteContent("Tests/white.png", EncodePngImage(white, 1, 1, PngEncoding{}));
    const Texture texture = Texture::FromPhysical(LoadPhysicalTexture(kNearest, "Tests/white", 1.0f));
    BeginFrame(0, 0, 0);
    quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
    // Filler quads of one unit in the corner, there only to use up the batch. The two blocks added
    // afterwards are large enough to sample and far from the corner.
    for (int i = 0; i < 2046; ++i)
        quads->AddRotatedScaled(texture, fpVector2(0, 0), fpRect(0, 0, 1, 1), PackedColor::White(),
                                PackedColor::White(), 0.0f, fpVector2(0, 0), fpVector2(1, 1), 0, 0.0f);
    auto addBlock = [&](float x) {
        quads->AddRotatedScaled(texture, fpVector2(x, 600), fpRect(0, 0, 1, 1), PackedColor::White(),
                                PackedColor::White(), 0.0f, fpVector2(0, 0), fpVector2(60, 60), 0, 0.0f);
    };
    addBlock(300); // the 2047th
    addBlock(900); // the 2048th
    quads->Flush();
    ExpectNear(PixelAt(330, 630), kWhite, 0, "2047th");
    ExpectNear(PixelAt(930, 630), {0, 0, 0}, 0, "2048th");
    GLint size = 0;
    // Any buffer can be bound to GL_ARRAY_BUFFER for a query, and doing it there leaves the
    // element array binding alone.
    glBindBuffer(GL_ARRAY_BUFFER, quads->indexBuffer);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // 2048 quads x 6 indices x 2 bytes: the buffer has room for one quad more than the batch
    // draws.
    EXPECT_EQ(size, 24576);
}

TEST_F(PixelsTest, TextureRunsIssueOneDrawEach)
{
    const Texture a = Texture::FromPhysical(Quadrants());
    const Texture b = Texture::FromPhysical(Quadrants());
    ASSERT_NE(a.physical->glName, b.physical->glName);
    BeginFrame(0, 0, 0);
    quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
    // The last quad uses the first texture again but can't join the first run, because the quads
    // must keep their order. That makes runs of 2, 1 and 1 quads, and three draws.
    for (const Texture* t : {&a, &a, &b, &a})
        quads->AddWhite(*t, fpVector2(0, 0));
    quads->Flush();
    EXPECT_EQ(quads->lastFlushDraws, (std::vector<uint32_t>{2, 1, 1}));
    EXPECT_EQ(quads->drawCount, 3u);
}

TEST_F(PixelsTest, ScreenViewBindSetsTheViewportFromTheBottom)
{
    ScreenView view;
    view.windowWidth = 1280;
    view.windowHeight = 800;
    view.width = 1280;
    view.height = 720;
    ScreenView::Bind(view);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // GL measures the viewport from the bottom of the window, so a view 720 high at the top of a
    // window 800 high starts at 800 - 720 = 80.
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 80, 1280, 720}));
    // Starts at -1 so that a query which writes nothing can't pass for framebuffer 0, the window's
    // own.
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(framebuffer, 0);
    EXPECT_FALSE(FramebufferUsesExt()); // llvmpipe has GL_ARB_framebuffer_object
}

} // namespace
} // namespace qrn::gltest
