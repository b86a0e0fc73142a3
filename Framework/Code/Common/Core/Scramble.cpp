/*
 * Derives a seed from a file's name and XORs the file's bytes with a generator started from it.
 * Folders do not enter the seed, so a moved file still descrambles, while a renamed one gets a
 * different keystream.
 */
#include "Framework/Code/Common/Core/Scramble.h"

#include "Framework/Code/Common/Core/Crc32.h"
#include "Framework/Code/Common/Core/Path.h"

namespace qrn {

std::uint32_t ScrambleSeed(std::string_view path)
{
    const const_string_range name =
        GetFileName(const_string_range(path.data(), static_cast<std::uint32_t>(path.size())));
    return Crc32(name.length(), name.data()) ^ kScrambleConstant;
}

void ApplyKeystream(std::uint32_t seed, void* bytes, std::size_t count)
{
    auto* p = static_cast<unsigned char*>(bytes);
    std::uint32_t state = seed;
    for (std::size_t i = 0; i < count; ++i) {
        // Stepped before use, so the first byte is mixed with the state after the seed, not the
        // seed itself.
        state = kScrambleMultiplier * (state & 0xFFFFu) + (state >> 16);
        p[i] ^= static_cast<unsigned char>(state & 0xFFu);
    }
}

void ScrambleFileBytes(std::string_view path, void* bytes, std::size_t count)
{
    ApplyKeystream(ScrambleSeed(path), bytes, count);
}

} // namespace qrn
