#pragma once
// The tactics camera's state, held by value in the World; the camera controller gives the
// working values their meaning.
#include <array>

#include "Framework/Code/Common/Core/Easing.h"
#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

struct CameraShake
{
    float secondsLeft = 0.0f;
    float durationSeconds = 0.0f;
    float amplitudeUnits = 0.0f;
    EasingType easing = static_cast<EasingType>(0);
};

// A short push of the view, played by the camera controller.
struct CameraKick
{
    float secondsLeft = 0.0f;
    float durationSeconds = 0.0f;
    fpVector2 offset;
    EasingType easing = static_cast<EasingType>(0);
};

struct CameraState
{
    float zoom = 1.0f;
    float targetZoom = 1.0f;
    fpVector2 position;
    fpVector2 targetPosition;
    CameraShake shake;
    CameraKick kick;
    fpRect visibleRect{0.0f, 0.0f, 0.0f, 0.0f};
    std::array<float, 4> workingValues{};
};

} // namespace qrn
