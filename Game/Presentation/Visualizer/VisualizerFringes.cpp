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
        Add(kind, pivot, {kTileWidthUnits * x + kTileWidthUnits * 0.5f, kTileHeightUnits * y + kTileHeightUnits * 0.5f},
            scale);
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
        const FringeKind kind =
            ChooseKind(l, r, FringeKind::Floor, FringeKind::FloorEnd, FringeKind::FloorEnd, FringeKind::FloorDoubleEnd);
        // The end picture shows a run's left end; the right end mirrors it.
        const float sx = l && !r ? -1.0f : 1.0f;
        cell.Add(kind, {0.5f, kThird}, {centre, kTileHeightUnits * y}, {sx, 1.0f});
    }
    if (down) {
        const bool l = CeilingContinuesLeft(layer, x, y);
        const bool r = CeilingContinuesRight(layer, x, y);
        const FringeKind kind = ChooseKind(l, r, FringeKind::Ceiling, FringeKind::CeilingEnd, FringeKind::CeilingEnd,
                                           FringeKind::CeilingDoubleEnd);
        const float sx = l && !r ? -1.0f : 1.0f;
        cell.Add(kind, {0.5f, kTwoThirds}, {centre, kTileHeightUnits * y + kTileHeightUnits}, {sx, 1.0f});
    }
}

using Continues = bool (*)(const TileMapLayer&, std::int32_t, std::int32_t);

// What a slope cell shows, by its code. The slope pictures show codes 7 and 1; 3 and 5 mirror
// them. A slope open on its other side too is a thin diagonal and shows an edge instead.
struct SlopeRule
{
    bool floor; // open above: an open cell below makes it thin; else an open cell above does
    Continues edgeGoesOn;
    fpVector2 edgeScale;
    // The run tests of the slope's two ends, each on its row's offset from the cell.
    Continues a;
    std::int32_t aRow;
    Continues b;
    std::int32_t bRow;
    bool aIsTop; // with only A holding, the picture's top end is the run's end
    fpVector2 scale;
};

// Indexed by code / 2: codes 1, 3, 5, 7.
const SlopeRule kSlopeRules[4] = {
    {false, FloorContinuesLeft, {-1.0f, 1.0f}, CeilingContinuesLeft, 0, CeilingContinuesRight, -1, true, {1.0f, 1.0f}},
    {true, CeilingContinuesLeft, {-1.0f, -1.0f}, FloorContinuesLeft, 0, FloorContinuesRight, 1, false, {-1.0f, 1.0f}},
    {false,
     FloorContinuesRight,
     {1.0f, 1.0f},
     CeilingContinuesLeft,
     -1,
     CeilingContinuesRight,
     0,
     false,
     {-1.0f, 1.0f}},
    {true, CeilingContinuesRight, {1.0f, -1.0f}, FloorContinuesLeft, 1, FloorContinuesRight, 0, true, {1.0f, 1.0f}},
};

void AddSlopeSurface(const CellPieces& cell, std::uint32_t code, bool up, bool down)
{
    const SlopeRule& rule = kSlopeRules[(code >> 1) & 3u];
    const TileMapLayer& layer = cell.layer;
    if (rule.floor ? down : up) {
        const bool on = rule.edgeGoesOn(layer, cell.x, cell.y);
        cell.AddSlope(on ? FringeKind::Edge : FringeKind::EdgeDoubleEnd, {0.5f, 0.5f}, rule.edgeScale);
        return;
    }
    const bool a = rule.a(layer, cell.x, cell.y + rule.aRow);
    const bool b = rule.b(layer, cell.x, cell.y + rule.bRow);
    const FringeKind top = rule.floor ? FringeKind::FloorSlopeEndTop : FringeKind::CeilingSlopeEndTop;
    const FringeKind bottom = rule.floor ? FringeKind::FloorSlopeEndBottom : FringeKind::CeilingSlopeEndBottom;
    const FringeKind kind = ChooseKind(
        a, b, rule.floor ? FringeKind::FloorSlope : FringeKind::CeilingSlope, rule.aIsTop ? top : bottom,
        rule.aIsTop ? bottom : top, rule.floor ? FringeKind::FloorSlopeDoubleEnd : FringeKind::CeilingSlopeDoubleEnd);
    cell.AddSlope(kind, {0.5f, rule.floor ? kThird : kTwoThirds}, rule.scale);
}

// The wall face goes on into the row above (below) when the cell there is filled, not open toward
// the same side, and its neighbour on that side is open toward it.
bool WallGoesOn(const TileMapLayer& layer, std::int32_t x, std::int32_t row, bool leftSide)
{
    const std::uint32_t next = layer.GetCell(x, row);
    if (!fringe::IsFilled(next))
        return false;
    if (leftSide)
        return !(fringe::IsSlope(next) && fringe::IsOpenLeft(next)) && fringe::IsOpenRight(layer.GetCell(x - 1, row));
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
            const bool up = y >= 1 && fringe::IsOpenBelow(data.GetCell(x, y - 1));
            const bool down = y < data.Height - 1 && fringe::IsOpenAbove(data.GetCell(x, y + 1));
            const bool left = x >= 1 && fringe::IsOpenRight(data.GetCell(x - 1, y));
            const bool right = x < data.Width - 1 && fringe::IsOpenLeft(data.GetCell(x + 1, y));
            // Most solid cells are inside the structure: a flat one with no open side shows nothing.
            if (!fringe::IsSlope(v) && !(up || down || left || right))
                continue;
            // Byte 0, the map's offset slot, stays 0: the pieces are placed in world units.
            cell.color2 = {0, 0, 0, RoomEnvironment(map, v)};
            cell.x = x;
            cell.y = y;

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
