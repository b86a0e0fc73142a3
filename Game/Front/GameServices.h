#pragma once
// What the game's start-up hooks make for the whole run, in one record: the hooks create it when
// the engine registers the game's types and destroy it at the engine's shutdown. Nothing of it is a
// global of its own; code without a path to the hooks finds the live record through GetCurrent.
#include <memory>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Game/Front/GameRenderTargets.h"
#include "Game/Front/GameStates.h"

namespace qrn {

class DebugDraw;
class SystemComponents;

class GameServices
{
public:
    GameServices();
    ~GameServices();
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    // The record made most recently and still alive, or null.
    static GameServices* GetCurrent();

    // The state debug keys and the engine's switch callback they ask through.
    StateCommands stateCommands;
    SystemComponents* components = nullptr;
    std::unique_ptr<DebugDraw> gameDebugDraw;
    std::unique_ptr<DebugDraw> spaceDebugDraw;
    GameRenderTargets renderTargets;
    // The last safe-area share applied to the screen views.
    float safeAreaScale = 0.0f;
    // Definition groups 2 and 3 load once per run. Only the worker's one thread touches them.
    bool menuDefinitionsLoaded = false;
    bool gameDefinitionsLoaded = false;
    EventConnection safeAreaConnection;

private:
    GameServices* previous_ = nullptr;
};

} // namespace qrn
