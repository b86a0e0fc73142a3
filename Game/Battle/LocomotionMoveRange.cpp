// The search side of movement: the selected unit's move range with its annotations, reachable
// tiles, path requests and the cover test of a tile.
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Navigation/LinkKind.h"
#include "Game/Navigation/PathFinder.h"
#include "Game/Navigation/PathTree.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/Physics/PhysicsWorld.h"
#include "Game/Physics/SegmentBoundsQuery.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Annotation flags of a move-range entry.
constexpr std::int32_t kOccupied = PathTreeEntry::kOccupied;
constexpr std::int32_t kRun = PathTreeEntry::kRun;
constexpr std::int32_t kOccupiedDeadEnd = PathTreeEntry::kOccupiedDeadEnd;
constexpr std::int32_t kBesideEnemy = PathTreeEntry::kBesideEnemy;

// Cover sides of a cell.
constexpr std::int32_t kCoverRight = PathTreeEntry::kCoverRight;
constexpr std::int32_t kCoverLeft = PathTreeEntry::kCoverLeft;
// CoverSidesOf tests its wanted mask against these two bits and answers in the same bits, so the
// constant in the class has to stay equal to their union.
static_assert((kCoverRight | kCoverLeft) == LocomotionSimulator::kBothCoverSides);
// The cover level of the move range: a pop-up cover counts unless nobody is near it.
constexpr std::int32_t kRangeCoverLevel = 2;

// Talk, use and auto: the ways of using an object the range offers.
constexpr std::int32_t kRangeInteractionMask = 0x0b;

constexpr std::uint32_t kCoverMask = static_cast<std::uint32_t>(ToNumber(CollisionType::Cover));
constexpr std::uint32_t kInteractionMask = static_cast<std::uint32_t>(ToNumber(CollisionType::Interaction));

// Slope codes (the top three bits of a cell word) from which the cover beside a cell is looked for
// one row higher: on the left from the first floor slope on, on the right for a floor rising right.
constexpr std::uint32_t kSlopeShift = 29;
// Both codes are shifted down exactly as CoverSidesOf shifts the cell word, so the comparison is
// between plain numbers from 0 to 7.
constexpr std::uint32_t kLeftCoverRaisedFrom = cell::kFloorDown >> kSlopeShift;
constexpr std::uint32_t kRightCoverRaised = cell::kFloorUp >> kSlopeShift;
// A wall covers when two solid rows stand beside the cell and the third row above it is open.
constexpr std::int32_t kWallOpenRow = 3;

std::uint32_t PathBlockBits(const ActorDefinition& definition)
{
    return static_cast<std::uint32_t>(ToNumber(definition.PathBlock));
}

iVector2 CellOf(const GraphNode& node)
{
    return {node.tileX, node.tileY};
}

bool IsDoor(const GameObject& object)
{
    return object.GetDefinition().SpecialType == SmartObjectType::Door;
}

bool IsRunEntry(const PathTreeEntry& entry)
{
    return (entry.flags & kRun) != 0;
}

// The entry's parent link runs straight up or down and reaches at least the row from its source.
bool ClimbsPast(const PathTreeEntry& entry, std::int32_t row)
{
    // An entry without a parent link, such as the root of the tree, climbed nothing and gives
    // false.
    const Link* link = entry.parent.Get();
    if (link == nullptr || link->from->tileX != link->to->tileX)
        return false;
    // Both sides are row distances from the link's source. A link from row 10 to row 7 spans 3
    // rows, so it reaches past row 8 (distance 2) but not past row 6 (distance 4).
    return std::abs(link->to->tileY - link->from->tileY) >= std::abs(row - link->from->tileY);
}

// The smallest rectangle holding both.
fpRect Enclose(const fpRect& a, const fpRect& b)
{
    const float left = std::min(a.x, b.x);
    const float top = std::min(a.y, b.y);
    // Width and height come from the outer edges, not from adding sizes: x 0 to 2 and x 3 to 4
    // give a width of 4, the gap included.
    return {left, top, std::max(a.Right(), b.Right()) - left, std::max(a.Bottom(), b.Bottom()) - top};
}

