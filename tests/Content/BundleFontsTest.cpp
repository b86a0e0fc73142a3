#include <gtest/gtest.h>

#include <string>

#include "Framework/Code/Common/Graphics/FontFormat.h"
#include "Framework/Code/Common/Graphics/FontInternal.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/FontSetDefinition.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "tests/Content/BundleContent.h"

namespace qrn {
namespace bundle_fonts_test {

using BundleFonts = test::BundleContent;

// Start-up loads the set "default": the engine's fonts, the prompts' key font, the captions'
// title font and the body fonts of the information screens and subtitles, built by fontc, with
// every code of 32-126 and 160-255 and a page beside them.
TEST_F(BundleFonts, TheDefaultSetNamesTheEngineAndPromptFontsWithTheirFilesAndPages)
{
    const FontSetDefinition* set = FontSetDefinition::Find("default");
    ASSERT_NE(set, nullptr);
    std::vector<std::string> names;
    for (const FontSetDefinition::FontMatch& match : set->fontMatches) {
        SCOPED_TRACE(match.name.c_str());
        names.emplace_back(match.name.c_str());
        const std::string path = FontFilePath(FontFileKey(match.file));
        SharedBytes bytes;
        const size_t size = FileHandler::ReadFile(path, bytes, FileHandler::ContentRoot, false);
        ASSERT_GT(size, 0u) << path;
        FontFileData data;
        ReadFontData(bytes.get(), size, data, path);
        EXPECT_GT(data.lineHeight, 0);
        EXPECT_EQ(data.defaultCode, uint32_t('?'));
        std::vector<uint32_t> codes;
        for (const Glyph& glyph : data.glyphs)
            codes.push_back(glyph.code);
        std::vector<uint32_t> expected;
        for (uint32_t code = 32; code <= 126; ++code)
            expected.push_back(code);
        for (uint32_t code = 160; code <= 255; ++code)
            expected.push_back(code);
        EXPECT_EQ(codes, expected);
        const std::string page = "Fonts/" + data.pageName;
        SharedBytes pixels;
        PngImageInfo info;
        EXPECT_TRUE(DecodePngImage(page, pixels, info)) << page;
        EXPECT_LE(info.width, 1024.0f);
        EXPECT_LE(info.height, 1024.0f);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"debug_small", "ingame_small", "indicator", "header_medium",
                                               "body_large", "body_medium"}));
    EXPECT_TRUE(FileHandler::FileExists(FileHandler::ContentRoot, "Fonts/DejaVu-LICENSE.txt"));
}

} // namespace bundle_fonts_test
} // namespace qrn
