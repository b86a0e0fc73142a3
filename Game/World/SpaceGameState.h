#pragma once
// The space map's camera move, saved ahead of the space world in the space map's section.
#include <cstdint>

#include "Framework/Code/Common/Core/Easing.h"
#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class OutputArchive;
class InputArchive;

struct SpaceGameState
{
    bool active = false;
    bool started = false;
    fpVector2 startPoint;
    fpVector2 targetPoint;
    float elapsed = 0.0f;
    float duration = 0.0f;
    float speed = 0.0f;
    float holdTime = 0.0f;
    // Kept as read; evaluating an easing out of range is guarded where it is used (EaseTimer).
    EasingType easing = EasingType::Linear;

    void Write(OutputArchive& archive) const;
    void Read(InputArchive& archive);
};

} // namespace qrn
