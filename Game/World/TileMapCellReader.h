#pragma once
// A tile map's foreground cells at a fixed origin, found once for many reads in a row: a cover
// probe reads a dozen cells, and looking up the layer for each cost more than the reads.
#include <cstdint>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/World/CellWord.h"

namespace qrn {

class TileMap;

class TileMapCellReader
{
public:
    TileMapCellReader() = default;
    // The map must outlive the reader and keep its layers and graph while it is read.
    TileMapCellReader(const TileMap& map, const iVector2& origin);

    // TileMap::CoversTile: whether the grid covers the tile inside the ship, with the tile's
    // foreground flags in `cell` when the grid covers it.
    bool Covers(const iVector2& tile, std::uint32_t& cell) const
    {
        // In 64 bits: origin plus size may pass the int32 range.
        if (tile.x < origin_.x || std::int64_t(tile.x) >= std::int64_t(origin_.x) + graphWidth_ || tile.y < origin_.y ||
            std::int64_t(tile.y) >= std::int64_t(origin_.y) + graphHeight_)
            return false;
        cell = FlagsAt(tile);
        return (cell & cell::kOutside) == 0;
    }

    const iVector2& Origin() const { return origin_; }

    // TileMap::GetLayerFlags.
    std::uint32_t FlagsAt(const iVector2& tile) const
    {
        if (!hasLayer_)
            return cell::kOutsideGrid;
        const std::int64_t column = tile.x - layerOrigin_.x;
        const std::int64_t row = tile.y - layerOrigin_.y;
        if (column < 0 || row < 0 || column >= layerWidth_ || row >= layerHeight_)
            return cell::kOutsideGrid;
        return cells_ != nullptr ? cells_[static_cast<std::size_t>(column + row * layerWidth_)] : 0u;
    }

private:
    struct Origin64
    {
        std::int64_t x = 0;
        std::int64_t y = 0;
    };

    iVector2 origin_;
    std::int32_t graphWidth_ = 0;
    std::int32_t graphHeight_ = 0;
    bool hasLayer_ = false;
    const std::uint32_t* cells_ = nullptr;
    std::int64_t layerWidth_ = 0;
    std::int64_t layerHeight_ = 0;
    Origin64 layerOrigin_;
};

} // namespace qrn
