/*
 * Builds a font from DejaVu Sans at 14 pixels and checks the sorted records, the glyph page, the
 * byte format, measured widths, the files on disk and the error texts. The tests that need a good
 * build share one const result made on first use, so a test that hands the records on copies them
 * first. Expected advances and kerning come from a separate FreeType face opened on the same file
 * at the same size, independently of the builder. The tests of bad input compare exact exception
 * messages, so a reworded message has to be changed here too.
 */
#include "Tools/FontBuilder/Lib/FontBuilder.h"
#include "Framework/Code/Common/Graphics/Font.h"
#include "Framework/Code/Common/Graphics/FontInternal.h"
#include "Framework/Code/Common/Graphics/PngImage.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace qrn::FontTool {
namespace {

namespace fs = std::filesystem;

const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr uint32_t kPixels = 14;

FontBuildRequest SansRequest()
{
    FontBuildRequest request;
    request.fontPath = kDejaVuSans;
    request.pixelSize = kPixels;
    // Both ends of a range are included: 95 codes and 96 codes, 191 glyphs in all.
    request.ranges = {{32, 126}, {160, 255}};
    request.pageName = "sans.png";
    return request;
}

// What FreeType itself says of the font at that size: the rounded advance of a code and the
// kerning of a pair, in pixels.
class FreeTypeFace
{
public:
    FreeTypeFace()
    {
        FT_Init_FreeType(&library_);
        FT_New_Face(library_, kDejaVuSans.c_str(), 0, &face_);
        // A width of 0 tells FreeType to use the height for both.
        FT_Set_Pixel_Sizes(face_, 0, kPixels);
    }
    ~FreeTypeFace()
    {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    int32_t Advance(uint32_t code) const
    {
        // The load overwrites the face's single glyph slot, so the advance must be read before
        // another glyph is loaded.
        FT_Load_Glyph(face_, FT_Get_Char_Index(face_, code), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL);
        // The advance is in 64ths of a pixel, and adding 32 before the shift rounds to the nearest
        // pixel: 9.5 pixels is 608, and (608 + 32) >> 6 gives 10.
        return static_cast<int32_t>((face_->glyph->advance.x + 32) >> 6);
    }
    float Kerning(uint32_t first, uint32_t second) const
    {
        FT_Vector delta{};
        // Unfitted kerning keeps the fraction of a pixel, where the default mode would round to
        // whole pixels. A delta of -48 becomes -0.75.
        FT_Get_Kerning(face_, FT_Get_Char_Index(face_, first), FT_Get_Char_Index(face_, second), FT_KERNING_UNFITTED,
                       &delta);
        return static_cast<float>(delta.x) / 64.0f;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// Sorted by the unsigned key with no key twice, as the lookups' binary searches need.
template <class T, class Key>
bool StrictlyAscending(const std::vector<T>& records, Key key)
{
    // Searching for a neighbour pair with >= catches a wrong order and a repeated key alike: keys
    // 1, 3, 3 stop at the second pair and give false. An empty list gives true, so callers assert
    // that there are records first.
    return std::adjacent_find(records.begin(), records.end(),
                              [&](const T& a, const T& b) { return key(a) >= key(b); }) == records.end();
}

// One build shared by the tests: rendering the font is the slow part.
const BuiltFont& Sans()
{
    // Built by the first caller and kept until the program ends, so the returned reference stays
    // valid across tests.
    static const BuiltFont font = BuildFont(SansRequest());
    return font;
}

TEST(FontBuilderTest, GlyphsAndKerningAreSortedAndCoverTheRanges)
{
    const FontFileData& data = Sans().data;
    ASSERT_FALSE(data.glyphs.empty());
    EXPECT_TRUE(StrictlyAscending(data.glyphs, [](const Glyph& g) { return g.code; }));
    // DejaVu Sans has every code of both ranges.
    EXPECT_EQ(data.glyphs.size(), (126u - 32u + 1u) + (255u - 160u + 1u));
    EXPECT_EQ(data.glyphs.front().code, 32u);
    EXPECT_EQ(data.glyphs.back().code, 255u);
    EXPECT_EQ(data.defaultCode, uint32_t('?'));
    EXPECT_EQ(data.pageName, "sans.png");
    EXPECT_GE(data.lineHeight, int32_t(kPixels));

    ASSERT_FALSE(data.kerning.empty());
    EXPECT_TRUE(StrictlyAscending(data.kerning, [](const KerningPair& p) { return p.key; }));
    // A pair that moves nothing must not be stored.
    for (const KerningPair& pair : data.kerning)
        EXPECT_NE(pair.amount, 0.0f) << pair.key;
}

TEST(FontBuilderTest, GlyphRectanglesLieOnThePageWithoutOverlapAndHoldTheirCoverage)
{
    const BuiltFont& font = Sans();
    EXPECT_LE(font.pageWidth, kMaxPageSide);
    EXPECT_LE(font.pageHeight, kMaxPageSide);
    ASSERT_EQ(font.pageRgba.size(), size_t(font.pageWidth) * font.pageHeight * 4);
    // One flag per page pixel, set once a glyph rectangle has claimed it; a second claim is an
    // overlap.
    std::vector<uint8_t> owner(size_t(font.pageWidth) * font.pageHeight, 0);
    bool anyCoverage = false;
    for (const Glyph& g : font.data.glyphs) {
        // These two stop the test instead of merely reporting, because a rectangle beyond the page
        // would index past the end of the flags below.
        ASSERT_LE(g.x + g.w, float(font.pageWidth)) << g.code;
        ASSERT_LE(g.y + g.h, float(font.pageHeight)) << g.code;
        for (uint32_t y = 0; y < uint32_t(g.h); ++y) {
            for (uint32_t x = 0; x < uint32_t(g.w); ++x) {
                // Row-major pixel index; times 4 it is the byte offset in the page. For a glyph at
                // (10, 2) on a page 256 wide, its pixel (3, 1) is 3 * 256 + 13 = 781.
                const size_t at = (size_t(g.y) + y) * font.pageWidth + size_t(g.x) + x;
                EXPECT_EQ(owner[at], 0) << "glyphs overlap at code " << g.code;
                owner[at] = 1;
                anyCoverage = anyCoverage || font.pageRgba[at * 4 + 3] != 0;
            }
        }
    }
    // Without this a fully transparent page would pass every other check.
    EXPECT_TRUE(anyCoverage);
    // White everywhere, the coverage only in alpha; outside every glyph nothing is lit.
    for (size_t at = 0; at < owner.size(); ++at) {
        ASSERT_EQ(font.pageRgba[at * 4], 255);
        ASSERT_EQ(font.pageRgba[at * 4 + 1], 255);
        ASSERT_EQ(font.pageRgba[at * 4 + 2], 255);
        if (owner[at] == 0) {
            ASSERT_EQ(font.pageRgba[at * 4 + 3], 0) << at;
        }
    }
}

TEST(FontBuilderTest, RewritingTheReadRecordsIsByteIdentical)
{
    const std::vector<uint8_t> written = WriteFontData(Sans().data, "sans.fnt");
    FontFileData read;
    ReadFontData(written.data(), written.size(), read, "sans.fnt");
    EXPECT_EQ(read.glyphs, Sans().data.glyphs);
    EXPECT_EQ(read.kerning, Sans().data.kerning);
    EXPECT_EQ(read.lineHeight, Sans().data.lineHeight);
    // Comparing the bytes as well covers whatever the field comparisons above leave out.
    EXPECT_EQ(WriteFontData(read, "sans.fnt"), written);
}

TEST(FontBuilderTest, MeasuredWidthOfAVIsTheTruncatedAdvancesPlusFreeTypesKerning)
{
    const FreeTypeFace face;
    const float kerning = face.Kerning('A', 'V');
    // With no kerning the expected width would be the plain sum of the advances, and the test
    // could not tell whether kerning was applied.
    ASSERT_LT(kerning, 0.0f) << "DejaVu Sans kerns A and V";
    FontFileData data = Sans().data;
    auto file = std::make_shared<FontInternal>();
    file->SetContents(std::move(data), Texture{});
    const Font font(file);
    EXPECT_FLOAT_EQ(font.GetKerning('A', 'V'), kerning);
    // Kerning is added to the second letter's advance and that sum is cut towards zero, so any
    // negative fraction costs a whole pixel. With advances of 9 and 9 and kerning of -0.75, 8.25
    // becomes 8 and the width is 17.
    const int32_t expected = face.Advance('A') + static_cast<int32_t>(std::trunc(face.Advance('V') + kerning));
    EXPECT_EQ(font.MeasureWidth("AV"), expected);
}

TEST(FontBuilderTest, WrittenFilesReadBackThroughTheEngine)
{
    // The process id keeps test runs going on at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("qrn_fontc_" + std::to_string(::getpid()));
    // The path has no extension; the call adds .fnt and .png itself. Nothing here creates the
    // directories, so the call has to do that too.
    WriteBuiltFont(Sans(), (dir / "Fonts" / "sans").string());
    std::ifstream in(dir / "Fonts" / "sans.fnt", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that could not be opened reads as no bytes and fails here.
    EXPECT_EQ(bytes, WriteFontData(Sans().data, "sans.fnt"));

    std::ifstream pngIn(dir / "Fonts" / "sans.png", std::ios::binary);
    const std::vector<uint8_t> png{std::istreambuf_iterator<char>(pngIn), std::istreambuf_iterator<char>()};
    SharedBytes pixels;
    PngImageInfo info;
    ASSERT_TRUE(DecodePngImage(png.data(), png.size(), pixels, info));
    EXPECT_EQ(info.rowWidth, int32_t(Sans().pageWidth));
    EXPECT_EQ(info.rowCount, int32_t(Sans().pageHeight));
    ASSERT_EQ(info.channels, 4);
    EXPECT_TRUE(std::equal(Sans().pageRgba.begin(), Sans().pageRgba.end(), pixels.get()));
    EXPECT_FALSE(fs::exists(dir / "Fonts" / "sans.fnt.part"));
    fs::remove_all(dir);
}

TEST(FontBuilderTest, BadRequestsNameWhatIsWrong)
{
    // Returns the message of the build error, or "no error" when the build succeeds, so an
    // accepted request shows up as a text mismatch. Exceptions of another type pass through and
    // fail the test.
    const auto errorOf = [](const FontBuildRequest& request) {
        try {
            BuildFont(request);
        } catch (const FontBuildError& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    FontBuildRequest missing = SansRequest();
    missing.fontPath = "/nonexistent/font.ttf";
    EXPECT_EQ(errorOf(missing), "Cannot read font /nonexistent/font.ttf");
    FontBuildRequest zero = SansRequest();
    zero.pixelSize = 0;
    EXPECT_EQ(errorOf(zero), "Pixel size 0 for " + kDejaVuSans);
    FontBuildRequest none = SansRequest();
    none.ranges = {{0xE000, 0xE010}}; // private use: no glyph in DejaVu
    EXPECT_EQ(errorOf(none), "No glyph of the requested codes in " + kDejaVuSans);
    // A page of 1024 by 1024 leaves about 5,490 pixels for each of the 191 glyphs, some 74 by 74,
    // too little at this size.
    FontBuildRequest huge = SansRequest();
    huge.pixelSize = 200;
    EXPECT_EQ(errorOf(huge), "Glyphs of " + kDejaVuSans + " at 200 pixels do not fit a page of 1024 pixels");
}

TEST(FontBuilderTest, CodeRangesParseOrNameTheText)
{
    EXPECT_EQ(ParseCodeRanges("32-126,160-255"), (std::vector<CodeRange>{{32, 126}, {160, 255}}));
    // A lone number is a range whose two ends are equal.
    EXPECT_EQ(ParseCodeRanges("65"), (std::vector<CodeRange>{{65, 65}}));
    // Covers empty text, letters, reversed ends, a missing end, an empty item, and 1114112
    // (0x110000), one past the last Unicode code point.
    for (const char* bad : {"", "a-b", "10-5", "32-", "1,,2", "0-1114112"}) {
        try {
            ParseCodeRanges(bad);
            ADD_FAILURE() << bad;
        } catch (const FontBuildError& error) {
            EXPECT_EQ(std::string(error.what()), std::string("Invalid code range \"") + bad + "\"");
        }
    }
}

} // namespace
} // namespace qrn::FontTool
