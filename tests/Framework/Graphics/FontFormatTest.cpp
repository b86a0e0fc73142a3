/*
 * Pins down the binary font format by writing a small sample font, reading it back and then
 * damaging the bytes in chosen places. The reader treats two kinds of damage differently: a fixed
 * field cut short reads as zero, while a complete count that promises more records than the
 * remaining bytes hold raises an error. Other tests cover the writer's 16-bit limits, the glyph
 * and kerning lookups with their fallbacks, and the length-prefixed string reading in ByteReader.
 */
#include "Framework/Code/Common/Graphics/FontFormat.h"
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/ByteReader.h"

#include "tests/Support/XmlText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qrn {
namespace FontFormatTest {

using test::ErrorOf;

// Fixes three of the eight fields at 2, 12 and 3, so a test names just the values it cares about.
Glyph MakeGlyph(uint32_t code, float x, float w, float xoffset, int32_t xadvance)
{
    return Glyph{code, x, 2.0f, w, 12.0f, xoffset, 3.0f, xadvance};
}

// Glyphs are listed by ascending code and kerning pairs by ascending key, and tests refer to
// glyphs by index: 0 is the space, 1 is '?', 2 is 'A', 3 is 'V' and 4 is 0x3042. Changing the page
// name, the glyph count or the kerning count shifts the byte offsets written out in the tests
// below.
FontFileData SampleFont()
{
    FontFileData font;
    font.lineHeight = 17;
    font.defaultCode = '?';
    font.pageName = "page_0";
    font.glyphs = {MakeGlyph(' ', 0, 0, 0, 4), MakeGlyph('?', 5, 6, 0.5f, 7), MakeGlyph('A', 12, 9, -0.25f, 9),
                   MakeGlyph('V', 22, 9, 0, 9), MakeGlyph(0x3042, 40, 14, 1, 15)};
    font.kerning = {{KerningKey('A', 'V'), -1.5f}, {KerningKey('V', 'A'), -0.5f}, {KerningKey(0x3042, 'A'), 2.0f}};
    return font;
}

// Assembles the value byte by byte, so the check does not depend on the byte order of the machine
// running it. The caller must make sure that four bytes exist from the given offset.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

FontFileData Read(const std::vector<uint8_t>& bytes)
{
    FontFileData font;
    ReadFontData(bytes.data(), bytes.size(), font, "Fonts/sample.fnt");
    return font;
}

TEST(FontFormatTest, WrittenFileReadsBackAndWritesTheSameBytes)
{
    const FontFileData font = SampleFont();
    const std::vector<uint8_t> bytes = WriteFontData(font, "sample");
    // In order: header 4, line height 2, default code 4, name length 2, name 6, glyph count 2,
    // five glyphs of 32 bytes, kerning count 4 and three pairs of 8, which makes 208. ASSERT stops
    // the test here on a mismatch, since the indexing below relies on this size.
    ASSERT_EQ(bytes.size(), 4 + 2 + 4 + 2 + 6 + 2 + 32 * 5 + 4 + 8 * 3);
    // Little-endian fields at their offsets.
    EXPECT_EQ(bytes[4] | bytes[5] << 8, 17);
    EXPECT_EQ(U32At(bytes, 6), uint32_t('?'));
    EXPECT_EQ(bytes[10] | bytes[11] << 8, 6);
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 18), "page_0");
    EXPECT_EQ(bytes[18] | bytes[19] << 8, 5);
    // The glyph records start at 20, after the header, fixed fields and six-byte name. The second
    // record is used because its x and advance are nonzero.
    const size_t secondGlyph = 20 + 32;
    EXPECT_EQ(U32At(bytes, secondGlyph), uint32_t('?'));
    float x = 0;
    std::memcpy(&x, &bytes[secondGlyph + 4], 4);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(U32At(bytes, secondGlyph + 28), 7u);
    const size_t kerning = 20 + 32 * 5;
    EXPECT_EQ(U32At(bytes, kerning), 3u);
    // The first character's code fills the upper half of the key and the second's the lower half,
    // so 'A' then 'V' is stored as 0x00410056.
    EXPECT_EQ(U32At(bytes, kerning + 4), (uint32_t('A') << 16) | 'V');

    const FontFileData back = Read(bytes);
    EXPECT_EQ(back.lineHeight, font.lineHeight);
    EXPECT_EQ(back.defaultCode, font.defaultCode);
    EXPECT_EQ(back.pageName, font.pageName);
    EXPECT_EQ(back.glyphs, font.glyphs);
    EXPECT_EQ(back.kerning, font.kerning);
    // Writing the result again must give identical bytes, which also catches a loss that the field
    // comparisons might miss.
    EXPECT_EQ(WriteFontData(back, "sample"), bytes);
}

