#pragma once
// What one level population carries from the ship's set-up to the entity generator: the objects
// the mission needs placed and the counts of what may be picked up.
#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Containers/UnorderedMap.h"
#include "Framework/Code/Common/Core/StringPool.h"

namespace qrn {

struct ObjectiveState;
struct EncounterProgress;

// One object the population must place.
struct PopulationEntry
{
    mapped_const_string_ref name;  // a definition name
    std::uint32_t objectiveId = 0; // 0: none; placed objects take it as theirs
    std::int32_t count = 0;
    std::int32_t lootIndex = -1; // -1: none
};

class PopulationContext
{
public:
    // Neither pointer is owned; both outlive the population.
    PopulationContext(std::vector<ObjectiveState>* objectives, EncounterProgress* encounter);

    std::vector<PopulationEntry> entries;
    // Object name -> how many may be picked up; negative means none.
    unordered_map<mapped_const_string_ref, std::int32_t, MappedStringRefHash> pickupCounts;
    std::uint32_t word = 0; // passed through untouched; zero for a new population
    std::vector<ObjectiveState>* objectives;
    EncounterProgress* encounter;
};

} // namespace qrn
