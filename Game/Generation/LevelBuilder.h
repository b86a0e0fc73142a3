#pragma once
// Builds one ship's tile map: either one named patch or a random room layout whose rooms are filled
// with patches of the level's patch group, written into map-wide layers.
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Definitions/Mission/LevelGenerationSettings.h"
#include "Game/Generation/PatchsetCache.h"
#include "Game/Generation/PlacedEntity.h"
#include "Game/World/Patchset.h"
#include "Game/World/Tileset.h"

namespace qrn {

class Random;
class RoomInfo;
class TileMap;
class TileMapLayer;

class LevelBuilder
{
public:
    // One block of a layout is this many tiles.
    static constexpr std::int32_t kTilesPerBlock = 3;

    LevelBuilder(PatchsetCache& patches, const TilesetTable& tilesets, Random& random);

    // Sets the hull, builds the layers, then the rooms, doors and entity list; throws when the layers
    // have no tiled layer of depth 0.
    void Build(std::vector<PlacedEntity>& entities, const LevelGenerationSettings& settings, TileMap& map);
    void BuildRandomLayout(std::vector<PlacedEntity>& entities, const LevelGenerationSettings& settings, TileMap& map);
    void BuildSpecificPatch(std::vector<PlacedEntity>& entities, const LevelGenerationSettings& settings, TileMap& map);
    // From the placements of the map's layers: the entity list, script entities, doors, rooms with
    // their cells, locked doors and neighbours.
    void BuildRooms(const LevelGenerationSettings& settings, std::vector<PlacedEntity>& entities, TileMap& map);
    // Appends the room of a "room_info" entity with its properties.
    static RoomInfo& CreateRoomInfo(TileMap& map, const PlacedEntity& placed);

    // Writes the patch layer's tiles into target at the tile offset, row by row; false at the first
    // cell outside the target, with the cells before it written. A tile byte past the layer's
    // mappings leaves its cell as it was and is reported once for the layer, naming source.
    static bool BlitLayer(const Patchset::Layer& layer, TileMapLayer& target, iVector2 offset,
                          const std::string& source);

    // The map's placements keep their layers' saved part instead of the patch file's layers: the
    // patch caches may let the files go, and a built level saves as a loaded one does.
    static void KeepSavedParts(TileMap& map);

private:
    // The loaded tileset of a tiled patch layer; null, with a warning naming the patch file, the layer
    // and the tileset, for one that is not loaded.
    std::shared_ptr<Tileset> FindTileset(const Patchset::Layer& layer, const std::string& source);
    void RequireForeground(const TileMap& map, const std::string& what) const;

    PatchsetCache& patches_;
    const TilesetTable& tilesets_;
    Random& random_;
    // The first tiled layer of this build whose tileset is not loaded, for the error of a level left
    // without a foreground.
    std::string missingTileset_;
};

} // namespace qrn
