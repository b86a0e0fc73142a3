// A character spawned through the in-game effects and drawn with its effects into the real window:
// the "test_arm" character (a red 40 x 40 body at the root, a green 80 x 10 arm along bone Arm that
// "swing" turns from 0 to 90 degrees) carries an empty at the arm's tip whose "Particle" names a blue
// spark effect; the sparks show where the tip is.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/IrcWriter.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "Game/Presentation/IngameEffects/IngameEffects.h"
#include "tests/Framework/Effects/Particles/ParticleXml.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Support/TextureContent.h"

namespace qrn::gltest {
namespace character_effects_draw_test {

// A view of 640 by 360 units over the whole 1280 by 720 window: one unit is two pixels.
constexpr float kViewWidth = 640.0f;
constexpr float kViewHeight = 360.0f;
constexpr int kPixelsPerUnit = 2;
constexpr float kFrameSeconds = 1.0f / 30.0f;
const Rgb kRed = {255, 0, 0};
const Rgb kGreen = {0, 255, 0};
const Rgb kBlue = {0, 0, 255};
const Rgb kBackground = {0, 0, 0};
constexpr const char* kCharacterFile = "Characters/Test/test_arm.irc";

std::vector<std::uint8_t> FlatPng(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g,
                                  std::uint8_t b)
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = 255;
    }
    return EncodePngImage(rgba.data(), width, height, {});
}

// The arm's tip empty is hidden with the arm in frames 10 to 20.
IrcDescription TestArmWithSpark()
{
    IrcDescription d;
    d.frameRate = 30;
    d.textures = {"body.png", "arm.png"};
    d.bones = {{"Root", 0}, {"Arm", 0}};
    d.quads = {{"body", 0, 0, {}}, {"arm", 1, 1, MakeIrcTransform(40.0f, 0.0f, 0.0f, 0.0f)}};
    d.empties = {{"Tip", 1, MakeIrcTransform(80.0f, 0.0f, 0.0f, 0.0f), {{"Particle", "fx_spark"}}}};
    IrcDescription::Animation swing{"swing", {}};
    for (int f = 0; f < 31; ++f) {
        IrcDescription::Frame frame;
        frame.bones = {fpMatrix43{}, MakeIrcTransform(0.0f, 0.0f, 0.0f, 3.0f * static_cast<float>(f))};
        const bool hidden = f >= 10 && f <= 20;
        frame.hidden = {false, hidden, hidden};
        swing.frames.push_back(frame);
    }
    d.animations.push_back(swing);
    return d;
}

class CharacterEffectsDrawTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        saved_ = GetGlobalRandom();
        SetGlobalRandom(&random_);
        AssetHandler::RegisterAssetType<RigidCharacterDefinition>("Character");
        AssetHandler::RegisterAssetType<ParticleDefinitionTable>("ParticleSet");
        // The texture handler reads its rules; the next write rescans the content.
        test::WriteTextureContent(ContentRoot().string());
        WriteContent("Characters/Test/body.png", FlatPng(40, 40, 255, 0, 0));
        WriteContent("Characters/Test/arm.png", FlatPng(80, 10, 0, 255, 0));
        WriteContent("Effects/dot.png", FlatPng(4, 4, 255, 255, 255));
        // Still sparks of 8 x 8 units that live two frames: they mark where the tip was just now.
        const std::string effects = test::File(test::Effect(
            "spark", test::Param("Texture", "dot") + test::Param("BlendMode", "0") + test::Param("EmitterLoop", "1") +
                         test::Param("EmitterSpawnRate", "300") + test::Param("EmitterInitialSpeed", "0") +
                         test::Param("EmitterInitialScale", "2") + test::Param("ParticleLife", "0.06") +
                         test::Param("ParticleColor", "0:0,0,255,255")));
        WriteContent(IngameEffects::kParticleFile, std::vector<std::uint8_t>(effects.begin(), effects.end()));
        WriteContent(kCharacterFile, IrcWriter::Write(TestArmWithSpark()));
        test::ClearTable<EffectDefinition>();
        test::LoadElements<EffectDefinition>(
            test::Element<EffectDefinition>("fx_spark", "<ParticleEffect>spark</ParticleEffect>"));

        assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        effects_ = std::make_unique<IngameEffects>(*assets_);
        character_ = effects_->Spawn(kCharacterFile);
        ASSERT_NE(character_, nullptr);
        ASSERT_EQ(character_->parts.size(), 1u);
        character_->position = {320.0f, 180.0f};
        AnimationPlayer::Request swing;
        swing.name = "swing";
        swing.mode = PlayMode::OnceStop;
        character_->player.Play(swing);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            character_.reset();
            effects_.reset();
            assets_.reset();
            test::ClearTable<EffectDefinition>();
            AssetHandler::ClearAssetTypes();
            SetGlobalRandom(saved_);
        }
        GLTest::TearDown();
    }

    // Steps both updates of each frame up to the time, then draws the character and the effects it
    // hands out on a black frame in the 640 x 360 view.
    void RunAndDraw(float seconds)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += kFrameSeconds) {
            character_->Update(kFrameSeconds);
            effects_->Update(*character_, {0.0f, 0.0f}, kFrameSeconds, false);
        }
        BeginFrame(0, 0, 0);
        ViewProjection::SetOrthographic(fpRect(0, 0, kViewWidth, kViewHeight), quads->viewProjection,
                                        Matrix4::Identity(), -kScreenDepthUnits, kScreenDepthUnits, true);
        quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Premultiplied));
        character_->DrawWhite(*quads);
        IngameEffects::PartList parts;
        effects_->CollectParts(*character_, parts);
        for (const auto& [effect, entry] : parts)
            effect->Draw(*quads, Matrix4::Identity());
        quads->Flush();
    }
    Rgb UnitPixel(float x, float y) const
    {
        return Pixel(static_cast<int>(x) * kPixelsPerUnit, static_cast<int>(y) * kPixelsPerUnit);
    }

    Random random_{3u, 4u};
    Random* saved_ = nullptr;
    std::unique_ptr<AssetHandler> assets_;
    std::unique_ptr<IngameEffects> effects_;
    std::shared_ptr<HandledRigidCharacter> character_;
};

TEST_F(CharacterEffectsDrawTest, SparksShowAtTheArmsTipAndFollowItRound)
{
    // About frame 3: the arm turned 6 to 9 degrees; its tip 80 along it, near (399, 190).
    RunAndDraw(0.1f);
    ExpectNear(UnitPixel(305, 170), kRed, 2, "the body at the root");
    ExpectNear(UnitPixel(359, 186), kGreen, 2, "the arm");
    ExpectNear(UnitPixel(399, 190), kBlue, 2, "sparks at the tip");
    ExpectNear(UnitPixel(320, 260), kBackground, 0, "nothing yet where the tip ends up");

    // Hidden with the arm: the tip stops emitting and its last sparks die out.
    RunAndDraw(0.4f);
    ExpectNear(UnitPixel(377, 237), kBackground, 0, "no sparks while the tip is hidden");

    // Shown again and turned down (87 to 90 degrees): sparks near (322, 260), none left where the tip started.
    RunAndDraw(0.5f);
    ExpectNear(UnitPixel(320, 220), kGreen, 2, "t = 1: the arm turned down");
    ExpectNear(UnitPixel(323, 260), kBlue, 2, "t = 1: sparks at the turned tip");
    ExpectNear(UnitPixel(399, 190), kBackground, 0, "t = 1: none left where the tip was");
}

} // namespace character_effects_draw_test
} // namespace qrn::gltest
