#pragma once
// Fixture pieces the physics tests share.
#include <cstdint>
#include <memory>

#include "Game/World/CellWord.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"
#include "Game/World/Tileset.h"

namespace qrn::test {

// Makes the map's foreground a room of width x height cells whose border cells are solid.
inline void GiveWalledRoom(TileMap& map, std::int32_t width, std::int32_t height)
{
    auto tileset = std::make_shared<Tileset>();
    tileset->Tiles.resize(2);
    auto layer = std::make_shared<TileMapLayer>();
    layer->SetCells(tileset, width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
                layer->CellAt(x, y) = 1 | cell::kSolid;
        }
    }
    map.Layers.push_back(layer);
    map.ForegroundIndex = 0;
}

} // namespace qrn::test
