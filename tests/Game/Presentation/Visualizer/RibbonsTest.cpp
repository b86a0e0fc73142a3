// Trail and beam ribbons read back from the batches' quad arrays, and the aim's sight lines and
// blast circles, all without a window: the batches keep their quads and counters without GL.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Graphics/LightOverlayBatch.h"
#include "Framework/Code/Common/Graphics/LineStrip.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Game/Definitions/Base/TrailDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Presentation/Visualizer/Ribbons.h"
#include "Game/World/Actor.h"
#include "Game/World/Projectile.h"
#include "tests/Game/Presentation/Visualizer/VisualizerStepSupport.h"

namespace qrn {
namespace ribbons_test {

// Reads trail ribbons, beams and sight lines back as plain data and checks their geometry, colours
// and limits. A ribbon or beam is written to a batch as quads whose vertices 0 and 1 are the
// starting edge and 2 and 3 the ending edge, so neighbouring quads repeat an edge. The tests look
// at the batch's count, runs and vertices, and at its flush counters once a full batch was drawn.
// Sight lines go in two steps: building the points says whether the line was cut, and collecting
// the blast circles takes that answer.
std::shared_ptr<PhysicalTexture> MakeTexture(const std::string& name, float width, float height)
{
    auto t = std::make_shared<PhysicalTexture>();
    t->name = name;
    t->width = width;
    t->height = height;
    t->textureWidth = static_cast<std::int32_t>(width);
    t->textureHeight = static_cast<std::int32_t>(height);
    t->uScale = 1.0f / width;
    t->vScale = 1.0f / height;
    return t;
}

std::uint8_t Alpha(std::uint32_t color)
{
    return PackedColor(color).a();
}

// Bytes of alpha * 255, truncated: the packed colours' rule.
std::uint8_t AlphaByte(float alpha)
{
    // The cast drops the fraction: 0.82 gives 209.1 and so 209, and 0.2875 gives 73.3 and so 73.
    // Expected values go through the same cast so that they can be compared exactly.
    return static_cast<std::uint8_t>(alpha * 255.0f);
}

// A trail along the points, every point 4 units to each side, u its x / 10.
struct TrailCase
{
    // Declared before the trail that points at it. The pointer leads into this very object, so a
    // copied case would still refer to the original's definition.
    TrailDefinition definition;
    VisualTrail trail;
    std::shared_ptr<PhysicalTexture> texture = MakeTexture("trail", 32.0f, 16.0f);