// Shared edges count as inside, so a rectangle holds itself.
bool Holds(const fpRect& outer, const fpRect& inner)
{
    return inner.x >= outer.x && inner.Right() <= outer.Right() && inner.y >= outer.y &&
           inner.Bottom() <= outer.Bottom();
}

} // namespace

// A cheap test before a real physics query. It answers false only when the collected bounds prove
// there is nothing: the queries are active, the rectangle lies within the region that was
// collected, and no bounds meet it. Outside the region the bounds say nothing, so the answer has
// to be true.
bool LocomotionSimulator::RangeQueries::MayFind(const std::vector<fpRect>& bounds, const fpRect& rect) const
{
    return !active || !Holds(region, rect) || PhysicsWorld::MeetsAnyBounds(bounds, rect);
}

// Takes the smallest block of cells that holds all entries and collects for it. With no entries it
// returns before anything is activated, and lookups go on asking the world directly.
void LocomotionSimulator::RangeQueries::Begin(World& world, const std::vector<PathTreeEntry*>& entries)
{
    cover.clear();
    interactables.clear();
    doors.clear();
    if (entries.empty())
        return;
    std::int32_t left = entries.front()->node->tileX;
    std::int32_t right = left;
    std::int32_t top = entries.front()->node->tileY;
    std::int32_t bottom = top;
    for (const PathTreeEntry* entry : entries) {
        left = std::min(left, entry->node->tileX);
        right = std::max(right, entry->node->tileX);
        top = std::min(top, entry->node->tileY);
        bottom = std::max(bottom, entry->node->tileY);
    }
    // Has to come before the interactable query: it clears the lists and sets the region that
    // query uses.
    BeginCells(world, {left, top}, {right, bottom});
    PhysicsWorld::GetObjectBoundsInRect(kInteractionMask, *world.physics.world, region, interactables);
}

// Prepares the shared lookups for a block of cells, both corners included, and switches them on;
// the caller must switch them off again. Without cacheCells each cell is read from the maps when
// asked for. Without findCover the cover list stays empty and the caller has to fill it before
// MayFind is asked about cover.
void LocomotionSimulator::RangeQueries::BeginCells(World& world, const iVector2& first, const iVector2& last,
                                                   bool cacheCells, bool findCover)
{
    cover.clear();
    interactables.clear();
    doors.clear();
    // Every cell, a tile further on each side: what the cover and door queries reach.
    region = Enclose(TileMapSimulator::GetCellRect(iVector2(first.x - 1, first.y - 1)),
                     TileMapSimulator::GetCellRect(iVector2(last.x + 1, last.y + 1)));
    // The walls looked at lie a column beside the cells and up to four rows above them (three
    // above the row over a slope).
    firstCell = {first.x - 1, first.y - kWallOpenRow - 1};
    if (cacheCells) {
        // One column more on each side: cells 5 to 9 need columns 4 to 10, which is 9 - 5 + 3 = 7.
        cellColumns = last.x - first.x + 3;
        // Rows run from four above the first cell down to the last: for rows 10 to 12 that is 6 to
        // 12, or 12 - 10 + 5 = 7.
        cells.assign(static_cast<std::size_t>(cellColumns) *
                         static_cast<std::size_t>(last.y - first.y + kWallOpenRow + 2),
                     kUnread);
    } else {
        // Zero columns tell CellAt that there is no cache, which also keeps it from dividing by
        // zero.
        cellColumns = 0;
        cells.clear();
    }
    // The list holds plain pointers to the maps, so it is rebuilt at each start and must not be
    // relied on after the queries end.
    maps.clear();
    for (const auto& [id, entity] : world.registry.View(EntityType::TileMap)) {
        const auto* map = static_cast<const TileMap*>(entity);
        if (map->destroyState == 0)
            maps.emplace_back(map, TileMapCellReader(*map, map->GetOriginTile()));
    }
    if (findCover)
        PhysicsWorld::GetObjectBoundsInRect(kCoverMask, *world.physics.world, region, cover);
    // From here on WorldCellAt, MayFind and FindDoorAccess answer from what was collected.
    active = true;
}

