/*
 * Turns the cell words around a solid cell into trim quads for the light overlay. The four
 * Continues functions look into the neighbouring column and say whether a surface runs on there. A
 * kind leads to its picture list through a table that is resolved once from the name prefixes, and
 * AddFringePiece picks one picture of such a list by a hash of the cell and writes its quad. Apart
 * from that table and a shared empty list no state is kept, so equal cells give equal pieces.
 */
#include "Game/Presentation/Visualizer/Fringes.h"

#include <cstring>

#include "Framework/Code/Common/Core/Hash.h"
#include "Framework/Code/Common/Graphics/LightOverlayBatch.h"
#include "Game/World/CellWord.h"
#include "Game/World/FringeSet.h"
#include "Game/World/TileMapLayer.h"

namespace qrn {

namespace {

constexpr std::size_t kKindCount = static_cast<std::size_t>(FringeKind::Count);

// Indexed by FringeKind, so the order must follow the enumerators: FloorEnd is 1 and gives
// "floor_end_". A kind added without its entry here would leave a null pointer for strcmp in
// KindSlots.
constexpr const char* kKindPrefixes[kKindCount] = {
    "floor_",
    "floor_end_",
    "floor_double_end_",
    "ceiling_",
    "ceiling_end_",
    "ceiling_double_end_",
    "floor_slope_",
    "floor_slope_end_top_",
    "floor_slope_end_bottom_",
    "floor_slope_double_end_",
    "ceiling_slope_",
    "ceiling_slope_end_top_",
    "ceiling_slope_end_bottom_",
    "ceiling_slope_double_end_",
    "edge_",
    "edge_double_end_",
    "wall_",
    "wall_end_top_",
    "wall_end_bottom_",
    "wall_double_end_",
};

// Where each kind's list sits in a FringeSet; kPrefixCount for a name the set does not know.
struct KindSlots
{
    std::size_t slot[kKindCount];

