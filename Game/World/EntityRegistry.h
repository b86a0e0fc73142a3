#pragma once
// The World's index of live entities: by id, by type tag and the actors. It holds plain pointers
// and owns nothing: entities live in their pools and leave through the destroy queue.
#include <array>
#include <cstddef>

#include "Framework/Code/Common/Containers/UnorderedMap.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;
class EntityRegistry;
class GameObject;

// An iteration handle over one of the registry's maps.
template <class Map>
struct RegistryView
{
    const Map* map = nullptr;
    const EntityRegistry* registry = nullptr;

    auto begin() const { return map->begin(); }
    auto end() const { return map->end(); }
    std::size_t size() const { return map->size(); }
    bool empty() const { return map->empty(); }
};

class EntityRegistry
{
public:
    static constexpr std::size_t kTypeCount = 8;

    using EntityMap = unordered_map<IDType<Entity>, Entity*, EntityIdHash>;
    using ActorMap = unordered_map<IDType<Entity>, Actor*, EntityIdHash>;
    using TypeView = RegistryView<EntityMap>;
    using ActorView = RegistryView<ActorMap>;

    EntityRegistry();
    // The views point into this object.
    EntityRegistry(const EntityRegistry&) = delete;
    EntityRegistry& operator=(const EntityRegistry&) = delete;

    void Register(Entity& entity);
    void Unregister(Entity& entity);

    // Null when no such id is registered.
    Entity* Find(IDType<Entity> id) const;
    Actor* GetActor(IDType<Entity> id) const;
    GameObject* GetGameObject(IDType<Entity> id) const;
    Actor* FindActor(IDType<Entity> id) const;

    const EntityMap& All() const { return all_; }
    const TypeView& View(EntityType type) const;
    const ActorView& Actors() const { return actorView_; }

private:
    EntityMap all_;
    std::array<EntityMap, kTypeCount> byType_;
    std::array<TypeView, kTypeCount> views_;
    ActorMap actors_;
    ActorView actorView_;
};

} // namespace qrn
