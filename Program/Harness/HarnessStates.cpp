/*
 * Makes a run of the game begin in a state suited to tests. MakeHarnessHooks wraps the game's type
 * registration so that RegisterHarnessStates claims the Logos id first. When that state is asked
 * for, CreateHarnessFirstState reads the encounter setting and hands out the in-game state or the
 * placeholder.
 */
#include "Program/Harness/HarnessStates.h"

#include <functional>
#include <utility>

#include "Framework/Code/Common/Engine/SystemHooks.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Battle/Game.h"
#include "Game/Front/GameStartup.h"
#include "Game/Front/GameStates.h"
#include "Program/Harness/PlaceholderState.h"

namespace qrn {

std::unique_ptr<StateSurface> CreateHarnessFirstState(const StateSwitchCallback& callback, SystemComponents* components)
{
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    // A setting that exists but is empty counts as not set.
    if (settings != nullptr && settings->HasSetting(Game::kSetEncounterSetting) &&
        !settings->GetString(Game::kSetEncounterSetting).empty()) {
        // Through the registered factory: the game's record supplies what the in-game state draws with.
        if (std::unique_ptr<StateSurface> battle =
                System::CreateState(StateIdOf(GameStateId::InGame), callback, components))
            return battle;
    }
    return CreatePlaceholderState(callback, components);
}

void RegisterHarnessStates()
{
    System::RegisterStateFactory(StateIdOf(GameStateId::Logos), &CreateHarnessFirstState);
}

SystemHooks MakeHarnessHooks()
{
    SystemHooks hooks = MakeGameHooks();
    // The game's hook is taken out before its slot is overwritten, and the lambda keeps its own
    // copy, so it stays callable after this function returns.
    std::function<void()> registerGame = std::move(hooks.registerGameTypes);
    hooks.registerGameTypes = [registerGame] {
        RegisterHarnessStates();
        // Calling an empty std::function would throw, so a game without this hook is skipped.
        if (registerGame)
            registerGame();
    };
    return hooks;
}

} // namespace qrn
