/*
 * Draws the built test card sprite in a real GL context and compares the pixels with the bounds
 * the sprite reports. The card's files are copied into the test content first, then loaded through
 * a SpriteManager, and the card is stopped on a red and on a blue frame. Update has to follow
 * GotoAndStop before the bounds are read or the sprite is drawn.
 */
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"

namespace qrn::gltest {
namespace {

namespace fs = std::filesystem;

// The test card as the build made it for the bundle.
void CopyBuiltTestCard()
{
    const fs::path built = fs::path(QRN_BINARY_DIR) / "Bundle/UI/testcard";
    ASSERT_TRUE(fs::exists(built / "spriteset.dat")) << built;
    for (const fs::directory_entry& file : fs::directory_iterator(built)) {
        std::ifstream in(file.path(), std::ios::binary);
        WriteContent("UI/testcard/" + file.path().filename().string(),
                     std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    // One rule whose pattern matches any name, and an empty atlas map, both written before the
    // test creates its TextureHandler.
    const std::string rules = "<TextureDefinitions><Rule Pattern=\"*\"/></TextureDefinitions>";
    WriteContent("Definitions/textures.xml", std::vector<uint8_t>(rules.begin(), rules.end()));
    WriteContent("Atlases/atlases.map", {});
}

// The limits leave a wide gap, so the black background and mixed edge pixels count as neither red
// nor blue.
bool IsRed(const Rgb& p)
{
    return p[0] > 200 && p[1] < 40 && p[2] < 40;
}
bool IsBlue(const Rgb& p)
{
    return p[2] > 200 && p[0] < 40 && p[1] < 40;
}

class SpriteDrawTest : public GLTest
{};

TEST_F(SpriteDrawTest, TestCardShowsRedThenBlueInsideItsBounds)
{
    CopyBuiltTestCard();
    AssetHandler handler(std::make_unique<TextureHandler>());
    auto manager = std::make_shared<SpriteManager>();
    manager->Load("UI/testcard", handler);
    const SpritePtr root = manager->CreateSpriteAt("_root", fpVector2(400.0f, 300.0f));
    ASSERT_NE(root, nullptr);
    root->SetScale(4.0f);
    Sprite& card = root->Child(0);

    fpRect bounds;
    for (const uint32_t frame : {2u, 7u}) {
        card.GotoAndStop(frame);
        // No time passes; the call brings the sprite up to date with the frame just chosen.
        root->Update(0.0f, false, true);
        ASSERT_TRUE(root->GetShapeBounds("bounds", bounds));
        BeginFrame(0, 0, 0);
        quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
        root->Draw(*quads);
        quads->Flush();
        // Every pixel inside the square has the frame's colour, none the other's.
        int shown = 0;
        int other = 0;
        // Samples every 8 units, starting 4 inside the edge: a side of 128 gives 15 steps, 225
        // points in all, of which more than 200 must match.
        for (float y = bounds.y + 4.0f; y < bounds.y + bounds.height - 4.0f; y += 8.0f)
            for (float x = bounds.x + 4.0f; x < bounds.x + bounds.width - 4.0f; x += 8.0f) {
                const Rgb p = PixelAt(x, y);
                shown += frame == 2 ? IsRed(p) : IsBlue(p);
                other += frame == 2 ? IsBlue(p) : IsRed(p);
            }
        EXPECT_GT(shown, 200) << frame;
        EXPECT_EQ(other, 0) << frame;
    }
    EXPECT_EQ(bounds, fpRect(400.0f, 300.0f, 128.0f, 128.0f));

    // The drawn square's edges, in window pixels, are the bounds' within one pixel.
    const float toWindow = static_cast<float>(kWindowWidth) / 1920.0f;
    // The middle row: (300 + 64) x 2/3, cut down to 242. The frame still shows the blue square of
    // the last pass.
    const int row = static_cast<int>((bounds.y + bounds.height / 2) * toWindow);
    int left = -1;
    int right = -1;
    for (int x = 0; x < kWindowWidth; ++x)
        if (IsBlue(Pixel(x, row))) {
            if (left < 0)
                left = x;
            right = x;
        }
    EXPECT_NEAR(left, bounds.x * toWindow, 1.0f);
    // right is the last blue pixel itself, so one is added to get the edge: 528 x 2/3 = 352.
    EXPECT_NEAR(right + 1, (bounds.x + bounds.width) * toWindow, 1.0f);
}

} // namespace
} // namespace qrn::gltest
