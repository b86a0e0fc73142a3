/*
 * Runs the short hit reactions of entities as countdown entries in two World lists, with requests
 * keeping one entry per entity in each. A request finds or appends an entry; Update later shortens
 * it by dt, works out a shake's offset and removes the entry once its time is up. The strength
 * function serves both sides: Update scales the offset with it, and a new request is weighed
 * against the running shake through it.
 */
#include "Game/Battle/TweenSimulator.h"

#include <cmath>
#include <numbers>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// The easings a shake may use; beyond them the shake has no strength.
constexpr std::int32_t kLastShakeEasing = ToNumber(EasingType::One);

// The reference points into the vector, so a later append can invalidate it; use it before another
// request is made.
HitShake& FindShake(World& world, Entity::ID id)
{
    for (HitShake& shake : world.hitShakes) {
        if (shake.entity == id)
            return shake;
    }
    HitShake added;
    added.entity = id;
    return world.hitShakes.emplace_back(added);
}

} // namespace

float TweenSimulator::GetShakeStrength(const HitShake& shake)
{
    const std::int32_t easing = ToNumber(shake.easing);
    if (easing < 0 || easing > kLastShakeEasing)
        return 0.0f;
    // Halfway through a 0.4 s shake the easing is evaluated at 0.2 / 0.4 = 0.5.
    return EvaluateEasing(shake.easing, shake.timeLeft / shake.duration);
}

void TweenSimulator::Update(float dt)
{
    std::erase_if(world_->hitFlashes, [dt](HitFlash& flash) {
        flash.timeLeft -= dt;
        return flash.timeLeft <= 0.0f;
    });
    Random* random = GetGlobalRandom();
    std::erase_if(world_->hitShakes, [dt, random](HitShake& shake) {
        shake.timeLeft -= dt;
        const float strength = GetShakeStrength(shake);
        const float turn = random != nullptr ? random->NextFloat() : 0.0f;
        // The random turn picks a direction on the full circle; without a generator the angle is 0
        // and the offset lies along +x.
        const float theta = 2.0f * std::numbers::pi_v<float> * turn;
        shake.offset = fpVector2(std::cos(theta), std::sin(theta)) * (shake.amplitude * strength);
        return shake.timeLeft <= 0.0f;
    });
}

void TweenSimulator::RequestShake(World& world, Entity::ID id, float amplitude, float duration)
{
    if (amplitude <= 0.0f || duration <= 0.0f)
        return;
    HitShake& shake = FindShake(world, id);
    // A shake of amplitude 10 at strength 0.3 counts as 3, so a request of 4 replaces it and one
    // of 3 is dropped.
    const float current = shake.amplitude * GetShakeStrength(shake);
    if (amplitude <= current)
        return;
    shake.timeLeft = duration;
    shake.duration = duration;
    shake.amplitude = amplitude;
    shake.easing = EasingType::Quadratic;
}

HitFlash& TweenSimulator::RequestFlash(World& world, Entity::ID id)
{
    for (HitFlash& flash : world.hitFlashes) {
        if (flash.entity == id)
            return flash;
    }
    return world.hitFlashes.emplace_back(HitFlash{id, 0.0f, 0.0f});
}

} // namespace qrn
