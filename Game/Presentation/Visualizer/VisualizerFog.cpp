// The fog of war: soft black shapes over the cells the crew has not explored, drawn into the
// light map's alpha channel.
#include <cstddef>
#include <cstdint>

#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/CellWord.h"
#include "Game/World/Entity.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"

namespace qrn {

namespace {

// Indices into the darkness textures.
constexpr std::size_t kSoft = 0;
constexpr std::size_t kHalfSoft = 1;
constexpr std::size_t kDiagonal = 2;
constexpr std::size_t kDiagonalMirroredX = 3;
constexpr std::size_t kDiagonalMirroredY = 4;
constexpr std::size_t kDiagonalMirroredXY = 5;

// The slope codes as numbers 0..7 (the top three bits of the cell word).
constexpr std::uint32_t kCodeCeilingUp = cell::kCeilingUp >> 29;
constexpr std::uint32_t kCodeFloorDown = cell::kFloorDown >> 29;
constexpr std::uint32_t kCodeCeilingDown = cell::kCeilingDown >> 29;
constexpr std::uint32_t kCodeFloorUp = cell::kFloorUp >> 29;

bool IsRevealed(std::uint32_t word)
{
    return (word & cell::kRevealed) != 0;
}

bool IsClosedDoor(std::uint32_t word)
{
    return (word & cell::kClosedDoor) != 0;
}

std::uint32_t SlopeCode(std::uint32_t word)
{
    return word >> 29;
}

// The eight neighbours of one cell; cells two rows away are read only when a slope asks for them.
struct Neighbourhood
{
    const TileMapLayer& data;
    std::int32_t j = 0, i = 0;
    std::uint32_t up = 0, down = 0, left = 0, right = 0;
    std::uint32_t ul = 0, ur = 0, dl = 0, dr = 0;

