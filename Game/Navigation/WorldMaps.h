#pragma once
// The World's tile maps in its own order, as a list that stays valid while maps are destroyed.
#include <vector>

#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

inline std::vector<TileMap*> TileMapsOf(const World& world)
{
    std::vector<TileMap*> maps;
    for (const auto& [id, entity] : world.registry.View(EntityType::TileMap))
        maps.push_back(static_cast<TileMap*>(entity));
    return maps;
}

} // namespace qrn
