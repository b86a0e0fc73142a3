#pragma once
// 4-connected flood fill over an int grid: cells of value 1 reachable from the
// start become 2.

#include "Framework/Code/Common/Core/Geometry.h"

#include <cstdint>
#include <vector>

namespace qrn {

class FloodFillGrid
{
public:
    // Takes the caller's cells (row-major, x + y * width) for the fill.
    FloodFillGrid(iVector2 start, int width, int height, std::vector<std::int32_t> cells);

    // 0 outside the grid.
    std::int32_t GetCell(int x, int y) const;
    // The bounds of the filled cells; they start at the start cell even when it is not fillable.
    void Fill(iRect& bounds);
    // Hands the cells back.
    std::vector<std::int32_t> TakeCells() { return std::move(m_cells); }

private:
    iVector2 m_start;
    int m_width;
    int m_height;
    std::vector<std::int32_t> m_cells;
};

} // namespace qrn
