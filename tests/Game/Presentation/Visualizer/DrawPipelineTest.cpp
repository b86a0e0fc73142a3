// The frame's set-up without a window: the world projection, the light overlay's uniforms, the
// campaign map hiding the world, and the culling of hull pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/LightOverlayBatch.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/ShaderEffects.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {
namespace draw_pipeline_test {

struct Clip
{
    float x, y, w;
};

// Where a world point lands in normalised device coordinates.
Clip Project(const ViewProjection& vp, float x, float y, float z)
{
    const Matrix4 m = vp.projection * vp.view;
    const float cx = m.m[0] * x + m.m[4] * y + m.m[8] * z + m.m[12];
    const float cy = m.m[1] * x + m.m[5] * y + m.m[9] * z + m.m[13];
    const float cw = m.m[3] * x + m.m[7] * y + m.m[11] * z + m.m[15];
    return {cx / cw, cy / cw, cw};
}

class DrawPipelineTest : public ::testing::Test
{
protected:
    DrawPipelineTest() : world_(&session_), quads_(2047)
    {
        visualizer_ = std::make_unique<Visualizer>(VisualizerServices{}, world_);
        visualizer_->lightBatch = std::make_unique<LightOverlayBatch>();
        visualizer_->aoEffect = std::make_unique<LightOverlayEffectAO>();
        visualizer_->writeDepthEffect = std::make_unique<LightOverlayEffectWriteDepth>();
        context_.quadBatch = &quads_;
        SetScreen(1920.0f, 1080.0f);
        SetCamera(fpRect(0.0f, 0.0f, 1920.0f, 1080.0f));
    }

    void SetScreen(float width, float height)
    {
        InitScreenViews();
        ScreenView& view = GetScreenViews()[0];
        view.windowWidth = view.width = static_cast<std::int32_t>(width);
        view.windowHeight = view.height = static_cast<std::int32_t>(height);
        view.virtualWidth = width;
        view.virtualHeight = height;
        view.scaleMode = 1;
        ScreenView::UpdateScale(view);
    }
    void SetCamera(const fpRect& r)
    {
        visualizer_->camera.visibleRect = r;
        visualizer_->cullRect = r;
    }
    TileMapVisual& AddMapVisual(std::uint32_t id, std::int32_t slot, const fpVector2& position)
    {
        maps_.push_back(std::make_unique<TileMap>());
        maps_.back()->SetPosition(position);
        auto visual = std::make_unique<TileMapVisual>();
        visual->tileMap = maps_.back().get();
        visual->slot = slot;
        TileMapVisual& result = *visual;
        visualizer_->tileMapVisuals[id] = std::move(visual);
        return result;
    }

