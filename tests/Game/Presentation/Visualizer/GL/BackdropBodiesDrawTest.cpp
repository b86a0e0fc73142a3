// Backdrops read from their definitions and drawn into a real window: each picture blends as its
// definition says, and the bodies a backdrop places show their characters where it places them,
// nearer ones larger in the backdrop's perspective, depthless ones on the backdrop plane and over
// the rest.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Effects/IrcWriter.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Definitions/Mission/BackdropDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Presentation/IngameEffects/IngameEffects.h"
#include "Game/Presentation/Visualizer/DynamicBackdrop.h"
#include "tests/Framework/Effects/Particles/ParticleXml.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Support/TextureContent.h"

namespace qrn::gltest {
namespace backdrop_bodies_draw_test {

const Rgb kGrey{30, 30, 30};
const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};
const Rgb kBlue{0, 0, 255};
const Rgb kYellow{255, 255, 0};
const Rgb kMagenta{255, 0, 255};

std::vector<std::uint8_t> FlatPng(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g,
                                  std::uint8_t b, std::uint8_t a = 255)
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = a;
    }
    return EncodePngImage(rgba.data(), width, height, {});
}

// One quad of the picture beside the file on the root bone; with frames, an animation "move"
// that slides the root 10 units right per frame at 30 frames a second.
IrcDescription OneQuad(const std::string& picture, int frames = 0)
{
    IrcDescription d;
    d.frameRate = 30;
    d.textures = {picture};
    d.bones = {{"Root", 0}};
    d.quads = {{"body", 0, 0, {}}};
    if (frames > 0) {
        IrcDescription::Animation move{"move", {}};
        for (int f = 0; f < frames; ++f) {
            IrcDescription::Frame frame;
            frame.bones = {MakeIrcTransform(10.0f * static_cast<float>(f), 0.0f, 0.0f, 0.0f)};
            move.frames.push_back(frame);
        }
        d.animations.push_back(move);
    }
    return d;
}

class BackdropBodiesDrawTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        AssetHandler::RegisterAssetType<RigidCharacterDefinition>("Character");
        AssetHandler::RegisterAssetType<ParticleDefinitionTable>("ParticleSet");
        test::WriteTextureContent(ContentRoot().string());
        WriteContent("Backdrop/grey.png", FlatPng(64, 64, 30, 30, 30));
        WriteContent("Backdrop/green.png", FlatPng(64, 64, 0, 120, 0));
        // Half covering: drawn premultiplied as (100, 0, 0) with alpha 128.
        WriteContent("Backdrop/veil.png", FlatPng(64, 64, 200, 0, 0, 128));
        WriteContent("Characters/Bodies/red.png", FlatPng(40, 40, 255, 0, 0));
        WriteContent("Characters/Bodies/bar.png", FlatPng(80, 10, 0, 255, 0));
        WriteContent("Characters/Bodies/blue.png", FlatPng(40, 40, 0, 0, 255));
        WriteContent("Characters/Bodies/yellow.png", FlatPng(40, 40, 255, 255, 0));
        WriteContent("Characters/Bodies/magenta.png", FlatPng(20, 20, 255, 0, 255));
        WriteContent("Characters/Bodies/red.irc", IrcWriter::Write(OneQuad("red.png")));
        WriteContent("Characters/Bodies/bar.irc", IrcWriter::Write(OneQuad("bar.png")));
        WriteContent("Characters/Bodies/blue.irc", IrcWriter::Write(OneQuad("blue.png")));
        WriteContent("Characters/Bodies/yellow.irc", IrcWriter::Write(OneQuad("yellow.png")));
        WriteContent("Characters/Bodies/slider.irc", IrcWriter::Write(OneQuad("magenta.png", 31)));
        const std::string noEffects = test::File("");
        WriteContent(IngameEffects::kParticleFile, std::vector<std::uint8_t>(noEffects.begin(), noEffects.end()));

        settings_ = std::make_unique<SettingsHandler>();
        settings_->Declare(kDynamicBackdropSetting, "", Variant(1), SettingPersistence::Temporary,
                           SettingVisibility::Internal);
        MenuDefinition& menu = test::Define<MenuDefinition>("default");
        menu.BackdropDepth = 1000.0f;
        menu.BackdropParallax = 1.0f;
        menu.BackdropParticles = false;
        test::ClearTable<BackdropBodyDefinition>();
        test::ClearTable<BackdropDefinition>();
        const auto body = [](const std::string& name, const std::string& character, const std::string& more = "",
                             const std::string& timeScale = "1") {
            return test::Element<BackdropBodyDefinition>(name, "<RigidCharacter AssetName=\"Characters/Bodies/" +
                                                                   character + "\" TimeScale=\"" + timeScale + "\"/>" +
                                                                   more);
        };
        test::LoadElements<BackdropBodyDefinition>(
            body("red", "red") + body("bar", "bar") + body("near", "blue") + body("under_moon", "blue") +
            body("moon", "yellow", "<Depthless>1</Depthless>") + body("slider", "slider", "", "0.5") +
            // In the table, placed by no backdrop.
            body("unplaced", "red", "<OutTransform Pos=\"0 400\" Depth=\"1000\"/>"));

        assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        effects_ = std::make_unique<IngameEffects>(*assets_);
        context_.quadBatch = quads.get();
        context_.viewIndex = 0;
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            backdrop_.reset();
            effects_.reset();
            assets_.reset();
            test::ClearTable<BackdropBodyDefinition>();
            test::ClearTable<BackdropDefinition>();
            TableOf<MenuDefinition>().Clear();
            settings_.reset();
            AssetHandler::ClearAssetTypes();
        }
        GLTest::TearDown();
    }
    DynamicBackdrop& Make(const std::string& backdrops, const std::string& name)
    {
        test::LoadElements<BackdropDefinition>(backdrops);
        backdrop_ = std::make_unique<DynamicBackdrop>(assets_.get(), effects_.get());
        backdrop_->SetBackdrop(name);
        return *backdrop_;
    }
    void Frame(std::uint8_t r = 0, std::uint8_t g = 0, std::uint8_t b = 0)
    {
        BeginFrame(r, g, b);
        backdrop_->DrawBack(context_);
    }

    std::unique_ptr<SettingsHandler> settings_;
    std::unique_ptr<AssetHandler> assets_;
    std::unique_ptr<IngameEffects> effects_;
    std::unique_ptr<DynamicBackdrop> backdrop_;
    RenderContext context_;
};

