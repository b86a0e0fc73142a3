/*
 * Packs a tile record and its mirror flags into one cell word, and turns a word's slope bits back
 * into a surface normal. ComposeCellWord starts from the slope code, mirrors it by toggling bits,
 * then ORs in the flags and the index. Both directions rely on the layout of the slope codes,
 * where each mirrored axis flips exactly one bit.
 */
#include "Game/World/CellWord.h"

#include "Game/Definitions/Battle/MaterialDefinition.h"
#include "Game/World/Tileset.h"

namespace qrn {

namespace {

// The unit vector (1, 2) / sqrt(5), normal to a line that climbs one unit for every two across,
// like the diagonal of a 120 by 60 tile.
constexpr float kSlopeNormalMinor = 0.4472136f;
constexpr float kSlopeNormalMajor = 0.8944272f;

std::uint32_t SlopeCode(TileSlope slope)
{
    switch (slope) {
    case TileSlope::FloorUp:
        return cell::kFloorUp;
    case TileSlope::FloorDown:
        return cell::kFloorDown;
    case TileSlope::CeilingUp:
        return cell::kCeilingUp;
    case TileSlope::CeilingDown:
        return cell::kCeilingDown;
    case TileSlope::Flat:
        break;
    }
    return 0;
}

bool StopsProjectiles(const TileRecord& tile)
{
    // Solid decides only for a tile without a material name.
    if (tile.Material.empty())
        return tile.Solid;
    // Only a defined material stops projectiles; the level builder warns about one without a definition.
    const MaterialDefinition* material = TableOf<MaterialDefinition>().Find(tile.Material.c_str());
    return material != nullptr && material->StopsProjectiles;
}

} // namespace

std::uint32_t ComposeCellWord(const TileRecord& tile, bool flipX, bool flipY)
{
    if (tile.Index == 0)
        return 0;
    std::uint32_t word = SlopeCode(tile.Slope);
    if (word != 0) {
        // FloorUp 0xe0000000 becomes CeilingDown 0xa0000000 under flipY and FloorDown 0x60000000
        // under flipX. Flat tiles skip this, or they would gain slope bits without kSlope.
        if (flipY)
            word ^= cell::kSlopeFloor;
        if (flipX)
            word ^= cell::kSlopeLeft;
    }
    if (tile.Special == TileSpecial::Ladder)
        word |= cell::kLadder;
    if (flipX)
        word |= cell::kFlipX;
    if (flipY)
        word |= cell::kFlipY;
    if (tile.Solid)
        word |= cell::kSolid;
    if (StopsProjectiles(tile))
        word |= cell::kStopsProjectiles;
    if (tile.Special == TileSpecial::SlopeCrossing)
        word |= cell::kSlopeCrossing;
    // A Remove tile keeps its flags but has index 0. The mask stops an index above 1023 from
    // spilling into the ladder bit.
    if (tile.Special != TileSpecial::Remove)
        word |= static_cast<std::uint32_t>(tile.Index) & cell::kTileIndexMask;
    return word;
}

fpVector2 TileSlopeNormal(std::uint32_t word)
{
    switch (word & cell::kSlopeMask) {
    case cell::kCeilingUp:
        return {kSlopeNormalMinor, kSlopeNormalMajor};
    case cell::kFloorDown:
        return {kSlopeNormalMinor, -kSlopeNormalMajor};
    case cell::kCeilingDown:
        return {-kSlopeNormalMinor, kSlopeNormalMajor};
    case cell::kFloorUp:
        return {-kSlopeNormalMinor, -kSlopeNormalMajor};
    default:
        return {};
    }
}

} // namespace qrn
