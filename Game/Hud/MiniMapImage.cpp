#include "Game/Hud/MiniMapImage.h"

namespace qrn {

int32_t MapStretch(int32_t targetPixels, float basePixels, int32_t count)
{
    for (int32_t k = 1; k < kMaxMapStretch; ++k)
        if (static_cast<float>(targetPixels) / (basePixels / static_cast<float>(k)) > static_cast<float>(count))
            return k;
    return kMaxMapStretch;
}

uint32_t MapCellGrid::At(int32_t c, int32_t r) const
{
    if (!cells || c < 0 || r < 0 || c >= cols || r >= rows)
        return 0;
    return cells[static_cast<size_t>(c) + static_cast<size_t>(r) * static_cast<size_t>(cols)];
}

namespace {

bool IsOpenCell(uint32_t value)
{
    return (value & (kMapCellNoTile | kMapCellRevealed)) == 0;
}

bool InShip(const MapCellGrid& grid, int32_t c, int32_t r)
{
    return c >= 0 && r >= 0 && c < grid.cols && r < grid.rows && (grid.At(c, r) & kMapCellNoTile) == 0;
}

} // namespace

bool IsUnexploredArea(const MapCellGrid& grid, int32_t c, int32_t r)
{
    return IsOpenCell(grid.At(c, r)) && IsOpenCell(grid.At(c - 1, r)) && IsOpenCell(grid.At(c + 1, r)) &&
           IsOpenCell(grid.At(c, r - 1)) && IsOpenCell(grid.At(c, r + 1));
}

MapCellQuad ClassifyMapCell(const MapCellGrid& grid, int32_t c, int32_t r)
{
    MapCellQuad quad;
    uint32_t value = grid.At(c, r);
    const bool inner = c > 0 && r > 0 && c < grid.cols - 1 && r < grid.rows - 1;
    if (inner && IsUnexploredArea(grid, c, r)) {
        quad.drawn = true;
        quad.texture = MapCellTexture::Filled;
        quad.value = value;
        return quad;
    }
    if (value & kMapCellNoTile) {
        const bool up = InShip(grid, c, r - 1);
        const bool down = InShip(grid, c, r + 1);
        const bool left = InShip(grid, c - 1, r);
        const bool right = InShip(grid, c + 1, r);
        const int32_t vertical = int32_t(up) + int32_t(down);
        const int32_t horizontal = int32_t(left) + int32_t(right);
        if (vertical != 1 || horizontal != 1)
            return quad;
        value |= kMapCellSlopeMarker;
        if (down)
            value |= kMapCellSlopeFromBelow;
        if (right)
            value |= kMapCellSlopeFromRight;
    }
    const bool sloped = (value & kMapCellSlopes) != 0;
    MapCellTexture texture = MapCellTexture::Inner;
    if (value & kMapCellLadder)
        texture = MapCellTexture::Ladder;
    else if (value & kMapCellSolid)
        texture = sloped ? MapCellTexture::SlopeInner : MapCellTexture::Filled;
    else if (value & kMapCellPlatform)
        texture = sloped ? MapCellTexture::SlopePlatform : MapCellTexture::Platform;
    else if (value & kMapCellNoTile)
        texture = MapCellTexture::SlopeOuter;
    quad.drawn = true;
    quad.texture = texture;
    quad.value = value;
    return quad;
}

} // namespace qrn
