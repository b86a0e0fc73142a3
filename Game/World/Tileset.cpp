/*
 * Fills a tileset either from XML or from a save archive, and both paths end in the same pair of
 * structures: the tile list and an index from name to position. Position 0 is kept for an empty
 * tile, so a lookup can return 0 for a name it does not find. Tile indices follow the order in the
 * file, and they are rebuilt from position on loading, not stored. The archive writer and reader
 * must keep the same field order. A further function loads the fixed list of tileset paths into a
 * table keyed by path.
 */
#include "Game/World/Tileset.h"

#include <string>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/ContentWarning.h"
#include "Framework/Code/Common/Core/FieldTable.h"
#include "Framework/Code/Common/Services/Files/XmlFileInput.h"
#include "Framework/Code/Common/Services/LogHandler.h"

namespace qrn {

namespace {

constexpr float kNameIndexLoadFactor = 0.9f;
// Name, file and material lengths, then slope, solid and special.
constexpr std::uint32_t kMinTileBytes = 6;

// These are child elements of the root, whereas the tile fields below are attributes.
// LadderClimbSpeed is read on its own in ReadDocument.
const FieldRow<Tileset> kSetFields[] = {
    Field<&Tileset::FringeSet>("FringeSet").NonEmpty(),
    Field<&Tileset::TileSize>("TileSize"),
    Field<&Tileset::LadderAnimation>("LadderAnimation").NonEmpty(),
    Field<&Tileset::LadderEffect>("LadderEffect").NonEmpty(),
};

const FieldRow<TileRecord> kTileFields[] = {
    Field<&TileRecord::Name>(nullptr, "Name").Required(), Field<&TileRecord::File>(nullptr, "File"),
    Field<&TileRecord::Material>(nullptr, "Material"),    Field<&TileRecord::Slope>(nullptr, "Slope"),
    Field<&TileRecord::Solid>(nullptr, "Solid"),          Field<&TileRecord::Special>(nullptr, "Special"),
};

// Shared by both readers, which raise it as different errors.
std::string TooManyTiles(const std::string& path)
{
    return "Tileset '" + path + "' has more than " + std::to_string(Tileset::kMaxTiles) + " tiles";
}

} // namespace

// Leaves Tiles without even the empty tile; StartTiles or Read supplies the entries.
Tileset::Tileset() : NameIndex(0, kNameIndexLoadFactor) {}

Tileset::Tileset(const std::string& path) : Tileset()
{
    Xml::FileDocument document(path, FileHandler::ContentRoot);
    ReadDocument(path, document.Root());
}

// Reserves one place more than the file's tiles, for the empty tile that takes index 0 before any
// other is added.
void Tileset::StartTiles(std::uint32_t count)
{
    Tiles.clear();
    Tiles.reserve(count + 1);
    NameIndex.clear();
    NameIndex.reserve(count);
    Tiles.emplace_back();
    NameIndex[Tiles.front().Name] = 0;
}

void Tileset::ReadDocument(const std::string& path, const pugi::xml_node& root)
{
    Path = path;
    const pugi::xml_node tiles = root.child("Tiles");
    // Counting first stops an oversized file before the old tiles are cleared. With 1023 tiles
    // plus the empty one, the highest index is 1023, which just fits ten bits.
    std::uint32_t count = 0;
    for (pugi::xml_node tile = tiles.child("Tile"); tile; tile = tile.next_sibling("Tile"))
        ++count;
    if (count > kMaxTiles)
        ThrowAssertReleaseError(TooManyTiles(path));
    StartTiles(count);

    ReadFields(root, *this, kSetFields);
    LadderClimbSpeed = 0.0f;
    ReadField(root, "LadderClimbSpeed", nullptr, LadderClimbSpeed);

    for (pugi::xml_node element = tiles.child("Tile"); element; element = element.next_sibling("Tile")) {
        TileRecord tile;
        // Takes the name straight from the element, since the record is not filled until
        // ReadFields runs.
        const ContentScope scope(path, "tile '" + std::string(element.attribute("Name").value()) + "'");
        ReadFields(element, tile, kTileFields);
        tile.Index = static_cast<std::int32_t>(Tiles.size());
        // Must come before the prefix is added, so that a Remove tile keeps an empty File.
        if (tile.Special == TileSpecial::Remove)
            tile.File.clear();
        if (!tile.File.empty())
            tile.File = "Tiles/" + tile.File;
        // A new name enters the index as 0, which no tile from the file can have, so a nonzero
        // value means a repeat. For tiles A, B, A the indices are 1, 2, 3 and A ends at 3, while
        // tile 1 stays in the list.
        std::int32_t& named = NameIndex[tile.Name];
        if (named != 0)
            LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
                    "Tilesets: " + path + ": tile '" + tile.Name.str() +
                        "' is named again; the later one keeps the name");
        named = tile.Index;
        Tiles.push_back(std::move(tile));
    }
}

