// The world pass without a window: which cells of a layer are drawn, when the light batch is
// flushed and in which state, and that a full batch draws what it holds instead of dropping quads.
// The batches keep all their bookkeeping without GL, so the draws are read from their counters.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleEffectDefinition.h"
#include "Framework/Code/Common/Graphics/LightOverlayBatch.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ShaderEffects.h"
#include "Game/Definitions/Base/TrailDefinition.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"
#include "Game/World/World.h"

namespace qrn {
namespace world_pass_test {

std::shared_ptr<PhysicalTexture> MakeTexture(const std::string& name)
{
    auto t = std::make_shared<PhysicalTexture>();
    t->name = name;
    t->width = t->height = 8.0f;
    t->textureWidth = t->textureHeight = 8;
    t->uScale = t->vScale = 1.0f / 8.0f;
    return t;
}

LightQuad QuadAt(float x, float y, std::uint8_t alpha)
{
    LightQuad q{};
    const float xs[4] = {x, x, x + 10.0f, x + 10.0f};
    const float ys[4] = {y, y + 10.0f, y, y + 10.0f};
    for (int i = 0; i < 4; ++i) {
        q[i].x = xs[i];
        q[i].y = ys[i];
        q[i].color = PackedColor(255, 255, 255, alpha).value;
    }
    return q;
}

class WorldPassTest : public ::testing::Test
{
protected:
    WorldPassTest() : world_(nullptr), visualizer_(VisualizerServices{}, world_), quads_(2047)
    {
        map_.Layers.push_back(std::make_shared<TileMapLayer>());
        layer_.tileMap = &map_;
        layer_.layerIndex = 0;
        TileMapLayer& data = *map_.Layers[0];
        data.Width = 100;
        data.Height = 100;
        // Cells are placed from (120, 60): the map at (100, 50), the layer 20 and 10 further.
        map_.SetPosition(fpVector2(100.0f, 50.0f));
        data.WorldOffset = fpVector2(20.0f, 10.0f);
        visualizer_.lightBatch = std::make_unique<LightOverlayBatch>();
        visualizer_.aoEffect = std::make_unique<LightOverlayEffectAO>();
        visualizer_.writeDepthEffect = std::make_unique<LightOverlayEffectWriteDepth>();
        context_.quadBatch = &quads_;
        SetView(fpRect(0.0f, 0.0f, 1280.0f, 720.0f));
    }

    void SetView(const fpRect& r) { visualizer_.camera.visibleRect = r; }

    void AddDecal(float depth, std::uint8_t alpha)
    {
        auto decal = std::make_unique<Decoration>();
        decal->quad = QuadAt(100.0f, 100.0f, alpha);
        decal->texture = Texture::FromPhysical(texture_);
        DrawItem item;
        item.kind = DrawItemKind::Decal;
        item.depth = depth;
        item.reference = decal.get();
        decals_.push_back(std::move(decal));
        Append(item);
    }
    void AddTrail(BlendMode blend)
    {
        auto definition = std::make_unique<TrailDefinition>();
        definition->BlendMode = blend;
        auto trail = std::make_unique<VisualTrail>();
        trail->definition = definition.get();
        DrawItem item;
        item.kind = DrawItemKind::Trail;
        item.reference = trail.get();
        trailDefinitions_.push_back(std::move(definition));
        trails_.push_back(std::move(trail));
        Append(item);
    }
    void Append(DrawItem item)
    {
        item.sequence = static_cast<std::int32_t>(visualizer_.drawList.size());
        visualizer_.drawList.push_back(item);
    }
    LightOverlayBatch& Batch() { return *visualizer_.lightBatch; }

