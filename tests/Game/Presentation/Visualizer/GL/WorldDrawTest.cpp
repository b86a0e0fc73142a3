// The battle renderer's frame in a real 1280 x 720 window: the world in perspective through the
// light overlay, the light-setting table's rows, tile maps following their draw position through
// the overlay's offsets, a full light batch, the AO pre-pass, fringes over a ship's tiles, and the GL
// objects of a teardown.
#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>

#include "Framework/Code/Common/Effects/IrcWriter.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Framework/Code/Common/Graphics/LightOverlayBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/RenderTarget.h"
#include "Framework/Code/Common/Graphics/ShaderEffects.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "Game/Presentation/IngameEffects/IngameEffects.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/CellWord.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"
#include "Game/World/World.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"
#include "tests/Game/Presentation/Visualizer/TileVisualsSupport.h"
#include "tests/Support/CharacterContent.h"
#include "tests/Support/TextureContent.h"

namespace qrn::gltest {
namespace world_draw_test {

constexpr int kLutWidth = 256;
constexpr int kLutHeight = 64;
const Rgb kWhite = {255, 255, 255};
const Rgb kBlack = {0, 0, 0};

// Row 0 unlit (full ambient, no light), row 1 ambient 0.5 and light factor 0.
std::shared_ptr<DynamicTexture> MakeLut()
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kLutWidth) * kLutHeight * 4, 0);
    for (int x = 0; x < kLutWidth; ++x) {
        for (int c = 0; c < 3; ++c) {
            rgba[static_cast<std::size_t>(x) * 4 + c] = 255;
            rgba[(static_cast<std::size_t>(kLutWidth) + x) * 4 + c] = 128;
        }
    }
    TextureSampling nearest;
    nearest.filter = 0;
    return DynamicTexture::Create(0, iVector2(kLutWidth, kLutHeight), nearest, rgba.data());
}