    KindSlots()
    {
        for (std::size_t k = 0; k < kKindCount; ++k) {
            slot[k] = FringeSet::kPrefixCount;
            for (std::size_t i = 0; i < FringeSet::kPrefixCount; ++i) {
                // Whole names are compared, since "floor_" is also the beginning of "floor_end_"
                // and a test of the beginning alone would match several kinds.
                if (std::strcmp(FringeSet::kPrefixes[i], kKindPrefixes[k]) == 0)
                    slot[k] = i;
            }
        }
    }
};

} // namespace

const char* FringePrefix(FringeKind kind)
{
    const auto k = static_cast<std::size_t>(kind);
    // Count and any value cast from beyond it get an empty string instead of a read past the
    // table.
    return k < kKindCount ? kKindPrefixes[k] : "";
}

const std::vector<Texture>& FringeList(const FringeSet& set, FringeKind kind)
{
    // Built on the first call; after that a lookup is two array accesses.
    static const KindSlots slots;
    // Static because a reference to it is returned, which must outlive the call.
    static const std::vector<Texture> kNone;
    const auto k = static_cast<std::size_t>(kind);
    // The kind is tested first, as slot may only be read below kKindCount.
    if (k >= kKindCount || slots.slot[k] >= FringeSet::kPrefixCount)
        return kNone;
    return set.Lists[slots.slot[k]];
}

// A floor runs on into a neighbour that is closed toward it: across a floor slope when the slope's
// lower end rests on flat floor, else when the neighbour's own top is open.
bool FloorContinuesLeft(const TileMapLayer& layer, std::int32_t x, std::int32_t y)
{
    const std::uint32_t left = layer.GetCell(x - 1, y);
    // An empty neighbour, or a slope with kSlopeLeft clear, is open toward this cell and ends the
    // floor.
    if (fringe::IsOpenRight(left))
        return false;
    // A floor slope that gets here has kSlopeLeft set, or the test above would have returned. Rows
    // grow downward, so y + 1 is the cell it rests on; a cell outside the map counts as filled,
    // another floor slope does not count as flat support.
    if (fringe::IsFloorSlope(left)) {
        const std::uint32_t below = layer.GetCell(x - 1, y + 1);
        return fringe::IsFilled(below) && !fringe::IsFloorSlope(below);
    }
    // With a filled neighbour the cell above it decides: empty means the floor goes on at the same
    // height, a full solid cell means a wall rises there.
    return fringe::IsOpenRight(layer.GetCell(x - 1, y - 1));
}

bool FloorContinuesRight(const TileMapLayer& layer, std::int32_t x, std::int32_t y)
{
    // Mirror of FloorContinuesLeft: a slope that passes the first test here has kSlopeLeft clear.
    const std::uint32_t right = layer.GetCell(x + 1, y);
    if (fringe::IsOpenLeft(right))
        return false;
    if (fringe::IsFloorSlope(right)) {
        const std::uint32_t below = layer.GetCell(x + 1, y + 1);
        return fringe::IsFilled(below) && !fringe::IsFloorSlope(below);
    }
    return fringe::IsOpenLeft(layer.GetCell(x + 1, y - 1));
}

// The floor rule turned upside down: the support of a ceiling slope is looked for at y - 1, and
// the open cell that keeps a flat ceiling going at y + 1.
bool CeilingContinuesLeft(const TileMapLayer& layer, std::int32_t x, std::int32_t y)
{
    const std::uint32_t left = layer.GetCell(x - 1, y);
    if (fringe::IsOpenRight(left))
        return false;
    if (fringe::IsCeilingSlope(left)) {
        const std::uint32_t above = layer.GetCell(x - 1, y - 1);
        return fringe::IsFilled(above) && !fringe::IsCeilingSlope(above);
    }
    return fringe::IsOpenRight(layer.GetCell(x - 1, y + 1));
}

bool CeilingContinuesRight(const TileMapLayer& layer, std::int32_t x, std::int32_t y)
{
    const std::uint32_t right = layer.GetCell(x + 1, y);
    if (fringe::IsOpenLeft(right))
        return false;
    if (fringe::IsCeilingSlope(right)) {
        const std::uint32_t above = layer.GetCell(x + 1, y - 1);
        return fringe::IsFilled(above) && !fringe::IsCeilingSlope(above);
    }
    return fringe::IsOpenLeft(layer.GetCell(x + 1, y + 1));
}

std::uint32_t FringeVariantHash(std::int32_t column, std::int32_t row)
{
    std::uint32_t seed = 0;
    // Negative coordinates wrap to large unsigned values, which is well defined, so they hash like
    // the others.
    HashCombine(seed, static_cast<std::uint32_t>(column));
    HashCombine(seed, static_cast<std::uint32_t>(row));
    return seed;
}

void AddFringePiece(const std::vector<Texture>& list, std::int32_t column, LightOverlayBatch& batch,
                    const fpVector2& pivot, const fpVector3& origin, const fpVector2& offset, const fpVector2& scale,
                    const std::array<std::uint8_t, 4>& color2, std::int32_t row)
{
    if (list.empty())
        return;
    // A 32-bit remainder: a 64-bit division costs as much as the rest of the piece.
    const std::uint32_t count = static_cast<std::uint32_t>(list.size());
    // The list is not empty here, so the remainder has a divisor of at least 2: a hash of 7 with 3
    // pictures takes index 1. A single picture skips the hash.
    const std::uint32_t variant = count < 2 ? 0 : FringeVariantHash(column, row) % count;
    const Texture& texture = list[variant];
    PhysicalTexture* physical = texture.physical.get();
    // Tested before a quad is taken from the batch, as a quad taken and then left unwritten would
    // still be part of it.
    if (physical == nullptr)
        return;

    const fpRect& r = texture.rect;
    const float uLeft = r.x * physical->uScale;
    const float uRight = (r.x + r.width) * physical->uScale;
    const float vTop = r.y * physical->vScale;
    const float vBottom = (r.y + r.height) * physical->vScale;
    // The sign of the scale is kept. A 32 wide picture at scale -1 gives qw = -32; with pivot 0.5
    // and no offset x0 is origin + 16 and the other edge origin - 16, so the picture is mirrored
    // about its pivot while the texture coordinates stay as they are.
    const float qw = scale.x * r.width;
    const float qh = scale.y * r.height;
    const float x0 = origin.x + offset.x - pivot.x * qw;
    const float y0 = origin.y + offset.y - pivot.y * qh;

    // All four arrays share one corner order: left top, left bottom, right top, right bottom.
    // Reordering one alone would twist the picture.
    const float xs[4] = {x0, x0, x0 + qw, x0 + qw};
    const float ys[4] = {y0, y0 + qh, y0, y0 + qh};
    const float us[4] = {uLeft, uLeft, uRight, uRight};
    const float vs[4] = {vTop, vBottom, vTop, vBottom};
    Quad<LightOverlayVertex>& quad = batch.NextQuadFlushing(physical);
    for (int i = 0; i < 4; ++i) {
        LightOverlayVertex& v = quad.v[i];
        v.x = xs[i];
        v.y = ys[i];
        v.z = origin.z;
        v.color = 0xFFFFFFFFu;
        v.u = us[i];
        v.v = vs[i];
        // The size comes from the vertex field, which must not grow beyond the four bytes of the
        // array.
        std::memcpy(v.color2, color2.data(), sizeof v.color2);
    }
}

} // namespace qrn
