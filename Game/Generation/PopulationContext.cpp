/*
 * Stores the two borrowed pointers and asks the pickup table for 11 buckets before anything is
 * added.
 */
#include "Game/Generation/PopulationContext.h"

namespace qrn {

PopulationContext::PopulationContext(std::vector<ObjectiveState>* objectives_, EncounterProgress* encounter_)
    : objectives(objectives_), encounter(encounter_)
{
    constexpr std::size_t kInitialBuckets = 11;
    pickupCounts.rehash(kInitialBuckets);
    pickupCounts.max_load_factor(1.0f);
}

} // namespace qrn
