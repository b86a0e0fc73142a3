#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace qrn {

class FontInternal;
struct Glyph;
struct Texture;

// What everything else holds of a font. It does not keep the loaded file alive: the font
// set owns that and may point the handle at another file, which every holder then sees.
class Font
{
public:
    explicit Font(std::weak_ptr<const FontInternal> internal);
    virtual ~Font() = default;

    // The glyph of that code point, else the font's default glyph. The reference stays
    // valid while the file is loaded.
    const Glyph& GetGlyph(uint32_t code) const;
    // Pixels added to the advance between the two code points; only the low 16 bits of
    // the second one count.
    float GetKerning(uint32_t previous, uint32_t current) const;
    const Texture& GetTexture() const;
    int32_t GetLineHeight() const;
    // Whole pixels of the valid UTF-8 prefix of the text at scale 1, mark-up not parsed.
    int32_t MeasureWidth(std::string_view text) const;

    // The font set moves the handle to another file when the language changes; only on
    // the main thread, while texts are suspended.
    void PointAt(std::weak_ptr<const FontInternal> internal);
    // The file the handle points at now; null when it is no longer loaded.
    std::shared_ptr<const FontInternal> GetFile() const { return internal_.lock(); }

private:
    // Throws AssertReleaseError when the file is no longer loaded.
    std::shared_ptr<const FontInternal> Lock() const;

    std::weak_ptr<const FontInternal> internal_;
    // The file internal_ points at, read only while internal_ has not expired: every text asks
    // for its page each frame, and a checked read takes no reference.
    const FontInternal* file_ = nullptr;
};

} // namespace qrn
