#pragma once
// One entity to spawn in a built level: the patch entity (or its placeholder
// copy) or shape, where its patch layer was placed, what its definition
// resolves to there, and the flags the level builder and the entity generator
// set on it.
#include <cstdint>
#include <memory>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Generation/SpawnEntry.h"
#include "Game/World/Patchset.h"
#include "Game/World/TileMapLayer.h"

namespace qrn {

struct PlacedEntity
{
    // A replaced placeholder: the copy with the new Definition; entity then
    // points at it.
    std::shared_ptr<Patchset::Entity> entityCopy;
    // Both keep their patch layer alive; entity is null for shapes, shape null
    // for entities.
    std::shared_ptr<const Patchset::Entity> entity;
    std::shared_ptr<const Patchset::Shape> shape;
    // The map layer's placement of the entity's patch layer; null for generated
    // entities.
    const SourceLayer* placement = nullptr;
    // World offset of the placement's origin relative to the active layer; the
    // entity's own Position is added to it.
    float x = 0.0f;
    float y = 0.0f;
    std::int32_t room = 0;
    std::int32_t roomNumber = 0;
    SpawnEntry resolved;
    bool skip = false;   // not spawned: room markers, superseded doors
    bool locked = false; // a door of a locked room
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    std::uint32_t requiredValue = 0;
    std::int32_t requiredTag = -1;
    bool claimed = false;

    static PlacedEntity FromCustomEntity(const fpVector2& position, std::shared_ptr<const Patchset::Entity> entity,
                                         const SourceLayer* placement);
    static PlacedEntity FromShapeEntity(const fpVector2& position, std::shared_ptr<const Patchset::Shape> shape,
                                        const SourceLayer* placement);
    // A generated entity in a room; offset is the active layer's world position.
    static PlacedEntity FromGeneratedEntity(std::int32_t room, std::shared_ptr<Patchset::Entity> entity,
                                            const fpVector2& offset);

    // The placement offset plus the entity's Position; the offset alone without
    // an entity.
    fpVector2 WorldPosition() const;
};

} // namespace qrn
