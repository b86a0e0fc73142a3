#pragma once
// How many actors of each definition are alive, overall and per parent (the actor that spawned
// them); spawning is capped by the definitions' "MaxSpawnCount" limits.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Containers/HashMapRH.h"
#include "Framework/Code/Common/Containers/HashSetRH.h"
#include "Framework/Code/Common/Containers/UnorderedMap.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;
class DebugDraw;
class InputArchive;
class OutputArchive;
class World;

class SpawnCounts
{
public:
    // actor id -> parent id (0: spawned by no actor)
    using ActorParents = HashMapRH<Entity::ID, Entity::ID, EntityIdHash>;
    using ChildSet = HashSetRH<Entity::ID, EntityIdHash>;
    using ChildrenByDefinition = unordered_map<mapped_const_string_ref, ChildSet, MappedStringRefHash>;

    // What the debug view needs of a parent that is still alive.
    struct ParentInfo
    {
        mapped_const_string_ref definitionName;
        fpVector2 position;
    };
    // Empty when the parent is no longer alive.
    using ParentLookup = std::function<std::optional<ParentInfo>(Entity::ID)>;

    struct DebugLine
    {
        fpVector2 position;
        std::string text;
    };
    static constexpr float kDebugLineSpacing = 26.0f;
    static constexpr float kDebugOrigin = 500.0f;

    SpawnCounts();

    void AddActor(Entity::ID parent, Entity::ID actor, mapped_const_string_ref definitionName);
    // The number of per-parent entries erased with it (0 or 1): the actor's own children stop
    // counting against it.
    std::size_t RemoveActor(Entity::ID actor, mapped_const_string_ref definitionName);
    // The same for a unit, under its definition's name.
    void AddActor(Entity::ID parent, const Actor& actor);
    std::size_t RemoveActor(const Actor& actor);
    // How many more actors of the definition may spawn (under the parent, when it is not 0); never
    // negative. The name must name an ActorDefinition.
    std::int32_t GetRemaining(mapped_const_string_ref definitionName, Entity::ID parent) const;

    std::size_t GetLiveCount(mapped_const_string_ref definitionName) const;
    std::size_t GetChildCount(Entity::ID parent, mapped_const_string_ref definitionName) const;

    // The debug view's texts and where they go.
    std::vector<DebugLine> GetDebugLines(const ParentLookup& lookup) const;
    void DebugDraw(qrn::DebugDraw& target, const ParentLookup& lookup) const;
    // Parents are looked up among the World's live actors.
    void DebugDraw(qrn::DebugDraw& target, const World& world) const;
    static ParentLookup ParentsIn(const World& world);

    // Version 0, then both maps in their own iteration order. A repeated definition name, parent id,
    // or name under one parent is corrupt ("Duplicate key in map"); a repeated actor id keeps its
    // first parent.
    void Write(OutputArchive& archive) const;
    void Read(InputArchive& archive);

    unordered_map<mapped_const_string_ref, ActorParents, MappedStringRefHash> perDefinition;
    unordered_map<Entity::ID, ChildrenByDefinition, EntityIdHash> perParent;
};

} // namespace qrn
