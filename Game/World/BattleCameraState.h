#pragma once
// What the battle camera keeps between steps, held by value in the World next to its Camera2D:
// the eased look point and its target, the user's hold on the view, the focus-distance filter,
// and the shake and recoil played on top.
#include <cstdint>

#include "Framework/Code/Common/Core/Easing.h"
#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

struct BattleCameraState
{
    // A running shake with at least `duration` left only grows to the strength; otherwise the
    // shake starts over with these values, so a duration of 0 stops it.
    void StartShake(float strength, float duration, EasingType easing);
    // A non-zero vector replaces a running recoil that has less time left.
    void StartRecoil(const fpVector2& vector, float duration, EasingType easing);

    // The eased point the view centres on, before shake, recoil and view offset.
    fpVector2 lookPoint;
    fpVector2 lookTarget;
    // A held drag's temporary offset.
    fpVector2 viewOffset;
    fpRect focusRect;
    // 0..1 weight of the look point's easing.
    float followFactor = 0.0f;
    bool userPanning = false;
    // The user has taken the camera: the automatic follow pauses.
    bool userControl = false;
    // Restart the focus-distance filter (an aim starts).
    bool resetSamples = false;
    float stableTime = 0.0f;
    float filteredDistance = 0.0f;
    float smoothedDistance = 0.0f;
    float sampleHold = 0.0f;
    float sampleTimer = 0.0f;
    float defaultZoom = 1.0f;
    // Seconds, seconds, world units.
    float shakeRemaining = 0.0f;
    float shakeDuration = 0.0f;
    float shakeStrength = 0.0f;
    std::int32_t shakeEasing = 0;
    float recoilRemaining = 0.0f;
    float recoilDuration = 0.0f;
    fpVector2 recoilVector;
    std::int32_t recoilEasing = 0;
};

} // namespace qrn
