/*
 * Indexes entities by id in one map for all, one map per type tag and one for actors. Register and
 * Unregister derive the maps to touch from the entity's id, type and IsActor, so these must give
 * the same answers at both calls. The views are bound once in the constructor and show later
 * changes to the maps.
 */
#include "Game/World/EntityRegistry.h"

#include "Framework/Code/Common/Core/Assert.h"
#include "Game/World/Actor.h"

namespace qrn {

namespace {

std::size_t TypeIndex(EntityType type)
{
    const auto index = static_cast<std::size_t>(type);
    // Tags run from 0 to 7; a new entity type needs a larger kTypeCount.
    QRN_ASSERT(index < EntityRegistry::kTypeCount, "entity type out of range");
    return index;
}

template <class Map>
typename Map::mapped_type FindIn(const Map& map, IDType<Entity> id)
{
    if (map.empty())
        return nullptr;
    const auto it = map.find(id);
    return it != map.end() ? it->second : nullptr;
}

} // namespace

EntityRegistry::EntityRegistry()
{
    for (std::size_t i = 0; i < kTypeCount; ++i)
        views_[i] = {&byType_[i], this};
    actorView_ = {&actors_, this};
}

void EntityRegistry::Register(Entity& entity)
{
    // A second entity under the same id would replace the first in the maps, and unregistering
    // either would drop the other's entry.
    QRN_ASSERT(all_.count(entity.id) == 0, "an id names one entity");
    all_[entity.id] = &entity;
    byType_[TypeIndex(entity.type)][entity.id] = &entity;
    if (entity.IsActor())
        actors_[entity.id] = static_cast<Actor*>(&entity);
}

void EntityRegistry::Unregister(Entity& entity)
{
    all_.erase(entity.id);
    byType_[TypeIndex(entity.type)].erase(entity.id);
    // IsActor is virtual, so unregister before destruction begins: called from the Entity
    // destructor it would answer false and leave a dangling actor pointer.
    if (entity.IsActor())
        actors_.erase(entity.id);
}

Entity* EntityRegistry::Find(IDType<Entity> id) const
{
    return FindIn(all_, id);
}

Actor* EntityRegistry::GetActor(IDType<Entity> id) const
{
    return FindIn(actors_, id);
}

GameObject* EntityRegistry::GetGameObject(IDType<Entity> id) const
{
    // The downcast relies on the GameObject tag being carried by GameObject and its subclasses
    // only.
    return static_cast<GameObject*>(FindIn(byType_[TypeIndex(EntityType::GameObject)], id));
}

Actor* EntityRegistry::FindActor(IDType<Entity> id) const
{
    return GetActor(id);
}

const EntityRegistry::TypeView& EntityRegistry::View(EntityType type) const
{
    return views_[TypeIndex(type)];
}

} // namespace qrn
