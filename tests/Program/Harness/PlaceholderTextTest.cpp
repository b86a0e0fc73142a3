/*
 * Checks that the placeholder state lays out its version text with the font "debug_small", and
 * that it has no such text without a font set. The fixture writes textures, font files and font
 * set definitions into a temporary content folder and loads them into a FontSet. Each test hands
 * the services it wants to a new state through SystemComponents. The text is judged by drawing its
 * layout into a recording batch and reading the texture names of the quads. File handler,
 * definition table, asset types and text suspension are shared by the program, so TearDown puts
 * them back.
 */
#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Engine/System.h"
#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/TextSuspension.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Program/Harness/PlaceholderState.h"

#include "tests/Framework/Engine/RecordingBatches.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Support/FontContent.h"

#include <gtest/gtest.h>

namespace qrn {
namespace placeholder_text_test {

// The fonts of "default" with pages of their own, loaded the way start-up loads them.
class PlaceholderTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FileHandler::Shutdown();
        // The table and the asset types outlive a single test, so leftovers are dropped before
        // this one fills them.
        FontSetDefinition::Table().Clear();
        AssetHandler::ClearAssetTypes();
        AssetHandler::RegisterAssetType<FontInternal>("Font");
        const std::string dir = env_.ContentDir();
        test::WriteTextureContent(dir);
        test::WriteFontContent(dir);
        const uint8_t rgba[4] = {255, 255, 255, 255};
        const std::vector<uint8_t> png = EncodePngImage(rgba, 1, 1, {});
        // These files replace the ones WriteFontContent has just written, whose fonts name no
        // page. Each font now names its own one-pixel picture, so the page tells which font drew a
        // quad.
        for (const char* name : {"debug_small", "ingame_small"}) {
            const std::vector<uint8_t> font = WriteFontData(test::SmallFontData(14, std::string(name) + ".png"), name);
            test::WriteContentFile(dir, std::string("Fonts/") + name + ".fnt", std::string(font.begin(), font.end()));
            test::WriteContentFile(dir, std::string("Fonts/") + name + ".png", std::string(png.begin(), png.end()));
        }
        FileHandler::Initialize(dir);
        // The definitions go into the table before the font set is loaded, since they name the
        // files of "default".
        DefinitionLoader::LoadFile(&FontSetDefinition::Table(), "Definitions/fontsets.xml");
        assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        fonts_ = std::make_unique<FontSet>(assets_.get());
        fonts_->Load(false, {});
    }
    void TearDown() override
    {
        // Released in the reverse order of creation: the font set was built on the asset handler.
        fonts_.reset();
        assets_.reset();
        FontSetDefinition::Table().Clear();
        AssetHandler::ClearAssetTypes();
        FileHandler::Shutdown();
        SetTextSuspended(true);
    }

    // The page names of the quads a layout draws.
    static std::vector<std::string> PagesOf(const TextLayout* layout)
    {
        // A null layout draws nothing and gives an empty list.
        testing::RecordingTextureBatch batch;
        if (layout != nullptr)
            TextLayout::Draw(*layout, batch, PlaceholderState::kTextColor, Matrix4::Identity());
        std::vector<std::string> pages;
        // Only neighbouring repeats are folded: pages A, A, B, A give A, B, A.
        for (const auto& quad : batch.quads) {
            if (pages.empty() || pages.back() != quad.textureName)
                pages.push_back(quad.textureName);
        }
        return pages;
    }

    // Declared first and so destroyed last, after the handlers that read from its folder.
    TempEnvironment env_;
    std::unique_ptr<AssetHandler> assets_;
    std::unique_ptr<FontSet> fonts_;
};

TEST_F(PlaceholderTextTest, WritesTheVersionInDebugSmall)
{
    ASSERT_FALSE(IsTextSuspended());
    SystemComponents components;
    components.assetHandler = assets_.get();
    components.fontSet = fonts_.get();
    const PlaceholderState state(System::MakeStateSwitchCallback(), &components);
    // A single entry means that the whole text came from one page. The test font has just the
    // glyph '?', so the page is checked and not the wording.
    EXPECT_EQ(PagesOf(state.GetVersion()), (std::vector<std::string>{"Fonts/debug_small"}));
}

TEST_F(PlaceholderTextTest, WithoutFontsThereIsNoText)
{
    // fontSet is left unset while the assets are there, so the fonts alone decide the result.
    SystemComponents components;
    components.assetHandler = assets_.get();
    const PlaceholderState state(System::MakeStateSwitchCallback(), &components);
    EXPECT_EQ(state.GetVersion(), nullptr);
}

} // namespace placeholder_text_test
} // namespace qrn
