#pragma once
// What the game's start-up hooks make for the whole run, in one record: the hooks create it when
// the engine registers the game's types and destroy it at the engine's shutdown. Nothing of it is a
// global: the hooks hand the record (or the part needed) to the state factories that use it.
#include <memory>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Game/Front/GameRenderTargets.h"
#include "Game/Front/GameStates.h"
#include "Game/Hud/Menus/LanguageSwitchState.h"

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
    // The options menus' change of language; a load under way keeps it alive past the record.
    std::shared_ptr<LanguageSwitchState> languageSwitch = std::make_shared<LanguageSwitchState>();
};

} // namespace qrn
