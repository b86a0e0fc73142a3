// Trim pieces along the exposed faces of solid tiles.
#include <array>
#include <cstdint>

#include "Framework/Code/Common/Graphics/LightOverlayBatch.h"
#include "Game/Presentation/Visualizer/Fringes.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/Entity.h"
#include "Game/World/FringeSet.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"

namespace qrn {

namespace {

constexpr float kThird = 1.0f / 3.0f;
constexpr float kTwoThirds = 2.0f / 3.0f;

// One cell's pieces: where they go and what they are drawn with.
struct CellPieces
{
    const TileMapLayer& layer;
    const FringeSet& set;
    LightOverlayBatch& batch;
    fpVector3 origin;
    std::array<std::uint8_t, 4> color2{};
    std::int32_t x = 0;
    std::int32_t y = 0;

    void Add(FringeKind kind, const fpVector2& pivot, const fpVector2& offset, const fpVector2& scale) const
    {
        AddFringePiece(FringeList(set, kind), x, batch, pivot, origin, offset, scale, color2, y);
    }

    // A slope's one piece, on the cell's centre.
    void AddSlope(FringeKind kind, const fpVector2& pivot, const fpVector2& scale) const
    {
        Add(kind, pivot, {kTileWidthUnits * x + kTileWidthUnits * 0.5f, kTileHeightUnits * y + kTileHeightUnits * 0.5f}, scale);
    }
};

// The kind by two tests: both, the first only, the second only, neither.
FringeKind ChooseKind(bool a, bool b, FringeKind both, FringeKind aOnly, FringeKind bOnly, FringeKind neither)
{
    if (a && b)
        return both;
    if (a)
        return aOnly;
    if (b)
        return bOnly;
    return neither;
}

void AddFlatSurfaces(const CellPieces& cell, bool up, bool down)
{
    const TileMapLayer& layer = cell.layer;
    const std::int32_t x = cell.x;
    const std::int32_t y = cell.y;
    const float centre = kTileWidthUnits * x + kTileWidthUnits * 0.5f;
    if (up) {
        const bool l = FloorContinuesLeft(layer, x, y);
        const bool r = FloorContinuesRight(layer, x, y);
        const FringeKind kind = ChooseKind(l, r, FringeKind::Floor, FringeKind::FloorEnd, FringeKind::FloorEnd, FringeKind::FloorDoubleEnd);
        // The end picture shows a run's left end; the right end mirrors it.
        const float sx = l && !r ? -1.0f : 1.0f;
        cell.Add(kind, {0.5f, kThird}, {centre, kTileHeightUnits * y}, {sx, 1.0f});
    }
    if (down) {
        const bool l = CeilingContinuesLeft(layer, x, y);
        const bool r = CeilingContinuesRight(layer, x, y);
        const FringeKind kind =
            ChooseKind(l, r, FringeKind::Ceiling, FringeKind::CeilingEnd, FringeKind::CeilingEnd, FringeKind::CeilingDoubleEnd);
        const float sx = l && !r ? -1.0f : 1.0f;
        cell.Add(kind, {0.5f, kTwoThirds}, {centre, kTileHeightUnits * y + kTileHeightUnits}, {sx, 1.0f});
    }
}

// The slope pictures show the codes solid toward the lower and the upper right; the others mirror
// them. A slope open on the other side too is a thin diagonal and shows an edge.
void AddSlopeSurface(const CellPieces& cell, std::uint32_t code, bool up, bool down)
{
    const TileMapLayer& layer = cell.layer;
    const std::int32_t x = cell.x;
    const std::int32_t y = cell.y;
    const fpVector2 centrePivot{0.5f, 0.5f};
    switch (code) {
    case 7:
        if (down) {
            const bool on = CeilingContinuesRight(layer, x, y);
            cell.AddSlope(on ? FringeKind::Edge : FringeKind::EdgeDoubleEnd, centrePivot, {1.0f, -1.0f});
        } else {
            const bool a = FloorContinuesLeft(layer, x, y + 1);
            const bool b = FloorContinuesRight(layer, x, y);
            cell.AddSlope(ChooseKind(a, b, FringeKind::FloorSlope, FringeKind::FloorSlopeEndTop,
                                    FringeKind::FloorSlopeEndBottom, FringeKind::FloorSlopeDoubleEnd),
                          {0.5f, kThird}, {1.0f, 1.0f});
        }
        break;
    case 3:
        if (down) {
            const bool on = CeilingContinuesLeft(layer, x, y);
            cell.AddSlope(on ? FringeKind::Edge : FringeKind::EdgeDoubleEnd, centrePivot, {-1.0f, -1.0f});
        } else {
            const bool a = FloorContinuesLeft(layer, x, y);
            const bool b = FloorContinuesRight(layer, x, y + 1);
            cell.AddSlope(ChooseKind(a, b, FringeKind::FloorSlope, FringeKind::FloorSlopeEndBottom,
                                    FringeKind::FloorSlopeEndTop, FringeKind::FloorSlopeDoubleEnd),
                          {0.5f, kThird}, {-1.0f, 1.0f});
        }
        break;
    case 1:
        if (up) {
            const bool on = FloorContinuesLeft(layer, x, y);
            cell.AddSlope(on ? FringeKind::Edge : FringeKind::EdgeDoubleEnd, centrePivot, {-1.0f, 1.0f});
        } else {
            const bool a = CeilingContinuesLeft(layer, x, y);
            const bool b = CeilingContinuesRight(layer, x, y - 1);
            cell.AddSlope(ChooseKind(a, b, FringeKind::CeilingSlope, FringeKind::CeilingSlopeEndTop,
                                    FringeKind::CeilingSlopeEndBottom, FringeKind::CeilingSlopeDoubleEnd),
                          {0.5f, kTwoThirds}, {1.0f, 1.0f});
        }
        break;
    case 5:
        if (up) {
            const bool on = FloorContinuesRight(layer, x, y);
            cell.AddSlope(on ? FringeKind::Edge : FringeKind::EdgeDoubleEnd, centrePivot, {1.0f, 1.0f});
        } else {
            const bool a = CeilingContinuesLeft(layer, x, y - 1);
            const bool b = CeilingContinuesRight(layer, x, y);
            cell.AddSlope(ChooseKind(a, b, FringeKind::CeilingSlope, FringeKind::CeilingSlopeEndBottom,
                                    FringeKind::CeilingSlopeEndTop, FringeKind::CeilingSlopeDoubleEnd),
                          {0.5f, kTwoThirds}, {-1.0f, 1.0f});
        }
        break;
    default:
        break;
    }
}

// The wall face goes on into the row above (below) when the cell there is filled, not open toward
// the same side, and its neighbour on that side is open toward it.
bool WallGoesOn(const TileMapLayer& layer, std::int32_t x, std::int32_t row, bool leftSide)
{
    const std::uint32_t next = layer.GetCell(x, row);
    if (!fringe::IsFilled(next))
        return false;
    if (leftSide)
        return !(fringe::IsSlope(next) && fringe::IsOpenLeft(next)) &&
               fringe::IsOpenRight(layer.GetCell(x - 1, row));
    return !(fringe::IsSlope(next) && fringe::IsOpenRight(next)) && fringe::IsOpenLeft(layer.GetCell(x + 1, row));
}

void AddWall(const CellPieces& cell, bool leftSide)
{
    const bool above = WallGoesOn(cell.layer, cell.x, cell.y - 1, leftSide);
    const bool below = WallGoesOn(cell.layer, cell.x, cell.y + 1, leftSide);
    const FringeKind kind = ChooseKind(above, below, FringeKind::Wall, FringeKind::WallEndBottom,
                                      FringeKind::WallEndTop, FringeKind::WallDoubleEnd);
    const float side = kTileWidthUnits * cell.x + (leftSide ? 0.0f : kTileWidthUnits);
    // A third of the strip sticks out of the cell's side; the right one is the left one mirrored.
    cell.Add(kind, {kThird, 0.5f}, {side, kTileHeightUnits * cell.y + kTileHeightUnits * 0.5f},
             {leftSide ? 1.0f : -1.0f, 1.0f});
}

} // namespace

void Visualizer::DrawFringes(const TileLayerVisual& layer)
{
    if (lightBatch == nullptr || layer.fringes == nullptr || layer.tileMap == nullptr || switches.hideFringes)
        return;
    const TileMapLayer& data = layer.Layer();
    const TileMap& map = *layer.tileMap;
    const iRect cells = GetVisibleCells(layer);
    const fpVector2 position = map.GetPosition();
    CellPieces cell{data, *layer.fringes, *lightBatch,
                    fpVector3(position.x + data.WorldOffset.x, position.y + data.WorldOffset.y, data.Depth)};

    for (std::int32_t y = cells.y; y < cells.y + cells.height; ++y) {
        for (std::int32_t x = cells.x; x < cells.x + cells.width; ++x) {
            const std::uint32_t v = data.GetCell(x, y);
            if (!fringe::IsSolid(v))
                continue;
            // Byte 0, the map's offset slot, stays 0: the pieces are placed in world units.
            cell.color2 = {0, 0, 0, RoomEnvironment(map, v)};
            cell.x = x;
            cell.y = y;
            const bool up = y >= 1 && fringe::IsOpenBelow(data.GetCell(x, y - 1));
            const bool down = y < data.Height - 1 && fringe::IsOpenAbove(data.GetCell(x, y + 1));
            const bool left = x >= 1 && fringe::IsOpenRight(data.GetCell(x - 1, y));
            const bool right = x < data.Width - 1 && fringe::IsOpenLeft(data.GetCell(x + 1, y));

            if (fringe::IsSlope(v))
                AddSlopeSurface(cell, v >> 29, up, down);
            else
                AddFlatSurfaces(cell, up, down);
            // Slopes open on a side have no wall there.
            if (left && !(fringe::IsSlope(v) && fringe::IsOpenLeft(v)))
                AddWall(cell, true);
            if (right && !(fringe::IsSlope(v) && fringe::IsOpenRight(v)))
                AddWall(cell, false);
        }
    }
}

} // namespace qrn
