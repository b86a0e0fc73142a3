// Trail ribbons drawn for real through the light map's quad batch and read back: the band covers
// its width, the colour ramps up from the transparent ends, and a sharp bend hides what lies before it.
#include <limits>
#include <memory>
#include <vector>

#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Game/Definitions/Base/TrailDefinition.h"
#include "Game/Presentation/Visualizer/VisualRecords.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"

namespace qrn::gltest {
namespace ribbon_draw_test {

const TextureSampling kNearest{0, 0, 0, 0, 0.0f, std::numeric_limits<float>::infinity()};

class RibbonDrawTest : public GLTest
{
protected:
    // A white trail 40 units to each side, in the steady middle of its life.
    void Draw(const std::vector<fpVector2>& at)
    {
        const std::vector<std::uint8_t> white(4 * 4 * 4, 255);
        definition_.Color = Color4{1.0f, 1.0f, 1.0f, 1.0f};
        definition_.LifeTime = 3.0f;
        VisualTrail trail;
        trail.definition = &definition_;
        trail.texture = Texture::FromPhysical(DynamicTexture::Create(0, iVector2(4, 4), kNearest, white.data()));
        for (const fpVector2& p : at) {
            TrailPoint point;
            point.x = p.x;
            point.y = p.y;
            point.age = 1.5f;
            point.width = 40.0f;
            trail.points.push_back(point);
        }
        BeginFrame(0, 0, 0);
        quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
        trail.DrawLightRibbon(*quads);
        quads->Flush();
    }

    struct Probe
    {
        float x, y;
        int grey;
        const char* what;
    };
    void Check(const std::vector<Probe>& probes)
    {
        for (const Probe& p : probes)
            ExpectNear(PixelAt(p.x, p.y), Rgb{p.grey, p.grey, p.grey}, 3, p.what);
    }

    TrailDefinition definition_;
};

TEST_F(RibbonDrawTest, StraightTrailRampsUpToItsMiddlePointAndDownAgain)
{
    Draw({{200, 500}, {600, 500}, {1000, 500}});
    Check({
        {600, 500, 255, "the middle point"},
        {600, 530, 255, "the middle point, near the lower edge"},
        {400, 470, 127, "halfway up, above the line"},
        {400, 530, 127, "halfway up, below the line"},
        {800, 500, 127, "halfway down"},
        {600, 550, 0, "below the band"},
        {600, 450, 0, "above the band"},
        {1050, 500, 0, "past the end"},
    });
}

TEST_F(RibbonDrawTest, SharpBendShowsOnlyThePartAfterIt)
{
    // Right, then straight down from the corner at (600, 500).
    Draw({{200, 500}, {600, 500}, {600, 900}, {600, 1000}});
    Check({
        {400, 500, 0, "before the corner"},
        {590, 500, 0, "at the corner"},
        {600, 800, 191, "three quarters of the way to the lit point"},
        {630, 900, 255, "the lit point"},
        {600, 950, 127, "halfway to the end"},
        {680, 800, 0, "beside the band"},
    });
}

} // namespace ribbon_draw_test
} // namespace qrn::gltest