// Reads a cell through the cache where there is one. A tile outside the cached block is still
// answered from the maps, only not remembered.
std::uint32_t LocomotionSimulator::RangeQueries::CellAt(const iVector2& tile) const
{
    std::uint64_t* known = nullptr;
    // A lone probe keeps no cells: straight to the maps.
    if (cellColumns > 0) {
        // Widened before subtracting, so a tile far outside the block cannot overflow and land on
        // a valid index.
        const std::int64_t column = std::int64_t(tile.x) - firstCell.x;
        const std::int64_t row = std::int64_t(tile.y) - firstCell.y;
        const std::int64_t rows = static_cast<std::int64_t>(cells.size()) / cellColumns;
        if (column >= 0 && column < cellColumns && row >= 0 && row < rows) {
            known = &cells[static_cast<std::size_t>(row * cellColumns + column)];
            if (*known != kUnread)
                return static_cast<std::uint32_t>(*known);
        }
    }
    std::uint32_t found = 0;
    // The first map covering the tile decides. If none does, the word stays 0, and that 0 is
    // cached like any other answer.
    for (const auto& [map, reader] : maps) {
        std::uint32_t cell = 0;
        if (reader.Covers(tile, cell)) {
            found = cell;
            break;
        }
    }
    if (known != nullptr)
        *known = found;
    return found;
}

const GraphNode* LocomotionSimulator::RangeQueries::NodeAt(const iVector2& tile) const
{
    // The first map that covers the tile decides here too, even if it has no node there; the maps
    // after it are not asked.
    for (const auto& [map, reader] : maps) {
        std::uint32_t cell = 0;
        if (reader.Covers(tile, cell))
            return map->GetNode(tile, reader.Origin());
    }
    return nullptr;
}

std::uint32_t LocomotionSimulator::WorldCellAt(const iVector2& tile) const
{
    return rangeQueries_.active ? rangeQueries_.CellAt(tile) : world_->GetWorldCell(tile);
}

// Objects that are not actors do not count, and without the hook every tile is reported free of
// units. The ignored actor is passed on to the hook.
bool LocomotionSimulator::IsUnitAt(const iVector2& cell, const Actor* ignored) const
{
    const GameObject* occupant = hooks_.objectAtTile ? hooks_.objectAtTile(cell, ignored) : nullptr;
    return occupant != nullptr && occupant->IsActor();
}

