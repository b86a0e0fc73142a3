#pragma once
// The tile vocabulary of a tileset file: per tile its name, picture, material, slope, solidity and
// special role, and the fringe set and ladder presentation of the whole set.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "Framework/Code/Common/Containers/HashMapRH.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Core/Vocabulary.h"

namespace qrn {

class OutputArchive;
class InputArchive;

// Any other word is Flat.
#define QRN_TILE_SLOPE_WORDS(X)                                                                                        \
    X(Flat, 0, nullptr)                                                                                                \
    X(FloorUp, 1, "FloorUp")                                                                                           \
    X(FloorDown, 2, "FloorDown")                                                                                       \
    X(CeilingUp, 3, "CeilingUp")                                                                                       \
    X(CeilingDown, 4, "CeilingDown")
QRN_VOCABULARY(TileSlope, int32_t, QRN_TILE_SLOPE_WORDS)

// Any other word is None.
#define QRN_TILE_SPECIAL_WORDS(X)                                                                                      \
    X(None, 0, nullptr)                                                                                                \
    X(Ladder, 1, "ladder")                                                                                             \
    X(Remove, 2, "remove")                                                                                             \
    X(Hole, 3, "hole")                                                                                                 \
    X(SlopeCrossing, 4, "slope_crossing")
QRN_VOCABULARY(TileSpecial, int32_t, QRN_TILE_SPECIAL_WORDS)

struct TileRecord
{
    mapped_const_string_ref Name;
    std::string File; // "Tiles/" + the File attribute; empty for none
    mapped_const_string_ref Material;
    TileSlope Slope = TileSlope::Flat;
    bool Solid = false;
    TileSpecial Special = TileSpecial::None;
    std::int32_t Index = 0;

    bool operator==(const TileRecord&) const = default;
};

class Tileset
{
public:
    // Tile indices fill bits 0-9 of a cell word; index 0 is the empty tile.
    static constexpr std::uint32_t kMaxTiles = 1023;

    Tileset();
    // Reads "Tilesets/..." through the file layer.
    explicit Tileset(const std::string& path);

    // Reads a parsed document of the named file; a tileset is read once.
    void ReadDocument(const std::string& path, const pugi::xml_node& root);

    void Write(OutputArchive& archive) const;
    void Read(InputArchive& archive);

    // The index of a tile name; 0 (the empty tile) when absent.
    std::int32_t FindTile(mapped_const_string_ref name) const;

    std::string Path;
    std::string FringeSet;
    fpVector2 TileSize;
    HashMapRH<mapped_const_string_ref, std::int32_t> NameIndex;
    std::vector<TileRecord> Tiles;
    std::string LadderAnimation;
    std::string LadderEffect;
    float LadderClimbSpeed = 0.0f;

private:
    void StartTiles(std::uint32_t count);
};

// The tilesets a game loads, in load order.
inline constexpr std::array<const char*, 10> kTilesetPaths = {
    "Tilesets/cowbot.xml",
    "Tilesets/cowbot_midground.xml",
    "Tilesets/vectron.xml",
    "Tilesets/vectron_midground.xml",
    "Tilesets/bar_midground.xml",
    "Tilesets/bar.xml",
    "Tilesets/scrapper_midground.xml",
    "Tilesets/scrapper.xml",
    "Tilesets/royalist_midground.xml",
    "Tilesets/royalist.xml",
};

// Tilesets by file path: the level builder finds a patch layer's Tileset text here.
using TilesetTable = std::unordered_map<std::string, std::shared_ptr<Tileset>>;

// Loads every path of kTilesetPaths through the file layer.
TilesetTable LoadTilesets();

} // namespace qrn
