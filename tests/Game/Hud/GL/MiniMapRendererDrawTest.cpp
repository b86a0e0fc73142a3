// The minimap drawn through a real context: ship pictures built in render targets, redrawn when
// the crew uncovers cells, handed to a third ship once a target is free, and the compact map
// clipped to its rectangle.
#include <GL/glew.h>

#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/RenderTarget.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "Framework/Code/Common/Input/InputHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/MiniMapRenderer.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/CellWord.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn::gltest {
namespace minimap_draw_test {

const Rgb kBackground{0, 0, 0};
const Rgb kFilled{200, 30, 30};
const Rgb kInner{30, 200, 30};
const Rgb kPlatform{30, 30, 200};
const Rgb kLadder{200, 200, 30};
// The ship: 12 x 8 cells at the world origin, a ring of outside cells around a hull of platform
// cells around the unexplored inside.
constexpr int kCols = 12;
constexpr int kRows = 8;
// The camera shows the whole ship; the map at scale 2 draws 0.3 design pixels per world unit.
const fpRect kCamera(0.0f, 0.0f, kCols * 120.0f, kRows * 60.0f);
constexpr float kScale = 2.0f;
constexpr float kPixelsPerUnit = 0.15f * kScale;

uint32_t ShipCell(int c, int r)
{
    if (c == 0 || r == 0 || c == kCols - 1 || r == kRows - 1)
        return cell::kOutside;
    if (c == 1 || r == 1 || c == kCols - 2 || r == kRows - 2)
        return cell::kSolid;
    return 0u;
}

class MiniMapRendererDrawTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        const struct
        {
            const char* name;
            Rgb colour;
        } textures[] = {{"filled", kFilled},
                        {"inner", kInner},
                        {"platform", kPlatform},
                        {"ladder", kLadder},
                        {"slope_inner", {90, 90, 90}},
                        {"slope_platform", {120, 120, 120}},
                        {"slope_outer", {150, 150, 150}}};
        for (const auto& t : textures) {
            std::vector<uint8_t> pixels;
            for (int i = 0; i < 4 * 4; ++i)
                pixels.insert(pixels.end(), {static_cast<uint8_t>(t.colour[0]), static_cast<uint8_t>(t.colour[1]),
                                             static_cast<uint8_t>(t.colour[2]), 255});
            WriteContent(std::string("Textures/Minimap/") + t.name + ".png", EncodePngImage(pixels.data(), 4, 4, {}));
        }
        const std::string rules = "<TextureDefinitions><Rule Pattern=\"*\"/></TextureDefinitions>";
        WriteContent("Definitions/textures.xml", std::vector<uint8_t>(rules.begin(), rules.end()));
        WriteContent("Atlases/atlases.map", {});
        assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        components_ =
            std::make_unique<GameUIComponents>(assets_.get(), &input_, nullptr, nullptr, &world_, nullptr, nullptr);
        targets_[0] = RenderTarget::Create(0, TextureSampling{}, 1536, 768);
        targets_[1] = RenderTarget::Create(0, TextureSampling{}, 1536, 768);
        renderer_ = std::make_shared<MiniMapRenderer>(components_.get(), nullptr, MenuItemDescription{}, SpriteRef());
        renderer_->SetRenderTargets(targets_[0].get(), targets_[1].get());
        renderer_->scale = kScale;
        renderer_->cameraCorner = Texture{};
        ship_ = AddShip({0.0f, 0.0f});
        world_.camera.visibleRect = kCamera;
    }
    void TearDown() override
    {
        for (auto& map : maps_)
            if (map)
                world_.onEntityUnregistered.Raise(*map);
        renderer_.reset();
        targets_[0].reset();
        targets_[1].reset();
        components_.reset();
        assets_.reset();
        GLTest::TearDown();
    }

    TileMap* AddShip(const fpVector2& at)
    {
        std::unique_ptr<TileMap> map = test::MakeMap(kCols, kRows, ShipCell, at);
        map->id = world_.TakeEntityId();
        map->ReferencePosition = at;
        world_.onEntityRegistered.Raise(*map);
        maps_.push_back(std::move(map));
        return maps_.back().get();
    }

    // An update, then the view drawn as the frame loop draws it.
    void Frame()
    {
        renderer_->Update(FrameParams{1.0f / 60.0f, 0.0, false});
        BeginFrame(kBackground[0], kBackground[1], kBackground[2]);
        ViewProjection::SetOrthographic(GetScreenViews()[0].visibleArea, quads->viewProjection, Matrix4::Identity(),
                                        -kScreenDepthUnits, kScreenDepthUnits, true);
        RenderContext context;
        context.quadBatch = quads.get();
        context.primitiveBatch = primitives.get();
        quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
        renderer_->Draw(context);
        quads->Flush();
    }

    // The design point at the centre of a ship cell: the camera's centre sits on the view's.
    static fpVector2 CellCentre(int c, int r)
    {
        const fpVector2 origin(960.0f - kCamera.width * 0.5f * kPixelsPerUnit,
                               540.0f - kCamera.height * 0.5f * kPixelsPerUnit);
        return {origin.x + (c * 120.0f + 60.0f) * kPixelsPerUnit, origin.y + (r * 60.0f + 30.0f) * kPixelsPerUnit};
    }
    Rgb CellPixel(int c, int r) const
    {
        const fpVector2 at = CellCentre(c, r);
        return PixelAt(at.x, at.y);
    }

    InputHandler input_;
    GameSession session_;
    World world_{&session_};
    std::unique_ptr<AssetHandler> assets_;
    std::unique_ptr<GameUIComponents> components_;
    std::unique_ptr<RenderTarget> targets_[2];
    std::vector<std::unique_ptr<TileMap>> maps_;
    TileMap* ship_ = nullptr;
    std::shared_ptr<MiniMapRenderer> renderer_;
};

