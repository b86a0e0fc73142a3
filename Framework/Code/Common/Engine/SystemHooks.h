#pragma once

#include <functional>
#include <memory>

#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"

namespace qrn {

class ProfileStore;
class SystemComponents;

// What the game gives the engine at start-up. The engine never includes a game header;
// the program's main hands these to the engine's entry. Every hook may stay empty.
struct SystemHooks
{
    // Registers the game's widget, asset and state types (states 0..5).
    std::function<void()> registerGameTypes;
    // Last step of the engine start: keeps the state-switch callback.
    std::function<void(const StateSwitchCallback&, SystemComponents*)> onEngineStarted;
    std::function<void(SystemComponents*)> setGameSystemComponents;
    // Reads the settings declaration files.
    std::function<void()> declareGameSettings;
    std::function<void()> releaseGameRenderTargets;
    std::function<void()> releaseGameDebugDraws;
    // Once per step, before the state machine advances: the game's debug commands may ask for a state.
    std::function<void()> pollStateCommands;

    // Saved progress: the three profile save slots, the achievements and the
    // leaderboard definitions are the game's.
    std::function<std::shared_ptr<ProfileStore>()> createProfileSaves;
    std::function<void()> initAchievements;
    std::function<void()> loadLeaderboardDefinitions;

    // The sampling every texture rule starts from; the texture handler is built with it.
    TextureSampling textureSampling;
};

void SetSystemHooks(SystemHooks hooks);
const SystemHooks& GetSystemHooks();

} // namespace qrn
