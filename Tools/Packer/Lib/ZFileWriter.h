#pragma once

// Single packed ".z" files: 4-byte little-endian unpacked size, then one
// zlib stream, as the file layer unpacks them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qrn {
namespace Packer {

// Throws std::runtime_error when the data is too large for the format.
std::vector<std::uint8_t> PackZFile(const std::uint8_t* data, std::size_t size);

// Reads inPath, writes its ".z" form to outPath. Throws std::runtime_error.
void WriteZFile(const std::string& inPath, const std::string& outPath);

// Whole-file helpers shared by the packer's commands; throw std::runtime_error.
std::vector<std::uint8_t> ReadBinaryFile(const std::string& path);
void WriteBinaryFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace Packer
} // namespace qrn
