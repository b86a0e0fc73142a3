/*
 * Registers the newest GameEvents as the one GetInstance returns.
 */
#include "Game/Battle/GameEvents.h"

namespace qrn {

namespace {
GameEvents* g_instance = nullptr;
}

GameEvents::GameEvents()
{
    g_instance = this;
}

GameEvents::~GameEvents()
{
    // An older instance destroyed after its successor was made must leave that one registered.
    if (g_instance == this)
        g_instance = nullptr;
}

GameEvents* GameEvents::GetInstance()
{
    return g_instance;
}

} // namespace qrn
