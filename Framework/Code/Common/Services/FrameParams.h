#pragma once

namespace qrn {

// Per-step parameters handed to every update of a step.
struct FrameParams
{
    float step = 0.0f;        // seconds, at most 0.1
    double runningTime = 0.0; // seconds since start
    bool switching = false;   // a state switch is in progress
};

} // namespace qrn
