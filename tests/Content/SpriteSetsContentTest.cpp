// The bundle's sprite sets as spritec wrote them: every atlas their lists name is an image the
// engine reads, and every picture a definition shows comes from one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Graphics/TextureSet.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "tests/Content/BundleContent.h"

namespace qrn {
namespace sprite_sets_content_test {

namespace fs = std::filesystem;

using SpriteSetsContent = test::BundleContent;

// The folders below the bundle that hold a sprite set, as content paths.
std::vector<std::string> SpriteSetFolders()
{
    const fs::path bundle = fs::path(QRN_BINARY_DIR) / "Bundle";
    std::vector<std::string> folders;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(bundle))
        if (entry.is_regular_file() && entry.path().filename() == "spriteset.dat")
            folders.push_back(entry.path().parent_path().lexically_relative(bundle).generic_string());
    std::sort(folders.begin(), folders.end());
    return folders;
}

// An image the engine cannot read loads as a blank placeholder: the set would draw nothing of
// what it holds, without a word. The front end's and the battle's menus are all among them.
TEST_F(SpriteSetsContent, EveryAtlasDecodesAndEveryShownPictureLiesOnOne)
{
    RecordMainThread();
    const std::vector<std::string> folders = SpriteSetFolders();
    for (const char* expected : {"Menus/game_menus", "Menus/main_menus", "Menus/popups", "UI/ui"})
        EXPECT_NE(std::find(folders.begin(), folders.end(), expected), folders.end()) << expected;
    AssetHandler assets(std::make_unique<TextureHandler>());
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        std::vector<std::string> lines;
        ASSERT_GT(FileHandler::ReadLines(folder + "/atlas.lst", lines, FileHandler::ContentRoot, false), 1u);
        ASSERT_EQ(lines[0], "atlases:");
        for (size_t i = 1; i < lines.size(); ++i) {
            if (lines[i].empty())
                continue;
            SharedBytes pixels;
            PngImageInfo info;
            EXPECT_TRUE(DecodePngImage(folder + "/" + lines[i], pixels, info)) << lines[i];
            EXPECT_LE(info.width, float(kMaxPngSide)) << lines[i];
            EXPECT_LE(info.height, float(kMaxPngSide)) << lines[i];
        }
        const std::shared_ptr<SpriteSet> set = SpriteManager::ReadSpriteSet(folder, assets);
        ASSERT_NE(set, nullptr);
        ASSERT_NE(set->atlases, nullptr);
        for (const SpriteDefinition& definition : set->definitions) {
            if (definition.textureName.empty())
                continue;
            Texture texture;
            ASSERT_TRUE(TextureSet::Find(*set->atlases, definition.textureName, texture))
                << definition.name << " shows " << definition.textureName;
            ASSERT_TRUE(texture.physical) << definition.textureName;
            // The picture's rectangle lies on the image it was packed into, not on a placeholder.
            EXPECT_LE(texture.rect.x + texture.rect.width, texture.physical->width) << definition.textureName;
            EXPECT_LE(texture.rect.y + texture.rect.height, texture.physical->height) << definition.textureName;
        }
    }
}

} // namespace sprite_sets_content_test
} // namespace qrn
