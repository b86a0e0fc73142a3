// The room build of a level: entities, doors, rooms and their cells, locked
// doors and neighbours.
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Generation/LevelBuilder.h"
#include "Game/Generation/RandomDeck.h"
#include "Game/World/CellWord.h"
#include "Game/World/Entity.h"
#include "Game/World/TileMap.h"

namespace qrn {

namespace {

// Places the entities, shapes and scripts of the map's layers into one list, then splits the
// active layer into rooms by flood fill, with the room number kept in bits of each cell. The steps
// share one table that maps tiles to doors, and their order matters. Doors are entered while
// entities are placed, and dropped doors are flagged before the fill, because a standing door
// stops it. The fill notes the doors each room touches, and door locking and neighbour links are
// worked out from those notes. The table stores positions in the entity list, so unwanted entries
// are flagged with skip and never erased.
constexpr const char* kRoomInfo = "room_info";
constexpr const char* kDefaultEnvironment = "default";
// Room indices fill the five room bits of a cell; room 0 is the default room.
constexpr std::size_t kMaxRooms = 32;
// A cell's 8 neighbours in the order the fill pushes them.
constexpr iVector2 kNeighbours[] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// The tile holding a world point.
iVector2 TileOf(const fpVector2& p)
{
    return TileOfPoint(p, {0.5f, 0.5f});
}

// Returns null for a missing property, so a caller can tell it from one set to false or zero. The
// pointer leads into the entity's own map and lasts no longer than that entry.
const PatchProperties::mapped_type* FindProperty(const Patchset::Entity& entity, const char* name)
{
    const auto found = entity.Properties.find(name);
    return found == entity.Properties.end() ? nullptr : &found->second;
}

class RoomBuild
{
public:
    RoomBuild(const LevelGenerationSettings& settings, std::vector<PlacedEntity>& entities, TileMap& map,
              Random& random)
        : settings_(settings), entities_(entities), map_(map), active_(map.GetActiveLayer()), random_(random)
    {}

    // Expects map_.Rooms to be empty: a cell with zero room bits belongs to the first entry, and
    // later rooms take their index from the size of the list.
    void Run()
    {
        // This reference must not be used after MakeRooms, which appends to the same vector and
        // may move its elements.
        RoomInfo& room = map_.Rooms.emplace_back();
        room.Environment = kDefaultEnvironment;
        room.UpdateEnvironmentIndex();
        room.Cells = {0, 0, active_.Width, active_.Height};
        room.Index = 0;

        for (const auto& [name, cards] : settings_.PlaceholderDecks) {
            // A deck without cards cannot be drawn from: the placeholder takes its
            // ReplaceWith name.
            if (cards.empty())
                continue;
            // One deck per name serves the whole build, so placeholders in different layers draw
            // from the same deck.
            RandomDeck<mapped_const_string_ref>& deck = decks_[name];
            for (const mapped_const_string_ref card : cards)
                deck.Add(card);
        }
        for (const std::shared_ptr<TileMapLayer>& layer : map_.Layers) {
            for (const SourceLayer& source : layer->Sources)
                PlaceLayerEntities(*layer, source);
        }
        // Runs after every layer is placed, since the two hatches of a shaft may come from
        // different patches, and before the fill, which ignores doors marked skip.
        MarkLadderDoors();
        MakeRooms();
        // The room is read back from the cell bits, so this must follow the fills. An entity on a
        // cell that no fill reached gets room 0.
        for (PlacedEntity& placed : entities_) {
            if (placed.entity != nullptr) {
                const iVector2 tile = TileOfPoint(placed.WorldPosition(), placed.resolved.tileAnchor);
                placed.room = cell::RoomOf(active_.GetCell(tile.x, tile.y));
            }
        }
        LockDoors();
        LinkNeighbours();
    }

private:
    void PlaceLayerEntities(const TileMapLayer& layer, const SourceLayer& source)
    {
        // Makes positions relative to the active layer. With a layer offset of 10, an active
        // offset of 2 and a placement of 4 tiles, x becomes 8 plus 4 tile widths.
        const fpVector2 offset(
            layer.WorldOffset.x + static_cast<float>(source.Placement.x) * kTileWidthUnits - active_.WorldOffset.x,
            layer.WorldOffset.y + static_cast<float>(source.Placement.y) * kTileHeightUnits - active_.WorldOffset.y);
        const std::shared_ptr<Patchset::Layer>& patchLayer = source.Layer;
        for (const Patchset::Entity& entity : patchLayer->Entities) {
            const auto placeholder = settings_.Placeholders.find(entity.Definition);
            if (placeholder != settings_.Placeholders.end()) {
                // The patch's entity is shared by every placement of that patch, so the new
                // definition goes into a private copy.
                auto copy = std::make_shared<Patchset::Entity>(entity);
                const auto deck = decks_.find(placeholder->second);
                // Without a deck of that name, the mapped text is itself the definition: a
                // placeholder mapped to "crate" draws a card if a deck "crate" exists, and
                // otherwise becomes "crate".
                copy->Definition = deck != decks_.end() ? deck->second.Draw(random_) : placeholder->second;
                entities_.push_back(PlacedEntity::FromCustomEntity(offset, copy, &source));
                entities_.back().entityCopy = copy;
            } else {
                // The pointer aims at the entity but shares ownership of the whole patch layer,
                // which keeps the entity alive without a copy. It relies on the layer's entity
                // vector not being resized.
                entities_.push_back(PlacedEntity::FromCustomEntity(
                    offset, std::shared_ptr<const Patchset::Entity>(patchLayer, &entity), &source));
            }
            const GameObjectDefinition* definition = entities_.back().resolved.definition;
            if (definition != nullptr && definition->SpecialType == SmartObjectType::Door)
                DoorStep(entities_.size() - 1);
        }
        for (const Patchset::Shape& shape : patchLayer->Shapes)
            entities_.push_back(PlacedEntity::FromShapeEntity(
                offset, std::shared_ptr<const Patchset::Shape>(patchLayer, &shape), &source));
        for (const Patchset::ScriptEntity& script : patchLayer->ScriptEntities)
            map_.ScriptEntities.push_back(
                {std::shared_ptr<const Patchset::ScriptEntity>(patchLayer, &script), offset, source.Value, script.Id});
    }

