/*
 * Sets the flag before raising the event, so handlers already find the map open.
 */
#include "Game/Battle/MapConsole.h"

#include "Game/Persistence/GameSession.h"

namespace qrn {

void OpenMapConsole(GameSession& session)
{
    session.mapOpen = true;
    session.mapOpened.Raise();
}

} // namespace qrn
