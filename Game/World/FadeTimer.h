#pragma once
// The grace period of an object before it is removed: running flag, time left, duration and a kind
// byte; game objects and physical objects save it in one form.
#include <cstdint>

namespace qrn {

class OutputArchive;
class InputArchive;

struct FadeTimer
{
    bool running = false;
    float timeLeft = 0.8f;
    float duration = 0.8f;
    std::uint8_t kind = 0;

    // Sets duration and time left, starts, then adds delay to the time left.
    void Start(float time, float delay);

    void Write(OutputArchive& archive) const;
    void Read(InputArchive& archive);
    // The oldest saves hold the timer as 16 bytes as it lay in memory: running flag in byte 0,
    // time left in 4-7, duration in 8-11, kind in byte 12. Decoded field by field so that any
    // flag byte is a valid bool.
    void ReadRawForm(InputArchive& archive);
};

} // namespace qrn
