/*
 * Turns the 1-cells connected to the start into 2 with an explicit stack instead of recursion and
 * reports their bounding rectangle. The constructor sizes the buffer to the grid, so an index that
 * passes the range test in GetCell is valid.
 */
#include "Framework/Code/Common/Core/FloodFill.h"

#include <algorithm>

namespace qrn {

FloodFillGrid::FloodFillGrid(iVector2 start, int width, int height, std::vector<std::int32_t> cells)
    : m_start(start), m_width(width), m_height(height), m_cells(std::move(cells))
{
    // Missing cells become 0, which Fill does not enter; surplus cells are dropped.
    m_cells.resize(std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0)));
}

std::int32_t FloodFillGrid::GetCell(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return m_cells[std::size_t(x) + std::size_t(y) * m_width];
}

void FloodFillGrid::Fill(iRect& bounds)
{
    int left = m_start.x, top = m_start.y, right = m_start.x + 1, bottom = m_start.y + 1;
    std::vector<iVector2> stack{m_start};
    while (!stack.empty()) {
        const iVector2 c = stack.back();
        stack.pop_back();
        // A cell can be pushed repeatedly; once it is 2 it is skipped, so the loop ends.
        if (GetCell(c.x, c.y) != 1)
            continue;
        m_cells[std::size_t(c.x) + std::size_t(c.y) * m_width] = 2;
        left = std::min(left, c.x);
        top = std::min(top, c.y);
        right = std::max(right, c.x + 1);
        bottom = std::max(bottom, c.y + 1);
        stack.push_back({c.x, c.y - 1});
        stack.push_back({c.x - 1, c.y});
        stack.push_back({c.x + 1, c.y});
        stack.push_back({c.x, c.y + 1});
    }
    bounds = {left, top, right - left, bottom - top};
}

} // namespace qrn
