#pragma once

namespace qrn {

// Registers the engine's asset kinds in start-up order: AssetSet, Font,
// ParticleSet, Character, SpriteSet. Their classes live in the graphics and
// effects libraries, which the asset cache below them cannot name.
void RegisterEngineAssetTypes();

} // namespace qrn
