#pragma once
// Chooses units from a spawn list within a budget of spawn cost and a unit count: entries are tried
// by ascending Priority, in random order within one Priority, each naming an actor or a group.
#include <cstdint>
#include <functional>
#include <vector>

#include "Framework/Code/Common/Containers/HashMapRH.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/Definitions/Mission/PatchEntry.h"
#include "Game/World/Entity.h"

namespace qrn {

class Random;
class SpawnCounts;

// How many more units of each definition may spawn, asked once per name.
class SpawnLimitCache
{
public:
    using RemainingFunction = std::function<std::int32_t(mapped_const_string_ref)>;

    explicit SpawnLimitCache(RemainingFunction remaining) : remaining_(std::move(remaining)) {}
    // Over the World's counts (of the parent's children when parent is not 0); the counts must
    // outlive the cache.
    explicit SpawnLimitCache(const SpawnCounts& counts, Entity::ID parent = Entity::ID());

    // True and one spawn used, or false when none is left.
    bool Take(mapped_const_string_ref definition);

private:
    RemainingFunction remaining_;
    HashMapRH<mapped_const_string_ref, std::int32_t> left_;
};

// A unit already in the level that a Preplaced entry may take.
struct PreplacedCandidate
{
    mapped_const_string_ref name;
    bool available = true;
};

struct SpawnPick
{
    std::vector<mapped_const_string_ref> names;
    std::vector<std::int32_t> preplaced;
    float total = 0.0f;
    std::int32_t count = 0;

    bool HoldsAnything() const { return !names.empty() || !preplaced.empty(); }

    // Adds the actor the entry names, or every allowed member of the group it names.
    static void AddEntryUnits(SpawnPick& pick, const PatchEntry& entry, SpawnLimitCache* limits);
    // Fills pick from entry index when it fits the remaining budget and unit count; the entry's use
    // count grows on success. useCounts grows as needed.
    static bool TryEntry(const std::vector<PatchEntry>& entries, std::size_t index,
                         std::vector<std::int32_t>& useCounts, float budget, std::int32_t units, SpawnPick& pick,
                         SpawnLimitCache* limits, const std::vector<PreplacedCandidate>& candidates);
    // Takes entries until none fits; candidates taken are marked unavailable.
    static void FillByPriority(const std::vector<PatchEntry>& entries, std::vector<std::int32_t>& useCounts,
                               float budget, std::int32_t units, SpawnPick& out, SpawnLimitCache* limits,
                               std::vector<PreplacedCandidate>& candidates, Random& random);
};

} // namespace qrn