    GameSession session_;
    World world_;
    QuadBatch quads_;
    RenderContext context_;
    std::vector<std::unique_ptr<TileMap>> maps_;
    std::unique_ptr<Visualizer> visualizer_;
};

// The eye stands max(width, 1920) in front of the view's centre with a field of view that makes
// the visible rectangle at depth 0 fill the screen; twice as far it covers the middle half.
TEST_F(DrawPipelineTest, TheWorldProjectionShowsTheCamerasRectangleAtDepthZero)
{
    struct Case
    {
        fpRect view;
        float screenWidth, screenHeight;
        float distance;
        float fovDegrees;
    };
    const Case cases[] = {
        {{100.0f, 50.0f, 1280.0f, 720.0f}, 1280.0f, 720.0f, 1920.0f, 36.87f},
        {{-300.0f, 200.0f, 2400.0f, 1350.0f}, 1920.0f, 1080.0f, 2400.0f, 53.13f},
    };
    for (const Case& c : cases) {
        SetScreen(c.screenWidth, c.screenHeight);
        SetCamera(c.view);
        visualizer_->Draw(context_);
        const ViewProjection& vp = visualizer_->lightBatch->viewProjection;
        EXPECT_EQ(vp.view.m[14], -c.distance);
        EXPECT_NEAR(2.0f * std::atan(1.0f / vp.projection.m[0]) * 180.0f / 3.14159265f, c.fovDegrees, 0.01f);
        const fpRect& r = c.view;
        const Clip topLeft = Project(vp, r.x, r.y, 0.0f);
        const Clip bottomRight = Project(vp, r.x + r.width, r.y + r.height, 0.0f);
        EXPECT_NEAR(topLeft.x, -1.0f, 1e-4f);
        EXPECT_NEAR(topLeft.y, 1.0f, 1e-4f);
        EXPECT_NEAR(bottomRight.x, 1.0f, 1e-4f);
        EXPECT_NEAR(bottomRight.y, -1.0f, 1e-4f);
        const Clip far = Project(vp, r.x, r.y, c.distance);
        EXPECT_NEAR(far.x, -0.5f, 1e-4f);
        EXPECT_NEAR(far.y, 0.5f, 1e-4f);
        // The shared batches get the same projection for the world passes; the light batch keeps it.
        EXPECT_TRUE(quads_.viewProjection.orthographic) << "the screen passes end in the screen's projection";
        EXPECT_FALSE(vp.orthographic);
    }
}

// Each tile map's draw position goes into the entry of its slot; the others stay zero.
TEST_F(DrawPipelineTest, TileMapOffsetsFillTheEntriesOfTheMapsSlots)
{
    AddMapVisual(4, 1, {300.0f, -40.0f});
    AddMapVisual(9, 2, {-1200.0f, 600.0f});
    visualizer_->Draw(context_);
    const float expected[16] = {0, 0, 0, 0, 300, -40, 0, 0, -1200, 600, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(visualizer_->lightBatch->defaultEffect->offsets[i], expected[i]) << i;
}

// The light map covers the culling rectangle; ambient occlusion keeps the uniforms of the last
// frame it was active in.
TEST_F(DrawPipelineTest, AOUniformsAreKeptWhileAOIsOff)
{
    AddMapVisual(4, 3, {10.0f, 20.0f});
    visualizer_->aoEnabled = true;
    SetCamera(fpRect(100.0f, 200.0f, 1000.0f, 500.0f));
    visualizer_->Draw(context_);
    LightOverlayEffectAO& ao = *visualizer_->aoEffect;
    EXPECT_FLOAT_EQ(ao.overlayTexGen.m[0], 1.0f / 1000.0f);
    EXPECT_FLOAT_EQ(ao.overlayTexGen.m[12], -0.1f);
    EXPECT_FLOAT_EQ(ao.overlayTexGen.m[13], -0.4f);
    EXPECT_EQ(ao.offsets[12], 10.0f);
    EXPECT_EQ(ao.offsets[13], 20.0f);

    struct Case
    {
        const char* what;
        bool enabled, behindMenu, disableAO;
    };
    const Case cases[] = {{"setting off", false, false, false},
                          {"behind a menu", true, true, false},
                          {"switched off", true, false, true}};
    for (const Case& c : cases) {
        visualizer_->aoEnabled = c.enabled;
        visualizer_->behindMenu = c.behindMenu;
        visualizer_->switches.disableAO = c.disableAO;
        SetCamera(fpRect(0.0f, 0.0f, 2000.0f, 1000.0f));
        visualizer_->Draw(context_);
        EXPECT_FLOAT_EQ(ao.overlayTexGen.m[0], 1.0f / 1000.0f) << c.what;
        EXPECT_FLOAT_EQ(visualizer_->lightBatch->defaultEffect->overlayTexGen.m[0], 1.0f / 2000.0f) << c.what;
        EXPECT_EQ(visualizer_->lightBatch->effect,
                  static_cast<LightOverlayEffectBase*>(visualizer_->lightBatch->defaultEffect.get()))
            << c.what;
    }
}

// With the campaign map open only what lies behind the world is drawn.
TEST_F(DrawPipelineTest, TheCampaignMapHidesTheWorld)
{
    const std::uint64_t lightFlushes = visualizer_->lightBatch->flushCount;
    session_.mapOpen = true;
    visualizer_->Draw(context_);
    EXPECT_EQ(visualizer_->lightBatch->flushCount, lightFlushes);
    session_.mapOpen = false;
    visualizer_->Draw(context_);
    EXPECT_GT(visualizer_->lightBatch->flushCount, lightFlushes);
}

// A minimised window has a screen without area: nothing of the world is drawn, and nothing breaks.
TEST_F(DrawPipelineTest, AScreenWithoutAreaDrawsNoWorld)
{
    SetScreen(0.0f, 0.0f);
    GetScreenViews()[0].visibleArea = fpRect();
    const std::uint64_t lightFlushes = visualizer_->lightBatch->flushCount;
    visualizer_->Draw(context_);
    EXPECT_EQ(visualizer_->lightBatch->flushCount, lightFlushes);
}

// Hull pieces are culled against the camera strictly: one that only touches its edge is skipped.
TEST_F(DrawPipelineTest, AHullPieceTouchingTheViewsEdgeIsNotDrawn)
{
    auto texture = std::make_shared<PhysicalTexture>();
    texture->name = "piece";
    texture->width = texture->height = 16.0f;
    texture->uScale = texture->vScale = 1.0f / 16.0f;
    HullDecal piece;
    piece.texture = Texture::FromPhysical(texture);
    SetCamera(fpRect(0.0f, 0.0f, 1000.0f, 500.0f));
    struct Case
    {
        const char* what;
        fpRect bounds;
        fpVector2 mapPosition;
        bool drawn;
    };
    const Case cases[] = {
        {"ends at the left edge", {-100.0f, 10.0f, 100.0f, 50.0f}, {0.0f, 0.0f}, false},
        {"one unit over it", {-100.0f, 10.0f, 101.0f, 50.0f}, {0.0f, 0.0f}, true},
        {"starts at the right edge", {900.0f, 10.0f, 50.0f, 50.0f}, {100.0f, 0.0f}, false},
        {"moved in by its map", {-100.0f, 10.0f, 50.0f, 50.0f}, {80.0f, 0.0f}, true},
        {"ends at the top edge", {10.0f, -50.0f, 50.0f, 50.0f}, {0.0f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        piece.visualBounds = c.bounds;
        quads_.Begin(Matrix4::Identity(), 1);
        visualizer_->DrawHullPiece(quads_, piece, c.mapPosition);
        EXPECT_EQ(quads_.count, c.drawn ? 1u : 0u) << c.what;
        quads_.Flush();
    }
}

} // namespace draw_pipeline_test
// The debug label names the part's effect and says when the part lights the map and when it is stopped.
TEST(EffectLabelText, NamesTheEffectThenItsLightAndStoppedMarks)
{
    struct Case
    {
        bool light;
        bool disabled;
        const char* text;
    };
    const Case cases[] = {
        {false, false, "sparks"},
        {true, false, "sparks (light)"},
        {false, true, "sparks (disabled)"},
        {true, true, "sparks (light) (disabled)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EffectLabelText("sparks", c.light, c.disabled), c.text);
}

} // namespace qrn
