/*
 * Draws with each blend mode and reads pixels back, then checks the OpenGL state that
 * ApplyBlendMode and a light overlay flush leave behind. The state belongs to the context and
 * carries over from call to call, so the order of calls within a test matters. GLEW's header comes
 * first because it must precede other OpenGL headers.
 */
#include <GL/glew.h>

#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/LightOverlayBatch.h"
#include "Framework/Code/Common/Graphics/ShaderEffects.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"

namespace qrn::gltest {
namespace {

class BlendModesTest : public GLTest
{};

// Source (60, 40, 20, 128), premultiplied as every colour is, over (100, 150, 200).
TEST_F(BlendModesTest, EveryModeOverAKnownBackground)
{
    struct Case
    {
        int32_t mode;
        Rgb expected;
    };
    // Worked for red, with alpha 128/255, about 0.5: mode 1 gives 60 + 100 * 0.498 = 110, mode 5
    // gives 60 * 0.502 + 100 * 0.498 = 80, and mode 7 gives 60 * 100 / 255 = 24.
    const Case cases[] = {
        {0, {60, 40, 20}},     // opaque
        {1, {110, 115, 120}},  // one, one minus source alpha
        {2, {160, 190, 220}},  // additive
        {3, {160, 190, 220}},  // additive, premultiplied
        {4, {40, 110, 180}},   // destination minus source
        {5, {80, 95, 110}},    // source alpha, one minus source alpha
        {6, {110, 115, 120}},  // premultiplied
        {7, {24, 24, 16}},     // times the destination
        {8, {47, 47, 31}},     // twice the product
        {9, {100, 150, 200}},  // maximum
        {10, {100, 150, 200}}, // maximum on alpha only: colour kept
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh background, or the modes would blend over each other's
        // results.
        BeginFrame(100, 150, 200);
        primitives->Begin(c.mode, Matrix4::Identity());
        primitives->AddFilledRect(fpRect(0, 0, 1920, 1080), PackedColor(60, 40, 20, 128));
        primitives->Flush();
        // The tolerance of 1 allows for rounding, as in 109.8 for mode 1.
        ExpectNear(Pixel(640, 360), c.expected, 1, "mode " + std::to_string(c.mode));
    }
}

TEST_F(BlendModesTest, ModeTenLeavesOnlyAlphaWritableUntilTheNextMode)
{
    ApplyBlendMode(10);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(std::vector<int>(mask, mask + 4), (std::vector<int>{0, 0, 0, 1}));
    // The next mode has to open the colour channels again, or later drawing would change alpha
    // alone.
    ApplyBlendMode(1);
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(std::vector<int>(mask, mask + 4), (std::vector<int>{1, 1, 1, 1}));
    GLint equation = 0;
    // Sets an equation other than add, so that the unknown mode below has something to reset.
    ApplyBlendMode(4);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
    EXPECT_EQ(equation, GL_FUNC_REVERSE_SUBTRACT);
    ApplyBlendMode(42); // unknown: blending on, add equation, the function as it was
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
    EXPECT_EQ(equation, GL_FUNC_ADD);
    GLint source = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    EXPECT_EQ(source, GL_ONE);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(BlendModesTest, LightOverlayDepthModeOneRestoresTheDepthTestAfterwards)
{
    // One white pixel of four bytes, enough for a 1 by 1 texture.
    const std::vector<uint8_t> white(4, 255);
    const Texture texture =
        Texture::FromPhysical(DynamicTexture::Create(0, iVector2(1, 1), TextureSampling{}, white.data()));
    LightOverlayBatch batch;
    batch.viewProjection = quads->viewProjection;
    batch.depthMode = 1;
    BeginFrame(0, 0, 0);
    batch.AddWhite(texture, fpVector2(0, 0));
    batch.Flush();
    // Read after Flush, so these values are what the batch leaves for the next drawing.
    GLint function = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &function);
    EXPECT_EQ(function, GL_LEQUAL);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(batch.lastFlushDraws, (std::vector<uint32_t>{1}));
    EXPECT_EQ(batch.effect, static_cast<LightOverlayEffectBase*>(batch.defaultEffect.get()));
}

} // namespace
} // namespace qrn::gltest
