/*
 * Turns the game's moves between states into requests on a callback. At start-up the logos lead
 * through the gamepad and save notices to the cutscene state, or straight to the menus when the
 * intro is skipped. Details that a request cannot carry travel in settings, written before the
 * request and taken by the receiving state. Debug commands take a separate path: a setting can
 * trigger a key, and polling the keys sends the request through the global switch.
 */
#include "Game/Front/GameStates.h"

#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"

namespace qrn {

namespace {

void Ask(const StateSwitchCallback& callback, StateRequestMode mode, GameStateId state)
{
    callback(StateRequest{mode, StateIdOf(state)});
}

} // namespace

void RequestAfterLogos(const StateSwitchCallback& callback, const SettingsHandler& settings)
{
    Ask(callback, StateRequestSwitch,
        settings.GetBool(kSkipIntroCutsceneSetting) ? GameStateId::Menus : GameStateId::GamepadInfo);
}

void RequestAfterGamepadInfo(const StateSwitchCallback& callback)
{
    Ask(callback, StateRequestSwitch, GameStateId::SaveInfo);
}

void RequestAfterSaveInfo(const StateSwitchCallback& callback)
{
    Ask(callback, StateRequestSwitch, GameStateId::Intro);
}

CutsceneOrder TakeCutsceneOrder(SettingsHandler& settings)
{
    // Both reads also reset their settings, so a second call gets the defaults instead of this
    // order; the caller must keep the result until the cutscene ends.
    CutsceneOrder order;
    order.name = settings.GetStringNotify(kCutsceneNameSetting);
    order.nextState = settings.GetIntNotify(kCutsceneSystemStateSetting);
    return order;
}

void RequestAfterCutscene(const StateSwitchCallback& callback, const CutsceneOrder& order)
{
    // The following state comes from a setting as a plain id, so it goes out as it is, without a
    // check against GameStateId.
    callback(StateRequest{StateRequestSwitch, order.nextState});
}

void RequestSavedGame(const StateSwitchCallback& callback)
{
    Ask(callback, StateRequestSwitch, GameStateId::InGame);
}

void RequestNewGame(const StateSwitchCallback& callback, SettingsHandler& settings)
{
    // Both settings are written before the request, so they are in place however soon the switch
    // runs.
    settings.SetValue(kCutsceneNameSetting, Variant(std::string(kNewGameCutscene)));
    settings.SetValue(kCutsceneSystemStateSetting, Variant(StateIdOf(GameStateId::InGame)));
    Ask(callback, StateRequestSwitch, GameStateId::Intro);
}

void RequestCutsceneReplay(const StateSwitchCallback& callback, SettingsHandler& settings, const std::string& cutscene)
{
    settings.SetValue(kCutsceneNameSetting, Variant(cutscene));
    settings.SetValue(kCutsceneSystemStateSetting, Variant(StateIdOf(GameStateId::Menus)));
    // Unlike a new game, a replay returns to the menus, and this third setting names the menu to
    // open there.
    settings.SetValue(kTriggerMenuSetting, Variant(std::string(kCutsceneMenu)));
    Ask(callback, StateRequestSwitch, GameStateId::Intro);
}

void RequestQuit(const StateSwitchCallback& callback)
{
    callback(StateRequest{StateRequestQuit, 0});
}

void RequestFinale(const StateSwitchCallback& callback)
{
    Ask(callback, StateRequestSwitch, GameStateId::Intro);
}

void RequestFrontEnd(const StateSwitchCallback& callback)
{
    Ask(callback, StateRequestSwitch, GameStateId::Menus);
}

void RecordCutscenePlayed(SettingsHandler& settings, int32_t position)
{
    // Only a higher position is stored: with 4 recorded, replaying 2 or 4 writes nothing, while 6
    // is recorded and saved to last beyond this run.
    if (settings.GetInt(kCutscenesPlayedSetting) >= position)
        return;
    settings.SetValue(kCutscenesPlayedSetting, Variant(position));
    settings.Save();
}

void GlobalStateSwitch::Request(const StateRequest& request) const
{
    if (callback_)
        callback_(request);
}

void RegisterStateDebugCommands(DebugKeyRegistry& keys)
{
    keys.Declare(kStateMenuCommand);
    keys.Declare(kStateRestartCommand);
    keys.Declare(kStateGameCommand);
    keys.Declare(kGameDemoSwitch);
}

void TriggerDebugCommandSetting(DebugKeyRegistry& keys, SettingsHandler& settings, bool switching)
{
    // A command given at start-up waits for the first state to be in place.
    if (switching || !settings.HasSetting(kDebugCommandSetting) || settings.GetString(kDebugCommandSetting).empty())
        return;
    // Reading clears the setting before the key is looked up, so an unknown name is logged once
    // and not again at every step.
    const std::string path = settings.GetStringNotify(kDebugCommandSetting);
    if (!keys.Trigger(path))
        LogLine(LogCategory::General, LogHandler::LevelWarning, "Unknown debug command \"" + path + "\"");
}

void PollStateDebugCommands(DebugKeyRegistry& keys, const GlobalStateSwitch& stateSwitch)
{
    // The chain stops at the first command taken, so a lower one is not even asked for in that
    // step.
    if (keys.TakeCommand(kStateRestartCommand))
        stateSwitch.Request(StateRequest{StateRequestRestart, StateIdOf(GameStateId::Logos)});
    else if (keys.TakeCommand(kStateGameCommand))
        stateSwitch.Request(StateRequest{StateRequestSwitch, StateIdOf(GameStateId::InGame)});
    else if (keys.TakeCommand(kStateMenuCommand))
        stateSwitch.Request(StateRequest{StateRequestSwitch, StateIdOf(GameStateId::Menus)});
}

void PollStateCommands(StateCommands& commands)
{
    // Runs before the poll, so a state command named by the setting can be requested in the same
    // step; without a settings handler the keys are still polled.
    if (SettingsHandler* settings = SettingsHandler::GetInstance())
        TriggerDebugCommandSetting(commands.keys, *settings, System::GetSwitchPhase() != System::SwitchIdle);
    PollStateDebugCommands(commands.keys, commands.globalStateSwitch);
}

} // namespace qrn
