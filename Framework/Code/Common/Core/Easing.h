#pragma once
// Easing curves over t (normally 0..1) and the timed easing record of game objects.

#include <cstdint>
#include <string>

namespace qrn {

class OutputArchive;
class InputArchive;

// Stored as 32 bits, archived as one byte.
enum class EasingType : std::int32_t {
    Linear = 0,
    Quadratic = 1,
    SmoothQuadratic = 2,
    Cubic = 3,
    SmoothStep = 4,
    InvLinear = 5,
    InvQuadratic = 6,
    InvSmoothQuadratic = 7,
    InvCubic = 8,
    InvSmoothStep = 9,
    One = 10,
    Zero = 11,
};

// Exact, case-sensitive names; anything else is Zero.
EasingType ParseEasingType(const std::string& text);
// kind must be 0..11; t is not clamped.
float EvaluateEasing(EasingType kind, float t);
// Below 0 gives 0, below 1 gives x, anything else (NaN too) gives 1.
float Clamp01(float x);

struct EaseTimer {
    bool state = false; // kept for the owner; GetValue ignores it
    float elapsed = 0.0f;
    float duration = 0.0f;
    EasingType easing = EasingType::Linear;

    // 1 when the duration is not positive; 0 for an easing out of range.
    float GetValue() const;
    void Write(OutputArchive& archive) const;
    void Read(InputArchive& archive);
};

} // namespace qrn
