#include "Tools/Packer/Lib/ZFileWriter.h"

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "Framework/Code/Common/Engine/Files/ZipFile.h"

namespace qrn {
namespace Packer {

std::vector<std::uint8_t> PackZFile(const std::uint8_t* data, std::size_t size) {
  if (size >= kMaxUnpackedSize) throw std::runtime_error("file too large for a .z file");
  uLongf packedSize = compressBound(static_cast<uLong>(size));
  std::vector<std::uint8_t> out(4 + packedSize);
  const std::uint8_t empty = 0;
  if (compress2(out.data() + 4, &packedSize, size > 0 ? data : &empty, static_cast<uLong>(size),
                Z_BEST_COMPRESSION) != Z_OK) {
    throw std::runtime_error("zlib could not pack the data");
  }
  out.resize(4 + packedSize);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(size >> (8 * i));
  return out;
}

void WriteZFile(const std::string& inPath, const std::string& outPath) {
  const std::vector<std::uint8_t> data = ReadBinaryFile(inPath);
  WriteBinaryFile(outPath, PackZFile(data.data(), data.size()));
}

std::vector<std::uint8_t> ReadBinaryFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + path);
  return bytes;
}

void WriteBinaryFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot create " + path);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace Packer
}  // namespace qrn
