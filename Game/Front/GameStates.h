#pragma once
// The game's states by id and every request they send each other: the successor of each state,
// the settings that travel with a request, and the debug commands that switch from anywhere.
#include <cstdint>
#include <string>

#include "Framework/Code/Common/Engine/DebugCommandKey.h"
#include "Framework/Code/Common/Engine/DebugKeyRegistry.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"

namespace qrn {

class SettingsHandler;

// The game's states by their ids in the engine's state switch.
enum class GameStateId : int32_t
{
    Logos = 0,
    GamepadInfo = 1,
    SaveInfo = 2,
    Intro = 3,
    Menus = 4,
    InGame = 5,
    // The engine's own.
    Error = 6,
};

constexpr int32_t StateIdOf(GameStateId state)
{
    return static_cast<int32_t>(state);
}

// The settings that carry a request's details across a switch; each is read once.
inline constexpr const char* kSkipIntroCutsceneSetting = "Game.SkipIntroCutscene";
inline constexpr const char* kCutsceneNameSetting = "Cutscene.Name";
inline constexpr const char* kCutsceneSystemStateSetting = "Cutscene.SystemState";
inline constexpr const char* kTriggerMenuSetting = "Menus.TriggerMenu";
inline constexpr const char* kEndGameSetting = "Menus.EndGame";
inline constexpr const char* kCutscenesPlayedSetting = "Game.CutscenesPlayed";
// "category/name" of a debug key to trigger once no switch runs; cleared when read.
inline constexpr const char* kDebugCommandSetting = "Debug.Command";

inline constexpr const char* kNewGameCutscene = "Scrapper";
inline constexpr const char* kCutsceneMenu = "cutscene_menu";

// What the cutscene state plays and where it goes afterwards.
struct CutsceneOrder
{
    std::string name;
    int32_t nextState = 0;
};

// The successors, each sent through the asking state's own callback.
void RequestAfterLogos(const StateSwitchCallback& callback, const SettingsHandler& settings);
void RequestAfterGamepadInfo(const StateSwitchCallback& callback);
void RequestAfterSaveInfo(const StateSwitchCallback& callback);
// Reads the cutscene and the following state, putting both settings back to their defaults.
CutsceneOrder TakeCutsceneOrder(SettingsHandler& settings);
void RequestAfterCutscene(const StateSwitchCallback& callback, const CutsceneOrder& order);
// From the front end.
void RequestSavedGame(const StateSwitchCallback& callback);
// The opening cutscene leads into the new game.
void RequestNewGame(const StateSwitchCallback& callback, SettingsHandler& settings);
// The cutscene plays, then the front end reopens its cutscene menu.
void RequestCutsceneReplay(const StateSwitchCallback& callback, SettingsHandler& settings, const std::string& cutscene);
void RequestQuit(const StateSwitchCallback& callback);
// From a running game: the game has already set what the next state reads.
void RequestFinale(const StateSwitchCallback& callback);
void RequestFrontEnd(const StateSwitchCallback& callback);

// Keeps the highest table position of a cutscene ever played; saves the settings when it rose.
void RecordCutscenePlayed(SettingsHandler& settings, int32_t position);

// The switch callback kept by the start hook, for requests that come from no state.
class GlobalStateSwitch
{
public:
    void Set(StateSwitchCallback callback) { callback_ = std::move(callback); }
    void Clear() { callback_ = nullptr; }
    bool IsSet() const { return static_cast<bool>(callback_); }
    // Dropped while no callback is kept.
    void Request(const StateRequest& request) const;

private:
    StateSwitchCallback callback_;
};

// The state debug keys.
inline const DebugCommandKey kStateMenuCommand{DebugKeyKind::Command, "state", "menu"};
inline const DebugCommandKey kStateRestartCommand{DebugKeyKind::Command, "state", "restart"};
inline const DebugCommandKey kStateGameCommand{DebugKeyKind::Command, "state", "game"};
inline const DebugCommandKey kGameDemoSwitch{DebugKeyKind::Switch, "game", "demo"};

// The debug keys and the global switch, owned by the start hooks.
struct StateCommands
{
    DebugKeyRegistry keys;
    GlobalStateSwitch globalStateSwitch;
};

void RegisterStateDebugCommands(DebugKeyRegistry& keys);
// Once no switch runs: triggers the key that "Debug.Command" names and clears the setting. An
// unknown name is logged and dropped.
void TriggerDebugCommandSetting(DebugKeyRegistry& keys, SettingsHandler& settings, bool switching);
// At most one request per step: restart before game before menu.
void PollStateDebugCommands(DebugKeyRegistry& keys, const GlobalStateSwitch& stateSwitch);
// Both of the above, once per step before the state machine advances.
void PollStateCommands(StateCommands& commands);

} // namespace qrn