    bool Inside(const iVector2& tile) const
    {
        return tile.x >= 0 && tile.y >= 0 && tile.x < active_.Width && tile.y < active_.Height;
    }

    // Null for a tile outside the layer, a layer without a tileset, or an index past its tiles.
    // IsLadder and IsSolid then both answer false, so the edge of the map ends a ladder shaft.
    const TileRecord* TileAt(const iVector2& tile) const
    {
        if (!Inside(tile) || active_.TileSet == nullptr)
            return nullptr;
        const std::size_t index = active_.GetCell(tile.x, tile.y) & cell::kTileIndexMask;
        return index < active_.TileSet->Tiles.size() ? &active_.TileSet->Tiles[index] : nullptr;
    }
    bool IsLadder(const iVector2& tile) const
    {
        const TileRecord* record = TileAt(tile);
        return record != nullptr && record->Special == TileSpecial::Ladder;
    }
    bool IsSolid(const iVector2& tile) const
    {
        const TileRecord* record = TileAt(tile);
        return record != nullptr && record->Solid;
    }

    // Claims the tiles under the door's collision box and adds its tiles to the map's DoorTiles.
    // The end column and row are excluded: corners in tiles (4, 2) and (5, 5) claim column 4, rows
    // 2 to 4, while corners in the same column claim nothing.
    void DoorStep(std::size_t index)
    {
        PlacedEntity& door = entities_[index];
        const fpVector2 p = door.WorldPosition();
        const fpRect& b = door.resolved.collisionBox;
        const iVector2 from = TileOf({p.x + b.x, p.y + b.y});
        const iVector2 to = TileOf({p.x + b.x + b.width, p.y + b.y + b.height});
        std::int32_t c0 = from.x;
        std::int32_t c1 = to.x;
        std::int32_t r0 = from.y;
        std::int32_t r1 = to.y;
        if (c1 < c0)
            std::swap(c0, c1);
        if (r1 < r0)
            std::swap(r0, r1);
        bool superseded = false;
        // A later door replaces an earlier one on the same tile. The scan ends at the first
        // claimed tile, so one call flags at most one older door.
        for (std::int32_t r = r0; r < r1 && !superseded; ++r) {
            for (std::int32_t c = c0; c < c1; ++c) {
                const auto found = doorTiles_.find({c, r});
                if (found != doorTiles_.end()) {
                    entities_[found->second].skip = true;
                    superseded = true;
                    break;
                }
            }
        }
        // Overwrites shared tiles with the new door. Tiles claimed by the older door alone still
        // point to it, and DoorStands treats them as empty through its skip flag.
        for (std::int32_t r = r0; r < r1; ++r) {
            for (std::int32_t c = c0; c < c1; ++c)
                doorTiles_[{c, r}] = index;
        }
        const iVector2 tile = door.resolved.tile;
        map_.DoorTiles.insert(tile);
        if (door.resolved.definition->InLadders) {
            const iVector2 centre = TileOfPoint(p, door.resolved.tileAnchor);
            ladderDoors_[centre.x].push_back(index);
            // Upwards, the tile is inserted before the ladder test, so the first tile above the
            // ladder is included; downwards the test comes first and that tile is left out. With
            // one ladder tile above and two below, rows -1, -2, +1 and +2 are added.
            for (std::int32_t k = 1; Inside({centre.x, centre.y - k}); ++k) {
                map_.DoorTiles.insert({tile.x, tile.y - k});
                if (!IsLadder({centre.x, centre.y - k}))
                    break;
            }
            for (std::int32_t k = 1; Inside({centre.x, centre.y + k}); ++k) {
                if (!IsLadder({centre.x, centre.y + k}))
                    break;
                map_.DoorTiles.insert({tile.x, tile.y + k});
            }
        } else {
            map_.DoorTiles.insert({tile.x + 1, tile.y});
            map_.DoorTiles.insert({tile.x - 1, tile.y});
        }
    }

