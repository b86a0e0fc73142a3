#pragma once
// One layer of a tile map: placement, grid size, tileset and cell words, and the patch layers
// placed into it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/World/Patchset.h"
#include "Game/World/Tileset.h"

namespace qrn {

class OutputArchive;
class InputArchive;

// A patch layer placed into a map layer; rooms made from it copy its room type and name.
struct SourceLayer
{
    std::shared_ptr<Patchset::Layer> Layer;
    std::int32_t Value = 0;
    iVector2 Placement;
    std::int32_t RoomType = 0;
    std::string Name; // not saved

    void Write(OutputArchive& archive) const;
    void Read(InputArchive& archive);
};

class TileMapLayer
{
public:
    TileMapLayer() = default;
    TileMapLayer(const TileMapLayer&) = delete;
    TileMapLayer& operator=(const TileMapLayer&) = delete;

    // Gives the layer width x height zeroed cells over the tileset.
    void SetCells(std::shared_ptr<Tileset> tileset, std::int32_t width, std::int32_t height);
    bool HasCells() const { return cells_ != nullptr; }

    // The cell word; 0 outside the grid or on a layer without cells.
    std::uint32_t GetCell(std::int32_t column, std::int32_t row) const
    {
        if (!cells_ || column < 0 || row < 0 || column >= Width || row >= Height)
            return 0;
        return cells_[static_cast<std::size_t>(column) +
                      static_cast<std::size_t>(row) * static_cast<std::size_t>(Width)];
    }
    // The grid must hold (column, row).
    std::uint32_t& CellAt(std::int32_t column, std::int32_t row);
    const std::uint32_t* Cells() const { return cells_.get(); }

    void Write(OutputArchive& archive) const;
    void Read(InputArchive& archive);

    float Depth = 0.0f;
    fpVector2 WorldOffset;
    iVector2 CellOffset;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::shared_ptr<Tileset> TileSet; // null for a layer without tiles
    bool Light = false;
    std::vector<SourceLayer> Sources;

private:
    std::unique_ptr<std::uint32_t[]> cells_; // present only with a tileset
};

} // namespace qrn
