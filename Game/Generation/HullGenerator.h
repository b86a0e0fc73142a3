#pragma once
// The visible exterior of a ship: textured border strips along the outline of its tile map, end
// caps, corner and diagonal pieces, and the decals on the hull's outer line. All but the decals
// follow from the tile map and its hull definition alone.
#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Game/Generation/HullDecals.h"
#include "Game/Physics/GridOutlines.h"

namespace qrn {

class Random;
class TextureHandler;
class TileMap;
class TileMapLayer;

// One textured quadrilateral in tile-map units. An axis-aligned piece has corner 0 at (max x, min y),
// 1 at (min x, min y), 2 at (max x, max y) and 3 at (min x, max y).
struct HullQuad
{
    fpVector2 corners[4];
    Texture texture;
    // ua, va, ub, vb: the source rectangle over the full texture size; a mirrored piece swaps ua
    // and ub (horizontally) or va and vb (vertically).
    float uv[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    fpRect bounds;
};

struct HullVisual
{
    std::vector<HullDecal> backDecals;  // their definition sorts them back
    std::vector<HullDecal> frontDecals; // the others
    // Inner corners first, then caps, strips and diagonal pieces, then outer corners.
    std::vector<HullQuad> quads;
};

// Where each cell of the active layer lies within the occupied part of the map, (0, 0) top left
// to (1, 1) bottom right; decal definitions limit their placement by it.
struct HullCellFractions
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<fpVector2> cells; // row-major

    // Off the layer: 0 on the negative side of an axis, else 1.
    fpVector2 At(std::int32_t x, std::int32_t y) const;
};

class HullGenerator
{
public:
    // Clears the visual and builds the hull of the tile map's hull definition; false, with the
    // visual empty, when the map has no hull definition, no outline or a required texture fails.
    static bool Generate(TileMap& tileMap, HullVisual& visual, TextureHandler& textures, Random& random);

    // Generate without the decals: the quads, and in regions the outer lines the decals go on.
    static bool BuildShape(const TileMap& tileMap, HullVisual& visual, TextureHandler& textures,
                           std::vector<Polyline>& regions, HullCellFractions& fractions);

    // The grid the hull outline is traced from (120 by 60 units a cell): 1 hull, 2 a "hole" tile
    // that interrupts the outline, 0 open; a cell enclosed by tiles on all four sides is hull.
    static OutlineGrid BuildGrid(const TileMapLayer& layer, HullCellFractions& fractions);
};

} // namespace qrn
