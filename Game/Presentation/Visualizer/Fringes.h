#pragma once
// The trim pieces along the exposed faces of solid cells: which cells count as open on which
// side, whether a floor or ceiling surface runs on into the next column, and one piece written
// into the light overlay. Nothing is stored: the cell words decide every frame.
#include <array>
#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/World/CellWord.h"

namespace qrn {

class FringeSet;
class LightOverlayBatch;
class TileMapLayer;
struct Texture;

namespace fringe {

// Only cells that stop projectiles (the ship's structure) get pieces.
inline bool IsSolid(std::uint32_t cell)
{
    return (cell & cell::kStopsProjectiles) != 0;
}

// Solid or outside the map: either closes a neighbour's face.
inline bool IsFilled(std::uint32_t cell)
{
    return (cell & (cell::kStopsProjectiles | cell::kOutside)) != 0;
}

inline bool IsSlope(std::uint32_t cell)
{
    return (cell & cell::kSlope) != 0;
}

// Open on its upper side; the other slopes are ceiling slopes.
inline bool IsFloorSlope(std::uint32_t cell)
{
    return IsSlope(cell) && (cell & cell::kSlopeFloor) != 0;
}

inline bool IsCeilingSlope(std::uint32_t cell)
{
    return IsSlope(cell) && (cell & cell::kSlopeFloor) == 0;
}

inline bool IsOpenAbove(std::uint32_t cell)
{
    return !IsFilled(cell) || IsFloorSlope(cell);
}

inline bool IsOpenBelow(std::uint32_t cell)
{
    return !IsFilled(cell) || IsCeilingSlope(cell);
}

inline bool IsOpenLeft(std::uint32_t cell)
{
    return !IsFilled(cell) || (IsSlope(cell) && (cell & cell::kSlopeLeft) != 0);
}

inline bool IsOpenRight(std::uint32_t cell)
{
    return !IsFilled(cell) || (IsSlope(cell) && (cell & cell::kSlopeLeft) == 0);
}

} // namespace fringe

// The piece kinds, one picture list each in a FringeSet.
enum class FringeKind : std::uint8_t
{
    Floor,
    FloorEnd,
    FloorDoubleEnd,
    Ceiling,
    CeilingEnd,
    CeilingDoubleEnd,
    FloorSlope,
    FloorSlopeEndTop,
    FloorSlopeEndBottom,
    FloorSlopeDoubleEnd,
    CeilingSlope,
    CeilingSlopeEndTop,
    CeilingSlopeEndBottom,
    CeilingSlopeDoubleEnd,
    Edge,
    EdgeDoubleEnd,
    Wall,
    WallEndTop,
    WallEndBottom,
    WallDoubleEnd,
    Count
};

// The picture name prefix of the kind ("floor_end_" and so on).
const char* FringePrefix(FringeKind kind);
// The set's pictures of the kind, found without comparing names per piece.
const std::vector<Texture>& FringeList(const FringeSet& set, FringeKind kind);

// Whether the floor on cell (x, y), or the ceiling under it, runs on into the next column.
// Cells outside the layer's grid read as empty.
bool FloorContinuesLeft(const TileMapLayer& layer, std::int32_t x, std::int32_t y);
bool FloorContinuesRight(const TileMapLayer& layer, std::int32_t x, std::int32_t y);
bool CeilingContinuesLeft(const TileMapLayer& layer, std::int32_t x, std::int32_t y);
bool CeilingContinuesRight(const TileMapLayer& layer, std::int32_t x, std::int32_t y);

// Hash of a cell for picking its variant: the same every frame without storing anything. Unsigned
// 32-bit arithmetic throughout, so it does not depend on the width of size_t.
std::uint32_t FringeVariantHash(std::int32_t column, std::int32_t row);

// One piece of the list's variant for the cell: the picture at its pixel size times `scale` (a
// negative factor mirrors it), its pivot (a share of that size) on origin + offset, at depth
// origin.z, opaque white, with the second colour. A full batch is drawn and filling goes on; an
// empty list or a picture without a texture adds nothing.
void AddFringePiece(const std::vector<Texture>& list, std::int32_t column, LightOverlayBatch& batch,
                    const fpVector2& pivot, const fpVector3& origin, const fpVector2& offset, const fpVector2& scale,
                    const std::array<std::uint8_t, 4>& color2, std::int32_t row);

} // namespace qrn
