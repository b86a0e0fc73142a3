/*
 * Turns a grid of cell codes into outline polylines. TraceGridOutlines checks the grid and hands
 * it to a Tracer, which must collect the edges before it walks them. Collecting goes through the
 * cells row by row, drops sides hidden by a neighbour and merges collinear unit segments into long
 * edges. Walking then links edges end to start, uses each one once and scales the corners to world
 * units. Both phases share the edge list and the per-cell records that index into it.
 */
#include "Game/Physics/GridOutlines.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>

#include "Framework/Code/Common/Core/AssertReleaseError.h"

namespace qrn {

namespace {

// Serves both the dot product of unit normals and angles in degrees.
constexpr double kTolerance = 0.00001;
constexpr double kPi = 3.14159265358979323846;

// Axis sides run clockwise on screen: left side up, top to the right, right side down, bottom to
// the left, so one side's end is the next one's start.
struct Side
{
    iVector2 normal;
    iVector2 start;
    iVector2 end;
};

// Outward normal and unit segment (corner offsets from the cell) of each side; the solid part lies
// on the segment's right on screen.
const Side kSides[8] = {
    {{-1, 0}, {0, 1}, {0, 0}},  {{0, -1}, {0, 0}, {1, 0}}, {{1, 0}, {1, 0}, {1, 1}}, {{0, 1}, {1, 1}, {0, 1}},
    {{-1, -1}, {0, 1}, {1, 0}}, {{1, -1}, {0, 0}, {1, 1}}, {{1, 1}, {1, 0}, {0, 1}}, {{-1, 1}, {1, 1}, {0, 0}},
};

// The cell diagonally across a side's end corner, and the cell beside it, as offsets.
const iVector2 kAcrossCorner[8] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
// For side 0, which ends at the cell's top left corner, the cell across is (-1, -1) and the one
// beside is (0, -1), directly above.
const iVector2 kBesideCorner[8] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};

// Code 0x0301 gives kind 3, and its low byte 1 marks the cell as outlined.
std::int32_t ShapeKind(std::uint16_t code)
{
    return (code >> 8) & 0xF;
}

std::int32_t LowByte(std::uint16_t code)
{
    return code & 0xFF;
}

// A triangle has the two axis sides that meet at its right angle and the diagonal facing away from
// it: kind 1 has right (2), bottom (3) and diagonal 4.
bool KindHasSide(std::int32_t kind, int side)
{
    switch (kind) {
    case 0:
        return side <= 3;
    case 1:
        return side == 3 || side == 2 || side == 4;
    case 3:
        return side == 3 || side == 0 || side == 5;
    case 5:
        return side == 1 || side == 2 || side == 7;
    case 7:
        return side == 1 || side == 0 || side == 6;
    default:
        return false;
    }
}

// Whether a neighbour's triangle has the side opposite to the given axis side.
bool TriangleCovers(std::int32_t kind, int side)
{
    // Indexed by the asking cell's side: its left side (0) is covered when the neighbour on the
    // left has a right side, as kinds 5 and 1 do.
    static const std::int32_t kCovering[4][2] = {{5, 1}, {1, 3}, {3, 7}, {5, 7}};
    return kind == kCovering[side][0] || kind == kCovering[side][1];
}

// A run of unit segments of one side. firstCell lies at the start and lastCell at the end in
// walking direction, not in scan order; TurnAllowed relies on this when it looks around the end
// corner from lastCell.
struct OutlineEdge
{
    iVector2 start;
    iVector2 end;
    int side = 0;
    iVector2 firstCell;
    iVector2 lastCell;
    bool remaining = true;
};

struct OutlineCell
{
    iVector2 cell;
    // Indices into the tracer's edge list by side, -1 for none. Cells along a merged edge hold the
    // same index.
    int edges[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

fpVector2 UnitNormal(int side)
{
    const iVector2& n = kSides[side].normal;
    const double length = std::sqrt(static_cast<double>(n.x * n.x + n.y * n.y));
    return {static_cast<float>(n.x / length), static_cast<float>(n.y / length)};
}

class Tracer
{
public:
    // Keeps a reference to the grid, which must outlive the tracer. The size of present comes from
    // cells, so cells must stay declared before it.
    explicit Tracer(const OutlineGrid& grid_)
        : grid(grid_), cells(static_cast<std::size_t>(grid_.width) * static_cast<std::size_t>(grid_.height)),
          present(cells.size(), false)
    {}

    void CollectEdges()
    {
        for (std::int32_t y = 0; y < grid.height; ++y) {
            for (std::int32_t x = 0; x < grid.width; ++x) {
                const std::uint16_t code = grid.At(x, y);
                if (LowByte(code) != 1)
                    continue;
                OutlineCell& record = cells[Index(x, y)];
                record.cell = {x, y};
                present[Index(x, y)] = true;
                for (int side = 0; side < 8; ++side) {
                    if (KindHasSide(ShapeKind(code), side) && SideStays(x, y, side))
                        record.edges[side] = AddSegment({x, y}, side);
                }
            }
        }
    }

    void WalkRings(std::vector<std::vector<fpVector2>>& outlines)
    {
        for (std::size_t first = 0; first < edges.size(); ++first) {
            if (!edges[first].remaining)
                continue;
            std::deque<iVector2> points;
            int current = static_cast<int>(first);
            bool forward = true;
            while (current >= 0) {
                OutlineEdge& edge = edges[current];
                // Cleared before the search, so that the edge cannot be found as its own neighbour
                // or taken by a later outline.
                edge.remaining = false;
                const int next = FindNext(edge, forward);
                if (forward) {
                    points.push_back(edge.start);
                    if (next < 0) {
                        // The forward walk stops at a gap or back at the first edge; in the second
                        // case this end point is the ring's repeated first point. A lone full cell
                        // at (0, 0) among empty ones gives (0,1), (0,0), (1,0), (1,1), (0,1).
                        points.push_back(edge.end);
                        forward = false;
                        // Continues backwards from the first edge, so a chain entered in its
                        // middle still becomes one outline. After a closed ring the predecessor is
                        // already used.
                        current = FindNext(edges[first], false);
                        continue;
                    }
                } else {
                    points.push_front(edge.start);
                }
                current = next;
            }
            // Corners are scaled only here, so the comparisons during the walk are exact integer
            // ones.
            std::vector<fpVector2>& outline = outlines.emplace_back();
            outline.reserve(points.size());
            for (const iVector2& p : points)
                outline.emplace_back(static_cast<float>(p.x) * grid.cellWidth,
                                     static_cast<float>(p.y) * grid.cellHeight);
        }
    }

private:
    std::size_t Index(std::int32_t x, std::int32_t y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(grid.width) + static_cast<std::size_t>(x);
    }

    bool HasRecord(const iVector2& c) const
    {
        return c.x >= 0 && c.y >= 0 && c.x < grid.width && c.y < grid.height && present[Index(c.x, c.y)];
    }

    // Diagonals lie inside their cell, so no neighbour hides them. A neighbouring triangle hides
    // an axis side only with its own facing side, a full cell with any non-zero low byte.
    bool SideStays(std::int32_t x, std::int32_t y, int side) const
    {
        if (side >= 4)
            return true;
        const iVector2& n = kSides[side].normal;
        const std::uint16_t neighbour = grid.At(x + n.x, y + n.y);
        if (ShapeKind(neighbour) != 0)
            return !TriangleCovers(ShapeKind(neighbour), side);
        return LowByte(neighbour) == 0;
    }

    // Joins the side's unit segment to an edge of the same side that it extends, else starts one.
    int AddSegment(const iVector2& cell, int side)
    {
        const iVector2 start(cell.x + kSides[side].start.x, cell.y + kSides[side].start.y);
        const iVector2 end(cell.x + kSides[side].end.x, cell.y + kSides[side].end.y);
        // In the row by row scan, left and bottom sides grow at their start, top and right sides
        // at their end. A segment therefore has at most one edge to extend, and two existing edges
        // never need joining.
        for (std::size_t i = 0; i < edges.size(); ++i) {
            OutlineEdge& edge = edges[i];
            if (edge.side != side)
                continue;
            if (edge.start == end) {
                edge.start = start;
                edge.firstCell = cell;
                return static_cast<int>(i);
            }
            if (edge.end == start) {
                edge.end = end;
                edge.lastCell = cell;
                return static_cast<int>(i);
            }
        }
        OutlineEdge edge;
        edge.start = start;
        edge.end = end;
        edge.side = side;
        edge.firstCell = cell;
        edge.lastCell = cell;
        edges.push_back(edge);
        return static_cast<int>(edges.size() - 1);
    }

    bool TurnAllowed(const OutlineEdge& a, const OutlineEdge& b) const
    {
        const fpVector2 na = UnitNormal(a.side);
        const fpVector2 nb = UnitNormal(b.side);
        // Opposite normals would send the walk straight back.
        if (std::fabs(static_cast<double>(na.Dot(nb)) + 1.0) < kTolerance)
            return false;
        // The turn in degrees, brought into (-180, 180]. From a left side (normal at 180) to a top
        // side (-90) the difference 270 becomes -90: negative turns are outward corners of the
        // solid.
        double d = (std::atan2(na.y, na.x) - std::atan2(nb.y, nb.x)) * 180.0 / kPi;
        if (d <= -180.0)
            d += 360.0;
        else if (d > 180.0)
            d -= 360.0;
        const auto near = [d](double angle) { return std::fabs(d - angle) < kTolerance; };
        if (!near(-45.0) && !near(-90.0) && !near(-135.0))
            return true;
        // A solid cell diagonally across forbids an outward turn. The walk can then cross into
        // that cell, so two full cells touching only at a corner share one ring.
        const iVector2& across = kAcrossCorner[a.side];
        if (LowByte(grid.At(a.lastCell.x + across.x, a.lastCell.y + across.y)) != 0)
            return false;
        if (a.side < 4 && !near(-135.0))
            return true;
        // After a diagonal edge, or at a sharp 135 degree tip, this cell touches the corner as
        // well and must be empty too.
        const iVector2& beside = kBesideCorner[a.side];
        return LowByte(grid.At(a.lastCell.x + beside.x, a.lastCell.y + beside.y)) == 0;
    }

    // The remaining edge that continues the walk from this one (its successor forward, its
    // predecessor backward), or -1.
    int FindNext(const OutlineEdge& edge, bool forward)
    {
        std::vector<bool> visited(cells.size(), false);
        int found = -1;
        const auto tryCell = [&](const iVector2& c) {
            if (found >= 0 || !HasRecord(c) || visited[Index(c.x, c.y)])
                return;
            visited[Index(c.x, c.y)] = true;
            for (int slot = 0; slot < 8 && found < 0; ++slot) {
                const int number = cells[Index(c.x, c.y)].edges[slot];
                if (number < 0 || !edges[number].remaining)
                    continue;
                const OutlineEdge& candidate = edges[number];
                if (forward ? candidate.start == edge.end && TurnAllowed(edge, candidate)
                            : candidate.end == edge.start && TurnAllowed(candidate, edge))
                    found = number;
            }
        };
        // A longer edge's last cell is reached below, as a neighbour of the cell before it.
        tryCell(edge.firstCell);
        const fpVector2 n = UnitNormal(edge.side);
        // Rotations of the normal that pick neighbouring cells; rounding turns each component into
        // -1, 0 or 1. The order matters because the first match wins. Axis edges leave out the two
        // diagonal cells behind them.
        static const double kTurns[] = {0.0, 90.0, -90.0, -45.0, 45.0, 135.0, -135.0};
        const int turnCount = edge.side >= 4 ? 7 : 5;
        const std::int32_t x0 = std::min(edge.firstCell.x, edge.lastCell.x);
        const std::int32_t x1 = std::max(edge.firstCell.x, edge.lastCell.x);
        const std::int32_t y0 = std::min(edge.firstCell.y, edge.lastCell.y);
        const std::int32_t y1 = std::max(edge.firstCell.y, edge.lastCell.y);
        for (std::int32_t y = y0; y <= y1 && found < 0; ++y) {
            for (std::int32_t x = x0; x <= x1 && found < 0; ++x) {
                for (int t = 0; t < turnCount && found < 0; ++t) {
                    const double a = kTurns[t] * kPi / 180.0;
                    const double ox = n.x * std::cos(a) - n.y * std::sin(a);
                    const double oy = n.x * std::sin(a) + n.y * std::cos(a);
                    tryCell(
                        {x + static_cast<std::int32_t>(std::round(ox)), y + static_cast<std::int32_t>(std::round(oy))});
                }
            }
        }
        return found;
    }

    const OutlineGrid& grid;
    std::vector<OutlineCell> cells;
    std::vector<bool> present;
    std::vector<OutlineEdge> edges;
};

} // namespace

std::uint16_t OutlineGrid::At(std::int32_t x, std::int32_t y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return outsideValue;
    return cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
}

void TraceGridOutlines(std::vector<std::vector<fpVector2>>& outlines, const OutlineGrid& grid)
{
    // At() indexes by width and height without looking at the vector's size, so they must agree.
    // Negative sizes are tested first because the casts would make them huge.
    if (grid.width < 0 || grid.height < 0 ||
        grid.cells.size() != static_cast<std::size_t>(grid.width) * static_cast<std::size_t>(grid.height))
        ThrowAssertReleaseError("Outline grid of " + std::to_string(grid.width) + " x " + std::to_string(grid.height) +
                                " cells holds " + std::to_string(grid.cells.size()) + " codes");
    Tracer tracer(grid);
    tracer.CollectEdges();
    tracer.WalkRings(outlines);
}

} // namespace qrn
