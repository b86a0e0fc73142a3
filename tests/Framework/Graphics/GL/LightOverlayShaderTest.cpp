// The plain light overlay in a real window: a texel's colour times (the table row's ambient plus
// the light map times the row's light factor), the row picked by the second colour's alpha and the
// column by the vertex depth, and the vertex moved by the offset of the slot in the second colour's red.
#include <GL/glew.h>

#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Graphics/LightOverlayBatch.h"
#include "Framework/Code/Common/Graphics/ShaderEffects.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"

namespace qrn::gltest {
namespace light_overlay_shader_test {

constexpr int kLutWidth = 256;
constexpr int kLutHeight = 64;

class LightOverlayShaderTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        // Row 0: full ambient, no light. Row 1: half ambient. Row 2: no ambient, all light.
        // Row 3: columns from depth 0 to 150 white ambient, deeper black.
        std::vector<uint8_t> lut(static_cast<size_t>(kLutWidth) * kLutHeight * 4, 0);
        const auto set = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
            uint8_t* p = &lut[(static_cast<size_t>(y) * kLutWidth + x) * 4];
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = a;
        };
        for (int x = 0; x < kLutWidth; ++x) {
            set(x, 0, 255, 255, 255, 0);
            set(x, 1, 128, 128, 128, 0);
            set(x, 2, 0, 0, 0, 255);
            const uint8_t v = x <= 128 ? 255 : 0;
            set(x, 3, v, v, v, 0);
        }
        TextureSampling nearest;
        nearest.filter = 0;
        lut_ = DynamicTexture::Create(0, iVector2(kLutWidth, kLutHeight), nearest, lut.data());
        light_ = FlatTexture(1, 1, 255, 128, 0, 255);
        tile_ = Texture::FromPhysical(FlatTexture(8, 8, 200, 100, 40, 255));
        batch_ = std::make_unique<LightOverlayBatch>();
        batch_->viewProjection = quads->viewProjection;
        LightOverlayEffect& effect = *batch_->defaultEffect;
        effect.lightSettingLut = lut_->glName;
        effect.overlayTexture = light_->glName;
        ASSERT_TRUE(effect.HasValidProgram());
    }
    void TearDown() override
    {
        batch_.reset();
        GLTest::TearDown();
    }

    // A 300 x 300 design-unit square at (x, y) and depth z, in the given row and slot.
    void DrawSquare(float x, float y, float z, uint8_t row, uint8_t slot)
    {
        batch_->color2Alpha = row;
        batch_->color2Red = slot;
        batch_->AddRotatedScaled(tile_, fpVector2(x, y), tile_.rect, PackedColor::White(), PackedColor(), 0.0f,
                                 fpVector2(0, 0), fpVector2(300.0f / 8.0f, 300.0f / 8.0f), 0, z);
        batch_->Flush();
    }

    std::shared_ptr<DynamicTexture> lut_;
    std::shared_ptr<DynamicTexture> light_;
    Texture tile_;
    std::unique_ptr<LightOverlayBatch> batch_;
};

TEST_F(LightOverlayShaderTest, TableRowsScaleTheTexelByAmbientAndLight)
{
    struct Case
    {
        uint8_t row;
        Rgb expected;
    };
    const Case cases[] = {
        {0, {200, 100, 40}}, // the texture's exact colours
        {1, {100, 50, 20}},  // half ambient, no light: halved
        {2, {200, 50, 0}},   // light map (255, 128, 0) only
    };
    for (const Case& c : cases) {
        BeginFrame(0, 0, 0);
        DrawSquare(300, 300, 0, c.row, 0);
        ExpectNear(PixelAt(450, 450), c.expected, 2, "row " + std::to_string(c.row));
        ExpectNear(PixelAt(800, 450), {0, 0, 0}, 0, "outside, row " + std::to_string(c.row));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(LightOverlayShaderTest, DepthPicksTheTableColumn)
{
    // Depth 100 reads column 85 (lit), depth 240 column 204 (dark); the orthographic view keeps
    // both squares where they are.
    BeginFrame(0, 0, 0);
    DrawSquare(300, 300, 100, 3, 0);
    DrawSquare(900, 300, 240, 3, 0);
    ExpectNear(PixelAt(450, 450), {200, 100, 40}, 2, "depth 100");
    ExpectNear(PixelAt(1050, 450), {0, 0, 0}, 2, "depth 240");
}

TEST_F(LightOverlayShaderTest, TheSlotsOffsetMovesTheVertices)
{
    LightOverlayEffect& effect = *batch_->defaultEffect;
    for (float& v : effect.offsets)
        v = 0.0f;
    effect.offsets[2 * 4] = 600.0f; // slot 2 moves 600 right and 300 down
    effect.offsets[2 * 4 + 1] = 300.0f;
    effect.offsets[1 * 4] = -5000.0f; // slot 1 is elsewhere: not used here
    BeginFrame(0, 0, 0);
    DrawSquare(300, 300, 0, 0, 2);
    ExpectNear(PixelAt(450, 450), {0, 0, 0}, 0, "where it was built");
    ExpectNear(PixelAt(1050, 750), {200, 100, 40}, 2, "moved by slot 2");
    BeginFrame(0, 0, 0);
    DrawSquare(300, 300, 0, 0, 0);
    ExpectNear(PixelAt(450, 450), {200, 100, 40}, 2, "slot 0 stays");
    for (float& v : effect.offsets)
        v = 0.0f;
}

} // namespace light_overlay_shader_test
} // namespace qrn::gltest
