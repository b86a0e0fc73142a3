#pragma once
// The timing of one frame as the battle members receive it; the physics sub-steps copy it with their
// own dt and time.
namespace qrn {

struct FrameTime
{
    // Seconds, already clamped by the system update.
    float dt = 0.0f;
    // Absolute seconds of the frame.
    double time = 0.0;
    bool flag = false;
};

} // namespace qrn
