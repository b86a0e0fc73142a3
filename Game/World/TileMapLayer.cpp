/*
 * Saves and loads a map layer with the patch layers placed into it, and allocates its row-major
 * grid of cell words. Write and Read handle the fields in the same order, so a change on one side
 * needs its match on the other. Cell words are stored only with a tileset: TileMapLayer's Read
 * takes the size first, then the tileset, and from both decides whether cells follow and how many.
 */
#include "Game/World/TileMapLayer.h"

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/Assert.h"
#include "Game/World/RoomInfo.h"

namespace qrn {

namespace {

// Version, layer slot, value, placement, room type.
constexpr std::uint32_t kMinSourceLayerBytes = 15;

} // namespace

void SourceLayer::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteSmartObject(Layer);
    archive.WriteRaw4(Value);
    archive.WriteRaw8(Placement);
    archive.WriteByte(static_cast<std::uint8_t>(RoomType));
}

void SourceLayer::Read(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    archive.ReadSmartObject(Layer);
    archive.ReadRaw4(Value);
    archive.ReadRaw8(Placement);
    archive.ReadEnumByte(RoomType);
    archive.Check(RoomType >= 0 && RoomType < RoomInfo::kRoomTypeCount, "Invalid SourceLayer room type");
}

void TileMapLayer::SetCells(std::shared_ptr<Tileset> tileset, std::int32_t width, std::int32_t height)
{
    QRN_ASSERT(width >= 0 && height >= 0, "a layer grid has no negative side");
    TileSet = std::move(tileset);
    Width = width;
    Height = height;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The array starts zeroed. An empty grid still gets one word, so cells_ is not null and the
    // check in Write holds for a 0 x 0 layer with a tileset.
    cells_ = std::make_unique<std::uint32_t[]>(count == 0 ? 1 : count);
}

std::uint32_t& TileMapLayer::CellAt(std::int32_t column, std::int32_t row)
{
    QRN_ASSERT(cells_ && column >= 0 && row >= 0 && column < Width && row < Height, "cell inside the grid");
    return cells_[static_cast<std::size_t>(column) + static_cast<std::size_t>(row) * static_cast<std::size_t>(Width)];
}

void TileMapLayer::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteRaw4(Depth);
    archive.WriteRaw8(WorldOffset);
    archive.WriteRaw8(CellOffset);
    archive.WriteRaw4(Width);
    archive.WriteRaw4(Height);
    archive.WriteSmartObject(TileSet);
    QRN_ASSERT(!TileSet || cells_, "a layer with a tileset has its cells (SetCells)");
    if (TileSet)
        archive.WriteBytes(cells_.get(), static_cast<std::uint32_t>(Width) * static_cast<std::uint32_t>(Height) * 4u);
    archive.WriteBool(Light);
    archive.WriteVarUInt(static_cast<std::uint32_t>(Sources.size()));
    for (const SourceLayer& source : Sources)
        source.Write(archive);
}

void TileMapLayer::Read(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    archive.ReadRaw4(Depth);
    archive.ReadRaw8(WorldOffset);
    archive.ReadRaw8(CellOffset);
    archive.ReadRaw4(Width);
    archive.ReadRaw4(Height);
    // A negative side must be refused here, before the conversion to unsigned below would turn it
    // into a huge count.
    archive.Check(Width >= 0 && Height >= 0, "Size invalid or out of range");
    archive.ReadSmartObject(TileSet);
    cells_.reset();
    if (TileSet) {
        // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the count
        // check.
        const std::uint64_t count = std::uint64_t(Width) * std::uint64_t(Height);
        archive.CheckCount(count, 4);
        cells_ = std::make_unique<std::uint32_t[]>(count == 0 ? 1 : count);
        archive.ReadRaw4Array(static_cast<std::uint32_t>(count), cells_.get());
    }
    Light = archive.ReadBool();
    const std::uint32_t sources = archive.ReadVarUInt();
    // The smallest source takes 1 + 1 + 4 + 8 + 1 = 15 bytes; the count is checked against that
    // before the list is allocated.
    archive.CheckCount(sources, kMinSourceLayerBytes);
    Sources.assign(sources, SourceLayer{});
    for (SourceLayer& source : Sources)
        source.Read(archive);
}

} // namespace qrn
