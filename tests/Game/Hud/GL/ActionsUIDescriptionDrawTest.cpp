// The action description panel's frame drawn through a real context: it covers the panel's content
// where the content ends up after the panel fitted itself, and a faded-out panel draws nothing.
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Actions/Action.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/ActionsUI.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"
#include "tests/Support/LayoutSprites.h"

namespace qrn::gltest {
namespace actions_ui_description_draw_test {

// Builds a small action menu out of generated sprites and pictures, lets the bar's description
// panel fit itself, draws its frame into a real frame buffer and reads pixels back. The fixture
// writes the content, registers the types and only then builds the menu tree, because each stage
// looks up what the previous one left behind. The test steps the bar with UpdateDescription,
// draws, and samples points inside and outside the expected frame. It reads the bar's own fields
// as well, so a layout error shows up before a pixel mismatch does.
const Rgb kBackground{0, 0, 0};
// Every frame piece is 8 x 8 of this colour.
const Rgb kFrame{40, 200, 90};
// The panel, anchored bottom left, and its header (30 high) over its text area (40 to 120).
const fpVector2 kPanel(1200.0f, 600.0f);

// Holds a world with one unit whose turn it is, and a bar with one selected entry, which is the
// state in which the panel has something to describe.
class ActionsUIDescriptionDrawTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // A skipped base set-up leaves every pointer below null, and TearDown still runs
        // afterwards, so it has to cope with a half-built fixture.
        if (IsSkipped())
            return;
        std::vector<uint8_t> pixels;
        // Four bytes per pixel, opaque: 8 x 8 x 4 = 256 bytes. A single flat colour means any
        // piece of the frame gives the same reading, wherever the sample falls.
        for (int i = 0; i < 8 * 8; ++i)
            pixels.insert(pixels.end(), {static_cast<uint8_t>(kFrame[0]), static_cast<uint8_t>(kFrame[1]),
                                         static_cast<uint8_t>(kFrame[2]), 255});
        const std::vector<uint8_t> png = EncodePngImage(pixels.data(), 8, 8, {});
        for (int i = 1; i <= 9; ++i)
            WriteContent("Frames/TacticStats/tacticstats" + std::to_string(i) + ".png", png);
        test::LayoutSprites layout;
        layout.AddBox("desc_header", 300.0f, 30.0f);
        layout.AddBox("desc_body", 300.0f, 80.0f);
        // The text box is 80 high and placed at 40, so it ends at 120; the test's expected top is
        // worked out from that end.
        layout.AddBox("desc", 300.0f, 200.0f,
                      {{"label_desc_header__textalign$nw", "desc_header", {0.0f, 0.0f}},
                       {"label_desc_text__textalign$nw", "desc_body", {0.0f, 40.0f}}});
        layout.AddBox("bar_box", 400.0f, 100.0f);
        // The part of a child's name from the double underscore on is an option, not part of the
        // name: this panel is later found as plain "panel_action_desc".
        layout.AddBox(
            "tactics", 1920.0f, 1080.0f,
            {{"actionsui_actionsarea", "bar_box", {1400.0f, 900.0f}}, {"panel_action_desc__align$sw", "desc", kPanel}});
        layout.WriteSet(ContentRoot().string(), "UI/ui");
        const std::string rules = "<TextureDefinitions><Rule Pattern=\"*\"/></TextureDefinitions>";
        WriteContent("Definitions/textures.xml", std::vector<uint8_t>(rules.begin(), rules.end()));
        WriteContent("Atlases/atlases.map", {});
        // The widget types are registered before the tree is built, so that the "actionsui" child
        // comes out as an ActionsUI; otherwise the cast further down gives null and the set-up
        // stops there.
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        AssetHandler::RegisterAssetType<SpriteManager>("SpriteSet");
        // The definition table is shared between tests, so entries left by an earlier one are
        // dropped here.
        TableOf<MenuDefinition>().Clear();

        session_.SetGameState(GameState::Tactics);
        world_.playerFactionName = "crew";
        world_.factionOrder = {"crew"};
        world_.factionIndex = 0;
        // The registry is given the unit by reference while the fixture owns it, so TearDown
        // unregisters it before it is destroyed.
        unit_ = std::make_unique<Actor>(std::make_shared<ActorDefinition>());
        unit_->id = world_.TakeEntityId();
        unit_->faction = mapped_const_string_ref::Intern("crew");
        world_.registry.Register(*unit_);
        // The turn order holds the unit's id as a plain 32-bit number, not a pointer; the only
        // entry is this unit.
        world_.turnOrder = {static_cast<std::int32_t>(unit_->id.value)};
        definition_ = std::make_shared<ActionDefinition>();
        definition_->Name = mapped_const_string_ref::Intern("shot");

        assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        components_ =
            std::make_unique<GameUIComponents>(assets_.get(), nullptr, nullptr, nullptr, &world_, nullptr, nullptr);
        const auto sprites = assets_->Get<SpriteManager>(mapped_const_string_ref::Intern("UI/ui"));
        ASSERT_NE(sprites, nullptr);
        MenuItemDescription description;
        description.Parse("tactics");
        root_ = std::make_shared<MenuItem>(components_.get(), nullptr, description,
                                           SpriteRef(sprites->CreateSprite("tactics")));
        // Not owned: it points into root_'s tree and dangles once root_ is reset.
        bar_ = dynamic_cast<ActionsUI*>(root_->FindChild("actionsui_actionsarea"));
        ASSERT_NE(bar_, nullptr);
        bar_->AttachPanels(nullptr, root_->FindChild("panel_action_desc"));
        ASSERT_NE(bar_->descFrame, nullptr);
        // The chosen entry, as the bar keeps it; no icon is needed to describe it.
        bar_->entries.push_back({ActionPtr(new Action(definition_)), nullptr, 0});
        // An index into entries, so it is set after the entry is pushed; the test later uses -1
        // for no selection.
        bar_->selectedIndex = 0;
    }
    void TearDown() override
    {
        // Users go before what they use: the menu tree was built with the components' raw pointer,
        // and the components with the assets'.
        root_.reset();
        components_.reset();
        assets_.reset();
        if (unit_)
            world_.registry.Unregister(*unit_);
        // Undoes the registration made in SetUp, which is global and would otherwise reach the
        // next test.
        AssetHandler::ClearAssetTypes();
        GLTest::TearDown();
    }

    // As TacticsUI draws: the frame first, behind the panel.
    void Draw()
    {
        BeginFrame(kBackground[0], kBackground[1], kBackground[2]);
        ViewProjection::SetOrthographic(GetScreenViews()[0].visibleArea, quads->viewProjection, Matrix4::Identity(),
                                        -kScreenDepthUnits, kScreenDepthUnits, true);
        RenderContext context;
        context.quadBatch = quads.get();
        context.primitiveBatch = primitives.get();
        // The batch is opened here and flushed at the end of the function, so the queued quads are
        // in the frame before a test reads a pixel.
        quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
        bar_->DrawDescriptionFrame(context);
        quads->Flush();
    }

    GameSession session_;
    // Takes the session's address, so session_ has to be declared above it: it is then built first
    // and destroyed last.
    World world_{&session_};
    std::unique_ptr<Actor> unit_;
    std::shared_ptr<ActionDefinition> definition_;
    std::unique_ptr<AssetHandler> assets_;
    std::unique_ptr<GameUIComponents> components_;
    std::shared_ptr<MenuItem> root_;
    ActionsUI* bar_ = nullptr;
};

TEST_F(ActionsUIDescriptionDrawTest, TheFrameCoversTheFittedContentAndGoesWithTheFade)
{
    if (IsSkipped())
        return;
    // One step of 0.2 has to finish both the fitting and the fade, because the frame's full colour
    // is expected right after it.
    bar_->UpdateDescription(true, 0.2f);
    // Without fonts the content is the header (30) and the gap to the text (10); it ends where the
    // text area ends, 120 below the panel's authored top.
    ASSERT_FLOAT_EQ(bar_->contentHeight, 40.0f);
    // 600 + 120 - 40 = 680, so the content covers 680 to 720.
    const float top = kPanel.y + 120.0f - 40.0f;
    ASSERT_FLOAT_EQ(bar_->descHeader->screenRect.y, top);
    Draw();
    // The samples lie at x 1350, the middle of the 300 wide panel. At y 700 is the content's
    // middle; y 750 is 30 below its end, leaving room for the frame's border; y 610 would be
    // covered only if the frame still used the unfitted panel.
    ExpectNear(PixelAt(kPanel.x + 150.0f, top + 20.0f), kFrame, 3, "the frame's centre over the content");
    ExpectNear(PixelAt(kPanel.x + 150.0f, top + 40.0f + 30.0f), kBackground, 3, "below the frame");
    ExpectNear(PixelAt(kPanel.x + 150.0f, kPanel.y + 10.0f), kBackground, 3, "the panel's authored top");

    // Deselected and faded out: no frame.
    bar_->selectedIndex = -1;
    // The same step with nothing selected fades the panel out. Draw starts a new frame, so the
    // earlier picture can't be what is sampled.
    bar_->UpdateDescription(true, 0.2f);
    Draw();
    ExpectNear(PixelAt(kPanel.x + 150.0f, top + 20.0f), kBackground, 3, "after the fade");
}

} // namespace actions_ui_description_draw_test
} // namespace qrn::gltest
