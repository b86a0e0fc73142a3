/*
 * Turns a font asset name into a file path, parses that file and keeps its line height, glyphs,
 * kerning and page texture. Load brackets the whole read with the asset's loading and loaded
 * states, and SetContents is the one step that fills the fields.
 */
#include "Framework/Code/Common/Graphics/FontInternal.h"

#include "Framework/Code/Common/Core/Path.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"

namespace qrn {

std::string FontFilePath(std::string_view name)
{
    // An empty name, or one of only blanks and separators, gives just ".fnt"; " /Fonts/menu" gives
    // "Fonts/menu.fnt".
    const size_t start = name.find_first_not_of(" /\\");
    std::string path(start == std::string_view::npos ? std::string_view() : name.substr(start));
    path += ".fnt";
    return path;
}

void FontInternal::Load(const std::string& name, AssetHandler& handler)
{
    SetState(AssetLoading);
    ReadFontFile(handler, FontFilePath(name));
    SetState(AssetLoaded);
}

void FontInternal::ReadFontFile(AssetHandler& handler, const std::string& path)
{
    SharedBytes bytes;
    const size_t size = FileHandler::ReadFile(path, bytes, FileHandler::ContentRoot, true);
    FontFileData data;
    ReadFontData(bytes.get(), size, data, path);
    // A file without a page name has nothing to draw from; it keeps the empty texture.
    Texture page;
    if (!data.pageName.empty())
        page =
            GetTextureHandler(handler).GetTexture(JoinPath(GetFolderPath(PathRange(path)), PathRange(data.pageName)));
    SetContents(std::move(data), std::move(page));
}

void FontInternal::SetContents(FontFileData&& data, Texture page)
{
    lineHeight_ = data.lineHeight;
    // Must come before the glyph table is moved out of data on the next line.
    defaultGlyph_ = ChooseDefaultGlyph(data.glyphs, data.defaultCode);
    glyphs_ = std::move(data.glyphs);
    kerning_ = std::move(data.kerning);
    pageTexture_ = std::move(page);
}

} // namespace qrn
