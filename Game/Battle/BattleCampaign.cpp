/*
 * Looks up the campaign and the popup queue through the World's session on each call; the campaign
 * pointer is borrowed, as the session keeps holding it.
 */
#include "Game/Battle/BattleCampaign.h"

#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/World.h"

namespace qrn {

Persistent* CampaignOf(const World& world)
{
    return world.gameSession != nullptr ? world.gameSession->persistent.get() : nullptr;
}

PopupQueue* PopupsOf(const World& world)
{
    const GameSession* session = world.gameSession;
    return session != nullptr && session->popups != nullptr ? session->popups : PopupQueue::GetGlobal();
}

} // namespace qrn
