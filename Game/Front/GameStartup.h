#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Game/Front/GameStates.h"

namespace qrn {

struct ScreenView;
struct TextureSampling;

class DebugDraw;
class GameServices;
class SystemComponents;
class Variant;
struct SystemHooks;

// Where the hooks keep their record: made by the first hook that needs it, dropped by the engine's
// last teardown hook.
struct GameServicesHolder
{
    std::shared_ptr<GameServices> services;

    GameServices& Ensure();
};

// The game's start-up and teardown hooks as the engine's entry takes them. The hooks create one
// GameServices record when the engine registers the game's types (or at its start, whichever comes
// first) and destroy it at the engine's shutdown; the states reach it through their factories. A
// caller that wants to look at the record passes the holder the hooks keep it in.
SystemHooks MakeGameHooks();
SystemHooks MakeGameHooks(const std::shared_ptr<GameServicesHolder>& holder);

// The definition tables, the states (0 and 5, each only when its id is still free), the script,
// sequence, action and perk kinds, the widget and asset types, then the safe-area scaling: connected
// to its setting for the rest of the run and applied once. The state factories hold the record
// weakly: a state made after it is gone gets none.
void RegisterGameTypes(const std::shared_ptr<GameServices>& services);
// Registers the factory unless one is already registered for the id; true when it registered.
bool RegisterStateFactoryIfFree(int32_t id, StateFactory factory);
// The change handler of "Screen.SafeAreaScale": the value as a float, applied to the screen views.
void ApplySafeAreaScale(GameServices& services, const Variant& value);
// Keeps s in the record and rescales the program's screen views with it.
void ApplySafeAreaScale(GameServices& services, float safeAreaScale);
// View 0: the 1920 by 1080 design screen fitted by height and shrunk by the safe-area share s
// (factor 1 - s); view 1 (when there is one): mode 0, factor 1.5. Later views are left alone.
void SetGameScreenViews(std::vector<ScreenView>& views, float safeAreaScale);
// The sampling every texture rule starts from: blended mip levels, level-of-detail bias
// -0.5, highest level of detail 1.
void SetGameTextureSampling(TextureSampling& sampling);
void DeclareGameSettings();
// The start hook: keeps the switch callback, follows the particle quality setting, makes the debug
// drawings, then the render targets and the environment ramp.
void InitializeGame(GameServices& services, const StateSwitchCallback& callback, SystemComponents* components);
void CreateGameDebugDraws(GameServices& services);
void DestroyGameDebugDraws(GameServices& services);
// The setting that the particle quality level follows.
inline constexpr const char* kParticleQualitySetting = "Game.ParticleEffectQualityLevel";
// A change of the particle quality setting copied into the level; other settings are ignored.
void SyncParticleQualityLevel(std::int32_t& level, const std::string& name, const Variant& oldValue,
                              const Variant& newValue);
// Reads the setting into the components' particle quality level and keeps it in step with the
// setting's changes for the rest of the run.
void FollowParticleQualitySetting(SystemComponents& components);
// The battle world's and the space map's debug drawing of the record (null without a record, before
// the engine started and after its shutdown).
DebugDraw* GetGameDebugDraw(const GameServices* services);
DebugDraw* GetSpaceMapDebugDraw(const GameServices* services);

} // namespace qrn
