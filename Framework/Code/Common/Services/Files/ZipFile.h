#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Services/Files/SharedBytes.h"

namespace qrn {

class ZipFile;
class ZipFileSource;

// Largest unpacked size of a ".z" file or an archive member.
inline constexpr std::uint32_t kMaxUnpackedSize = 280000000;
// Deflate never expands data more than this; a stated size beyond it is a lie.
inline constexpr std::uint64_t kMaxDeflateRatio = 1032;

// One archive member.
struct ZipEntry
{
    std::string name; // path inside the archive, as stored
    ZipFile* archive = nullptr;
    std::uint64_t localHeaderOffset = 0;
    std::int64_t dataOffset = -1; // known once mounted
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    bool deflated = false;
};

// One mounted archive: single disk, no archive comment, no encryption, stored
// or deflated members with 32-bit sizes. Anything else is refused whole.
class ZipFile
{
public:
    // Appends one record per member. Every member is checked here (method,
    // sizes, data inside the archive), so a mounted archive never reads
    // outside its bytes later. False refuses the archive.
    bool ReadCentralDirectory(std::vector<ZipEntry>& out, std::shared_ptr<ZipFileSource> source);

    // Computes the member's data offset from its local header when not known.
    static bool GetDataOffset(ZipFile& zip, ZipEntry& member);
    // Replaces out by the member's unpacked bytes.
    static bool ReadEntry(const ZipEntry& member, ZipFile& zip, SharedBytes& out);

    const std::shared_ptr<ZipFileSource>& source() const { return source_; }

private:
    std::shared_ptr<ZipFileSource> source_;
};

// One raw deflate stream that fills the destination exactly.
bool InflateRaw(std::uint8_t* destination, std::size_t destinationSize, const std::uint8_t* source,
                std::size_t sourceSize);

// A ".z" file: 4-byte little-endian unpacked size, then one zlib stream.
// On success out holds exactly that many bytes and outSize is set; on
// failure neither changes.
bool InflateZFile(SharedBytes& out, std::size_t& outSize, const std::uint8_t* bytes, std::size_t length);

} // namespace qrn