TEST(FontFormatTest, HeaderIsNotCheckedAndTrailingBytesAreIgnored)
{
    std::vector<uint8_t> bytes = WriteFontData(SampleFont(), "sample");
    std::memset(bytes.data(), 0xEE, kFontHeaderBytes);
    bytes.insert(bytes.end(), {1, 2, 3});
    const FontFileData back = Read(bytes);
    EXPECT_EQ(back.glyphs, SampleFont().glyphs);
    EXPECT_EQ(back.kerning, SampleFont().kerning);
}

// Each size stops at or inside a field. A partly present number counts as zero instead of keeping
// the bytes it has: at size 5 one byte of the line height is there, yet it reads as 0, and at size
// 6 it reads as 17.
TEST(FontFormatTest, CutFilesReadAsZerosFromTheCut)
{
    const std::vector<uint8_t> whole = WriteFontData(SampleFont(), "sample");
    struct Case
    {
        size_t size;
        int32_t lineHeight;
        uint32_t defaultCode;
        std::string pageName;
    };
    const Case cases[] = {
        {0, 0, 0, ""},
        {4, 0, 0, ""},
        {5, 0, 0, ""},
        {6, 17, 0, ""},
        {9, 17, 0, ""},
        {10, 17, '?', ""},
        // The name's length was read, its bytes were cut: that many zero bytes.
        {15, 17, '?', std::string(6, '\0')},
        // Cut inside the glyph count or right after the name: no tables.
        {18, 17, '?', "page_0"},
        {19, 17, '?', "page_0"},
    };
    for (const Case& c : cases) {
        FontFileData font;
        // The output font starts with one glyph and one pair, so the emptiness checks prove that
        // the reader clears old tables even when it finds none in the file.
        font.glyphs.push_back(MakeGlyph(1, 1, 1, 1, 1));
        font.kerning.push_back({1, 1.0f});
        ReadFontData(whole.data(), c.size, font, "cut");
        EXPECT_EQ(font.lineHeight, c.lineHeight) << c.size;
        EXPECT_EQ(font.defaultCode, c.defaultCode) << c.size;
        EXPECT_EQ(font.pageName, c.pageName) << c.size;
        EXPECT_TRUE(font.glyphs.empty()) << c.size;
        EXPECT_TRUE(font.kerning.empty()) << c.size;
    }
    // Glyphs whole, cut in the kerning count: no kerning.
    const FontFileData noKerning = Read(std::vector<uint8_t>(whole.begin(), whole.begin() + 20 + 32 * 5 + 3));
    // The cut leaves three of the kerning count's four bytes, so the count reads as zero. The
    // glyphs before it are complete and must survive.
    EXPECT_EQ(noKerning.glyphs, SampleFont().glyphs);
    EXPECT_TRUE(noKerning.kerning.empty());
}

// Here the counts themselves are intact, unlike in the cut files above, so treating the missing
// records as zeros is not allowed and the read must throw.
TEST(FontFormatTest, CountsTheBytesCannotHoldAreRefused)
{
    const std::vector<uint8_t> whole = WriteFontData(SampleFont(), "sample");
    const size_t kerningCountAt = 20 + 32 * 5;
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Cut inside the glyph records and inside the kerning records.
    cases.push_back({"glyphs cut", std::vector<uint8_t>(whole.begin(), whole.begin() + 20 + 32 * 5 - 1)});
    // Three pairs need 24 bytes and 23 remain.
    cases.push_back({"kerning cut", std::vector<uint8_t>(whole.begin(), whole.end() - 1)});
    // A kerning count of 0xFFFFFFFF with one record's bytes left.
    std::vector<uint8_t> huge(whole.begin(), whole.begin() + kerningCountAt + 4 + 8);
    std::memset(&huge[kerningCountAt], 0xFF, 4);
    cases.push_back({"kerning count 0xFFFFFFFF", huge});
    // Offsets 18 and 19 hold the glyph count. 65535 records would need 2097120 bytes, while 188
    // follow the count.
    std::vector<uint8_t> manyGlyphs = whole;
    manyGlyphs[18] = 0xFF;
    manyGlyphs[19] = 0xFF;
    cases.push_back({"glyph count 65535", manyGlyphs});
    for (const Case& c : cases) {
        FontFileData font;
        EXPECT_EQ(ErrorOf([&] { ReadFontData(c.bytes.data(), c.bytes.size(), font, "Fonts/x.fnt"); }),
                  "Invalid font file Fonts/x.fnt")
            << c.what;
        // The comparison above covers the message; this second read pins the exception type.
        EXPECT_THROW(ReadFontData(c.bytes.data(), c.bytes.size(), font, "Fonts/x.fnt"), AssertReleaseError);
    }
}

