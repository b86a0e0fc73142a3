/*
 * Lets sequence steps name entities by id and looks each one up in the World's registry at the
 * moment it is needed. Most queries need the entity to exist and stop with a release assertion if
 * it is gone, so a step that may outlive its entity has to ask HasEntity first. The camera's focus
 * query is the tolerant one and falls back to the camera's own position.
 */
#include "Game/Battle/WorldSequencePort.h"

#include <string>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

Entity& WorldSequencePort::Get(Entity::ID id) const
{
    Entity* entity = world_->registry.Find(id);
    if (entity == nullptr)
        ThrowAssertReleaseError("Sequence step names entity " + std::to_string(id.value) + ", which is gone");
    return *entity;
}

SequenceQueue& WorldSequencePort::GetSequenceQueue()
{
    return world_->sequenceQueue;
}

bool WorldSequencePort::HasEntity(Entity::ID id) const
{
    return world_->registry.Find(id) != nullptr;
}

fpVector2 WorldSequencePort::GetEntityPosition(Entity::ID id) const
{
    return Get(id).GetPosition();
}

// The box is the entity's offset and size as stored, without its position added.
fpRect WorldSequencePort::GetEntityBox(Entity::ID id) const
{
    const Entity& entity = Get(id);
    return {entity.boundsOffset.x, entity.boundsOffset.y, entity.boundsSize.x, entity.boundsSize.y};
}

bool WorldSequencePort::IsUnit(Entity::ID id) const
{
    return Get(id).IsActor();
}

// Entities that are not actors have no busy flag and are left alone, but a missing entity still
// asserts.
void WorldSequencePort::SetBusy(Entity::ID id, bool busy)
{
    Entity& entity = Get(id);
    if (entity.IsActor())
        static_cast<Actor&>(entity).busy = busy;
}

bool WorldSequencePort::IsEntityTileFree(Entity::ID id) const
{
    return world_->IsEntityTileFree(Get(id));
}

fpVector2 WorldSequencePort::GetCameraFocusPoint() const
{
    return world_->camera.position;
}

fpRect WorldSequencePort::GetBounds() const
{
    return world_->camera.visibleRect;
}

fpVector2 WorldCameraFocus::GetActorFocusPoint(Entity::ID id) const
{
    const Entity* entity = world_->registry.Find(id);
    if (entity == nullptr)
        return world_->camera.position;
    const fpRect bounds = entity->GetBounds();
    // Bounds at (100, 40) of size 20 by 60 give the centre (110, 70).
    return {bounds.x + bounds.width * 0.5f, bounds.y + bounds.height * 0.5f};
}

} // namespace qrn
