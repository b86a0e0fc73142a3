#pragma once
// Shared by the hull tests: tile maps drawn as text, hull and decal definitions loaded from text,
// and a texture handler over picture files of given sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Definitions/Battle/HullDefinition.h"
#include "Game/Generation/HullDecals.h"
#include "Game/World/CellWord.h"
#include "Game/World/TileMap.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/World/WorldTestSupport.h"
#include "tests/Support/TextureContent.h"

namespace qrn::test {

// One row of text per cell row: '#' a hull plate, 'o' a "hole" tile, '.' unseen exterior, 'r'
// revealed exterior, ' ' an empty cell inside the ship, 'x' an empty cell still flagged exterior.
inline std::unique_ptr<TileMap> HullMap(const std::vector<std::string>& rows)
{
    auto map = std::make_unique<TileMap>();
    auto layer = std::make_shared<TileMapLayer>();
    const auto width = static_cast<std::int32_t>(rows[0].size());
    const auto height = static_cast<std::int32_t>(rows.size());
    layer->SetCells(TilesetFromText("Tilesets/hull.xml", "<Tileset><Tiles><Tile Name=\"plate\" Solid=\"1\"/>"
                                                         "<Tile Name=\"gap\" Special=\"hole\"/></Tiles></Tileset>"),
                    width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint32_t word = 0;
            switch (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]) {
            case '#':
                word = 1 | cell::kSolid;
                break;
            case 'o':
                word = 2;
                break;
            case '.':
            case 'x':
                word = cell::kOutside;
                break;
            case 'r':
                word = cell::kOutside | cell::kRevealed;
                break;
            default:
                break;
            }
            layer->CellAt(x, y) = word;
        }
    }
    map->Layers.push_back(layer);
    map->ForegroundIndex = 0;
    return map;
}

struct HullTextureNames
{
    std::string Border = "Hull/border";
    std::string BorderEnd = "Hull/end";
    std::string CornerIn = "Hull/corner_in";
    std::string CornerOut = "Hull/corner_out";
    std::string DiagonalSwNe = "Hull/diagonal_sw_ne";
    std::string DiagonalSeNw = "Hull/diagonal_se_nw";
};

// Loads decal elements, then a hull "ship" with the textures and the named decals; the decal
// table is built again on its next use.
inline const HullDefinition& LoadHull(const HullTextureNames& names, const std::string& decalElements = "",
                                      const std::vector<std::string>& decals = {})
{
    ClearTable<HullDefinition>();
    ClearTable<HullDecalDefinition>();
    HullDecalTable::ResetForTests();
    if (!decalElements.empty())
        LoadElements<HullDecalDefinition>(decalElements);
    std::string list;
    for (const std::string& decal : decals)
        list += "<Decal>" + decal + "</Decal>";
    LoadElements<HullDefinition>(Element<HullDefinition>(
        "ship", "<BorderTexture>" + names.Border + "</BorderTexture><BorderEndTexture>" + names.BorderEnd +
                    "</BorderEndTexture><CornerInTexture>" + names.CornerIn + "</CornerInTexture><CornerOutTexture>" +
                    names.CornerOut + "</CornerOutTexture><Diagonal_SW_NE_Texture>" + names.DiagonalSwNe +
                    "</Diagonal_SW_NE_Texture><Diagonal_SE_NW_Texture>" + names.DiagonalSeNw +
                    "</Diagonal_SE_NW_Texture><Decals>" + list + "</Decals>"));
    return TableOf<HullDefinition>().Get("ship");
}

// A content folder whose texture rule serves "Hull/*" only: other names find no texture.
class HullTextureFixture : public ::testing::Test
{
protected:
    void TearDown() override
    {
        handler_.reset();
        FileHandler::Shutdown();
        ClearTable<HullDefinition>();
        ClearTable<HullDecalDefinition>();
        HullDecalTable::ResetForTests();
    }

    // A picture file "Hull/<name>.png" of the size; before the first Textures call.
    void AddTexture(const std::string& name, std::uint32_t width, std::uint32_t height)
    {
        const std::vector<std::uint8_t> samples(std::size_t(width) * height * 4, 255);
        const std::vector<std::uint8_t> png = EncodePngImage(samples.data(), width, height, {});
        WriteContentFile(env_.ContentDir(), name + ".png", std::string(png.begin(), png.end()));
    }

    // Border 100 x 40, end 20 x 40, inner corner 30 x 30, outer corner 50 x 44, diagonals 24 x 36
    // and 26 x 38.
    void AddHullTextures(std::uint32_t borderWidth = 100)
    {
        AddTexture("Hull/border", borderWidth, 40);
        AddTexture("Hull/end", 20, 40);
        AddTexture("Hull/corner_in", 30, 30);
        AddTexture("Hull/corner_out", 50, 44);
        AddTexture("Hull/diagonal_sw_ne", 24, 36);
        AddTexture("Hull/diagonal_se_nw", 26, 38);
    }

    TextureHandler& Textures()
    {
        if (!handler_) {
            WriteTextureContent(env_.ContentDir(),
                                "<TextureDefinitions><Rule Pattern=\"Hull/*\"/></TextureDefinitions>");
            FileHandler::Initialize(env_.ContentDir());
            handler_ = std::make_unique<TextureHandler>();
        }
        return *handler_;
    }

private:
    TempEnvironment env_;
    std::unique_ptr<TextureHandler> handler_;
};

} // namespace qrn::test
