// What the battle's renderer draws with: the "ingame" asset set holds its pictures and the sprite
// set of its target icon and actor bar, and the fonts and tiles it names are in the bundle.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Framework/Code/Common/Engine/EngineAssetTypes.h"
#include "Framework/Code/Common/Graphics/AssetSet.h"
#include "Framework/Code/Common/Graphics/FontSetDefinition.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Space/SpaceVisualizer.h"
#include "Game/World/FringeSet.h"
#include "Game/World/Tileset.h"
#include "tests/Content/BundleContent.h"

namespace qrn {
namespace {

// Loads the battle's shared assets through a real asset handler and checks that the names the
// renderer uses are found in them. Each test fetches what it needs by interned name: the "ingame"
// set, the default font set, or the tilesets the base fixture has loaded. The fixture registers
// the engine's asset types for each test and clears them afterwards, because that registry is
// shared by the whole program. Tests that loop over tilesets count what they checked, so an empty
// bundle can't pass.
class IngameContent : public test::BundleContent
{
protected:
    // The handler member is already built when this body runs, but the types are registered before
    // a test makes its first request.
    IngameContent() { RegisterEngineAssetTypes(); }
    ~IngameContent() override { AssetHandler::ClearAssetTypes(); }

    AssetHandler assets_{std::make_unique<TextureHandler>()};
};

TEST_F(IngameContent, TheIngameSetHoldsTheSpaceMapsPictures)
{
    const auto set = assets_.Get<AssetSet>(mapped_const_string_ref::Intern("ingame"));
    ASSERT_NE(set, nullptr);
    // Collected as strings, so the lookups below compare the text of the names and not their
    // pointers.
    std::set<std::string> names;
    for (const auto& texture : set->GetTextures())
        names.insert(texture->name.c_str());
    for (const char* name : {SpaceVisualizer::kNodeFriendlyTexture, SpaceVisualizer::kNodeHostileTexture,
                             SpaceVisualizer::kNodeChallengeTexture, SpaceVisualizer::kGateTexture,
                             SpaceVisualizer::kEdgeStripTexture, SpaceVisualizer::kLineOverlayTexture,
                             SpaceVisualizer::kRepActiveTexture, SpaceVisualizer::kRepPassiveTexture})
        EXPECT_TRUE(names.count(name)) << name;
}

TEST_F(IngameContent, TheIngameSetHoldsTheRenderersPicturesAndItsSpriteSet)
{
    const auto set = assets_.Get<AssetSet>(mapped_const_string_ref::Intern("ingame"));
    ASSERT_NE(set, nullptr);
    // Checked right after the request, with no waiting: the set has to be loaded by the time Get
    // returns.
    ASSERT_EQ(set->GetState(), AssetLoaded);
    std::set<std::string> names;
    for (const auto& texture : set->GetTextures())
        names.insert(texture->name.c_str());
    for (const char* name : {"Textures/IngameMisc/laser_smoke", "Icons/Symbols/aim_blocked",
                             "Icons/Symbols/objective_door", "Textures/IngameMisc/blobsqalpha",
                             "Textures/IngameMisc/explosion_radius", "Textures/IngameMisc/crystal_shield_beam",
                             "Icons/Healthbar/damage", "Textures/Path/line_overlay_active", "Textures/Path/box_action"})
        EXPECT_TRUE(names.count(name)) << name;

    // The set keeps assets of several types behind one base pointer, so the cast picks out the
    // sprite manager. If there were more than one, the last would be used.
    std::shared_ptr<SpriteManager> ui;
    for (const auto& asset : set->GetAssets())
        if (auto sprites = std::dynamic_pointer_cast<SpriteManager>(asset))
            ui = sprites;
    ASSERT_NE(ui, nullptr);
    EXPECT_NE(ui->CreateSprite("target_icon"), nullptr);
    const SpriteDefinition* bar = ui->FindDefinition("actor_bar_main");
    ASSERT_NE(bar, nullptr);
    // Gathers the labels without their frame numbers, so the bar may be retimed as long as a frame
    // labelled "active" remains.
    std::set<std::string> labels;
    for (const auto& [frame, label] : bar->labelsByFrame)
        labels.insert(label);
    EXPECT_TRUE(labels.count("active"));
}

TEST_F(IngameContent, TheCaptionFontAndEveryTileOfTheTilesetsAreInTheBundle)
{
    const FontSetDefinition* fonts = FontSetDefinition::Find("default");
    ASSERT_NE(fonts, nullptr);
    bool header = false;
    // Stays true once a match is found, so the font may stand anywhere in the list.
    for (const FontSetDefinition::FontMatch& match : fonts->fontMatches)
        header = header || std::string(match.name.c_str()) == "header_medium";
    EXPECT_TRUE(header);

    // Every tile file decodes to a picture of the tile size.
    int files = 0;
    for (const auto& [name, tileset] : *tilesets_) {
        for (const auto& tile : tileset->Tiles) {
            // A tile may have no picture of its own; such entries are skipped and not counted.
            if (tile.File.empty())
                continue;
            SharedBytes pixels;
            PngImageInfo info;
            // A failed decode ends the test here, since the size in info would mean nothing.
            ASSERT_TRUE(DecodePngImage(tile.File, pixels, info)) << name << ": " << tile.File;
            EXPECT_EQ(info.width, tileset->TileSize.x) << tile.File;
            EXPECT_EQ(info.height, tileset->TileSize.y) << tile.File;
            ++files;
        }
    }
    EXPECT_GT(files, 0);
}

// Every tileset that names a fringe set finds its folder below "Tiles/" with a picture for each
// kind; the floor strips come numbered 01, 02 and 04, which makes two variants.
TEST_F(IngameContent, EveryFringeSetTheTilesetsNameHasEveryKind)
{
    // Registered in this test because it is the one that asks for fringe sets; the fixture's
    // destructor clears it with the other types.
    AssetHandler::RegisterAssetType<FringeSet>("FringeSet");
    int sets = 0;
    for (const auto& [name, tileset] : *tilesets_) {
        if (tileset->FringeSet.empty())
            continue;
        SCOPED_TRACE(tileset->FringeSet);
        // The tileset gives just the folder's name, so the "Tiles/" prefix is added before it is
        // interned.
        const auto fringes =
            assets_.Get<FringeSet>(mapped_const_string_ref::InternString("Tiles/" + tileset->FringeSet));
        ASSERT_NE(fringes, nullptr);
        for (const char* prefix : FringeSet::kPrefixes) {
            const auto& list = fringes->GetList(prefix);
            // The floor strips must give exactly two variants and each other kind exactly one, so
            // a surplus picture fails as well as a missing one.
            EXPECT_EQ(list.size(), std::string(prefix) == "floor_" ? 2u : 1u) << prefix;
            for (const Texture& texture : list)
                EXPECT_NE(texture.physical, nullptr) << prefix;
        }
        ++sets;
    }
    EXPECT_GT(sets, 0);
}

} // namespace
} // namespace qrn