// A rectangle of the world as a light-overlay quad: top-left, bottom-left, top-right, bottom-right.
LightQuad RectQuad(const fpRect& r, float z, std::uint8_t slot, std::uint8_t environment)
{
    LightQuad q{};
    const float xs[4] = {r.x, r.x, r.x + r.width, r.x + r.width};
    const float ys[4] = {r.y, r.y + r.height, r.y, r.y + r.height};
    const float us[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float vs[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
        q[i] = LightOverlayVertex{xs[i], ys[i], z, 0xFFFFFFFFu, us[i], vs[i], {slot, 0, 0, environment}};
    return q;
}

// GL objects of each kind alive now: names are small integers, probed one by one.
struct LiveObjects
{
    int textures = 0;
    int framebuffers = 0;
    bool operator==(const LiveObjects& o) const { return textures == o.textures && framebuffers == o.framebuffers; }
};

LiveObjects CountLive()
{
    LiveObjects live;
    for (GLuint name = 1; name < 4096; ++name) {
        live.textures += glIsTexture(name) ? 1 : 0;
        live.framebuffers += glIsFramebuffer(name) ? 1 : 0;
    }
    return live;
}

class WorldDrawTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        lut_ = MakeLut();
        TextureSampling linear;
        lightTarget_ = RenderTarget::Create(0, linear, 1024, 512);
        white_ = Texture::FromPhysical(FlatTexture(4, 4, 255, 255, 255));
        tile_ = Texture::FromPhysical(FlatTexture(4, 4, 200, 100, 40));
        world_ = std::make_unique<World>(nullptr);
        visualizer_ = MakeVisualizer(*world_);
        context_.viewIndex = 0;
        context_.quadBatch = quads.get();
        context_.primitiveBatch = primitives.get();
    }
    void TearDown() override
    {
        visualizer_.reset();
        world_.reset();
        lightTarget_.reset();
        lut_.reset();
        white_ = Texture{};
        tile_ = Texture{};
        GLTest::TearDown();
    }

    std::unique_ptr<Visualizer> MakeVisualizer(World& world)
    {
        VisualizerServices services;
        services.lightTarget = lightTarget_.get();
        services.lightSettingLut = Texture::FromPhysical(lut_);
        auto visualizer = std::make_unique<Visualizer>(services, world);
        visualizer->CreateRenderResources();
        visualizer->aoEnabled = false;
        // The camera shows the design screen's 1920 x 1080 units, so one unit is 2/3 pixel.
        visualizer->camera.visibleRect = fpRect(0.0f, 0.0f, 1920.0f, 1080.0f);
        visualizer->cullRect = visualizer->camera.visibleRect;
        return visualizer;
    }

    void AddDecal(const fpRect& r, float z, const Texture& texture, std::uint8_t environment = 0)
    {
        auto decal = std::make_unique<Decoration>();
        decal->quad = RectQuad(r, z, 0, environment);
        decal->texture = texture;
        DrawItem item;
        item.kind = DrawItemKind::Decal;
        item.depth = z;
        item.reference = decal.get();
        item.sequence = static_cast<std::int32_t>(visualizer_->drawList.size());
        visualizer_->drawList.push_back(item);
        decals_.push_back(std::move(decal));
    }

    void Frame()
    {
        BeginFrame(0, 0, 0);
        visualizer_->RenderLightMap(context_);
        ScreenView::Bind(GetScreenViews()[0]);
        visualizer_->Draw(context_);
    }

    // A tile map of one layer drawn from one span of quads built in the map's own frame.
    TileMapVisual& AddTileMap(const fpVector2& position, std::vector<LightQuad> quads)
    {
        map_ = std::make_unique<TileMap>();
        map_->Layers.push_back(std::make_shared<TileMapLayer>());
        map_->SetPosition(position);
        auto visual = std::make_unique<TileMapVisual>();
        visual->tileMap = map_.get();
        visual->slot = 1;
        visual->layers.emplace_back();
        TileLayerVisual& layer = visual->layers.back();
        layer.tileMap = map_.get();
        layer.visual = visual.get();
        span_ = std::make_unique<TextureSpan>();
        span_->texture = tile_;
        span_->bounds = fpRect(0.0f, 0.0f, 2000.0f, 1200.0f);
        span_->quads = std::move(quads);
        layer.spanTree = std::make_shared<BinTree2D>(fpRect(0.0f, 0.0f, 2048.0f, 2048.0f), 64.0f);
        layer.spanTree->Insert(span_.get(), span_->bounds);
        DrawItem item;
        item.kind = DrawItemKind::TileLayer;
        item.reference = &layer;
        visualizer_->drawList.push_back(item);
        TileMapVisual& result = *visual;
        visualizer_->tileMapVisuals[7] = std::move(visual);
        return result;
    }

    std::shared_ptr<DynamicTexture> lut_;
    std::unique_ptr<RenderTarget> lightTarget_;
    Texture white_;
    Texture tile_;
    std::unique_ptr<World> world_;
    std::unique_ptr<Visualizer> visualizer_;
    std::unique_ptr<TileMap> map_;
    std::unique_ptr<TextureSpan> span_;
    std::vector<std::unique_ptr<Decoration>> decals_;
    RenderContext context_;
};

// The perspective makes a quad on the world plane cover exactly what the 2D camera shows, and
// one as far behind as the eye is in front of the plane half of it, around the centre.
TEST_F(WorldDrawTest, AQuadAtDepthZeroFillsTheViewAndTwiceAsFarHalfOfIt)
{
    AddDecal(fpRect(0.0f, 0.0f, 1920.0f, 1080.0f), 0.0f, white_);
    Frame();
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {1279, 0}, {0, 719}, {1279, 719}, {640, 360}})
        ExpectNear(Pixel(x, y), kWhite, 0, "depth 0 at " + std::to_string(x) + "," + std::to_string(y));

    decals_.clear();
    visualizer_->drawList.clear();
    AddDecal(fpRect(0.0f, 0.0f, 1920.0f, 1080.0f), 1920.0f, white_);
    Frame();
    ExpectNear(Pixel(330, 190), kWhite, 0, "inside the centre 640 x 360");
    ExpectNear(Pixel(950, 530), kWhite, 0, "inside, lower right");
    ExpectNear(Pixel(310, 170), kBlack, 0, "outside, upper left");
    ExpectNear(Pixel(970, 550), kBlack, 0, "outside, lower right");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Unlit, a texture keeps its exact colours; the row of Ambient 0.5 and light factor 0 halves them.
