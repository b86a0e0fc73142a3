#pragma once
// Reads territory graph files into the session's map state. Nodes and edges of several files
// accumulate in file order; an edge to an id no node has, and an encounter no definition names,
// are dropped when the graph is loaded (logged), so the search and the drawing never meet them.
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace qrn {

class AssetHandler;
class SpaceMapState;
struct SpaceMapEdge;
struct SpaceMapNode;

class SpaceMapGraph
{
public:
    // Appends the nodes of "Nodes" and the edges of "Edges" of one file's root element. An edge end
    // outside the 32-bit node ids throws AssertReleaseError naming the file.
    static void Read(pugi::xml_node root, std::vector<SpaceMapNode>& nodes, std::vector<SpaceMapEdge>& edges,
                     const std::string& file);
    // One "Node": absent fields keep the record's defaults.
    static void ReadNode(pugi::xml_node element, SpaceMapNode& node, const std::string& file);

    // Every file of the map's asset in order, into the state (replacing its graph and exits).
    static void LoadTerritory(SpaceMapState& state, const std::string& mapName, AssetHandler& assets);
    // The same from parsed roots (tests and tools read their own documents).
    static void LoadTerritory(SpaceMapState& state, const std::string& mapName,
                              const std::vector<std::pair<std::string, pugi::xml_node>>& files);
    // The graph of the territory's Map and the territory's exits; an unknown territory clears the
    // state (logged). The session's loader for saved games.
    static void LoadTerritoryByName(const std::string& territory, AssetHandler* assets, SpaceMapState& state);
};

} // namespace qrn
