/*
 * Reads the campaign afresh on each call, so an answer can change as soon as a persona joins the
 * roster or a quest is completed.
 */
#include "Game/Battle/AvailabilitySimulator.h"

#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Rules/QuestAvailability.h"
#include "Game/World/World.h"

namespace qrn {

bool AvailabilitySimulator::IsDefinitionAvailable(const ExperienceState& record) const
{
    const PersonaDefinition* persona = record.Persona;
    if (persona == nullptr || !persona->Recruitable)
        return false;
    if (world_->gameSession == nullptr || world_->gameSession->persistent == nullptr)
        return false;
    const Persistent& campaign = *world_->gameSession->persistent;
    // The roster is searched by the persona's name, so that name must match the key its crew entry
    // is stored under.
    if (campaign.Inventory.CrewTable.Contains(persona->Name.str()))
        return false;
    return persona->RecruitQuest == "" || IsQuestCompleted(persona->RecruitQuest, campaign.Quests);
}

bool AvailabilitySimulator::IsAvailableForActor(const Actor& unit) const
{
    const ExperienceState* record = world_->GetCrewMember(unit);
    return record != nullptr && IsDefinitionAvailable(*record);
}

} // namespace qrn
