/*
 * Reads the input as a font and returns Refused on the reader's AssertReleaseError. A font that
 * loads then has its glyph lookups and its default glyph checked, and has to survive a write, read
 * and write cycle unchanged.
 */
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Graphics/FontFormat.h"
#include "fuzz/Targets/FuzzEnvironment.h"
#include "fuzz/Targets/FuzzTargets.h"

#include <stdexcept>

namespace qrn::fuzz {

FuzzOutcome FuzzFont(const std::uint8_t* data, std::size_t size)
{
    const SharedBytes input = ExactCopy(data, size);
    FontFileData font;
    if (Refusing<AssertReleaseError>::Run([&] { ReadFontData(input.get(), size, font, "fuzz.fnt"); }) ==
        FuzzOutcome::Refused)
        return FuzzOutcome::Refused;
    // The lookups run over tables in any order.
    const Glyph fallback = ChooseDefaultGlyph(font.glyphs, font.defaultCode);
    for (const Glyph& glyph : font.glyphs) {
        // A null result passes, so a lookup may miss a glyph but may not return one with a
        // different code.
        const Glyph* found = FindGlyph(font.glyphs, glyph.code);
        if (found != nullptr && found->code != glyph.code)
            throw std::logic_error("a glyph lookup found another code");
    }
    if (font.glyphs.empty() && !(fallback == Glyph{}))
        throw std::logic_error("a font without glyphs has a default glyph");
    // What was read writes, reads and writes again to the same bytes.
    const std::vector<std::uint8_t> written = WriteFontData(font, "fuzz.fnt");
    FontFileData again;
    // Stands outside Refusing: an error on the writer's own output escapes as a finding.
    ReadFontData(written.data(), written.size(), again, "fuzz.fnt");
    if (WriteFontData(again, "fuzz.fnt") != written)
        throw std::logic_error("a written font does not read back to the same bytes");
    return FuzzOutcome::Accepted;
}

} // namespace qrn::fuzz
