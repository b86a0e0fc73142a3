#pragma once
// The cached picture of one ship on the minimap: the ship's cells drawn once into a render target
// and again only when its cells change.

#include <cstdint>

namespace qrn {

class QuadBatch;
class RenderTarget;
class TileMap;
struct Texture;

// Map pixels per cell at scale 1, and the largest stretch of a picture.
inline constexpr float kMapCellPixelsX = 18.0f;
inline constexpr float kMapCellPixelsY = 9.0f;
inline constexpr int32_t kMaxMapStretch = 3;

struct MapImage
{
    TileMap* map = nullptr;         // not owned
    RenderTarget* target = nullptr; // from the pool, or null
    float cellWidth = 0.0f;         // target pixels per cell
    float cellHeight = 0.0f;
    float stretchX = 1.0f; // drawn this much larger on screen
    float stretchY = 1.0f;
};

// The cell textures of the picture.
enum class MapCellTexture : int32_t
{
    Filled,
    Inner,
    Ladder,
    Platform,
    SlopeInner,
    SlopePlatform,
    SlopeOuter,
    Count
};
inline constexpr int32_t kMapCellTextureCount = static_cast<int32_t>(MapCellTexture::Count);

// The stretch of a picture along one axis: the smallest of 1 and 2 for which the target holds
// more than `count` cells of basePixels / k, else 3.
int32_t MapStretch(int32_t targetPixels, float basePixels, int32_t count);

// Read access to a grid of cell values, row by row; cells outside read as 0.
struct MapCellGrid
{
    const uint32_t* cells = nullptr;
    int32_t cols = 0;
    int32_t rows = 0;

    uint32_t At(int32_t c, int32_t r) const;
};

// The foreground layer of the map; an empty grid without one.
MapCellGrid CellGridOf(const TileMap& map);

// How one cell is drawn: skipped, or a texture with the cell value it is drawn for (outer corners
// gain their slope bits).
struct MapCellQuad
{
    bool drawn = false;
    MapCellTexture texture = MapCellTexture::Filled;
    uint32_t value = 0;
};

MapCellQuad ClassifyMapCell(const MapCellGrid& grid, int32_t c, int32_t r);

// True when the cell and its four edge neighbours are neither outside the ship nor revealed.
bool IsUnexploredArea(const MapCellGrid& grid, int32_t c, int32_t r);

// Sizes the image's cells to its target, clears the target and draws every cell into it with the
// batch, leaving the target bound and the batch projected onto it in cells. The image needs a
// target and its map a foreground layer.
void DrawMapPicture(MapImage& image, QuadBatch& batch, const Texture* cellTextures);

} // namespace qrn
