// The prompt strip drawn through a real context: with prompts placed in the world a prompt at the
// session's anchor lands where the world camera shows that point; the column stays on the screen.
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "Framework/Code/Common/Input/InputHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/ButtonsUI.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/World.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Support/LayoutSprites.h"

namespace qrn::gltest {
namespace buttons_ui_draw_test {

// Draws a strip holding a single prompt and checks by pixel where its key lands in two modes:
// stacked, which follows the session's anchor through the world camera while the menu definition's
// switch is on, and column, which keeps to its panel on the screen. The fixture writes the content
// and fills the definition and session before it creates the strip. Each test then calls Show,
// which steps the strip until it is settled, and Draw, which renders one frame to sample.
const Rgb kBackground{0, 0, 0};
// The key frame's pieces: an unbound prompt is an empty key, 16 x 16 of this colour.
const Rgb kKey{250, 40, 200};
constexpr float kKeySide = 16.0f;
const fpRect kPanel(660.0f, 860.0f, 600.0f, 120.0f);
// The camera shows the world's top-left quarter of the design screen, doubled.
const fpRect kWorldView(0.0f, 0.0f, 960.0f, 540.0f);
// In world units, not screen pixels. It is off the camera's centre and its origin, so the scaled
// and unscaled positions differ and can be told apart.
const fpVector2 kAnchor(240.0f, 135.0f);

// Owns a strip with its session, world and input; the tests change its behaviour through menu_ and
// the mode given to Show.
class ButtonsUIDrawTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        const std::vector<uint8_t> pixels = {[] {
            std::vector<uint8_t> p;
            for (int i = 0; i < 8 * 8; ++i)
                p.insert(p.end(), {static_cast<uint8_t>(kKey[0]), static_cast<uint8_t>(kKey[1]),
                                   static_cast<uint8_t>(kKey[2]), 255});
            return p;
        }()};
        const std::vector<uint8_t> png = EncodePngImage(pixels.data(), 8, 8, {});
        for (int i = 1; i <= 9; ++i)
            WriteContent("Frames/Key/key" + std::to_string(i) + ".png", png);
        test::LayoutSprites layout;
        layout.AddBox("buttons_panel", kPanel.width, kPanel.height);
        // The panel lies at 660 to 1260 across and 860 to 980 down, so its centre is (960, 920).
        layout.AddBox("ui_buttons", 1920.0f, 1080.0f, {{"panel_buttons", "buttons_panel", {kPanel.x, kPanel.y}}});
        layout.WriteSet(ContentRoot().string(), "UI/ui");
        const std::string rules = "<TextureDefinitions><Rule Pattern=\"*\"/></TextureDefinitions>";
        WriteContent("Definitions/textures.xml", std::vector<uint8_t>(rules.begin(), rules.end()));
        WriteContent("Atlases/atlases.map", {});
        MenuItem::RegisterBuiltinTypes();
        AssetHandler::RegisterAssetType<SpriteManager>("SpriteSet");
        // The table outlives the fixture, so it is emptied before use and again in TearDown.
        TableOf<MenuDefinition>().Clear();
        // A pointer into the shared table, not a copy, so a test can flip the switch on a strip
        // that already exists. It dangles once the table is cleared.
        menu_ = &test::Define<MenuDefinition>("default");
        menu_->ActionIndicatorWorldSpace = true;
        session_.anchorPoint = kAnchor;
        // The rectangle is stored as x, y, width, height. Width and height are sizes, not the far
        // corner.
        session_.anchorRectangle[0] = kWorldView.x;
        session_.anchorRectangle[1] = kWorldView.y;
        session_.anchorRectangle[2] = kWorldView.width;
        session_.anchorRectangle[3] = kWorldView.height;
        assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        components_ =
            std::make_unique<GameUIComponents>(assets_.get(), &input_, nullptr, nullptr, &world_, nullptr, nullptr);
        strip_ = std::make_shared<ButtonsUI>(components_.get());
    }
    void TearDown() override
    {
        // Released in reverse order of creation, since the strip holds the components' raw pointer
        // and the components hold the assets'.
        strip_.reset();
        components_.reset();
        assets_.reset();
        TableOf<MenuDefinition>().Clear();
        AssetHandler::ClearAssetTypes();
        GLTest::TearDown();
    }

