// The entity generator's view of the rooms and how it puts one object into a room: the path tree
// from the exit, the standable tiles of each room, occupancy and the tests a tile must pass.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Generation/EntityGenerator.h"
#include "Game/Generation/PlacedRoom.h"
#include "Game/Navigation/PathFinder.h"
#include "Game/Navigation/PathTree.h"
#include "Game/World/CellWord.h"
#include "Game/World/Entity.h"
#include "Game/World/TileMap.h"

namespace qrn {

namespace {

// The tree from the exit reaches every room; no real route costs this much.
constexpr float kAnalysisBudget = 10000000.0f;
// Walkers only: no air links and no links into other ships.
constexpr std::uint32_t kAnalysisBlockedKinds = 132;
// Handed to the path search along with the blocked link kinds, so it limits which tiles
// AnalyseRooms can reach and therefore which tiles objects can stand on.
constexpr std::int32_t kAnalysisJumpHeight = 2;
// Bit in a graph node's flags that CanPlaceUnit demands; a tile whose node lacks it takes no
// object that stands.
constexpr std::int32_t kFloorFlag = 0x04;
// A cell an object may not overlap.
constexpr std::uint32_t kPlacementBlocker = cell::kStopsProjectiles;
// Objects keep this far inside their bounds when tested against blocking cells.
constexpr float kBoundsInset = 5.0f;
// Tries per request in PlaceRequests. The first nine leave each room to chance; the tenth is
// forced and takes the first room that accepts the object.
constexpr std::int32_t kPlacementAttempts = 10;

// A room's unit limit. A Capacity of 0 is a real limit of no units; only a negative one falls
// through to the formula.
std::int32_t UnitCapOf(const RoomInfo& room)
{
    if (room.Capacity >= 0)
        return room.Capacity;
    // The limit grows with the logarithm of GenerationA: 900 gives 9 x log10(10) = 9, while 100
    // gives 9 x 0.301 = 2.7, cut to 2. Very small rooms would come out at 0, so the next line
    // lifts them to 1.
    const double cap = 9.0 * std::log10(1.0 + static_cast<double>(room.GenerationA) / 100.0);
    return std::max(1, static_cast<std::int32_t>(cap));
}

// Nodes can carry a room number that names no room; AnalyseRooms must drop those before it indexes
// the per-room arrays.
bool IsRoomIndex(const TileMap& map, std::int32_t room)
{
    return room >= 0 && static_cast<std::size_t>(room) < map.Rooms.size();
}

// The world position of the active layer's first cell.
fpVector2 LayerOrigin(const TileMap& map)
{
    // Both offsets are in cells, so they are added before the scaling to world units. Without an
    // active layer the map's origin alone counts.
    iVector2 cellOrigin = map.GetOriginTile();
    if (map.HasActiveLayer())
        cellOrigin = cellOrigin + map.GetActiveLayer().CellOffset;
    return {static_cast<float>(cellOrigin.x) * kTileWidthUnits, static_cast<float>(cellOrigin.y) * kTileHeightUnits};
}

} // namespace

// Bits combine: 5 writes the index into units and cover. A tile already held in a layer is
// overwritten, so the layer then knows only the latest entity there.
void EntityGenerator::OccupancyLayers::Record(const iVector2& tile, std::int32_t bits, std::int32_t index)
{
    if ((bits & kUnits) != 0)
        units[tile] = index;
    if ((bits & kLoot) != 0)
        loot[tile] = index;
    if ((bits & kCover) != 0)
        cover[tile] = index;
}

// A mask of 0 finds nothing, so an object whose layer class is 0 is not stopped by occupancy.
bool EntityGenerator::OccupancyLayers::Holds(const iVector2& tile, std::int32_t mask) const
{
    return ((mask & kUnits) != 0 && units.count(tile) != 0) || ((mask & kLoot) != 0 && loot.count(tile) != 0) ||
           ((mask & kCover) != 0 && cover.count(tile) != 0);
}

// An entity recorded in several layers comes back once for each of them, so callers must cope with
// repeats.
std::vector<std::int32_t> EntityGenerator::OccupancyLayers::At(const iVector2& tile) const
{
    std::vector<std::int32_t> found;
    for (const TileIndex* layer : {&units, &loot, &cover}) {
        const auto hit = layer->find(tile);
        if (hit != layer->end())
            found.push_back(hit->second);
    }
    return found;
}

void EntityGenerator::AnalyseRooms(TileMap& map, Analysis& analysis)
{
    // Each per-room array gets one slot per room here, including rooms the search never reaches,
    // so later code may index them by any valid room number. The totals further down are added to
    // and not cleared, so the analysis must come in fresh.
    const std::size_t roomCount = map.Rooms.size();
    analysis.entryTiles.assign(roomCount, EntryTile());
    analysis.roomTiles.assign(roomCount, TileList());
    analysis.averageCosts.assign(roomCount, 0.0f);
    analysis.standableCounts.assign(roomCount, 0.0f);
    analysis.placedCounts.assign(roomCount, 0);
    analysis.unitCaps.assign(roomCount, 0);
    analysis.spentUnitCaps.assign(roomCount, 0);
    analysis.budgets.assign(roomCount, 0.0f);
    analysis.treeIndex.clear();

    // The map's own graph is searched, so the exit tile is the map's own.
    PathRequest request;
    request.start = map.ExitTile;
    request.goal = map.ExitTile;
    request.costBudget = kAnalysisBudget;
    request.blockedKinds = kAnalysisBlockedKinds;
    request.jumpHeight = kAnalysisJumpHeight;
    PathFinder finder(map.SearchGraph);
    analysis.tree = finder.BuildTree(request);

    // Without a tree the entry tiles stay unset and the tile lists empty, while caps and room
    // order are still filled in. CanPlaceUnit then refuses every tile.
    if (analysis.tree != nullptr) {
        analysis.tree->IndexByTile(analysis.treeIndex);
        for (const PathTreeEntry* entry : analysis.tree->GetEntries()) {
            const GraphNode& node = *entry->node;
            if (!IsRoomIndex(map, node.room))
                continue;
            const auto room = static_cast<std::size_t>(node.room);
            const iVector2 tile(node.tileX, node.tileY);
            EntryTile& entryTile = analysis.entryTiles[room];
            // The first entry of a room is taken whatever its cost, later ones only when strictly
            // cheaper, so the earlier one stays on a tie. The entry tile need not be standable.
            if (!entryTile.IsSet() || entry->cost < entryTile.cost) {
                entryTile.tile = tile;
                entryTile.cost = entry->cost;
            }
            // Door tiles are kept out of the lists that placement draws from, though one may still
            // be its room's entry tile.
            if (node.IsStandable() && map.DoorTiles.count(tile) == 0)
                analysis.roomTiles[room].push_back({tile, entry->cost});
        }
    }

    float greatestAverage = 0.0f;
    float greatestCount = 0.0f;
    for (std::size_t room = 0; room < roomCount; ++room) {
        TileList& tiles = analysis.roomTiles[room];
        RoomInfo& info = map.Rooms[room];
        if (!tiles.empty()) {
            // CanPlaceUnit takes front() as the cheapest tile of the room and the code below takes
            // back() as the costliest, so both rest on this order.
            std::sort(tiles.begin(), tiles.end(),
                      [](const StandableTile& a, const StandableTile& b) { return a.cost < b.cost; });
            double sum = 0.0;
            for (const StandableTile& tile : tiles)
                sum += tile.cost;
            const auto count = static_cast<float>(tiles.size());
            const auto average = static_cast<float>(sum / static_cast<double>(tiles.size()));
            analysis.averageCosts[room] = average;
            analysis.standableCounts[room] = count;
            info.GenerationB = average;
            info.GenerationC = static_cast<std::int32_t>(tiles.size());
            analysis.normalisingCost = tiles.back().cost;
            greatestAverage = std::max(greatestAverage, average);
            greatestCount = std::max(greatestCount, count);
            analysis.totalCells += static_cast<float>(info.GenerationA);
            analysis.totalStandable += count;
        }
        const std::int32_t cap = UnitCapOf(info);
        analysis.unitCaps[room] = cap;
        // Despite its name this starts at the full cap, and CompareRoomsForPick reads it as the
        // units the room can still take.
        analysis.spentUnitCaps[room] = cap;
        analysis.totalUnitCap += cap;
    }
    // PlaceRequests divides by the greatest average, so 1 stands in when no room has a cost above
    // 0.
    analysis.greatestAverageCost = greatestAverage > 0.0f ? greatestAverage : 1.0f;
    analysis.greatestStandableCount = greatestCount > 0.0f ? greatestCount : 1.0f;

    analysis.roomOrder.resize(roomCount);
    for (std::size_t room = 0; room < roomCount; ++room)
        analysis.roomOrder[room] = static_cast<std::int32_t>(room);
    // Rooms without standable tiles have an average of 0 and therefore sink to the end. Rooms of
    // equal average come in no promised order, since std::sort does not keep ties in place.
    std::sort(analysis.roomOrder.begin(), analysis.roomOrder.end(), [&](std::int32_t a, std::int32_t b) {
        return analysis.averageCosts[static_cast<std::size_t>(a)] > analysis.averageCosts[static_cast<std::size_t>(b)];
    });
}

bool EntityGenerator::IsTileFree(const SpawnEntry& resolved, const iVector2& tile, const TileMap& map,
                                 const OccupancyLayers& layers)
{
    const fpRect& bounds = resolved.collisionBox;
    // An object without a collision box skips the occupancy test as well as the cell test.
    if (bounds.IsZero())
        return true;
    // The box is moved to the tile's anchor point and shrunk by 5 units on each side, so one that
    // just touches a neighbouring wall still passes. A tile x of 3 with an anchor of 0.5 shifts
    // the box by 3.5 tile widths.
    const fpRect inner(bounds.x + (static_cast<float>(tile.x) + resolved.tileAnchor.x) * kTileWidthUnits + kBoundsInset,
                       bounds.y + (static_cast<float>(tile.y) + resolved.tileAnchor.y) * kTileHeightUnits +
                           kBoundsInset,
                       bounds.width - 2.0f * kBoundsInset, bounds.height - 2.0f * kBoundsInset);
    if (map.OverlapsRect(inner, kPlacementBlocker, false))
        return false;
    // Only this one tile is looked up, however wide the box is. What blocks the object is its
    // layerClass, whereas PlaceInRoom records it under its placementClass; the two may differ.
    return !layers.Holds(tile, resolved.layerClass);
}

// Tests for everything that does not fly: the tile must be reached by the tree, have the floor
// flag and be free, and cover close by on the same row must stand on the side the room is entered
// from. No cover in reach passes, cover on the far side alone fails, and cover on both sides
// passes.
bool EntityGenerator::CanPlaceUnit(const SpawnEntry& resolved, const TileMap& map, const OccupancyLayers& layers,
                                   const iVector2& tile, const Analysis& analysis,
                                   const std::vector<PlacedEntity>& placed)
{
    if (analysis.tree == nullptr)
        return false;
    const auto entry = analysis.treeIndex.find(tile);
    if (entry == analysis.treeIndex.end() || (entry->second->node->flags & kFloorFlag) == 0)
        return false;
    if (!IsTileFree(resolved, tile, map, layers))
        return false;
    // With a width of 0 the loop below sees only the unit's own tile and skips it, so the cover
    // rule passes.
    const std::int32_t width = resolved.definition != nullptr ? resolved.definition->SpawnWidth : 0;
    bool nearCover = false;
    bool farCover = false;
    for (std::int32_t i = -width; i <= width; ++i) {
        if (i == 0)
            continue;
        for (const std::int32_t index : layers.At({tile.x + i, tile.y})) {
            const PlacedEntity& other = placed[static_cast<std::size_t>(index)];
            // At also returns units and loot from the neighbouring tiles, which have no say in the
            // cover rule.
            if ((other.resolved.placementClass & OccupancyLayers::kCover) == 0)
                continue;
            const std::int32_t room = other.room;
            // Cover in no known room, or in one without standable tiles, gives no entrance to
            // judge by. The unit is refused at once, even if other cover would shield it.
            if (room < 0 || static_cast<std::size_t>(room) >= analysis.roomTiles.size() ||
                analysis.roomTiles[static_cast<std::size_t>(room)].empty())
                return false;
            // The room is entered from its cheapest tile: cover between it and the unit shields it.
            const std::int32_t entered = analysis.roomTiles[static_cast<std::size_t>(room)].front().tile.x;
            // For a unit at x 10 in a room entered at x 4, cover at x 8 is near and cover at x 12
            // is far. When the entrance is in the unit's own column, cover on either side counts
            // as far.
            if ((i < 0 && entered < tile.x) || (i > 0 && entered > tile.x))
                nearCover = true;
            else
                farCover = true;
        }
    }
    return nearCover || !farCover;
}

std::int32_t EntityGenerator::PlaceInRoom(std::int32_t room, OccupancyLayers& layers, TileMap& map, TileList& tiles,
                                          float minDepth, mapped_const_string_ref name, std::uint32_t requiredValue,
                                          std::int32_t requiredTag, Analysis& analysis,
                                          std::vector<PlacedEntity>& placed, Random& random)
{
    // Resolved once at the origin for the tests alone; IsTileFree moves the box to each tile
    // tried.
    SpawnEntry resolved;
    ResolveSpawnEntry(fpVector2(0.0f, 0.0f), name, resolved, nullptr);
    const GameObjectDefinition* definition = resolved.definition;
    const bool flying = definition != nullptr && definition->IsFlying;
    // A room whose costliest tile is the exit has cost 0 there; depths then stay 0 rather than NaN.
    const float normalising = analysis.normalisingCost != 0.0f ? analysis.normalisingCost : 1.0f;

    // Tiles below this mark are still untried. The function gives up only when the mark reaches 0,
    // that is after each tile has been refused once.
    std::size_t candidates = tiles.size();
    while (candidates > 0) {
        const auto index = static_cast<std::size_t>(random.NextInt(static_cast<int>(candidates)));
        const StandableTile standable = tiles[index];
        const float depth = standable.cost / normalising;
        iVector2 chosen = standable.tile;
        fpVector2 point;
        bool accepted = false;
        if (flying) {
            const GraphNode* node = map.GetNode(standable.tile);
            const std::int32_t headroom = node != nullptr ? node->clearance : 0;
            // Flyers hang at three quarters of the headroom, at least 4 tiles up but always short
            // of the full headroom. A headroom of 12 gives a rise of 9; a headroom of 4 gives 4,
            // cut to 3. Smaller y is higher, so the rise is subtracted.
            const std::int32_t rise =
                std::min(std::max(4, static_cast<std::int32_t>(0.75f * static_cast<float>(headroom))), headroom - 1);
            chosen = {standable.tile.x, standable.tile.y - rise};
            accepted = node != nullptr && minDepth <= depth && headroom >= definition->MinFlyHeight &&
                       IsTileFree(resolved, chosen, map, layers);
            point = {static_cast<float>(chosen.x) * kTileWidthUnits + kTileWidthUnits / 2.0f,
                     static_cast<float>(chosen.y) * kTileHeightUnits + kTileHeightUnits / 2.0f};
        } else {
            accepted = minDepth <= depth && CanPlaceUnit(resolved, map, layers, chosen, analysis, placed);
            // Standing objects are put at the middle of the tile's lower edge, hence y + 1; flyers
            // get the centre of their cell.
            point = {static_cast<float>(chosen.x) * kTileWidthUnits + kTileWidthUnits / 2.0f,
                     static_cast<float>(chosen.y + 1) * kTileHeightUnits};
        }
        if (!accepted) {
            // The refused tile moves behind the mark, so it is not drawn again: with 4 candidates
            // and index 1 refused, entries 1 and 3 swap and the next draw is among the first
            // three. This breaks the list's cost order.
            std::swap(tiles[index], tiles[candidates - 1]);
            --candidates;
            continue;
        }
        // A standing object uses up its tile. A flyer takes a tile above it, so the one below
        // stays available to others.
        if (!flying)
            tiles.erase(tiles.begin() + static_cast<std::ptrdiff_t>(index));

        // The entity's position is stored relative to the layer's origin, so the origin is taken
        // off here and handed on beside it.
        const fpVector2 offset = LayerOrigin(map);
        auto entity = std::make_shared<Patchset::Entity>();
        entity->Definition = name;
        entity->Position = {point.x - offset.x, point.y - offset.y};
        PlacedEntity& made = placed.emplace_back(PlacedEntity::FromGeneratedEntity(room, std::move(entity), offset));
        made.requiredValue = requiredValue;
        made.requiredTag = requiredTag;
        made.claimed = true;
        // The layers store the entity's index in placed, so entries must not be removed or
        // reordered while the layers are in use. A flyer is recorded at its raised tile.
        layers.Record(chosen, made.resolved.placementClass, static_cast<std::int32_t>(placed.size() - 1));
        return 1;
    }
    return 0;
}

void EntityGenerator::PlaceRequests(TileMap& map, const std::vector<SpawnRequest>& requests, std::int32_t mode,
                                    Analysis& analysis, OccupancyLayers& layers, std::vector<PlacedEntity>& placed,
                                    Random& random)
{
    // PlaceInRoom reorders and erases tiles, so it works on a copy; CanPlaceUnit still needs the
    // cheapest tile first in the analysis.
    std::vector<TileList> tiles = analysis.roomTiles;
    const std::size_t roomCount = analysis.roomOrder.size();
    // Kept from one request to the next, which spreads objects over the rooms instead of starting
    // each at the costliest. A request that fails all its attempts is dropped without notice.
    std::size_t cursor = 0;
    for (const SpawnRequest& request : requests) {
        bool done = false;
        for (std::int32_t attempt = 0; attempt < kPlacementAttempts && !done; ++attempt) {
            const bool forced = attempt == kPlacementAttempts - 1;
            if (forced)
                cursor = 0;
            // The increment still runs after a success, so the next request begins at the room
            // after the one just used.
            for (; cursor < roomCount && !done; ++cursor) {
                const std::int32_t room = analysis.roomOrder[cursor];
                const auto r = static_cast<std::size_t>(room);
                const std::int32_t type = map.Rooms[r].RoomType;
                // Annexes are barred in both modes and connectors in mode 1, and the forced
                // attempt keeps to this too.
                if (tiles[r].empty() || type == static_cast<std::int32_t>(RoomType::Annex) ||
                    (type == static_cast<std::int32_t>(RoomType::Connector) && mode == kRequiredMode))
                    continue;
                // The costliest room gets odds of about 0.9, one with half its average about
                // 0.475, and one with an average of 0 about 0.05.
                if (!forced) {
                    // Deeper rooms are likelier; a room that already has its share gets halved odds.
                    auto chance =
                        static_cast<float>(static_cast<double>(analysis.averageCosts[r]) /
                                               static_cast<double>(analysis.greatestAverageCost) * 0.849999975413084 +
                                           0.05000000074505806);
                    // The share is 8 in 100 of the standable tiles, at least 1: 60 tiles give 4.
                    // With 4 objects already there the odds are halved, with 5 they are quartered.
                    const std::int32_t share =
                        std::max(1, static_cast<std::int32_t>(analysis.standableCounts[r] * 0.08f));
                    const std::int32_t placedHere = analysis.placedCounts[r];
                    if (request.countsTowardRoomLimit && placedHere >= share)
                        chance *= static_cast<float>(std::pow(0.5, placedHere - share + 1));
                    if (chance <= random.NextFloat())
                        continue;
                }
                // The forced attempt waives the minimum depth but none of the tile tests, so an
                // object can still find no place.
                const float depth = forced ? 0.0f : request.minDepth;
                if (PlaceInRoom(room, layers, map, tiles[r], depth, request.name, request.requiredValue,
                                request.requiredTag, analysis, placed, random) == 0)
                    continue;
                if (request.countsTowardRoomLimit)
                    ++analysis.placedCounts[r];
                done = true;
            }
            // An attempt that began partway covers only the rest of the order; the next one starts
            // again at the costliest room.
            if (cursor >= roomCount)
                cursor = 0;
        }
    }
}

bool EntityGenerator::CompareRoomsForPick(std::int32_t x, std::int32_t y, std::int32_t count, float cost,
                                          const Analysis& analysis)
{
    const auto rank = [&](std::int32_t room) {
        const auto r = static_cast<std::size_t>(room);
        const bool units = analysis.spentUnitCaps[r] >= count;
        const bool budget = analysis.budgets[r] >= cost;
        // Units weigh more than budget. For 3 units at cost 50, a room with 3 units left and a
        // budget of 40 ranks 1 and goes before a room with 2 left and a budget of 90, which ranks
        // 2.
        return units && budget ? 0 : units ? 1 : budget ? 2 : 3;
    };
    const std::int32_t a = rank(x);
    const std::int32_t b = rank(y);
    if (a != b)
        return a < b;
    // Among rooms that fit neither way, the one with more units to spare.
    return a == 3 &&
           analysis.spentUnitCaps[static_cast<std::size_t>(x)] > analysis.spentUnitCaps[static_cast<std::size_t>(y)];
}

} // namespace qrn
