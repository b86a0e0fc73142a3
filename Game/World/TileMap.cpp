/*
 * Saves and loads a tile map and sizes its search graph. The foreground layer is the hub:
 * ForegroundIndex picks it from Layers, HasActiveLayer tests the pick, GetActiveLayer relies on it
 * and BuildGraph takes the graph's size from it. Read therefore loads the layers, then the index,
 * and rebuilds the graph at the end, as Write does not store it. The helper templates handle a
 * counted list of records for rooms, zones and player starts.
 */
#include "Game/World/TileMap.h"

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/Assert.h"
#include "Game/Definitions/Battle/HullDefinition.h"

namespace qrn {

namespace {

// The smallest stored form of each record, for the count checks.
constexpr std::uint32_t kMinLayerSlotBytes = 1;
// One length byte and a 4-byte id.
constexpr std::uint32_t kMinNamedEntityBytes = 5;
// An empty room adds up to 49: version 1, name 1, rectangle 16, four numbers 16, three single
// bytes 3, four empty lists 4, and the last two values 8.
constexpr std::uint32_t kMinRoomBytes = 49;
constexpr std::uint32_t kMinZoneBytes = 9;
constexpr std::uint32_t kMinPlayerStartBytes = 14;

template <class Record>
void WriteRecords(OutputArchive& archive, const std::vector<Record>& records)
{
    archive.WriteVarUInt(static_cast<std::uint32_t>(records.size()));
    for (const Record& record : records)
        record.Write(archive);
}

template <class Record>
void ReadRecords(InputArchive& archive, std::vector<Record>& records, std::uint32_t minBytes)
{
    const std::uint32_t count = archive.ReadVarUInt();
    // The count is tested before it sizes the vector.
    archive.CheckCount(count, minBytes);
    // Cleared first so that resize builds fresh records; otherwise those already there would keep
    // old values in fields that a record's Read does not set.
    records.clear();
    records.resize(count);
    for (Record& record : records)
        record.Read(archive);
}

} // namespace

TileMap::TileMap() : Entity(EntityType::TileMap) {}

TileMap::~TileMap() = default;

// With two layers, indexes 0 and 1 pass if their slot is filled, while -1 and 2 fail.
bool TileMap::HasActiveLayer() const
{
    return ForegroundIndex >= 0 && static_cast<std::size_t>(ForegroundIndex) < Layers.size() &&
           Layers[static_cast<std::size_t>(ForegroundIndex)] != nullptr;
}

// Needs HasActiveLayer to hold; a caller that cannot be sure tests it first, as BuildGraph does.
TileMapLayer& TileMap::GetActiveLayer()
{
    QRN_ASSERT(HasActiveLayer(), "the map has a foreground layer");
    return *Layers[static_cast<std::size_t>(ForegroundIndex)];
}

const TileMapLayer& TileMap::GetActiveLayer() const
{
    QRN_ASSERT(HasActiveLayer(), "the map has a foreground layer");
    return *Layers[static_cast<std::size_t>(ForegroundIndex)];
}

fpVector2 TileMap::GetOffset() const
{
    // A reference at (10, 0) and a map at (4, 0) give (6, 0).
    return ReferencePosition - GetPosition();
}

// Without a foreground layer the graph becomes 0 by 0. The size is taken at the call, so a later
// change of the layer's size or of ForegroundIndex needs another call.
void TileMap::BuildGraph()
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    if (HasActiveLayer()) {
        width = GetActiveLayer().Width;
        height = GetActiveLayer().Height;
    }
    SearchGraph.Resize(width, height, &id.value);
}

