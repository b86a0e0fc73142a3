/*
 * Packs a file held in memory into a size prefix and a zlib stream, and turns failed file access
 * into exceptions. ReadBinaryFile loads the input, PackZFile builds the packed bytes, and
 * WriteBinaryFile stores them only after packing has succeeded.
 */
#include "Tools/Packer/Lib/ZFileWriter.h"

#include <zlib.h>

#include <stdexcept>

#include "Framework/Code/Common/Services/Files/ZipFile.h"
#include "Framework/Code/Common/Services/Platform/FileSystem.h"

namespace qrn {
namespace Packer {

std::vector<std::uint8_t> PackZFile(const std::uint8_t* data, std::size_t size)
{
    if (size >= kMaxUnpackedSize)
        throw std::runtime_error("file too large for a .z file");
    uLongf packedSize = compressBound(static_cast<uLong>(size));
    // The stream starts 4 bytes in, after the size prefix. compressBound gives the worst case, so
    // data that does not shrink still fits.
    std::vector<std::uint8_t> out(4 + packedSize);
    // An empty vector may hand over a null data pointer, so zlib gets a real address to read zero
    // bytes from.
    const std::uint8_t empty = 0;
    if (compress2(out.data() + 4, &packedSize, size > 0 ? data : &empty, static_cast<uLong>(size),
                  Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("zlib could not pack the data");
    }
    // compress2 has replaced packedSize with the length it used, so the spare tail is cut here.
    out.resize(4 + packedSize);
    // Lowest byte first: a size of 0x1234 is stored as 34 12 00 00.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(size >> (8 * i));
    return out;
}

void WriteZFile(const std::string& inPath, const std::string& outPath)
{
    const std::vector<std::uint8_t> data = ReadBinaryFile(inPath);
    WriteBinaryFile(outPath, PackZFile(data.data(), data.size()));
}

std::vector<std::uint8_t> ReadBinaryFile(const std::string& path)
{
    SharedBytes bytes;
    std::size_t size = 0;
    switch (FileSystem::ReadWholeFile(path, bytes, size)) {
    case FileSystem::ReadResult::OpenFailed:
        throw std::runtime_error("cannot open " + path);
    case FileSystem::ReadResult::ReadFailed:
        throw std::runtime_error("cannot read " + path);
    case FileSystem::ReadResult::Ok:
        break;
    }
    return std::vector<std::uint8_t>(bytes.get(), bytes.get() + size);
}

// Through the engine's safe write, so an interrupted pack never leaves a
// truncated file under the output name.
void WriteBinaryFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    if (!FileSystem::SafeWriteFile(path, bytes.data(), bytes.size(), false))
        throw std::runtime_error("cannot write " + path);
}

} // namespace Packer
} // namespace qrn
