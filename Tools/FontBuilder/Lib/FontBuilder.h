#pragma once
// Renders the glyphs of a TrueType font at one pixel size onto a single page and
// describes them in the engine's bitmap font format.

#include "Framework/Code/Common/Graphics/FontFormat.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qrn::FontTool {

// Inclusive code point ranges.
using CodeRange = std::pair<uint32_t, uint32_t>;

// Longest side of the page; a font that does not fit is refused.
constexpr uint32_t kMaxPageSide = 1024;
// Empty pixels around every glyph on the page, so linear filtering does not bleed.
constexpr uint32_t kGlyphPaddingPixels = 1;

struct FontBuildRequest
{
    std::string fontPath;
    uint32_t pixelSize = 0;
    std::vector<CodeRange> ranges;
    // Stored in the font file; resolved against the font file's folder.
    std::string pageName;
};

// The font file's records and its page: white, coverage in alpha, rows top to bottom.
struct BuiltFont
{
    FontFileData data;
    uint32_t pageWidth = 0;
    uint32_t pageHeight = 0;
    std::vector<uint8_t> pageRgba;
};

class FontBuildError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// "32-126,160-255" or "65"; errors name the text.
std::vector<CodeRange> ParseCodeRanges(const std::string& text);

// Code points the font has no glyph for are left out. Glyphs are sorted by code, the
// kerning pairs (FreeType's, in pixels) by unsigned key, and the default code is '?'.
// Throws FontBuildError naming the font for an unreadable font, a size of 0, no glyph
// at all or a page larger than kMaxPageSide.
BuiltFont BuildFont(const FontBuildRequest& request);

// Writes <outputBase>.fnt and <outputBase>.png; throws FontBuildError naming the file
// that could not be written.
void WriteBuiltFont(const BuiltFont& font, const std::string& outputBase);

} // namespace qrn::FontTool
