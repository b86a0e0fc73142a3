#pragma once

// Scrambled ".dat" definition files, keyed by the file's name without
// folders; the same keystream the definition loader removes.

#include <string>

namespace qrn {
namespace Packer {

// The keystream is its own inverse, so this both scrambles and descrambles.
// name defaults to inPath's; throws std::runtime_error.
void ScrambleDatFile(const std::string& inPath, const std::string& outPath, const std::string& name);

} // namespace Packer
} // namespace qrn
