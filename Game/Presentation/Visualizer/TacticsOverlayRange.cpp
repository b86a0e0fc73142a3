// The move range as the overlay draws it: one record per reachable tile with the anchor graph of
// its floor shapes, and the units and doors to box at walk or run distance.
#include <array>
#include <cstdint>
#include <vector>

#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Navigation/PathTree.h"
#include "Game/Presentation/Visualizer/TacticsOverlay.h"
#include "Game/World/GameObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// A floor shape: its bit of the node's flags and its polyline over the anchor grid.
struct FloorShape
{
    std::int32_t bit;
    // Cells are (x, y) on a grid of 0 to 2 each way. Order matters, because FillRangeShape links
    // each cell to the one before and after it.
    std::array<iVector2, 3> cells;
};

// The shapes share cells: the floor and the rising slope both start at (0, 2), and the two slopes
// cross at (1, 1). A node with several bits set therefore gets one joined graph.
constexpr std::array<FloorShape, 3> kFloorShapes{{
    {GraphNode::kFloor, {iVector2{0, 2}, iVector2{1, 2}, iVector2{2, 2}}},
    {GraphNode::kRisingSlope, {iVector2{0, 2}, iVector2{1, 1}, iVector2{2, 0}}},
    {GraphNode::kFallingSlope, {iVector2{0, 0}, iVector2{1, 1}, iVector2{2, 2}}},
}};

bool IsRun(const PathTreeEntry& entry)
{
    return (entry.flags & PathTreeEntry::kRun) != 0;
}

// Can run several times on one record: the plain fields are overwritten by each call, while the
// anchors' neighbours add up. After the floor and then the rising slope, anchor (0, 2) lists (1,
// 2) and (1, 1).
void FillRangeShape(RangeTile& record, bool run, std::int32_t shapes, std::int32_t linkType, const iVector2& linkEnd,
                    const std::array<iVector2, 3>& cells)
{
    record.run = run;
    record.shapes = shapes;
    record.linkType = linkType;
    record.linkEnd = linkEnd;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        PathAnchor& anchor = record.Anchor(cells[i]);
        // Room for the links of two shapes meeting here; a reused anchor has it already.
        anchor.neighbours.reserve(4);
        // Each link is stored at both of its ends, so the middle cell gets two neighbours and the
        // end cells one each.
        if (i > 0)
            anchor.neighbours.push_back(cells[i - 1]);
        if (i + 1 < cells.size())
            anchor.neighbours.push_back(cells[i + 1]);
    }
}

} // namespace

void TacticsOverlay::RebuildRange()
{
    rangeTiles.clear();
    walkBoxes.clear();
    runBoxes.clear();
    if (world->pathTree == nullptr)
        return;
    // Must be filled before the first AddRangeTile, since that method and AddObjectBox look up
    // their nodes through this list.
    rangeMaps.clear();
    for (const auto& [id, entity] : world->registry.View(EntityType::TileMap)) {
        const auto* map = static_cast<const TileMap*>(entity);
        rangeMaps.push_back({map, map->GetOriginTile()});
    }
    const PathTree& tree = *world->pathTree;
    AddRangeTile(tree.GetRequest().start);
    // The entries' tiles, nearest first.
    for (const PathTreeEntry* entry : tree.GetEntries())
        AddRangeTile({entry->node->tileX, entry->node->tileY}, entry);
}

// Asks every map for the tile, so where maps overlap one tile can contribute several nodes. The
// listed entry merely saves a lookup: it is used for the map whose node it belongs to, and other
// maps go through FindEntry.
void TacticsOverlay::AddRangeTile(const iVector2& tile, const PathTreeEntry* listed)
{
    const PathTree& tree = *world->pathTree;
    for (const RangeMap& map : rangeMaps) {
        const GraphNode* node = map.map->GetNode(tile, map.origin);
        if (node == nullptr)
            continue;
        const PathTreeEntry* entry = listed != nullptr && listed->node == node ? listed : tree.FindEntry(node);
        // An occupied dead end gives neither a record nor boxes.
        if (entry == nullptr || (entry->flags & PathTreeEntry::kOccupiedDeadEnd) != 0)
            continue;
        // An entry without a parent link gets type 0 and a default link end; otherwise the end is
        // the tile the link comes from.
        const Link* link = entry->parent.Get();
        const std::int32_t linkType = link != nullptr ? link->type : 0;
        const iVector2 linkEnd = link != nullptr ? iVector2(link->from->tileX, link->from->tileY) : iVector2();
        const std::int32_t shapes = node->flags & GraphNode::kStandableFlags;
        // Made with the first shape only: a node with no floor leaves the tile without a record.
        RangeTile* record = nullptr;
        for (const FloorShape& shape : kFloorShapes) {
            if ((shapes & shape.bit) == 0)
                continue;
            if (record == nullptr)
                record = &RangeTileAt(tile);
            FillRangeShape(*record, IsRun(*entry), shapes, linkType, linkEnd, shape.cells);
        }
        // Outside the shape loop, so a node without a floor shape still adds its boxes.
        AddRangeBoxes(*entry);
    }
}

void TacticsOverlay::AddRangeShape(const iVector2& tile, bool run, std::int32_t shapes, std::int32_t linkType,
                                   const iVector2& linkEnd, const iVector2& c0, const iVector2& c1, const iVector2& c2)
{
    FillRangeShape(RangeTileAt(tile), run, shapes, linkType, linkEnd, {c0, c1, c2});
}

// Cover objects are classed by the tile they stand on, through AddObjectBox, but doors by the
// entry they are reached from.
void TacticsOverlay::AddRangeBoxes(const PathTreeEntry& entry)
{
    const std::array<std::pair<std::int32_t, std::uint32_t>, 2> sides{{
        {PathTreeEntry::kCoverRight, entry.rightCoverId},
        {PathTreeEntry::kCoverLeft, entry.leftCoverId},
    }};
    for (const auto& [bit, id] : sides) {
        if ((entry.coverSides & bit) == 0)
            continue;
        if (const GameObject* object = world->registry.GetGameObject(Entity::ID(id)))
            AddObjectBox(*object, entry);
    }
    for (const TileInteraction& listed : entry.interactables) {
        const auto id = static_cast<std::int32_t>(listed.objectId);
        // A door already in the walk set is not added again as a run box.
        if (walkBoxes.contains(id))
            continue;
        const GameObject* object = world->registry.GetGameObject(Entity::ID(listed.objectId));
        if (object == nullptr || object->GetDefinition().SpecialType != SmartObjectType::Door)
            continue;
        (IsRun(entry) ? runBoxes : walkBoxes).insert(id);
    }
}

// The object's own tile decides: cover next to a run entry still gets a walk box if its tile has a
// walk entry. With overlapping maps both sets can receive the id.
void TacticsOverlay::AddObjectBox(const Entity& object, const PathTreeEntry& entry)
{
    const iVector2 tile = object.GetTilePosition();
    const auto id = static_cast<std::int32_t>(object.id.value);
    bool found = false;
    for (const RangeMap& map : rangeMaps) {
        const GraphNode* node = map.map->GetNode(tile, map.origin);
        const PathTreeEntry* own = node != nullptr ? world->pathTree->FindEntry(node) : nullptr;
        if (own == nullptr)
            continue;
        (IsRun(*own) ? runBoxes : walkBoxes).insert(id);
        found = true;
    }
    // No map has an entry for the object's tile, so the distance class of the entry beside it is
    // used instead.
    if (!found)
        (IsRun(entry) ? runBoxes : walkBoxes).insert(id);
}

} // namespace qrn
