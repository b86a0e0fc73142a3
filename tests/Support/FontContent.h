#pragma once
// Fonts for tests: a font made in memory for code that only needs a handle, and small font
// files with the font set "default" for tests that start the System.
#include "Framework/Code/Common/Graphics/Font.h"
#include "Framework/Code/Common/Graphics/FontFormat.h"
#include "Framework/Code/Common/Graphics/FontInternal.h"
#include "tests/Support/TextureContent.h"

#include <memory>
#include <string>

namespace qrn::test {

// One glyph '?' (the default), a line height and a page name; nothing is read from files.
inline FontFileData SmallFontData(int32_t lineHeight, const std::string& pageName)
{
    FontFileData data;
    data.lineHeight = lineHeight;
    data.defaultCode = '?';
    data.pageName = pageName;
    data.glyphs = {{'?', 0, 0, 6, 10, 0, 2, 7}};
    return data;
}

// A handle on a font file made in memory. Its page is named after the font, without pixels.
struct MemoryFont
{
    explicit MemoryFont(int32_t lineHeight = 14, const char* pageName = "debug_small")
    {
        Texture page;
        page.name = mapped_const_string_ref::InternString(pageName);
        file->SetContents(SmallFontData(lineHeight, ""), std::move(page));
    }

    std::shared_ptr<FontInternal> file = std::make_shared<FontInternal>();
    Font font{file};
};

// "Definitions/fontsets.xml" with the set "default" naming "debug_small" and
// "ingame_small", and their files below "Fonts/" (no page).
inline void WriteFontContent(const std::string& contentDir)
{
    WriteContentFile(contentDir, "Definitions/fontsets.xml",
                     "<FontSetDefinitions><FontSetDefinition Name=\"default\"><Fonts>"
                     "<Font Name=\"debug_small\" File=\"Fonts/debug_small\"/>"
                     "<Font Name=\"ingame_small\" File=\"Fonts/ingame_small\"/>"
                     "</Fonts></FontSetDefinition></FontSetDefinitions>");
    for (const auto& [name, lineHeight] : {std::pair<const char*, int32_t>{"debug_small", 14}, {"ingame_small", 18}}) {
        const std::vector<uint8_t> bytes = WriteFontData(SmallFontData(lineHeight, ""), name);
        WriteContentFile(contentDir, std::string("Fonts/") + name + ".fnt", std::string(bytes.begin(), bytes.end()));
    }
}

} // namespace qrn::test
