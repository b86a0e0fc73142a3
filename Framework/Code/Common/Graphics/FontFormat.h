#pragma once
// Bitmap font files: glyph rectangles on one page texture, a line height, a default code
// and kerning pairs. The reader and the writer of the file live together so that what
// one writes the other reads.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qrn {

struct Glyph
{
    uint32_t code = 0;
    // Rectangle on the page texture, in texture pixels; w and h are also the quad's size.
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    // From the pen position to the quad's left edge, and from the line's top to its top.
    float xoffset = 0.0f;
    float yoffset = 0.0f;
    int32_t xadvance = 0;

    bool operator==(const Glyph&) const = default;
};

struct KerningPair
{
    // (first code << 16) | (second code & 0xFFFF)
    uint32_t key = 0;
    float amount = 0.0f;

    bool operator==(const KerningPair&) const = default;
};

constexpr size_t kFontHeaderBytes = 4;
constexpr size_t kGlyphRecordBytes = 32;
constexpr size_t kKerningRecordBytes = 8;

// Everything a font file holds. Both tables must be sorted by unsigned code and key for
// the lookups, which search them as they stand.
struct FontFileData
{
    int32_t lineHeight = 0;
    uint32_t defaultCode = 0;
    std::string pageName;
    std::vector<Glyph> glyphs;
    std::vector<KerningPair> kerning;
};

uint32_t KerningKey(uint32_t first, uint32_t second);

// A cut file is not refused: from the first read past the end every value is zero, a cut
// page name keeps its length in zero bytes; a file cut past its header is warned of once,
// naming it. A table count that does not fit in the bytes
// left throws AssertReleaseError "Invalid font file <path>" before anything is allocated.
void ReadFontData(const uint8_t* data, size_t size, FontFileData& font, const std::string& path);

// The glyph of the default code (or the next code above it); when no code reaches it, the
// glyph of '?', else the first glyph, else an all-zero glyph.
Glyph ChooseDefaultGlyph(const std::vector<Glyph>& glyphs, uint32_t defaultCode);

// The glyph with exactly that code, or null. Expects the glyphs sorted by code.
const Glyph* FindGlyph(const std::vector<Glyph>& glyphs, uint32_t code);
// The amount of the pair with exactly that key, else 0. Expects the pairs sorted by key.
float FindKerning(const std::vector<KerningPair>& kerning, uint32_t key);

// The file bytes, tables in the order given. Throws AssertReleaseError "Invalid font file
// <path>: ..." for a line height, page name or glyph count that the file cannot hold.
std::vector<uint8_t> WriteFontData(const FontFileData& font, const std::string& path);

} // namespace qrn
