#pragma once
// The space map's hold on the session's territory graph: loading a territory's graph, the map
// bounds the camera stays in, and the per-node working fields the searches share.
#include <string>

namespace qrn {

class AssetHandler;
class SpaceWorld;
class TerritoryDefinition;
struct SpaceMapNode;

class SpaceMapController
{
public:
    // How far the bounds reach beyond the outermost nodes, in map units.
    static constexpr float kBoundsMarginX = 1440.0f;
    static constexpr float kBoundsMarginY = 960.0f;

    SpaceMapController(SpaceWorld& world, AssetHandler* assets);

    // The territory's graph and exits into the session's map state, then the bounds. An unknown
    // territory takes the first of the table (logged); with none the graph is emptied.
    void LoadTerritoryGraph(const std::string& territory);
    // The nodes' extent from the origin out, widened by the margins, into the world's bounds.
    void UpdateMapBounds();
    // Clears every node's search fields.
    void ResetSearch();
    // Clears every node's reachable flag; with full access also every blocking flag.
    void ClearReachable();

    // Where a ship arrives: the node of that name, else the territory's start node, else the first
    // node; null only for an empty graph.
    SpaceMapNode* FindArrivalNode(const std::string& node, const std::string& startNode) const;

    // The debug switch that lets the ship pass every node.
    bool fullAccess = false;

    // The territory of the name, else the table's first (logged); null with an empty table.
    static const TerritoryDefinition* FindTerritoryOrFirst(const std::string& territory);

private:
    SpaceWorld* world_;
    AssetHandler* assets_;
};

} // namespace qrn
