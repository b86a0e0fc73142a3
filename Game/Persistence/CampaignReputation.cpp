/*
 * Adds up the reputation that an encounter, or all main missions on a space map, can give. The map
 * version calls the encounter version for each node that qualifies.
 */
#include "Game/Persistence/CampaignReputation.h"

#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"
#include "Game/Persistence/SpaceMapState.h"

namespace qrn {

int32_t ObtainableReputation(const EncounterDefinition& encounter)
{
    // One point per chest, then the objectives: two chests and objectives worth 3 and 1 give 6.
    int32_t sum = static_cast<int32_t>(encounter.MasterLoot.size());
    for (const EncounterObjective& objective : encounter.MissionObjectives)
        if (const MissionObjectiveDefinition* definition = MissionObjectiveDefinition::Find(objective.Name.str()))
            sum += definition->Reputation;
    return sum;
}

int64_t ObtainableReputation(const SpaceMapState& map)
{
    // Summed in 64 bits, as a map can add up many 32-bit encounter totals.
    int64_t sum = 0;
    for (const SpaceMapNode& node : map.GetNodes()) {
        if (node.encounter.empty())
            continue;
        const EncounterDefinition* encounter = EncounterDefinition::Find(node.encounter);
        if (encounter != nullptr && encounter->MissionType == MissionType::Tolva)
            sum += ObtainableReputation(*encounter);
    }
    return sum;
}

} // namespace qrn
