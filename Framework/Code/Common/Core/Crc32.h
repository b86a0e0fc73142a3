#pragma once

#include <cstddef>
#include <cstdint>

namespace qrn {

// CRC-32 of ISO-HDLC / zlib (reflected 0xEDB88320, start 0xFFFFFFFF, final complement).
std::uint32_t Crc32(std::size_t length, const void* bytes);

} // namespace qrn
