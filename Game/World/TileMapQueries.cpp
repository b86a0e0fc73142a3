// The queries of a tile map over its foreground layer and graph.
#include <algorithm>
#include <cmath>

#include "Game/World/CellWord.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapCellReader.h"

namespace qrn {

namespace {

// t - a - b without overflow; a result outside every grid stays outside.
iVector2 LocalCell(const iVector2& t, const iVector2& a, const iVector2& b)
{
    // The differences are taken in 64 bits and cut to half the int32 range. Tile 2000000000 with
    // origin -2000000000 gives 4000000000, which becomes 1073741823 and stays right of the grid;
    // wrapped to 32 bits it would turn negative.
    const auto clamp = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
    };
    return {clamp(std::int64_t(t.x) - a.x - b.x), clamp(std::int64_t(t.y) - a.y - b.y)};
}

// floor without a library call; values from 2^52 up are whole already.
double Floor(double v)
{
    // The negated comparison also sends NaN and infinity back unchanged, as converting them to an
    // integer would be undefined.
    if (!(std::fabs(v) < 4503599627370496.0))
        return v;
    // The conversion cuts toward zero, so negative fractions need one step down: -2.5 becomes -2,
    // which is greater than -2.5, and the result is -3.
    const double t = static_cast<double>(static_cast<std::int64_t>(v));
    return t > v ? t - 1.0 : t;
}

bool IsWhole(double v)
{
    return v == Floor(v);
}

int SignOf(double v)
{
    return (v > 0.0) - (v < 0.0);
}

// The slope segment of a sloped cell, from A to B, in cell units.
void SlopeSegment(std::uint32_t code, std::int32_t column, std::int32_t row, double a[2], double b[2])
{
    // Rows grow downward. These two slopes share the diagonal from the lower left to the upper
    // right corner: in column 3, row 5 it runs from (3, 6) to (4, 5). The other two run from the
    // upper left to the lower right.
    if (code == cell::kCeilingUp || code == cell::kFloorUp) {
        a[0] = column;
        a[1] = row + 1.0;
        b[0] = column + 1.0;
        b[1] = row;
    } else {
        a[0] = column;
        a[1] = row;
        b[0] = column + 1.0;
        b[1] = row + 1.0;
    }
}

// Whether a ray inside a matching sloped cell meets the cell's face at once (else the slope is
// tested), by the slope code.
bool IsSlopeFaceHit(std::uint32_t code, double ex, double ey, double fx, double fy)
{
    // fx and fy are the point's fractions within the cell. In each case the first two tests catch
    // a ray entering through one of the two full sides, and the last a point already in the solid
    // half. A fraction of 0 can also mean the far side, reached while moving left or up, so the
    // last test leaves out zeros where they would pass for the solid half.
    switch (code) {
    case cell::kFloorUp:
        return (ex < 0 && fx == 0) || (ey < 0 && fy == 0) || 1 - fy < fx;
    case cell::kFloorDown:
        return (ex > 0 && fx == 0) || (ey < 0 && fy == 0) || (fx < fy && fx != 0);
    case cell::kCeilingUp:
        return (ex > 0 && fx == 0) || (ey > 0 && fy == 0) || (fx < 1 - fy && fx != 0 && fy != 0);
    case cell::kCeilingDown:
        return (ex < 0 && fx == 0) || (ey > 0 && fy == 0) || (fy < fx && fy != 0);
    // Slope bits that form none of the four slopes count as a full cell.
    default:
        return true;
    }
}

// The normal of a face hit at c: the crossed face, or for a start inside the cell the nearer edge
// (or the slope, when that is nearer still).
fpVector2 FaceNormal(double cx, double cy, double ex, double ey, std::uint32_t word, std::int32_t column,
                     std::int32_t row)
{
    // A whole coordinate means the point lies on a cell side, so the direction of travel picks the
    // normal. x is tested first, so a hit exactly on a corner gets a horizontal normal.
    if (IsWhole(cx))
        return ex >= 0 ? fpVector2(-1, 0) : fpVector2(1, 0);
    if (IsWhole(cy))
        return ey >= 0 ? fpVector2(0, -1) : fpVector2(0, 1);
    const double left = cx - std::floor(cx);
    const double right = std::ceil(cx) - cx;
    const double mx = std::min(left, right);
    const double top = cy - std::floor(cy);
    const double bottom = std::ceil(cy) - cy;
    const double my = std::min(top, bottom);
    const std::uint32_t code = word & cell::kSlopeMask;
    if ((code & cell::kSlope) != 0) {
        double a[2];
        double b[2];
        SlopeSegment(code, column, row, a, b);
        const double fx = b[0] - a[0];
        const double fy = b[1] - a[1];
        // The closest point of the slope, as a fraction from A to B. For A (0, 1), B (1, 0) and
        // the point (0.6, 0.6), u is 0.5 and the distance about 0.14; that is below the 0.4 to the
        // nearest sides, so the slope's normal wins.
        const double u = std::clamp(((cx - a[0]) * fx + (cy - a[1]) * fy) / (fx * fx + fy * fy), 0.0, 1.0);
        const double dx = cx - (a[0] + fx * u);
        const double dy = cy - (a[1] + fy * u);
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (distance < mx && distance < my)
            return TileSlopeNormal(word);
    }
    // On a tie the top or bottom side wins over left or right. The point (0.3, 0.9) is 0.1 from
    // the bottom and 0.3 from the left, so its normal points down.
    if (my <= mx)
        return bottom <= top ? fpVector2(0, 1) : fpVector2(0, -1);
    return right <= left ? fpVector2(1, 0) : fpVector2(-1, 0);
}

// The first t >= 0 at which c + e t lies in [0, width] x [0, height]; false when never.
bool EnterGrid(double cx, double cy, double ex, double ey, std::int32_t width, std::int32_t height, double& t)
{
    // Intersects the spans of t in which the ray lies between the two sides of each axis. Starting
    // at 0 keeps the entry from falling behind the start. With width 10, c = -4 and e = 2, the x
    // span is 2 to 7.
    double lo = 0.0;
    double hi = INFINITY;
    const double c[2] = {cx, cy};
    const double e[2] = {ex, ey};
    const double size[2] = {static_cast<double>(width), static_cast<double>(height)};
    for (int axis = 0; axis < 2; ++axis) {
        // A ray parallel to an axis never changes that coordinate, so it is either within the
        // sides for good or never; dividing by zero could also give NaN.
        if (e[axis] == 0.0) {
            if (c[axis] < 0.0 || c[axis] > size[axis])
                return false;
            continue;
        }
        double t0 = (0.0 - c[axis]) / e[axis];
        double t1 = (size[axis] - c[axis]) / e[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
    }
    t = lo;
    return lo <= hi;
}

} // namespace

GraphNode* TileMap::GetNodeAtPosition(const fpVector2& p)
{
    // Measures from the map's exact position, not from its origin tile as GetNode does.
    const fpVector2 origin = GetPosition();
    return SearchGraph.GetNode({FloorToCell((static_cast<double>(p.x) - origin.x) / kTileWidthUnits),
                                FloorToCell((static_cast<double>(p.y) - origin.y) / kTileHeightUnits)});
}

GraphNode* TileMap::GetNode(const iVector2& tile)
{
    return SearchGraph.GetNode(LocalCell(tile, GetOriginTile(), {}));
}

const GraphNode* TileMap::GetNode(const iVector2& tile, const iVector2& origin) const
{
    return SearchGraph.GetNode(LocalCell(tile, origin, {}));
}

const GraphNode* TileMap::FindFloorNodeBelow(const iVector2& tile, std::int32_t maxRows) const
{
    const iVector2 local = LocalCell(tile, GetOriginTile(), {});
    // The node is used below without a null check, so the column and the first row must lie in the
    // graph; the loop bounds the last row.
    if (local.x < 0 || local.y < 0 || local.x >= SearchGraph.GetWidth())
        return nullptr;
    for (std::int32_t row = local.y; row < SearchGraph.GetHeight(); ++row) {
        // maxRows counts the rows below the start: 0 looks at the tile itself, 2 from row 5 looks
        // at rows 5 to 7, and a negative value searches to the bottom.
        if (maxRows >= 0 && row - local.y > maxRows)
            return nullptr;
        const GraphNode* node = SearchGraph.GetNode({local.x, row});
        if (node->IsStandable())
            return node;
    }
    return nullptr;
}

std::uint32_t TileMap::GetLayerFlags(const iVector2& tile) const
{
    return GetLayerFlags(tile, GetOriginTile());
}

TileMapCellReader::TileMapCellReader(const TileMap& map, const iVector2& origin)
    : origin_(origin), graphWidth_(map.SearchGraph.GetWidth()), graphHeight_(map.SearchGraph.GetHeight())
{
    // Without a layer the reader keeps its defaults and FlagsAt answers kOutsideGrid. A layer
    // without cells leaves cells_ null, which reads as 0 inside the grid.
    if (map.HasActiveLayer()) {
        const TileMapLayer& layer = map.GetActiveLayer();
        hasLayer_ = true;
        cells_ = layer.Cells();
        layerWidth_ = layer.Width;
        layerHeight_ = layer.Height;
        layerOrigin_ = {std::int64_t(origin.x) + layer.CellOffset.x, std::int64_t(origin.y) + layer.CellOffset.y};
    }
}

bool TileMap::CoversTile(const iVector2& tile, const iVector2& origin, std::uint32_t& cell) const
{
    // Builds a reader for this one tile; loops over many tiles should keep a reader of their own.
    return TileMapCellReader(*this, origin).Covers(tile, cell);
}

std::uint32_t TileMap::GetLayerFlags(const iVector2& tile, const iVector2& origin) const
{
    return TileMapCellReader(*this, origin).FlagsAt(tile);
}

iVector2 TileMap::GetLayerCell(const iVector2& tile) const
{
    return LocalCell(tile, HasActiveLayer() ? GetActiveLayer().CellOffset : iVector2(), GetOriginTile());
}

std::int32_t TileMap::GetRoomIndex(const iVector2& tile) const
{
    if (!HasActiveLayer())
        return 0;
    const iVector2 local = GetLayerCell(tile);
    return cell::RoomOf(GetActiveLayer().GetCell(local.x, local.y));
}

const RoomInfo* TileMap::GetRoomAt(const iVector2& tile) const
{
    // A negative index becomes a huge unsigned one and fails the size test. Without a layer the
    // index is 0, so the first room is returned if there is one.
    const std::size_t index = static_cast<std::size_t>(GetRoomIndex(tile));
    return index < Rooms.size() ? &Rooms[index] : nullptr;
}

bool TileMap::OverlapsRect(const fpRect& rect, std::uint32_t mask, bool exact) const
{
    if (!HasActiveLayer())
        return false;
    const TileMapLayer& layer = GetActiveLayer();
    const fpVector2 origin = GetPosition();
    const double x0 = (static_cast<double>(rect.x) - origin.x) / kTileWidthUnits;
    const double y0 = (static_cast<double>(rect.y) - origin.y) / kTileHeightUnits;
    const double x1 = x0 + static_cast<double>(rect.width) / kTileWidthUnits;
    const double y1 = y0 + static_cast<double>(rect.height) / kTileHeightUnits;
    if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1))
        return false;
    // Both ends are inclusive, so a right edge at exactly 3.0 still touches column 3. A rectangle
    // off the grid gives a first index above the last, and the loops do not run.
    const std::int32_t firstColumn = std::max(FloorToCell(x0), 0);
    const std::int32_t lastColumn = std::min(FloorToCell(x1), layer.Width - 1);
    const std::int32_t firstRow = std::max(FloorToCell(y0), 0);
    const std::int32_t lastRow = std::min(FloorToCell(y1), layer.Height - 1);
    for (std::int32_t row = firstRow; row <= lastRow; ++row) {
        for (std::int32_t column = firstColumn; column <= lastColumn; ++column) {
            const std::uint32_t word = layer.GetCell(column, row);
            if ((word & mask) == 0)
                continue;
            if (!exact || (word & cell::kSlope) == 0)
                return true;
            // Two slope bits give the diagonal's start and direction, with the solid half on a
            // fixed side of it. It is enough to test the rectangle corner that reaches deepest
            // into that half. With only kSlopeFloor set in column 3, row 5, the line starts at (3,
            // 5) along (1, 1) and the corner is the lower left: (3.5, 5.2) gives 0.3 and misses,
            // (3.5, 5.7) gives -0.2 and overlaps. Touching the line, at 0, overlaps too.
            const int b30 = (word & cell::kSlopeFloor) != 0 ? 1 : 0;
            const int b31 = (word & cell::kSlopeLeft) != 0 ? 1 : 0;
            const double startX = column + 1 - b30;
            const double startY = row + b31;
            const double dirX = 2 * b30 - 1;
            const double dirY = 1 - 2 * b31;
            const double cornerX = dirY < 0 ? x1 : x0;
            const double cornerY = dirX < 0 ? y0 : y1;
            if ((cornerX - startX) * dirY - (cornerY - startY) * dirX > 0)
                continue;
            return true;
        }
    }
    return false;
}