std::int32_t Tileset::FindTile(mapped_const_string_ref name) const
{
    const std::int32_t* index = NameIndex.find_value(name);
    return index == nullptr ? 0 : *index;
}

void Tileset::Write(OutputArchive& archive) const
{
    // The leading 0 is the format version that Read takes back through ReadVersion.
    archive.WriteVarUInt(0);
    archive.WriteString(Path);
    archive.WriteString(FringeSet);
    archive.WriteRaw8(TileSize);
    archive.WriteVarUInt(static_cast<std::uint32_t>(Tiles.size()));
    for (const TileRecord& tile : Tiles) {
        archive.WriteCString(tile.Name.c_str());
        archive.WriteString(tile.File);
        archive.WriteCString(tile.Material.c_str());
        archive.WriteByte(static_cast<std::uint8_t>(tile.Slope));
        archive.WriteBool(tile.Solid);
        archive.WriteByte(static_cast<std::uint8_t>(tile.Special));
    }
    archive.WriteString(LadderAnimation);
    archive.WriteString(LadderEffect);
    archive.WriteRaw4(LadderClimbSpeed);
}

void Tileset::Read(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    Path = archive.ReadString();
    FringeSet = archive.ReadString();
    archive.ReadRaw8(TileSize);
    const std::uint32_t count = archive.ReadVarUInt();
    // The stored list includes the empty tile at index 0.
    if (count > kMaxTiles + 1)
        throw InputArchive::CorruptData(TooManyTiles(Path).c_str());
    // Comes before the list is allocated, so the count is compared with the least space its tiles
    // could take.
    archive.CheckCount(count, kMinTileBytes);
    Tiles.assign(count, TileRecord{});
    for (TileRecord& tile : Tiles) {
        tile.Name = archive.ReadInternedString();
        tile.File = archive.ReadString();
        tile.Material = archive.ReadInternedString();
        const std::uint8_t slope = archive.ReadByte();
        tile.Solid = archive.ReadBool();
        const std::uint8_t special = archive.ReadByte();
        // Tested before the casts, because 4 is the last value of both vocabularies.
        archive.Check(slope <= 4 && special <= 4, "CorruptData");
        tile.Slope = static_cast<TileSlope>(slope);
        tile.Special = static_cast<TileSpecial>(special);
    }
    NameIndex.clear();
    NameIndex.reserve(count);
    // Going upwards lets the later of two equal names win, as in ReadDocument.
    for (std::uint32_t i = 0; i < count; ++i) {
        Tiles[i].Index = static_cast<std::int32_t>(i);
        NameIndex[Tiles[i].Name] = static_cast<std::int32_t>(i);
    }
    LadderAnimation = archive.ReadString();
    LadderEffect = archive.ReadString();
    archive.ReadRaw4(LadderClimbSpeed);
}

TilesetTable LoadTilesets()
{
    TilesetTable table;
    // An exception from one file ends the load, and no table is returned.
    for (const char* path : kTilesetPaths)
        table[path] = std::make_shared<Tileset>(path);
    return table;
}

} // namespace qrn
