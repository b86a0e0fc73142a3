/*
 * Draws laid-out text with a one-page test font into a GL window and judges the result from the
 * pixels read back. The fixture writes an opaque white glyph page and its texture rules as
 * content, loads them through a TextureHandler and builds a font on that page. A test creates a
 * TextLayout, draws it as alpha-blended quads on black, then takes a Window snapshot, which must
 * come after the flush because it copies the framebuffer once. Layout values are in design units
 * 1920 wide and are converted to window pixels before they are compared.
 */
#include <GL/glew.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Alignment.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"
#include "tests/Support/TestFont.h"

namespace qrn::gltest {
namespace text_window_test {

using qrn::testing::TestFont;
using qrn::testing::TestGlyph;
using Layout = boost::intrusive_ptr<TextLayout>;

// The page of the test font: each glyph's rectangle opaque white, the rest clear.
void WriteFontPage()
{
    constexpr uint32_t kWidth = 1024;
    constexpr uint32_t kHeight = 16;
    std::vector<uint8_t> rgba(kWidth * kHeight * 4, 0);
    // Codes 33 to 126 are the printable ASCII characters without the space, which therefore leaves
    // no ink on the page.
    for (uint32_t code = 33; code < 127; ++code) {
        const Glyph glyph = TestGlyph(code);
        // A pixel's bytes start at (row * 1024 + column) * 4, so column 2 of row 1 starts at byte
        // 4104.
        for (uint32_t y = 0; y < static_cast<uint32_t>(glyph.h); ++y)
            for (uint32_t x = 0; x < static_cast<uint32_t>(glyph.w); ++x)
                std::fill_n(
                    &rgba[((static_cast<uint32_t>(glyph.y) + y) * kWidth + static_cast<uint32_t>(glyph.x) + x) * 4], 4,
                    uint8_t{255});
    }
    WriteContent("Fonts/test_0.png", EncodePngImage(rgba.data(), kWidth, kHeight, PngEncoding{}));
    const std::string rules = "<TextureDefinitions><Rule Pattern=\"*\"/></TextureDefinitions>";
    WriteContent("Definitions/textures.xml", std::vector<uint8_t>(rules.begin(), rules.end()));
    WriteContent("Atlases/atlases.map", {});
}

// A snapshot of the whole window taken in the constructor; drawing done later does not show in it.
struct Window
{
    std::vector<uint8_t> rgba = std::vector<uint8_t>(kWindowWidth * kWindowHeight * 4);

    Window()
    {
        glFinish();
        // With an alignment of 1 the rows come back without padding, so width * height * 4 bytes
        // is exactly enough whatever alignment was set before. GL returns the bottom row first,
        // which is why At flips y.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    // y from the top.
    const uint8_t* At(int x, int y) const { return &rgba[((kWindowHeight - 1 - y) * kWindowWidth + x) * 4]; }
    bool Lit(int x, int y) const
    {
        const uint8_t* p = At(x, y);
        // The brightest channel decides, so pure red text counts as lit just as white does.
        return std::max({p[0], p[1], p[2]}) > 40;
    }
};

class TextDrawWindowTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // GLTest can skip the test, and then nothing below may run; TearDown still does, and its
        // resets accept members that were never set.
        if (IsSkipped())
            return;
        // The page and its rules have to be written before the handler is asked for the texture.
        WriteFontPage();
        textures = std::make_unique<TextureHandler>();
        page = textures->GetTexture("Fonts/test_0");
        font = std::make_unique<TestFont>(14, page);
    }
    void TearDown() override
    {
        // Released in the reverse order of SetUp, so the font and the page let go of the texture
        // while its handler and the fixture still exist.
        font.reset();
        page = Texture();
        textures.reset();
        GLTest::TearDown();
    }

    void DrawText(const TextLayout& layout)
    {
        BeginFrame(0, 0, 0);
        quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
        TextLayout::Draw(layout, *quads, PackedColor::White(), Matrix4::Identity());
        quads->Flush();
    }
    // The window pixel of a design point.
    static int ToWindow(float design) { return static_cast<int>(design * kWindowWidth / 1920.0f); }

