/*
 * Starts the camera's shake and recoil by storing full and remaining time, strength or vector, and
 * easing, unless a running effect takes precedence.
 */
#include "Game/World/BattleCameraState.h"

#include <algorithm>

namespace qrn {

void BattleCameraState::StartShake(float strength, float duration, EasingType easing)
{
    // With 0.5 s left, a 0.3 s request can raise the strength but keeps the running time and
    // easing.
    if (duration != 0.0f && shakeRemaining >= duration) {
        shakeStrength = std::max(shakeStrength, strength);
        return;
    }
    shakeRemaining = duration;
    shakeDuration = duration;
    shakeStrength = strength;
    shakeEasing = static_cast<std::int32_t>(easing);
}

void BattleCameraState::StartRecoil(const fpVector2& vector, float duration, EasingType easing)
{
    if ((vector.x == 0.0f && vector.y == 0.0f) || recoilRemaining >= duration)
        return;
    recoilVector = vector;
    recoilRemaining = duration;
    recoilDuration = duration;
    recoilEasing = static_cast<std::int32_t>(easing);
}

} // namespace qrn
