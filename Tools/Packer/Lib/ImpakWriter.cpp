/*
 * Builds a ZIP archive in memory. Each added member goes through Append, which writes its local
 * header and data to body_ and remembers its sizes, checksum and offset in members_. Finish copies
 * the body and adds the central directory, made from those records, and the end record. PackFolder
 * drives this for a folder tree, and WriteImpak saves the result.
 */
#include "Tools/Packer/Lib/ImpakWriter.h"

#include <zlib.h>

#include <cstring>
#include <limits>
#include <stdexcept>

#include "Framework/Code/Common/Services/Files/ZipFile.h"
#include "Framework/Code/Common/Services/Platform/FileSystem.h"
#include "Tools/Packer/Lib/ZFileWriter.h"

namespace qrn {
namespace Packer {

namespace {

constexpr std::uint16_t kVersion = 20;
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;
// 1980-01-01 00:00: fixed, so the same input always gives the same archive.
constexpr std::uint16_t kDosTime = 0;
// Year 0 (1980), month 1, day 1, packed as (1 << 5) | 1; a plain 0 would name month 0 and day 0.
constexpr std::uint16_t kDosDate = 0x21;
// Held in 64 bits so that sums compared with it do not wrap at 32.
constexpr std::uint64_t kMaxOffset = std::numeric_limits<std::uint32_t>::max();

// Low byte first, as ZIP wants: 0x0102 becomes 02 01. Bits above 16 are dropped, so callers check
// ranges beforehand.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFFu);
    Put16(out, value >> 16);
}

void PutName(std::vector<std::uint8_t>& out, const std::string& name)
{
    out.insert(out.end(), name.begin(), name.end());
}

// crc32_z takes a size_t length, where crc32 takes a 32-bit one; the inner call yields the
// starting value.
std::uint32_t Crc(const std::uint8_t* data, std::size_t size)
{
    return static_cast<std::uint32_t>(crc32_z(crc32(0L, Z_NULL, 0), data, size));
}

} // namespace

std::vector<std::uint8_t> DeflateRaw(const std::uint8_t* data, std::size_t size)
{
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    // Negative window bits give a bare deflate stream without zlib's header and checksum, the form
    // a ZIP member holds.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("zlib could not start deflating");
    }
    // deflateBound covers the worst case, so a single deflate call with Z_FINISH can complete the
    // stream.
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(size)));
    // An empty vector's data() may be null; next_in then points at this spare byte, which is not
    // read as avail_in is 0.
    const std::uint8_t empty = 0;
    stream.next_in = const_cast<Bytef*>(size > 0 ? data : &empty);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const std::size_t produced = stream.total_out;
    deflateEnd(&stream);
    // Tested after deflateEnd, so the stream is released on failure too.
    if (result != Z_STREAM_END)
        throw std::runtime_error("zlib could not deflate the data");
    out.resize(produced);
    return out;
}

// The checksum and uncompressed size describe the original bytes under both methods. Deflate is
// kept even when its output is larger than the input.
void ImpakWriter::AddMember(const std::string& name, const std::uint8_t* data, std::size_t size, bool deflate)
{
    if (size >= kMaxUnpackedSize)
        throw std::runtime_error("member too large: " + name);
    Member member;
    member.name = name;
    member.crc = Crc(data, size);
    member.uncompressedSize = static_cast<std::uint32_t>(size);
    if (!deflate) {
        member.method = kMethodStored;
        member.compressedSize = member.uncompressedSize;
        Append(std::move(member), data, size);
        return;
    }
    const std::vector<std::uint8_t> packed = DeflateRaw(data, size);
    member.method = kMethodDeflated;
    member.compressedSize = static_cast<std::uint32_t>(packed.size());
    Append(std::move(member), packed.data(), packed.size());
}

void ImpakWriter::AddFolder(const std::string& name)
{
    Member member;
    // "img" becomes "img/", the slash being what marks a folder in ZIP. An empty name stays empty
    // for Append to refuse.
    member.name = name.empty() || name.back() == '/' ? name : name + "/";
    Append(std::move(member), nullptr, 0);
}

