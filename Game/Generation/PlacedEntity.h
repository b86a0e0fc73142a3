#pragma once
// The level builder's record of one entity it placed: what the entity generator and the level
// population read back when they spawn it.
#include <cstdint>
#include <memory>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/World/Patchset.h"

namespace qrn {

struct PlacedEntity
{
    // Both point into the patch's layer, which they keep alive.
    std::shared_ptr<const Patchset::Entity> entity; // null for shape entries
    std::shared_ptr<const Patchset::Shape> shape;   // shape entries only
    fpVector2 position;                             // placement offset of the patch
    std::int32_t number = 0;
    iVector2 tile;
    std::int32_t builderValue = 0;
    std::int32_t masterLootIndex = -1; // -1: no master loot
    std::uint8_t* handled = nullptr;
    float scaleX = 1.0f; // negative when mirrored
    bool door = false;
};

} // namespace qrn