void TileMap::Write(OutputArchive& archive) const
{
    Entity::Write(archive);
    archive.WriteVarUInt(0);
    archive.WriteVarUInt(static_cast<std::uint32_t>(Layers.size()));
    for (const std::shared_ptr<TileMapLayer>& layer : Layers)
        archive.WriteSmartObject(layer);
    archive.WriteRaw4(ForegroundIndex);
    archive.WriteSmartObject(Scripts);
    archive.WriteRaw4(DockingTimer);
    archive.WriteRaw4(DockingDuration);
    archive.WriteByte(static_cast<std::uint8_t>(ToNumber(Docking)));
    // The two points go out as one 16-byte block, start first; Read unpacks them the same way.
    const fpVector2 docking[2] = {DockingStart, DockingEnd};
    archive.WriteRaw16(docking);
    archive.WriteRaw4(DockCuePlayed);
    archive.WriteBool(UndockRequested);
    archive.WriteRaw8(ReferencePosition);
    archive.WriteRaw8(ExitTile);
    archive.WriteRaw8(PlayerShipPair);
    archive.WriteRaw8(PlayerStartPosition);
    archive.WriteMap(NamedEntities, [](OutputArchive& ar, const std::string& name, std::int32_t entity) {
        ar.WriteString(name);
        ar.WriteRaw4(entity);
    });
    WriteRecords(archive, Rooms);
    WriteRecords(archive, Zones);
    archive.WriteRaw4Array(TrapObjectIds);
    archive.WriteRaw4(RoomBlockMask);
    archive.WriteRaw4(ShopCounter);
    archive.WriteRaw4(HighestSpawnPriority);
    WriteRecords(archive, PlayerStarts);
    // No hull is an empty name.
    archive.WriteString(Hull != nullptr ? std::string(Hull->Name.c_str()) : std::string());
}

void TileMap::Read(InputArchive& archive)
{
    Entity::Read(archive);
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    const std::uint32_t layerCount = archive.ReadVarUInt();
    archive.CheckCount(layerCount, kMinLayerSlotBytes);
    Layers.assign(layerCount, nullptr);
    // Every slot holds a layer: the visuals and the queries take each one as it stands.
    for (std::shared_ptr<TileMapLayer>& layer : Layers) {
        archive.ReadSmartObject(layer);
        archive.Check(layer != nullptr, "Invalid tile map layer");
    }
    // Read after the layers, because the check below looks up the slot it names.
    archive.ReadRaw4(ForegroundIndex);
    // The graph is sized from the foreground layer, so it must have cells.
    archive.Check(HasActiveLayer() && GetActiveLayer().HasCells(), "Invalid tile map foreground layer index");
    archive.ReadSmartObject(Scripts);
    archive.ReadRaw4(DockingTimer);
    archive.ReadRaw4(DockingDuration);
    archive.ReadEnumByte(Docking);
    // The valid states are 0, 1 and 2.
    archive.Check(ToNumber(Docking) >= 0 && ToNumber(Docking) < 3, "Invalid DockingState");
    fpVector2 docking[2];
    archive.ReadRaw16(docking);
    DockingStart = docking[0];
    DockingEnd = docking[1];
    archive.ReadRaw4(DockCuePlayed);
    UndockRequested = archive.ReadBool();
    archive.ReadRaw8(ReferencePosition);
    archive.ReadRaw8(ExitTile);
    archive.ReadRaw8(PlayerShipPair);
    archive.ReadRaw8(PlayerStartPosition);
    archive.ReadMap(NamedEntities, kMinNamedEntityBytes, [](InputArchive& ar) {
        std::string name = ar.ReadString();
        std::int32_t entity = 0;
        ar.ReadRaw4(entity);
        return std::make_pair(std::move(name), entity);
    });
    ReadRecords(archive, Rooms, kMinRoomBytes);
    ReadRecords(archive, Zones, kMinZoneBytes);
    archive.ReadRaw4Array(TrapObjectIds);
    archive.ReadRaw4(RoomBlockMask);
    archive.ReadRaw4(ShopCounter);
    archive.ReadRaw4(HighestSpawnPriority);
    ReadRecords(archive, PlayerStarts, kMinPlayerStartBytes);
    const std::string hull = archive.ReadString();
    Hull = nullptr;
    // A non-empty name must be found in the HullDefinition table, so that table has to be filled
    // before a map is read.
    if (!hull.empty()) {
        Hull = TableOf<HullDefinition>().Find(hull);
        archive.Check(Hull != nullptr, "Invalid hull definition");
    }
    BuildGraph();
}

} // namespace qrn
