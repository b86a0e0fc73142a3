#pragma once
// The render targets and the environment ramp that live from the engine's start to its shutdown:
// the battle renderer's light target, the minimap's two targets and the ramp of light per
// environment and depth. The start hook owns the one set and hands it to the states that draw.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/Code/Common/Graphics/PhysicalTexture.h"

namespace qrn {

class EnvironmentDefinition;
class RenderTarget;

inline constexpr std::int32_t kVisualizerTargetWidth = 1024;
inline constexpr std::int32_t kVisualizerTargetHeight = 512;
inline constexpr std::int32_t kMinimapTargetWidth = 1536;
inline constexpr std::int32_t kMinimapTargetHeight = 768;
// Texel format 2 (RGBA 4444) for the minimap, four bytes for the rest.
inline constexpr std::int32_t kMinimapTargetFormat = 2;
// The ramp: one row per environment (row 0 unlit white), one column per step of depth 0..300.
inline constexpr std::int32_t kEnvironmentRampWidth = 256;
inline constexpr std::int32_t kEnvironmentRampHeight = 64;
inline constexpr float kEnvironmentRampDepth = 300.0f;

struct GameRenderTargets
{
    std::unique_ptr<RenderTarget> visualizerTarget;
    std::array<std::unique_ptr<RenderTarget>, 2> minimapTargets;
    Texture environmentRamp;

    GameRenderTargets();
    ~GameRenderTargets();
    GameRenderTargets(const GameRenderTargets&) = delete;
    GameRenderTargets& operator=(const GameRenderTargets&) = delete;
};

// RGBA bytes of the ramp, rows top to bottom: row 0 is (255, 255, 255, 0); row k the k-th
// environment's ambient colour and light-map factor sampled at depth column / 255 * 300; the
// environments past the 63rd get no row; rows without an environment, or of an environment without
// a light stop, stay zero.
std::vector<std::uint8_t> BuildEnvironmentRampPixels(const std::vector<const EnvironmentDefinition*>& environments);

// The visualizer target, the two minimap targets, then the ramp; replaces what was there.
void CreateGameRenderTargets(GameRenderTargets& targets);
// The ramp from the loaded environment definitions, in table order.
void BuildEnvironmentRampTexture(GameRenderTargets& targets);
// The visualizer target, the minimap targets, then the ramp.
void ReleaseGameRenderTargets(GameRenderTargets& targets);

} // namespace qrn
