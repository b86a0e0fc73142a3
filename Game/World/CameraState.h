#pragma once
// The battle camera's state, held by value in the World: the view transform the Game refreshes
// every step, then what the camera controller plays on top of it.
#include "Framework/Code/Common/Core/Easing.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/Camera2D.h"

namespace qrn {

struct CameraShake
{
    // A running shake with at least `seconds` left only grows to the strength; otherwise the shake
    // starts over with these values, so 0 s leaves none running.
    void Start(float seconds, float strength, EasingType easing)
    {
        if (seconds != 0.0f && shakeRemaining >= seconds) {
            shakeStrength = shakeStrength < strength ? strength : shakeStrength;
            return;
        }
        shakeRemaining = seconds;
        shakeDuration = seconds;
        shakeStrength = strength;
        shakeEasing = easing;
    }

    // Seconds.
    float shakeRemaining = 0.0f;
    float shakeDuration = 0.0f;
    // World units.
    float shakeStrength = 0.0f;
    EasingType shakeEasing = static_cast<EasingType>(0);
};

// A short push of the view, played by the camera controller.
struct CameraKick
{
    float secondsLeft = 0.0f;
    float durationSeconds = 0.0f;
    fpVector2 offset;
    EasingType easing = static_cast<EasingType>(0);
};

// Where the view looks (position, scale, the visible world rectangle) is the Camera2D part.
struct CameraState : Camera2D
{
    // The point the view eases towards.
    fpVector2 targetPosition;
    CameraShake shake;
    CameraKick kick;
};

} // namespace qrn
