// The light map and the depth map read back from their render targets: the clears of the debug
// switches, light decals and light parts adding up where the overlay reads them, a small batch
// that fills up during the decals, opaque items' depth over white, the territory that keeps its
// marked spans out, and ambient occlusion on the world pass.
#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>
#include <pugixml.hpp>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleEffectDefinition.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/RenderTarget.h"
#include "Framework/Code/Common/Graphics/TextureSet.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/CellWord.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"
#include "Game/World/World.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn::gltest {
namespace light_map_test {

using Rgba = std::array<int, 4>;

// The table's size in texels; at four bytes each, MakeLut needs 256 * 64 * 4 = 65536 bytes.
constexpr int kLutWidth = 256;
constexpr int kLutHeight = 64;
// The camera and the cull rectangle: the design screen at the origin.
const fpRect kView(0.0f, 0.0f, 1920.0f, 1080.0f);

// Row 0 unlit: full ambient, no light.
std::shared_ptr<DynamicTexture> MakeLut()
{
    // All bytes start at zero, so rows 1 to 63 stay black. Row 0 is the first 1024 bytes: texel x
    // begins at byte x * 4, and the last byte written is 255 * 4 + 2 = 1022. The alpha bytes of
    // row 0 stay zero as well.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kLutWidth) * kLutHeight * 4, 0);
    for (int x = 0; x < kLutWidth; ++x) {
        for (int c = 0; c < 3; ++c)
            rgba[static_cast<std::size_t>(x) * 4 + c] = 255;
    }
    // Without filtering, the white first row is not blended with the black row next to it, so an
    // unlit pixel gets the full ambient.
    TextureSampling nearest;
    nearest.filter = 0;
    return DynamicTexture::Create(0, iVector2(kLutWidth, kLutHeight), nearest, rgba.data());
}

// A rectangle as a light-overlay quad: top-left, bottom-left, top-right, bottom-right; the first
// vertex's alpha may differ from the others'.
LightQuad RectQuad(const fpRect& r, float z, std::uint8_t firstAlpha = 255)
{
    // The arrays below share the vertex index, so their orders must change together. For the
    // rectangle (600, 300, 240, 120), vertex 1 is (600, 420) and vertex 2 is (840, 300).
    LightQuad q{};
    const float xs[4] = {r.x, r.x, r.x + r.width, r.x + r.width};
    const float ys[4] = {r.y, r.y + r.height, r.y, r.y + r.height};
    const float us[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float vs[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        // Alpha sits in the top byte above a white colour: a firstAlpha of 254 gives 0xFEFFFFFF
        // for vertex 0 and 0xFFFFFFFF for the other three.
        const std::uint32_t alpha = i == 0 ? firstAlpha : 255u;
        q[i] = LightOverlayVertex{xs[i], ys[i], z, 0x00FFFFFFu | (alpha << 24), us[i], vs[i], {0, 0, 0, 0}};
    }
    return q;
}

// Runs a real Visualizer against a world that holds only the ships a test adds. A test puts
// records into the visualizer, sets its switches, calls RenderLightMap and reads single texels
// back. Those records refer to maps and spans by raw pointer, so the fixture owns them and decides
// when they die.
class LightMapTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked again
        // here before more is created.
        if (IsSkipped())
            return;
        // The global generator is swapped for one that dies with the fixture, so the earlier
        // pointer is kept for TearDown to put back.
        savedRandom_ = GetGlobalRandom();
        SetGlobalRandom(&random_);
        lut_ = MakeLut();
        TextureSampling linear;
        // The target is coarser than the 1920 by 1080 view: one texel covers 1.875 by about 2.1
        // world units. Probes therefore keep some distance from the edges of what they test.
        lightTarget_ = RenderTarget::Create(0, linear, 1024, 512);
        // The campaign only carries its territory here; its quest log needs one quest.
        test::ClearTable<QuestDefinition>();
        // The definition table belongs to no instance and outlives the test, which is why it is
        // emptied before this load and again in TearDown.
        test::LoadElements<QuestDefinition>(test::Element<QuestDefinition>("any", ""));
        session_ = std::make_unique<GameSession>();
        session_->persistent = std::make_shared<Persistent>();
        // The world gets a plain pointer to the session and the visualizer a reference to the
        // world, so they are built in this order and destroyed in the reverse one.
        world_ = std::make_unique<World>(session_.get());
        VisualizerServices services;
        // A raw pointer: lightTarget_ remains the owner and must outlive the visualizer.
        services.lightTarget = lightTarget_.get();
        services.lightSettingLut = Texture::FromPhysical(lut_);
        visualizer_ = std::make_unique<Visualizer>(services, *world_);
        visualizer_->CreateRenderResources();
        // Switched off for the light map tests; DepthMapTest turns it on again after this SetUp
        // has run.
        visualizer_->aoEnabled = false;
        // The camera and the cull rectangle are the same, and Read divides by that rectangle too,
        // so probes can be written in plain world coordinates.
        visualizer_->camera.visibleRect = kView;
        visualizer_->cullRect = kView;
        // Tests that go on to call Draw set this to 0 first; those that stop at an off-screen map
        // leave it at -1.
        context_.viewIndex = -1;
        context_.quadBatch = quads.get();
        BeginFrame(0, 0, 0);
        context_.primitiveBatch = primitives.get();
    }
    void TearDown() override
    {
        // The visualizer goes first because its records and draw list point into the world, the
        // maps and the spans. The world goes before the session it points to, and the light target
        // and table are released before the base class tears down.
        visualizer_.reset();
        world_.reset();
        session_.reset();
        test::ClearTable<QuestDefinition>();
        maps_.clear();
        spans_.clear();
        parts_.clear();
        lightTarget_.reset();
        lut_.reset();
        SetGlobalRandom(savedRandom_);
        GLTest::TearDown();
    }

