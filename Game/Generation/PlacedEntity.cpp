/*
 * Builds the spawn records for patch entities, shapes and generated entities, filling in offset,
 * room and scale before EntityGenerator resolves the definition. Shapes go through the patch
 * entity path with a null entity.
 */
#include "Game/Generation/PlacedEntity.h"

#include "Game/Generation/EntityGenerator.h"

namespace qrn {

PlacedEntity PlacedEntity::FromCustomEntity(const fpVector2& position, std::shared_ptr<const Patchset::Entity> entity,
                                            const SourceLayer* placement)
{
    PlacedEntity placed;
    placed.x = position.x;
    placed.y = position.y;
    placed.placement = placement;
    if (placement != nullptr) {
        placed.roomNumber = placement->Value;
        placed.room = placement->Value;
    }
    if (entity != nullptr) {
        placed.scaleX = entity->Scale.x;
        placed.scaleY = entity->Scale.y;
    }
    placed.entity = std::move(entity);
    // ResolveEntry is handed the whole record, so the entity and offset must be set before this
    // call.
    EntityGenerator::ResolveEntry(placed, placed.resolved);
    return placed;
}

PlacedEntity PlacedEntity::FromShapeEntity(const fpVector2& position, std::shared_ptr<const Patchset::Shape> shape,
                                           const SourceLayer* placement)
{
    PlacedEntity placed = FromCustomEntity(position, nullptr, placement);
    // The shape is stored after ResolveEntry has run, and the scale keeps its default of 1.
    placed.shape = std::move(shape);
    return placed;
}

PlacedEntity PlacedEntity::FromGeneratedEntity(std::int32_t room, std::shared_ptr<Patchset::Entity> entity,
                                               const fpVector2& offset)
{
    PlacedEntity placed;
    placed.x = offset.x;
    placed.y = offset.y;
    placed.room = room;
    placed.roomNumber = room;
    placed.scaleX = entity->Scale.x;
    placed.scaleY = entity->Scale.y;
    // Both pointers share one object, so a change through entityCopy shows in entity; the move has
    // to come second because it empties the parameter.
    placed.entityCopy = entity;
    placed.entity = std::move(entity);
    EntityGenerator::ResolveEntry(placed, placed.resolved);
    return placed;
}

fpVector2 PlacedEntity::WorldPosition() const
{
    return entity != nullptr ? fpVector2(x + entity->Position.x, y + entity->Position.y) : fpVector2(x, y);
}

} // namespace qrn
