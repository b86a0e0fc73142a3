/*
 * Maps easing names to curves, evaluates a curve at t, and turns an elapsed time into an eased
 * value. EaseTimer::GetValue clamps elapsed / duration to 0..1 before handing it to
 * EvaluateEasing, which does no clamping itself. Write and Read must keep the same field order.
 */
#include "Framework/Code/Common/Core/Easing.h"

#include "Framework/Code/Common/Core/Archive.h"

namespace qrn {

EasingType ParseEasingType(const std::string& text)
{
    return ParseWord<EasingType>(text, EasingType::Zero);
}

float EvaluateEasing(EasingType kind, float t)
{
    switch (kind) {
    case EasingType::Linear:
        return t;
    case EasingType::Quadratic:
        return t * t;
    case EasingType::SmoothQuadratic:
        // Rises fast and then flattens: t = 0.5 gives 1 - 0.25 = 0.75, where Quadratic gives 0.25.
        return 1.0f - (t - 1.0f) * (t - 1.0f);
    case EasingType::Cubic:
        return (t - 1.0f) * (t - 1.0f) * (t - 1.0f) + 1.0f;
    case EasingType::SmoothStep:
        return 3.0f * t * t - 2.0f * t * t * t;
    case EasingType::InvLinear:
        return 1.0f - t;
    case EasingType::InvQuadratic:
        return 1.0f - t * t;
    case EasingType::InvSmoothQuadratic:
        return (t - 1.0f) * (t - 1.0f);
    // Not the mirror of Cubic: 1 - t^3.
    case EasingType::InvCubic:
        return 1.0f - t * t * t;
    case EasingType::InvSmoothStep:
        return 1.0f - 3.0f * t * t + 2.0f * t * t * t;
    case EasingType::One:
        return 1.0f;
    case EasingType::Zero:
        return 0.0f;
    }
    return 0.0f;
}

float Clamp01(float x)
{
    if (x < 0.0f)
        return 0.0f;
    if (x < 1.0f)
        return x;
    return 1.0f;
}

float EaseTimer::GetValue() const
{
    // The negated comparison also catches a NaN duration, which duration <= 0 would let through to
    // the division.
    if (!(duration > 0.0f))
        return 1.0f;
    float t = elapsed / duration;
    if (t < 0.0f)
        t = 0.0f;
    if (t > 1.0f)
        t = 1.0f;
    const auto kind = static_cast<std::int32_t>(easing);
    if (kind < 0 || kind > 11)
        return 0.0f;
    return EvaluateEasing(easing, t);
}

void EaseTimer::Write(OutputArchive& archive) const
{
    // Format version, which Read consumes first through ReadVersion; the state byte, two raw
    // floats and easing byte follow.
    archive.WriteVarUInt(0);
    archive.WriteByte(state ? 1 : 0);
    archive.WriteRaw4(elapsed);
    archive.WriteRaw4(duration);
    archive.WriteByte(static_cast<std::uint8_t>(easing));
}

void EaseTimer::Read(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    state = archive.ReadBool();
    archive.ReadRaw4(elapsed);
    archive.ReadRaw4(duration);
    archive.ReadEnumByte(easing);
}

} // namespace qrn
