/*
 * Answers glyph, kerning and width queries for a font file that it refers to but does not own.
 * Most queries lock the file for the length of the call, and a query made after its release
 * throws. An unlisted code falls back to the default glyph and an unlisted pair to a kerning of 0.
 */
#include "Framework/Code/Common/Graphics/Font.h"

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Graphics/FontInternal.h"

#include <utf8.h>

#include <algorithm>
#include <cmath>

namespace qrn {

namespace {
constexpr uint32_t kNoBreakSpace = 160;
// The code before the first character: its kerning key carries 0xFFFF in the upper half.
constexpr uint32_t kNoPreviousCode = 0xFFFFFFFFu;

const Glyph& GlyphOf(const FontInternal& internal, uint32_t code)
{
    const Glyph* glyph = FindGlyph(internal.GetGlyphs(), code);
    return glyph != nullptr ? *glyph : internal.GetDefaultGlyph();
}

float KerningOf(const FontInternal& internal, uint32_t previous, uint32_t current)
{
    return FindKerning(internal.GetKerning(), KerningKey(previous, current));
}
} // namespace

Font::Font(std::weak_ptr<const FontInternal> internal)
{
    PointAt(std::move(internal));
}

void Font::PointAt(std::weak_ptr<const FontInternal> internal)
{
    // The raw pointer is taken first, because the move on the next line empties the parameter.
    file_ = internal.lock().get();
    internal_ = std::move(internal);
}

std::shared_ptr<const FontInternal> Font::Lock() const
{
    std::shared_ptr<const FontInternal> internal = internal_.lock();
    if (!internal)
        ThrowAssertReleaseError("Font used after its file was released");
    return internal;
}

const Glyph& Font::GetGlyph(uint32_t code) const
{
    return GlyphOf(*Lock(), code);
}

float Font::GetKerning(uint32_t previous, uint32_t current) const
{
    return KerningOf(*Lock(), previous, current);
}

const Texture& Font::GetTexture() const
{
    if (file_ == nullptr || internal_.expired())
        ThrowAssertReleaseError("Font used after its file was released");
    return file_->GetPageTexture();
}

int32_t Font::GetLineHeight() const
{
    return Lock()->GetLineHeight();
}

int32_t Font::MeasureWidth(std::string_view text) const
{
    const std::shared_ptr<const FontInternal> internal = Lock();
    // The loop ends at the first invalid byte, since unchecked::next requires valid UTF-8.
    const auto end = utf8::find_invalid(text.begin(), text.end());
    int32_t pen = 0;
    int32_t widest = 0;
    uint32_t previous = kNoPreviousCode;
    for (auto it = text.begin(); it != end;) {
        uint32_t code = utf8::unchecked::next(it);
        // A no-break space takes the glyph and the kerning of an ordinary space.
        if (code == kNoBreakSpace)
            code = ' ';
        const Glyph& glyph = GlyphOf(*internal, code);
        const float kerning = KerningOf(*internal, previous, code);
        // The right edge of a quad can lie beyond its advance: with xoffset 1, w 9 and xadvance 8,
        // one letter measures 10 and two measure 18, while the pen stands at 8 and 16.
        widest = std::max(widest, static_cast<int32_t>(glyph.xoffset + kerning + glyph.w) + pen);
        // Each advance is cut to whole pixels on its own: 8 with a kerning of -0.5 moves the pen
        // by 7.
        pen += static_cast<int32_t>(static_cast<float>(glyph.xadvance) + kerning);
        previous = code;
    }
    // The pen wins when the text ends in an advance wider than its quad, as a space can.
    return std::max(widest, pen);
}

} // namespace qrn
