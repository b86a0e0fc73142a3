#pragma once
// The kind bits of graph links. One mask is tested against both a link's kind and a node's
// blocking word, so the same bits name what a link is and what blocks a node.
#include <cstdint>

#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/Definitions/Battle/ActorDefinition.h"

namespace qrn {

// The words a unit's "PathBlock" list may use, plus the bits no data spells: a link between two
// tile maps, and a ladder rung without a floor beside it (node blocking words only).
#define QRN_LINK_KIND_WORDS(X)                                                                                         \
    QRN_PATH_BLOCK_WORDS(X)                                                                                            \
    X(MapChange, 4, nullptr)                                                                                           \
    X(RungWithoutExit, 0x100, nullptr)
QRN_FLAGS(LinkKind, std::uint32_t, QRN_LINK_KIND_WORDS)

inline constexpr std::uint32_t KindBits(LinkKind kind)
{
    return ToNumber(kind);
}

// What a link of each type does; the graph builder makes them.
enum class LinkType : std::int32_t
{
    Walk = 0, // left or right onto a standable cell, or between stacked floor nodes
    Ladder = 1,
    Slope = 2,
    Drop = 3,   // from a ledge down to the landing below an air column
    JumpUp = 4, // the reverse of a drop
    Air = 5,    // to any of the eight neighbours through open space
};

inline constexpr std::int32_t TypeNumber(LinkType type)
{
    return static_cast<std::int32_t>(type);
}

} // namespace qrn
