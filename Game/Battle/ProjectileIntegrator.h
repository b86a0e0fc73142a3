#pragma once
// Fourth-order Runge-Kutta over a position and its velocity, and the shot's acceleration under
// gravity and air resistance with its speed held under the definition's maximum.
#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class Projectile;

template <typename T>
class IntegratorRK4
{
public:
    struct State
    {
        T position{};
        T velocity{};
    };

    virtual ~IntegratorRK4() = default;
    virtual T GetAcceleration(const State& state) const = 0;

    void Step(State& state, float dt) const
    {
        constexpr float kSixth = 0.16666667f;
        const T p1 = state.velocity;
        const T v1 = GetAcceleration(state);
        const State a{state.position + p1 * (dt * 0.5f), state.velocity + v1 * (dt * 0.5f)};
        const T p2 = a.velocity;
        const T v2 = GetAcceleration(a);
        const State b{state.position + p2 * (dt * 0.5f), state.velocity + v2 * (dt * 0.5f)};
        const T p3 = b.velocity;
        const T v3 = GetAcceleration(b);
        const State c{state.position + p3 * dt, state.velocity + v3 * dt};
        const T p4 = c.velocity;
        const T v4 = GetAcceleration(c);
        state.position = state.position + (p1 + p2 * 2.0f + p3 * 2.0f + p4) * (dt * kSixth);
        state.velocity = state.velocity + (v1 + v2 * 2.0f + v3 * 2.0f + v4) * (dt * kSixth);
    }
};

class ProjectileIntegrator final : public IntegratorRK4<fpVector2>
{
public:
    // Seconds of the probe over which the speed may not pass MaxSpeed.
    static constexpr float kProbeSeconds = 0.05f;

    ProjectileIntegrator(const Projectile& projectile, const fpVector2& gravity);
    fpVector2 GetAcceleration(const State& state) const override;

private:
    const Projectile* projectile_;
    fpVector2 gravity_;
};

// The vector scaled down to the length when it is longer.
fpVector2 LimitLength(const fpVector2& v, float maximum);

} // namespace qrn
