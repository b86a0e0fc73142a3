// The cutscene drawn through a real context: its picture plane fills the view in perspective, a
// layer named with depth 250 shows smaller in the middle, and a finished player leaves black.
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/SpriteSetFormat.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Game/Definitions/Base/CutsceneDefinition.h"
#include "Game/Front/SpriteCutscenePlayer.h"

#include "tests/Framework/Graphics/GL/GLFixture.h"
#include "tests/Support/SpriteSetRecords.h"

namespace qrn::gltest {
namespace cutscene_draw_test {

// The two colours lie 180 apart in red, far beyond the tolerance of 8, so a pixel cannot pass for
// both.
const Rgb kBackdrop{40, 200, 60};
const Rgb kLayer{220, 40, 40};
constexpr float kLayerSide = 480.0f;
// At 60 frames a second this lasts ten seconds, so the cutscene is still running after the 80
// steps of Play.
constexpr uint32_t kFrames = 600;

// A white 8 x 8 picture scaled and tinted by the keyframe, covering the rectangle of the sprite.
SpriteKeyframe Covering(const fpRect& rect, const Rgb& color)
{
    // One keyframe spans frames 0 to 599, so the rectangle and tint hold still whichever frame is
    // drawn.
    SpriteKeyframe keyframe = test::MakeSpriteKeyframe(0, kFrames - 1);
    keyframe.x = rect.x;
    keyframe.y = rect.y;
    // The picture is 8 units on a side, so the scale is the wanted size over 8: the backdrop gets
    // 1920 / 8 = 240 across and 1080 / 8 = 135 down.
    keyframe.scaleX = rect.width / 8.0f;
    keyframe.scaleY = rect.height / 8.0f;
    keyframe.red = static_cast<uint16_t>(color[0]);
    keyframe.green = static_cast<uint16_t>(color[1]);
    keyframe.blue = static_cast<uint16_t>(color[2]);
    return keyframe;
}

// SetUp writes a complete sprite set and fills the cutscene definition by hand; each test then
// calls Play to load and advance it, and Draw to render one frame for the pixel checks.
class CutsceneDrawTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // A skip in the base SetUp does not leave this function by itself. TearDown still runs
        // afterwards and copes with the pointers that were never filled.
        if (IsSkipped())
            return;
        SpriteSet set;
        set.framesPerSecond = 60;
        test::AddSpriteDefinition(set, "white_picture", {}, 1, "white");
        const float half = kLayerSide * 0.5f;
        // Coordinates have their origin in the middle of the view, so the backdrop starts at -960,
        // -540 and the layer at -240, -240. The layer's depth is given by its child name alone.
        test::AddSpriteDefinition(set, "panels",
                                  {test::SpriteChild("backdrop", "white_picture", 0, kFrames - 1,
                                                     {Covering(fpRect(-960.0f, -540.0f, 1920.0f, 1080.0f), kBackdrop)}),
                                   test::SpriteChild("layer__depth__250", "white_picture", 0, kFrames - 1,
                                                     {Covering(fpRect(-half, -half, kLayerSide, kLayerSide), kLayer)})},
                                  kFrames);
        const std::vector<uint8_t> data = WriteSpriteSetData(set, "Cutscenes/panels");
        WriteContent("Cutscenes/panels/spriteset.dat", data);
        const std::string list = "atlases:\natlas.png\n";
        WriteContent("Cutscenes/panels/atlas.lst", std::vector<uint8_t>(list.begin(), list.end()));
        const std::vector<uint8_t> white(8 * 8 * 4, 255);
        WriteContent("Cutscenes/panels/atlas.png", EncodePngImage(white.data(), 8, 8, {}));
        const std::string atlas = "white = 0 0 8 8\n";
        WriteContent("Cutscenes/panels/atlas.txt", std::vector<uint8_t>(atlas.begin(), atlas.end()));
        const std::string rules = "<TextureDefinitions><Rule Pattern=\"*\"/></TextureDefinitions>";
        WriteContent("Definitions/textures.xml", std::vector<uint8_t>(rules.begin(), rules.end()));
        WriteContent("Atlases/atlases.map", {});
        AssetHandler::RegisterAssetType<SpriteManager>("SpriteSet");
        assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        components_.assetHandler = assets_.get();
        definition_.Name = mapped_const_string_ref::Intern("Panels");
        definition_.SpriteSet = "Cutscenes/panels";
        definition_.Sprite = "panels";
    }
    void TearDown() override
    {
        // The player goes before the cache it was loaded from, and the base fixture last, so
        // textures are released before the graphics context is taken down.
        player_.reset();
        assets_.reset();
        AssetHandler::ClearAssetTypes();
        GLTest::TearDown();
    }
    // Loaded, past the indicator and the fade-in from black.
    void Play()
    {
        player_ = std::make_unique<SpriteCutscenePlayer>(components_, definition_);
        player_->Start(std::move(*SpriteCutscenePlayer::Load(assets_.get(), nullptr, definition_)));
        // 80 steps of 1/60 second are about 1.33 seconds. The two checks below confirm that this
        // was long enough for the loading and the fade to be over.
        for (int i = 0; i < 80; ++i)
            player_->Update(FrameTime{1.0f / 60.0f, 0.0, false});
        ASSERT_FALSE(player_->IsLoading());
        ASSERT_FALSE(player_->GetFade().has_value());
    }
    void Draw()
    {
        // Cleared to white, which no check expects, so a place the player leaves undrawn fails,
        // including in the test that looks for black.
        BeginFrame(255, 255, 255);
        RenderContext context;
        context.quadBatch = quads.get();
        context.primitiveBatch = primitives.get();
        player_->Draw(context);
    }

    std::unique_ptr<AssetHandler> assets_;
    SystemComponents components_;
    CutsceneDefinition definition_;
    std::unique_ptr<SpriteCutscenePlayer> player_;
};

TEST_F(CutsceneDrawTest, ThePicturePlaneFillsTheViewAndTheDeeperLayerShowsSmallerInTheMiddle)
{
    Play();
    Draw();
    ExpectNear(PixelAt(960.0f, 540.0f), kLayer, 8, "centre");
    // 2.5 units behind a plane one unit away: 480 / 3.5, about 137 units across.
    ExpectNear(PixelAt(960.0f + 50.0f, 540.0f + 50.0f), kLayer, 8, "inside the shrunk layer");
    // Half of 137 is about 69, so 50 lies inside the layer and 100 outside. Without the
    // perspective the layer would reach 240 from the centre and cover this point too, so this
    // check proves the shrinking.
    ExpectNear(PixelAt(960.0f + 100.0f, 540.0f), kBackdrop, 8, "outside the shrunk layer");
    ExpectNear(PixelAt(20.0f, 20.0f), kBackdrop, 8, "top-left corner");
    ExpectNear(PixelAt(1900.0f, 1060.0f), kBackdrop, 8, "bottom-right corner");
}

TEST_F(CutsceneDrawTest, AFinishedPlayerLeavesTheViewBlack)
{
    Play();
    // No Update follows, so the black has to show in the very next draw.
    player_->Finish(0.0f);
    Draw();
    ExpectNear(PixelAt(960.0f, 540.0f), Rgb{0, 0, 0}, 2, "centre");
    ExpectNear(PixelAt(20.0f, 20.0f), Rgb{0, 0, 0}, 2, "corner");
}

} // namespace cutscene_draw_test
} // namespace qrn::gltest