TEST_F(WorldDrawTest, TheLightTableRowOfAnItemScalesItsColours)
{
    AddDecal(fpRect(0.0f, 0.0f, 960.0f, 1080.0f), 0.0f, tile_, 0);
    AddDecal(fpRect(960.0f, 0.0f, 960.0f, 1080.0f), 0.0f, tile_, 1);
    Frame();
    ExpectNear(Pixel(320, 360), {200, 100, 40}, 1, "row 0");
    ExpectNear(Pixel(960, 360), {100, 50, 20}, 1, "row 1");
}

// More quads than the light batch holds: the batch is drawn when full and the rest follows, so
// the layer's last cell shows.
TEST_F(WorldDrawTest, ALayerOfMoreQuadsThanTheBatchHoldsDrawsItsLastCell)
{
    std::vector<LightQuad> quads(LightOverlayBatch::kCapacity + 4,
                                 RectQuad(fpRect(0.0f, 0.0f, 30.0f, 30.0f), 0.0f, 1, 0));
    quads.back() = RectQuad(fpRect(1500.0f, 900.0f, 120.0f, 60.0f), 0.0f, 1, 0);
    AddTileMap(fpVector2(0.0f, 0.0f), std::move(quads));
    Frame();
    ExpectNear(Pixel(1040, 620), {200, 100, 40}, 1, "the last cell");
    ExpectNear(Pixel(5, 5), {200, 100, 40}, 1, "the first cells");
}

