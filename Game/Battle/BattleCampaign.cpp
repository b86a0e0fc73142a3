#include "Game/Battle/BattleCampaign.h"

#include "Game/Persistence/GameSession.h"
#include "Game/World/World.h"

namespace qrn {

Persistent* CampaignOf(const World& world)
{
    return world.gameSession != nullptr ? world.gameSession->persistent.get() : nullptr;
}

} // namespace qrn
