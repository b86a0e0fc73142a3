// What the player knows of each ship: the cells outside the hull, the cells seen, the flood that
// spreads sight from cell to cell, and the fog bit of the nodes on unknown ground.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Navigation/WorldMaps.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/Door.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

constexpr std::uint32_t kFogBit = static_cast<std::uint32_t>(ToNumber(PathBlock::FogOfWar));
// A cell with none of these holds no tile, is not outside, not seen and not solid.
constexpr std::uint32_t kNotEmptyMask = cell::kTileIndexMask | cell::kOutside | cell::kRevealed | cell::kSolid;
// Ground outside the hull counts as known, like ground that has been seen.
constexpr std::uint32_t kKnownMask = cell::kOutside | cell::kRevealed;

bool IsEmptyCell(std::uint32_t word)
{
    return (word & kNotEmptyMask) == 0;
}

bool InLayer(const TileMapLayer& layer, const iVector2& cell)
{
    return cell.x >= 0 && cell.y >= 0 && cell.x < layer.Width && cell.y < layer.Height;
}

// Visits every cell of the room's rectangle, inside the layer, that carries the room's index.
template <class Visit>
void ForEachRoomCell(TileMapLayer& layer, const CellRect& rect, std::int32_t room, Visit&& visit)
{
    // The rectangle is cut to the layer, so x = -2 with a width of 5 visits columns 0 to 2. Cells
    // inside it with another room's index are passed over.
    for (std::int32_t y = std::max(rect.y, 0); y < std::min(rect.y + rect.height, layer.Height); ++y) {
        for (std::int32_t x = std::max(rect.x, 0); x < std::min(rect.x + rect.width, layer.Width); ++x) {
            if (cell::RoomOf(layer.GetCell(x, y)) == room)
                visit(x, y, layer.CellAt(x, y));
        }
    }
}

// The cell of the map's active layer under a world point.
iVector2 LayerCellAt(const TileMap& map, const fpVector2& point)
{
    // A map at x = 100 with a layer offset of 20 puts the point 170 at 50 within the layer; the
    // floor keeps points left of the layer at negative columns instead of column 0.
    const fpVector2 local = point - map.GetPosition() - map.GetActiveLayer().WorldOffset;
    return {FloorToCell(static_cast<double>(local.x) / kTileWidthUnits),
            FloorToCell(static_cast<double>(local.y) / kTileHeightUnits)};
}

// Bounds with the left and top edges inside, the right and bottom ones outside.
bool HalfOpenContains(const fpRect& rect, const fpVector2& p)
{
    // A point on the edge shared by two adjoining rectangles thus lies in only one of them.
    return p.x >= rect.x && p.x < rect.x + rect.width && p.y >= rect.y && p.y < rect.y + rect.height;
}

} // namespace

// Prepares the layer in three steps: it floods the empty cells connected to the border as outside,
// reveals holes, and reveals the open cells of rooms without fog. Nodes are not touched here;
// UpdateNodeFog has to follow for them to reflect it.
void TileMap::InitializeReveal()
{
    if (!HasActiveLayer() || !GetActiveLayer().HasCells())
        return;
    TileMapLayer& layer = GetActiveLayer();
    const std::int32_t width = layer.Width;
    const std::int32_t height = layer.Height;
    std::vector<iVector2> open;
    const auto markOutside = [&](std::int32_t x, std::int32_t y) {
        std::uint32_t& word = layer.CellAt(x, y);
        // The outside bit makes a cell count as not empty, so each cell is pushed at most once and
        // the flood ends. Cells with a tile, solid ones and ones already seen stop it.
        if (IsEmptyCell(word)) {
            word |= cell::kOutside;
            open.push_back({x, y});
        }
    };
    for (std::int32_t x = 0; x < width; ++x) {
        markOutside(x, 0);
        markOutside(x, height - 1);
    }
    // The corners were done with the top and bottom rows, so the sides run from row 1 to height -
    // 2.
    for (std::int32_t y = 1; y + 1 < height; ++y) {
        markOutside(0, y);
        markOutside(width - 1, y);
    }
    static constexpr iVector2 kFloodOrder[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    // An empty pocket enclosed by the hull is never reached from the border and so does not become
    // outside.
    while (!open.empty()) {
        const iVector2 at = open.back();
        open.pop_back();
        for (const iVector2& step : kFloodOrder) {
            const iVector2 next{at.x + step.x, at.y + step.y};
            if (InLayer(layer, next))
                markOutside(next.x, next.y);
        }
    }

    // Holes in the hull show what lies behind them from the start.
    const Tileset* tileset = layer.TileSet.get();
    for (std::int32_t y = 0; y < height && tileset != nullptr; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint32_t& word = layer.CellAt(x, y);
            const std::size_t tile = word & cell::kTileIndexMask;
            // An index beyond the tileset is ignored rather than looked up.
            if (tile < tileset->Tiles.size() && tileset->Tiles[tile].Special == TileSpecial::Hole)
                word |= cell::kRevealed;
        }
    }

    for (std::size_t room = 0; room < Rooms.size(); ++room) {
        if (!Rooms[room].NoFogOfWar)
            continue;
        ForEachRoomCell(layer, Rooms[room].Cells, static_cast<std::int32_t>(room),
                        [this](std::int32_t, std::int32_t, std::uint32_t& word) {
                            // Cells with a blocking bit stay unseen even in a room without fog.
                            if ((word & RoomBlockMask) == 0)
                                word |= cell::kRevealed;
                        });
    }
}

