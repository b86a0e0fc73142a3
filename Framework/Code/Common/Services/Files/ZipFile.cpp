/*
 * Reads zip archives and ".z" files, checking stated sizes and offsets before relying on them.
 * ReadCentralDirectory comes first for an archive: it keeps the source, walks the directory and
 * has GetDataOffset locate each member. ReadEntry later fetches a member's packed bytes from that
 * source and inflates them when needed, changing neither the member nor the archive. Both inflate
 * functions accept a stream only when it yields exactly the stated number of bytes.
 */
#include "Framework/Code/Common/Services/Files/ZipFile.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "Framework/Code/Common/Services/Files/ZipFileSource.h"

namespace qrn {

namespace {

// Signatures are written as Le32 returns them: the file bytes 50 4B 05 06 give 0x06054B50.
constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kCentralRecordSize = 46;
// The fixed part and three 16-bit lengths (name, extra field, comment).
constexpr std::uint64_t kLargestCentralRecord = kCentralRecordSize + 3 * 0xFFFFull;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr unsigned kMaxVersionNeeded = 20;
constexpr unsigned kMethodStored = 0;
constexpr unsigned kMethodDeflated = 8;

// Built byte by byte, so neither the host's byte order nor alignment matters: bytes 34 12 give
// 0x1234.
std::uint16_t Le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Le32(const std::uint8_t* p)
{
    // The casts come before the shifts because a byte of 0x80 or more shifted by 24 would not fit
    // a signed int.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The largest size accepted is 279999999. A deflated member of 10 bytes may state up to 10320; a
// stored one must state equal sizes. The 64-bit parameters keep the product of a 32-bit size from
// overflowing.
bool SizesPlausible(std::uint64_t packed, std::uint64_t unpacked, bool deflated)
{
    if (unpacked >= kMaxUnpackedSize)
        return false;
    if (!deflated)
        return packed == unpacked;
    return unpacked <= packed * kMaxDeflateRatio;
}

} // namespace

bool ZipFile::ReadCentralDirectory(std::vector<ZipEntry>& out, std::shared_ptr<ZipFileSource> source)
{
    // Stored before anything is checked, since GetDataOffset reads through source_.
    source_ = std::move(source);
    ZipFileSource& src = *source_;
    if (!src.Open())
        return false;
    const std::uint64_t size = src.size();
    if (size < kEndRecordSize)
        return false;

    std::uint8_t end[kEndRecordSize];
    // The end record is expected in the last 22 bytes, with no search backwards: a 1000-byte
    // archive has it at 978. A trailing archive comment therefore fails the signature test.
    const std::uint64_t endOffset = size - kEndRecordSize;
    if (!src.ReadAt(endOffset, end, sizeof end))
        return false;
    if (Le32(end) != kEndSignature)
        return false;
    if (Le16(end + 4) != 0)
        return false;
    if (Le16(end + 6) > 1)
        return false;
    const std::uint32_t count = Le16(end + 8);
    // An archive without members is accepted and adds nothing.
    if (count == 0)
        return true;
    const std::uint64_t statedSize = Le32(end + 12);
    const std::uint64_t directoryOffset = Le32(end + 16);

    // The records lie between their offset and the end record, within the size
    // the end record states; a count that cannot fit there is refused before
    // anything is allocated. No more than count records of the largest size are
    // ever read, whatever the stated size.
    if (directoryOffset > endOffset || statedSize > endOffset - directoryOffset)
        return false;
    // Three members need at least 3 * 46 = 138 bytes.
    if (static_cast<std::uint64_t>(count) * kCentralRecordSize > statedSize)
        return false;
    // One record takes at most 46 + 196605 = 196651 bytes, so two members cap the read at 393302.
    const std::uint64_t directorySize = std::min(statedSize, count * kLargestCentralRecord);
    // A forged offset shows at the first signature, before the bulk read.
    std::uint8_t signature[4];
    if (!src.ReadAt(directoryOffset, signature, sizeof signature) || Le32(signature) != kCentralSignature)
        return false;
    SharedBytes directory;
    if (!src.Read(directoryOffset, directory, static_cast<std::size_t>(directorySize)))
        return false;

    // Records are appended to what the caller already has. A refusal further down leaves those
    // added so far in out, so the caller must discard them.
    out.reserve(out.size() + count);
    std::uint64_t position = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // position never passes directorySize, because each record's length is checked before it
        // is added; the subtraction cannot wrap.
        if (directorySize - position < kCentralRecordSize)
            return false;
        const std::uint8_t* record = directory.get() + position;
        if (Le32(record) != kCentralSignature)
            return false;
        if (Le16(record + 6) > kMaxVersionNeeded)
            return false;
        if (Le16(record + 8) & 1u)
            return false; // encrypted
        const unsigned method = Le16(record + 10);
        if (method != kMethodStored && method != kMethodDeflated)
            return false;
        const std::uint64_t nameLength = Le16(record + 28);
        // A 9-byte name and a 4-byte extra field make 46 + 13 = 59, so the next record starts 59
        // bytes on.
        const std::uint64_t recordLength = kCentralRecordSize + nameLength + Le16(record + 30) + Le16(record + 32);
        if (recordLength > directorySize - position)
            return false;

        ZipEntry entry;
        entry.name.assign(reinterpret_cast<const char*>(record + kCentralRecordSize),
                          static_cast<std::size_t>(nameLength));
        // A plain pointer: this object must stay at its address for as long as its entries are
        // used.
        entry.archive = this;
        entry.localHeaderOffset = Le32(record + 42);
        entry.compressedSize = Le32(record + 20);
        entry.uncompressedSize = Le32(record + 24);
        entry.deflated = method == kMethodDeflated;
        if (!SizesPlausible(entry.compressedSize, entry.uncompressedSize, entry.deflated))
            return false;
        // Costs one small read per member now, and spares ReadEntry from locating it later.
        if (!GetDataOffset(*this, entry))
            return false;
        out.push_back(std::move(entry));
        position += recordLength;
    }
    return true;
}

bool ZipFile::GetDataOffset(ZipFile& zip, ZipEntry& member)
{
    if (member.dataOffset >= 0)
        return true;
    ZipFileSource& src = *zip.source_;
    std::uint8_t header[kLocalHeaderSize];
    if (!src.ReadAt(member.localHeaderOffset, header, sizeof header))
        return false;
    // The lengths come from the local header, whose extra field may differ from the one in the
    // directory. A header at 100 with an 8-byte name and a 4-byte extra field puts the data at 100
    // + 30 + 12 = 142.
    const std::uint64_t dataOffset =
        member.localHeaderOffset + kLocalHeaderSize + Le16(header + 26) + Le16(header + 28);
    // The member's bytes must lie inside the archive.
    if (dataOffset > src.size() || member.compressedSize > src.size() - dataOffset)
        return false;
    member.dataOffset = static_cast<std::int64_t>(dataOffset);
    return true;
}

bool ZipFile::ReadEntry(const ZipEntry& member, ZipFile& zip, SharedBytes& out)
{
    // Repeated for records that did not come from ReadCentralDirectory, before memory is allocated
    // for them.
    if (!SizesPlausible(member.compressedSize, member.uncompressedSize, member.deflated))
        return false;
    std::int64_t dataOffset = member.dataOffset;
    if (dataOffset < 0) {
        // Mounted members always know it; a record made elsewhere is located
        // on a copy, so shared records are never written while threads read.
        ZipEntry located = member;
        if (!GetDataOffset(zip, located))
            return false;
        dataOffset = located.dataOffset;
    }
    SharedBytes packed;
    if (!zip.source_->Read(static_cast<std::uint64_t>(dataOffset), packed, member.compressedSize))
        return false;
    // A stored member needs no second buffer; the array just read becomes the result.
    if (!member.deflated) {
        out = std::move(packed);
        return true;
    }
    // Left uninitialised, which is fine because it reaches the caller only after InflateRaw has
    // filled all of it.
    SharedBytes unpacked = std::make_shared_for_overwrite<std::uint8_t[]>(member.uncompressedSize);
    if (!InflateRaw(unpacked.get(), member.uncompressedSize, packed.get(), member.compressedSize))
        return false;
    out = std::move(unpacked);
    return true;
}

bool InflateRaw(std::uint8_t* destination, std::size_t destinationSize, const std::uint8_t* source,
                std::size_t sourceSize)
{
    // zlib counts its input and output space in unsigned int, so larger sizes would be cut by the
    // casts below.
    if (destinationSize > UINT_MAX || sourceSize > UINT_MAX)
        return false;
    std::uint8_t spare = 0; // zlib wants an output pointer even for nothing
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    // Negative window bits select raw deflate, the form zip members use, with no zlib header or
    // checksum.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(source != nullptr ? source : &spare);
    stream.avail_in = static_cast<uInt>(sourceSize);
    stream.next_out = destination != nullptr ? destination : &spare;
    stream.avail_out = static_cast<uInt>(destinationSize);
    // One call is enough, as the whole input and all output space are supplied. A truncated
    // stream, or one with more data than fits, does not reach Z_STREAM_END; one that ends early
    // fails the total_out test.
    const int result = inflate(&stream, Z_NO_FLUSH);
    const bool ok = result == Z_STREAM_END && stream.total_out == destinationSize;
    inflateEnd(&stream);
    return ok;
}

bool InflateZFile(SharedBytes& out, std::size_t& outSize, const std::uint8_t* bytes, std::size_t length)
{
    // Makes the size field readable and keeps length - 4 from wrapping.
    if (length < 9)
        return false;
    // The bytes E8 03 00 00 state 1000 unpacked bytes.
    const std::uint32_t size = Le32(bytes);
    if (size >= kMaxUnpackedSize)
        return false;
    const std::uint64_t packed = length - 4;
    if (size > packed * kMaxDeflateRatio)
        return false;
    SharedBytes unpacked = std::make_shared_for_overwrite<std::uint8_t[]>(size);
    std::uint8_t spare = 0;
    // Goes in as the room available and comes back as the bytes written, so a stream that is too
    // short returns Z_OK but fails the comparison below.
    uLongf produced = size;
    const int result = uncompress(size > 0 ? unpacked.get() : &spare, &produced, bytes + 4, packed);
    if (result != Z_OK || produced != size)
        return false;
    out = std::move(unpacked);
    outSize = size;
    return true;
}

} // namespace qrn