    // Every point gets the same age, so the fade is equal along the whole trail and differences in
    // alpha come from the ends and corners alone. With these times the fade is full from age 1 to
    // 2, which is why most cases use 1.5.
    TrailCase(const std::vector<fpVector2>& at, float age)
    {
        definition.Color = Color4{1.0f, 0.5f, 0.25f, 0.8f};
        definition.LifeTime = 3.0f;
        definition.FadeInTime = 1.0f;
        definition.FadeOutTime = 1.0f;
        trail.definition = &definition;
        trail.environment = 3;
        // The middle band of the picture: v from 4 / 16 to 12 / 16.
        trail.texture = Texture::FromPhysical(texture);
        trail.texture.rect = fpRect(0.0f, 4.0f, 32.0f, 8.0f);
        for (const fpVector2& p : at) {
            TrailPoint point;
            point.x = p.x;
            point.y = p.y;
            point.age = age;
            point.width = 4.0f;
            // Ten units make one step of u, so the points at x = 0, 10 and 20 are expected at u =
            // 0, 1 and 2.
            point.u = p.x / 10.0f;
            trail.points.push_back(point);
        }
    }
};

template <class Vertex>
void ExpectEdge(const Vertex& first, const Vertex& second, fpVector2 point, fpVector2 direction, float u,
                const char* what)
{
    // The two vertices lie 4 units to either side of the point, at right angles to the direction.
    // For direction (1, 0) at (10, 0) the first is at (10, -4) and the second at (10, 4); swapping
    // them would turn the picture's v over.
    EXPECT_NEAR(first.x, point.x + direction.y * 4.0f, 1e-4f) << what;
    EXPECT_NEAR(first.y, point.y - direction.x * 4.0f, 1e-4f) << what;
    EXPECT_NEAR(second.x, point.x - direction.y * 4.0f, 1e-4f) << what;
    EXPECT_NEAR(second.y, point.y + direction.x * 4.0f, 1e-4f) << what;
    EXPECT_FLOAT_EQ(first.u, u) << what;
    EXPECT_FLOAT_EQ(second.u, u) << what;
    EXPECT_FLOAT_EQ(first.v, 0.25f) << what;
    EXPECT_FLOAT_EQ(second.v, 0.75f) << what;
    EXPECT_EQ(first.z, 0.0f) << what;
}

// The straight three-point trail in either batch: transparent ends, the middle at Color alpha
// times the fade of the middle point's age.
template <class Batch>
void CheckStraightTrail(Batch& batch, void (VisualTrail::*draw)(Batch&) const, const char* what)
{
    // Age 0.5 is halfway through the one-second fade-in.
    TrailCase c({{0.0f, 0.0f}, {10.0f, 0.0f}, {20.0f, 0.0f}}, 0.5f);
    (c.trail.*draw)(batch);
    // Three points make two quads, one per stretch, and both belong to a single run because the
    // texture doesn't change.
    ASSERT_EQ(batch.count, 2u) << what;
    ASSERT_EQ(batch.runs.size(), 1u) << what;
    EXPECT_EQ(batch.runs[0].texture, c.texture.get()) << what;
    const auto& first = batch.vertices[0];
    const auto& second = batch.vertices[1];
    ExpectEdge(first.v[0], first.v[1], {0.0f, 0.0f}, {1.0f, 0.0f}, 0.0f, what);
    ExpectEdge(first.v[2], first.v[3], {10.0f, 0.0f}, {1.0f, 0.0f}, 1.0f, what);
    ExpectEdge(second.v[2], second.v[3], {20.0f, 0.0f}, {1.0f, 0.0f}, 2.0f, what);
    // The middle edge is shared by both quads.
    EXPECT_EQ(second.v[0].x, first.v[2].x) << what;
    EXPECT_EQ(second.v[1].y, first.v[3].y) << what;
    // 0.8 x 0.5 = 0.4, which packs to 102; green is half of that, 51.
    const std::uint8_t middle = AlphaByte(0.8f * 0.5f);
    for (int i : {2, 3}) {
        EXPECT_EQ(Alpha(first.v[i].color), middle) << what;
        // Premultiplied: red 1 x alpha, green 0.5 x alpha.
        EXPECT_EQ(PackedColor(first.v[i].color).r(), middle) << what;
        EXPECT_EQ(PackedColor(first.v[i].color).g(), AlphaByte(0.5f * 0.8f * 0.5f)) << what;
        // The vertices two places back are the first quad's starting edge, the transparent
        // beginning of the trail. The second quad's ending edge is the other end, where the whole
        // colour is zero and not just its alpha.
        EXPECT_EQ(Alpha(first.v[i - 2].color), 0) << what;
        EXPECT_EQ(second.v[i].color, 0u) << what;
    }
}

TEST(TrailRibbonTest, StraightTrailFadesOutAtBothEndsInEitherBatch)
{
    LightOverlayBatch overlay;
    CheckStraightTrail(overlay, &VisualTrail::DrawRibbon, "light overlay");
    QuadBatch quads(2047);
    CheckStraightTrail(quads, &VisualTrail::DrawLightRibbon, "quad batch");
}

TEST(TrailRibbonTest, TheWorldPassRibbonCarriesTheEnvironmentAsSecondColour)
{
    LightOverlayBatch batch;
    // Stale bytes in the slots must not leak into the ribbon.
    for (Quad<LightOverlayVertex>& quad : batch.vertices)
        for (LightOverlayVertex& v : quad.v)
            v.color2[0] = v.color2[1] = v.color2[2] = v.color2[3] = 0xAB;
    // Age 1.5 lies between the fade-in and the fade-out, so the ribbon has its full strength here.
    TrailCase c({{0.0f, 0.0f}, {10.0f, 0.0f}, {20.0f, 0.0f}}, 1.5f);
    c.trail.DrawRibbon(batch);
    ASSERT_EQ(batch.count, 2u);
    for (std::uint32_t q = 0; q < 2; ++q)
        for (const LightOverlayVertex& v : batch.vertices[q].v) {
            EXPECT_EQ(v.color2[0], 0);
            EXPECT_EQ(v.color2[1], 0);
            EXPECT_EQ(v.color2[2], 0);
            // The fourth byte is the environment set in TrailCase; the three before it must be
            // written as zero, or the 0xAB put there above would stay.
            EXPECT_EQ(v.color2[3], 3);
        }
}

TEST(TrailRibbonTest, TooFewPointsOrNoPictureDrawNothing)
{
    LightOverlayBatch batch;
    // Both ends of a ribbon are transparent, so with two points there would be no visible edge
    // between them. Three points are the least that draw.
    TrailCase two({{0.0f, 0.0f}, {10.0f, 0.0f}}, 1.5f);
    two.trail.DrawRibbon(batch);
    EXPECT_EQ(batch.count, 0u);
    TrailCase blank({{0.0f, 0.0f}, {10.0f, 0.0f}, {20.0f, 0.0f}}, 1.5f);
    blank.trail.texture = Texture();
    blank.trail.DrawRibbon(batch);
    EXPECT_EQ(batch.count, 0u);
}

// Bent square at its second point: the first stretch fades into the corner and the ribbon starts
// again from nothing along the second stretch.
TEST(TrailRibbonTest, SharpBendEndsTheRibbonAtTheCornerAndRestartsIt)
{
    LightOverlayBatch batch;
    TrailCase c({{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}, {10.0f, 20.0f}}, 1.5f);
    c.trail.DrawRibbon(batch);
    // Four points still make three quads: the corner adds no quad of its own, only two different
    // edges at the same point.
    ASSERT_EQ(batch.count, 3u);
    const auto& before = batch.vertices[0];
    const auto& after = batch.vertices[1];
    // The first quad runs from the trail's transparent start to the transparent corner, so none of
    // its four vertices shows, even though its points are at full fade.
    for (const LightOverlayVertex& v : before.v)
        EXPECT_EQ(Alpha(v.color), 0);
    // Ends at the corner across the first stretch, starts across the second.
    ExpectEdge(before.v[2], before.v[3], {10.0f, 0.0f}, {1.0f, 0.0f}, 1.0f, "corner end");
    ExpectEdge(after.v[0], after.v[1], {10.0f, 0.0f}, {0.0f, 1.0f}, 1.0f, "corner start");
    EXPECT_EQ(Alpha(after.v[0].color), 0);
    // The third point lies on a straight stretch, so the alpha is back to Color's 0.8, or 204, one
    // point after the corner.
    EXPECT_EQ(Alpha(after.v[2].color), AlphaByte(0.8f));
}

TEST(TrailRibbonTest, CornerDirectionsFollowTheBend)
{
    struct Case
    {
        const char* what;
        // The cosine of the angle between the two directions: 1 goes straight on, 0 is a right
        // angle and -1 turns back.
        float c;
        bool sharp;
        // The blend factor, which has a different meaning on each side of 0.71. Above it, k rises
        // from 0 to 1 at a straight line; in the sharp range it falls from 1 at 0.71 to 0 at 0.61
        // and stays there. So 0.66 gives (0.66 - 0.61) / 0.1 = 0.5.
        float k;
    };
    const Case cases[] = {
        {"straight", 1.0f, false, 1.0f},
        {"gentle", 0.9f, false, (0.9f - 0.71f) / 0.29f},
        {"at the smooth limit both branches meet", 0.71f, true, 1.0f},
        {"halfway", 0.66f, true, 0.5f},
        {"at the sharp limit", 0.61f, true, 0.0f},
        {"right angle", 0.0f, true, 0.0f},
        {"turning back", -1.0f, true, 0.0f},
    };
    const fpVector2 a(1.0f, 0.0f);
    for (const Case& c : cases) {
        // A unit vector whose dot product with a is exactly c.c. The max keeps a rounding error
        // from putting a negative number under the root.
        const fpVector2 b(c.c, std::sqrt(std::max(0.0f, 1.0f - c.c * c.c)));
        const RibbonCorner corner = RibbonCornerAt(a, b);
        EXPECT_EQ(corner.sharp, c.sharp) << c.what;
        EXPECT_NEAR(corner.k, c.k, 1e-4f) << c.what;
        // A smooth corner has one direction, halfway between the segments. A sharp one has two,
        // each its own segment plus k times the other. At k = 1 both equal the halfway direction,
        // so nothing jumps at 0.71; at k = 0 each is its own segment, which also keeps a full turn
        // back from normalizing a + b = 0.
        const fpVector2 before = c.sharp ? (a + b * c.k).Normalized() : (a + b).Normalized();
        const fpVector2 after = c.sharp ? (a * c.k + b).Normalized() : before;
        EXPECT_NEAR(corner.before.x, before.x, 1e-3f) << c.what;
        EXPECT_NEAR(corner.before.y, before.y, 1e-3f) << c.what;
        EXPECT_NEAR(corner.after.x, after.x, 1e-3f) << c.what;
        EXPECT_NEAR(corner.after.y, after.y, 1e-3f) << c.what;
    }
    // Up to the sharp limit the two ends lie along the segments themselves.
    const RibbonCorner square = RibbonCornerAt(a, fpVector2(0.0f, 1.0f));
    EXPECT_EQ(square.before, a);
    EXPECT_EQ(square.after, fpVector2(0.0f, 1.0f));
    // Coinciding points give zero directions, not a failure.
    const RibbonCorner still = RibbonCornerAt(fpVector2(), fpVector2());
    EXPECT_EQ(still.before, fpVector2());
}

TEST(TrailRibbonTest, FadeRampsInAndOutUnclamped)
{
    TrailDefinition d;
    d.LifeTime = 3.0f;
    d.FadeInTime = 1.0f;
    d.FadeOutTime = 0.5f;
    struct Case
    {
        float age;
        float fade;
    };
    // The fade-out starts at 3 - 0.5 = 2.5, so age 2.75 gives (3 - 2.75) / 0.5 = 0.5. Past the
    // lifetime the same slope goes on: 3.5 gives -1, so whoever uses the fade has to expect values
    // below zero.
    const Case cases[] = {{0.0f, 0.0f},  {0.25f, 0.25f}, {1.0f, 1.0f}, {2.5f, 1.0f},
                          {2.75f, 0.5f}, {3.0f, 0.0f},   {3.5f, -1.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TrailFade(d, c.age), c.fade) << "age " << c.age;
}

// A batch one slot short of full draws what it holds when the ribbon needs more, and the rest of
// the ribbon lands in the emptied batch.
TEST(TrailRibbonTest, FullBatchIsDrawnAndTheRibbonGoesOn)
{
    LightOverlayBatch batch;
    auto filler = MakeTexture("filler", 8.0f, 8.0f);
    batch.active = true;
    // Leaves exactly one free slot. The ribbon's first quad takes it, and the second finds the
    // batch full.
    for (std::uint32_t i = 0; i + 1 < batch.capacity; ++i)
        batch.NextQuad(filler.get());
    const std::uint64_t flushes = batch.flushCount;
    TrailCase c({{0.0f, 0.0f}, {10.0f, 0.0f}, {20.0f, 0.0f}, {30.0f, 0.0f}}, 1.5f);
    c.trail.DrawRibbon(batch);
    EXPECT_EQ(batch.flushCount, flushes + 1);
    // The flush drew the fillers and the ribbon's first quad together, so its draws add up to the
    // whole capacity.
    EXPECT_EQ(std::accumulate(batch.lastFlushDraws.begin(), batch.lastFlushDraws.end(), 0u), batch.capacity);
    // The ribbon has three quads and one went out with the flush. The second must begin with its
    // own copy of the edge at x = 10, since the quad that ended there has already been drawn.
    ASSERT_EQ(batch.count, 2u);
    EXPECT_TRUE(batch.active);
    // The emptied batch holds the second and third quads, under the trail's texture.
    ExpectEdge(batch.vertices[0].v[0], batch.vertices[0].v[1], {10.0f, 0.0f}, {1.0f, 0.0f}, 1.0f, "second");
    ExpectEdge(batch.vertices[1].v[2], batch.vertices[1].v[3], {30.0f, 0.0f}, {1.0f, 0.0f}, 3.0f, "third");
    ASSERT_EQ(batch.runs.size(), 1u);
    EXPECT_EQ(batch.runs[0].texture, c.texture.get());
}

class BeamTest : public test::HeadlessVisualizer
{
protected:
    BeamTest()
    {
        // Has to come before the loop below, because Batch() dereferences this pointer.
        visualizer->lightBatch = std::make_unique<LightOverlayBatch>();
        // 64 wide, 32 high: edges 16 to each side, u one repeat per 64 units.
        visualizer->beamTexture = Texture::FromPhysical(texture_);
        for (Quad<LightOverlayVertex>& quad : Batch().vertices)
            for (LightOverlayVertex& v : quad.v)
                v.color2[0] = v.color2[1] = v.color2[2] = v.color2[3] = 0xAB;
    }
    LightOverlayBatch& Batch() { return *visualizer->lightBatch; }
    // Beams run level to the right from (100, 50), so a vertex's x is 100 plus its distance along
    // the beam and its y is 50 plus or minus 16.
    BeamVisual Beam(float length, float age, float fade)
    {
        BeamVisual beam;
        beam.from = fpVector2(100.0f, 50.0f);
        beam.to = fpVector2(100.0f + length, 50.0f);
        beam.age = age;
        beam.fade = fade;
        return beam;
    }

    // Members get their initial values before the constructor's body runs, so the texture is there
    // when the body uses it, though it is declared last.
    std::shared_ptr<PhysicalTexture> texture_ = MakeTexture("beam", 64.0f, 32.0f);
};

TEST_F(BeamTest, EdgesEverySixtyUnitsThinningTowardTheEnd)
{
    visualizer->DrawBeam(Beam(200.0f, 1.0f, 0.0f));
    ASSERT_EQ(Batch().count, 4u);
    // (1 - 0.6 L / 200), and the edge at 180 also by the last 32-unit stretch: 1 - 12 / 32.
    const float edges[4] = {60.0f, 120.0f, 180.0f, 200.0f};
    const std::uint8_t alphas[4] = {AlphaByte(0.82f), AlphaByte(0.64f), AlphaByte(0.46f * 0.625f), 0};
    EXPECT_EQ(Batch().vertices[0].v[0].color, 0u);
    for (int i = 0; i < 4; ++i) {
        const Quad<LightOverlayVertex>& q = Batch().vertices[i];
        EXPECT_NEAR(q.v[2].x, 100.0f + edges[i], 1e-3f) << i;
        EXPECT_NEAR(q.v[2].y, 50.0f - 16.0f, 1e-4f) << i;
        EXPECT_NEAR(q.v[3].y, 50.0f + 16.0f, 1e-4f) << i;
        // The texture scrolls back 25 texels per second of age.
        EXPECT_NEAR(q.v[2].u, (edges[i] - 25.0f) / 64.0f, 1e-5f) << i;
        EXPECT_EQ(Alpha(q.v[2].color), alphas[i]) << i;
        EXPECT_EQ(PackedColor(q.v[3].color).r(), alphas[i]) << i;
        for (const LightOverlayVertex& v : q.v)
            EXPECT_EQ(v.color2[0] | v.color2[1] | v.color2[2] | v.color2[3], 0) << i;
    }
}

TEST_F(BeamTest, StrengthFadesInWithAgeAndOutWithFade)
{
    struct Case
    {
        const char* what;
        float age;
        float fade;
        float strength;
    };
    // The strength grows over the first 0.75 seconds of age and falls over 0.15 seconds of fade:
    // 0.375 / 0.75 and 1 - 0.075 / 0.15 both give 0.5.
    const Case cases[] = {
        {"new", 0.0f, 0.0f, 0.0f},          {"fading in", 0.375f, 0.0f, 0.5f}, {"full", 2.0f, 0.0f, 1.0f},
        {"fading out", 2.0f, 0.075f, 0.5f}, {"gone", 2.0f, 0.15f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(BeamStrength(c.age, c.fade), c.strength, 1e-6f) << c.what;
        // Count and runs are emptied together, so each case writes from slot 0 and starts a run of
        // its own.
        Batch().count = 0;
        Batch().runs.clear();
        visualizer->DrawBeam(Beam(200.0f, c.age, c.fade));
        // Even at strength zero the beam writes its four quads; only their alpha goes to zero.
        ASSERT_EQ(Batch().count, 4u) << c.what;
        EXPECT_EQ(Alpha(Batch().vertices[0].v[2].color), AlphaByte(0.82f * c.strength)) << c.what;
    }
}

TEST_F(BeamTest, ShortOrPicturelessBeams)
{
    // Sixty units or less: one quad from end to end, both transparent.
    visualizer->DrawBeam(Beam(60.0f, 1.0f, 0.0f));
    ASSERT_EQ(Batch().count, 1u);
    EXPECT_NEAR(Batch().vertices[0].v[2].x, 160.0f, 1e-4f);
    EXPECT_EQ(Batch().vertices[0].v[2].color, 0u);

    Batch().count = 0;
    // At 100 a float can't hold a difference this small, so both ends come out equal and the beam
    // has no direction to draw along.
    visualizer->DrawBeam(Beam(0.000001f, 1.0f, 0.0f));
    EXPECT_EQ(Batch().count, 0u);
    visualizer->beamTexture = Texture();
    visualizer->DrawBeam(Beam(200.0f, 1.0f, 0.0f));
    EXPECT_EQ(Batch().count, 0u);
    // A picture without width would tile without end.
    visualizer->beamTexture = Texture::FromPhysical(texture_);
    visualizer->beamTexture.rect = fpRect();
    visualizer->DrawBeam(Beam(200.0f, 1.0f, 0.0f));
    EXPECT_EQ(Batch().count, 0u);
}

TEST_F(BeamTest, FullBatchIsDrawnAndTheBeamGoesOn)
{
    auto filler = MakeTexture("filler", 8.0f, 8.0f);
    Batch().active = true;
    // Leaves two free slots for a beam of four quads, so the flush comes in the middle of the
    // beam.
    for (std::uint32_t i = 0; i + 2 < Batch().capacity; ++i)
        Batch().NextQuad(filler.get());
    visualizer->DrawBeam(Beam(200.0f, 1.0f, 0.0f));
    EXPECT_EQ(std::accumulate(Batch().lastFlushDraws.begin(), Batch().lastFlushDraws.end(), 0u), Batch().capacity);
    ASSERT_EQ(Batch().count, 2u);
    // The two quads left are the last ones, ending at 100 + 180 and 100 + 200.
    EXPECT_NEAR(Batch().vertices[0].v[2].x, 280.0f, 1e-3f);
    EXPECT_NEAR(Batch().vertices[1].v[2].x, 300.0f, 1e-3f);
}

// ---- Sight lines ----

std::unique_ptr<Projectile> MakePreview(const std::vector<fpVector2>& path, float limit,
                                        std::shared_ptr<ProjectileDefinition> definition = nullptr)
{
    auto p = std::make_unique<Projectile>(definition ? definition : std::make_shared<ProjectileDefinition>());
    p->mode = ProjectileMode::Preview;
    // Longer than any path used here, so the sight-line length is what limits the line until a
    // test lowers this one.
    p->traceDistance = 1000.0f;
    p->sightLineLength = limit;
    p->sightLineColor = Color4{1.0f, 0.5f, 0.0f, 1.0f};
    float t = 0.0f;
    for (const fpVector2& at : path)
        p->points.push_back(TrajectoryPoint{t += 0.1f, at.x, at.y});
    return p;
}

void AddEvent(Projectile& p, ProjectileEventKind kind, std::int32_t point)
{
    ProjectileHitEvent event;
    event.kind = kind;
    // An index into the projectile's points; the event is placed where that point lies, so the
    // path has to be filled to that index.
    event.point = point;
    p.events.push_back(event);
}

TEST(SightLineTest, ALongLineIsCutTransparentExactlyAtItsLimit)
{
    // 400 units in steps of 70, limited to 300 by the sight-line length.
    auto p = MakePreview({{0, 0}, {70, 0}, {140, 0}, {210, 0}, {280, 0}, {350, 0}, {400, 0}}, 300.0f);
    std::vector<LinePoint> points;
    // True means the line was cut. The points at 0 to 280 are kept and a sixth is put at 300,
    // between 280 and 350, with a colour of zero.
    EXPECT_TRUE(BuildSightLine(*p, points));
    ASSERT_EQ(points.size(), 6u);
    EXPECT_FLOAT_EQ(points.back().x, 300.0f);
    EXPECT_EQ(points.back().color.value, 0u);
    EXPECT_EQ(points[0].color, p->sightLineColor.ToPremultipliedRGBA8());
    // Alpha 1 - (s / 300)^4 at each kept point.
    for (std::size_t i = 1; i < 5; ++i) {
        const float s = 70.0f * static_cast<float>(i) / 300.0f;
        // The fourth power keeps the line strong until close to its limit: at 70 the alpha is 254,
        // and at 280 it is still 61.
        EXPECT_EQ(points[i].color.a(), AlphaByte(1.0f - s * s * s * s)) << i;
    }
    // The traced length limits the same way.
    p->sightLineLength = 1000.0f;
    // The shorter of the two lengths counts. The same vector is filled again, and the old points
    // must not remain in front of the new ones.
    p->traceDistance = 100.0f;
    EXPECT_TRUE(BuildSightLine(*p, points));
    EXPECT_FLOAT_EQ(points.back().x, 100.0f);

    // A stop at the end adds no circle to a cut line; an uncut one gets it at the stop's point.
    p->showExplosionRadius = true;
    p->damage.DamageRadius = 50.0f;
    AddEvent(*p, ProjectileEventKind::Stop, 6);
    std::vector<fpVector3> circles;
    // The stop is at x = 400, beyond the cut, so a circle there would stand apart from the visible
    // line.
    CollectBlastCircles(*p, true, circles);
    EXPECT_TRUE(circles.empty());
    p->traceDistance = 1000.0f;
    EXPECT_FALSE(BuildSightLine(*p, points));
    EXPECT_EQ(points.size(), 7u);
    CollectBlastCircles(*p, false, circles);
    ASSERT_EQ(circles.size(), 1u);
    // A circle is packed as its centre in x and y and its radius in z.
    EXPECT_EQ(circles[0], fpVector3(400.0f, 0.0f, 50.0f));
}

TEST(SightLineTest, PointsWithinAUnitOfTheLastKeptOneAreDropped)
{
    auto p = MakePreview({{0, 0}, {0.5f, 0}, {1.0f, 0}, {1.5f, 0}, {2.0f, 0}, {10, 0}}, 300.0f);
    std::vector<LinePoint> points;
    EXPECT_FALSE(BuildSightLine(*p, points));
    // Kept are 0, 1.5 and 10. The point at 1.0 is exactly one unit away and still dropped, and 2.0
    // is only half a unit from 1.5. Measuring from the previous point instead of the last kept one
    // would lose 1.5 too.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_FLOAT_EQ(points[1].x, 1.5f);
    EXPECT_FLOAT_EQ(points[2].x, 10.0f);

    auto one = MakePreview({{5, 5}}, 300.0f);
    EXPECT_FALSE(BuildSightLine(*one, points));
    EXPECT_EQ(points.size(), 1u);
}

TEST(SightLineTest, BlastCirclesForAStopAndForExplodingHits)
{
    auto exploding = std::make_shared<ProjectileDefinition>();
    // Having an effect set here is what makes a hit count as exploding; the cases without it use a
    // plain definition.
    exploding->ExplodeOnHitEffect = mapped_const_string_ref::Intern("boom");
    struct Case
    {
        const char* what;
        bool explodes;
        bool show;
        float radius;
        ProjectileEventKind last;
        std::size_t circles;
    };
    const Case cases[] = {
        {"stop only", false, true, 40.0f, ProjectileEventKind::Stop, 1},
        {"hits that explode and a stop", true, true, 40.0f, ProjectileEventKind::Stop, 3},
        {"hits that explode, ending in a bounce", true, true, 40.0f, ProjectileEventKind::Bounce, 2},
        {"plain hits, ending in a bounce", false, true, 40.0f, ProjectileEventKind::Bounce, 0},
        {"radius not shown", true, false, 40.0f, ProjectileEventKind::Stop, 0},
        {"no radius", true, true, 0.0f, ProjectileEventKind::Stop, 0},
    };
    for (const Case& c : cases) {
        auto p = MakePreview({{0, 0}, {100, 0}, {200, 0}, {300, 0}}, 500.0f,
                             c.explodes ? exploding : std::make_shared<ProjectileDefinition>());
        p->showExplosionRadius = c.show;
        p->damage.DamageRadius = c.radius;
        AddEvent(*p, ProjectileEventKind::Hit, 1);
        // Shares point 2 with the hit after it but must add no circle, so three is the highest
        // count: two hits and the stop.
        AddEvent(*p, ProjectileEventKind::PassThrough, 2);
        AddEvent(*p, ProjectileEventKind::Hit, 2);
        AddEvent(*p, c.last, 3);
        std::vector<fpVector3> circles;
        CollectBlastCircles(*p, false, circles);
        ASSERT_EQ(circles.size(), c.circles) << c.what;
        for (const fpVector3& circle : circles)
            EXPECT_EQ(circle.z, c.radius) << c.what;
        if (c.circles == 3) {
            // The stop's circle comes first although its event is last; the hits follow in the
            // order of their events.
            EXPECT_EQ(circles[0], fpVector3(300.0f, 0.0f, 40.0f)) << c.what;
            EXPECT_EQ(circles[1], fpVector3(100.0f, 0.0f, 40.0f)) << c.what;
            EXPECT_EQ(circles[2], fpVector3(200.0f, 0.0f, 40.0f)) << c.what;
        }
    }
}

class SightLinePassTest : public test::HeadlessVisualizer
{
protected:
    SightLinePassTest()
    {
        context_.quadBatch = &quads_;
        visualizer->blobTexture = Texture::FromPhysical(blob_);
        visualizer->explosionRadiusTexture = Texture::FromPhysical(quarter_);
        auto definition = std::make_shared<ActorDefinition>();
        definition->HitPoints = 4;
        // Registered under id 7, which the previews name as their shooter. The flags start out as
        // aiming and not holding, the one combination in which an owner's previews are drawn.
        owner_ = &Add(std::make_unique<Actor>(definition), 7);
        owner_->aimFlag = true;
        owner_->poseWait = false;
    }
    Projectile& AddPreview(std::uint32_t id)
    {
        // The path is 200 long with a limit of 500, so the line isn't cut and the stop at its last
        // point gets its circle.
        auto p = MakePreview({{0, 0}, {100, 0}, {200, 0}}, 500.0f);
        p->shooter = owner_->id;
        p->showExplosionRadius = true;
        p->damage.DamageRadius = 128.0f;
        AddEvent(*p, ProjectileEventKind::Stop, 2);
        return Add(std::move(p), id);
    }
    // Quads drawn by the pass: the strip's and the circles'.
    std::uint64_t Drawn()
    {
        // The counter runs on over the batch's lifetime, so only the difference belongs to this
        // pass.
        const std::uint64_t before = quads_.drawCount;
        visualizer->DrawSightLines(context_);
        return quads_.drawCount - before;
    }

    QuadBatch quads_{2047};
    RenderContext context_;
    std::shared_ptr<PhysicalTexture> blob_ = MakeTexture("blob", 16.0f, 16.0f);
    std::shared_ptr<PhysicalTexture> quarter_ = MakeTexture("quarter", 64.0f, 64.0f);
    Actor* owner_ = nullptr;
};

TEST_F(SightLinePassTest, OnlyAimedPreviewsOfReadyOwnersAreDrawn)
{
    Projectile& p = AddPreview(20);
    struct Case
    {
        const char* what;
        bool aiming;
        bool holding;
        ProjectileMode mode;
        std::int32_t destroyState;
        bool drawn;
    };
    const Case cases[] = {
        {"aiming", true, false, ProjectileMode::Preview, 0, true},
        {"not aiming", false, false, ProjectileMode::Preview, 0, false},
        {"holding its aim", true, true, ProjectileMode::Preview, 0, false},
        {"a real shot", true, false, ProjectileMode::Live, 0, false},
        {"being destroyed", true, false, ProjectileMode::Preview, 1, false},
    };
    // All cases change the same owner and projectile, so each sets all four values and nothing
    // carries over from the one before.
    for (const Case& c : cases) {
        owner_->aimFlag = c.aiming;
        owner_->poseWait = c.holding;
        p.mode = c.mode;
        p.destroyState = c.destroyState;
        EXPECT_EQ(Drawn() > 0, c.drawn) << c.what;
    }
    // Without a live owner there are no flags to ask.
    owner_->aimFlag = false;
    p.mode = ProjectileMode::Preview;
    p.destroyState = 0;
    // No entity was added under id 99. The old owner isn't aiming, so drawing now shows that its
    // flags are no longer asked.
    p.shooter = Entity::ID(99);
    EXPECT_GT(Drawn(), 0u);
    // A zero length turns off the whole preview, the blast circle as well as the line.
    p.sightLineLength = 0.0f;
    EXPECT_EQ(Drawn(), 0u);
}

TEST_F(SightLinePassTest, BlastCircleIsFourQuarterDiscsAroundTheStop)
{
    AddPreview(20);
    visualizer->DrawSightLines(context_);
    // The last flush holds the circle: four copies of the quarter disc, each with a corner at the
    // stop's point and the opposite one 128 units away, one per quadrant.
    ASSERT_EQ(quads_.lastFlushDraws.size(), 1u);
    // The quads can still be read after the flush, and the circle's four are in the first slots
    // because the strip was drawn in a flush before them.
    ASSERT_EQ(quads_.lastFlushDraws[0], 4u);
    EXPECT_EQ(quads_.blendMode, 1);
    bool quadrant[2][2] = {};
    for (int q = 0; q < 4; ++q) {
        const auto& quad = quads_.vertices[q];
        bool atCentre = false;
        for (const auto& v : quad.v) {
            if (std::abs(v.x - 200.0f) < 1e-3f && std::abs(v.y) < 1e-3f)
                atCentre = true;
            // The outer corner is 128 units away in both x and y, such as (328, 128) or (72,
            // -128). Its signs pick the quadrant, so two copies turned the same way would leave
            // one of the four unseen.
            if (std::abs(std::abs(v.x - 200.0f) - 128.0f) < 1e-3f && std::abs(std::abs(v.y) - 128.0f) < 1e-3f)
                quadrant[v.x > 200.0f][v.y > 0.0f] = true;
        }
        EXPECT_TRUE(atCentre) << q;
    }
    for (auto& row : quadrant)
        for (bool seen : row)
            EXPECT_TRUE(seen);
}

} // namespace ribbons_test
} // namespace qrn
