#pragma once
// Easing curves over t (normally 0..1) and the timed easing record of game objects.

#include <cstdint>
#include <string>

#include "Framework/Code/Common/Core/Vocabulary.h"

namespace qrn {

class OutputArchive;
class InputArchive;

// Stored as 32 bits, archived as one byte; the data names them as written here.
#define QRN_EASING_TYPE_WORDS(X)                                                                                       \
    X(Linear, 0, "Linear")                                                                                             \
    X(Quadratic, 1, "Quadratic")                                                                                       \
    X(SmoothQuadratic, 2, "SmoothQuadratic")                                                                           \
    X(Cubic, 3, "Cubic")                                                                                               \
    X(SmoothStep, 4, "SmoothStep")                                                                                     \
    X(InvLinear, 5, "InvLinear")                                                                                       \
    X(InvQuadratic, 6, "InvQuadratic")                                                                                 \
    X(InvSmoothQuadratic, 7, "InvSmoothQuadratic")                                                                     \
    X(InvCubic, 8, "InvCubic")                                                                                         \
    X(InvSmoothStep, 9, "InvSmoothStep")                                                                               \
    X(One, 10, "One")                                                                                                  \
    X(Zero, 11, "Zero")
QRN_VOCABULARY(EasingType, std::int32_t, QRN_EASING_TYPE_WORDS)

// Exact, case-sensitive names; anything else is Zero.
EasingType ParseEasingType(const std::string& text);
// kind must be 0..11; t is not clamped.
float EvaluateEasing(EasingType kind, float t);
// Below 0 gives 0, below 1 gives x, anything else (NaN too) gives 1.
float Clamp01(float x);

struct EaseTimer
{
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
