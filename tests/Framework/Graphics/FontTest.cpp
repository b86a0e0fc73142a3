#include "Framework/Code/Common/Graphics/Font.h"
#include "Framework/Code/Common/Graphics/FontInternal.h"

#include "tests/Support/XmlText.h"

#include <gtest/gtest.h>

namespace qrn {
namespace FontTest {

using test::ErrorOf;

constexpr uint32_t kFirst = 0xFFFFFFFFu;

// Glyph fields: code, page x, y, w, h, xoffset, yoffset, xadvance.
const Glyph kQuestion{'?', 0, 0, 6, 12, 0, 2, 7};
const Glyph kA{'A', 10, 0, 8, 12, 1, 2, 9};
const Glyph kT{'T', 20, 0, 8, 12, 0, 2, 8};
const Glyph kV{'V', 30, 0, 8, 12, 0, 2, 9};
const Glyph kW{'W', 40, 0, 14, 12, 1, 2, 10};
const Glyph kSpace{' ', 0, 0, 0, 0, 0, 0, 4};

std::shared_ptr<FontInternal> SampleFile()
{
    FontFileData data;
    data.lineHeight = 17;
    data.defaultCode = '?';
    data.glyphs = {kSpace, kQuestion, kA, kT, kV, kW};
    data.kerning = {
        {KerningKey('A', 'V'), -0.5f},
        {KerningKey('A', 'W'), -2.0f},
        {KerningKey(kFirst, 'T'), 1.0f},
    };
    Texture page;
    page.name = mapped_const_string_ref::InternLiteral("Fonts/sample_0");
    auto file = std::make_shared<FontInternal>();
    file->SetContents(std::move(data), std::move(page));
    return file;
}

class FontTest : public ::testing::Test
{
protected:
    std::shared_ptr<FontInternal> file_ = SampleFile();
    Font font_{file_};
};

TEST_F(FontTest, GlyphOfTheCodeElseTheDefault)
{
    const std::pair<uint32_t, Glyph> cases[] = {
        {'A', kA},
        {'W', kW},
        {' ', kSpace},
        {'B', kQuestion},
        {0, kQuestion},
        {0x10041, kQuestion}, // glyph codes are compared whole, unlike kerning
        {0xFFFFFFFFu, kQuestion},
    };
    for (const auto& [code, glyph] : cases)
        EXPECT_EQ(font_.GetGlyph(code), glyph) << code;
}

TEST_F(FontTest, KerningByPairWithTheSecondCodesLow16Bits)
{
    struct Case
    {
        uint32_t previous;
        uint32_t current;
        float amount;
    };
    const Case cases[] = {
        {'A', 'V', -0.5f},     {'V', 'A', 0.0f},
        {'A', 'W', -2.0f},     {'A', 0x10056, -0.5f}, // above 0xFFFF: only 'V' in the low half counts
        {0x10041, 'V', -0.5f},                        // the first code's bits above 16 fall off the key
        {kFirst, 'T', 1.0f},                          // the first character of a text
        {0xFFFF, 'T', 1.0f},                          // which is the same key
        {'A', 'T', 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font_.GetKerning(c.previous, c.current), c.amount) << c.previous << " " << c.current;
}

TEST_F(FontTest, LineHeightAndPageComeFromTheFile)
{
    EXPECT_EQ(font_.GetLineHeight(), 17);
    EXPECT_EQ(std::string(font_.GetTexture().name.c_str()), "Fonts/sample_0");
    EXPECT_EQ(&font_.GetTexture(), &file_->GetPageTexture());
}

TEST_F(FontTest, MeasureWidthTruncatesAdvancesAndKeepsTheWidestExtent)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"", 0},
        {"A", 9},          // xoffset 1 + w 8 reaches the advance 9
        {"VA", 18},        // advances 9 + 9
        {"AV", 17},        // kerning -0.5: 9 + truncate(8.5), one pixel shorter
        {"AW", 22},        // kerning -2: pen 9, W reaches 9 + truncate(1 - 2 + 14)
        {"W", 15},         // the glyph reaches past its advance of 10
        {"A ", 13},        // a blank glyph still advances
        {"A\xC2\xA0", 13}, // the no-break space measures as a space, not as the default
        {"A?", 16},
        {"\xC3\xA9", 7},      // one code point without a glyph: the default once
        {"T", 9},             // the first character's kerning key carries 0xFFFF
        {"A\xFFV", 9},        // measuring stops before an invalid sequence
        {"A\xC3", 9},         // or a cut one
        {"\xED\xA0\x80V", 0}, // an encoded surrogate is invalid too
    };
    for (const auto& [text, width] : cases)
        EXPECT_EQ(font_.MeasureWidth(text), width) << text;
}

TEST_F(FontTest, EmptyFileMeasuresWithItsZeroDefaultGlyph)
{
    auto empty = std::make_shared<FontInternal>();
    empty->SetContents(FontFileData{}, Texture{});
    const Font font(empty);
    EXPECT_EQ(font.GetGlyph('A'), Glyph{});
    EXPECT_EQ(font.MeasureWidth("Any text"), 0);
    EXPECT_EQ(font.GetLineHeight(), 0);
}

TEST_F(FontTest, HandleOfAReleasedFileRefusesUse)
{
    file_.reset();
    EXPECT_EQ(ErrorOf([&] { font_.GetLineHeight(); }), "Font used after its file was released");
    EXPECT_EQ(ErrorOf([&] { font_.MeasureWidth("A"); }), "Font used after its file was released");
    EXPECT_EQ(ErrorOf([&] { font_.GetTexture(); }), "Font used after its file was released");
}

TEST_F(FontTest, PageFollowsTheFileTheHandleIsPointedAt)
{
    // The same page asked for again, then the handle moved to another file and that one released.
    EXPECT_EQ(&font_.GetTexture(), &file_->GetPageTexture());
    EXPECT_EQ(&font_.GetTexture(), &file_->GetPageTexture());
    auto other = std::make_shared<FontInternal>();
    Texture page;
    page.name = mapped_const_string_ref::InternLiteral("Fonts/other_0");
    other->SetContents(FontFileData{}, std::move(page));
    font_.PointAt(other);
    EXPECT_EQ(std::string(font_.GetTexture().name.c_str()), "Fonts/other_0");
    EXPECT_EQ(&font_.GetTexture(), &other->GetPageTexture());
    // The first file going away no longer matters; the one pointed at does.
    file_.reset();
    EXPECT_EQ(&font_.GetTexture(), &other->GetPageTexture());
    other.reset();
    EXPECT_EQ(ErrorOf([&] { font_.GetTexture(); }), "Font used after its file was released");
    // A handle made on a file already gone refuses at once.
    const Font late{std::weak_ptr<const FontInternal>()};
    EXPECT_EQ(ErrorOf([&] { late.GetTexture(); }), "Font used after its file was released");
}

} // namespace FontTest
} // namespace qrn
