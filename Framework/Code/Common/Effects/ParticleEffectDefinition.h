#pragma once
// The settings of one particle effect as its file gives them: emitter and particle parameters,
// curves, the colour gradient and child definitions; and the reader of a "ParticleEffect" element.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Effects/ParticleCurve.h"

namespace qrn {

class Random;

// The blend mode a particle file stores; BlendMode 0, 1 and 3 of the file.
enum class ParticleBlendMode : std::int32_t
{
    Opaque = 0,
    Alpha = 1,
    Additive = 2,
};

// A value with a random spread and two optional curves over the emitter's time and the
// particle's age.
struct ParticleParameter
{
    ParticleParameter() = default;
    explicit ParticleParameter(float v) : value(v) {}

    float value = 0.0f;
    float random = 0.0f;
    std::shared_ptr<const Curve> graphEmitter;
    std::shared_ptr<const Curve> graphParticle;

    // value + a uniform offset in [-random, random), times the curves at e and a. Draws once from
    // the generator when random is not 0.
    static float Sample(const ParticleParameter& parameter, float e, float a, Random& random)
    {
        return parameter.IsConstant() ? parameter.value : SampleVarying(parameter, e, a, random);
    }
    // Neither spread nor curves: every sample is the value and draws nothing.
    bool IsConstant() const { return random == 0.0f && !graphEmitter && !graphParticle; }

private:
    static float SampleVarying(const ParticleParameter& parameter, float e, float a, Random& random);
};

// A parameter sampled many times in a row: the value of a constant one is taken once.
class ParticleSampler
{
public:
    explicit ParticleSampler(const ParticleParameter& parameter)
        : parameter_(parameter), constant_(parameter.IsConstant()), value_(parameter.value)
    {}
    float operator()(float e, float a, Random& random) const
    {
        return constant_ ? value_ : ParticleParameter::Sample(parameter_, e, a, random);
    }
    bool IsConstant() const { return constant_; }
    float GetValue() const { return value_; }

private:
    const ParticleParameter& parameter_;
    bool constant_;
    float value_;
};

struct ParticleColorKey
{
    // Normalised particle age.
    float time = 0.0f;
    PackedColor color;
};

// White (t 0, alpha 255) to transparent white (t 1), before premultiplication.
const std::vector<ParticleColorKey>& DefaultParticleGradient();

// The colour of the keys (rising times) at t; white without keys. An input not above the first
// key (NaN too) gives the first colour.
PackedColor SampleColorKeys(const std::vector<ParticleColorKey>& keys, float t);

// Definitions nest at most this deep; deeper files are rejected.
constexpr int kMaxParticleNesting = 32;
// Particles per second an emitter may ask for; a file's rate above it is cut to it.
constexpr float kMaxParticleSpawnRate = 10000.0f;

// The number of settings a definition reads from its parameters.
constexpr std::size_t kParticleSettingCount = 39;

// One "Parameter" element and its first "Value" and "Parameters" elements, found in one walk.
struct ParticleParameterNodes
{
    pugi::xml_node parameter;
    pugi::xml_node value;
    pugi::xml_node list;
};

// Scratch state of reading one file, reused by every definition and child in it.
struct ParticleReadContext
{
    // Named in errors.
    std::string fileName;
    // The current definition's parameter of each setting, empty when absent.
    std::array<ParticleParameterNodes, kParticleSettingCount> parameters;
    std::vector<CurvePoint> points;
    std::vector<ParticleColorKey> colors;
    std::vector<std::string_view> tokens;
    // Nesting level of the definition being read; the roots are 1.
    int depth = 0;
};

struct ParticleEffectDefinition
{
    // Reads one "ParticleEffect" element into this fresh definition; std::runtime_error
    // "Missing node: " for a missing required element, AssertReleaseError when nested too deep.
    void Read(pugi::xml_node element, ParticleReadContext& context);

    mapped_const_string_ref name;
    bool isGroup = false;
    std::string texture;
    std::int32_t qualityLevel = 0;
    float textureAnchorX = 0.5f;
    float textureAnchorY = 0.5f;
    std::int32_t textureCellsX = 1;
    std::int32_t textureCellsY = 1;
    std::int32_t sortMode = 0;
    ParticleBlendMode blendMode = ParticleBlendMode::Alpha;
    float textureFrameTime = 0.5f;
    float emitterLife = 1.0f;
    std::int32_t emitterLoop = 0;
    ParticleParameter emitterSpawnDelay{0.0f};
    ParticleParameter emitterSpawnRate{10.0f};
    std::int32_t emitterCount = 0;
    std::int32_t emitterCountRandom = 0;
    ParticleParameter emitterDirection{0.0f};
    ParticleParameter emitterRange{360.0f};
    ParticleParameter emitterOffsetX{0.0f};
    ParticleParameter emitterOffsetY{0.0f};
    ParticleParameter emitterInitialSpeed{50.0f};
    ParticleParameter emitterInitialRotation{0.0f};
    ParticleParameter emitterInitialRotationSpeed{0.0f};
    ParticleParameter emitterInitialScale{1.0f};
    ParticleParameter particleLife{1.0f};
    bool particleInfinite = false;
    bool particleOrientToVelocity = false;
    bool particleRelativeToParent = false;
    std::vector<ParticleColorKey> particleColor = DefaultParticleGradient();
    ParticleParameter particleGravityScale{0.0f};
    ParticleParameter particleAccelerationX{0.0f};
    ParticleParameter particleAccelerationY{0.0f};
    ParticleParameter particleAccelerationAngular{0.0f};
    ParticleParameter particleAirResistance{0.0f};
    ParticleParameter particleTurn{0.0f};
    ParticleParameter particleScale{1.0f};
    ParticleParameter particleScaleX{1.0f};
    ParticleParameter particleScaleY{1.0f};
    ParticleParameter particleTurbulenceStrength{0.0f};
    ParticleParameter particleTurbulenceScale{1.0f};
    ParticleParameter particleTurbulenceSpeed{1.0f};
    std::vector<ParticleEffectDefinition> children;
};

// Keys "x:y" or "x:y:inX:inY:outX:outY" separated by ";"; null when no key is valid.
std::shared_ptr<const Curve> ParseParticleCurve(std::string_view text, ParticleReadContext& context);
// The keys "time:r,g,b,a;..." of the named parameter (from the context's index); the default
// gradient when it is absent or gives no key.
std::vector<ParticleColorKey> ParseParticleColors(ParticleReadContext& context, std::string_view name);

} // namespace qrn
