/*
 * Looks up the known chunk kinds and reads chunk headers, checking each size against the bytes
 * left before a caller relies on it.
 */
#include "Framework/Code/Common/Effects/IrcReader.h"

#include <array>

#include "Framework/Code/Common/Core/ByteReader.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"

namespace qrn {

namespace {

struct ChunkInfo
{
    std::string_view tag;
    std::uint8_t maxVersion;
};

// Expanded from the same list as the enum, so an enum value is also its index here; the lookups in
// both directions depend on that.
constexpr std::array<ChunkInfo, kIrcChunkKinds> kChunks = {{
#define QRN_IRC_CHUNK_INFO(name, tag, maxVersion) {tag, maxVersion},
    QRN_IRC_CHUNKS(QRN_IRC_CHUNK_INFO)
#undef QRN_IRC_CHUNK_INFO
}};

} // namespace

std::string_view IrcChunkTag(IrcChunk chunk)
{
    return kChunks[static_cast<std::size_t>(chunk)].tag;
}

std::uint8_t IrcChunkMaxVersion(IrcChunk chunk)
{
    return kChunks[static_cast<std::size_t>(chunk)].maxVersion;
}

std::optional<IrcChunk> FindIrcChunk(std::string_view tag)
{
    for (std::size_t i = 0; i < kChunks.size(); ++i)
        if (kChunks[i].tag == tag)
            return static_cast<IrcChunk>(i);
    return std::nullopt;
}

void IrcReader::ReadChunkHeader(ByteReader& reader, IrcChunkHeader& header)
{
    if (reader.Remaining() < kIrcChunkHeaderBytes)
        throw RigidCharacterDefinitionException("Truncated/corrupted (could not read chunk header).");
    reader.ReadRaw(header.tag, sizeof header.tag);
    reader.Read(header.version);
    reader.Read(header.size);
    // The header is already consumed, so only payload bytes count: in a 20-byte file starting with
    // this header, size 12 passes with end 20 and 13 throws.
    if (header.size > reader.Remaining())
        throw RigidCharacterDefinitionException("Truncated/corrupted (chunk size larger than remainder of file).");
    header.end = reader.Position() + header.size;
}

} // namespace qrn
