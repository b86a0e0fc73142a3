#include "Game/World/WorldCampaign.h"

#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/World.h"

namespace qrn {

Persistent* CampaignOf(const World& world)
{
    return world.gameSession != nullptr ? world.gameSession->persistent.get() : nullptr;
}

float ReinforcementMultiplier(const World& world)
{
    const Persistent* campaign = CampaignOf(world);
    if (campaign == nullptr)
        return 1.0f;
    const DifficultyDefinition* difficulty = TableOf<DifficultyDefinition>().Find(campaign->Summary.DifficultyName);
    return difficulty != nullptr ? difficulty->EnemyReinforcementMultiplier : 1.0f;
}

} // namespace qrn
