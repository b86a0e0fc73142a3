/*
 * Rasterises the requested characters of a font with FreeType, packs them onto one page and writes
 * the page and its description as two files. ParseCodeRanges supplies the ranges that BuildFont
 * expands into sorted codes. BuildFont then renders each glyph into a Rendered record, lets Pack
 * assign the places, copies the coverage onto the page and collects the kerning last, while the
 * face is still open. Rendering has to come before packing because the bitmap sizes are known only
 * afterwards. WriteBuiltFont works from the finished BuiltFont alone and needs no FreeType.
 */
#include "Tools/FontBuilder/Lib/FontBuilder.h"

#include "Framework/Code/Common/Graphics/PngImage.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <memory>

namespace qrn::FontTool {

namespace {

constexpr uint32_t kDefaultCode = '?';
// Both page sides start here and are only ever doubled, which keeps them powers of two.
constexpr uint32_t kMinPageSide = 64;
constexpr float kUnitsPerPixel = 64.0f; // FreeType's 26.6 fixed point

// Lets unique_ptr release the FreeType handles on every way out of BuildFont, thrown errors
// included.
struct LibraryCloser
{
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser
{
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using LibraryPtr = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryCloser>;
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceCloser>;

// One rendered glyph before it has a place on the page.
struct Rendered
{
    // Its x and y are not meaningful until Pack has run.
    Glyph glyph;
    // Kept because FreeType looks up kerning by glyph index, not by character code.
    uint32_t glyphIndex = 0;
    uint32_t width = 0;
    uint32_t rows = 0;
    // One byte per pixel, width * rows of them, with no gap between rows.
    std::vector<uint8_t> coverage;
};

// Rounds 26.6 units up to whole pixels: 1000 units are 15.625 pixels and give (1000 + 63) >> 6 =
// 16, while exactly 1024 units also give 16.
int32_t CeilPixels(FT_Pos units)
{
    return static_cast<int32_t>((units + 63) >> 6);
}

// Accepts a plain decimal number up to 0x10FFFF, the last Unicode code point. The end check
// refuses trailing characters, and `whole` serves only to quote the full argument in the error.
uint32_t ParseCode(std::string_view text, const std::string& whole)
{
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 0x10FFFF)
        throw FontBuildError("Invalid code range \"" + whole + "\"");
    return value;
}

// Overlapping or repeated ranges are merged by the sort and unique, so a code is rendered once:
// 65-67,66-68 gives 65, 66, 67, 68. Pack and the glyph records keep this order.
std::vector<uint32_t> CodesOf(const std::vector<CodeRange>& ranges)
{
    std::vector<uint32_t> codes;
    for (const auto& [first, last] : ranges) {
        for (uint32_t code = first; code <= last; ++code)
            codes.push_back(code);
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

Rendered Render(FT_Face face, uint32_t code, uint32_t glyphIndex, int32_t ascender, const std::string& fontPath)
{
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
        throw FontBuildError("Cannot render code " + std::to_string(code) + " of " + fontPath);
    // The slot belongs to the face and is overwritten by the next FT_Load_Glyph, so the coverage
    // is copied out below.
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    Rendered r;
    r.glyphIndex = glyphIndex;
    r.width = bitmap.width;
    r.rows = bitmap.rows;
    r.coverage.resize(size_t(r.width) * r.rows);
    for (uint32_t y = 0; y < r.rows; ++y) {
        // The pitch is the byte distance between bitmap rows and can differ from the width, so
        // rows are copied one at a time.
        const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        std::copy(row, row + r.width, r.coverage.begin() + static_cast<ptrdiff_t>(y * r.width));
    }
    r.glyph.code = code;
    r.glyph.w = static_cast<float>(r.width);
    r.glyph.h = static_cast<float>(r.rows);
    r.glyph.xoffset = static_cast<float>(slot->bitmap_left);
    // bitmap_top counts up from the baseline, whereas yoffset counts down from the top of the
    // line: an ascender of 17 and a bitmap_top of 13 give 4.
    r.glyph.yoffset = static_cast<float>(ascender - slot->bitmap_top);
    // Adding half a pixel rounds to the nearest one: 600 units are 9.375 pixels and become 9.
    r.glyph.xadvance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    return r;
}

// Shelf packing in code order: the height the glyphs need on a page of that width, with
// every glyph's place stored into its record.
uint32_t Pack(std::vector<Rendered>& glyphs, uint32_t pageWidth)
{
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t shelf = 0;
    for (Rendered& r : glyphs) {
        const uint32_t w = r.width + kGlyphPaddingPixels;
        const uint32_t h = r.rows + kGlyphPaddingPixels;
        // No height helps a glyph wider than the page. The huge result makes BuildFont try a wider
        // page, or refuse the font once the widest has been tried.
        if (w > pageWidth)
            return UINT32_MAX;
        // A glyph that would cross the right side opens a new shelf below the tallest glyph of the
        // current one. On a 64 pixel page, glyphs of 20 by 10 take cells of 21 by 11: three reach
        // x = 63, and the fourth starts at x = 0, y = 11.
        if (x + w > pageWidth) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        r.glyph.x = static_cast<float>(x + kGlyphPaddingPixels);
        r.glyph.y = static_cast<float>(y + kGlyphPaddingPixels);
        x += w;
        shelf = std::max(shelf, h);
    }
    return y + shelf + kGlyphPaddingPixels;
}

void WriteFileWhole(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    // Written aside and renamed, so a failed build never leaves half a file under its name.
    std::filesystem::path temp = path;
    temp += ".part";
    {
        // The inner scope closes the stream before the rename, since Windows does not rename a
        // file that is open this way.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Empty bytes count as a failure, so an existing output is not replaced by an empty file.
        if (bytes.empty() || !out)
            throw FontBuildError("Cannot write " + path.string());
    }
    std::error_code error;
    std::filesystem::rename(temp, path, error);
    if (error)
        throw FontBuildError("Cannot write " + path.string() + ": " + error.message());
}

} // namespace

std::vector<CodeRange> ParseCodeRanges(const std::string& text)
{
    std::vector<CodeRange> ranges;
    std::string_view rest = text;
    while (true) {
        const size_t comma = rest.find(',');
        const std::string_view part = rest.substr(0, comma);
        const size_t dash = part.find('-');
        // An empty part, as in "65," or "65,,70", reaches ParseCode as empty text and is refused
        // there.
        const uint32_t first = ParseCode(part.substr(0, dash), text);
        const uint32_t last = dash == std::string_view::npos ? first : ParseCode(part.substr(dash + 1), text);
        if (last < first)
            throw FontBuildError("Invalid code range \"" + text + "\"");
        ranges.emplace_back(first, last);
        if (comma == std::string_view::npos)
            break;
        rest = rest.substr(comma + 1);
    }
    return ranges;
}

BuiltFont BuildFont(const FontBuildRequest& request)
{
    const std::string& path = request.fontPath;
    if (request.pixelSize == 0)
        throw FontBuildError("Pixel size 0 for " + path);
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0)
        throw FontBuildError("Cannot start FreeType for " + path);
    // Declared before the face, and so destroyed after it: FT_Done_FreeType also frees the faces
    // of its library, and the face must not be released a second time.
    const LibraryPtr library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), path.c_str(), 0, &rawFace) != 0)
        throw FontBuildError("Cannot read font " + path);
    const FacePtr face(rawFace);
    // A width of 0 tells FreeType to use the height for both. The metrics read below depend on
    // this call.
    if (FT_Set_Pixel_Sizes(face.get(), 0, request.pixelSize) != 0)
        throw FontBuildError("Cannot size font " + path + " at " + std::to_string(request.pixelSize) + " pixels");

