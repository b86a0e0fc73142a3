/*
 * Starts the countdown to an object's removal and moves it to and from saves. Read and ReadRawForm
 * fill the same four fields from two different layouts.
 */
#include "Game/World/FadeTimer.h"

#include <cstring>

#include "Framework/Code/Common/Core/Archive.h"

namespace qrn {

void FadeTimer::Start(float time, float delay)
{
    duration = time;
    timeLeft = time;
    running = true;
    // The delay extends the time left but not the duration: Start(2, 1) gives duration 2 and
    // timeLeft 3.
    timeLeft += delay;
}

void FadeTimer::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteBool(running);
    archive.WriteRaw4(timeLeft);
    archive.WriteRaw4(duration);
    archive.WriteByte(kind);
}

void FadeTimer::Read(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    running = archive.ReadBool();
    archive.ReadRaw4(timeLeft);
    archive.ReadRaw4(duration);
    kind = archive.ReadByte();
}

void FadeTimer::ReadRawForm(InputArchive& archive)
{
    std::uint8_t bytes[16];
    archive.ReadBytes(sizeof(bytes), bytes);
    running = bytes[0] != 0;
    // memcpy avoids reading a float through a byte pointer, which may be misaligned.
    std::memcpy(&timeLeft, bytes + 4, 4);
    std::memcpy(&duration, bytes + 8, 4);
    kind = bytes[12];
}

} // namespace qrn