// Builds the tree of tiles the unit can reach and annotates it in passes that depend on each
// other: cover, occupancy and run flags first, then usable objects and doors, which read the run
// flags, then dead ends, which read the occupancy.
void LocomotionSimulator::ComputeMoveRange(Actor& unit)
{
    const GraphNode* start = tileMaps_->GetEntityNode(unit);
    if (start == nullptr)
        return;
    static const mapped_const_string_ref kRunAction = mapped_const_string_ref::Intern("run");
    const ActorDefinition& definition = unit.GetActorDefinition();
    const float walkBudget = unit.movementLeft;
    const bool canRun = unit.actionPoints >= 1 && !world_->IsActionSuppressed(kRunAction);
    const float runBudget = canRun ? definition.RunDistance : 0.0f;
    PathRequest request;
    request.start = CellOf(*start);
    // One search covers walk and run together; the cost tells them apart later. With 4 movement
    // left and a run distance of 6 the budget is 10, and an entry of cost 5 is a run entry.
    request.costBudget = walkBudget + runBudget;
    request.blockedKinds = PathBlockBits(definition);
    request.jumpHeight = definition.JumpHeight;
    // An unchanged request keeps the old tree with its annotations, and listeners are not told. A
    // change the request does not carry, such as another unit moving onto a tile, needs
    // rangeDirty_ to bring about a rebuild.
    if (!rangeDirty_ && world_->pathTree != nullptr && world_->pathTree->GetRequest() == request)
        return;

    rangeDirty_ = false;
    world_->pathTree = world_->pathFinder->BuildTree(request);
    // The door tiles belong to the old tree; CollectInteractables fills the list anew.
    world_->rangeDoorTiles.clear();
    PathTree& tree = *world_->pathTree;
    const std::vector<PathTreeEntry*>& entries = tree.GetEntries();
    // Most cells have no cover object beside them and nothing to use: one query of the whole
    // range tells which ones need their own.
    struct EndQueries
    {
        RangeQueries& queries;
        // Runs on every way out of the function, so later lookups do not read cells and bounds
        // collected for this range.
        ~EndQueries() { queries.active = false; }
    } endQueries{rangeQueries_};
    rangeQueries_.Begin(*world_, entries);

    // The nodes from which the range leads on without passing from walking to running.
    std::vector<const GraphNode*>& inner = innerNodes_;
    inner.clear();
    for (PathTreeEntry* entry : entries) {
        const iVector2 cell = CellOf(*entry->node);
        Entity::ID right;
        Entity::ID left;
        entry->coverSides = CoverSidesOf(*entry->node, right, left, kRangeCoverLevel);
        entry->rightCoverId = right.value;
        entry->leftCoverId = left.value;
        // The start tile counts as occupied: the unit stands there itself.
        if (hooks_.objectAtTile && hooks_.objectAtTile(cell, nullptr) != nullptr)
            entry->flags |= kOccupied;
        else if (hooks_.hasAdjacentEnemies && hooks_.hasAdjacentEnemies(cell, unit))
            entry->flags |= kBesideEnemy;
        // With no walk budget left but a run possible, every entry becomes a run entry, the start
        // at cost 0 included. CollectInteractables makes an exception for that start tile. With no
        // budget at all nothing is marked.
        if (request.costBudget != 0.0f && (walkBudget == 0.0f || entry->cost > walkBudget))
            entry->flags |= kRun;
        const Link* parentLink = entry->parent.Get();
        if (parentLink == nullptr)
            continue;
        // The parent's run flag is set by this same loop, so the test below depends on parents
        // coming before their children in the entries.
        const PathTreeEntry* parent = tree.FindEntry(parentLink->from);
        // Only the step from a walk parent to a run child is left out. With a walk budget of 4, a
        // node of cost 4 whose children all cost more stays out of the list and counts as an end
        // of the walk part.
        if (!IsRunEntry(*entry) || (parent != nullptr && IsRunEntry(*parent)))
            inner.push_back(entry->parent.node);
    }
    // Sorted by address for the binary search below. A node with several children appears several
    // times, which does no harm there.
    std::sort(inner.begin(), inner.end());

    // A pass of its own, because a door's best access tile may be any entry of the range and its
    // run flag has to be final before it is read.
    for (PathTreeEntry* entry : entries) {
        const GraphNode& node = *entry->node;
        const fpRect cellRect = TileMapSimulator::GetCellRect(node);
        // Kind 0 sets no filter, so this first call takes doors as well as other objects.
        CollectInteractables(*entry, unit, cellRect, 0);
        // On a ladder the node's own bounds are searched instead of its cell, and only for doors.
        if (node.ladderMark != 0)
            CollectInteractables(*entry, unit, tileMaps_->GetNodeBounds(node), ToNumber(SmartObjectType::Door));
        // Doors beside the cell are looked for only where the walk or the run part ends.
        if (!std::binary_search(inner.begin(), inner.end(), &node)) {
            // One tile to the left and one to the right: the left edge moves by one tile width and
            // the width grows by two.
            const fpRect widened(cellRect.x - kTileWidthUnits, cellRect.y, cellRect.width + 2.0f * kTileWidthUnits,
                                 cellRect.height);
            CollectInteractables(*entry, unit, widened, ToNumber(SmartObjectType::Door));
        }
    }

    // An occupied tile from which the range leads nowhere further is a dead end; marking one can
    // close the way out of another, so repeat until nothing changes.
    bool changed = true;
    // If occupied A leads only to occupied B, and B leads nowhere, A may be looked at first and
    // still see B as a way on; the next pass marks it. Flags are only added, so the loop ends.
    while (changed) {
        changed = false;
        for (PathTreeEntry* entry : entries) {
            if ((entry->flags & kOccupied) == 0 || (entry->flags & kOccupiedDeadEnd) != 0 || entry->node == start)
                continue;
            // Only links to dearer entries lead on, so the way back towards the start does not
            // count.
            const bool leadsOn =
                std::any_of(entry->node->links.begin(), entry->node->links.end(), [&](const Link& link) {
                    const PathTreeEntry* next = tree.FindEntry(link.to);
                    return next != nullptr && (next->flags & kOccupiedDeadEnd) == 0 && next->cost > entry->cost;
                });
            if (!leadsOn) {
                entry->flags |= kOccupiedDeadEnd;
                changed = true;
            }
        }
    }

    // Raised last, so that listeners find the annotations complete.
    world_->onMoveRangeChanged.RaiseNoArgs();
}