// The order of choice is the first glyph whose code is at or above the default, then '?', then the
// first glyph, and for an empty list a value-initialised one. So 'B', which is absent, yields 'V',
// although 'A' is nearer.
TEST(FontFormatTest, DefaultGlyphFallsBackWhenNoCodeReachesTheDefault)
{
    const std::vector<Glyph> glyphs = SampleFont().glyphs;
    const std::vector<Glyph> noQuestion = {glyphs[0], glyphs[2], glyphs[3]};
    struct Case
    {
        const char* what;
        std::vector<Glyph> glyphs;
        uint32_t defaultCode;
        Glyph expected;
    };
    const Case cases[] = {
        {"present", glyphs, 'A', glyphs[2]},
        {"absent, the next code above", glyphs, 'B', glyphs[3]},
        {"every code below, '?' present", glyphs, 0x10000, glyphs[1]},
        {"every code below, no '?'", noQuestion, 0x10000, glyphs[0]},
        {"no glyphs", {}, '?', Glyph{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseDefaultGlyph(c.glyphs, c.defaultCode), c.expected) << c.what;
}

TEST(FontFormatTest, LookupsMatchExactCodesAndKeys)
{
    const FontFileData font = SampleFont();
    // ASSERT rather than EXPECT, because the next line dereferences the pointer.
    ASSERT_NE(FindGlyph(font.glyphs, 0x3042), nullptr);
    EXPECT_EQ(*FindGlyph(font.glyphs, 0x3042), font.glyphs[4]);
    EXPECT_EQ(FindGlyph(font.glyphs, 'B'), nullptr);
    EXPECT_EQ(FindGlyph(font.glyphs, 0xFFFFFFFF), nullptr);
    EXPECT_EQ(FindGlyph({}, 'A'), nullptr);

    struct Case
    {
        uint32_t first;
        uint32_t second;
        float amount;
    };
    const Case cases[] = {
        {'A', 'V', -1.5f},
        {'V', 'A', -0.5f},
        {'A', 'A', 0.0f},
        // Only the second code's low 16 bits count.
        {'A', 0x10000 + 'V', -1.5f},
        {0x3042, 'A', 2.0f},
        // No previous character: 0xFFFF in the upper half matches nothing here.
        {uint32_t(-1), 'V', 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindKerning(font.kerning, KerningKey(c.first, c.second)), c.amount) << c.first << " " << c.second;
    // Shifting 0xFFFFFFFF left by 16 keeps 0xFFFF in the upper half, and 'A' adds 0x41 below it.
    EXPECT_EQ(KerningKey(uint32_t(-1), 'A'), 0xFFFF0041u);
}

// Line height, name length and glyph count are 16-bit fields, so larger values must be refused
// rather than cut down to their low bits. The second argument to WriteFontData is the name that
// appears in the message.
TEST(FontFormatTest, WriterRefusesWhatTheFileCannotHold)
{
    FontFileData tall = SampleFont();
    tall.lineHeight = 70000;
    EXPECT_EQ(ErrorOf([&] { WriteFontData(tall, "f"); }), "Invalid font file f: line height 70000");
    FontFileData longName = SampleFont();
    // 65536 is the first length that no longer fits; the glyph count below is tested at the same
    // edge.
    longName.pageName.assign(65536, 'p');
    EXPECT_EQ(ErrorOf([&] { WriteFontData(longName, "f"); }), "Invalid font file f: page name longer than 65535 bytes");
    FontFileData many = SampleFont();
    many.glyphs.resize(65536);
    EXPECT_EQ(ErrorOf([&] { WriteFontData(many, "f"); }), "Invalid font file f: more than 65535 glyphs");
}

// When the text is shorter than its length says, the result has the full length but holds only
// zeros: length 3 with just 'a' present gives three zero bytes, not "a" plus padding. When the
// length itself is cut, the result is empty. Both set Failed, whereas a spare byte after the text
// does not.
TEST(FontFormatTest, ReadStringKeepsACutLengthInZeroBytes)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        std::string expected;
        bool failed;
    };
    const Case cases[] = {
        {{3, 0, 'a', 'b', 'c', 'd'}, "abc", false},
        {{0, 0}, "", false},
        {{3, 0, 'a'}, std::string(3, '\0'), true},
        {{3}, "", true},
    };
    for (const Case& c : cases) {
        ByteReader reader(c.bytes.data(), c.bytes.size());
        // The old content must be replaced in every case, including those that yield an empty
        // string.
        std::string text = "old";
        reader.ReadString(text);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(reader.Failed(), c.failed);
    }
    const std::vector<uint8_t> two = {2, 0, 'h', 'i'};
    ByteReader reader(two.data(), two.size());
    EXPECT_EQ(reader.ReadStringValue(), "hi");
}

} // namespace FontFormatTest
} // namespace qrn
