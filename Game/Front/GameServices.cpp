/*
 * Registers the state, battle and space map debug commands in one key registry.
 */
#include "Game/Front/GameServices.h"

#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Game/Battle/Game.h"
#include "Game/Space/SpaceMapGame.h"

namespace qrn {

GameServices::GameServices()
{
    RegisterStateDebugCommands(stateCommands.keys);
    Game::RegisterDebugCommands(stateCommands.keys);
    SpaceMapGame::RegisterDebugCommands(stateCommands.keys);
}

GameServices::~GameServices()
{
    // The setting's handler holds a bare pointer to this record, so its connection goes before any
    // member is destroyed.
    safeAreaConnection.reset();
}

} // namespace qrn