// Only queues the cells; whether they become seen is decided when UpdateReveal takes them out. The
// map must have an active layer.
void TileMap::QueueRevealNeighbours(const iVector2& local)
{
    const TileMapLayer& layer = GetActiveLayer();
    static constexpr iVector2 kQueueOrder[] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
    for (const iVector2& step : kQueueOrder) {
        const iVector2 next{local.x + step.x, local.y + step.y};
        if (InLayer(layer, next) && (layer.GetCell(next.x, next.y) & RoomBlockMask) == 0)
            RevealQueue.push_back(next);
    }
}

// Lifts the fog bit from standable nodes that have known ground in sight and never sets it, so
// repeated calls only uncover more. Putting fog back is up to ResetFog.
void TileMap::UpdateNodeFog()
{
    if (!HasActiveLayer())
        return;
    const TileMapLayer& layer = GetActiveLayer();
    // The cell itself, the three above and the one below: a unit standing there sees them.
    static constexpr iVector2 kSight[] = {{0, 0}, {0, -1}, {-1, -1}, {1, -1}, {0, 1}};
    for (std::int32_t x = 0; x < layer.Width; ++x) {
        for (std::int32_t y = 0; y < layer.Height; ++y) {
            GraphNode* node = SearchGraph.GetNode({x, y});
            if (node == nullptr || (node->blockingBits & kFogBit) == 0 || !node->IsStandable())
                continue;
            for (const iVector2& step : kSight) {
                if ((layer.GetCell(x + step.x, y + step.y) & kKnownMask) != 0) {
                    node->blockingBits &= ~kFogBit;
                    break;
                }
            }
        }
    }
}

// Writes the door's state into the cells of the map that owns it, while UpdateObjectLinks does so
// for nodes and links. Sight depends on the cells and movement on the graph, so a door that
// changes needs both calls.
void TileMapSimulator::SetDoorBlocking(Door& door)
{
    Entity* owner = world_->registry.Find(door.ownerMapId);
    if (owner == nullptr || owner->type != EntityType::TileMap)
        return;
    auto* map = static_cast<TileMap*>(owner);
    if (!map->HasActiveLayer() || !map->GetActiveLayer().HasCells())
        return;
    TileMapLayer& layer = map->GetActiveLayer();
    const fpVector2 r =
        door.GetPosition() + door.boundsOffset - map->GetPosition() - layer.WorldOffset + fpVector2(1, 1);
    // The clamp goes up to the width itself, not width - 1, because the range ends before its
    // upper bound. A door partly off the layer loses those cells, and one wholly outside gives an
    // empty range.
    const auto clampColumn = [&](double v) { return std::clamp(FloorToCell(v), 0, layer.Width); };
    const auto clampRow = [&](double v) { return std::clamp(FloorToCell(v), 0, layer.Height); };
    const std::int32_t x0 = clampColumn(static_cast<double>(r.x) / kTileWidthUnits);
    const std::int32_t x1 = clampColumn(static_cast<double>(r.x + door.boundsSize.x) / kTileWidthUnits);
    const std::int32_t y0 = clampRow(static_cast<double>(r.y) / kTileHeightUnits);
    const std::int32_t y1 = clampRow(static_cast<double>(r.y + door.boundsSize.y) / kTileHeightUnits);
    const bool open = door.interaction.Active;
    for (std::int32_t x = x0; x < x1; ++x) {
        for (std::int32_t y = y0; y < y1; ++y) {
            std::uint32_t& word = layer.CellAt(x, y);
            if (!open) {
                word |= cell::kClosedDoor;
                continue;
            }
            word &= ~cell::kClosedDoor;
            // Seen only once a neighbour is: the flood decides in its next run.
            if ((word & map->RoomBlockMask) == 0)
                map->RevealQueue.push_back({x, y});
        }
    }
}

