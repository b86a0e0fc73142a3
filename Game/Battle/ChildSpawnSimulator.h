#pragma once
// Makes the child objects a game-object definition lists and keeps each pinned to its bone of the
// parent's rigid character; children whose parent or bone is gone are destroyed. What ties a child
// to its parent is the World's binding of the child's id.
#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/World/Entity.h"

namespace qrn {

class GameObject;
class Simulator;
class World;

class ChildSpawnSimulator
{
public:
    ChildSpawnSimulator(Simulator& simulator, World& world);
    ChildSpawnSimulator(const ChildSpawnSimulator&) = delete;
    ChildSpawnSimulator& operator=(const ChildSpawnSimulator&) = delete;

    // A game object made at run time gets its SpawnAtStart children; one read from a save gets
    // them back from the save.
    void OnEntityRegistered(Entity& entity);
    // The children of the object's definition in list order, each registered at once, given the
    // parent's faction and bound. A child whose definition is already being spawned further up is
    // skipped (logged): such a definition would make children for ever.
    void SpawnChildren(GameObject& object, bool onlyAtStart);
    void Bind(Entity& child, Entity::ID parent, mapped_const_string_ref bone);
    bool HasBoundChildren(const Entity& entity) const;
    // Makes the children of the pending parents, then moves every bound child to its bone.
    void Update();

    // Parents whose children are made at the next update.
    std::vector<Entity::ID> pendingParents;

private:
    Simulator* simulator_; // not owned
    World* world_;         // not owned
    EventConnection registeredConnection_;
    // Definitions whose children are being made, outermost first.
    std::vector<mapped_const_string_ref> chain_;
    // Working lists of Update; they keep their storage between calls.
    std::vector<std::int32_t> bound_;
    std::vector<std::int32_t> removals_;
};

} // namespace qrn
