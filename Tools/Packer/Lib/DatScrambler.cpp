/*
 * Loads the whole file, runs ScrambleFileBytes over it in place under the given name or else the
 * input path, and writes out equally many bytes.
 */
#include "Tools/Packer/Lib/DatScrambler.h"

#include <vector>

#include "Framework/Code/Common/Core/Scramble.h"
#include "Tools/Packer/Lib/ZFileWriter.h"

namespace qrn {
namespace Packer {

void ScrambleDatFile(const std::string& inPath, const std::string& outPath, const std::string& name)
{
    std::vector<std::uint8_t> bytes = ReadBinaryFile(inPath);
    ScrambleFileBytes(name.empty() ? inPath : name, bytes.data(), bytes.size());
    WriteBinaryFile(outPath, bytes);
}

} // namespace Packer
} // namespace qrn
