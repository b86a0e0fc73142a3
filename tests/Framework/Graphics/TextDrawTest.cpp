/*
 * Checks how a built text layout is aligned, measured and drawn, with a recording batch in place
 * of a real renderer. A layout keeps pen positions and alignment offsets apart: the layout pass
 * sets offsets and bounds, and drawing combines both with the caller's matrix, the scale and the
 * colours into one quad per visible glyph or loaded picture, while prompts are told their place
 * and draw themselves. Expected numbers rest on the test font: glyph quads of 6 by 10 placed 1
 * right of and 2 below the pen, an advance of 8 and a line height of 20. Two small tests cover
 * pixel snapping and colour multiplication.
 */
#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Framework/Code/Common/Graphics/TextSuspension.h"

#include "Framework/Code/Common/Core/Alignment.h"
#include "Framework/Code/Common/Graphics/FontFormat.h"
#include "Framework/Code/Common/Graphics/IIndicator.h"
#include "Framework/Code/Common/Graphics/PixelGrid.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"

#include "tests/Framework/Engine/RecordingBatches.h"
#include "tests/Support/TestFont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qrn {
namespace text_draw_test {

using testing::RecordingTextureBatch;
using testing::TestFont;
using Layout = boost::intrusive_ptr<TextLayout>;

// Passed as the alignment: 2 moves text against the right edge of the rectangle, 8 leaves it at
// the left.
constexpr int32_t kNE = 2;
constexpr int32_t kNW = 8;

// The x of each element's quad corner after alignment.
std::vector<float> AlignedX(const TextLayout& layout)
{
    std::vector<float> out;
    // Alignment changes only the offset, so the pen position alone would look the same in every
    // mode.
    for (const TextElement& element : layout.elements)
        out.push_back(element.position.x + element.offset.x);
    return out;
}

// Counts its draws and keeps the last position and colour it was given. Its bounds stay at the
// origin wherever it is moved, so a layout has to place the 24 by 12 box itself.
class FakeIndicator : public IIndicator
{
public:
    void Draw(ITextureBatch&) override { ++draws; }
    fpRect GetBounds() const override { return fpRect(0, 0, 24, 12); }
    void SetPosition(const fpVector2& p) override { position = p; }
    void SetColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) override { color = PackedColor(r, g, b, a); }

    fpVector2 position;
    PackedColor color;
    int draws = 0;
};

// Builds a texture in memory, without a file or a texture handler. The name is set on the physical
// texture and on the handle, and the draw tests compare it with the name recorded in each quad.
Texture PageTexture(const char* name, float width, float height)
{
    auto physical = std::make_shared<PhysicalTexture>();
    physical->name = name;
    physical->width = width;
    physical->height = height;
    Texture texture = Texture::FromPhysical(physical);
    texture.name = mapped_const_string_ref::InternString(name);
    return texture;
}

class TextDrawTest : public ::testing::Test
{
protected:
    TestFont font{20, PageTexture("Fonts/test_0.png", 1024, 16)};
    // Initialised from the member above, so font must stay declared before f.
    const Font* f = font.font.get();
    RecordingTextureBatch batch;
};

