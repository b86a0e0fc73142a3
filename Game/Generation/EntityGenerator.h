#pragma once
// Decides which of a built level's placed entities are spawned and adds the generated ones: pickups,
// the objects the mission needs, enemy and bonus units, and the way units face.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Containers/UnorderedMap.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/Generation/PlacedEntity.h"
#include "Game/Generation/SpawnEntry.h"
#include "Game/Navigation/PathTree.h"

namespace qrn {

class PopulationContext;
class Random;
class TileMap;
class World;
struct LevelGenerationSettings;
struct PopulationEntry;

class EntityGenerator
{
public:
    using TileIndex = unordered_map<iVector2, std::int32_t>;

    // Which placed entity stands on a tile, one map per layer; the layer bits are the ones of a
    // spawn entry's placement and layer classes.
    struct OccupancyLayers
    {
        static constexpr std::int32_t kUnits = 1;
        static constexpr std::int32_t kLoot = 2;
        static constexpr std::int32_t kCover = 4;

        TileIndex units;
        TileIndex loot;
        TileIndex cover;

        // Writes the tile into every layer of the bits.
        void Record(const iVector2& tile, std::int32_t layers, std::int32_t index);
        // Whether any layer of the mask holds the tile.
        bool Holds(const iVector2& tile, std::int32_t mask) const;
        // The entries recorded at the tile, in the order units, loot, cover.
        std::vector<std::int32_t> At(const iVector2& tile) const;
    };

    // The cheapest tile of a room from the exit.
    struct EntryTile
    {
        static constexpr std::int32_t kUnset = -1000000;

        iVector2 tile{kUnset, kUnset};
        float cost = std::numeric_limits<float>::max();

        bool IsSet() const { return tile.x != kUnset || tile.y != kUnset; }
    };

    struct StandableTile
    {
        iVector2 tile;
        float cost = 0.0f;
    };
    using TileList = std::vector<StandableTile>;

    // What one generation learns of the rooms before it places anything.
    struct Analysis
    {
        float totalCells = 0.0f;
        float totalStandable = 0.0f;
        std::int32_t totalUnitCap = 0;
        float greatestAverageCost = 1.0f;
        float greatestStandableCount = 1.0f;
        float normalisingCost = 0.0f;
        std::vector<EntryTile> entryTiles;
        // Rooms by average cost, costliest first.
        std::vector<std::int32_t> roomOrder;
        // Per room, cheapest first.
        std::vector<TileList> roomTiles;
        std::vector<float> averageCosts;
        std::vector<float> standableCounts;
        std::vector<std::int32_t> placedCounts;
        std::vector<std::int32_t> unitCaps;
        // Spent by enemies.
        std::vector<std::int32_t> spentUnitCaps;
        std::vector<float> budgets;
        std::shared_ptr<PathTree> tree;
        TileEntryIndex treeIndex;
    };

    // One object to place in some room.
    struct SpawnRequest
    {
        mapped_const_string_ref name;
        mapped_const_string_ref pickupTable;
        std::uint32_t requiredValue = 0;
        std::int32_t requiredTag = -1;
        float minDepth = 0.0f;
        bool countsTowardRoomLimit = false;
    };

    // Places within a mode 1 pass keep out of connectors too.
    static constexpr std::int32_t kPickupMode = 0;
    static constexpr std::int32_t kRequiredMode = 1;

    // The whole pass over a built level; random draws come from the global generator.
    static void Generate(const LevelGenerationSettings& settings, PopulationContext& context, World& world,
                         TileMap& map, std::vector<PlacedEntity>& placed);
    // As Generate, drawing from random.
    static void Generate(const LevelGenerationSettings& settings, PopulationContext& context, World& world,
                         TileMap& map, std::vector<PlacedEntity>& placed, Random& random);

    // Resolves a placed patch entity that names a definition; leaves entry alone otherwise.
    static void ResolveEntry(const PlacedEntity& placed, SpawnEntry& entry);

    static void AnalyseRooms(TileMap& map, Analysis& analysis);
    // Keeps trunc(n x rate) of the indices not skipped (one more by chance for the fraction), at most
    // maximum when that is not negative; strategy 1 keeps them far apart.
    static void ApplySpawnRate(const std::vector<std::int32_t>& indices, float rate, std::int32_t maximum,
                               std::int32_t strategy, std::vector<PlacedEntity>& placed, Random& random);
    // Records every spawned cover and loot entity.
    static void CollectOccupancy(const std::vector<PlacedEntity>& placed, OccupancyLayers& layers);
    // Claims placed entities of the record's definition for it; returns how many.
    static std::int32_t AssignRequired(std::vector<PlacedEntity>& placed, OccupancyLayers& layers,
                                       const PopulationEntry& record, Random& random);
    static void ShuffleRequests(std::vector<SpawnRequest>& requests, Random& random);
    static void PlaceRequests(TileMap& map, const std::vector<SpawnRequest>& requests, std::int32_t mode,
                              Analysis& analysis, OccupancyLayers& layers, std::vector<PlacedEntity>& placed,
                              Random& random);
    // Places one object of the name on a random tile of the list; returns 1 when placed, else 0.
    static std::int32_t PlaceInRoom(std::int32_t room, OccupancyLayers& layers, TileMap& map, TileList& tiles,
                                    float minDepth, mapped_const_string_ref name, std::uint32_t requiredValue,
                                    std::int32_t requiredTag, Analysis& analysis, std::vector<PlacedEntity>& placed,
                                    Random& random);
    static bool IsTileFree(const SpawnEntry& resolved, const iVector2& tile, const TileMap& map,
                           const OccupancyLayers& layers);
    static bool CanPlaceUnit(const SpawnEntry& resolved, const TileMap& map, const OccupancyLayers& layers,
                             const iVector2& tile, const Analysis& analysis, const std::vector<PlacedEntity>& placed);
    // Whether room x goes before room y when a pick of count units at cost looks for a room.
    static bool CompareRoomsForPick(std::int32_t x, std::int32_t y, std::int32_t count, float cost,
                                    const Analysis& analysis);
};

} // namespace qrn