// Finds the tile from which the unit would use the door. The result has no best entry when no
// access tile qualifies, and no doorEntry when the door's own cell is outside the range.
LocomotionSimulator::DoorAccess LocomotionSimulator::FindDoorAccess(const GameObject& door, Actor& unit,
                                                                    const PathTree& tree)
{
    if (rangeQueries_.active) {
        // Several entries can find the same door, and the answer does not depend on which one
        // asks.
        for (const DoorAccess& known : rangeQueries_.doors) {
            if (known.doorId == door.id.value)
                return known;
        }
    }
    // A door is used from its cheapest access tile that no other unit holds and that does not
    // lead through the door itself.
    DoorAccess access;
    access.doorId = door.id.value;
    access.doorCell = door.GetTilePosition();
    access.doorEntry = tree.FindEntryAt(access.doorCell);
    const bool hatch = door.GetDefinition().InLadders;
    for (const iVector2& tile : door.GetAccessTiles(*tileMaps_)) {
        const PathTreeEntry* entry = tree.FindEntryAt(tile);
        // The moving unit is ignored, so the tile it stands on can serve as access.
        if (entry == nullptr || IsUnitAt(tile, &unit))
            continue;
        // A tile dearer than the door's own cell was reached through the door: with the door at
        // cost 3, the side at 2 stays and the side at 4 is dropped. For a door in a ladder the
        // climb past its row is tested instead.
        if (hatch ? ClimbsPast(*entry, access.doorCell.y)
                  : (access.doorEntry != nullptr && entry->cost > access.doorEntry->cost))
            continue;
        // Strictly cheaper, so among equal costs the first access tile wins.
        if (access.best == nullptr || entry->cost < access.best->cost) {
            access.best = entry;
            access.bestTile = tile;
        }
    }
    // Within one range computation the answer stays: costs, run flags and units do not change.
    if (rangeQueries_.active)
        rangeQueries_.doors.push_back(access);
    return access;
}

// Adds to the entry the objects the unit could use within the rectangle. It can run up to three
// times for one entry with different rectangles, and may also mark the entry occupied or add to
// the world's door tiles.
void LocomotionSimulator::CollectInteractables(PathTreeEntry& entry, Actor& unit, const fpRect& rect, std::int32_t kind)
{
    if (world_->pathTree == nullptr || !rangeQueries_.MayFind(rangeQueries_.interactables, rect))
        return;
    PathTree& tree = *world_->pathTree;
    const iVector2 cell = CellOf(*entry.node);
    std::vector<Entity*>& found = interactableScratch_;
    found.clear();
    physics_->GetObjectsInRect(kInteractionMask, rect, found);
    for (Entity* entity : found) {
        if (entity->type != EntityType::GameObject)
            continue;
        auto& object = static_cast<GameObject&>(*entity);
        // The rectangles of one entry overlap and can return the same object again, so each object
        // is listed once by its id.
        const bool listed = std::any_of(entry.interactables.begin(), entry.interactables.end(),
                                        [&](const TileInteraction& i) { return i.objectId == object.id.value; });
        if (listed || object.IsActor() || (kind == ToNumber(SmartObjectType::Door) && !IsDoor(object)))
            continue;
        if (!hooks_.canInteract || !hooks_.canInteract(unit, object, kRangeInteractionMask))
            continue;
        if (!IsDoor(object)) {
            // An ordinary object is used from the entry's own cell; a door further down is stored
            // with its best access tile instead.
            entry.interactables.push_back({object.id.value, cell.x, cell.y});
            continue;
        }

        const DoorAccess access = FindDoorAccess(object, unit, tree);
        const bool onDoor = cell == access.doorCell;
        // A door nobody can get at is not offered, and its own cell is marked occupied, which
        // makes FindPathTo refuse it as a goal.
        if (access.best == nullptr) {
            if (onDoor)
                entry.flags |= kOccupied;
            continue;
        }
        std::vector<iVector2>& doorTiles = world_->rangeDoorTiles;
        const bool doorTileListed = std::find(doorTiles.begin(), doorTiles.end(), access.doorCell) != doorTiles.end();
        // A door whose access tile takes a run to reach is not offered. Cost 0 is the start tile,
        // where the unit already stands, so its run flag is disregarded.
        if (IsRunEntry(*access.best) && access.best->cost != 0.0f) {
            if (onDoor && !doorTileListed)
                entry.flags |= kOccupied;
            continue;
        }
        entry.interactables.push_back({object.id.value, access.bestTile.x, access.bestTile.y});
        // A door cell missing from the tree has no entry to carry a mark, so it is kept in the
        // world's list, once per door cell.
        if (access.doorEntry == nullptr && !doorTileListed)
            doorTiles.push_back(access.doorCell);
    }
}