// A grey layer and a half-covering red veil over a green one; the veil blends as its word says.
TEST_F(BackdropBodiesDrawTest, EachPictureBlendsAsItsDefinitionSays)
{
    struct Case
    {
        const char* blendAttribute;
        Rgb veiled; // where the veil covers the green layer
        Rgb still;  // the still veil over a green frame, with the scene off
    };
    const Case cases[] = {
        {" BlendMode=\"opaque\"", {100, 0, 0}, {100, 0, 0}},
        // One minus the veil's alpha of the green shows through.
        {" BlendMode=\"alpha\"", {100, 60, 0}, {100, 60, 0}},
        {" BlendMode=\"additive\"", {100, 120, 0}, {100, 120, 0}},
        // No word, or one the reader does not know: the batches' default, by alpha.
        {"", {100, 60, 0}, {100, 60, 0}},
        {" BlendMode=\"screen\"", {100, 60, 0}, {100, 60, 0}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("blend attribute '") + c.blendAttribute + "'");
        const std::string name = "veiled" + std::to_string(index++);
        DynamicBackdrop& backdrop =
            Make(test::Element<BackdropDefinition>(
                     name, std::string("<Backgrounds><Layer AssetName=\"Backdrop/green\" BlendMode=\"opaque\"/>") +
                               "<Layer AssetName=\"Backdrop/veil\"" + c.blendAttribute + "/></Backgrounds>" +
                               "<StaticBackground AssetName=\"Backdrop/veil\"" + c.blendAttribute + "/>"),
                 name);
        ASSERT_EQ(backdrop.layers.size(), 2u);
        settings_->SetValue(kDynamicBackdropSetting, Variant(1));
        Frame(0, 0, 255);
        ExpectNear(PixelAt(960.0f, 540.0f), c.veiled, 3, "the veil over the green layer");
        ExpectNear(PixelAt(20.0f, 1060.0f), c.veiled, 3, "the veil at the bottom left");
        settings_->SetValue(kDynamicBackdropSetting, Variant(0));
        Frame(0, 120, 0);
        ExpectNear(PixelAt(960.0f, 540.0f), c.still, 3, "the still veil over the frame");
    }
}

