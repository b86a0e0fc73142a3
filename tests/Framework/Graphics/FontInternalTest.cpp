/*
 * Builds font files in memory with WriteFontData, writes them to a temporary content folder and
 * loads them back through FontInternal, checking the tables, the page texture, and the errors and
 * warnings of damaged files. The fixture's Load starts FileHandler on that folder at its first
 * call, so a test writes its files before it loads one. FileHandler is static and shared by the
 * whole process, which is why it is shut down both before and after each test.
 */
#include "Framework/Code/Common/Graphics/FontInternal.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"

#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Support/ContentWarnings.h"
#include "tests/Support/TextureContent.h"
#include "tests/Support/XmlText.h"

#include <gtest/gtest.h>

namespace qrn {
namespace FontInternalTest {

using test::ErrorOf;

// The one kerning pair is the same for every caller, so the bytes end in a kerning table with a
// single record. BadCountNamesTheFile counts back from the end and relies on this.
std::string FontBytes(const std::string& pageName, std::vector<Glyph> glyphs, uint32_t defaultCode)
{
    FontFileData font;
    font.lineHeight = 21;
    font.defaultCode = defaultCode;
    font.pageName = pageName;
    font.glyphs = std::move(glyphs);
    font.kerning = {{KerningKey('A', 'B'), -1.0f}};
    const std::vector<uint8_t> bytes = WriteFontData(font, "test");
    return std::string(bytes.begin(), bytes.end());
}

class FontInternalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FileHandler::Shutdown();
        test::WriteTextureContent(env_.ContentDir());
    }
    void TearDown() override
    {
        // The asset handler goes while FileHandler is still running.
        handler_.reset();
        FileHandler::Shutdown();
    }
    void Write(const std::string& path, const std::string& bytes)
    {
        test::WriteContentFile(env_.ContentDir(), path, bytes);
    }
    std::shared_ptr<FontInternal> Load(const char* name)
    {
        // One handler serves every Load of a test, so loads that follow each other share its
        // state.
        if (!handler_) {
            FileHandler::Initialize(env_.ContentDir());
            handler_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        }
        // A new object each time: calling Load twice with one name runs FontInternal::Load twice
        // and is not answered with the first font.
        auto font = std::make_shared<FontInternal>();
        font->Load(name, *handler_);
        return font;
    }

    TempEnvironment env_;
    std::unique_ptr<AssetHandler> handler_;
};

TEST(FontFilePathTest, LeadingBlanksAndSeparatorsGoAndTheExtensionComes)
{
    // The extension is appended without looking for one, so "Fonts/x.fnt" becomes
    // "Fonts/x.fnt.fnt". A blank, a slash and a backslash in front are all dropped, in a mixed run
    // too.
    const std::pair<const char*, const char*> cases[] = {
        {"Fonts/ui", "Fonts/ui.fnt"},
        {" /\\Fonts/ui", "Fonts/ui.fnt"},
        {"plain", "plain.fnt"},
        {"Fonts/x.fnt", "Fonts/x.fnt.fnt"},
    };
    for (const auto& [name, path] : cases)
        EXPECT_EQ(FontFilePath(name), path) << name;
}

TEST_F(FontInternalTest, LoadsTablesAndThePageBesideTheFile)
{
    const Glyph a{'A', 1, 2, 3, 4, 5, 6, 7};
    const Glyph b{'B', 8, 9, 10, 11, 12, 13, 14};
    Write("Fonts/ui/body.fnt", FontBytes("pages/body_0", {a, b}, 'B'));
    const auto font = Load(" /Fonts/ui/body");
    EXPECT_EQ(font->GetState(), AssetLoaded);
    EXPECT_EQ(font->GetLineHeight(), 21);
    EXPECT_EQ(font->GetGlyphs(), (std::vector<Glyph>{a, b}));
    ASSERT_EQ(font->GetKerning().size(), 1u);
    EXPECT_EQ(font->GetKerning()[0].amount, -1.0f);
    // The default code is 'B', so the second glyph must come back and not simply the first in the
    // table.
    EXPECT_EQ(font->GetDefaultGlyph(), b);
    // The page is named against the font file's folder.
    ASSERT_TRUE(font->GetPageTexture().physical);
    EXPECT_EQ(std::string(font->GetPageTexture().name.c_str()), "Fonts/ui/pages/body_0");
}