// The "onlyLights" view puts the light map over the whole screen (here cleared to black), unless
// the lights are switched off; the depth map shows only while AO is active.
TEST_F(WorldDrawTest, DebugViewsCoverTheScreenWithTheLightOrDepthMap)
{
    AddDecal(fpRect(0.0f, 0.0f, 1920.0f, 1080.0f), 0.0f, white_);
    struct Case
    {
        const char* what;
        bool onlyLights, disableLights, showDepth, ao;
        Rgb centre;
    };
    const Case cases[] = {
        {"no debug view", false, false, false, false, kWhite},
        {"only lights", true, false, false, false, kBlack},
        {"only lights, lights off", true, true, false, false, kWhite},
        {"depth map without AO", false, false, true, false, kWhite},
        {"depth map with AO", false, false, true, true, kBlack},
    };
    for (const Case& c : cases) {
        visualizer_->switches.onlyLights = c.onlyLights;
        visualizer_->switches.disableLights = c.disableLights;
        visualizer_->switches.showDepthTexture = c.showDepth;
        visualizer_->aoEnabled = c.ao;
        BeginFrame(0, 0, 0);
        visualizer_->RenderLightMap(context_);
        visualizer_->RenderDepthMap(context_);
        ScreenView::Bind(GetScreenViews()[0]);
        visualizer_->Draw(context_);
        ExpectNear(Pixel(640, 360), c.centre, 0, c.what);
        ExpectNear(Pixel(5, 5), c.centre, 0, c.what);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// With ambient occlusion on, the depth pre-pass runs before the world and GL reports no error.
TEST_F(WorldDrawTest, TheAOPrepassRunsWithoutGLErrors)
{
    AddDecal(fpRect(0.0f, 0.0f, 1920.0f, 1080.0f), 100.0f, white_);
    AddDecal(fpRect(0.0f, 0.0f, 960.0f, 1080.0f), 0.0f, tile_);
    visualizer_->aoEnabled = true;
    ASSERT_TRUE(visualizer_->IsAOActive());
    while (glGetError() != GL_NO_ERROR) {}
    const std::uint64_t before = visualizer_->lightBatch->drawCount;
    BeginFrame(0, 0, 0);
    visualizer_->RenderOffscreen(context_);
    ScreenView::Bind(GetScreenViews()[0]);
    visualizer_->drawList.clear();
    decals_.clear();
    AddDecal(fpRect(0.0f, 0.0f, 1920.0f, 1080.0f), 100.0f, white_);
    AddDecal(fpRect(0.0f, 0.0f, 960.0f, 1080.0f), 0.0f, tile_);
    visualizer_->Draw(context_);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Pre-pass: one draw per texture, front to back; world: the deep quad, then the one on the plane.
    EXPECT_EQ(visualizer_->lightBatch->drawCount - before, 4u);
    ExpectNear(Pixel(320, 360), {200, 100, 40}, 2, "the near quad over the deep one");
    EXPECT_EQ(visualizer_->lightBatch->depthMode, 0);
}

// Building the GL side and tearing the renderer down leaves as many GL textures and framebuffers
// alive as before, for an empty World and one that was drawn.
TEST_F(WorldDrawTest, TeardownReleasesEveryGLObjectItMade)
{
    visualizer_.reset();
    for (const bool populated : {false, true}) {
        const LiveObjects before = CountLive();
        {
            World world(nullptr);
            std::unique_ptr<Visualizer> visualizer = MakeVisualizer(world);
            visualizer_ = std::move(visualizer);
            if (populated) {
                AddDecal(fpRect(0.0f, 0.0f, 1920.0f, 1080.0f), 50.0f, white_);
                visualizer_->aoEnabled = true;
                Frame();
            }
            // The probe sees what the renderer made: its depth target and rotation texture at least.
            const LiveObjects during = CountLive();
            EXPECT_GE(during.textures, before.textures + 2);
            EXPECT_GE(during.framebuffers, before.framebuffers + 1);
            visualizer_.reset();
        }
        const LiveObjects after = CountLive();
        EXPECT_EQ(after.textures, before.textures) << (populated ? "populated" : "empty");
        EXPECT_EQ(after.framebuffers, before.framebuffers) << (populated ? "populated" : "empty");
        decals_.clear();
    }
}

// The "test_arm" character: a red 40 x 40 body at the root and a green 80 x 10 arm to its right.
IrcDescription TestArm()
{
    IrcDescription d;
    d.frameRate = 30;
    d.textures = {"body.png", "arm.png"};
    d.bones = {{"Root", 0}, {"Arm", 0}};
    d.quads = {{"body", 0, 0, {}}, {"arm", 1, 1, MakeIrcTransform(40.0f, 0.0f, 0.0f, 0.0f)}};
    d.animations.push_back(test::HeldAnimation("still", 1, test::Pose({})));
    return d;
}

class CharacterOverTilesTest : public WorldDrawTest
{
protected:
    void SetUp() override
    {
        WorldDrawTest::SetUp();
        if (IsSkipped())
            return;
        AssetHandler::RegisterAssetType<RigidCharacterDefinition>("Character");
        AssetHandler::RegisterAssetType<ParticleDefinitionTable>("ParticleSet");
        const std::string root = ContentRoot().string();
        test::WriteTextureContent(root);
        const std::uint8_t red[4] = {255, 0, 0, 255};
        const std::uint8_t green[4] = {0, 255, 0, 255};
        test::WriteFlatPicture(root, "Characters/Test/body.png", 40, 40, red);
        test::WriteFlatPicture(root, "Characters/Test/arm.png", 80, 10, green);
        test::WriteCharacterFile(root, "Characters/Test/test_arm.irc", TestArm());
        // No effects on this character: an empty effect file, whose writing lists the files above.
        const std::string noEffects = "<ParticleEffects></ParticleEffects>";
        WriteContent(IngameEffects::kParticleFile, std::vector<std::uint8_t>(noEffects.begin(), noEffects.end()));
        assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        effects_ = std::make_unique<IngameEffects>(*assets_);
        character_ = effects_->Spawn("Characters/Test/test_arm.irc");
        ASSERT_NE(character_, nullptr);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            character_.reset();
            effects_.reset();
            assets_.reset();
            AssetHandler::ClearAssetTypes();
        }
        WorldDrawTest::TearDown();
    }

    std::unique_ptr<AssetHandler> assets_;
    std::unique_ptr<IngameEffects> effects_;
    std::shared_ptr<HandledRigidCharacter> character_;
};

// A character item after a tile layer is drawn over the tiles, in its own colours when unlit.
TEST_F(CharacterOverTilesTest, ATestArmObjectDrawsOverTiles)
{
    AddTileMap(fpVector2(0.0f, 0.0f), {RectQuad(fpRect(0.0f, 0.0f, 1920.0f, 1080.0f), 0.0f, 1, 0)});
    character_->position = {600.0f, 390.0f};
    character_->Update(1.0f / 30.0f);
    DrawItem item;
    item.kind = DrawItemKind::Character;
    item.reference = static_cast<const RigidCharacter*>(character_.get());
    item.sequence = 1;
    visualizer_->drawList.push_back(item);
    Frame();
    // 1.5 units a pixel: the body about (600, 390) lies near pixel (400, 260), the arm right of it.
    ExpectNear(Pixel(396, 256), {255, 0, 0}, 2, "the body");
    ExpectNear(Pixel(440, 260), {0, 255, 0}, 2, "the arm");
    ExpectNear(Pixel(100, 100), {200, 100, 40}, 1, "the tiles around it");
}

// A character standing on a light layer is a light: drawn into the light map in its own colours.
TEST_F(CharacterOverTilesTest, ACharacterOnALightLayerLightsTheMapInItsColours)
{
    map_ = std::make_unique<TileMap>();
    auto lightLayer = std::make_shared<TileMapLayer>();
    lightLayer->Light = true;
    map_->Layers.push_back(lightLayer);
    auto visual = std::make_unique<TileMapVisual>();
    visual->tileMap = map_.get();
    TileLayerVisual& layer = visual->layers.emplace_back();
    layer.tileMap = map_.get();
    layer.visual = visual.get();
    character_->position = {600.0f, 390.0f};
    character_->Update(1.0f / 30.0f);
    Prop& prop = layer.props.emplace_back();
    prop.effect = character_;
    prop.bounds = fpRect(560.0f, 350.0f, 160.0f, 80.0f);
    layer.propTree = std::make_shared<b2DynamicTree>();
    b2AABB box;
    box.lowerBound.Set(560.0f / 120.0f, 350.0f / 120.0f);
    box.upperBound.Set(720.0f / 120.0f, 430.0f / 120.0f);
    layer.propTree->CreateProxy(box, nullptr);
    visualizer_->tileMapVisuals[3] = std::move(visual);
    visualizer_->switches.disableFow = true;

    visualizer_->RenderLightMap(context_);
    // The light map covers the cull rectangle (the view): 1024 / 1920 texels a unit, v = 0 at the top.
    const auto lightAt = [&](float x, float y) {
        lightTarget_->Bind(false);
        std::uint8_t texel[4] = {0, 0, 0, 0};
        glReadPixels(static_cast<GLint>(x * 1024.0f / 1920.0f), static_cast<GLint>(y * 512.0f / 1080.0f), 1, 1, GL_RGBA,
                     GL_UNSIGNED_BYTE, texel);
        BindFramebuffer(0);
        return Rgb{texel[0], texel[1], texel[2]};
    };
    ExpectNear(lightAt(594.0f, 384.0f), {255, 0, 0}, 2, "the body");
    ExpectNear(lightAt(660.0f, 390.0f), {0, 255, 0}, 2, "the arm");
    ExpectNear(lightAt(300.0f, 700.0f), kBlack, 0, "away from it");

    // On a plain layer it gives no light.
    lightLayer->Light = false;
    visualizer_->RenderLightMap(context_);
    ExpectNear(lightAt(594.0f, 384.0f), kBlack, 0, "on a plain layer");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A ship built the way the bundle's are: a tileset read by the real reader, its tile picture loaded
// by the texture handler, the layer's spans built from the cells.
class ShipTilesTest : public WorldDrawTest
{
protected:
    static constexpr std::uint8_t kTile[4] = {200, 100, 40, 255};
    static constexpr std::uint8_t kStrip[4] = {0, 200, 250, 255};

    void SetUp() override
    {
        WorldDrawTest::SetUp();
        if (IsSkipped())
            return;
        AssetHandler::RegisterAssetType<FringeSet>("FringeSet");
        AssetHandler::RegisterAssetType<RigidCharacterDefinition>("Character");
        AssetHandler::RegisterAssetType<ParticleDefinitionTable>("ParticleSet");
        const std::string root = ContentRoot().string();
        test::WriteTextureContent(root);
        test::WriteFlatPicture(root, "Tiles/floor.png", 120, 60, kTile);
        // The floor strip of the fringe set only the fringe test's tileset names.
        test::WriteFlatPicture(root, "Tiles/Fringes/strip/floor_double_end_01.png", 120, 24, kStrip);
        const std::string noEffects = "<ParticleEffects></ParticleEffects>";
        WriteContent(IngameEffects::kParticleFile, std::vector<std::uint8_t>(noEffects.begin(), noEffects.end()));
        assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        tileset_ = test::TilesetFromText("Tilesets/ship.xml", test::TilesetXml({{"floor", "floor.png"}}));

        MakeShipVisualizer();
    }
    void MakeShipVisualizer()
    {
        visualizer_.reset();
        VisualizerServices services;
        services.textures = &GetTextureHandler(*assets_);
        services.assets = assets_.get();
        services.lightTarget = lightTarget_.get();
        services.lightSettingLut = Texture::FromPhysical(lut_);
        services.screenArea = [] { return fpRect(0.0f, 0.0f, 1920.0f, 1080.0f); };
        visualizer_ = std::make_unique<Visualizer>(services, *world_);
        visualizer_->CreateRenderResources();
        visualizer_->camera.visibleRect = fpRect(0.0f, 0.0f, 1920.0f, 1080.0f);
        visualizer_->cullRect = visualizer_->camera.visibleRect;
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            visualizer_.reset();
            ship_.reset();
            tileset_.reset();
            assets_.reset();
            AssetHandler::ClearAssetTypes();
        }
        WorldDrawTest::TearDown();
    }

    // An 8 x 6 ship at the position, every cell the floor tile in room 0 of the environment.
    void BuildShip(const fpVector2& position, std::uint8_t environment)
    {
        ship_ = std::make_unique<TileMap>();
        ship_->id = world_->TakeEntityId();
        auto layer = std::make_shared<TileMapLayer>();
        layer->SetCells(tileset_, 8, 6);
        for (std::int32_t row = 0; row < 6; ++row)
            for (std::int32_t column = 0; column < 8; ++column)
                layer->CellAt(column, row) = 1;
        ship_->Layers.push_back(layer);
        ship_->ForegroundIndex = 0;
        ship_->boundsSize = {960.0f, 360.0f};
        ship_->Rooms.resize(1);
        ship_->Rooms[0].EnvironmentIndex = environment;
        ship_->SetPosition(position);
        visualizer_->CreateTileMapVisual(*ship_);
        visualizer_->RebuildLayerSpans(*visualizer_->tileMapVisuals.at(ship_->id.value));
    }
    void ShipFrame()
    {
        BeginFrame(0, 0, 0);
        visualizer_->RenderOffscreen(context_);
        ScreenView::Bind(GetScreenViews()[0]);
        visualizer_->Draw(context_);
    }

    std::unique_ptr<AssetHandler> assets_;
    std::shared_ptr<Tileset> tileset_;
    std::unique_ptr<TileMap> ship_;
};

// Unlit, the ship's tiles show their picture's exact colours; in a room whose row of the table
// is Ambient 0.5 with light factor 0 they are halved.
TEST_F(ShipTilesTest, AnUnlitRoomShowsItsTilesColoursAndAHalfAmbientRowHalvesThem)
{
    // The fog item draws too: over a cleared light map it darkens nothing.
    struct Case
    {
        std::uint8_t environment;
        Rgb expected;
    };
    for (const Case& c : {Case{0, {200, 100, 40}}, Case{1, {100, 50, 20}}}) {
        BuildShip(fpVector2(300.0f, 300.0f), c.environment);
        ShipFrame();
        // The ship covers units 300..1260 by 300..660: pixels 200..840 by 200..440.
        ExpectNear(Pixel(220, 220), c.expected, 1, "environment " + std::to_string(c.environment));
        ExpectNear(Pixel(820, 420), c.expected, 1, "environment " + std::to_string(c.environment));
        ExpectNear(Pixel(180, 220), kBlack, 0, "left of the ship");
        ExpectNear(Pixel(860, 420), kBlack, 0, "right of the ship");
        visualizer_->tileMapVisuals.clear();
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The ship's spans are built once, in its own frame: moving it 120 units moves its tiles.
TEST_F(ShipTilesTest, MovingTheShipWithoutRebuildingMovesItsTiles)
{
    visualizer_->switches.disableFow = true;
    BuildShip(fpVector2(300.0f, 300.0f), 0);
    ShipFrame();
    ExpectNear(Pixel(210, 220), {200, 100, 40}, 1, "the ship's left column");
    ExpectNear(Pixel(850, 220), kBlack, 0, "right of the ship");
    ship_->SetPosition(fpVector2(420.0f, 300.0f));
    ShipFrame();
    ExpectNear(Pixel(210, 220), kBlack, 0, "where the ship was");
    ExpectNear(Pixel(850, 220), {200, 100, 40}, 1, "the ship moved 120 units (80 pixels)");
}

// A renderer that drew a ship and is torn down leaves as many GL textures and framebuffers as
// there were before it was built.
TEST_F(ShipTilesTest, TeardownAfterDrawingAShipReleasesEveryGLObject)
{
    visualizer_.reset();
    GetTextureHandler(*assets_).FlushUnused();
    const LiveObjects before = CountLive();
    MakeShipVisualizer();
    visualizer_->aoEnabled = true;
    BuildShip(fpVector2(300.0f, 300.0f), 0);
    ShipFrame();
    ExpectNear(Pixel(220, 220), {200, 100, 40}, 1, "the ship was drawn");
    EXPECT_GT(CountLive().textures, before.textures);
    visualizer_.reset();
    ship_.reset();
    // Pictures stay in the texture handler's cache until it drops what nobody holds, as above.
    GetTextureHandler(*assets_).FlushUnused();
    const LiveObjects after = CountLive();
    EXPECT_EQ(after.textures, before.textures);
    EXPECT_EQ(after.framebuffers, before.framebuffers);
}

// A tileset that names a fringe set: the floor strip of a lone solid cell lies a third above the
// cell's top edge and two thirds over its tile; hidden fringes leave the tile alone.
TEST_F(ShipTilesTest, ALoneSolidCellShowsItsFloorStripOverItsTopEdge)
{
    tileset_ =
        test::TilesetFromText("Tilesets/fringed.xml", test::TilesetXml({{"floor", "floor.png"}}, "Fringes/strip"));
    MakeShipVisualizer();
    visualizer_->switches.disableFow = true;
    BuildShip(fpVector2(300.0f, 300.0f), 0);
    TileMapLayer& layer = *ship_->Layers[0];
    for (std::int32_t row = 0; row < 6; ++row)
        for (std::int32_t column = 0; column < 8; ++column)
            layer.CellAt(column, row) = cell::kRevealed;
    layer.CellAt(3, 2) = cell::kRevealed | cell::kStopsProjectiles | 1u;
    visualizer_->RebuildLayerSpans(*visualizer_->tileMapVisuals.at(ship_->id.value));

    // The cell spans units 660..780 by 420..480 (pixels 440..520 by 280..320); the strip, 24 units
    // high, units 412..436 (pixels about 275..291).
    const Rgb stripColour = {0, 200, 250};
    ShipFrame();
    ExpectNear(Pixel(480, 277), stripColour, 1, "the strip above the cell's top edge");
    ExpectNear(Pixel(480, 288), stripColour, 1, "the strip over the cell");
    ExpectNear(Pixel(480, 305), {200, 100, 40}, 1, "the tile under the strip");
    ExpectNear(Pixel(480, 271), kBlack, 0, "above the strip");
    ExpectNear(Pixel(430, 288), kBlack, 0, "left of the strip");

    visualizer_->switches.hideFringes = true;
    ShipFrame();
    ExpectNear(Pixel(480, 277), kBlack, 0, "hidden: nothing above the cell");
    ExpectNear(Pixel(480, 288), {200, 100, 40}, 1, "hidden: the tile");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace world_draw_test
} // namespace qrn::gltest