TEST_F(MiniMapRendererDrawTest, AnUnexploredShipIsFilledInsideItsHullAndUncoveringARoomRedrawsIt)
{
    if (IsSkipped())
        return;
    Frame();
    ASSERT_NE(renderer_->mapImages[0].target, nullptr);
    for (int c = 2; c < kCols - 2; ++c)
        for (int r = 2; r < kRows - 2; ++r)
            ExpectNear(CellPixel(c, r), kFilled, 4, "inside " + std::to_string(c) + "," + std::to_string(r));
    for (int c = 1; c < kCols - 1; ++c) {
        ExpectNear(CellPixel(c, 1), kPlatform, 4, "hull top " + std::to_string(c));
        ExpectNear(CellPixel(c, kRows - 2), kPlatform, 4, "hull bottom " + std::to_string(c));
    }
    ExpectNear(CellPixel(1, 4), kPlatform, 4, "hull left");
    ExpectNear(CellPixel(0, 4), kBackground, 4, "outside");
    ExpectNear(CellPixel(kCols - 1, 0), kBackground, 4, "outside corner");

    // A room of 4 x 3 cells with a platform floor and a ladder is uncovered.
    for (int c = 3; c <= 6; ++c)
        for (int r = 2; r <= 4; ++r)
            ship_->GetActiveLayer().CellAt(c, r) |= cell::kRevealed;
    for (int c = 3; c <= 6; ++c)
        ship_->GetActiveLayer().CellAt(c, 4) |= cell::kSolid;
    ship_->GetActiveLayer().CellAt(5, 3) |= cell::kLadder;
    Frame();
    ExpectNear(CellPixel(4, 3), kFilled, 4, "not redrawn before the map says it changed");
    ship_->RevealChanged = true;
    Frame();
    EXPECT_FALSE(ship_->RevealChanged);
    ExpectNear(CellPixel(4, 3), kInner, 4, "the room's inside");
    ExpectNear(CellPixel(4, 2), kInner, 4, "the room's top row");
    ExpectNear(CellPixel(4, 4), kPlatform, 4, "the room's floor");
    ExpectNear(CellPixel(5, 3), kLadder, 4, "the ladder");
    // Next to the room: unexplored, but a neighbour is uncovered, so by its own flags.
    ExpectNear(CellPixel(7, 3), kInner, 4, "right of the room");
    ExpectNear(CellPixel(8, 3), kFilled, 4, "further right");
}

TEST_F(MiniMapRendererDrawTest, AThirdShipWaitsForAFreedPicture)
{
    if (IsSkipped())
        return;
    TileMap* second = AddShip({0.0f, 1200.0f});
    TileMap* third = AddShip({0.0f, 2400.0f});
    Frame();
    ASSERT_EQ(renderer_->mapImages.size(), 3u);
    EXPECT_NE(renderer_->mapImages[0].target, nullptr);
    EXPECT_NE(renderer_->mapImages[1].target, nullptr);
    EXPECT_NE(renderer_->mapImages[0].target, renderer_->mapImages[1].target);
    EXPECT_EQ(renderer_->mapImages[2].target, nullptr);
    Frame();
    EXPECT_EQ(renderer_->mapImages[2].target, nullptr);

    RenderTarget* freed = renderer_->mapImages[1].target;
    world_.onEntityUnregistered.Raise(*second);
    maps_[1].reset();
    ASSERT_EQ(renderer_->mapImages.size(), 2u);
    ASSERT_EQ(renderer_->mapImages[1].map, third);
    Frame();
    EXPECT_EQ(renderer_->mapImages[1].target, freed);
    EXPECT_TRUE(renderer_->freeTargets.empty());
    // The third ship, 2400 units below the first, shows when the camera looks there.
    world_.camera.visibleRect = fpRect(0.0f, 2400.0f, kCamera.width, kCamera.height);
    Frame();
    ExpectNear(CellPixel(4, 3), kFilled, 4, "the third ship's inside");
}

TEST_F(MiniMapRendererDrawTest, TheCompactMapClipsToItsRectangle)
{
    if (IsSkipped())
        return;
    renderer_->compact = true;
    // A 120 x 60 design rectangle centred on the view: the ship overflows it.
    renderer_->cachedScreenRect = fpRect(900.0f, 510.0f, 120.0f, 60.0f);
    Frame();
    // The rectangle's centre is the view's, so the ship sits where it does in the full view.
    ExpectNear(CellPixel(5, 3), kFilled, 4, "inside the rectangle");
    ExpectNear(CellPixel(2, 3), kBackground, 4, "the ship left of the rectangle");
    ExpectNear(CellPixel(9, 3), kBackground, 4, "the ship right of the rectangle");
    ExpectNear(CellPixel(5, 1), kBackground, 4, "the hull above the rectangle");
    // Drawing after the map is no longer clipped.
    GLboolean scissor = GL_TRUE;
    glGetBooleanv(GL_SCISSOR_TEST, &scissor);
    EXPECT_EQ(scissor, GL_FALSE);
}

} // namespace minimap_draw_test
} // namespace qrn::gltest