    Neighbourhood(const TileMapLayer& layer, std::int32_t column, std::int32_t row)
        : data(layer), j(column), i(row), up(layer.GetCell(column, row - 1)), down(layer.GetCell(column, row + 1)),
          left(layer.GetCell(column - 1, row)), right(layer.GetCell(column + 1, row))
    {}
    void ReadDiagonals()
    {
        ul = data.GetCell(j - 1, i - 1);
        ur = data.GetCell(j + 1, i - 1);
        dl = data.GetCell(j - 1, i + 1);
        dr = data.GetCell(j + 1, i + 1);
    }
    // Revealed two rows up (-2) or down (+2), in the column dx away.
    bool RevealedAt(std::int32_t dx, std::int32_t dy) const { return IsRevealed(data.GetCell(j + dx, i + dy)); }
};

// A revealed cell past a slope on the diagonal opens the side too: the slope lets the light through.
bool LitFromLeft(const Neighbourhood& n, bool openLeft)
{
    return openLeft || (SlopeCode(n.ul) == kCodeFloorDown && n.RevealedAt(-1, -2)) ||
           (SlopeCode(n.dl) == kCodeCeilingUp && n.RevealedAt(-1, 2));
}

bool LitFromRight(const Neighbourhood& n, bool openRight)
{
    return openRight || (SlopeCode(n.ur) == kCodeFloorUp && n.RevealedAt(1, -2)) ||
           (SlopeCode(n.dr) == kCodeCeilingDown && n.RevealedAt(1, 2));
}

// The diagonal texture for a fogged cell with exactly one revealed diagonal next to a slope; -1
// when the cell takes no diagonal shape.
std::int32_t DiagonalShape(const Neighbourhood& n, std::uint32_t self)
{
    if (IsRevealed(n.left) || IsRevealed(n.right) || (self & cell::kStopsProjectiles) == 0)
        return -1;
    const bool above = n.RevealedAt(0, -2);
    const bool below = n.RevealedAt(0, 2);
    const bool a = IsRevealed(n.ul) || (above && SlopeCode(n.up) == kCodeFloorUp);
    const bool b = IsRevealed(n.ur) || (above && SlopeCode(n.up) == kCodeFloorDown);
    const bool c = IsRevealed(n.dl) || (below && SlopeCode(n.down) == kCodeCeilingDown);
    const bool d = IsRevealed(n.dr) || (below && SlopeCode(n.down) == kCodeCeilingUp);
    if (static_cast<int>(a) + static_cast<int>(b) + static_cast<int>(c) + static_cast<int>(d) != 1)
        return -1;
    const bool sloped = ((a || b) && (n.up & cell::kSlope) != 0) || ((c || d) && (n.down & cell::kSlope) != 0);
    if (!sloped)
        return -1;
    if (d)
        return static_cast<std::int32_t>(kDiagonal);
    if (c)
        return static_cast<std::int32_t>(kDiagonalMirroredX);
    if (b)
        return static_cast<std::int32_t>(kDiagonalMirroredY);
    return static_cast<std::int32_t>(kDiagonalMirroredXY);
}

// One quad over [x0, x1] x [y0, y1] showing the texture's whole rectangle; a full batch is drawn
// first so no shape is lost.
void AddShape(QuadBatch& batch, const Texture& texture, float x0, float y0, float x1, float y1, float z)
{
    PhysicalTexture* physical = texture.physical.get();
    if (physical == nullptr)
        return;
    const float uLeft = texture.rect.x * physical->uScale;
    const float uRight = (texture.rect.x + texture.rect.width) * physical->uScale;
    const float vTop = texture.rect.y * physical->vScale;
    const float vBottom = (texture.rect.y + texture.rect.height) * physical->vScale;
    constexpr std::uint32_t kWhite = 0xffffffffu;
    Quad<CommonBatchVertexFormat>& quad = batch.NextQuadFlushing(physical);
    quad.v[0] = {x0, y0, z, kWhite, uLeft, vTop};
    quad.v[1] = {x0, y1, z, kWhite, uLeft, vBottom};
    quad.v[2] = {x1, y0, z, kWhite, uRight, vTop};
    quad.v[3] = {x1, y1, z, kWhite, uRight, vBottom};
}

} // namespace

void Visualizer::DrawFogOfWar(const TileLayerVisual& layer, RenderContext& context)
{
    if (context.quadBatch == nullptr || darknessTextures.size() <= kDiagonalMirroredXY)
        return;
    QuadBatch& batch = *context.quadBatch;
    const TileMapLayer& data = layer.Layer();
    const fpVector2 mapPosition = layer.tileMap != nullptr ? layer.tileMap->GetPosition() : fpVector2();
    const float ox = mapPosition.x + data.WorldOffset.x;
    const float oy = mapPosition.y + data.WorldOffset.y;
    const float z = data.Depth;
    const iRect cells = GetVisibleCells(layer);

    for (std::int32_t i = cells.y; i < cells.y + cells.height; ++i) {
        for (std::int32_t j = cells.x; j < cells.x + cells.width; ++j) {
            const std::uint32_t self = data.GetCell(j, i);
            if ((self & (cell::kOutside | cell::kRevealed)) != 0)
                continue;
            Neighbourhood n(data, j, i);
            // The shapes of the fogged cells around reach half a cell into this one.
            if (IsRevealed(n.up) || IsRevealed(n.down) || (IsRevealed(n.left) && IsRevealed(n.right)))
                continue;
            n.ReadDiagonals();
            const bool openLeft = IsRevealed(n.left) || IsRevealed(n.ul) || IsRevealed(n.dl);
            const bool openRight = IsRevealed(n.right) || IsRevealed(n.ur) || IsRevealed(n.dr);
            if (openLeft && openRight)
                continue;
            if (openLeft != openRight && IsClosedDoor(self))
                continue;
            const bool litLeft = LitFromLeft(n, openLeft);
            const bool litRight = LitFromRight(n, openRight);
            if ((litLeft || litRight) && (IsClosedDoor(n.up) || IsClosedDoor(n.down)))
                continue;

            const float fj = static_cast<float>(j);
            const float fi = static_cast<float>(i);
            const float x0 = ox + (fj - 0.25f) * kTileWidthUnits;
            const float x1 = ox + (fj + 1.25f) * kTileWidthUnits;
            const float y0 = oy + (fi - 0.5f) * kTileHeightUnits;
            const float y1 = oy + (fi + 1.5f) * kTileHeightUnits;

            const std::int32_t diagonal = DiagonalShape(n, self);
            if (diagonal >= 0) {
                AddShape(batch, darknessTextures[static_cast<std::size_t>(diagonal)], x0, y0, x1, y1, z);
                continue;
            }
            // Lit on one side: the half picture over the part away from the light, from a quarter
            // cell past the middle; lit on both sides: no shape.
            if (!litLeft && !litRight)
                AddShape(batch, darknessTextures[kSoft], x0, y0, x1, y1, z);
            else if (litRight && !litLeft)
                AddShape(batch, darknessTextures[kHalfSoft], x0, y0, ox + (fj + 0.75f) * kTileWidthUnits, y1, z);
            else if (litLeft && !litRight)
                AddShape(batch, darknessTextures[kHalfSoft], ox + (fj + 0.25f) * kTileWidthUnits, y0, x1, y1, z);
        }
    }
}

} // namespace qrn
