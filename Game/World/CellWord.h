#pragma once
// The 32-bit word of a tile-map cell: tile index, ladder, room, outside, revealed, flips, solid,
// stops projectiles, closed door, slope crossing and the slope code.
#include <cstdint>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

struct TileRecord;

namespace cell {

inline constexpr std::uint32_t kTileIndexMask = 0x3ff;
inline constexpr std::uint32_t kLadder = 0x400;
inline constexpr std::uint32_t kRoomMask = 0xf800;
inline constexpr std::uint32_t kRoomShift = 11;
inline constexpr std::uint32_t kOutside = 0x10000;
// Fog of war: the cell has been seen.
inline constexpr std::uint32_t kRevealed = 0x20000;
inline constexpr std::uint32_t kFlipX = 0x100000;
inline constexpr std::uint32_t kFlipY = 0x200000;
inline constexpr std::uint32_t kSolid = 0x1000000;
inline constexpr std::uint32_t kStopsProjectiles = 0x2000000;
inline constexpr std::uint32_t kClosedDoor = 0x04000000;
inline constexpr std::uint32_t kSlopeCrossing = 0x8000000;
inline constexpr std::uint32_t kSlopeMask = 0xe0000000;
inline constexpr std::uint32_t kSlope = 0x20000000;      // bit 29: the cell is sloped
inline constexpr std::uint32_t kSlopeFloor = 0x40000000; // bit 30: the solid part lies below the line
inline constexpr std::uint32_t kSlopeLeft = 0x80000000;  // bit 31: the normal points to negative x
// The four slope codes.
inline constexpr std::uint32_t kCeilingUp = 0x20000000;
inline constexpr std::uint32_t kFloorDown = 0x60000000;
inline constexpr std::uint32_t kCeilingDown = 0xa0000000;
inline constexpr std::uint32_t kFloorUp = 0xe0000000;
// What a lookup outside the grid answers.
inline constexpr std::uint32_t kOutsideGrid = 0xffff;

inline std::int32_t RoomOf(std::uint32_t word)
{
    return static_cast<std::int32_t>((word & kRoomMask) >> kRoomShift);
}

} // namespace cell

// The word the level builder writes for a patch cell mapped to tile with the mapping's flips; 0 for
// the empty tile (index 0).
std::uint32_t ComposeCellWord(const TileRecord& tile, bool flipX, bool flipY);

// The surface normal of a cell's slope code (world space, y down); zero for a cell without one.
fpVector2 TileSlopeNormal(std::uint32_t word);

} // namespace qrn
