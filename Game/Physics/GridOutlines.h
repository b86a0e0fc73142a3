#pragma once
// Traces the outlines of the solid cells of a grid: closed rings around solid areas and their holes,
// open chains where an outline runs into solid cells that are not outlined. Segments follow cell
// sides and half-cell diagonals, with the solid part on their right on screen (y downwards).
#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

// Cell code: low byte 1 is an outlined solid cell, any other non-zero low byte a solid cell that is
// not outlined (it hides its neighbours' sides), 0 empty. Bits 8-11 are the shape kind: 0 a full
// cell; 1, 3, 5, 7 a half-cell right triangle with its right angle at (x+1, y+1), (x, y+1), (x+1, y)
// and (x, y); other kinds have no edges.
struct OutlineGrid
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    // World units per cell.
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    // The code of every position outside the grid.
    std::uint16_t outsideValue = 0;
    // Row-major, y * width + x.
    std::vector<std::uint16_t> cells;

    // The code at (x, y), the outside value off the grid.
    std::uint16_t At(std::int32_t x, std::int32_t y) const;
};

// Appends the grid's outlines in world units (corner (cx, cy) is (cx * cellWidth, cy * cellHeight)).
// A closed ring repeats its first point at its end.
void TraceGridOutlines(std::vector<std::vector<fpVector2>>& outlines, const OutlineGrid& grid);

} // namespace qrn
