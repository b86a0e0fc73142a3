#include "Game/Front/GameServices.h"

#include "Framework/Code/Common/Engine/DebugDraw.h"

namespace qrn {

GameServices::GameServices()
{
    RegisterStateDebugCommands(stateCommands.keys);
}

GameServices::~GameServices()
{
    safeAreaConnection.reset();
}

} // namespace qrn