// Tells whether the object on the tile gives cover to the neighbouring cell. Side is 1 when the
// tile lies to the right of that cell and -1 when it lies to the left. The id is written only when
// the cover counts.
bool LocomotionSimulator::CoverObjectCounts(const iVector2& tile, std::int32_t side, std::int32_t level,
                                            Entity::ID& out)
{
    Entity::ID id;
    if (!rangeQueries_.MayFind(rangeQueries_.cover, TileMapSimulator::GetCellRect(tile)) ||
        !physics_->GetObjectAtTile(tile, kCoverMask, Entity::ID(), id))
        return false;
    const GameObject* object = world_->registry.GetGameObject(id);
    if (object == nullptr)
        return false;
    bool counts = false;
    switch (object->GetDefinition().SpecialType) {
    case SmartObjectType::Cover:
        counts = true;
        break;
    // The level sets how far lowered a cover may be: at level 2 the states 0, 1 and 2 count and 3
    // does not, while level 0 accepts only a raised one.
    case SmartObjectType::CoverPopup:
        // The pop-up cover's state: 0 raised, above 0 lowered.
        counts = level >= object->objectState;
        break;
    case SmartObjectType::CoverSingle:
        // A one-sided cover shields the cell behind it: facing left, the cell on its right.
        counts = static_cast<float>(side) * object->direction.x > 0.0f;
        break;
    default:
        break;
    }
    if (counts)
        out = id;
    return counts;
}

std::int32_t LocomotionSimulator::GetCoverSidesAt(const iVector2& cell, IDType<Entity>& right, IDType<Entity>& left,
                                                  std::int32_t level, std::int32_t wanted)
{
    // While a range is being computed its collected data must stay, since BeginCells would clear
    // it; so the probe uses it as it is.
    if (rangeQueries_.active) {
        const GraphNode* node = tileMaps_->GetNode(cell);
        return node != nullptr ? CoverSidesOf(*node, right, left, level, wanted) : 0;
    }
    // A lone probe (a line of fire) reads its node, a few wall cells, each once, and two cover
    // cells: the maps' cells and one cover query over the cell's surroundings serve them all.
    rangeQueries_.BeginCells(*world_, cell, cell, false);
    const GraphNode* node = rangeQueries_.NodeAt(cell);
    const std::int32_t sides = node != nullptr ? CoverSidesOf(*node, right, left, level, wanted) : 0;
    // What was collected fits this one cell only, so it must not stay active for the next
    // question.
    rangeQueries_.active = false;
    return sides;
}