TEST_F(FontInternalTest, FileWithoutFolderUsesThePageNameAsItStands)
{
    // No glyph has the default code '?', so the default glyph is an all-zero one.
    Write("top.fnt", FontBytes("Pages/top_0", {}, '?'));
    const auto font = Load("top");
    EXPECT_EQ(std::string(font->GetPageTexture().name.c_str()), "Pages/top_0");
    EXPECT_EQ(font->GetDefaultGlyph(), Glyph{});
}

TEST_F(FontInternalTest, FourByteFileIsAnEmptyFont)
{
    Write("Fonts/tiny.fnt", "head");
    const auto font = Load("Fonts/tiny");
    EXPECT_EQ(font->GetState(), AssetLoaded);
    EXPECT_EQ(font->GetLineHeight(), 0);
    EXPECT_TRUE(font->GetGlyphs().empty());
    EXPECT_TRUE(font->GetKerning().empty());
    EXPECT_EQ(font->GetDefaultGlyph(), Glyph{});
    EXPECT_FALSE(font->GetPageTexture().physical);
}

TEST_F(FontInternalTest, BadCountNamesTheFile)
{
    // FontBytes ends in one kerning record of 8 bytes. Stepping back 8 passes over it, and 2 more
    // lands inside the count stored before it.
    std::string bytes = FontBytes("p", {}, '?');
    // The kerning count, now far more than the bytes left.
    bytes[bytes.size() - 8 - 2] = '\x7F';
    Write("Fonts/bad.fnt", bytes);
    EXPECT_EQ(ErrorOf([&] { Load("Fonts/bad"); }), "Invalid font file Fonts/bad.fnt");
}

// A file cut short loads what it holds (the rest reads as zero) and is said once, naming the file;
// a count the bytes cannot hold is an error naming it. A file of the header alone is an empty font.
TEST_F(FontInternalTest, CutFilesAreNamed)
{
    const std::string whole = FontBytes("page.png", {{'A', 0, 0, 4, 4, 0, 0, 5}}, 'A');
    // A fixed seed gives the same 22 bytes in every run. The 32-bit product wraps, and the top
    // byte is taken because the low bits of such a generator repeat quickly. The first step gives
    // 1022226848, whose top byte is 60.
    std::string random(22, '\0');
    uint32_t seed = 5;
    for (char& c : random) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    // Both warning cases are 22 bytes long, so they share this text: the name case is 12 header
    // bytes plus 10 letters. The header's length is passed explicitly because it contains zero
    // bytes, which would end a plain C string.
    const std::string cut = "cut short at 22 bytes; what it lacks reads as zero";
    const struct
    {
        const char* name;
        std::string bytes;
        const char* error; // null: loads
        std::vector<std::string> warnings;
    } cases[] = {
        // A page name of 1024 bytes with 10 present.
        {"Fonts/name",
         std::string("QFNT\x15\x00\x3f\x00\x00\x00\x00\x04", 12) + "abcdefghij",
         nullptr,
         {"Fonts/name.fnt: font file: " + cut}},
        {"Fonts/random", random, nullptr, {"Fonts/random.fnt: font file: " + cut}},
        // Inside the glyph records: their count cannot fit.
        {"Fonts/glyphs", whole.substr(0, 22), "Invalid font file Fonts/glyphs.fnt", {}},
        {"Fonts/head", "head", nullptr, {}},
        {"Fonts/whole", whole, nullptr, {}},
    };
    for (const auto& c : cases)
        Write(std::string(c.name) + ".fnt", c.bytes);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A capture per case keeps the warnings of one file out of the next file's list.
        test::WarningCapture warnings;
        if (c.error != nullptr) {
            EXPECT_EQ(ErrorOf([&] { Load(c.name); }), c.error);
        } else {
            // Loaded twice on purpose: the expected list holds at most one warning, so the second
            // load of a cut file must add none.
            EXPECT_EQ(Load(c.name)->GetState(), AssetLoaded);
            EXPECT_EQ(Load(c.name)->GetState(), AssetLoaded);
        }
        EXPECT_EQ(warnings.Said(), c.warnings);
    }
}

} // namespace FontInternalTest
} // namespace qrn