// The 1920 x 1080 design screen on the 1280 x 720 window; the backdrop plane at depth 1000 shows
// at its own size, so a body at depth 1000 stands at the view's centre plus its position.
TEST_F(BackdropBodiesDrawTest, TheBodiesAPlacesShowWhereItPlacesThem)
{
    DynamicBackdrop& backdrop =
        Make(test::Element<BackdropDefinition>(
                 "scene", "<Backgrounds><Layer AssetName=\"Backdrop/grey\" ScaleMode=\"tile\" BlendMode=\"opaque\"/>"
                          "</Backgrounds><BodyTransforms>"
                          "<Body Name=\"red\" Pos=\"300 -120\" Scale=\"2 2\" Depth=\"1000\"/>"
                          "<Body Name=\"bar\" Pos=\"-500 300\" Rot=\"90\" Depth=\"1000\"/>"
                          // On the screen plane: (1000 + 1920) / 1920 times larger, as far from the centre.
                          "<Body Name=\"near\" Pos=\"-400 -200\"/>"
                          "<Body Name=\"under_moon\" Pos=\"0 0\" Depth=\"500\"/>"
                          // Its depth is left out: it lies on the backdrop plane, over the nearer body.
                          "<Body Name=\"moon\" Pos=\"0 0\"/>"
                          "<Body Name=\"nobody\" Pos=\"0 -400\" Depth=\"1000\"/>"
                          "</BodyTransforms>") +
                 test::Element<BackdropDefinition>(
                     "plain", "<Backgrounds><Layer AssetName=\"Backdrop/grey\" ScaleMode=\"tile\"/></Backgrounds>"),
             "scene");
    EXPECT_EQ(backdrop.backBodies.size(), 5u) << "a name the body table lacks places nothing";
    Frame();

    ExpectNear(PixelAt(1260.0f, 420.0f), kRed, 2, "the red body at the centre plus (300, -120)");
    ExpectNear(PixelAt(1290.0f, 450.0f), kRed, 2, "the red body scaled to 80 units");
    ExpectNear(PixelAt(1310.0f, 420.0f), kGrey, 2, "the layer beside the red body");
    ExpectNear(PixelAt(460.0f, 870.0f), kGreen, 2, "the bar turned upright");
    ExpectNear(PixelAt(490.0f, 840.0f), kGrey, 2, "the layer beside the upright bar");
    // (-400, -200) x 1.52 = (-608, -304), 61 units wide.
    ExpectNear(PixelAt(352.0f, 236.0f), kBlue, 2, "the near body, further out");
    ExpectNear(PixelAt(352.0f + 26.0f, 236.0f), kBlue, 2, "the near body, larger");
    ExpectNear(PixelAt(560.0f, 340.0f), kGrey, 2, "nothing where the near body would be on the plane");
    ExpectNear(PixelAt(960.0f, 540.0f), kYellow, 2, "the depthless moon over the nearer body");
    ExpectNear(PixelAt(960.0f + 16.0f, 540.0f), kYellow, 2, "the moon at its own size");
    // The nearer body is 40 x 2920 / 2420 = 48 units wide.
    ExpectNear(PixelAt(960.0f + 22.0f, 540.0f), kBlue, 2, "the nearer body around the moon");
    ExpectNear(PixelAt(960.0f, 940.0f), kGrey, 2, "no body the backdrop does not place");
    ExpectNear(PixelAt(960.0f, 140.0f), kGrey, 2, "nothing for a name the body table lacks");

    // Another backdrop shows its own bodies only; with the scene off, only the still picture.
    backdrop.SetBackdrop("plain");
    Frame();
    ExpectNear(PixelAt(1260.0f, 420.0f), kGrey, 2, "the other backdrop places no red body");
    ExpectNear(PixelAt(960.0f, 540.0f), kGrey, 2, "nor the moon");
    backdrop.SetBackdrop("scene");
    settings_->SetValue(kDynamicBackdropSetting, Variant(0));
    Frame();
    ExpectNear(PixelAt(1260.0f, 420.0f), Rgb{0, 0, 0}, 2, "no body over the missing still picture");
    settings_->SetValue(kDynamicBackdropSetting, Variant(1));
    Frame();
    ExpectNear(PixelAt(1260.0f, 420.0f), kRed, 2, "back in the scene, the red body again");
}

// The body's animation runs at its time scale while the scene is shown, and holds while it is not.
TEST_F(BackdropBodiesDrawTest, ABodysAnimationRunsAtItsTimeScale)
{
    DynamicBackdrop& backdrop =
        Make(test::Element<BackdropDefinition>("sliding",
                                               "<Backgrounds><Layer AssetName=\"Backdrop/grey\" ScaleMode=\"tile\" "
                                               "BlendMode=\"opaque\"/></Backgrounds><BodyTransforms>"
                                               "<Body Name=\"slider\" Pos=\"0 300\" Depth=\"1000\"/>"
                                               "</BodyTransforms>"),
             "sliding");
    Frame();
    ExpectNear(PixelAt(960.0f, 840.0f), kMagenta, 2, "the slider at its first frame");
    // Half a second at half speed: a quarter second of animation, 7.5 frames, 75 units right.
    for (int step = 0; step < 15; ++step)
        backdrop.Update(1.0f / 30.0f);
    Frame();
    ExpectNear(PixelAt(960.0f, 840.0f), kGrey, 2, "the slider has left its start");
    ExpectNear(PixelAt(1035.0f, 840.0f), kMagenta, 2, "the slider a quarter second on");
    ExpectNear(PixelAt(1110.0f, 840.0f), kGrey, 2, "not as far as at full speed");

    settings_->SetValue(kDynamicBackdropSetting, Variant(0));
    for (int step = 0; step < 15; ++step)
        backdrop.Update(1.0f / 30.0f);
    settings_->SetValue(kDynamicBackdropSetting, Variant(1));
    Frame();
    ExpectNear(PixelAt(1035.0f, 840.0f), kMagenta, 2, "held while the scene was off");
}

} // namespace backdrop_bodies_draw_test
} // namespace qrn::gltest
