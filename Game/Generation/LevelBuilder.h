#pragma once
// Builds one ship's tile map: either one named patch or a random room layout whose rooms are filled
// with patches of the level's patch group, written into map-wide layers.
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Definitions/Mission/LevelGenerationSettings.h"
#include "Game/Generation/PatchsetCache.h"
#include "Game/World/Patchset.h"
#include "Game/World/Tileset.h"

namespace qrn {

class Random;
class TileMap;
class TileMapLayer;

class LevelBuilder
{
public:
    // One block of a layout is this many tiles.
    static constexpr std::int32_t kTilesPerBlock = 3;

    LevelBuilder(PatchsetCache& patches, const TilesetTable& tilesets, Random& random);

    // Sets the hull and builds the layers; throws when the result has no tiled layer of depth 0.
    void Build(const LevelGenerationSettings& settings, TileMap& map);
    void BuildRandomLayout(const LevelGenerationSettings& settings, TileMap& map);
    void BuildSpecificPatch(const LevelGenerationSettings& settings, TileMap& map);

    // Writes the patch layer's tiles into target at the tile offset, row by row; false at the first
    // cell outside the target, with the cells before it written. A tile byte past the layer's
    // mappings leaves its cell as it was and is reported once for the layer, naming source.
    static bool BlitLayer(const Patchset::Layer& layer, TileMapLayer& target, iVector2 offset,
                          const std::string& source);

private:
    std::shared_ptr<Tileset> FindTileset(const std::string& path) const;
    static void RequireForeground(const TileMap& map, const std::string& what);

    PatchsetCache& patches_;
    const TilesetTable& tilesets_;
    Random& random_;
};

} // namespace qrn
