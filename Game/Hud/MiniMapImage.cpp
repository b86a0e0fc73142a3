/*
 * Paints the active tile layer into a render target, at most one quad per cell. CellGridOf gives
 * access to the layer's cells, MapStretch picks how far they shrink on each axis, and
 * ClassifyMapCell chooses a cell's picture from its flags and neighbours. The slope bits it
 * returns tell DrawMapPicture how to flip the texture.
 */
#include "Game/Hud/MiniMapImage.h"

#include <GL/glew.h>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderTarget.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "Game/World/CellWord.h"
#include "Game/World/TileMap.h"

namespace qrn {

namespace {

// The flags the picture tells cells apart by: a wall stops projectiles, a platform is solid.
constexpr uint32_t kWallFlag = cell::kStopsProjectiles;
constexpr uint32_t kPlatformFlag = cell::kSolid;
constexpr float kPictureDepthUnits = 1024.0f;

bool IsOpenCell(uint32_t value)
{
    return (value & (cell::kOutside | cell::kRevealed)) == 0;
}

bool InShip(const MapCellGrid& grid, int32_t c, int32_t r)
{
    // The range is tested first because At gives 0 off the grid, which would pass for a cell of
    // the ship.
    return c >= 0 && r >= 0 && c < grid.cols && r < grid.rows && (grid.At(c, r) & cell::kOutside) == 0;
}

} // namespace

// Returns the smallest divisor at which more than count cells fit, or the maximum if none does.
// With 200 pixels, a base of 10 and 30 cells, 1 fits 20 and 2 fits 40, so the result is 2. An
// exact fit is not enough and moves on to the next divisor.
int32_t MapStretch(int32_t targetPixels, float basePixels, int32_t count)
{
    for (int32_t k = 1; k < kMaxMapStretch; ++k)
        if (static_cast<float>(targetPixels) / (basePixels / static_cast<float>(k)) > static_cast<float>(count))
            return k;
    return kMaxMapStretch;
}

uint32_t MapCellGrid::At(int32_t c, int32_t r) const
{
    // Off the grid the word is 0, which IsOpenCell takes for an open cell.
    if (!cells || c < 0 || r < 0 || c >= cols || r >= rows)
        return 0;
    return cells[static_cast<size_t>(c) + static_cast<size_t>(r) * static_cast<size_t>(cols)];
}

MapCellGrid CellGridOf(const TileMap& map)
{
    if (!map.HasActiveLayer())
        return {};
    const TileMapLayer& layer = map.GetActiveLayer();
    return {layer.Cells(), layer.Width, layer.Height};
}

bool IsUnexploredArea(const MapCellGrid& grid, int32_t c, int32_t r)
{
    // The cell and its four direct neighbours must all be open; diagonals do not count.
    return IsOpenCell(grid.At(c, r)) && IsOpenCell(grid.At(c - 1, r)) && IsOpenCell(grid.At(c + 1, r)) &&
           IsOpenCell(grid.At(c, r - 1)) && IsOpenCell(grid.At(c, r + 1));
}

MapCellQuad ClassifyMapCell(const MapCellGrid& grid, int32_t c, int32_t r)
{
    MapCellQuad quad;
    uint32_t value = grid.At(c, r);
    // Border cells skip the unexplored test, since their neighbours off the grid would read as
    // open.
    const bool interior = c > 0 && r > 0 && c < grid.cols - 1 && r < grid.rows - 1;
    if (interior && IsUnexploredArea(grid, c, r)) {
        quad.drawn = true;
        quad.texture = MapCellTexture::Filled;
        quad.value = value;
        return quad;
    }
    if (value & cell::kOutside) {
        // Outside the ship only the corners that round off the hull are drawn.
        const bool up = InShip(grid, c, r - 1);
        const bool down = InShip(grid, c, r + 1);
        const bool left = InShip(grid, c - 1, r);
        const bool right = InShip(grid, c + 1, r);
        // A corner has ship on exactly one side of each axis. Ship only below and to the right
        // passes and gets both the floor and the left bit; ship above and below does not.
        if (int32_t(up) + int32_t(down) != 1 || int32_t(left) + int32_t(right) != 1)
            return quad;
        // Only the local copy changes. The added bits leave through quad.value and the map keeps
        // its own.
        value |= cell::kSlope;
        if (down)
            value |= cell::kSlopeFloor;
        if (right)
            value |= cell::kSlopeLeft;
    }
    const bool sloped = (value & cell::kSlopeMask) != 0;
    MapCellTexture texture = MapCellTexture::Inner;
    // The order ranks the flags: a ladder wins over a wall, and a wall over a platform, when a
    // cell has several. The outer slope comes last, for corners with none of these.
    if (value & cell::kLadder)
        texture = MapCellTexture::Ladder;
    else if (value & kWallFlag)
        texture = sloped ? MapCellTexture::SlopeInner : MapCellTexture::Filled;
    else if (value & kPlatformFlag)
        texture = sloped ? MapCellTexture::SlopePlatform : MapCellTexture::Platform;
    else if (value & cell::kOutside)
        texture = MapCellTexture::SlopeOuter;
    quad.drawn = true;
    quad.texture = texture;
    quad.value = value;
    return quad;
}

// The image's target and map must be set, and cellTextures needs an entry for every MapCellTexture
// value. On return the target is still bound and the batch still begun, so finishing both is up to
// the caller.
void DrawMapPicture(MapImage& image, QuadBatch& batch, const Texture* cellTextures)
{
    const RenderTarget& target = *image.target;
    const iVector2 size = target.GetSize();
    target.Bind(true);
    // Zero alpha leaves cells that get no quad transparent.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    const MapCellGrid grid = CellGridOf(*image.map);
    const int32_t kx = MapStretch(size.x, kMapCellPixelsX, grid.cols);
    const int32_t ky = MapStretch(size.y, kMapCellPixelsY, grid.rows);
    image.cellWidth = kMapCellPixelsX / static_cast<float>(kx);
    image.cellHeight = kMapCellPixelsY / static_cast<float>(ky);
    image.stretchX = static_cast<float>(kx);
    image.stretchY = static_cast<float>(ky);

    // One unit per cell; the target's first row is the picture's top.
    const fpRect cells(0.0f, 0.0f, static_cast<float>(size.x) / image.cellWidth,
                       static_cast<float>(size.y) / image.cellHeight);
    ViewProjection::SetOrthographic(cells, batch.viewProjection, Matrix4::Identity(), -kPictureDepthUnits,
                                    kPictureDepthUnits, false);
    batch.Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));

    const PackedColor white = PackedColor::White();
    for (int32_t r = 0; r < grid.rows; ++r) {
        for (int32_t c = 0; c < grid.cols; ++c) {
            const MapCellQuad quad = ClassifyMapCell(grid, c, r);
            if (!quad.drawn)
                continue;
            const Texture& texture = cellTextures[static_cast<int32_t>(quad.texture)];
            if (!texture.physical)
                continue;
            // A full batch is emptied before the next quad is added, keeping the state set by
            // Begin.
            if (batch.IsFull())
                batch.FlushKeepingState();
            fpRect uv = texture.rect;
            // A slope's triangle is the same piece turned to face its open side.
            if (quad.value & cell::kSlopeFloor) {
                // Starting at the far edge with a negative height reads the same piece upside
                // down: y 10 and height 8 become y 18 and height -8. The left bit mirrors x the
                // same way, and both may apply.
                uv.y += uv.height;
                uv.height = -uv.height;
            }
            if (quad.value & cell::kSlopeLeft) {
                uv.x += uv.width;
                uv.width = -uv.width;
            }
            const fpRect rect(static_cast<float>(c), static_cast<float>(r), 1.0f, 1.0f);
            batch.AddTexturedRect(rect, texture.physical, uv, white, 0.0f);
        }
    }
}

} // namespace qrn