    const int32_t ascender = CeilPixels(face->size->metrics.ascender);
    std::vector<Rendered> glyphs;
    for (uint32_t code : CodesOf(request.ranges)) {
        // Index 0 is the font's missing-glyph entry, so such a code gets no record.
        const FT_UInt index = FT_Get_Char_Index(face.get(), code);
        if (index != 0)
            glyphs.push_back(Render(face.get(), code, index, ascender, path));
    }
    if (glyphs.empty())
        throw FontBuildError("No glyph of the requested codes in " + path);

    uint32_t pageWidth = kMinPageSide;
    // The width doubles until the glyphs need no more height than width. Each Pack call starts
    // afresh and overwrites the places of the one before, so the places that remain belong to the
    // final width.
    uint32_t used = Pack(glyphs, pageWidth);
    while (used > pageWidth && pageWidth < kMaxPageSide) {
        pageWidth *= 2;
        used = Pack(glyphs, pageWidth);
    }
    if (used > kMaxPageSide)
        throw FontBuildError("Glyphs of " + path + " at " + std::to_string(request.pixelSize) +
                             " pixels do not fit a page of " + std::to_string(kMaxPageSide) + " pixels");
    // The height is the smallest doubling that holds the used rows: 80 used rows give 128, and 50
    // stay at 64.
    uint32_t pageHeight = kMinPageSide;
    while (pageHeight < used)
        pageHeight *= 2;