// Answers a line of fire and the cover at its end together. If the segment meets an object, the
// result is true and sides is left as the caller passed it.
bool LocomotionSimulator::SegmentMeetsObjectsOrGetCoverSides(const fpVector2& start, const fpVector2& end,
                                                             std::uint32_t segmentMask, const iVector2& cell,
                                                             IDType<Entity>& right, IDType<Entity>& left,
                                                             std::int32_t level, std::int32_t wanted,
                                                             std::int32_t& sides)
{
    if (rangeQueries_.active) {
        if (world_->physics.SegmentMeetsObjects(start, end, segmentMask))
            return true;
        sides = GetCoverSidesAt(cell, right, left, level, wanted);
        return false;
    }
    // Cover is not collected here, because the segment query that follows gathers those bounds
    // along with its own test.
    rangeQueries_.BeginCells(*world_, cell, cell, false, false);
    const bool met = SegmentMeetsObjectsCollectingBounds(world_->physics, start, end, segmentMask, kCoverMask,
                                                         rangeQueries_.region, rangeQueries_.cover);
    if (!met) {
        const GraphNode* node = rangeQueries_.NodeAt(cell);
        sides = node != nullptr ? CoverSidesOf(*node, right, left, level, wanted) : 0;
    }
    rangeQueries_.active = false;
    return met;
}

// Cover objects are tried first, then walls. A side covered only by a wall sets its bit but leaves
// the id untouched, so the returned bits, not the ids, tell whether there is cover.
std::int32_t LocomotionSimulator::CoverSidesOf(const GraphNode& node, IDType<Entity>& right, IDType<Entity>& left,
                                               std::int32_t level, std::int32_t wanted)
{
    if (!node.IsStandable())
        return 0;
    const iVector2 cell = CellOf(node);
    const bool wantRight = (wanted & kCoverRight) != 0;
    const bool wantLeft = (wanted & kCoverLeft) != 0;
    // A side not wanted counts as found already, so nothing looks at it.
    bool rightFound = !wantRight;
    bool leftFound = !wantLeft;
    for (const Link& link : node.links) {
        if (link.type != TypeNumber(LinkType::Walk) && link.type != TypeNumber(LinkType::Slope))
            continue;
        // The object is looked for on the link's target, which on a slope can lie in another row
        // than the cell.
        const iVector2 target = CellOf(*link.to);
        if (target.x == cell.x + 1 && !rightFound)
            rightFound = CoverObjectCounts(target, 1, level, right);
        else if (target.x == cell.x - 1 && !leftFound)
            leftFound = CoverObjectCounts(target, -1, level, left);
    }
    const std::uint32_t slope = WorldCellAt(cell) >> kSlopeShift;
    std::int32_t sides = 0;
    // The wanted flag is tested again because an unwanted side was set to found above. On a floor
    // rising right at (5, 10) the wall is looked for from (6, 9) up.
    if (wantRight && (rightFound || HasWallCover(cell.x + 1, slope == kRightCoverRaised ? cell.y - 1 : cell.y)))
        sides |= kCoverRight;
    if (wantLeft && (leftFound || HasWallCover(cell.x - 1, slope >= kLeftCoverRaisedFrom ? cell.y - 1 : cell.y)))
        sides |= kCoverLeft;
    return sides;
}

// Rows count upwards by getting smaller: for y = 10, rows 10 and 9 must stop projectiles and row 7
// must not. Row 8 is not looked at, so it may be either.
bool LocomotionSimulator::HasWallCover(std::int32_t x, std::int32_t y) const
{
    const auto solid = [&](std::int32_t row) { return (WorldCellAt({x, row}) & cell::kStopsProjectiles) != 0; };
    return solid(y) && solid(y - 1) && !solid(y - kWallOpenRow);
}

// Searches with a tree of its own and leaves the world's move range alone. Tiles are appended to
// out without clearing it, and a cost equal to the minimum is included.
void LocomotionSimulator::GetReachableTiles(Actor& unit, const iVector2& start, float minimumCost, float budget,
                                            std::vector<iVector2>& out)
{
    const ActorDefinition& definition = unit.GetActorDefinition();
    PathRequest request;
    request.start = start;
    request.costBudget = budget;
    request.blockedKinds = PathBlockBits(definition) | KindBits(LinkKind::FogOfWar);
    request.jumpHeight = definition.JumpHeight;
    const std::shared_ptr<PathTree> tree = world_->pathFinder->BuildTree(request);
    for (const PathTreeEntry* entry : tree->GetEntries()) {
        const iVector2 cell = CellOf(*entry->node);
        // No unit is ignored here, so the tile the moving unit itself stands on is left out as
        // well.
        if (entry->cost >= minimumCost && !IsUnitAt(cell, nullptr))
            out.push_back(cell);
    }
}

