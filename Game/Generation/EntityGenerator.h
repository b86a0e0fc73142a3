#pragma once
// Places generated entities over a tile map's cells.
#include "Game/Generation/PlacedEntity.h"
#include "Game/Generation/SpawnEntry.h"

namespace qrn {

class EntityGenerator
{
public:
    // Resolves a placed patch entity that names a definition; leaves entry alone otherwise.
    static void ResolveEntry(const PlacedEntity& placed, SpawnEntry& entry);
};

} // namespace qrn