// The limits are tested before the first byte is written, so a refused member leaves the archive
// as it was.
void ImpakWriter::Append(Member member, const std::uint8_t* data, std::size_t size)
{
    if (member.name.empty() || member.name.size() > 0xFFFF)
        throw std::runtime_error("bad member name");
    // The end record holds the member count in 16 bits.
    if (members_.size() >= 0xFFFF)
        throw std::runtime_error("too many members for one archive");
    // 30 is the fixed part of a local header: the signature, five 16-bit fields, three 32-bit ones
    // and two 16-bit lengths.
    if (body_.size() + 30 + member.name.size() + size > kMaxOffset)
        throw std::runtime_error("archive too large");
    // Taken before the header is written, since the directory must point at the header's first
    // byte.
    member.localHeaderOffset = static_cast<std::uint32_t>(body_.size());
    Put32(body_, 0x04034B50);
    Put16(body_, kVersion);
    Put16(body_, 0); // flags
    Put16(body_, member.method);
    Put16(body_, kDosTime);
    Put16(body_, kDosDate);
    Put32(body_, member.crc);
    Put32(body_, member.compressedSize);
    Put32(body_, member.uncompressedSize);
    Put16(body_, static_cast<std::uint32_t>(member.name.size()));
    Put16(body_, 0); // extra field
    PutName(body_, member.name);
    if (size > 0)
        body_.insert(body_.end(), data, data + size);
    members_.push_back(std::move(member));
}

// Works on a copy, so more members can be added afterwards and Finish called again.
std::vector<std::uint8_t> ImpakWriter::Finish() const
{
    std::vector<std::uint8_t> out = body_;
    const std::uint64_t directoryOffset = out.size();
    for (const Member& member : members_) {
        Put32(out, 0x02014B50);
        Put16(out, kVersion); // made by
        Put16(out, kVersion); // needed
        Put16(out, 0);
        Put16(out, member.method);
        Put16(out, kDosTime);
        Put16(out, kDosDate);
        Put32(out, member.crc);
        Put32(out, member.compressedSize);
        Put32(out, member.uncompressedSize);
        Put16(out, static_cast<std::uint32_t>(member.name.size()));
        Put16(out, 0); // extra field
        Put16(out, 0); // comment
        Put16(out, 0); // disk
        Put16(out, 0); // internal attributes
        // 0x10 is the DOS folder attribute. back() is valid because Append admits no empty name.
        Put32(out, member.name.back() == '/' ? 0x10 : 0);
        Put32(out, member.localHeaderOffset);
        PutName(out, member.name);
    }
    const std::uint64_t directorySize = out.size() - directoryOffset;
    // Append limited only the body; the directory can still push the total past 32 bits, and the
    // two casts below rely on this test.
    if (out.size() > kMaxOffset)
        throw std::runtime_error("archive too large");
    Put32(out, 0x06054B50);
    Put16(out, 0);
    Put16(out, 0);
    // Members on this disk, then members in all: the same number, as there is one disk.
    Put16(out, static_cast<std::uint32_t>(members_.size()));
    Put16(out, static_cast<std::uint32_t>(members_.size()));
    Put32(out, static_cast<std::uint32_t>(directorySize));
    Put32(out, static_cast<std::uint32_t>(directoryOffset));
    Put16(out, 0); // no archive comment
    return out;
}

// Member order is the order ListFolderRecursive gives. Only files are added, without folder
// records, so an empty folder leaves no trace.
std::vector<std::uint8_t> PackFolder(const std::string& rootDir, bool store)
{
    if (!FileSystem::IsFolder(rootDir))
        throw std::runtime_error("not a folder: " + rootDir);
    std::vector<std::string> paths;
    FileSystem::ListFolderRecursive(rootDir, std::string(), paths);
    ImpakWriter writer;
    for (const std::string& path : paths) {
        const std::vector<std::uint8_t> data = ReadBinaryFile(rootDir + "/" + path);
        writer.AddMember(path, data.data(), data.size(), !store);
    }
    return writer.Finish();
}

// The archive is complete before the output is written, so a packing error leaves outPath
// untouched.
void WriteImpak(const std::string& outPath, const std::string& rootDir, bool store)
{
    WriteBinaryFile(outPath, PackFolder(rootDir, store));
}

} // namespace Packer
} // namespace qrn
