/*
 * Computes a CRC-32 one byte per step, using a 256-entry table built at compile time.
 */
#include "Framework/Code/Common/Core/Crc32.h"

#include <array>

namespace qrn {

namespace {

constexpr std::array<std::uint32_t, 256> MakeTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

} // namespace

std::uint32_t Crc32(std::size_t length, const void* bytes)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    std::uint32_t crc = 0xFFFFFFFFu;
    // The low byte of crc XOR the input byte picks the table entry. With length 0 nothing is read
    // and the result is 0.
    for (std::size_t i = 0; i < length; ++i)
        crc = (crc >> 8) ^ kTable[(crc ^ p[i]) & 0xFF];
    return ~crc;
}

} // namespace qrn
