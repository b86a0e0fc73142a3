#include "Framework/Code/Common/Core/Scramble.h"

#include <zlib.h>

namespace qrn {

std::uint32_t ScrambleSeed(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // zlib's crc32 is the standard CRC-32; feed it in chunks so a huge name
    // cannot overflow its 32-bit length.
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto* p = reinterpret_cast<const Bytef*>(name.data());
    std::size_t left = name.size();
    while (left > 0) {
        const uInt chunk = left > 0x40000000u ? 0x40000000u : static_cast<uInt>(left);
        crc = crc32(crc, p, chunk);
        p += chunk;
        left -= chunk;
    }
    return static_cast<std::uint32_t>(crc) ^ kScrambleConstant;
}

void ApplyKeystream(std::uint32_t seed, void* bytes, std::size_t count)
{
    auto* p = static_cast<unsigned char*>(bytes);
    std::uint32_t state = seed;
    for (std::size_t i = 0; i < count; ++i) {
        state = kScrambleMultiplier * (state & 0xFFFFu) + (state >> 16);
        p[i] ^= static_cast<unsigned char>(state & 0xFFu);
    }
}

void ScrambleFileBytes(std::string_view path, void* bytes, std::size_t count)
{
    ApplyKeystream(ScrambleSeed(path), bytes, count);
}

}  // namespace qrn
