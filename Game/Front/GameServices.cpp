#include "Game/Front/GameServices.h"

#include "Framework/Code/Common/Engine/DebugDraw.h"

namespace qrn {

namespace {

// Tests make one record after another; each new one hides the older until it goes.
GameServices* g_current = nullptr;

} // namespace

GameServices::GameServices() : previous_(g_current)
{
    g_current = this;
    RegisterStateDebugCommands(stateCommands.keys);
}

GameServices::~GameServices()
{
    safeAreaConnection.reset();
    // Unlinked wherever it sits, so a record that outlives a younger one never points at it.
    GameServices** link = &g_current;
    while (*link != nullptr && *link != this)
        link = &(*link)->previous_;
    if (*link == this)
        *link = previous_;
}

GameServices* GameServices::GetCurrent()
{
    return g_current;
}

} // namespace qrn
