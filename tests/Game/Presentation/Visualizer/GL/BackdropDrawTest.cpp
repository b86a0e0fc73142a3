// The backdrop drawn into a real window: its perspective lines the plane up with the screen,
// the setting swaps the scene for the static picture on the next frame, and a small tiled
// picture covers the whole screen however many quads it takes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Presentation/Visualizer/DynamicBackdrop.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"
#include "tests/Game/DefineSupport.h"

namespace qrn::gltest {
namespace backdrop_draw_test {

const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};
const Rgb kBlue{0, 0, 255};
const Rgb kWhite{255, 255, 255};
const Rgb kMagenta{255, 0, 255};
const Rgb kCyan{0, 255, 255};

// 960 x 540 texels in four quadrants: red, green over blue, white.
std::shared_ptr<DynamicTexture> QuadrantTexture()
{
    constexpr int w = 960;
    constexpr int h = 540;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool right = x >= w / 2;
            const bool bottom = y >= h / 2;
            const Rgb& c = bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(c[0]);
            p[1] = static_cast<std::uint8_t>(c[1]);
            p[2] = static_cast<std::uint8_t>(c[2]);
            p[3] = 255;
        }
    }
    TextureSampling nearest;
    nearest.filter = 0;
    return DynamicTexture::Create(0, iVector2(w, h), nearest, rgba.data());
}

class BackdropDrawTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        settings_ = std::make_unique<SettingsHandler>();
        settings_->Declare(kDynamicBackdropSetting, "", Variant(1), SettingPersistence::Temporary,
                           SettingVisibility::Internal);
        menu_ = &test::Define<MenuDefinition>("default");
        context_.quadBatch = quads.get();
        context_.viewIndex = 0;
    }
    void TearDown() override
    {
        TableOf<MenuDefinition>().Clear();
        settings_.reset();
        GLTest::TearDown();
    }
    std::unique_ptr<DynamicBackdrop> Make(float depth, float parallax)
    {
        menu_->BackdropDepth = depth;
        menu_->BackdropParallax = parallax;
        return std::make_unique<DynamicBackdrop>(nullptr, nullptr);
    }
    void Frame(DynamicBackdrop& backdrop)
    {
        BeginFrame(0, 0, 0);
        backdrop.DrawBack(context_);
    }

    std::unique_ptr<SettingsHandler> settings_;
    MenuDefinition* menu_ = nullptr;
    RenderContext context_;
};

// The 1280 x 720 window shows the 1920 x 1080 design screen; its centre is pixel (640, 360).
TEST_F(BackdropDrawTest, TheBackdropPlaneLinesUpWithTheScreenAtTheParallaxFactor)
{
    struct Case
    {
        float depth, parallax;
        // Around design (480, 270), the first tile's own quadrant corner.
        Rgb innerUpLeft, innerDownRight;
    };
    const Case cases[] = {
        {0.0f, 1.0f, kRed, kWhite},
        // The depth's perspective shrink is undone: the same picture.
        {1000.0f, 1.0f, kRed, kWhite},
        // Twice the size about the centre: that spot now shows the first tile's lower right.
        {0.0f, 2.0f, kWhite, kWhite},
    };
    const Texture picture = Texture::FromPhysical(QuadrantTexture());
    for (const Case& c : cases) {
        const std::string what = "depth " + std::to_string(c.depth) + " parallax " + std::to_string(c.parallax);
        auto backdrop = Make(c.depth, c.parallax);
        DynamicBackdrop::BackdropLayer& layer = backdrop->layers.emplace_back();
        layer.texture = picture;
        layer.tiled = 1;
        Frame(*backdrop);
        // Four tiles meet at the window's centre.
        ExpectNear(Pixel(637, 357), kWhite, 8, what + " up-left of the centre");
        ExpectNear(Pixel(642, 357), kBlue, 8, what + " up-right of the centre");
        ExpectNear(Pixel(637, 362), kGreen, 8, what + " down-left of the centre");
        ExpectNear(Pixel(642, 362), kRed, 8, what + " down-right of the centre");
        ExpectNear(Pixel(317, 177), c.innerUpLeft, 8, what + " up-left of (480, 270)");
        ExpectNear(Pixel(322, 182), c.innerDownRight, 8, what + " down-right of (480, 270)");
    }
}

TEST_F(BackdropDrawTest, TheSettingSwapsTheSceneForTheStaticPictureOnTheNextFrame)
{
    auto backdrop = Make(1000.0f, 1.0f);
    DynamicBackdrop::BackdropLayer& layer = backdrop->layers.emplace_back();
    layer.texture = Texture::FromPhysical(QuadrantTexture());
    backdrop->staticBackground = Texture::FromPhysical(FlatTexture(64, 64, 255, 0, 255));

    struct Step
    {
        int setting;
        Rgb upLeft, downRight;
    };
    // The untiled quadrant picture covers the screen: its quadrants meet at the centre.
    const Step steps[] = {{1, kRed, kWhite}, {0, kMagenta, kMagenta}, {1, kRed, kWhite}};
    for (const Step& step : steps) {
        settings_->SetValue(kDynamicBackdropSetting, Variant(step.setting));
        Frame(*backdrop);
        const std::string what = "setting " + std::to_string(step.setting);
        ExpectNear(Pixel(630, 350), step.upLeft, 8, what);
        ExpectNear(Pixel(650, 370), step.downRight, 8, what);
        ExpectNear(Pixel(5, 5), step.upLeft, 8, what + " top left of the window");
    }
    EXPECT_EQ(backdrop->layers.size(), 1u) << "nothing was rebuilt";
}

// 8 x 8 tiles over 1920 x 1080 are 32400 quads, many times the batch: the last row still shows.
TEST_F(BackdropDrawTest, ASmallTiledPictureFillsTheScreenPastTheBatchsCapacity)
{
    auto backdrop = Make(0.0f, 1.0f);
    DynamicBackdrop::BackdropLayer& layer = backdrop->layers.emplace_back();
    layer.texture = Texture::FromPhysical(FlatTexture(8, 8, 0, 255, 255));
    layer.tiled = 1;
    Frame(*backdrop);
    ExpectNear(Pixel(2, 2), kCyan, 8, "top left");
    ExpectNear(Pixel(kWindowWidth - 3, kWindowHeight - 3), kCyan, 8, "bottom right");
}

// After the backdrop the batch draws in the screen's own units again.
TEST_F(BackdropDrawTest, TheScreenProjectionIsBackAfterTheBackdrop)
{
    auto backdrop = Make(1000.0f, 2.0f);
    backdrop->layers.emplace_back().texture = Texture::FromPhysical(QuadrantTexture());
    Frame(*backdrop);
    EXPECT_TRUE(quads->viewProjection.orthographic);
    const Texture flat = Texture::FromPhysical(FlatTexture(300, 150, 255, 0, 255));
    quads->Begin(Matrix4::Identity(), 0);
    quads->Add(flat, fpVector2(0.0f, 0.0f), PackedColor(255, 255, 255, 255));
    quads->Flush();
    // Design (0, 0)-(300, 150) is window (0, 0)-(200, 100).
    ExpectNear(Pixel(195, 95), kMagenta, 8, "inside the screen quad");
    ExpectNear(Pixel(205, 105), kRed, 8, "the backdrop beside it");
}

} // namespace backdrop_draw_test
} // namespace qrn::gltest