    BuiltFont font;
    font.pageWidth = pageWidth;
    font.pageHeight = pageHeight;
    font.pageRgba.assign(size_t(pageWidth) * pageHeight * 4, 0);
    // Empty pixels are white with alpha 0, so filtering at a glyph's edge blends alpha without
    // darkening the colour.
    for (size_t i = 0; i < font.pageRgba.size(); i += 4)
        std::fill_n(font.pageRgba.begin() + static_cast<ptrdiff_t>(i), 3, uint8_t(255));
    for (const Rendered& r : glyphs) {
        for (uint32_t y = 0; y < r.rows; ++y) {
            for (uint32_t x = 0; x < r.width; ++x) {
                // The places are whole numbers of at most 1024, which a float holds exactly, so
                // the casts back lose nothing.
                const size_t at = (size_t(r.glyph.y) + y) * pageWidth + size_t(r.glyph.x) + x;
                font.pageRgba[at * 4 + 3] = r.coverage[size_t(y) * r.width + x];
            }
        }
        font.data.glyphs.push_back(r.glyph);
    }

    FontFileData& data = font.data;
    data.lineHeight = CeilPixels(face->size->metrics.height);
    data.defaultCode = kDefaultCode;
    data.pageName = request.pageName;
    // Unfitted: the fractional amounts; the layout and the measuring round them their own ways.
    if (FT_HAS_KERNING(face.get())) {
        // Ordered pairs are asked both ways round, because "AV" and "VA" can have different
        // amounts. Pairs without kerning are not stored.
        for (const Rendered& first : glyphs) {
            for (const Rendered& second : glyphs) {
                FT_Vector delta{};
                if (FT_Get_Kerning(face.get(), first.glyphIndex, second.glyphIndex, FT_KERNING_UNFITTED, &delta) == 0 &&
                    delta.x != 0)
                    data.kerning.push_back({KerningKey(first.glyph.code, second.glyph.code),
                                            static_cast<float>(delta.x) / kUnitsPerPixel});
            }
        }
    }
    std::sort(data.kerning.begin(), data.kerning.end(),
              [](const KerningPair& a, const KerningPair& b) { return a.key < b.key; });
    return font;
}

void WriteBuiltFont(const BuiltFont& font, const std::string& outputBase)
{
    const std::filesystem::path base(outputBase);
    // A bare file name has no parent folder to create.
    if (base.has_parent_path())
        std::filesystem::create_directories(base.parent_path());
    std::filesystem::path fnt = base;
    // Appending keeps dots in the base name: "small.bold" becomes "small.bold.fnt", where
    // replacing the extension would drop ".bold".
    fnt += ".fnt";
    std::filesystem::path png = base;
    png += ".png";
    // The page goes first, so a failed page write leaves the .fnt untouched. The page name inside
    // the data is not compared with outputBase; the caller has to make them agree.
    WriteFileWhole(png, EncodePngImage(font.pageRgba.data(), font.pageWidth, font.pageHeight, {}));
    WriteFileWhole(fnt, WriteFontData(font.data, fnt.string()));
}

} // namespace qrn::FontTool