    std::unique_ptr<TextureHandler> textures;
    Texture page;
    std::unique_ptr<TestFont> font;
};

TEST_F(TextDrawWindowTest, MarkedUpTextLightsOnlyItsBoundsInItsColours)
{
    // Without a loaded page there would be nothing to light, so the test stops here.
    ASSERT_TRUE(page.physical);
    const Layout layout(TextLayout::Create("Hello {color 1,0,0,1}World", textures.get(), font->font.get(),
                                           fpRect(100, 100, 600, 100), ToNumber(Alignment::NW)));
    // Six characters of "Hello " and five of "World": the markup yields no elements of its own.
    ASSERT_EQ(layout->elements.size(), 11u);
    DrawText(*layout);
    const Window window;

    const fpRect& b = layout->bounds;
    int lit = 0;
    int outside = 0;
    for (int y = 0; y < kWindowHeight; ++y)
        for (int x = 0; x < kWindowWidth; ++x)
            if (window.Lit(x, y)) {
                ++lit;
                // One pixel of slack on each side, since ToWindow cuts fractions off and an edge
                // may fall inside a pixel.
                if (x < ToWindow(b.x) - 1 || x > ToWindow(b.Right()) + 1 || y < ToWindow(b.y) - 1 ||
                    y > ToWindow(b.Bottom()) + 1)
                    ++outside;
            }
    // Guards against an empty window, which would pass the check for stray pixels.
    EXPECT_GT(lit, 200);
    EXPECT_EQ(outside, 0);

    // Each glyph's middle: "Hello" white-grey, "World" red.
    for (size_t i = 0; i < layout->elements.size(); ++i) {
        const TextElement& e = layout->elements[i];
        // The space at index 5 has no width and no ink to sample.
        if (e.glyph->w == 0.0f)
            continue;
        const fpVector2 at = e.position + e.offset + fpVector2(3, 5);
        const uint8_t* p = window.At(ToWindow(at.x), ToWindow(at.y));
        SCOPED_TRACE(::testing::Message() << i << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]));
        // Indices 0 to 4 are "Hello"; with the space skipped, the other branch sees just 6 to 10,
        // the red word.
        if (i < 5) {
            EXPECT_GT(p[0], 150);
            EXPECT_NEAR(p[0], p[1], 20);
            EXPECT_NEAR(p[0], p[2], 20);
        } else {
            EXPECT_GT(p[0], 150);
            EXPECT_LT(p[1], 60);
            EXPECT_LT(p[2], 60);
        }
    }
}

TEST_F(TextDrawWindowTest, FittedTextAtHalfScaleKeepsItsTopLeftCorner)
{
    ASSERT_TRUE(page.physical);
    const fpRect rect(300, 400, 60, 14);
    const Layout layout(TextLayout::CreateFitted(rect, 1.0f, 0.5f, 1, textures.get(), font->font.get(), "abcdefghijk",
                                                 ToNumber(Alignment::NW), 0, nullptr));
    // At full scale the text is 87 units wide and overruns the 60 of the rectangle; at half scale
    // its 43.5 fit. The pixel positions below hold for this scale alone.
    ASSERT_FLOAT_EQ(layout->scale, 0.5f);
    DrawText(*layout);
    const Window window;
    // Each limit starts beyond the opposite side, so the first lit pixel sets all four, and a
    // window with nothing lit fails the checks below.
    int left = kWindowWidth;
    int top = kWindowHeight;
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < kWindowHeight; ++y)
        for (int x = 0; x < kWindowWidth; ++x)
            if (window.Lit(x, y)) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    // The first quad's corner at the rectangle's corner plus half its (1, 2) offset, the
    // last one's right edge at half of 87; in window pixels, two thirds of design units.
    EXPECT_NEAR(left, ToWindow(300.5f), 1);
    EXPECT_NEAR(top, ToWindow(401.0f), 1);
    // 343.5 design units become pixel 229.
    EXPECT_NEAR(right, ToWindow(300.0f + 87 * 0.5f), 1);
    // Half of a ten unit high glyph is 5, so the bottom lies at 406, pixel 270.
    EXPECT_NEAR(bottom, ToWindow(401.0f + 5.0f), 1);
}

} // namespace text_window_test
} // namespace qrn::gltest