// Spreads sight in stages: the player's units reveal their own cells and queue the neighbours, the
// queues are flooded, and only then are node fog and hooks brought up to date. Doors opened since
// the last run have put their cells in the same queues.
void TileMapSimulator::UpdateReveal()
{
    const std::vector<TileMap*> maps = TileMapsOf(*world_);
    for (const auto& [id, actor] : world_->registry.Actors()) {
        if (!(actor->faction == world_->playerFactionName.c_str()))
            continue;
        const fpVector2 centre = actor->GetCenter();
        for (TileMap* map : maps) {
            if (!map->HasActiveLayer() || !map->GetActiveLayer().HasCells() ||
                !HalfOpenContains(map->GetBounds(), centre))
                continue;
            TileMapLayer& layer = map->GetActiveLayer();
            const iVector2 at = LayerCellAt(*map, centre);
            // A unit on a cell with a blocking bit adds nothing to the queue.
            if (!InLayer(layer, at) || (layer.GetCell(at.x, at.y) & map->RoomBlockMask) != 0)
                continue;
            layer.CellAt(at.x, at.y) |= cell::kRevealed;
            map->QueueRevealNeighbours(at);
        }
    }

    bool changed = false;
    for (TileMap* map : maps) {
        // Also passes over maps without an active layer, which the next step needs.
        if (map->RevealQueue.empty())
            continue;
        TileMapLayer& layer = map->GetActiveLayer();
        // The flood ends only if RoomBlockMask contains the revealed bit; without it two
        // neighbouring cells would queue each other forever.
        while (!map->RevealQueue.empty()) {
            const iVector2 at = map->RevealQueue.back();
            map->RevealQueue.pop_back();
            const bool besideSeen = ((layer.GetCell(at.x, at.y - 1) | layer.GetCell(at.x, at.y + 1) |
                                      layer.GetCell(at.x - 1, at.y) | layer.GetCell(at.x + 1, at.y)) &
                                     cell::kRevealed) != 0;
            // An opened door with no seen cell beside it is dropped here. It is not lost: once a
            // neighbour is revealed, QueueRevealNeighbours queues it again.
            if (!besideSeen)
                continue;
            layer.CellAt(at.x, at.y) |= cell::kRevealed;
            map->QueueRevealNeighbours(at);
            map->RevealChanged = true;
            changed = true;
        }
    }

    // Done once after all floods, since the node update goes over every cell of each map.
    if (changed) {
        for (TileMap* map : maps)
            map->UpdateNodeFog();
        if (hooks_.alertVisibleEnemies)
            hooks_.alertVisibleEnemies();
        if (hooks_.markRangeDirty)
            hooks_.markRangeDirty();
    }

    // Runs even when no cell changed. The list is emptied afterwards with or without the hook, so
    // no id carries over into the next update.
    if (hooks_.revealToEnemies) {
        for (std::int32_t id : world_->revealedActorIds)
            hooks_.revealToEnemies(Entity::ID(static_cast<std::uint32_t>(id)));
    }
    world_->revealedActorIds.clear();
}

// Hides the rooms again and forgets which units outside the player's faction were seen. Rooms
// without fog stay as they are, and so do cells with room index 0, as the loop starts at 1.
void TileMapSimulator::ResetFog()
{
    for (TileMap* map : TileMapsOf(*world_)) {
        if (!map->HasActiveLayer() || !map->GetActiveLayer().HasCells())
            continue;
        TileMapLayer& layer = map->GetActiveLayer();
        for (std::size_t room = 1; room < map->Rooms.size(); ++room) {
            if (map->Rooms[room].NoFogOfWar)
                continue;
            ForEachRoomCell(layer, map->Rooms[room].Cells, static_cast<std::int32_t>(room),
                            [map](std::int32_t x, std::int32_t y, std::uint32_t& word) {
                                // Cell and node have to change together: UpdateNodeFog only clears
                                // the fog bit, so a node left without it here would stay uncovered
                                // over an unseen cell.
                                word &= ~cell::kRevealed;
                                GraphNode* node = map->SearchGraph.GetNode({x, y});
                                if (node != nullptr && node->IsStandable())
                                    node->blockingBits |= kFogBit;
                            });
        }
    }
    for (const auto& [id, actor] : world_->registry.Actors()) {
        if (!(actor->faction == world_->playerFactionName.c_str()))
            actor->seenByPlayer = false;
    }
    if (hooks_.alertVisibleEnemies)
        hooks_.alertVisibleEnemies();
    world_->turnOrder.clear();
}

} // namespace qrn
