/*
 * Builds, rebuilds and releases the textures kept in one GameRenderTargets record. Creation makes
 * the visualizer and minimap targets, then collects the loaded environment definitions, turns them
 * into ramp pixels and uploads those as a texture. The environment table must therefore be loaded
 * before creation, or the ramp holds only its white first row.
 */
#include "Game/Front/GameRenderTargets.h"

#include <algorithm>
#include <cstddef>

#include "Framework/Code/Common/Graphics/RenderTarget.h"
#include "Game/Definitions/Base/EnvironmentDefinition.h"

namespace qrn {

namespace {

std::uint8_t RampByte(float value)
{
    // Clamping first keeps the conversion in range; the cast then cuts off the fraction, so 0.5
    // gives 127 and 1.7 gives 255.
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f);
}

TextureSampling TargetSampling()
{
    TextureSampling sampling;
    sampling.filter = 1;
    return sampling;
}

// Read texel by texel: no blending between environments or depths.
TextureSampling RampSampling()
{
    TextureSampling sampling;
    sampling.filter = 0;
    return sampling;
}

} // namespace

// Defined here, where RenderTarget is a complete type, because the header only declares it and the
// unique_ptr members must be able to delete it.
GameRenderTargets::GameRenderTargets() = default;
GameRenderTargets::~GameRenderTargets() = default;

std::vector<std::uint8_t> BuildEnvironmentRampPixels(const std::vector<const EnvironmentDefinition*>& environments)
{
    constexpr std::size_t kRowBytes = kEnvironmentRampWidth * 4;
    std::vector<std::uint8_t> pixels(kRowBytes * kEnvironmentRampHeight, 0);
    // Row 0 gets white in its three colour bytes; its fourth byte keeps the 0 from the fill.
    for (std::size_t i = 0; i < kRowBytes; i += 4) {
        pixels[i] = 255;
        pixels[i + 1] = 255;
        pixels[i + 2] = 255;
    }
    // One extra row for the white one, capped at the texture's height: 10 environments give 11
    // rows, 100 give 64, of which 63 hold environments.
    const std::size_t rows = std::min<std::size_t>(kEnvironmentRampHeight, environments.size() + 1);
    for (std::size_t row = 1; row < rows; ++row) {
        const EnvironmentDefinition* environment = environments[row - 1];
        // A curve without a single stop has nothing to sample: its row stays zero.
        if (environment == nullptr || environment->Lights.empty())
            continue;
        std::uint8_t* out = pixels.data() + row * kRowBytes;
        for (std::int32_t column = 0; column < kEnvironmentRampWidth; ++column, out += 4) {
            // Dividing by 255 rather than the width puts the last column exactly on the full
            // depth: column 0 is 0, column 51 is 60, column 255 is 300.
            const float depth = static_cast<float>(column) / 255.0f * kEnvironmentRampDepth;
            const EnvironmentLight light = environment->GetLightAtDepth(depth);
            out[0] = RampByte(light.Ambient.r);
            out[1] = RampByte(light.Ambient.g);
            out[2] = RampByte(light.Ambient.b);
            out[3] = RampByte(light.LightMapFactor);
        }
    }
    return pixels;
}

void CreateGameRenderTargets(GameRenderTargets& targets)
{
    targets.visualizerTarget =
        RenderTarget::Create(0, TargetSampling(), kVisualizerTargetWidth, kVisualizerTargetHeight);
    for (std::unique_ptr<RenderTarget>& target : targets.minimapTargets)
        target =
            RenderTarget::Create(kMinimapTargetFormat, TargetSampling(), kMinimapTargetWidth, kMinimapTargetHeight);
    BuildEnvironmentRampTexture(targets);
}

void BuildEnvironmentRampTexture(GameRenderTargets& targets)
{
    const DefinitionTable<EnvironmentDefinition>& table = TableOf<EnvironmentDefinition>();
    std::vector<const EnvironmentDefinition*> environments;
    environments.reserve(table.size());
    // Table order decides the row: the entry at index i lands in row i + 1.
    for (std::size_t i = 0; i < table.size(); ++i)
        environments.push_back(&table.At(i));
    const std::vector<std::uint8_t> pixels = BuildEnvironmentRampPixels(environments);
    targets.environmentRamp = Texture::FromPhysical(DynamicTexture::Create(
        0, iVector2(kEnvironmentRampWidth, kEnvironmentRampHeight), RampSampling(), pixels.data()));
}

void ReleaseGameRenderTargets(GameRenderTargets& targets)
{
    targets.visualizerTarget.reset();
    for (std::unique_ptr<RenderTarget>& target : targets.minimapTargets)
        target.reset();
    targets.environmentRamp = Texture{};
}

} // namespace qrn
