/*
 * Builds the text of patch files from nested pieces and puts it where the file layer can read it.
 * Property and entity texts go into layers, layers into areas, and areas into one level text,
 * which ContentFolder writes below a temporary directory and makes visible by a rescan. The
 * builders only join strings and check nothing, so a test can also describe a patch that the
 * loader must refuse. The tileset is built in memory under the same path that the layers name by
 * default.
 */
#pragma once
// Patch files and tilesets for the level-builder tests, written into a temporary content folder.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/World/Tileset.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn::test {

// Name and value go in unescaped, so they must already be valid XML text.
inline std::string PatchProperty(const std::string& name, const std::string& value)
{
    return "<Property><Name>" + name + "</Name><Value>" + value + "</Value></Property>";
}

struct TileLayerText
{
    std::string Name = "Main";
    float Depth = 0.0f;
    std::string Tileset = "Tilesets/test.xml";
    iVector2 Offset{0, 0};
    std::vector<std::string> Mappings; // tile names; mapping i is tile byte i
    std::vector<std::string> Rows;     // the tile bytes, one text per row
    std::string Properties;            // PatchProperty texts
    std::string Entities;              // entity elements

    std::string Text() const
    {
        // The map size comes from the rows themselves: the width is the spaces in the first row
        // plus one, so "0 0 0 0" gives 4. Values therefore need exactly one space between them,
        // and later rows are not compared with the first. No rows gives a size of 0 by 0.
        const std::int32_t height = static_cast<std::int32_t>(Rows.size());
        std::int32_t width = 0;
        if (!Rows.empty()) {
            width = 1;
            for (char c : Rows.front())
                width += c == ' ' ? 1 : 0;
        }
        std::string text = "<TileLayer><Name>" + Name + "</Name><Depth>" + std::to_string(Depth) + "</Depth><Tileset>" +
                           Tileset + "</Tileset><TileMapSize>" + std::to_string(width) + " " + std::to_string(height) +
                           "</TileMapSize><TileSize>120 60</TileSize><TileOffset>" + std::to_string(Offset.x) + " " +
                           std::to_string(Offset.y) + "</TileOffset><TileMappings>";
        for (const std::string& mapping : Mappings)
            text += "<Mapping Name=\"" + mapping + "\"/>";
        text += "</TileMappings><Tiles>";
        for (const std::string& row : Rows)
            text += "<Row>" + row + "</Row>";
        return text + "</Tiles><Properties>" + Properties + "</Properties><Entities>" + Entities +
               "</Entities></TileLayer>";
    }
};

// A layer without tiles.
inline std::string PlainLayerText(const std::string& name, float depth, const std::string& properties = "",
                                  const std::string& entities = "")
{
    return "<Layer><Name>" + name + "</Name><Depth>" + std::to_string(depth) + "</Depth><Properties>" + properties +
           "</Properties><Entities>" + entities + "</Entities></Layer>";
}

inline std::string PatchAreaText(const std::string& name, const std::string& room, const std::string& layers)
{
    // An empty room name leaves the Room property out altogether instead of writing it with an
    // empty value.
    return "<Area><Name>" + name + "</Name><Properties>" + (room.empty() ? "" : PatchProperty("Room", room)) +
           "</Properties><Layers>" + layers + "</Layers></Area>";
}

inline std::string PatchFileText(const std::string& name, const std::string& areas)
{
    return "<Level><Name>" + name + "</Name><Areas>" + areas + "</Areas></Level>";
}

// Rows of n x m zeros.
inline std::vector<std::string> ZeroRows(std::int32_t width, std::int32_t height, const std::string& value = "0")
{
    std::string row;
    // The separator goes before each value except the first, so a width of 4 gives "0 0 0 0",
    // which TileLayerText::Text() counts back as 4. Both sizes should be at least 1.
    for (std::int32_t i = 0; i < width; ++i)
        row += (i > 0 ? " " : "") + value;
    return std::vector<std::string>(static_cast<std::size_t>(height), row);
}

// A content folder the file layer reads from while the object lives; every write rescans it.
class ContentFolder
{
public:
    ContentFolder()
    {
        // FileHandler is used through static calls, so whatever an earlier user set up is shut
        // down first. For the same reason two of these folders must not live at the same time.
        FileHandler::Shutdown();
        FileHandler::Initialize(environment_.ContentDir());
    }
    // The body runs before the members are destroyed, so the file layer is shut down while
    // environment_ still exists.
    ~ContentFolder() { FileHandler::Shutdown(); }
    ContentFolder(const ContentFolder&) = delete;
    ContentFolder& operator=(const ContentFolder&) = delete;

    void Write(const std::string& path, const std::string& text)
    {
        TempEnvironment::WriteFile(environment_.ContentDir() + "/" + path, text);
        FileHandler::ScanBundle();
    }

private:
    TempEnvironment environment_;
};

// "Tilesets/test.xml": 1 floor (solid), 2 wall (solid), 3 ladder, 4 grate (solid, material "glass").
inline std::shared_ptr<Tileset> TestTileset()
{
    return TilesetFromText("Tilesets/test.xml",
                           "<Tileset><Tiles><Tile Name=\"floor\" Solid=\"1\"/><Tile Name=\"wall\" Solid=\"1\"/>"
                           "<Tile Name=\"ladder\" Special=\"ladder\"/>"
                           "<Tile Name=\"grate\" Solid=\"1\" Material=\"glass\"/></Tiles></Tileset>");
}

} // namespace qrn::test
