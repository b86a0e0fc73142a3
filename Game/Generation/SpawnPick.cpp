/*
 * Picks units by trying one list entry at a time. FillByPriority gives TryEntry a fresh SpawnPick,
 * merges it into the result when it fits, and lowers the remaining units and budget before
 * searching again. Limits are charged through AllowedActor, which both named and preplaced units
 * pass.
 */
#include "Game/Generation/SpawnPick.h"

#include <algorithm>
#include <map>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GroupDefinition.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/World/SpawnCounts.h"

namespace qrn {

namespace {

// The actor when it exists and the limits allow one more.
const ActorDefinition* AllowedActor(mapped_const_string_ref name, SpawnLimitCache* limits)
{
    // The existence test comes first, so an unknown name uses up no spawn; null limits mean no
    // cap.
    const ActorDefinition* actor = ActorDefinition::Find(name.c_str());
    if (actor == nullptr || (limits != nullptr && !limits->Take(name)))
        return nullptr;
    return actor;
}

void AddUnit(SpawnPick& pick, const ActorDefinition& actor)
{
    ++pick.count;
    pick.total += actor.SpawnCost;
}

} // namespace

SpawnLimitCache::SpawnLimitCache(const SpawnCounts& counts, Entity::ID parent)
    : remaining_([&counts, parent](mapped_const_string_ref name) { return counts.GetRemaining(name, parent); })
{}

bool SpawnLimitCache::Take(mapped_const_string_ref definition)
{
    std::int32_t* left = left_.find_value(definition);
    // The count is asked for once and then run down here, so later changes in the source are not
    // seen. With 2 remaining, Take returns true, true, then false.
    if (left == nullptr)
        left = &(left_[definition] = remaining_(definition));
    if (*left < 1)
        return false;
    --*left;
    return true;
}

void SpawnPick::AddEntryUnits(SpawnPick& pick, const PatchEntry& entry, SpawnLimitCache* limits)
{
    // A group wins over an actor of the same name. Members that are refused are skipped, so a
    // group of three with one refused adds two units.
    if (const GroupDefinition* group = TableOf<GroupDefinition>().Find(entry.Name.c_str())) {
        for (const mapped_const_string_ref member : group->Entries) {
            if (const ActorDefinition* actor = AllowedActor(member, limits)) {
                AddUnit(pick, *actor);
                pick.names.push_back(actor->Name);
            }
        }
        return;
    }
    if (const ActorDefinition* actor = AllowedActor(entry.Name, limits)) {
        AddUnit(pick, *actor);
        pick.names.push_back(actor->Name);
    }
}

bool SpawnPick::TryEntry(const std::vector<PatchEntry>& entries, std::size_t index,
                         std::vector<std::int32_t>& useCounts, float budget, std::int32_t units, SpawnPick& pick,
                         SpawnLimitCache* limits, const std::vector<PreplacedCandidate>& candidates)
{
    const PatchEntry& entry = entries[index];
    const std::int32_t used = index < useCounts.size() ? useCounts[index] : 0;
    // A Max of 0 or less means the entry may be used without a cap.
    if (entry.Max > 0 && used >= entry.Max)
        return false;
    if (entry.Preplaced) {
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            if (!candidates[c].available || candidates[c].name != entry.Name)
                continue;
            if (const ActorDefinition* actor = AllowedActor(entry.Name, limits)) {
                AddUnit(pick, *actor);
                // Only the index is noted; FillByPriority marks the candidate as taken once the
                // whole entry is accepted.
                pick.preplaced.push_back(static_cast<std::int32_t>(c));
                break;
            }
        }
    } else {
        AddEntryUnits(pick, entry, limits);
    }
    // The entry is taken whole or not at all, and an exact fit passes: a total of 10 fits a budget
    // of 10, but three units do not fit a remaining count of 2. A rejected pick may already hold
    // units, so the caller must drop it.
    if (!pick.HoldsAnything() || units < pick.count || budget < pick.total)
        return false;
    if (useCounts.size() <= index)
        useCounts.resize(index + 1, 0);
    ++useCounts[index];
    return true;
}

void SpawnPick::FillByPriority(const std::vector<PatchEntry>& entries, std::vector<std::int32_t>& useCounts,
                               float budget, std::int32_t units, SpawnPick& out, SpawnLimitCache* limits,
                               std::vector<PreplacedCandidate>& candidates, Random& random)
{
    // The map's key order gives the ascending priorities, and the lists hold entry indexes so that
    // use counts survive the shuffles.
    std::map<std::int32_t, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < entries.size(); ++i)
        groups[entries[i].Priority].push_back(i);
    for (;;) {
        bool taken = false;
        for (auto& [priority, indices] : groups) {
            Random::Shuffle(indices, random);
            for (const std::size_t index : indices) {
                SpawnPick pick;
                if (!TryEntry(entries, index, useCounts, budget, units, pick, limits, candidates))
                    continue;
                for (const std::int32_t candidate : pick.preplaced)
                    candidates[static_cast<std::size_t>(candidate)].available = false;
                units -= pick.count;
                budget -= pick.total;
                out.names.insert(out.names.end(), pick.names.begin(), pick.names.end());
                out.preplaced.insert(out.preplaced.end(), pick.preplaced.begin(), pick.preplaced.end());
                out.total += pick.total;
                out.count += pick.count;
                taken = true;
                break;
            }
            // Each accepted entry restarts the search at the lowest priority number. With a budget
            // of 10 and units to spare, a cost of 4 at priority 0 is taken twice before a cost of
            // 2 at priority 1 gets the rest.
            if (taken)
                break;
        }
        // The loop must end, because an accepted entry holds at least one unit and so lowers the
        // units left.
        if (!taken)
            return;
    }
}

} // namespace qrn