    // Frames with one prompt of an action nothing is bound to, at least one and until it shows fully.
    void Show(int32_t mode)
    {
        const std::vector<ButtonHint> hints(1, [] {
            ButtonHint hint;
            hint.Set("", "unbound_action", 1.0f);
            return hint;
        }());
        // The first pass is unconditional: on a second call the strip may already be opaque and
        // not dirty, and would never take in a changed mode or switch. The cap of 64 steps of 1/64
        // is one second of strip time, so a strip that never settles ends in a failed check and
        // not in an endless loop.
        for (int i = 0; i == 0 || (i < 64 && (strip_->alpha < 1.0f || strip_->dirty)); ++i) {
            // The prompts are handed over again on every pass, ahead of the update that uses them.
            strip_->SetPrompts(hints, mode);
            strip_->HandleInput(input_.GetUserInput());
            strip_->Update(FrameParams{1.0f / 64.0f, 0.0, false});
        }
        // A failed check here leaves only this helper; the calling test carries on and draws.
        ASSERT_EQ(strip_->alpha, 1.0f);
        ASSERT_EQ(strip_->indicators.size(), 1u);
    }
    // As the frame loop draws a view: the screen's projection, then the strip.
    void Draw()
    {
        BeginFrame(kBackground[0], kBackground[1], kBackground[2]);
        ViewProjection::SetOrthographic(GetScreenViews()[0].visibleArea, quads->viewProjection, Matrix4::Identity(),
                                        -kScreenDepthUnits, kScreenDepthUnits, true);
        RenderContext context;
        context.quadBatch = quads.get();
        context.primitiveBatch = primitives.get();
        quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
        strip_->Draw(context);
        quads->Flush();
    }

    InputHandler input_;
    GameSession session_;
    // Built from the session's address, so it must stay declared below session_.
    World world_{&session_};
    MenuDefinition* menu_ = nullptr;
    std::unique_ptr<AssetHandler> assets_;
    std::unique_ptr<GameUIComponents> components_;
    std::shared_ptr<ButtonsUI> strip_;
};

TEST_F(ButtonsUIDrawTest, AStackedPromptIsDrawnWhereTheWorldCameraShowsTheAnchor)
{
    if (IsSkipped())
        return;
    Show(ButtonsUI::kStackMode);
    Draw();
    // World (240, 135) is design (480, 270) through a camera showing half the design size.
    const float scale = 1920.0f / kWorldView.width;
    // The scale is 1920 / 960 = 2, which puts the key at (480, 270).
    const fpVector2 shown(kAnchor.x * scale, kAnchor.y * scale);
    ExpectNear(PixelAt(shown.x, shown.y), kKey, 3, "the key at the anchor, through the camera");
    // The key is doubled too, 16 x 2 = 32 wide, so x = 480 + 32 + 4 = 516 is just past it. The
    // next sample, at (240, 135), would hit the key if the anchor were taken as a screen point.
    ExpectNear(PixelAt(shown.x + kKeySide * scale + 4.0f, shown.y), kBackground, 3, "right of the key");
    ExpectNear(PixelAt(kAnchor.x, kAnchor.y), kBackground, 3, "the anchor's point on the screen");

    // The same strip is kept and only the switch changes, so the second Show also proves that a
    // live strip picks the change up.
    menu_->ActionIndicatorWorldSpace = false;
    Show(ButtonsUI::kStackMode);
    Draw();
    const fpVector2 centre(kPanel.x + kPanel.width / 2, kPanel.y + kPanel.height / 2);
    ExpectNear(PixelAt(centre.x, centre.y), kKey, 3, "the key on the panel without the switch");
    // This point held the key in the first picture, so background here shows that the prompt moved
    // and was not drawn twice.
    ExpectNear(PixelAt(shown.x, shown.y), kBackground, 3, "nothing at the camera's point");
}

TEST_F(ButtonsUIDrawTest, TheColumnIsDrawnOnTheScreenEvenWithWorldPrompts)
{
    if (IsSkipped())
        return;
    // The switch is still on from SetUp. Were the column sent through the camera as well, its x
    // near 1260 would double to about 2520, beyond the 1920 wide screen.
    Show(ButtonsUI::kColumnMode);
    Draw();
    // The key's row ends on the panel's right edge; one row of 16 centred on the panel's middle.
    const float right = kPanel.x + kPanel.width;
    const float middle = kPanel.y + kPanel.height / 2;
    // Half a key left of the edge is x = 1260 - 8 = 1252, the middle of a key that ends there; the
    // next sample, at 1266, is just outside the panel.
    ExpectNear(PixelAt(right - kKeySide / 2, middle - kKeySide / 2), kKey, 3, "the key left of the edge");
    ExpectNear(PixelAt(right + 6.0f, middle - kKeySide / 2), kBackground, 3, "nothing right of the edge");
}

} // namespace buttons_ui_draw_test
} // namespace qrn::gltest
