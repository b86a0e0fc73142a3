#include "Game/World/SpawnCounts.h"

#include <algorithm>

#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

constexpr std::size_t kInitialBuckets = 11;

std::string CountText(mapped_const_string_ref name, std::size_t count)
{
    return std::string(name.c_str()) + ": " + std::to_string(count);
}

} // namespace

SpawnCounts::SpawnCounts()
{
    perDefinition.rehash(kInitialBuckets);
    perDefinition.max_load_factor(1.0f);
    perParent.rehash(kInitialBuckets);
    perParent.max_load_factor(1.0f);
}

void SpawnCounts::AddActor(Entity::ID parent, Entity::ID actor, mapped_const_string_ref definitionName)
{
    perDefinition[definitionName][actor] = parent;
    if (parent.IsValid())
        perParent[parent][definitionName].insert(actor);
}

std::size_t SpawnCounts::RemoveActor(Entity::ID actor, mapped_const_string_ref definitionName)
{
    if (ActorParents* actors = perDefinition.find_value(definitionName)) {
        if (const Entity::ID* parent = actors->find_value(actor)) {
            if (parent->IsValid()) {
                if (ChildrenByDefinition* children = perParent.find_value(*parent)) {
                    if (ChildSet* set = children->find_value(definitionName))
                        set->erase(actor);
                }
            }
            actors->erase(actor);
        }
    }
    return perParent.erase(actor);
}

std::int32_t SpawnCounts::GetRemaining(mapped_const_string_ref definitionName, Entity::ID parent) const
{
    const ActorDefinition& definition = ActorDefinition::Get(definitionName.c_str());
    std::int64_t remaining =
        std::int64_t(definition.MaxSpawnCountTotal) - static_cast<std::int64_t>(GetLiveCount(definitionName));
    if (parent.IsValid()) {
        remaining = std::min(remaining, std::int64_t(definition.MaxSpawnCountPerParent) -
                                            static_cast<std::int64_t>(GetChildCount(parent, definitionName)));
    }
    return remaining > 0 ? static_cast<std::int32_t>(remaining) : 0;
}

std::size_t SpawnCounts::GetLiveCount(mapped_const_string_ref definitionName) const
{
    const ActorParents* actors = perDefinition.find_value(definitionName);
    return actors != nullptr ? actors->size() : 0;
}

std::size_t SpawnCounts::GetChildCount(Entity::ID parent, mapped_const_string_ref definitionName) const
{
    const ChildrenByDefinition* children = perParent.find_value(parent);
    if (children == nullptr)
        return 0;
    const ChildSet* set = children->find_value(definitionName);
    return set != nullptr ? set->size() : 0;
}

void SpawnCounts::AddActor(Entity::ID parent, const Actor& actor)
{
    AddActor(parent, actor.id, actor.GetActorDefinition().Name);
}

std::size_t SpawnCounts::RemoveActor(const Actor& actor)
{
    return RemoveActor(actor.id, actor.GetActorDefinition().Name);
}

std::vector<SpawnCounts::DebugLine> SpawnCounts::GetDebugLines(const ParentLookup& lookup) const
{
    std::vector<DebugLine> lines;
    fpVector2 cursor(kDebugOrigin, kDebugOrigin);
    for (const auto& [name, actors] : perDefinition) {
        if (actors.size() == 0)
            continue;
        lines.push_back({cursor, CountText(name, actors.size())});
        cursor.y += kDebugLineSpacing;
    }
    for (const auto& [parent, children] : perParent) {
        const std::optional<ParentInfo> info = lookup(parent);
        // A live parent's lines hang from its position; a gone one's continue the list.
        fpVector2 at = info ? info->position : cursor;
        const std::string heading = info ? std::string(info->definitionName.c_str()) : std::string("unknown");
        lines.push_back({at, heading + "#" + std::to_string(parent.value)});
        at.y += kDebugLineSpacing;
        for (const auto& [name, set] : children) {
            if (set.size() == 0)
                continue;
            lines.push_back({at, CountText(name, set.size())});
            at.y += kDebugLineSpacing;
        }
        if (!info)
            cursor = at;
    }
    return lines;
}

void SpawnCounts::DebugDraw(qrn::DebugDraw& target, const ParentLookup& lookup) const
{
    constexpr float kTextWidth = 400.0f;
    for (const DebugLine& line : GetDebugLines(lookup)) {
        target.AddText(fpRect(line.position.x, line.position.y, kTextWidth, kDebugLineSpacing), line.text, 0, 0.0f,
                       PackedColor::White());
    }
}

SpawnCounts::ParentLookup SpawnCounts::ParentsIn(const World& world)
{
    return [&world](Entity::ID parent) -> std::optional<ParentInfo> {
        const Actor* actor = world.registry.FindActor(parent);
        if (actor == nullptr)
            return std::nullopt;
        return ParentInfo{actor->GetActorDefinition().Name, actor->GetPosition()};
    };
}

void SpawnCounts::DebugDraw(qrn::DebugDraw& target, const World& world) const
{
    DebugDraw(target, ParentsIn(world));
}

} // namespace qrn
