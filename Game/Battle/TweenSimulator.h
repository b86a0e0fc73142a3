#pragma once
// Times the flash and shake of hit objects. Both lists live in the World (`hitFlashes`,
// `hitShakes`) so their readers need not reach this member.
#include "Game/World/Entity.h"

namespace qrn {

class Simulator;
class World;
struct HitFlash;
struct HitShake;

class TweenSimulator
{
public:
    TweenSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    TweenSimulator(const TweenSimulator&) = delete;
    TweenSimulator& operator=(const TweenSimulator&) = delete;

    // Counts flashes and shakes down, draws each running shake's offset and drops expired entries.
    void Update(float dt);
    // Starts a shake unless a stronger one runs (compared at its current strength).
    void RequestShake(Entity::ID id, float amplitude, float duration)
    {
        RequestShake(*world_, id, amplitude, duration);
    }
    // The entity's flash entry, appended with 0 s when missing; the caller sets its times.
    HitFlash& RequestFlash(Entity::ID id) { return RequestFlash(*world_, id); }

    // The same on a World, for callers without the battle's members.
    static void RequestShake(World& world, Entity::ID id, float amplitude, float duration);
    static HitFlash& RequestFlash(World& world, Entity::ID id);
    // The shake's strength factor now: its easing at timeLeft / duration, 0 for an unknown easing.
    static float GetShakeStrength(const HitShake& shake);

private:
    [[maybe_unused]] Simulator* simulator_;
    World* world_;
};

} // namespace qrn