    // Of two hatches in one ladder shaft, the lower one is dropped.
    void MarkLadderDoors()
    {
        for (const auto& [column, doors] : ladderDoors_) {
            for (const std::size_t e : doors) {
                for (const std::size_t g : doors) {
                    const iVector2 lower = entities_[e].resolved.tile;
                    const iVector2 upper = entities_[g].resolved.tile;
                    if (e == g || upper.y >= lower.y)
                        continue;
                    // Rows grow downwards. The walk climbs from just above the lower hatch while
                    // each tile is a ladder between two solid tiles. For hatches in rows 12 and 8
                    // it tests rows 11, 10 and 9, then drops the one in row 12.
                    for (iVector2 at{lower.x, lower.y - 1}; Inside({at.x - 1, at.y}) && Inside({at.x + 1, at.y});
                         --at.y) {
                        // Tested before the ladder check, so the upper hatch's own tile need not
                        // be a ladder.
                        if (at.y == upper.y) {
                            entities_[e].skip = true;
                            break;
                        }
                        if (!IsLadder(at) || !IsSolid({at.x - 1, at.y}) || !IsSolid({at.x + 1, at.y}))
                            break;
                    }
                }
            }
        }
    }

    // Sets door only when it returns true; a tile whose door is marked skip counts as having none.
    bool DoorStands(const iVector2& tile, std::size_t& door) const
    {
        const auto found = doorTiles_.find(tile);
        if (found == doorTiles_.end() || entities_[found->second].skip)
            return false;
        door = found->second;
        return true;
    }

    void MakeRooms()
    {
        bool reported = false;
        for (PlacedEntity& placed : entities_) {
            if (placed.entity == nullptr || placed.entity->Definition != kRoomInfo)
                continue;
            // Set before the early exits below, so a marker that makes no room is skipped as well.
            placed.skip = true;
            const iVector2 tile = TileOf(placed.WorldPosition());
            // An earlier fill already claimed this cell, so a second marker in the same enclosed
            // area adds no room.
            if (cell::RoomOf(active_.GetCell(tile.x, tile.y)) != 0)
                continue;
            // The list includes the default room, so 31 markers can make rooms. Index 32 would not
            // fit in five bits and would spill into other bits of the cell.
            if (map_.Rooms.size() >= kMaxRooms) {
                if (!reported) {
                    LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
                            "Patchsets: patch '" + (placed.placement != nullptr ? placed.placement->Name : "") +
                                "': more than " + std::to_string(kMaxRooms - 1) +
                                " rooms; the later room markers make no room");
                    reported = true;
                }
                continue;
            }
            const std::int32_t index = LevelBuilder::CreateRoomInfo(map_, placed).Index;
            Fill(index);
        }
    }