TEST_F(TextDrawTest, ModesAlignLinesByTheirOwnBoxTheWholeBoxOrNotAtAll)
{
    // Line widths from the pen: "ab" 15, "cdef" 31; the rectangle's right edge is 300.
    const fpRect rect(100, 50, 200, 100);
    struct Case
    {
        int32_t mode;
        std::vector<float> x;
        fpRect bounds;
    };
    // With the right edge at 300, mode 0 shifts "ab" by 300 - 15 = 285 and "cdef" by 300 - 31 =
    // 269, so the first quads sit at 286 and 270. Mode 1 shifts both lines by the block's 269.
    // Mode 5 leaves x alone and ignores even the rectangle's own x of 100. The bounds are two
    // lines of 20 high in each case.
    const Case cases[] = {
        {0, {286, 294, 270, 278, 286, 294}, fpRect(269, 50, 31, 40)},
        {1, {270, 278, 270, 278, 286, 294}, fpRect(269, 50, 31, 40)},
        {5, {1, 9, 1, 9, 17, 25}, fpRect(0, 50, 31, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const Layout layout(TextLayout::CreateLines("ab\ncdef", nullptr, f, rect, kNE, c.mode));
        EXPECT_EQ(AlignedX(*layout), c.x);
        EXPECT_EQ(layout->bounds, c.bounds);
        EXPECT_EQ(layout->alignMode, c.mode);
        EXPECT_EQ(layout->alignment, kNE);
        EXPECT_EQ(layout->rect, rect);
        // Vertical alignment applies in every mode: the block's top is the rectangle's.
        EXPECT_FLOAT_EQ(layout->elements[0].offset.y, 50.0f);
    }
    // Laid out again elsewhere: the stored values and offsets follow.
    const Layout moved(TextLayout::CreateLines("ab\ncdef", nullptr, f, rect, kNE, 0));
    // A second pass replaces the offsets instead of adding to them: had the 285 of the first line
    // remained, its first x would still be 286 and not 1.
    TextLayout::Layout(1, *moved, fpRect(0, 0, 100, 100), kNW);
    EXPECT_EQ(AlignedX(*moved), (std::vector<float>{1, 9, 1, 9, 17, 25}));
    EXPECT_EQ(moved->bounds, fpRect(0, 0, 31, 40));
}

TEST_F(TextDrawTest, CentreAnchorCentresTheBlockByItsBoundsHeight)
{
    const Layout layout(TextLayout::Create("ab", nullptr, f, fpRect(0, 0, 200, 100), ToNumber(Alignment::Centre)));
    // The block counts as one full line of 20, not the glyph's 10, so its top is (100 - 20) / 2 =
    // 40. The x below is a half value, 92.5, which shows that centring does not round to whole
    // pixels.
    EXPECT_FLOAT_EQ(layout->elements[0].offset.y, 40.0f);
    EXPECT_FLOAT_EQ(layout->elements[0].offset.x, (200.0f - 15.0f) / 2);
    EXPECT_EQ(layout->bounds, fpRect(92.5f, 40, 15, 20));
}

TEST_F(TextDrawTest, BoundsStartAtThePenOneLineHighAndSkipEmptyGlyphs)
{
    // Kerning is kept per ordered pair; here it pulls V from x 9 to 6.5 when it follows A.
    TestFont kerned(20, {}, {{KerningKey('A', 'V'), -2.5f}});
    const Layout pair(TextLayout::Create("AV", nullptr, kerned.font.get(), fpRect(), kNW));
    // With A before it, V's box starts at its pen (8) and ends at its quad's right edge
    // (6.5 + 6); alone in a run it has no kerning to take back.
    EXPECT_EQ(TextLayout::ComputeBounds(*pair, 1, 1, false), fpRect(5.5f, 0, 7, 20));
    // Measured from element 0, two elements: from A's pen at 0 to V's right edge at 6.5 + 6 =
    // 12.5.
    EXPECT_EQ(TextLayout::ComputeBounds(*pair, 0, 2, false), fpRect(0, 0, 12.5f, 20));

    const Layout spaces(TextLayout::Create("   ", nullptr, f, fpRect(10, 10, 100, 100), kNE));
    // Spaces keep their elements, yet with no visible quad they add nothing to the bounds, which
    // stay empty.
    EXPECT_EQ(spaces->elements.size(), 3u);
    EXPECT_EQ(spaces->bounds, fpRect());
    // A trailing space does not widen the line it ends.
    const Layout word(TextLayout::Create("ab ", nullptr, f, fpRect(0, 0, 100, 100), kNE));
    EXPECT_FLOAT_EQ(word->elements[0].offset.x, 100.0f - 15.0f);
    // A count of zero gives an empty rectangle.
    EXPECT_EQ(TextLayout::ComputeBounds(*word, 0, 0, true), fpRect());
}

TEST_F(TextDrawTest, PicturesAndPromptsHaveTheirOwnBoxesAndPromptsFollowTheLayout)
{
    Layout layout(new TextLayout("x"));
    layout->font = f;
    TextElement& picture = layout->elements.emplace_back();
    picture.texture = PageTexture("UI/coin.png", 16, 8);
    picture.texture.rect = fpRect(0, 0, 16, 8);
    picture.position = fpVector2(20, 10);
    picture.scale = 2.0f;
    auto prompt = std::make_shared<FakeIndicator>();
    TextElement& promptElement = layout->elements.emplace_back();
    promptElement.indicator = prompt;
    promptElement.position = fpVector2(60, 10);
    // The picture's box is centred; the prompt's starts at its position.
    EXPECT_EQ(TextLayout::ComputeBounds(*layout, 0, 1, false), fpRect(4, 2, 32, 16));
    EXPECT_EQ(TextLayout::ComputeBounds(*layout, 1, 1, false), fpRect(60, 4, 24, 12));
    // Mode 2 also leaves x alone, so only the rectangle's y of 7 is added and the prompt is told
    // (60, 17). The joint bounds run from x 4 to 60 + 24 = 84, and from y 2 + 7 = 9 over a height
    // of 16.
    TextLayout::Layout(2, *layout, fpRect(5, 7, 500, 500), kNW);
    EXPECT_EQ(prompt->position, fpVector2(60, 17));
    EXPECT_EQ(layout->bounds, fpRect(4, 9, 80, 16));
}

TEST_F(TextDrawTest, GlyphsDrawFromThePageAtTheirAlignedPosition)
{
    const Layout layout(TextLayout::Create("a{color 1,0,0,1}b", nullptr, f, fpRect(100, 50, 500, 500), kNW));
    TextLayout::Draw(*layout, batch, PackedColor::Yellow(), Matrix4::Translation(1000, 0, 0));
    ASSERT_EQ(batch.quads.size(), 2u);
    const auto& a = batch.quads[0];
    EXPECT_EQ(a.textureName, "Fonts/test_0.png");
    // Three shifts add up: 1000 from the draw matrix, 100 from the rectangle and 1 from the glyph.
    // The colour tag takes no room, so b follows at 9, one advance later.
    EXPECT_EQ(a.matrix, Matrix4::Translation(1000 + 100 + 1, 50 + 2, 0));
    const Glyph glyph = testing::TestGlyph('a');
    EXPECT_EQ(a.source, fpRect(glyph.x, glyph.y, 6, 10));
    EXPECT_EQ(a.origin, fpVector2(0, 0));
    EXPECT_EQ(a.flags, 0u);
    // Without a mark-up colour a glyph takes the draw colour; the one behind the tag takes red
    // instead of yellow.
    EXPECT_EQ(a.color, PackedColor::Yellow());
    EXPECT_EQ(batch.quads[1].color.value, 0xFF0000FFu);
    EXPECT_EQ(batch.quads[1].matrix, Matrix4::Translation(1000 + 100 + 9, 50 + 2, 0));
}

// A language change re-points the handle to another file and releases the old one before the
// layout's owner rebuilds it: the old layout still draws, on the new page.
TEST_F(TextDrawTest, ALayoutOutlivesTheFileItsHandleLeft)
{
    const Layout layout(TextLayout::Create("ab", nullptr, f, fpRect(100, 50, 500, 500), kNW));
    TestFont other{20, PageTexture("Fonts/other_0.png", 1024, 16)};
    // The handle is moved before the old file is dropped, so it has a file to point at throughout.
    font.font->PointAt(other.file);
    font.file.reset();
    TextLayout::Draw(*layout, batch, PackedColor::White(), Matrix4::Identity());
    ASSERT_EQ(batch.quads.size(), 2u);
    EXPECT_EQ(batch.quads[0].textureName, "Fonts/other_0.png");
    EXPECT_EQ(batch.quads[1].source, fpRect(testing::TestGlyph('b').x, 0, 6, 10));
}

TEST_F(TextDrawTest, VisibleCountAlphaAndSuspensionDecideWhatIsDrawn)
{
    const Layout layout(TextLayout::Create("a{color 1,0,0,1}bcde", nullptr, f, fpRect(), kNW));
    // The limit counts elements, not source characters: the tag uses up none of the three, so a, b
    // and c are drawn. A value of -1 removes the limit.
    layout->visibleCount = 3;
    TextLayout::Draw(*layout, batch, PackedColor(255, 255, 255, 128), Matrix4::Identity());
    ASSERT_EQ(batch.quads.size(), 3u);
    // The draw colour as it is; a mark-up colour at the draw alpha, rounded down.
    EXPECT_EQ(batch.quads[0].color, PackedColor(255, 255, 255, 128));
    // Red and alpha both become 255 x 128 / 255 = 128. The mark-up colour is scaled in all its
    // channels, whereas the plain draw colour above keeps 255 beside its alpha of 128.
    EXPECT_EQ(batch.quads[1].color, PackedColor(128, 0, 0, 128));

    // The batch keeps adding quads, so it is emptied before each new count.
    batch.quads.clear();
    layout->visibleCount = -1;
    TextLayout::Draw(*layout, batch, PackedColor::White(), Matrix4::Identity());
    EXPECT_EQ(batch.quads.size(), 5u);
    EXPECT_EQ(batch.quads[1].color.value, 0xFF0000FFu);

    batch.quads.clear();
    // The flag belongs to no layout and is read at draw time, so it silences one built earlier. It
    // is switched off again before the check, because later tests would otherwise draw nothing.
    SetTextSuspended(true);
    TextLayout::Draw(*layout, batch, PackedColor::White(), Matrix4::Identity());
    SetTextSuspended(false);
    EXPECT_TRUE(batch.quads.empty());
}

TEST_F(TextDrawTest, PicturesTintOrNotAndPromptsDrawThemselves)
{
    Layout layout(new TextLayout("x"));
    layout->font = f;
    const PackedColor red(255, 0, 0, 255);
    for (const bool tintable : {true, false}) {
        TextElement& picture = layout->elements.emplace_back();
        picture.texture = PageTexture("UI/coin.png", 16, 8);
        picture.texture.rect = fpRect(0, 0, 16, 8);
        picture.position = fpVector2(20, 10);
        picture.scale = 2.0f;
        picture.tintable = tintable;
        picture.color = red;
        picture.hasColor = true;
    }
    // A picture with a source rectangle but no physical texture behind it.
    TextElement& released = layout->elements.emplace_back();
    released.texture.rect = fpRect(0, 0, 16, 8);
    auto prompt = std::make_shared<FakeIndicator>();
    TextElement& promptElement = layout->elements.emplace_back();
    promptElement.indicator = prompt;
    promptElement.position = fpVector2(60, 10);
    promptElement.offset = fpVector2(1, 2);
    promptElement.color = red;
    promptElement.hasColor = true;

    TextLayout::Draw(*layout, batch, PackedColor(255, 255, 255, 255), Matrix4::Translation(5, 0, 0));
    ASSERT_EQ(batch.quads.size(), 2u); // the released picture draws nothing
    // Both pictures carry red, but only the tintable one uses it; the other keeps the draw colour.
    EXPECT_EQ(batch.quads[0].color, red);
    EXPECT_EQ(batch.quads[1].color, PackedColor(255, 255, 255, 255));
    // The origin is half the unscaled source, 16 x 8, so the picture is centred on its position
    // and the scaling in the matrix spreads around that point.
    EXPECT_EQ(batch.quads[0].origin, fpVector2(8, 4));
    EXPECT_EQ(batch.quads[0].source, fpRect(0, 0, 16, 8));
    EXPECT_EQ(batch.quads[0].matrix, Matrix4::Translation(25, 10, 0) * Matrix4::Scaling(2, 2, 1));
    EXPECT_EQ(prompt->draws, 1);
    // A prompt gets no matrix, so the translation is added for it: 60 + 1 + 5 = 66 and 10 + 2 =
    // 12. Its mark-up red is ignored as well.
    EXPECT_EQ(prompt->position, fpVector2(66, 12));
    EXPECT_EQ(prompt->color, PackedColor(255, 255, 255, 255));

    TextLayout::Draw(*layout, batch, PackedColor(100, 100, 100, 100), Matrix4::Identity());
    // The batch was not cleared: quads 0 and 1 belong to the first draw, so 3 is the second draw
    // of the picture that does not tint.
    EXPECT_EQ(batch.quads[3].color, PackedColor(100, 100, 100, 100));
    EXPECT_EQ(prompt->color, PackedColor(100, 100, 100, 100));
}

TEST_F(TextDrawTest, UnderATurnedScaledMatrixEachElementSitsAtTheMatrixTimesItsPenAndScale)
{
    Layout layout(TextLayout::Create("ab", nullptr, f, fpRect(100, 50, 500, 500), kNW));
    // Added after the layout was aligned, so its offset is still zero, while the two glyphs carry
    // (100, 50).
    TextElement& picture = layout->elements.emplace_back();
    picture.texture = PageTexture("UI/coin.png", 16, 8);
    picture.texture.rect = fpRect(0, 0, 16, 8);
    picture.position = fpVector2(37.25f, -3.5f);
    picture.scale = 1.75f;
    const Matrix4 matrix =
        Matrix4::Translation(13.5f, -7.25f, 2.0f) * Matrix4::RotationZ(0.3f) * Matrix4::Scaling(1.5f, 0.75f, 1.0f);
    TextLayout::Draw(*layout, batch, PackedColor::White(), matrix);
    ASSERT_EQ(batch.quads.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const TextElement& element = layout->elements[i];
        const fpVector2 at = element.position + element.offset;
        // To the bit: the same sums as the full products.
        EXPECT_EQ(batch.quads[i].matrix, matrix * Matrix4::Translation(at.x, at.y, 0.0f) *
                                             Matrix4::Scaling(element.scale, element.scale, 1.0f))
            << i;
    }
}

TEST_F(TextDrawTest, ScaledTextKeepsItsTopLeftCorner)
{
    const fpRect rect(100, 50, 60, 20);
    // Eleven letters need 80 + 7 = 87. At scale 1 only 60 is available; at 0.5 the box counts as
    // 120 wide, so the text fits there.
    const Layout layout(TextLayout::CreateFitted(rect, 1.0f, 0.5f, 1, nullptr, f, "abcdefghijk", kNW, 0, nullptr));
    ASSERT_FLOAT_EQ(layout->scale, 0.5f);
    TextLayout::Draw(*layout, batch, PackedColor::White(), Matrix4::Identity());
    ASSERT_EQ(batch.quads.size(), 11u);
    // The first glyph's corner sits at (1, 2) from the rectangle's corner, halved.
    const fpVector3 first = batch.quads[0].matrix.TransformPoint(fpVector3(0, 0, 0));
    // Scaling is taken about the rectangle's corner, not the world origin: 100 + 1 x 0.5 = 100.5
    // and 50 + 2 x 0.5 = 51. Scaling the corner too would move the text to about x 50.
    EXPECT_FLOAT_EQ(first.x, 100.5f);
    EXPECT_FLOAT_EQ(first.y, 51.0f);
    const fpVector3 corner = batch.quads[0].matrix.TransformPoint(fpVector3(6, 10, 0));
    EXPECT_FLOAT_EQ(corner.x, 103.5f);
    EXPECT_FLOAT_EQ(corner.y, 56.0f);
    const fpVector3 last = batch.quads[10].matrix.TransformPoint(fpVector3(6, 0, 0));
    EXPECT_FLOAT_EQ(last.x, 100.0f + (80 + 7) * 0.5f);
}

TEST(PixelGridTest, SnapRoundsHalvesAwayFromZeroAndGridZeroKeepsValues)
{
    EXPECT_EQ(SnapLength(1.3f), 1.3f);
    EXPECT_EQ(SnapToPixel(fpVector2(1.3f, -2.7f)), fpVector2(1.3f, -2.7f));
    struct Case
    {
        float in;
        float out;
    };
    // With a grid of 0.5, 1.25 is 2.5 steps and rounds to 3, so 1.5; -1.25 mirrors it; 1.2 is 2.4
    // steps and falls to 2, so 1.
    for (const Case& c : {Case{1.25f, 1.5f}, Case{-1.25f, -1.5f}, Case{1.2f, 1.0f}, Case{0.0f, 0.0f}})
        EXPECT_FLOAT_EQ(SnapLength(c.in, 0.5f), c.out) << c.in;
    EXPECT_EQ(SnapToPixel(fpVector2(0.75f, -0.25f), 0.5f), fpVector2(1.0f, -0.5f));
}

TEST(PackedColorTest, ModulateMultipliesChannelsRoundingDown)
{
    // 128 x 128 / 255 is 64.25 and gives 64; 3 x 128 / 255 is about 1.5 and gives 1. Alpha is
    // multiplied like the others, so 255 x 0 is 0.
    EXPECT_EQ(PackedColor::Modulate(PackedColor(255, 128, 3, 255), PackedColor(128, 128, 128, 0)),
              PackedColor(128, 64, 1, 0));
}

} // namespace text_draw_test
} // namespace qrn
