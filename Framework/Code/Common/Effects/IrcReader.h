#pragma once
// The chunk layer of character (".irc") files: an 8-byte header (three tag letters, a version byte,
// a little-endian u32 payload size) before every payload.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qrn {

class ByteReader;

// The chunks a character file may hold, with their tags and highest versions.
#define QRN_IRC_CHUNKS(X)                                                                                              \
    X(Irc, "IRC", 0)                                                                                                   \
    X(Tex, "TEX", 0)                                                                                                   \
    X(Hea, "HEA", 0)                                                                                                   \
    X(Tra, "TRA", 0)                                                                                                   \
    X(Qua, "QUA", 1)                                                                                                   \
    X(Emp, "EMP", 0)                                                                                                   \
    X(Bon, "BON", 0)                                                                                                   \
    X(Act, "ACT", 4)                                                                                                   \
    X(Sha, "SHA", 0)

enum class IrcChunk : std::uint8_t
{
#define QRN_IRC_CHUNK_ENUM(name, tag, maxVersion) name,
    QRN_IRC_CHUNKS(QRN_IRC_CHUNK_ENUM)
#undef QRN_IRC_CHUNK_ENUM
};

inline constexpr std::size_t kIrcChunkKinds = 9;
inline constexpr std::size_t kIrcChunkHeaderBytes = 8;

// The three letters of a chunk kind.
std::string_view IrcChunkTag(IrcChunk chunk);
std::uint8_t IrcChunkMaxVersion(IrcChunk chunk);
// Empty for a tag the format does not list.
std::optional<IrcChunk> FindIrcChunk(std::string_view tag);

struct IrcChunkHeader
{
    char tag[3] = {0, 0, 0};
    std::uint8_t version = 0;
    std::uint32_t size = 0;
    // Position after the header plus the size.
    std::size_t end = 0;

    std::string_view Tag() const { return {tag, 3}; }
};

class IrcReader
{
public:
    // Reads the header at the reader's position; throws RigidCharacterDefinitionException when fewer
    // than 8 bytes remain or when the payload would reach past the end of the bytes.
    static void ReadChunkHeader(ByteReader& reader, IrcChunkHeader& header);
};

} // namespace qrn
