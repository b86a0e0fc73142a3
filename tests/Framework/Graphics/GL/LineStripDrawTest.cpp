/*
 * Draws line strips and textured rectangles in plain red over a dark blue frame and probes single
 * pixels inside and outside the expected shapes. Both tests use the same small white texture, so
 * the vertex colour reaches the window unchanged, and compare without tolerance. The first draws
 * through the fixture's batch, the second through a tiny batch of its own that it overfills.
 */
#include <limits>
#include <vector>

#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/LineStrip.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"

namespace qrn::gltest {
namespace {

const TextureSampling kStripSampling{0, 0, 0, 0, 0.0f, std::numeric_limits<float>::infinity()};
// Must match the colour given to BeginFrame; being neither black nor red, it tells an untouched
// pixel from a wrongly drawn one.
const Rgb kStripBackground{0, 0, 64};
const Rgb kStripRed{255, 0, 0};

class LineStripDrawTest : public GLTest
{
protected:
    Texture White()
    {
        const std::vector<uint8_t> white(4 * 4 * 4, 255);
        return Texture::FromPhysical(DynamicTexture::Create(0, iVector2(4, 4), kStripSampling, white.data()));
    }
};

TEST_F(LineStripDrawTest, AStripColoursItsBandAndCapsOnly)
{
    const Texture texture = White();
    BeginFrame(0, 0, 64);
    quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
    // The 10 is the distance to each side of the line, and the caps are square, as the probes near
    // the corners show.
    DrawLineStrip(*quads, texture, {{100, 180, PackedColor::Red()}, {300, 180, PackedColor::Red()}}, 10.0f, 0.0f);
    quads->Flush();
    struct Probe
    {
        float x, y;
        Rgb expected;
        const char* what;
    };
    // The band covers x 90 to 310 (caps of 10 at each end) and y 170 to 190.
    const Probe probes[] = {
        {200, 180, kStripRed, "middle"},
        {93, 173, kStripRed, "start cap"},
        {307, 187, kStripRed, "end cap"},
        {200, 172, kStripRed, "upper edge"},
        {200, 188, kStripRed, "lower edge"},
        {85, 180, kStripBackground, "before the start"},
        {315, 180, kStripBackground, "past the end"},
        {200, 165, kStripBackground, "above"},
        {200, 195, kStripBackground, "below"},
    };
    for (const Probe& p : probes)
        ExpectNear(PixelAt(p.x, p.y), p.expected, 0, p.what);
}

TEST_F(LineStripDrawTest, TexturedRectsAreDrawnAndTheOneOverTheCapacityIsNot)
{
    QuadBatch batch(2);
    // The fixture sets the projection only on its own batches, so this one needs a copy.
    batch.viewProjection = quads->viewProjection;
    const Texture texture = White();
    BeginFrame(0, 0, 64);
    batch.Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
    // With room for two, the rectangle at x = 500 is the one left out.
    for (float x : {100.0f, 300.0f, 500.0f})
        batch.AddTexturedRect(fpRect(x, 100, 100, 100), texture.physical, fpRect(0, 0, 4, 4), PackedColor::Red(), 0.0f);
    batch.Flush();
    ExpectNear(PixelAt(150, 150), kStripRed, 0, "first");
    ExpectNear(PixelAt(350, 150), kStripRed, 0, "second");
    ExpectNear(PixelAt(550, 150), kStripBackground, 0, "past the capacity");
}

} // namespace
} // namespace qrn::gltest
