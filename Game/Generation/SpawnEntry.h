#pragma once
// Where and how one patch entity is spawned: its definition, tile and the placement flags the
// level population tests before placing it.
#include <cstdint>
#include <string>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/World/Patchset.h"

namespace qrn {

class GameObjectDefinition;

struct SpawnEntry
{
    iVector2 tile;
    fpRect collisionBox;
    fpVector2 tileAnchor;
    std::string spawnGroup;
    bool removeFlying = false;
    bool removeBlocked = false;
    bool removeUnattached = false;
    bool forceSpawn = false;
    // An ActorDefinition or a GameObjectDefinition; null when the name names neither.
    const GameObjectDefinition* definition = nullptr;
    std::int32_t placementClass = 0;
    std::int32_t layerClass = 0;
};

// The placement and layer classes of a definition's special type.
inline constexpr std::int32_t kCoverPlacementClass = 4;
inline constexpr std::int32_t kCoverLayerClass = 7;
inline constexpr std::int32_t kLootPlacementClass = 2;
inline constexpr std::int32_t kLootLayerClass = 6;
inline constexpr std::int32_t kActorPlacementClass = 1;
inline constexpr std::int32_t kActorLayerClass = 5;

// Fills entry for the entity named definitionName at position; properties (may be null) give
// "ForceSpawn". An actor definition wins over a game-object definition of the same name.
void ResolveSpawnEntry(const fpVector2& position, mapped_const_string_ref definitionName, SpawnEntry& entry,
                       const PatchProperties* properties);

} // namespace qrn