    static Texture Flat(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
    {
        return Texture::FromPhysical(FlatTexture(4, 4, r, g, b, a));
    }

    // A ship at the position whose layers are given by their light flags; none is the active one.
    TileMapVisual& AddShip(const fpVector2& position, const std::vector<bool>& lightLayers)
    {
        // The map ends up owned by maps_ and the visual by the visualizer. The raw pointers stored
        // in the records survive both moves, because only the owning pointers move and not the
        // objects.
        auto map = std::make_unique<TileMap>();
        map->SetPosition(position);
        auto visual = std::make_unique<TileMapVisual>();
        visual->tileMap = map.get();
        for (std::size_t i = 0; i < lightLayers.size(); ++i) {
            auto layer = std::make_shared<TileMapLayer>();
            layer->Light = lightLayers[i];
            map->Layers.push_back(layer);
            TileLayerVisual& record = visual->layers.emplace_back();
            record.tileMap = map.get();
            record.visual = visual.get();
            // The index counts the map's Layers and the visual's layers alike, so both lists must
            // grow in step.
            record.layerIndex = static_cast<std::int32_t>(i);
        }
        // Taken before the visual is moved away below, when the pointer can still be dereferenced.
        TileMapVisual& made = *visual;
        // The key comes from the number of maps already owned: the first ship gets 1, the second
        // 2. The map must therefore be appended after this line. Since maps_ does not shrink
        // during a test, keys are not reused even when tileMapVisuals is cleared in between.
        visualizer_->tileMapVisuals[static_cast<std::uint32_t>(maps_.size() + 1)] = std::move(visual);
        maps_.push_back(std::move(map));
        return made;
    }

    // Decorations of the layer (rectangles in the map's frame), findable through the layer's tree.
    static void AddDecals(TileLayerVisual& layer, const std::vector<std::pair<fpRect, Texture>>& decals)
    {
        // The tree is replaced while decorations are appended, so a second call on the same layer
        // would index the earlier decorations again along with the new ones.
        layer.decorationTree = std::make_shared<b2DynamicTree>();
        for (const auto& [rect, texture] : decals) {
            Decoration& decal = layer.decorations.emplace_back();
            decal.quad = RectQuad(rect, 0.0f);
            decal.texture = texture;
            decal.bounds = rect;
        }
        // A proxy identifies its decoration by position, so the order of decorations must not
        // change once the tree is built.
        for (std::size_t i = 0; i < layer.decorations.size(); ++i) {
            const fpRect& r = layer.decorations[i].bounds;
            b2AABB box;
            // Tree coordinates are world units divided by 120: the rectangle (0, 400, 240, 120)
            // becomes the box from (0, 3.33) to (2, 4.33).
            box.lowerBound.Set(r.x / 120.0f, r.y / 120.0f);
            box.upperBound.Set((r.x + r.width) / 120.0f, (r.y + r.height) / 120.0f);
            // The index itself travels as the pointer value. Index 0 thus arrives as a null
            // pointer and still means a valid decoration.
            layer.decorationTree->CreateProxy(box, reinterpret_cast<void*>(static_cast<std::intptr_t>(i)));
        }
    }

    // The texel of the target where the overlay samples the world point (cull rectangle to 0..1,
    // v = 0 the target's first row).
    static Rgba Read(const RenderTarget& target, const fpRect& covered, float x, float y)
    {
        // For (660, 360) in the 1024 by 512 light target, px is 660 / 1920 * 1024 = 352 and py is
        // floor(170.67) = 170. A point on the right or lower edge of the rectangle would give 1024
        // or 512, one past the last texel, so probes must lie inside.
        const iVector2 size = target.GetSize();
        const auto px = static_cast<GLint>(std::floor((x - covered.x) / covered.width * static_cast<float>(size.x)));
        const auto py = static_cast<GLint>(std::floor((y - covered.y) / covered.height * static_cast<float>(size.y)));
        target.Bind(false);
        std::uint8_t texel[4] = {0, 0, 0, 0};
        glReadPixels(px, py, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        // The default framebuffer is bound again so that later drawing and reading do not hit this
        // target by accident.
        BindFramebuffer(0);
        return {texel[0], texel[1], texel[2], texel[3]};
    }
    Rgba LightAt(float x, float y) const { return Read(*lightTarget_, kView, x, y); }
    Rgba DepthAt(float x, float y) const { return Read(*visualizer_->depthTarget, kView, x, y); }

    // The tolerance applies to each channel separately, and EXPECT lets the loop go on, so one
    // failure reports all channels that are off.
    static void ExpectRgba(const Rgba& got, const Rgba& want, int tolerance, const std::string& what)
    {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got[c], want[c], tolerance) << what << ", channel " << c;
    }

    // Built from fixed numbers so that the random values a test draws are the same on each run.
    Random random_{11u, 12u};
    Random* savedRandom_ = nullptr;
    std::shared_ptr<DynamicTexture> lut_;
    std::unique_ptr<RenderTarget> lightTarget_;
    std::unique_ptr<GameSession> session_;
    std::unique_ptr<World> world_;
    std::unique_ptr<Visualizer> visualizer_;
    std::vector<std::unique_ptr<TileMap>> maps_;
    std::vector<std::unique_ptr<TextureSpan>> spans_;
    std::vector<std::shared_ptr<ParticleEffect>> parts_;
    RenderContext context_;
};

// One visualizer renders the four combinations in turn, so anything left over from the case before
// would show as well. The colour channels carry light and alpha carries the fog's darkness. The
// two probes lie near opposite corners, and the match must be exact.
TEST_F(LightMapTest, TheClearFollowsTheLightAndFogSwitches)
{
    struct Case
    {
        const char* what;
        bool disableLights, disableFow;
        Rgba expected;
    };
    const Case cases[] = {
        {"no light, fog cleared away over an empty world", false, false, {0, 0, 0, 0}},
        {"fog switched off keeps the clear's darkness", false, true, {0, 0, 0, 255}},
        {"lights off: flat grey, fog pass still run", true, false, {64, 64, 64, 0}},
        {"lights and fog off", true, true, {64, 64, 64, 0}},
    };
    for (const Case& c : cases) {
        visualizer_->switches.disableLights = c.disableLights;
        visualizer_->switches.disableFow = c.disableFow;
        visualizer_->RenderLightMap(context_);
        ExpectRgba(LightAt(100.0f, 100.0f), c.expected, 0, c.what);
        ExpectRgba(LightAt(1900.0f, 1000.0f), c.expected, 0, c.what);
    }
    // GL keeps an error recorded until it is read, so one check at the end covers all the renders
    // above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Decals of light layers add their texel colours; the same decals on a plain layer give no light.
TEST_F(LightMapTest, LightDecalsAddTheirTexelColoursWhereTheOverlayReadsThem)
{
    // The ship stands at (600, 300), so between x 720 and 840 all three decals of the light layer
    // overlap: 40 + 10 + 40 = 90, 80 + 20 + 80 = 180, and 120 + 30 + 120 = 270, which is cut to
    // 255.
    const Texture blue = Flat(40, 80, 120);
    const Texture dim = Flat(10, 20, 30);
    TileMapVisual& ship = AddShip({600.0f, 300.0f}, {false, true});
    AddDecals(ship.layers[1], {{fpRect(0.0f, 0.0f, 240.0f, 120.0f), blue},
                               {fpRect(120.0f, 0.0f, 240.0f, 120.0f), dim},
                               {fpRect(120.0f, 0.0f, 120.0f, 120.0f), blue}});
    // In the world this decal covers (600, 700) to (840, 820), around the probe at (660, 760). It
    // has the same blue texture as the lit one, so only the layer's Light flag can keep it dark.
    AddDecals(ship.layers[0], {{fpRect(0.0f, 400.0f, 240.0f, 120.0f), blue}});
    // With the fog pass off, alpha keeps the clear's 255, so the expected values also show that
    // decals add colour and leave alpha alone.
    visualizer_->switches.disableFow = true;
    visualizer_->RenderLightMap(context_);

    struct Probe
    {
        const char* what;
        float x, y;
        Rgba expected;
    };
    const Probe probes[] = {
        {"one blue decal", 660.0f, 360.0f, {40, 80, 120, 255}},
        // Blue saturates.
        {"two blue and the dim one", 780.0f, 360.0f, {90, 180, 255, 255}},
        {"the dim one alone", 900.0f, 360.0f, {10, 20, 30, 255}},
        {"left of the ship", 560.0f, 360.0f, {0, 0, 0, 255}},
        {"the plain layer's decal", 660.0f, 760.0f, {0, 0, 0, 255}},
    };
    for (const Probe& p : probes)
        ExpectRgba(LightAt(p.x, p.y), p.expected, 1, p.what);

    // With decals switched off nothing of the layer shows.
    visualizer_->switches.disableDecals = true;
    // The same target is rendered again, so black here also shows that the clear removed the first
    // map.
    visualizer_->RenderLightMap(context_);
    ExpectRgba(LightAt(660.0f, 360.0f), {0, 0, 0, 255}, 0, "decals off");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A batch of three quads takes ten decals of two textures: each full batch is drawn and the
// filling goes on, so every decal reaches the map.
TEST_F(LightMapTest, AFullBatchDrawsAndGoesOnWithEveryDecal)
{
    QuadBatch small(3);
    context_.quadBatch = &small;
    const Texture red = Flat(200, 0, 0);
    const Texture green = Flat(0, 150, 0);
    TileMapVisual& ship = AddShip({0.0f, 0.0f}, {true});
    std::vector<std::pair<fpRect, Texture>> decals;
    // Neighbours alternate between the textures. They start 180 apart and are 120 wide, so none
    // overlap, and the last one ends at 9 * 180 + 120 = 1740, still inside the view.
    for (int i = 0; i < 10; ++i)
        decals.emplace_back(fpRect(static_cast<float>(i) * 180.0f, 240.0f, 120.0f, 120.0f), i % 2 == 0 ? red : green);
    AddDecals(ship.layers[0], decals);
    // Only the difference counts, so the check does not depend on where the counter starts.
    const std::uint64_t flushesBefore = small.drawCount;
    visualizer_->RenderLightMap(context_);
    for (int i = 0; i < 10; ++i) {
        // The fog pass runs here, unlike in the decal test above, and leaves alpha at 0.
        const Rgba expected = i % 2 == 0 ? Rgba{200, 0, 0, 0} : Rgba{0, 150, 0, 0};
        ExpectRgba(LightAt(static_cast<float>(i) * 180.0f + 60.0f, 300.0f), expected, 1, "decal " + std::to_string(i));
    }
    // Ten quads at three per batch need 3 + 3 + 3 + 1, at least four draws. It is a lower bound
    // because the change of texture between decals may cost further draws.
    EXPECT_GE(small.drawCount - flushesBefore, 4u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A light part's colour is taken as premultiplied: a half-transparent texel adds its full colour,
// on top of the decal under it. With the lights off it is not drawn.
TEST_F(LightMapTest, ALightPartAddsItsPremultipliedColourOverTheDecals)
{
    TileMapVisual& ship = AddShip({0.0f, 0.0f}, {true});
    AddDecals(ship.layers[0], {{fpRect(300.0f, 200.0f, 240.0f, 240.0f), Flat(40, 40, 40)}});

    TextureSet pictures;
    std::vector<std::uint8_t> texels(8 * 8 * 4);
    // One step is one RGBA texel. The alpha of 128 tells the two readings apart: premultiplied red
    // adds its full 100 to the decal's 40, while straight alpha would add about 50 and give 90
    // instead of 140.
    for (std::size_t i = 0; i < texels.size(); i += 4) {
        texels[i] = 100;
        texels[i + 1] = 60;
        texels[i + 2] = 20;
        texels[i + 3] = 128;
    }
    TextureSampling nearest;
    nearest.filter = 0;
    // The key must equal the Texture parameter in the XML below, since the effect is handed this
    // set to find its picture.
    pictures["glow"] = Texture::FromPhysical(DynamicTexture::Create(0, iVector2(8, 8), nearest, texels.data()));
    pugi::xml_document document;
    document.load_string("<ParticleEffect><Declaration>Emitter</Declaration><Parameters>"
                         "<Parameter><Name>EmitterSpawnDelay</Name><Value>100</Value></Parameter>"
                         "<Parameter><Name>Texture</Name><Value>glow</Value></Parameter>"
                         "<Parameter><Name>BlendMode</Name><Value>0</Value></Parameter>"
                         "</Parameters></ParticleEffect>");
    ParticleEffectDefinition definition;
    ParticleReadContext read;
    definition.Read(document.document_element(), read);
    auto part = std::make_shared<ParticleEffect>(definition, nullptr, &pictures, std::make_shared<ParticleCommon>());
    // The single particle is spawned directly, so the test needs no time step and does not wait
    // for the emitter's delay.
    part->SpawnParticle({420.0f, 320.0f}, {}, 0.0f, random_);
    // Set after the spawn so that it replaces whatever scale the particle was given. The second
    // probe at (310, 210) is 110 units away on both axes and must stay outside the enlarged
    // picture.
    part->GetParticles().back().scale = 8.0f;
    visualizer_->lightParts.push_back(part.get());
    visualizer_->switches.disableFow = true;

    visualizer_->RenderLightMap(context_);
    ExpectRgba(LightAt(420.0f, 320.0f), {140, 100, 60, 255}, 2, "the part over the decal");
    ExpectRgba(LightAt(310.0f, 210.0f), {40, 40, 40, 255}, 1, "the decal beside the part");

    // The fog switch is still set from above, yet alpha is expected to be 0: the same result as
    // the last case of the clear test.
    visualizer_->switches.disableLights = true;
    visualizer_->RenderLightMap(context_);
    ExpectRgba(LightAt(420.0f, 320.0f), {64, 64, 64, 0}, 0, "lights off");
    // The effect is a local that dies before TearDown destroys the visualizer, so its raw pointer
    // must not stay in the list.
    visualizer_->lightParts.clear();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A whole frame: the upper rooms of a ship explored, the lower ones not; the fog from the light
// map's alpha hides the lower rooms, and another ship's hull, drawn after the fog, stays bright.
TEST_F(LightMapTest, TheWorldPassHidesFoggedRoomsAndShowsAnotherShipsHullOverTheFog)
{
    // The grid matches the view with cells of 120 by 60 units: 16 * 120 = 1920 and 18 * 60 = 1080.
    // The nine revealed rows therefore end at y = 540, half way down.
    constexpr int kColumns = 16;
    constexpr int kRows = 18;
    const Texture tile = Flat(200, 100, 40);
    const Texture hull = Flat(40, 200, 220);
    visualizer_->darknessTextures.assign(6, Flat(0, 0, 0));

    // The ship fills the view: rows 0..8 revealed, 9..17 fogged.
    TileMapVisual& ship = AddShip({0.0f, 0.0f}, {false});
    // The last map is this ship's only until the next AddShip call, so the reference is taken now.
    TileMapLayer& cells = *maps_.back()->Layers[0];
    cells.SetCells(nullptr, kColumns, kRows);
    for (int row = 0; row < 9; ++row) {
        for (int column = 0; column < kColumns; ++column)
            cells.CellAt(column, row) = cell::kRevealed;
    }
    TileLayerVisual& layer = ship.layers[0];
    layer.active = true;
    auto span = std::make_unique<TextureSpan>();
    span->texture = tile;
    span->bounds = kView;
    span->quads.push_back(RectQuad(kView, 0.0f));
    layer.spanTree = std::make_shared<BinTree2D>(fpRect(0.0f, 0.0f, 2048.0f, 2048.0f), 64.0f);
    // The tree stores the raw pointer, so this has to come before the owner is moved into spans_,
    // after which get() would return null. The span itself keeps its address.
    layer.spanTree->Insert(span.get(), span->bounds);
    spans_.push_back(std::move(span));

    // The other ship: only a hull quad over the lower right, in its own frame at (1440, 720).
    TileMapVisual& other = AddShip({1440.0f, 720.0f}, {});
    // The same number as the key under which AddShip filed this second ship.
    other.slot = 2;
    HullQuad& piece = other.hull.quads.emplace_back();
    piece.texture = hull;
    // The corner order differs from RectQuad's: top-right, top-left, bottom-right, bottom-left. In
    // the world the piece covers (1440, 720) to (1920, 1080), where the first ship's rooms are
    // fogged.
    piece.corners[0] = {480.0f, 0.0f};
    piece.corners[1] = {0.0f, 0.0f};
    piece.corners[2] = {480.0f, 360.0f};
    piece.corners[3] = {0.0f, 360.0f};
    // The hull texture is one flat colour, so these coordinates have no influence on the probed
    // pixel.
    piece.uv[2] = 4.0f;
    piece.uv[3] = 4.0f;
    piece.bounds = fpRect(0.0f, 0.0f, 480.0f, 360.0f);

    const auto item = [](DrawItemKind kind, std::int32_t key, const void* reference) {
        DrawItem made;
        made.kind = kind;
        made.key = key;
        made.reference = reference;
        return made;
    };
    // The items are listed in the opposite order to the one the frame needs, which is the tiles,
    // then the fog over them, then the hull over the fog. The sort below has to put them right.
    visualizer_->drawList = {item(DrawItemKind::Hull, 999999, &other), item(DrawItemKind::FogOfWar, 999997, nullptr),
                             item(DrawItemKind::TileLayer, -1000, &layer)};
    // Numbered before the sort, so sequence holds the place in which an item was added.
    for (std::size_t i = 0; i < visualizer_->drawList.size(); ++i)
        visualizer_->drawList[i].sequence = static_cast<std::int32_t>(i);
    std::stable_sort(visualizer_->drawList.begin(), visualizer_->drawList.end(), DrawItem::Less);

    context_.viewIndex = 0;
    BeginFrame(0, 0, 0);
    // The light map has to be finished before Draw, which takes both light and fog from it. It is
    // rendered into its own target, so the screen view is bound afterwards.
    visualizer_->RenderLightMap(context_);
    ScreenView::Bind(GetScreenViews()[0]);
    visualizer_->Draw(context_);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    struct Probe
    {
        const char* what;
        float x, y;
        Rgb expected;
    };
    const Probe probes[] = {
        {"an explored room, upper left", 100.0f, 100.0f, {200, 100, 40}},
        {"an explored room, upper right", 1800.0f, 400.0f, {200, 100, 40}},
        {"an unexplored room, lower left", 100.0f, 900.0f, {0, 0, 0}},
        {"an unexplored room, lower middle", 900.0f, 1000.0f, {0, 0, 0}},
        {"the other ship's hull over the fog", 1700.0f, 950.0f, {40, 200, 220}},
    };
    // No light is added in this scene, so revealed tiles get the full ambient of the table's first
    // row and keep their texture colour.
    for (const Probe& p : probes)
        ExpectNear(PixelAt(p.x, p.y), p.expected, 1, p.what);
}

// Adds ambient occlusion and hand-made draw items to the light map fixture. The depth tests fill
// the draw list, call RenderDepthMap and read the depth target, where 0 is the plane and 255 is
// far away or empty.
class DepthMapTest : public LightMapTest
{
protected:
    void SetUp() override
    {
        LightMapTest::SetUp();
        if (IsSkipped())
            return;
        visualizer_->aoEnabled = true;
        // Wanting occlusion is not enough, it must really be active; otherwise the tests stop
        // here.
        ASSERT_TRUE(visualizer_->IsAOActive());
        white_ = Flat(255, 255, 255);
    }
    void TearDown() override
    {
        decals_.clear();
        white_ = Texture{};
        LightMapTest::TearDown();
    }

    // The depth goes into both the quad's vertices and the item. The item keeps a raw pointer, so
    // the decoration moves into decals_, where growing the vector moves only the owning pointers.
    void AddDecalItem(const fpRect& r, float z, std::uint8_t firstAlpha = 255)
    {
        auto decal = std::make_unique<Decoration>();
        decal->quad = RectQuad(r, z, firstAlpha);
        decal->texture = white_;
        DrawItem item;
        item.kind = DrawItemKind::Decal;
        item.depth = z;
        item.reference = decal.get();
        visualizer_->drawList.push_back(item);
        decals_.push_back(std::move(decal));
    }

    // A one-layer ship at the origin drawn from one span over the rectangle.
    void AddSpanLayer(const fpRect& r, std::uint8_t sortFlag)
    {
        TileMapVisual& ship = AddShip({0.0f, 0.0f}, {false});
        TileLayerVisual& layer = ship.layers[0];
        auto span = std::make_unique<TextureSpan>();
        span->texture = white_;
        span->bounds = r;
        span->sortFlag = sortFlag;
        span->quads.push_back(RectQuad(r, 0.0f));
        layer.spanTree = std::make_shared<BinTree2D>(fpRect(0.0f, 0.0f, 2048.0f, 2048.0f), 64.0f);
        layer.spanTree->Insert(span.get(), span->bounds);
        DrawItem item;
        item.kind = DrawItemKind::TileLayer;
        // Points into the visual held by tileMapVisuals, so the draw list has to be emptied
        // whenever those visuals are.
        item.reference = &layer;
        visualizer_->drawList.push_back(item);
        spans_.push_back(std::move(span));
    }

    Texture white_;
    std::vector<std::unique_ptr<Decoration>> decals_;
};

// Opaque items write clamp(z / 300, 0, 1) over the white clear; a decal whose first vertex is not
// fully opaque stays out.
TEST_F(DepthMapTest, OpaqueItemsWriteTheirDepthOverWhite)
{
    struct Case
    {
        const char* what;
        float z;
        std::uint8_t firstAlpha;
        int expected;
    };
    // 150 / 300 * 255 = 127.5 may round either way, hence the tolerance of 1 below; 60 / 300 * 255
    // is exactly 51. A first alpha of 254 already excludes the decal, leaving the clear's 255
    // although its z of 0 would write 0.
    const Case cases[] = {
        {"on the plane", 0.0f, 255, 0},
        {"half way", 150.0f, 255, 128},
        {"a fifth", 60.0f, 255, 51},
        {"beyond the range", 450.0f, 255, 255},
        {"in front of the plane", -40.0f, 255, 0},
        {"first vertex nearly opaque", 0.0f, 254, 255},
        {"first vertex transparent", 0.0f, 0, 255},
    };
    // Each case has its own column, 200 wide and 240 apart; the seventh ends at 6 * 240 + 200 =
    // 1640. The probes take the column centres.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        AddDecalItem(fpRect(static_cast<float>(i) * 240.0f, 0.0f, 200.0f, 200.0f), cases[i].z, cases[i].firstAlpha);
    visualizer_->RenderDepthMap(context_);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const int e = cases[i].expected;
        ExpectRgba(DepthAt(static_cast<float>(i) * 240.0f + 100.0f, 100.0f), {e, e, e, 255}, 1, cases[i].what);
    }
    ExpectRgba(DepthAt(100.0f, 700.0f), {255, 255, 255, 255}, 0, "nothing drawn");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Spans marked for sorting stay out of the depth map in the one territory, and only there.
TEST_F(DepthMapTest, MarkedSpansStayOutOnlyInTheirTerritory)
{
    struct Case
    {
        const char* territory;
        std::uint8_t sortFlag;
        bool drawn;
    };
    // The third case shows that the whole name must match and not just its beginning; the last one
    // covers a session with no territory set.
    const Case cases[] = {
        {"vectron_territory", 1, false},
        {"vectron_territory", 0, true},
        {"vectron_territory_2", 1, true},
        {"", 1, true},
    };
    for (const Case& c : cases) {
        // The items point into the layers that the next line destroys, so both containers are
        // emptied together.
        visualizer_->drawList.clear();
        visualizer_->tileMapVisuals.clear();
        AddSpanLayer(fpRect(240.0f, 120.0f, 480.0f, 240.0f), c.sortFlag);
        session_->persistent->CurrentTerritory = c.territory;
        visualizer_->RenderDepthMap(context_);
        // The span lies at z 0, so it writes 0 when drawn; when it is left out, the clear's 255
        // remains.
        const int e = c.drawn ? 0 : 255;
        ExpectRgba(DepthAt(480.0f, 240.0f), {e, e, e, 255}, 0,
                   std::string(c.territory) + " flag " + std::to_string(c.sortFlag));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The world pass with ambient occlusion: an item on the plane looks as it does without it; a deep
// item darkens beside a nearer one and keeps its colour away from it.
TEST_F(DepthMapTest, AOLeavesThePlaneAloneAndShadesDeepItemsBesideNearerOnes)
{
    context_.viewIndex = 0;
    const auto frame = [&](bool ao) {
        visualizer_->aoEnabled = ao;
        visualizer_->drawList.clear();
        decals_.clear();
        // The deep item covers the whole view and the near one then hides its left half. That puts
        // the depth step at x = 960, between the pixels 630 and 643 probed below.
        AddDecalItem(fpRect(0.0f, 0.0f, 1920.0f, 1080.0f), 150.0f);
        AddDecalItem(fpRect(0.0f, 0.0f, 960.0f, 1080.0f), 0.0f);
        BeginFrame(0, 0, 0);
        visualizer_->RenderLightMap(context_);
        if (ao)
            visualizer_->RenderDepthMap(context_);
        ScreenView::Bind(GetScreenViews()[0]);
        visualizer_->Draw(context_);
    };
    // Errors left from earlier calls are drained first, so the check further down reports only
    // what these frames cause.
    while (glGetError() != GL_NO_ERROR) {}
    frame(false);
    const Rgb nearPlain = Pixel(630, 360);
    const Rgb deepEdgePlain = Pixel(643, 360);
    const Rgb deepFarPlain = Pixel(1000, 360);
    // Lit by the full ambient of the table's first row.
    ExpectNear(nearPlain, {255, 255, 255}, 0, "on the plane without AO");
    ExpectNear(deepEdgePlain, {255, 255, 255}, 0, "deep without AO");
    frame(true);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ExpectNear(Pixel(630, 360), nearPlain, 0, "on the plane, next to the edge");
    ExpectNear(Pixel(320, 360), nearPlain, 0, "on the plane, far from the edge");
    ExpectNear(Pixel(1000, 360), deepFarPlain, 0, "deep, away from the nearer item");
    const Rgb deepEdge = Pixel(643, 360);
    // Only red is compared. The lower bound works out as deepEdge * 2 + 2 >= 255, so at least 127:
    // the shading has to show without going beyond about half.
    EXPECT_LT(deepEdge[0], deepEdgePlain[0]) << "deep, beside the nearer item";
    EXPECT_GE(deepEdge[0] * 2 + 2, deepEdgePlain[0]) << "at most half darker";
}

} // namespace light_map_test
} // namespace qrn::gltest
