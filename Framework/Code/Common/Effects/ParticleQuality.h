#pragma once
// The process-wide particle quality: effect nodes whose QualityLevel is above it neither update nor
// draw. The program's services own the number; managers and effects hold a pointer to it.
#include <cstdint>

namespace qrn {

// Until the setting "Game.ParticleEffectQualityLevel" is read.
constexpr std::int32_t kDefaultParticleQualityLevel = 2;

} // namespace qrn
