// A rigid character drawn through the shared quad batch into the real window: a red 40 x 40 body at
// the root and a green 80 x 10 arm centred 40 along bone Arm; "swing" turns the arm from 0 to 90
// degrees over 31 frames at 30 frames per second and hides it in frames 10 to 20.
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Effects/IrcTextureResolver.h"
#include "Framework/Code/Common/Effects/IrcWriter.h"
#include "Framework/Code/Common/Effects/RigidCharacter.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"

namespace qrn::gltest {
namespace character_draw_test {

// A view of 640 by 360 units over the whole 1280 by 720 window: one unit is two pixels.
constexpr float kViewWidth = 640.0f;
constexpr float kViewHeight = 360.0f;
constexpr int kPixelsPerUnit = 2;
const Rgb kRed = {255, 0, 0};
const Rgb kGreen = {0, 255, 0};
const Rgb kBackground = {0, 0, 0};

IrcDescription TestArm()
{
    IrcDescription d;
    d.frameRate = 30;
    d.textures = {"body.png", "arm.png"};
    d.bones = {{"Root", 0}, {"Arm", 0}};
    d.quads = {{"body", 0, 0, {}}, {"arm", 1, 1, MakeIrcTransform(40.0f, 0.0f, 0.0f, 0.0f)}};
    IrcDescription::Animation swing{"swing", {}};
    for (int f = 0; f < 31; ++f) {
        IrcDescription::Frame frame;
        frame.bones = {fpMatrix43{}, MakeIrcTransform(0.0f, 0.0f, 0.0f, 3.0f * static_cast<float>(f))};
        frame.hidden = {false, f >= 10 && f <= 20};
        swing.frames.push_back(frame);
    }
    d.animations.push_back(swing);
    return d;
}

class CharacterDrawTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        const std::vector<std::uint8_t> bytes = IrcWriter::Write(TestArm());
        definition_ = std::make_shared<RigidCharacterDefinition>();
        NullIrcTextureResolver resolver;
        definition_->Read("Characters/Test/test_arm.irc", bytes.data(), bytes.size(), resolver);
        ASSERT_EQ(definition_->GetState(), AssetLoaded);
        definition_->textures = {Flat(40, 40, 255, 0), Flat(80, 10, 0, 255)};
        character_ = std::make_unique<RigidCharacter>(definition_);
        character_->position = {320.0f, 180.0f};
        AnimationPlayer::Request swing;
        swing.name = "swing";
        swing.mode = PlayMode::OnceStop;
        character_->player.Play(swing);
    }
    void TearDown() override
    {
        character_.reset();
        definition_.reset();
        GLTest::TearDown();
    }

    static Texture Flat(int w, int h, std::uint8_t red, std::uint8_t green)
    {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = red;
            rgba[i + 1] = green;
            rgba[i + 2] = 0;
            rgba[i + 3] = 255;
        }
        TextureSampling nearest;
        nearest.filter = 0;
        return Texture::FromPhysical(DynamicTexture::Create(0, iVector2(w, h), nearest, rgba.data()));
    }

    // Advances to the time, then draws on a black frame in the 640 x 360 view.
    void DrawAt(float seconds)
    {
        character_->Update(seconds);
        BeginFrame(0, 0, 0);
        ViewProjection::SetOrthographic(fpRect(0, 0, kViewWidth, kViewHeight), quads->viewProjection,
                                        Matrix4::Identity(), -kScreenDepthUnits, kScreenDepthUnits, true);
        quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Premultiplied));
        character_->DrawWhite(*quads);
        quads->Flush();
    }
    Rgb UnitPixel(float x, float y) const
    {
        return Pixel(static_cast<int>(x) * kPixelsPerUnit, static_cast<int>(y) * kPixelsPerUnit);
    }

    std::shared_ptr<RigidCharacterDefinition> definition_;
    std::unique_ptr<RigidCharacter> character_;
};

TEST_F(CharacterDrawTest, TheArmSwingsDownAndHidesHalfWay)
{
    DrawAt(0.0f);
    ExpectNear(UnitPixel(305, 170), kRed, 2, "the body at the root");
    ExpectNear(UnitPixel(360, 180), kGreen, 2, "t = 0: the arm along x");
    ExpectNear(UnitPixel(320, 220), kBackground, 0, "t = 0: nothing below the body");

    DrawAt(0.5f);
    // Frame 15: the arm is hidden wherever it would be (45 degrees, centred near (348, 208)).
    ExpectNear(UnitPixel(348, 208), kBackground, 0, "t = 0.5: the arm hidden");
    ExpectNear(UnitPixel(360, 180), kBackground, 0, "t = 0.5: nothing along x");

    DrawAt(0.5f);
    ExpectNear(UnitPixel(320, 220), kGreen, 2, "t = 1: the arm turned down");
    ExpectNear(UnitPixel(360, 180), kBackground, 0, "t = 1: nothing left along x");
    ExpectNear(UnitPixel(305, 170), kRed, 2, "t = 1: the body stays");
}

} // namespace character_draw_test
} // namespace qrn::gltest
