#pragma once

#include "Framework/Code/Common/Graphics/FontFormat.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Services/Asset.h"

#include <string>
#include <vector>

namespace qrn {

// Asset of kind "Font": one loaded font file with its page texture. The asset name is
// the file's path below the content root without the ".fnt" the loader adds.
class FontInternal : public Asset
{
public:
    void Load(const std::string& name, AssetHandler& handler) override;
    // Reads and parses the file at that path and asks the handler's textures for the
    // page, which is named relative to the file's folder.
    void ReadFontFile(AssetHandler& handler, const std::string& path);
    // Takes the tables of a parsed file and its page; the default glyph is chosen here.
    void SetContents(FontFileData&& data, Texture page);

    const Texture& GetPageTexture() const { return pageTexture_; }
    int32_t GetLineHeight() const { return lineHeight_; }
    const Glyph& GetDefaultGlyph() const { return defaultGlyph_; }
    const std::vector<Glyph>& GetGlyphs() const { return glyphs_; }
    const std::vector<KerningPair>& GetKerning() const { return kerning_; }

private:
    Texture pageTexture_;
    int32_t lineHeight_ = 0;
    Glyph defaultGlyph_;
    std::vector<Glyph> glyphs_;
    std::vector<KerningPair> kerning_;
};

// The file path of a font asset name: leading blanks and separators dropped, ".fnt" added.
std::string FontFilePath(std::string_view name);

} // namespace qrn
