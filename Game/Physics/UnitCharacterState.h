#pragma once
// The procedural bone motion state a unit's character entry carries: foot planting, talking,
// blinking and the weapon's visibility.
#include <array>
#include <cstdint>

namespace qrn {

struct UnitCharacterState
{
    static constexpr std::uint32_t kFootPlantingEnabled = 0x1;
    static constexpr std::uint32_t kWeaponHidden = 0x2;

    // Minus the y of "Foot.R" in the first frame of "Idle": the ankle's height above the origin.
    float restFootLift = 0.0f;
    float restLeftFootX = 0.0f;
    float restRightFootX = 0.0f;
    float footPlantWeight = 0.0f;
    float talkWeight = 0.0f;
    // Seconds to the next blink.
    float blinkTimer = 0.0f;
    std::int32_t rightEyePart = -1;
    std::int32_t leftEyePart = -1;
    std::uint32_t flags = 0;
};

// The bones foot planting moves, right foot first.
inline constexpr std::array<const char*, 2> FootBoneNames{"Foot.R", "Foot.L"};
// The seconds between blinks lie in this range.
inline constexpr float kBlinkIntervalMin = 3.0f;
inline constexpr float kBlinkIntervalMax = 12.0f;

} // namespace qrn