    // Flood fill from the room's start cell with an explicit stack. A cell spreads only when first
    // claimed, which is what ends the loop, so n must not be 0: a cell written with 0 would still
    // look unclaimed.
    void Fill(std::int32_t n)
    {
        // active_ is a const view of this same layer; writing the room bits needs the mutable
        // reference.
        TileMapLayer& active = map_.GetActiveLayer();
        RoomInfo& room = map_.Rooms[static_cast<std::size_t>(n)];
        std::int32_t minX = room.Cells.x;
        std::int32_t minY = room.Cells.y;
        std::int32_t maxX = room.Cells.x;
        std::int32_t maxY = room.Cells.y;
        std::vector<iVector2> stack = {{room.Cells.x, room.Cells.y}};
        while (!stack.empty()) {
            const iVector2 tile = stack.back();
            stack.pop_back();
            if (!Inside(tile))
                continue;
            std::uint32_t& word = active.CellAt(tile.x, tile.y);
            std::size_t door = 0;
            const bool doorHere = DoorStands(tile, door);
            if (cell::RoomOf(word) == 0) {
                word = (word & ~cell::kRoomMask) | (static_cast<std::uint32_t>(n) << cell::kRoomShift);
                minX = std::min(minX, tile.x);
                minY = std::min(minY, tile.y);
                maxX = std::max(maxX, tile.x);
                maxY = std::max(maxY, tile.y);
                // Walls and door cells take the room number but do not spread, so a shared border
                // belongs to the room filled first. Steps are diagonal too: from (0, 0) the fill
                // reaches (1, 1) even if (1, 0) and (0, 1) are walls.
                if ((word & cell::kStopsProjectiles) == 0 && !doorHere) {
                    ++room.GenerationA;
                    for (const iVector2& step : kNeighbours)
                        stack.push_back({tile.x + step.x, tile.y + step.y});
                }
            }
            // Kept outside the claim test so that a door cell already owned by another room is
            // still recorded here. LinkNeighbours depends on both rooms listing the same door
            // tile. The search stops a door of several tiles from being listed repeatedly.
            if (doorHere) {
                const iVector2 doorTile = entities_[door].resolved.tile;
                if (std::find(room.PortalCells.begin(), room.PortalCells.end(), doorTile) == room.PortalCells.end())
                    room.PortalCells.push_back(doorTile);
            }
        }
        // Both ends are included: columns 3 to 7 give a width of 5.
        room.Cells = {minX, minY, maxX - minX + 1, maxY - minY + 1};

        for (const std::shared_ptr<TileMapLayer>& layer : map_.Layers) {
            if (layer.get() == &active || !layer->HasCells())
                continue;
            // The other layer's offset in tiles, subtracted to get its own coordinates: with d.x =
            // 2, active column 5 is column 3 there.
            const iVector2 d = TileOf(layer->WorldOffset - active.WorldOffset);
            for (std::int32_t r = room.Cells.y; r < room.Cells.y + room.Cells.height; ++r) {
                for (std::int32_t c = room.Cells.x; c < room.Cells.x + room.Cells.width; ++c) {
                    // The box is only a bound and can also hold cells of other rooms, so each cell
                    // is checked before its number is copied.
                    if (cell::RoomOf(active.GetCell(c, r)) != n)
                        continue;
                    const std::int32_t x = c - d.x;
                    const std::int32_t y = r - d.y;
                    if (x < 0 || y < 0 || x >= layer->Width || y >= layer->Height)
                        continue;
                    std::uint32_t& word = layer->CellAt(x, y);
                    word = (word & ~cell::kRoomMask) | (static_cast<std::uint32_t>(n) << cell::kRoomShift);
                }
            }
        }
    }

    void LockDoors()
    {
        const std::int32_t min = settings_.LockedDoorsMin;
        const std::int32_t max = settings_.LockedDoorsMax;
        // Returns before drawing, so settings without locked doors leave the random sequence
        // untouched.
        if (max < 1 || max < min)
            return;
        const std::uint64_t r = random_.NextUInt();
        // Scales a 32-bit draw to the range min to max in 64-bit arithmetic. With min 1, max 3 and
        // r = 2^31, 3 * 2^31 >> 32 is 1, so the count is 2.
        const std::int64_t count =
            min + static_cast<std::int64_t>((static_cast<std::uint64_t>(max - min + 1) * r) >> 32);
        std::vector<std::size_t> eligible;
        for (std::size_t i = 0; i < map_.Rooms.size(); ++i) {
            const std::int32_t type = map_.Rooms[i].RoomType;
            if (type != 0 && type != 3)
                eligible.push_back(i);
        }
        // After the shuffle the first count entries are a random choice without repeats; if fewer
        // rooms are eligible, all of them are taken.
        Random::Shuffle(eligible, random_);
        for (std::size_t i = 0; i < eligible.size() && static_cast<std::int64_t>(i) < count; ++i) {
            RoomInfo& room = map_.Rooms[eligible[i]];
            // Raises 0 to 1 but keeps a 2 that came from ForbidAll.
            room.ForbidLevel = std::max(room.ForbidLevel, 1);
            for (const iVector2& tile : room.PortalCells) {
                const auto found = doorTiles_.find(tile);
                // The flag sits on the door itself, so a door shared by two rooms is locked from
                // both sides.
                if (found != doorTiles_.end())
                    entities_[found->second].locked = true;
            }
        }
    }

