#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <utf8.h>

#include "Framework/Code/Common/Core/Alignment.h"
#include "Framework/Code/Common/Engine/EngineAssetTypes.h"
#include "Framework/Code/Common/Graphics/Font.h"
#include "Framework/Code/Common/Graphics/FontFormat.h"
#include "Framework/Code/Common/Graphics/FontInternal.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/FontSetDefinition.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "tests/Content/BundleContent.h"

namespace qrn {
namespace bundle_fonts_test {

using BundleFonts = test::BundleContent;

// Start-up loads the set "default": the engine's fonts, the prompts' key font, the captions'
// title font, the body fonts of the information screens and subtitles and the options menu's
// small version font, built by fontc, with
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
                                               "body_large", "body_medium", "body_xsmall"}));
    EXPECT_TRUE(FileHandler::FileExists(FileHandler::ContentRoot, "Fonts/DejaVu-LICENSE.txt"));
}

// The engine's asset kinds for one test; fonts load through the asset cache.
class EngineAssetKinds
{
public:
    EngineAssetKinds() { RegisterEngineAssetTypes(); }
    ~EngineAssetKinds() { AssetHandler::ClearAssetTypes(); }
    EngineAssetKinds(const EngineAssetKinds&) = delete;
    EngineAssetKinds& operator=(const EngineAssetKinds&) = delete;
};

// The options menu's version row asks for "body_xsmall" by name, in whichever set the language
// chose: each set's file loads through the asset cache, is smaller than the menus' text font and
// lays out a version text with the set's own letters, none of them the default glyph.
TEST_F(BundleFonts, EverySetLaysOutTheVersionInBodyXsmall)
{
    const EngineAssetKinds kinds;
    struct Case
    {
        const char* set;
        std::string text;
    };
    const Case cases[] = {{"default", "Version 1.0.4 (Mai 2026) \u00dcber"},
                          {"latin_extended", "Wersja 1.0.4 (maj 2026) \u0141\u00f3d\u017a"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        const FontSetDefinition* set = FontSetDefinition::Find(c.set);
        ASSERT_NE(set, nullptr);
        AssetHandler assets(std::make_unique<TextureHandler>());
        FontSet fonts(&assets);
        for (const FontSetDefinition::FontMatch& match : set->fontMatches)
            fonts.LoadFont(FontFileKey(match.file), match.name);
        const Font* version = fonts.FindFont("body_xsmall");
        const Font* text = fonts.FindFont("ingame_small");
        ASSERT_NE(version, nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_GT(version->GetLineHeight(), 0);
        EXPECT_LT(version->GetLineHeight(), text->GetLineHeight());

        const fpRect line(0.0f, 0.0f, 420.0f, 50.0f);
        boost::intrusive_ptr<TextLayout> layout(
            TextLayout::Create(c.text, &GetTextureHandler(assets), version, line, static_cast<int32_t>(Alignment::W)));
        ASSERT_NE(layout, nullptr);
        std::vector<uint32_t> expected;
        utf8::utf8to32(c.text.begin(), c.text.end(), std::back_inserter(expected));
        std::vector<uint32_t> laid;
        for (const TextElement& element : layout->elements)
            laid.push_back(element.glyph != nullptr ? element.glyph->code : 0);
        EXPECT_EQ(laid, expected);
        EXPECT_GT(layout->bounds.width, 0.0f);
        EXPECT_LE(layout->bounds.width, line.width) << "the version line holds it";
        EXPECT_GT(layout->bounds.height, 0.0f);
    }
}

} // namespace bundle_fonts_test
} // namespace qrn
