#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Front/GameStates.h"

namespace qrn {

struct ScreenView;
struct TextureSampling;

class DebugDraw;
struct GameRenderTargets;
class SystemComponents;
class Variant;
struct SystemHooks;

// The game's start-up and teardown hooks as the engine's entry takes them. The hooks share the
// one set of render targets: made when the engine has started, released at its shutdown and
// handed to the states that draw the battle.
SystemHooks MakeGameHooks();

void RegisterGameTypes(const std::shared_ptr<GameRenderTargets>& targets);
// View 0: the 1920 by 1080 design screen fitted by height; view 1 (when there is one):
// mode 0, factor 1.5. Each view's scale is recomputed.
void SetGameScreenViews(std::vector<ScreenView>& views);
// The sampling every texture rule starts from: blended mip levels, level-of-detail bias
// -0.5, highest level of detail 1.
void SetGameTextureSampling(TextureSampling& sampling);
void DeclareGameSettings();
void ReleaseGameDebugDraws();
// The setting that the particle quality level follows.
inline constexpr const char* kParticleQualitySetting = "Game.ParticleEffectQualityLevel";
// A change of the particle quality setting copied into the level; other settings are ignored.
void SyncParticleQualityLevel(std::int32_t& level, const std::string& name, const Variant& oldValue,
                              const Variant& newValue);
// Reads the setting into the components' particle quality level and keeps it in step with the
// setting's changes for the rest of the run.
void FollowParticleQualitySetting(SystemComponents& components);
// The battle world's debug drawing (null before the engine started).
DebugDraw* GetGameDebugDraw();
DebugDraw* GetSpaceMapDebugDraw();

} // namespace qrn
