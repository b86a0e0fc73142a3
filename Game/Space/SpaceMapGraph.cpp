/*
 * Turns a territory's map files into the session's graph. The territory's definition names a map
 * asset, whose documents are read in order into one node list and one edge list. Edges are checked
 * only after the last file, since an edge may join nodes from different files. Unknown encounters
 * and loose edges are logged and dropped, while an edge number out of range is raised as an error
 * before the state is touched. Exits are built last, on the finished graph.
 */
#include "Game/Space/SpaceMapGraph.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <unordered_set>
#include <utility>

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Parse.h"
#include "Framework/Code/Common/Core/Xml.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "Game/Persistence/SpaceMapState.h"
#include "Game/Space/SpaceMapAsset.h"

namespace qrn {

namespace {

void LogSkipped(const std::string& file, const std::string& what)
{
    LogLine(LogCategory::Definitions, LogHandler::LevelWarning, "SpaceMaps: " + file + ": " + what);
}

// Leading decimal digits (with a sign); none or no attribute gives 0. A number no node id can
// hold is the file's error: cut to 32 bits it would join another node.
int32_t ReadEdgeEnd(pugi::xml_node edge, const char* name, const std::string& file)
{
    // pugixml gives an empty string, not null, for a missing attribute, so strtoll has text to
    // read in either case.
    const char* text = edge.attribute(name).value();
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number fail the test below.
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    // Cut to 32 bits, 4294967298 would become 2 and tie the edge to node 2.
    if (errno == ERANGE || value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        ThrowAssertReleaseError("Could not read '" + file + "': the edge end " + name + "=\"" + text +
                                "\" is out of the range of node ids");
    return static_cast<int32_t>(value);
}

} // namespace

// Fills a fresh node from its element. Id, position, encounter and reputation keep the node's
// defaults when their child element is absent.
void SpaceMapGraph::ReadNode(pugi::xml_node element, SpaceMapNode& node, const std::string& file)
{
    if (const pugi::xml_node id = element.child("Id"))
        node.id = ParseInt(id.child_value());
    if (const pugi::xml_node position = element.child("Position"))
        node.position = ParseVector2(position.child_value());
    const char* name = element.child("Name").child_value();
    // Needs the id read above: a node with Id 12 and no name is called "12".
    node.name = *name != '\0' ? std::string(name) : std::to_string(node.id);
    if (const pugi::xml_node encounter = element.child("Encounter"))
        node.encounter = encounter.child_value();
    if (const pugi::xml_node reputation = element.child("RequiredReputation"))
        node.requiredReputation = ParseInt(reputation.child_value());

    node.tolvaMission = false;
    if (!node.encounter.empty()) {
        const EncounterDefinition* definition = EncounterDefinition::Find(node.encounter);
        if (definition == nullptr) {
            LogSkipped(file, "node '" + node.name + "': no encounter '" + node.encounter + "'; the node holds none");
            node.encounter.clear();
        } else {
            node.tolvaMission = definition->MissionType == MissionType::Tolva;
        }
    }
    // Copied after the lookup, so an encounter dropped as unknown is missing here too.
    node.baseEncounter = node.encounter;
    node.gate = node.requiredReputation > 0;
}

// Appends to both lists without clearing them, which lets one pair of lists gather several files.
void SpaceMapGraph::Read(pugi::xml_node root, std::vector<SpaceMapNode>& nodes, std::vector<SpaceMapEdge>& edges,
                         const std::string& file)
{
    if (const pugi::xml_node list = root.child("Nodes")) {
        for (const pugi::xml_node element : list.children("Node"))
            ReadNode(element, nodes.emplace_back(), file);
    }
    if (const pugi::xml_node list = root.child("Edges")) {
        for (const pugi::xml_node element : list.children("Edge"))
            edges.push_back(SpaceMapEdge{ReadEdgeEnd(element, "First", file), ReadEdgeEnd(element, "Second", file)});
    }
}

void SpaceMapGraph::LoadTerritory(SpaceMapState& state, const std::string& mapName,
                                  const std::vector<std::pair<std::string, pugi::xml_node>>& files)
{
    std::vector<SpaceMapNode> nodes;
    std::vector<SpaceMapEdge> edges;
    // Holds the index of each file's first edge in the joint list, so a dropped edge can be logged
    // under the file it came from.
    std::vector<std::size_t> firstEdgeOfFile;
    for (const auto& [file, root] : files) {
        firstEdgeOfFile.push_back(edges.size());
        Read(root, nodes, edges, file);
    }
    std::unordered_set<int32_t> ids;
    for (const SpaceMapNode& node : nodes)
        ids.insert(node.id);
    std::vector<SpaceMapEdge> kept;
    kept.reserve(edges.size());
    std::size_t file = 0;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        // A loop and not a single step, because files may have no edges. Files with 3, 0 and 2
        // edges give starts 0, 3 and 3, and edge 3 has to move past the empty second file to reach
        // the third.
        while (file + 1 < firstEdgeOfFile.size() && i >= firstEdgeOfFile[file + 1])
            ++file;
        const SpaceMapEdge& edge = edges[i];
        if (ids.contains(edge.first) && ids.contains(edge.second)) {
            kept.push_back(edge);
            continue;
        }
        LogSkipped(files[file].first, "edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) +
                                          " names an id no node has; dropped");
    }
    // The first change to the state: if reading a file throws, the former graph is still whole.
    state.Assign(mapName, std::move(nodes), std::move(kept));
}

void SpaceMapGraph::LoadTerritory(SpaceMapState& state, const std::string& mapName, AssetHandler& assets)
{
    // Held until the end of the function, because the root nodes collected below point into the
    // documents this asset owns.
    const std::shared_ptr<SpaceMapAsset> asset = SpaceMapAsset::Get(assets, mapName);
    QRN_ASSERT(asset != nullptr, "the asset type \"SpaceMap\" is not registered");
    std::vector<std::pair<std::string, pugi::xml_node>> files;
    // Should execution go on past the assertion without an asset, the file list stays empty and
    // the state is assigned a graph without nodes or edges.
    if (asset) {
        for (std::size_t i = 0; i < asset->documents.size(); ++i)
            files.emplace_back(asset->paths[i], asset->documents[i]->Root());
    }
    LoadTerritory(state, mapName, files);
}

void SpaceMapGraph::LoadTerritoryByName(const std::string& territory, AssetHandler* assets, SpaceMapState& state)
{
    const TerritoryDefinition* definition = TerritoryDefinition::Find(territory);
    // Both cases empty the map, but only an unknown territory is logged; running without an asset
    // handler is accepted silently.
    if (definition == nullptr || assets == nullptr) {
        if (definition == nullptr)
            LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
                    "Territories: no territory '" + territory + "'; the map is empty");
        state.Clear();
        return;
    }
    LoadTerritory(state, definition->Map.str(), *assets);
    // Has to follow the load, which replaces the graph the exits belong to.
    state.BuildExits(definition->ExitDestinations);
}

} // namespace qrn
