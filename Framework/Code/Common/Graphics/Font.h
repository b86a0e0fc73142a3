#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "Framework/Code/Common/Core/Event.h"

namespace qrn {

class AssetHandler;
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

private:
    // Throws AssertReleaseError when the file is no longer loaded.
    std::shared_ptr<const FontInternal> Lock() const;

    std::weak_ptr<const FontInternal> internal_;
};

// Holder of the loaded fonts. This placeholder has the fonts the engine asks for by name,
// with their line heights and no glyphs, and loads no file. It answers the localization's
// font change requests for its whole life.
class FontSet
{
public:
    explicit FontSet(AssetHandler* assets);
    ~FontSet();

    // Runs the continuation (when set) once the fonts are in place, then reports the change.
    void Load(const std::function<void()>& continuation);
    // The font of that name, or null, for callers that accept a missing font.
    Font* FindFont(const std::string& name) const;
    // The font of that name; throws AssertReleaseError "Font not found: <name>".
    Font& GetFont(const std::string& name) const;

private:
    AssetHandler* assets_;
    std::map<std::string, std::shared_ptr<FontInternal>> files_;
    std::map<std::string, std::unique_ptr<Font>> fonts_;
    EventConnection fontChangeRequested_;
};

} // namespace qrn