    // Adds one entry per portal cell, so NeighbourRooms runs parallel to PortalCells. If room 2
    // lists doors A and B and room 5 lists only B, room 2 gets 0 and 5. A door that no other room
    // lists leads to room 0, which has no portal cells because it is never filled.
    void LinkNeighbours()
    {
        std::vector<RoomInfo>& rooms = map_.Rooms;
        for (std::size_t a = 0; a < rooms.size(); ++a) {
            for (const iVector2& tile : rooms[a].PortalCells) {
                std::int32_t neighbour = 0;
                for (std::size_t b = 0; b < rooms.size(); ++b) {
                    const std::vector<iVector2>& cells = rooms[b].PortalCells;
                    if (b != a && std::find(cells.begin(), cells.end(), tile) != cells.end()) {
                        neighbour = static_cast<std::int32_t>(b);
                        break;
                    }
                }
                rooms[a].NeighbourRooms.push_back(neighbour);
            }
        }
    }

    const LevelGenerationSettings& settings_;
    std::vector<PlacedEntity>& entities_;
    TileMap& map_;
    const TileMapLayer& active_;
    Random& random_;
    std::unordered_map<mapped_const_string_ref, RandomDeck<mapped_const_string_ref>> decks_;
    // Maps a tile to the index in entities_ of the last door that claimed it.
    std::map<iVector2, std::size_t, TileOrder> doorTiles_;
    // Indices of the hatches in ladders, grouped by tile column, so only hatches in the same
    // column are compared.
    std::map<std::int32_t, std::vector<std::size_t>> ladderDoors_;
};

} // namespace

void LevelBuilder::BuildRooms(const LevelGenerationSettings& settings, std::vector<PlacedEntity>& entities,
                              TileMap& map)
{
    RoomBuild(settings, entities, map, random_).Run();
}

// The returned reference holds until the next room is appended. A property the entity lacks leaves
// the room's own default in place, apart from the environment and ForbidLevel, which are set
// either way.
RoomInfo& LevelBuilder::CreateRoomInfo(TileMap& map, const PlacedEntity& placed)
{
    // Checked before the append, so a failure leaves no half-made room in the map.
    if (placed.entity == nullptr)
        ThrowAssertReleaseError("Invalid spawn entity.");
    const Patchset::Entity& entity = *placed.entity;
    const fpVector2 world = placed.WorldPosition();
    RoomInfo& room = map.Rooms.emplace_back();
    const auto* environment = FindProperty(entity, "Environment");
    room.Environment = environment != nullptr ? environment->ToString() : kDefaultEnvironment;
    room.UpdateEnvironmentIndex();
    const fpVector2 origin = map.GetPosition();
    const iVector2 start = TileOf({world.x - origin.x, world.y - origin.y});
    // Only the start tile is known here; Fill begins from it and replaces the empty size with the
    // room's bounds.
    room.Cells = {start.x, start.y, 0, 0};
    room.Index = static_cast<std::int32_t>(map.Rooms.size() - 1);
    room.SourceName = placed.placement != nullptr ? placed.placement->Name : std::string();
    if (const auto* capacity = FindProperty(entity, "Capacity"))
        room.Capacity = capacity->ToInt();
    if (const auto* open = FindProperty(entity, "OpenDoors"))
        room.OpenDoors = open->ToInt();
    if (const auto* noFog = FindProperty(entity, "NoFoW"))
        room.NoFogOfWar = noFog->ToBool();
    if (const auto* disable = FindProperty(entity, "DisableOpenDoors"))
        room.DisableOpenDoors = disable->ToBool();
    const auto* forbidAll = FindProperty(entity, "ForbidAll");
    const auto* forbidObjectives = FindProperty(entity, "ForbidObjectives");
    // ForbidAll wins over ForbidObjectives, and a property set to false counts as missing:
    // ForbidAll false with ForbidObjectives true gives 1.
    room.ForbidLevel = forbidAll != nullptr && forbidAll->ToBool()                 ? 2
                       : forbidObjectives != nullptr && forbidObjectives->ToBool() ? 1
                                                                                   : 0;
    // LockDoors later reads this type to decide whether the room may be locked.
    if (placed.placement != nullptr)
        room.RoomType = placed.placement->RoomType;
    return room;
}

} // namespace qrn
