/*
 * Each lookup walks from the World to its gameSession and on to the campaign, popup queue or
 * difficulty, and gives null or a default when a link is absent.
 */
#include "Game/World/WorldCampaign.h"

#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/World.h"

namespace qrn {

Persistent* CampaignOf(const World& world)
{
    // Borrowed: the session's persistent keeps ownership, so the pointer must not be kept beyond
    // it.
    return world.gameSession != nullptr ? world.gameSession->persistent.get() : nullptr;
}

PopupQueue* PopupsOf(const World& world)
{
    const GameSession* session = world.gameSession;
    return session != nullptr && session->popups != nullptr ? session->popups : PopupQueue::GetGlobal();
}

float ReinforcementMultiplier(const World& world)
{
    const Persistent* campaign = CampaignOf(world);
    if (campaign == nullptr)
        return 1.0f;
    // Looked up on each call, so a changed DifficultyName counts from the next call.
    const DifficultyDefinition* difficulty = TableOf<DifficultyDefinition>().Find(campaign->Summary.DifficultyName);
    return difficulty != nullptr ? difficulty->EnemyReinforcementMultiplier : 1.0f;
}

} // namespace qrn