// Plans with the full walk and run distance of the definition, not with the movement left this
// turn. Kinds in the ignored mask no longer block; a unit without a node leaves out unchanged.
void LocomotionSimulator::FindPathForActor(std::uint32_t ignoredKinds, Actor& unit, const iVector2& goal, MovePath& out)
{
    const GraphNode* node = unit.locomotion.node;
    if (node == nullptr)
        return;
    const ActorDefinition& definition = unit.GetActorDefinition();
    PathRequest request;
    request.start = CellOf(*node);
    request.goal = goal;
    request.costBudget = definition.WalkDistance + definition.RunDistance;
    request.blockedKinds = PathBlockBits(definition) & ~ignoredKinds;
    request.jumpHeight = definition.JumpHeight;
    FindPath(unit, request, out);
}

void LocomotionSimulator::FindPath(Actor& unit, const PathRequest& request, MovePath& out)
{
    if (tileMaps_->GetNode(request.start) == nullptr)
        return;
    // Asked to stay where it is while part-way along a link, the unit finishes that link.
    if (request.start == request.goal && unit.locomotion.linkTime != 0.0f) {
        // If link time is left but the unit is not on a link, out stays as it was.
        if (unit.locomotion.IsOnLink())
            Path::AppendLink(out, unit.locomotion.link);
        return;
    }
    world_->pathFinder->FindPath(request, out);
}

// Reads the path from the world's current tree without a new search, so it reaches only tiles of
// that range. Without a tree, or for an occupied tile, out is not touched.
void LocomotionSimulator::FindPathTo(const iVector2& cell, MovePath& out)
{
    const PathTree* tree = world_->pathTree.get();
    if (tree == nullptr)
        return;
    const PathTreeEntry* entry = tree->FindEntryAt(cell);
    if (entry != nullptr && (entry->flags & kOccupied) != 0)
        return;
    tree->GetPath(cell, out);
}

// Counts the points of the path, not its cost: 0 for the same tile, -1 when there is no path. The
// search runs from second to first, with no cost limit and with enemies not blocking the way.
std::int32_t LocomotionSimulator::GetPathLength(const iVector2& first, Actor& unit, const iVector2& second)
{
    if (first == second)
        return 0;
    const ActorDefinition& definition = unit.GetActorDefinition();
    PathRequest request;
    request.start = second;
    request.goal = first;
    request.costBudget = std::numeric_limits<float>::max();
    request.blockedKinds = PathBlockBits(definition) & ~KindBits(LinkKind::Enemy);
    request.jumpHeight = definition.JumpHeight;
    scratchPath_.Clear();
    world_->pathFinder->FindPath(request, scratchPath_);
    return scratchPath_.points.empty() ? -1 : static_cast<std::int32_t>(scratchPath_.points.size());
}

// Each point covers the box between its node and the source of the node's parent link, so a link
// from (2, 5) to (6, 5) also holds (4, 5). The links are read from the nodes, not from the path,
// so the answer follows what the nodes hold at the time of the call.
bool LocomotionSimulator::IsTileOnPath(const std::vector<PathPoint>& points, const iVector2& cell)
{
    for (const PathPoint& point : points) {
        const Link* parent = point.node != nullptr ? point.node->parent.Get() : nullptr;
        if (parent == nullptr)
            continue;
        const GraphNode& a = *point.node;
        const GraphNode& b = *parent->from;
        if (cell.x >= std::min(a.tileX, b.tileX) && cell.x <= std::max(a.tileX, b.tileX) &&
            cell.y >= std::min(a.tileY, b.tileY) && cell.y <= std::max(a.tileY, b.tileY))
            return true;
    }
    return false;
}

} // namespace qrn
