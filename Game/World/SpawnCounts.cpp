/*
 * Counts live actors in two maps that must change together: perDefinition maps a definition name
 * to its actors and their parents, perParent maps a parent to its children by definition name.
 * AddActor fills both, and RemoveActor uses the parent id kept in the first to find the entry in
 * the second. GetRemaining turns the counts into what the definition's limits still allow. The
 * debug view and the save read the same maps, which may hold empty inner containers once actors
 * are gone.
 */
#include "Game/World/SpawnCounts.h"

#include <algorithm>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

constexpr std::size_t kInitialBuckets = 11;
// The smallest saved entries: a name and an empty map; a parent id and an empty map.
constexpr std::uint32_t kMinDefinitionEntryBytes = 1 + 1;
constexpr std::uint32_t kMinParentEntryBytes = 4 + 1;
constexpr std::uint32_t kActorParentBytes = 8;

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
    // Stored with parent 0 too, so actors without a parent still count towards the total.
    perDefinition[definitionName][actor] = parent;
    if (parent.IsValid())
        perParent[parent][definitionName].insert(actor);
}

// The name must be the one the actor was added under: the search for its parent starts there, and
// under another name its live count would stay.
std::size_t SpawnCounts::RemoveActor(Entity::ID actor, mapped_const_string_ref definitionName)
{
    if (ActorParents* actors = perDefinition.find_value(definitionName)) {
        if (const Entity::ID* parent = actors->find_value(actor)) {
            if (parent->IsValid()) {
                // Null when the parent was removed first, which erased its whole perParent entry;
                // the child still holds the old parent id.
                if (ChildrenByDefinition* children = perParent.find_value(*parent)) {
                    if (ChildSet* set = children->find_value(definitionName))
                        set->erase(actor);
                }
            }
            // Must come after the lookups above, since `parent` points into this map.
            actors->erase(actor);
        }
    }
    // Runs even if the actor was not found under the name. Its children stay in perDefinition and
    // keep counting towards the total.
    return perParent.erase(actor);
}

std::int32_t SpawnCounts::GetRemaining(mapped_const_string_ref definitionName, Entity::ID parent) const
{
    const ActorDefinition& definition = ActorDefinition::Get(definitionName.c_str());
    // Signed 64-bit, so a count above its limit gives a negative number and not a wrapped one.
    // With a total limit of 5 and 3 alive, 2 remain.
    std::int64_t remaining =
        std::int64_t(definition.MaxSpawnCountTotal) - static_cast<std::int64_t>(GetLiveCount(definitionName));
    if (parent.IsValid()) {
        // The tighter limit wins: with 2 left in total and a parent limit of 2 with 1 child alive,
        // the result is 1.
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

// Lists definition totals from (500, 500) downwards, then a heading and child counts for each
// parent. With two live definitions at y 500 and 526, a gone parent's heading lands at 552, its
// one child line at 578, and the next free line is 604.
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
        // A live parent's lines are placed elsewhere, so they take no room in the list.
        if (!info)
            cursor = at;
    }
    return lines;
}

// The type is written `qrn::DebugDraw` because inside the class the plain name finds these
// methods.
void SpawnCounts::DebugDraw(qrn::DebugDraw& target, const ParentLookup& lookup) const
{
    constexpr float kTextWidth = 400.0f;
    for (const DebugLine& line : GetDebugLines(lookup)) {
        target.AddText(fpRect(line.position.x, line.position.y, kTextWidth, kDebugLineSpacing), line.text, 0, 0.0f,
                       PackedColor::White());
    }
}

// The returned function holds a reference to the world, so it must not outlive it.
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

void SpawnCounts::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteMap(perDefinition, [](OutputArchive& ar, mapped_const_string_ref name, const ActorParents& parents) {
        ar.WriteCString(name.c_str());
        ar.WriteMap(parents, [](OutputArchive& inner, Entity::ID actor, Entity::ID parent) {
            // Two 4-byte ids in one call; Read takes them back one at a time, actor first.
            inner.WriteRaw8(actor.value, parent.value);
        });
    });
    archive.WriteMap(perParent, [](OutputArchive& ar, Entity::ID parent, const ChildrenByDefinition& children) {
        ar.WriteRaw4(parent);
        ar.WriteMap(children, [](OutputArchive& inner, mapped_const_string_ref name, const ChildSet& set) {
            inner.WriteCString(name.c_str());
            inner.WriteRaw4Set(set);
        });
    });
}

void SpawnCounts::Read(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    archive.ReadMap(perDefinition, kMinDefinitionEntryBytes, [](InputArchive& ar) {
        std::pair<mapped_const_string_ref, ActorParents> entry(ar.ReadInternedString(), ActorParents());
        const std::uint32_t count = ar.ReadVarUInt();
        ar.CheckCount(count, kActorParentBytes);
        entry.second.reserve(count);
        // A plain loop and not ReadMap, which refuses repeated keys; insert leaves an actor
        // already present as it is.
        for (std::uint32_t i = 0; i < count; ++i) {
            Entity::ID actor;
            Entity::ID parent;
            ar.ReadRaw4(actor);
            ar.ReadRaw4(parent);
            entry.second.insert(actor, parent);
        }
        return entry;
    });
    archive.ReadMap(perParent, kMinParentEntryBytes, [](InputArchive& ar) {
        std::pair<Entity::ID, ChildrenByDefinition> entry;
        ar.ReadRaw4(entry.first);
        ar.ReadMap(entry.second, kMinDefinitionEntryBytes, [](InputArchive& inner) {
            std::pair<mapped_const_string_ref, ChildSet> children(inner.ReadInternedString(), ChildSet());
            inner.ReadRaw4Set(children.second);
            return children;
        });
        return entry;
    });
}

} // namespace qrn
