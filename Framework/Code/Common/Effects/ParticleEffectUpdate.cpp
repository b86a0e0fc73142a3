// Emission and simulation of a particle effect tree.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Core/Noise.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleEffectDefinition.h"

namespace qrn {

namespace {

// Bounds the loop in Emit, where a rate of 0 or less gives an interval of 0 that never uses up the
// accumulator. Time left over is kept: at 10000 per second a 1/60 s step is due about 166
// particles, spawns 100 and carries the rest on.
constexpr int kMaxSpawnsPerUpdate = 100;
// Gravity is given per metre; particles move in world units.
constexpr float kGravityUnitsPerMetre = 100.0f;
constexpr float kQuarterTurnRadians = 1.5707964f;
// Turbulence: spatial scale per world unit, time per second of speed, push per 60 Hz frame.
constexpr float kTurbulenceScalePerUnit = 0.01f;
constexpr double kTurbulenceTimeScale = 0.1;
constexpr float kTurbulenceFramesPerSecond = 60.0f;
constexpr double kRadiansPerDegree = 2.0 * std::numbers::pi / 360.0;

float Radians(float degrees)
{
    return static_cast<float>(static_cast<double>(degrees) * kRadiansPerDegree);
}

// Maps noise from [-1, 1] to [0, 1]. The turbulence code uses only differences of these values,
// where the shift cancels and the factor 0.5 remains.
float NoiseUnit(float x, float y, float z)
{
    return (SimplexNoise3D(x, y, z) + 1.0f) * 0.5f;
}

} // namespace

// The e at which emitter curves are sampled. Emit wraps the emitter time only for loop mode 0, so
// in other modes the result can pass 1.
float ParticleEffect::GetEmitterProgress() const
{
    return definition_->emitterLife > 0.0f ? emitterTime / definition_->emitterLife : 0.0f;
}

// Begins a new emission cycle: drops unspent spawn time, and draws a new budget and delay. Living
// particles and the emitter time are left alone, so the caller wraps the time itself.
void ParticleEffect::RestartEmitter(Random& random)
{
    const ParticleEffectDefinition& d = *definition_;
    spawnAccumulator = 0.0f;
    emittedCount = 0;
    std::int64_t budget = d.emitterCount;
    if (d.emitterCountRandom != 0) {
        // The upper half of r * 2 * spread, a uniform integer in [-spread, spread); taken as
        // (r * spread) >> 31 so that the product fits whatever the file says.
        const std::int64_t r = random.NextUInt();
        // With a spread of 5, r = 0 gives -5, r = 2^31 gives 0 and the largest 32-bit r gives 4.
        budget += ((r * d.emitterCountRandom) >> 31) - d.emitterCountRandom;
    }
    // Count plus spread can leave the 32-bit range. A budget of 0 or less is kept as it is and
    // makes CanEmit refuse the whole cycle.
    particleBudget = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        budget, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    spawnDelay = ParticleParameter::Sample(d.emitterSpawnDelay, 0.0f, 0.0f, random);
}

// Tells whether the budget and the emitter time allow another particle. A count and a spread that
// are both 0 mean no limit; the negated test also turns away a NaN life.
bool ParticleEffect::CanEmit() const
{
    const ParticleEffectDefinition& d = *definition_;
    if (!(d.emitterLife > 0.0f))
        return false;
    const bool unlimited = d.emitterCount == 0 && d.emitterCountRandom == 0;
    if (!unlimited && emittedCount >= particleBudget)
        return false;
    // Mode 1 goes on past the emitter's life without a restart. Mode 0 comes here with its time
    // already wrapped by Emit, and other modes stop once the life is reached.
    return emitterTime < d.emitterLife || d.emitterLoop == 1;
}

void ParticleEffect::Update(float dt)
{
    Random* random = GetGlobalRandom();
    QRN_ASSERT(random != nullptr, "particle effects draw from the global generator");
    if (random != nullptr)
        Update(dt, *random);
}

void ParticleEffect::Update(float dt, Random& random)
{
    // Written as a negation so that a NaN step is dropped too, before it can spread into ages and
    // positions.
    if (!(dt > 0.0f) || !IsEnabled())
        return;
    elapsedTime += dt;
    // Stopping halts emission only; particles already alive still move and age out below.
    if (!common_->stopped)
        Emit(dt, random);
    // Runs after Emit, so particles born in this update take their first step, of the full dt, at
    // once.
    IntegrateParticles(dt, random);
    for (const auto& child : children_) {
        // Handed down before the child updates, because its Emit subtracts the offset from new
        // spawn points and its Draw adds it back.
        child->offset_ = offset_;
        child->Update(dt, random);
    }
}

// Turns elapsed time into particles: the accumulator gathers seconds and each particle costs 1 /
// rate of them. Groups never emit themselves.
void ParticleEffect::Emit(float dt, Random& random)
{
    const ParticleEffectDefinition& d = *definition_;
    if (d.isGroup || !(d.emitterLife > 0.0f))
        return;
    // During the delay neither the accumulator nor the emitter time advances. The update that ends
    // the delay continues with its whole dt.
    if (spawnDelay > 0.0f) {
        spawnDelay -= dt;
        if (spawnDelay > 0.0f)
            return;
    }
    // The emission scale changes how fast particles fall due, not the emitter time: a scale of 2
    // doubles the output while curves over the emitter's life keep their pace.
    spawnAccumulator += common_->emissionScale * dt;
    emitterTime += dt;
    if (emitterTime > d.emitterLife && d.emitterLoop == 0) {
        // The remainder copes with a step longer than the life: time 2.3 with life 1 resumes at
        // 0.3. A delay drawn by the restart takes effect from the next update.
        emitterTime = std::fmod(emitterTime, d.emitterLife);
        RestartEmitter(random);
    }
    if (!CanEmit())
        return;
    const float flip = common_->flipped ? -1.0f : 1.0f;
    for (int round = 0; round < kMaxSpawnsPerUpdate; ++round) {
        const float e = GetEmitterProgress();
        // Sampled anew in each round, so a random spread varies the gap between particles. The
        // draw is spent even when the round then ends without a spawn.
        const float rate = ParticleParameter::Sample(d.emitterSpawnRate, e, 0.0f, random);
        const float interval = rate > 0.0f ? 1.0f / rate : 0.0f;
        // The budget is asked again each round because every spawn in this loop uses some of it.
        if (spawnAccumulator < interval || !CanEmit())
            return;
        // Relative particles start at the origin of the emitter's frame, since DrawParticles
        // applies position and rotation; others are stored in world units less the offset.
        const fpVector2 spawnPoint = d.particleRelativeToParent
                                         ? fpVector2{}
                                         : fpVector2{common_->position.x - offset_.x, common_->position.y - offset_.y};
        // The range is the full width of the cone, so 360 allows 180 degrees to either side.
        const float halfRange = ParticleParameter::Sample(d.emitterRange, e, 0.0f, random) * 0.5f;
        const float baseAngle = d.particleRelativeToParent ? 0.0f : common_->rotation;
        // Drawn even for a range of 0, so the sequence of random numbers does not depend on it.
        // Reordering the draws here would change every effect replayed from a given seed.
        const float u = random.NextFloat();
        const float direction = ParticleParameter::Sample(d.emitterDirection, e, 0.0f, random);
        const float spread = -halfRange + (halfRange - (-halfRange)) * u;
        // Direction 0 points up the screen (negative y).
        const float degrees = spread + direction - 90.0f;
        // With a range of 90, u = 0.75 and direction 0, the angle is 22.5 - 90 = -67.5 degrees.
        // Flipping negates it before the base angle is added, so up becomes down while the
        // emitter's rotation keeps its sense.
        const float angle = Radians(degrees) * flip + baseAngle;
        const float speed = ParticleParameter::Sample(d.emitterInitialSpeed, e, 0.0f, random);
        SpawnParticle(spawnPoint, {std::cos(angle) * speed, std::sin(angle) * speed}, baseAngle, random);
        ++emittedCount;
        // Subtracts instead of clearing, so the fraction of an interval left over counts towards
        // the next particle and the average rate holds at uneven frame times.
        spawnAccumulator -= interval;
    }
}

// Builds one particle from samples at the current emitter progress and age 0. Its data is split
// over three arrays that must stay parallel: one index means the same particle in each.
void ParticleEffect::SpawnParticle(const fpVector2& position, const fpVector2& velocity, float baseAngle,
                                   Random& random)
{
    const ParticleEffectDefinition& d = *definition_;
    const float e = GetEmitterProgress();
    const float flip = common_->flipped ? -1.0f : 1.0f;
    const float life = ParticleParameter::Sample(d.particleLife, e, 0.0f, random);
    const std::size_t n = particles_.size();
    std::size_t index = n;
    // Additive blending sums to the same result in any order, so those particles skip the search
    // and go to the end, as they do in sort mode 0.
    if (d.blendMode != ParticleBlendMode::Additive) {
        if (d.sortMode == 2) {
            index = 0;
            for (std::size_t i = 0; i < n; ++i) {
                if (particles_[i].age < life) {
                    index = i;
                    break;
                }
            }
        } else if (d.sortMode == 1) {
            for (std::size_t i = n; i-- > 0;) {
                if (particles_[i].age < life) {
                    index = i;
                    break;
                }
            }
        }
    }
    Particle particle;
    particle.x = position.x + ParticleParameter::Sample(d.emitterOffsetX, e, 0.0f, random);
    particle.y = position.y + ParticleParameter::Sample(d.emitterOffsetY, e, 0.0f, random);
    // The flip mirrors the sampled rotation but not the base angle. That angle is 0 for relative
    // particles, as DrawParticles turns them with the emitter.
    particle.angle = Radians(ParticleParameter::Sample(d.emitterInitialRotation, e, 0.0f, random)) * flip + baseAngle;
    particle.scale = ParticleParameter::Sample(d.emitterInitialScale, e, 0.0f, random);
    particle.age = 0.0f;
    ParticleMotion motion;
    motion.vx = velocity.x;
    motion.vy = velocity.y;
    motion.spin = Radians(ParticleParameter::Sample(d.emitterInitialRotationSpeed, e, 0.0f, random)) * flip;
    const auto at = static_cast<std::ptrdiff_t>(index);
    // The three inserts share one index; missing one would pair later particles with another's
    // speed or life. The turn cache of DrawParticles needs no insert, since it checks the angle
    // itself.
    particles_.insert(particles_.begin() + at, particle);
    motions_.insert(motions_.begin() + at, motion);
    lifetimes_.insert(lifetimes_.begin() + at, life);
}

// Removes one entry from all three arrays, keeping the order only where the sort mode gives it
// meaning. Either way the slot then holds a particle from a higher index, or none if the last was
// removed.
void ParticleEffect::RemoveParticle(std::size_t index)
{
    QRN_ASSERT(index < particles_.size(), "removing a particle that does not exist");
    const ParticleEffectDefinition& d = *definition_;
    if (d.blendMode != ParticleBlendMode::Additive && d.sortMode != 0) {
        const auto at = static_cast<std::ptrdiff_t>(index);
        particles_.erase(particles_.begin() + at);
        motions_.erase(motions_.begin() + at);
        lifetimes_.erase(lifetimes_.begin() + at);
        return;
    }
    // Fills the gap with the last particle at constant cost, where erasing would shift the rest.
    // For the last index it copies onto itself, which is harmless.
    particles_[index] = particles_.back();
    motions_[index] = motions_.back();
    lifetimes_[index] = lifetimes_.back();
    particles_.pop_back();
    motions_.pop_back();
    lifetimes_.pop_back();
}

namespace {

// A parameter without spread or curves, folded to its value so the loop below keeps it in a
// register and drops the age it would be sampled at.
struct ConstantSample
{
    // Ignores spread and curves, so it is right only for parameters that pass IsConstant;
    // HasConstantMotion makes sure of that.
    explicit ConstantSample(const ParticleParameter& parameter) : value(parameter.value) {}
    float operator()(float, float, Random&) const { return value; }
    float value;
};

// The per-particle settings of one node, sampled through S.
template <class S>
struct MotionSamplers
{
    // With ParticleSampler as S the members refer to the definition's parameters, so the
    // definition must outlive this object.
    explicit MotionSamplers(const ParticleEffectDefinition& d)
        : accelerationX(d.particleAccelerationX), accelerationY(d.particleAccelerationY),
          gravityScale(d.particleGravityScale), airResistance(d.particleAirResistance), turn(d.particleTurn),
          turbulenceStrength(d.particleTurbulenceStrength), turbulenceScale(d.particleTurbulenceScale),
          turbulenceSpeed(d.particleTurbulenceSpeed), angularAcceleration(d.particleAccelerationAngular)
    {}
    S accelerationX;
    S accelerationY;
    S gravityScale;
    S airResistance;
    S turn;
    S turbulenceStrength;
    S turbulenceScale;
    S turbulenceSpeed;
    S angularAcceleration;
};

// Must test each parameter held by MotionSamplers. One left out would lose its spread and curves
// whenever the others are constant.
bool HasConstantMotion(const ParticleEffectDefinition& d)
{
    return d.particleAccelerationX.IsConstant() && d.particleAccelerationY.IsConstant() &&
           d.particleGravityScale.IsConstant() && d.particleAirResistance.IsConstant() && d.particleTurn.IsConstant() &&
           d.particleTurbulenceStrength.IsConstant() && d.particleTurbulenceScale.IsConstant() &&
           d.particleTurbulenceSpeed.IsConstant() && d.particleAccelerationAngular.IsConstant();
}

} // namespace

void ParticleEffect::IntegrateParticles(float dt, Random& random)
{
    // Constant settings draw nothing, so both forms take the same random draws.
    if (HasConstantMotion(*definition_))
        IntegrateWith(MotionSamplers<ConstantSample>(*definition_), dt, random);
    else
        IntegrateWith(MotionSamplers<ParticleSampler>(*definition_), dt, random);
}

// Advances each particle by one step: acceleration and gravity, drag, turn and turbulence change
// the velocity in that order, then position, angle and age follow. A changed order gives other
// paths and other random draws.
template <class Samplers>
void ParticleEffect::IntegrateWith(const Samplers& s, float dt, Random& random)
{
    const ParticleEffectDefinition& d = *definition_;
    const ParticleCommon& common = *common_;
    const float flip = common.flipped ? -1.0f : 1.0f;
    const float e = GetEmitterProgress();
    // Copied out: the stores into the particle arrays could otherwise change them, for all the
    // compiler knows.
    const float gravityX = common.gravity.x;
    const float gravityY = common.gravity.y;
    const double elapsed = elapsedTime;
    const bool orient = d.particleOrientToVelocity;
    const bool infinite = d.particleInfinite;
    std::size_t count = particles_.size();
    Particle* particles = particles_.data();
    ParticleMotion* motions = motions_.data();
    const float* lifetimes = lifetimes_.data();
    std::size_t i = 0;
    while (i < count) {
        Particle& p = particles[i];
        ParticleMotion& m = motions[i];
        const float life = lifetimes[i];
        // A life of 0 or less would divide by itself.
        const float a = life > 0.0f ? p.age / life : 0.0f;
        const float ax = s.accelerationX(e, a, random);
        const float ay = s.accelerationY(e, a, random);
        const float g = s.gravityScale(e, a, random);
        const float vx = m.vx;
        const float vy = m.vy;
        // With gravity 9.8, scale 1, no extra acceleration and dt 0.02, the speed grows by 9.8 *
        // 100 * 0.02 = 19.6 units per second.
        float nvx = vx + dt * (gravityX * g * kGravityUnitsPerMetre + ax);
        float nvy = vy + dt * (gravityY * g * kGravityUnitsPerMetre + ay);
        const float drag = s.airResistance(e, a, random);
        // A speed of 100 with drag 2 and dt 0.01 loses 2. A negative drag speeds the particle up,
        // and the clamp limits that to doubling each axis per update.
        if (drag != 0.0f) {
            // Damping can stop an axis but never reverse it.
            const float dx = std::clamp(nvx * drag * dt, -std::fabs(nvx), std::fabs(nvx));
            const float dy = std::clamp(nvy * drag * dt, -std::fabs(nvy), std::fabs(nvy));
            nvx -= dx;
            nvy -= dy;
        }
        const float turn = s.turn(e, a, random);
        if (turn != 0.0f) {
            const float theta = Radians(turn) * flip;
            const float c = std::cos(theta);
            const float sn = std::sin(theta);
            // Both results need the unturned pair, so they go through temporaries; writing nvx
            // first would spoil the second line.
            const float tx = c * nvx - sn * nvy;
            const float ty = c * nvy + sn * nvx;
            nvx = tx;
            nvy = ty;
        }
        // At strength 0 the scale and speed are not sampled either, so their spreads draw nothing
        // from the generator.
        const float strength = s.turbulenceStrength(e, a, random);
        if (strength != 0.0f) {
            const float scale = s.turbulenceScale(e, a, random) * kTurbulenceScalePerUnit;
            const float speed = s.turbulenceSpeed(e, a, random);
            // Multiplied in double and narrowed at the end, which keeps small steps of a long
            // elapsed time from being rounded away early.
            const auto t = static_cast<float>(speed * kTurbulenceTimeScale * elapsed);
            const float sx = p.x * scale;
            const float sy = p.y * scale;
            const float na = NoiseUnit(sx - 1.0f, sy - 1.0f, t);
            const float nb = NoiseUnit(sx + 1.0f, sy - 1.0f, t);
            const float nc = NoiseUnit(sx - 1.0f, sy + 1.0f, t);
            const float nd = NoiseUnit(sx + 1.0f, sy + 1.0f, t);
            // Left samples minus right ones, and below upper minus lower: the particle is pushed
            // towards weaker noise, and not at all where the four are equal.
            nvx += ((nc + na) - (nd + nb)) * strength * dt * kTurbulenceFramesPerSecond;
            nvy += ((nb + na) - (nd + nc)) * strength * dt * kTurbulenceFramesPerSecond;
        }
        m.vx = nvx;
        m.vy = nvy;
        // Uses the mean of old and new velocity, which is exact for constant acceleration: from
        // rest to 10 in 0.1 s moves 0.5 units, not 1.
        p.x += (vx + nvx) * 0.5f * dt;
        p.y += (vy + nvy) * 0.5f * dt;
        if (orient) {
            // Puts angle 0 at upward flight, matching the emission direction: velocity (0, -1)
            // gives -90 + 90 = 0 degrees. Spin and angular acceleration are unused in this mode.
            p.angle = std::atan2(nvy, nvx) + kQuarterTurnRadians;
        } else {
            m.spin += Radians(s.angularAcceleration(e, a, random)) * flip * dt;
            p.angle += m.spin * dt;
        }
        p.age += dt;
        if (p.age >= life) {
            if (infinite) {
                // Keeps the overshoot, so age 1.02 with life 1 restarts at 0.02. Position and
                // velocity carry on unchanged.
                p.age -= life;
            } else {
                RemoveParticle(i);
                count = particles_.size();
                particles = particles_.data();
                motions = motions_.data();
                lifetimes = lifetimes_.data();
                // Leaves i where it is, because the removal has put a particle not yet advanced
                // into this slot; stepping on would skip it for this update. The count must be
                // read again, or the loop would run past the end.
                continue;
            }
        }
        ++i;
    }
}

} // namespace qrn
