// Where a game object is used from, as the graph sees it.
#include "Game/Navigation/MovePath.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/World/GameObject.h"

namespace qrn {

std::vector<iVector2> GameObject::GetAccessTiles(TileMapSimulator& navigation) const
{
    std::vector<iVector2> tiles;
    const iVector2 own = GetTilePosition();
    // A hatch sits in its ladder: the rungs are reached from the ladder node above it.
    const GraphNode* node =
        GetDefinition().InLadders ? navigation.FindLadderNodeAbove(own) : navigation.GetEntityNode(*this);
    if (node == nullptr)
        return tiles;
    const bool onNode = own == iVector2(node->tileX, node->tileY);
    if (!onNode)
        tiles.push_back(own);
    for (const Link& link : node->links) {
        const iVector2 step = Path::GetLinkDirection(link);
        if (onNode || (step.x == 0 && step.y > 0))
            tiles.emplace_back(link.to->tileX, link.to->tileY);
    }
    return tiles;
}

} // namespace qrn
