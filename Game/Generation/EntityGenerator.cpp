#include "Game/Generation/EntityGenerator.h"

namespace qrn {

void EntityGenerator::ResolveEntry(const PlacedEntity& placed, SpawnEntry& entry)
{
    const Patchset::Entity* entity = placed.entity.get();
    if (entity == nullptr || entity->Definition.empty())
        return;
    ResolveSpawnEntry(placed.WorldPosition(), entity->Definition, entry, &entity->Properties);
}

} // namespace qrn
