#include "Framework/Code/Common/Audio/OggFile.h"
#include "Framework/Code/Common/Audio/WavFile.h"
#include "fuzz/Targets/FuzzEnvironment.h"
#include "fuzz/Targets/FuzzTargets.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace qrn::fuzz {

namespace {

// The sound player reads a sample whole; the music driver streams blocks, looping.
constexpr std::uint32_t kStreamBlock = 4096;
// Enough to cross the end of a short sound a few times, little enough for a fast input.
constexpr std::uint32_t kLoopBytes = 1 << 18;

void Check(bool condition, const char* text)
{
    if (!condition)
        throw std::logic_error(text);
}

template <class File>
FuzzOutcome ReadSoundFile(const std::uint8_t* data, std::size_t size)
{
    File file;
    if (!file.OpenFromBytes("fuzz", ExactCopy(data, size), size))
        return FuzzOutcome::Refused;
    const std::int32_t frame = file.GetBlockAlignment();
    Check(frame == file.GetChannels() * file.GetBytesPerSample() && frame > 0, "a frame is not channels x bytes");
    Check(file.GetDataSize() > 0 && file.GetDataSize() < 0x40000000, "a data size out of range opened");

    // Whole, without loop: never more than the data size, whole frames only.
    auto whole = std::make_shared<std::vector<std::uint8_t>>();
    const std::int32_t got = file.Read(static_cast<std::uint32_t>(file.GetDataSize()), false, whole);
    Check(got >= 0 && got <= file.GetDataSize() && got % frame == 0, "a whole read gave a part frame or too much");
    // A decoding error ends a read early; the next read may go on past the damage. Only a read
    // that reached the end must leave nothing.
    if (got == file.GetDataSize())
        Check(file.Read(kStreamBlock, false, whole) == 0, "a read past the end gave bytes");

    // Streamed in one reused block, looping.
    file.Rewind();
    auto block = std::make_shared<std::vector<std::uint8_t>>();
    std::uint32_t streamed = 0;
    while (streamed < kLoopBytes) {
        const std::int32_t n = file.Read(kStreamBlock, true, block);
        Check(n >= 0 && n % frame == 0 && std::uint32_t(n) <= kStreamBlock, "a streamed block is out of shape");
        Check(block->size() == kStreamBlock, "a streamed block was reallocated");
        if (n == 0)
            break;
        streamed += static_cast<std::uint32_t>(n);
    }
    file.Close();
    Check(!file.IsOpen() && file.GetName().empty(), "a closed file still holds its name");
    return FuzzOutcome::Accepted;
}

} // namespace

FuzzOutcome FuzzWav(const std::uint8_t* data, std::size_t size)
{
    return ReadSoundFile<WavFile>(data, size);
}

FuzzOutcome FuzzOgg(const std::uint8_t* data, std::size_t size)
{
    return ReadSoundFile<OggFile>(data, size);
}

} // namespace qrn::fuzz