    World world_;
    Visualizer visualizer_;
    TileMap map_;
    TileLayerVisual layer_;
    QuadBatch quads_;
    RenderContext context_;
    std::shared_ptr<PhysicalTexture> texture_ = MakeTexture("decal");
    std::vector<std::unique_ptr<Decoration>> decals_;
    std::vector<std::unique_ptr<TrailDefinition>> trailDefinitions_;
    std::vector<std::unique_ptr<VisualTrail>> trails_;
};

// Layers further back show more around the view: 0.65 units per unit of depth to the sides and
// that over the view's aspect above and below; each edge gets one more cell of margin.
TEST_F(WorldPassTest, VisibleCellsGrowWithDepthAndStayInsideTheLayer)
{
    struct Case
    {
        const char* what;
        float depth;
        fpRect view;
        iRect expected;
    };
    const Case cases[] = {
        // At depth 0 exactly the view: a left edge on a cell boundary and one half a unit before it.
        {"depth 0 on the boundary", 0.0f, {1320.0f, 660.0f, 1200.0f, 600.0f}, {9, 9, 13, 13}},
        {"depth 0 just before it", 0.0f, {1319.5f, 659.5f, 1200.0f, 600.0f}, {8, 8, 13, 13}},
        {"negative depth is depth 0", -40.0f, {1320.0f, 660.0f, 1200.0f, 600.0f}, {9, 9, 13, 13}},
        // Depth 100 with a 2:1 view: 65 to the sides and 32.5 above and below, no more and no less.
        {"depth 100, margins reach the boundary", 100.0f, {1385.0f, 692.5f, 1200.0f, 600.0f}, {9, 9, 14, 14}},
        {"depth 100, margins cross it", 100.0f, {1384.5f, 692.0f, 1200.0f, 600.0f}, {8, 8, 15, 15}},
        // A view without height: no vertical margin rather than a division by zero.
        {"no height", 100.0f, {1320.0f, 660.0f, 1200.0f, 0.0f}, {8, 9, 14, 3}},
        // Clamped to the layer's 100 x 100 cells on every side.
        {"past the layer", 0.0f, {50000.0f, 50000.0f, 1200.0f, 600.0f}, {100, 100, 0, 0}},
        {"before the layer", 0.0f, {-5000.0f, -5000.0f, 1200.0f, 600.0f}, {0, 0, 0, 0}},
        {"over all of it", 0.0f, {-100.0f, -100.0f, 20000.0f, 10000.0f}, {0, 0, 100, 100}},
    };
    for (const Case& c : cases) {
        map_.Layers[0]->Depth = c.depth;
        SetView(c.view);
        const iRect got = visualizer_.GetVisibleCells(layer_);
        EXPECT_EQ(got.x, c.expected.x) << c.what;
        EXPECT_EQ(got.y, c.expected.y) << c.what;
        EXPECT_EQ(got.width, c.expected.width) << c.what;
        EXPECT_EQ(got.height, c.expected.height) << c.what;
    }
}

// Items of one state share one draw; AO splits deeper items from those on the plane, and its
// pre-pass draws only fully opaque decals, front to back.
TEST_F(WorldPassTest, AmbientOcclusionSplitsDeepItemsAndRunsThePrepassFirst)
{
    AddDecal(50.0f, 128); // partly transparent: not in the pre-pass
    AddDecal(50.0f, 255);
    AddDecal(0.0f, 255);

    struct Case
    {
        const char* what;
        bool enabled;
        bool behindMenu;
        bool disableAO;
        std::uint64_t draws;
        std::vector<std::uint32_t> lastDraw;
    };
    const Case cases[] = {
        {"off", false, false, false, 1, {3}},
        {"on", true, false, false, 3, {1}}, // pre-pass {2}, deep {2}, plane {1}
        {"behind a menu", true, true, false, 1, {3}},
        {"switched off", true, false, true, 1, {3}},
    };
    for (const Case& c : cases) {
        Batch().drawCount = 0;
        visualizer_.aoEnabled = c.enabled;
        visualizer_.behindMenu = c.behindMenu;
        visualizer_.switches.disableAO = c.disableAO;
        visualizer_.DrawLightOverlay(context_);
        EXPECT_EQ(Batch().drawCount, c.draws) << c.what;
        EXPECT_EQ(Batch().lastFlushDraws, c.lastDraw) << c.what;
        EXPECT_EQ(Batch().count, 0u) << c.what;
        EXPECT_EQ(Batch().depthMode, 0) << c.what;
        EXPECT_EQ(Batch().effect, static_cast<LightOverlayEffectBase*>(Batch().defaultEffect.get())) << c.what;
        EXPECT_EQ(Batch().blendMode, 1) << c.what;
    }
}

TEST_F(WorldPassTest, TheLastDeepItemLeavesTheBatchWithTheAOEffectAndDepthModeOff)
{
    AddDecal(50.0f, 255);
    visualizer_.aoEnabled = true;
    visualizer_.DrawLightOverlay(context_);
    EXPECT_EQ(Batch().effect, static_cast<LightOverlayEffectBase*>(visualizer_.aoEffect.get()));
    EXPECT_EQ(Batch().depthMode, 0);
    EXPECT_EQ(Batch().drawCount, 2u); // pre-pass and world
}

// A trail's blend mode is a state of its own: an additive trail after an alpha item draws what
// was queued, a second additive trail does not, and the alpha item after them starts afresh.
TEST_F(WorldPassTest, StateChangesFlushOnlyWhenTheStateDiffers)
{
    AddDecal(0.0f, 255);
    AddDecal(0.0f, 255);
    AddTrail(BlendMode::Additive);
    AddTrail(BlendMode::Additive);
    AddDecal(0.0f, 255);
    AddTrail(BlendMode::Alpha); // the same state as a decal
    AddDecal(0.0f, 255);
    const std::uint64_t flushesBefore = Batch().flushCount;
    visualizer_.DrawLightOverlay(context_);
    // Decals, additive trails, decal + alpha trail + decal: three flushes, two of them with quads.
    EXPECT_EQ(Batch().flushCount - flushesBefore, 3u);
    EXPECT_EQ(Batch().drawCount, 2u);
    EXPECT_EQ(Batch().lastFlushDraws, (std::vector<std::uint32_t>{2}));
}

// Effect parts drawn with the smoke overlay go through the shared batch, the others through the
// light batch: each change of batch draws what the other one holds.
TEST_F(WorldPassTest, SmokeOverlayPartsSwitchToTheSharedBatch)
{
    // Effects draw their emission from the program's generator.
    Random random(7u, 9u);
    Random* const saved = GetGlobalRandom();
    SetGlobalRandom(&random);
    ParticleEffectDefinition definition;
    std::vector<std::unique_ptr<ParticleEffect>> parts;
    for (const std::uint32_t flags : {1u, 0u, 1u, 1u}) {
        parts.push_back(
            std::make_unique<ParticleEffect>(definition, nullptr, nullptr, std::make_shared<ParticleCommon>()));
        DrawItem item;
        item.kind = DrawItemKind::EffectPart;
        item.reference = parts.back().get();
        item.extraA = std::bit_cast<std::uint32_t>(1.0f);
        item.extraB = std::bit_cast<std::uint32_t>(1.0f);
        item.flags = flags;
        Append(item);
    }
    const std::uint64_t lightBefore = Batch().flushCount;
    const std::uint64_t quadsBefore = quads_.flushCount;
    visualizer_.DrawLightOverlay(context_);
    // Light batch: before the first part and before the third; shared batch: before the second
    // and at the end, the last two parts sharing one state.
    EXPECT_EQ(Batch().flushCount - lightBefore, 2u);
    EXPECT_EQ(quads_.flushCount - quadsBefore, 2u);
    EXPECT_EQ(quads_.blendMode, 6);
    EXPECT_EQ(Batch().blendMode, 6);
    parts.clear();
    SetGlobalRandom(saved);
}

// More quads than the light batch holds: it is drawn when full and the rest follows in the same
// state, so the layer's last cell is drawn too.
TEST_F(WorldPassTest, ALayerOfMoreQuadsThanTheBatchHoldsDrawsThemAll)
{
    const std::uint32_t capacity = LightOverlayBatch::kCapacity;
    TextureSpan span;
    span.texture = Texture::FromPhysical(texture_);
    span.bounds = fpRect(0.0f, 0.0f, 1000.0f, 500.0f);
    for (std::uint32_t i = 0; i < capacity + 5; ++i)
        span.quads.push_back(QuadAt(static_cast<float>(i % 100), static_cast<float>(i / 100), 255));
    layer_.spanTree = std::make_shared<BinTree2D>(fpRect(0.0f, 0.0f, 2048.0f, 2048.0f), 64.0f);
    layer_.spanTree->Insert(&span, span.bounds);
    map_.SetPosition(fpVector2(0.0f, 0.0f));
    SetView(fpRect(0.0f, 0.0f, 1280.0f, 720.0f));

    DrawItem item;
    item.kind = DrawItemKind::TileLayer;
    item.reference = &layer_;
    Append(item);
    Batch().blendMode = 1;
    Batch().depthMode = 0;
    visualizer_.DrawLightOverlay(context_);
    EXPECT_EQ(Batch().drawCount, 2u);
    EXPECT_EQ(Batch().lastFlushDraws, (std::vector<std::uint32_t>{5}));
    // The five that followed the full batch are the span's last quads, the very last one included.
    const LightQuad& last = span.quads.back();
    EXPECT_EQ(Batch().vertices[4].v[0].x, last[0].x);
    EXPECT_EQ(Batch().vertices[4].v[0].y, last[0].y);

    // Hidden tiles draw nothing.
    Batch().drawCount = 0;
    visualizer_.switches.hideTiles = true;
    visualizer_.DrawLightOverlay(context_);
    EXPECT_EQ(Batch().drawCount, 0u);
}

// Hull quads are taken last to first, culled strictly against the view in the map's frame, and carry
// the map's slot so the overlay moves them; the front decals follow without it.
TEST_F(WorldPassTest, HullQuadsCarryTheirMapsSlotAndFrontDecalsFollow)
{
    TileMapVisual visual;
    visual.tileMap = &map_; // at (100, 50): the view (0, 0, 1280, 720) is (-100, -50, 1280, 720) there
    visual.slot = 2;
    const auto hullQuad = [&](const fpRect& bounds) {
        HullQuad q;
        q.texture = Texture::FromPhysical(texture_);
        q.corners[0] = {bounds.Right(), bounds.y};
        q.corners[1] = {bounds.x, bounds.y};
        q.corners[2] = {bounds.Right(), bounds.Bottom()};
        q.corners[3] = {bounds.x, bounds.Bottom()};
        q.uv[0] = 0.0f;
        q.uv[1] = 0.0f;
        q.uv[2] = 8.0f;
        q.uv[3] = 4.0f;
        q.bounds = bounds;
        return q;
    };
    visual.hull.quads = {hullQuad({0.0f, 0.0f, 120.0f, 60.0f}), hullQuad({1180.0f, 0.0f, 10.0f, 10.0f}),
                         hullQuad({500.0f, 300.0f, 120.0f, 60.0f})};
    HullDecal front;
    front.texture = Texture::FromPhysical(texture_);
    front.visualBounds = fpRect(0.0f, 0.0f, 8.0f, 8.0f);
    visual.hull.frontDecals = {front};
    HullDecal back = front;
    visual.hull.backDecals = {back};

    Batch().color2Alpha = 9;
    visualizer_.DrawHullItem(visual);
    // The second quad only touches the view's right edge; the back decal is the hull pass's.
    ASSERT_EQ(Batch().count, 3u);
    const Quad<LightOverlayVertex>& first = Batch().vertices[0];
    EXPECT_EQ(first.v[0].x, 500.0f); // corner 1
    EXPECT_EQ(first.v[0].y, 300.0f);
    EXPECT_EQ(first.v[1].y, 360.0f); // corner 3
    EXPECT_EQ(first.v[2].x, 620.0f); // corner 0
    EXPECT_EQ(first.v[3].y, 360.0f); // corner 2
    EXPECT_EQ(first.v[0].u, 0.0f);
    EXPECT_EQ(first.v[2].u, 1.0f);
    EXPECT_EQ(first.v[1].v, 0.5f);
    for (const LightOverlayVertex& v : first.v) {
        EXPECT_EQ(v.z, 0.0f);
        EXPECT_EQ(v.color, 0xFFFFFFFFu);
        EXPECT_EQ(v.color2[0], 2);
        EXPECT_EQ(v.color2[3], 0);
    }
    EXPECT_EQ(Batch().vertices[1].v[0].x, 0.0f);
    // The front decal at the map's position, with neither slot nor environment.
    const Quad<LightOverlayVertex>& decal = Batch().vertices[2];
    EXPECT_EQ(decal.v[0].x, 100.0f);
    EXPECT_EQ(decal.v[0].y, 50.0f);
    EXPECT_EQ(decal.v[0].color2[0], 0);
    EXPECT_EQ(Batch().color2Red, 0);
    EXPECT_EQ(Batch().color2Alpha, 0);
    Batch().Flush();
}

// Spans outside the drawn rectangle, moved into the map's frame, are not drawn.
TEST_F(WorldPassTest, SpansAreCulledInTheMapsFrame)
{
    TextureSpan near;
    near.texture = Texture::FromPhysical(texture_);
    near.bounds = fpRect(0.0f, 0.0f, 400.0f, 100.0f);
    near.quads.push_back(QuadAt(0.0f, 0.0f, 255));
    TextureSpan far = near;
    far.bounds = fpRect(1500.0f, 0.0f, 100.0f, 100.0f);
    far.quads.push_back(QuadAt(1500.0f, 0.0f, 255));
    layer_.spanTree = std::make_shared<BinTree2D>(fpRect(0.0f, 0.0f, 2048.0f, 2048.0f), 64.0f);
    layer_.spanTree->Insert(&near, near.bounds);
    layer_.spanTree->Insert(&far, far.bounds);

    struct Case
    {
        const char* what;
        fpVector2 mapPosition;
        std::vector<std::uint32_t> draws;
    };
    const Case cases[] = {
        {"map at the origin: only the near span", {0.0f, 0.0f}, {1}},
        {"map moved left: both", {-300.0f, 0.0f}, {3}},
        {"map moved far right: none", {5000.0f, 0.0f}, {}},
    };
    for (const Case& c : cases) {
        map_.SetPosition(c.mapPosition);
        Batch().lastFlushDraws.clear();
        visualizer_.DrawTileLayer(layer_, false, false);
        Batch().Flush();
        EXPECT_EQ(Batch().lastFlushDraws, c.draws) << c.what;
    }
}

} // namespace world_pass_test
} // namespace qrn
