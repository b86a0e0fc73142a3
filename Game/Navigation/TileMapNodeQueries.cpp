// Node lookups for the rest of the battle: under entities and positions, ladders, hatches, bounds
// and where flyers hover.
#include <algorithm>

#include "Game/Navigation/LinkKind.h"
#include "Game/Navigation/MovePath.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// The search covers this many rows above the tile, not counting the tile's own.
constexpr std::int32_t kLadderSearchRows = 20;
constexpr float kMissingLadderSeconds = 60.0f;

// Turns tile coordinates into a rectangle in world units, one tile in size.
fpRect TileRect(std::int32_t x, std::int32_t y)
{
    return fpRect(static_cast<float>(x) * kTileWidthUnits, static_cast<float>(y) * kTileHeightUnits, kTileWidthUnits,
                  kTileHeightUnits);
}

// The smallest rectangle round both, gap included: spans 0 to 10 and 30 to 40 give a left edge of
// 0 and a width of 40.
fpRect Cover(const fpRect& a, const fpRect& b)
{
    const float left = std::min(a.x, b.x);
    const float top = std::min(a.y, b.y);
    return fpRect(left, top, std::max(a.Right(), b.Right()) - left, std::max(a.Bottom(), b.Bottom()) - top);
}

bool IsLadderLink(const Link& link)
{
    return link.type == TypeNumber(LinkType::Ladder);
}

} // namespace

fpRect TileMapSimulator::GetCellRect(const GraphNode& node)
{
    return TileRect(node.tileX, node.tileY);
}

fpRect TileMapSimulator::GetCellRect(const iVector2& cell)
{
    return TileRect(cell.x, cell.y);
}

GraphNode* TileMapSimulator::GetEntityNode(const Entity& entity)
{
    return GetNode(entity.GetTilePosition());
}

// The map is the one holding the starting tile, and the search is left to it; a tile outside every
// map gives null.
GraphNode* TileMapSimulator::FindFloorNodeBelow(const iVector2& tile, std::int32_t maxRows)
{
    TileMap* map = world_->GetTileMapAt(tile);
    // The map's own nodes; the search changes none.
    return map != nullptr ? const_cast<GraphNode*>(map->FindFloorNodeBelow(tile, maxRows)) : nullptr;
}

GraphNode* TileMapSimulator::GetFloorNodeAtPosition(const fpVector2& position)
{
    return FindFloorNodeBelow({FloorToCell(static_cast<double>(position.x) / kTileWidthUnits),
                               FloorToCell(static_cast<double>(position.y) / kTileHeightUnits)},
                              -1);
}

// Takes the nearest marked node above: from row 30 it tries rows 29 up to 10.
GraphNode* TileMapSimulator::FindLadderNodeAbove(const iVector2& tile)
{
    for (std::int32_t row = 1; row <= kLadderSearchRows; ++row) {
        GraphNode* node = GetNode({tile.x, tile.y - row});
        if (node != nullptr && node->ladderMark != 0)
            return node;
    }
    DebugRect(TileRect(tile.x, tile.y), kMissingLadderSeconds);
    // With no ladder found the node at the search's far end is returned, so a result that isn't
    // null may still carry no ladder mark.
    return GetNode({tile.x, tile.y - kLadderSearchRows});
}

// Gives the first ladder link that leads down from the ladder node above the tile. The pointer
// goes into that node's link list, so it is invalid once RebuildGraph has emptied the list.
Link* TileMapSimulator::FindHatchLink(const iVector2& tile)
{
    GraphNode* ladder = FindLadderNodeAbove(tile);
    if (ladder == nullptr)
        return nullptr;
    for (Link& link : ladder->links) {
        if (IsLadderLink(link) && Path::GetLinkDirection(link).y > 0)
            return &link;
    }
    return nullptr;
}

// For a marked node, covers the stops its climbs reach in both directions: a node at row 8 linked
// to 6 and 10 gives rows 6 to 10. For others the links that lead down from the ladder above count.
fpRect TileMapSimulator::GetNodeBounds(const GraphNode& node)
{
    fpRect bounds = GetCellRect(node);
    if (node.ladderMark != 0) {
        for (const Link& link : node.links) {
            if (IsLadderLink(link))
                bounds = Cover(bounds, GetCellRect(*link.to));
        }
        return bounds;
    }
    // Beside a ladder: the ladder node above and where its rungs lead down; without one, the
    // node's own links.
    const GraphNode* ladder = FindLadderNodeAbove({node.tileX, node.tileY});
    if (ladder == nullptr)
        ladder = &node;
    bounds = Cover(bounds, GetCellRect(*ladder));
    for (const Link& link : ladder->links) {
        if (IsLadderLink(link) && Path::GetLinkDirection(link).y > 0)
            bounds = Cover(bounds, GetCellRect(*link.to));
    }
    return bounds;
}

fpRect TileMapSimulator::GetNodePairBounds(const GraphNode& a, const GraphNode& b)
{
    return Cover(GetCellRect(a), GetCellRect(b));
}

// Raises a flyer through clear air by up to its minimum height. With a height of 3 at row 9, air
// at 8 and 7 and floor at 6, it rises 2 and hovers at row 7. Units that don't fly, and tiles with
// no floor found below, keep their tile.
iVector2 TileMapSimulator::GetHoverTile(const GameObjectDefinition& definition, const iVector2& tile)
{
    if (!definition.IsFlying || definition.MinFlyHeight <= 0 || FindFloorNodeBelow(tile, -1) == nullptr)
        return tile;
    std::int32_t rise = 0;
    while (rise < definition.MinFlyHeight) {
        // Tests the row above the one reached so far, so the starting tile itself needn't be air.
        const GraphNode* above = GetNode({tile.x, tile.y - rise - 1});
        if (above == nullptr || above->flags != GraphNode::kAir)
            break;
        ++rise;
    }
    return {tile.x, tile.y - rise};
}

} // namespace qrn