// Walks the ray from cell border to cell border and stops at the first cell matching the mask. The
// point c is kept in cell units, while r is the length left in world units. A start inside a
// matching full cell hits at once with its whole length remaining.
bool TileMap::RayCast(const fpVector2& d, const fpVector2& s, float length, std::uint32_t mask, RayCastHit& hit) const
{
    if (!HasActiveLayer() || !std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(s.x) || !std::isfinite(s.y) ||
        std::isnan(length))
        return false;
    const TileMapLayer& layer = GetActiveLayer();
    const std::int32_t width = layer.Width;
    const std::int32_t height = layer.Height;
    const std::uint32_t* cells = layer.Cells();
    const fpVector2 origin = GetPosition();
    double cx = (static_cast<double>(s.x) - origin.x) / kTileWidthUnits;
    double cy = (static_cast<double>(s.y) - origin.y) / kTileHeightUnits;
    // Each component is divided by its own tile side, so a step t along e is still a distance in
    // world units and can be taken from r directly.
    const double ex = d.x / kTileWidthUnits;
    const double ey = d.y / kTileHeightUnits;
    double r = length;
    const int sx = SignOf(ex);
    const int sy = SignOf(ey);
    // A zero component never reaches its next boundary, which lies ahead of c: +inf steps.
    const double invEx = ex == 0.0 ? INFINITY : 1.0 / ex;
    const double invEy = ey == 0.0 ? INFINITY : 1.0 / ey;

    std::int32_t column = 0;
    std::int32_t row = 0;
    const auto startCell = [&] {
        column = FloorToCell(cx);
        row = FloorToCell(cy);
        // A point on a border belongs to the cell the ray is about to enter: at cx = 5.0 moving
        // left, the walk starts in column 4.
        if (ex < 0 && IsWhole(cx))
            --column;
        if (ey < 0 && IsWhole(cy))
            --row;
    };
    startCell();
    // Cells off the grid never match: a start outside skips straight to where the ray enters.
    if (r > 0 && (column < 0 || row < 0 || column >= width || row >= height)) {
        double t = 0.0;
        if (!EnterGrid(cx, cy, ex, ey, width, height, t) || t >= r)
            return false;
        if (t > 0.0) {
            cx += ex * t;
            cy += ey * t;
            // The cell is worked out again from the entry point. If rounding leaves that point
            // just outside, the loop below steps on into the grid.
            r -= t;
            startCell();
        }
    }

    for (;;) {
        if (!(r > 0.0))
            return false;
        const bool inside = column >= 0 && row >= 0 && column < width && row < height;
        if (!inside) {
            // Off the grid and moving away: nothing further can match.
            if ((column < 0 && sx <= 0) || (column >= width && sx >= 0) || (row < 0 && sy <= 0) ||
                (row >= height && sy >= 0))
                return false;
        } else if (const std::uint32_t word = cells[static_cast<std::size_t>(column) +
                                                    static_cast<std::size_t>(row) * static_cast<std::size_t>(width)];
                   (word & mask) != 0) {
            const std::uint32_t code = word & cell::kSlopeMask;
            const double fx = cx - Floor(cx);
            const double fy = cy - Floor(cy);
            bool faceHit = code == 0 || IsSlopeFaceHit(code, ex, ey, fx, fy);
            if (!faceHit) {
                double a[2];
                double b[2];
                SlopeSegment(code, column, row, a, b);
                const double fxs = b[0] - a[0];
                const double fys = b[1] - a[1];
                // The cross product of the ray and the slope; 0 means they are parallel and cannot
                // meet in one point.
                const double denom = ex * fys - ey * fxs;
                if (denom != 0.0) {
                    const double acx = a[0] - cx;
                    const double acy = a[1] - cy;
                    // Solves c + e t = A + f u. From (0.2, 0) straight down with e = (0, 1) onto
                    // the slope from (0, 1) to (1, 0), the denominator is -1, t is 0.8 and u is
                    // 0.2, so the hit is at (0.2, 0.8).
                    const double t = (acx * fys - acy * fxs) / denom;
                    const double u = (acx * ey - acy * ex) / denom;
                    // The slope's end points do not count, nor does a crossing beyond the length
                    // left. After a miss the ray crosses the cell's open half and steps on.
                    if (u > 0.0 && u < 1.0 && t > 0.0 && t <= r) {
                        hit.point = {static_cast<float>((cx + ex * t) * kTileWidthUnits + origin.x),
                                     static_cast<float>((cy + ey * t) * kTileHeightUnits + origin.y)};
                        hit.normal = TileSlopeNormal(word);
                        hit.column = column;
                        hit.row = row;
                        hit.remaining = static_cast<float>(r - t);
                        hit.cell = word;
                        return true;
                    }
                }
            }
            if (faceHit) {
                hit.point = {static_cast<float>(cx * kTileWidthUnits + origin.x),
                             static_cast<float>(cy * kTileHeightUnits + origin.y)};
                hit.normal = FaceNormal(cx, cy, ex, ey, word, column, row);
                hit.column = column;
                hit.row = row;
                hit.remaining = static_cast<float>(r);
                hit.cell = word;
                return true;
            }
        }
        // The walk keeps c inside the current cell, so the next boundaries are the cell's own
        // sides: floor(c) + 1 ahead, ceil(c) - 1 behind.
        const double nextX = ex < 0.0 ? column : column + 1.0;
        const double nextY = ey < 0.0 ? row : row + 1.0;
        const double tx = (nextX - cx) * invEx;
        const double ty = (nextY - cy) * invEy;
        // Steps to the nearer border. From (2.25, 4.5) with e = (0.5, 0.25), tx is 1.5 and ty is
        // 2, so the point becomes (3, 4.875) in column 3 and r drops by 1.5. The crossed
        // coordinate is set to the border itself, not summed up, because the face tests rely on it
        // being exactly whole.
        if (ty > tx) {
            cy += ey * tx;
            cx = nextX;
            column += sx;
            r -= tx;
        } else if (ty < tx) {
            cx += ex * ty;
            cy = nextY;
            row += sy;
            r -= ty;
        } else {
            // Through a corner the ray goes straight to the diagonal cell, without testing the two
            // beside it. A zero direction also ends here: both distances are infinite, r becomes
            // negative infinity and the loop stops.
            cx = nextX;
            cy = nextY;
            column += sx;
            row += sy;
            r -= ty;
        }
    }
}

} // namespace qrn
