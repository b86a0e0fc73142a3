#pragma once
// The node graph of the current territory, kept by the session so that the battle, the space map
// and the campaign set-up see the same nodes. The space map loads it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"

namespace qrn {

struct SpaceMapNode
{
    SpaceMapNode() = default;
    SpaceMapNode(int32_t id_, std::string name_, std::string encounter_, fpVector2 position_)
        : id(id_), name(std::move(name_)), encounter(std::move(encounter_)), position(position_),
          baseEncounter(encounter)
    {}

    int32_t id = 0;
    std::string name;
    // The current encounter: the file's, replaced along quest replacements; empty when none.
    std::string encounter;
    fpVector2 position;
    int32_t requiredReputation = 0;
    // Working fields of the path search; valid until the next search.
    SpaceMapNode* searchPrevious = nullptr;
    float searchCost = 0.0f;
    bool searchClosed = false;
    // Holds an encounter whose mission type is the campaign's main missions.
    bool tolvaMission = false;
    // Cannot be passed through: an unfinished main mission.
    bool blocking = true;
    bool questLocked = false;
    bool reachable = false;
    bool questPointer = false;
    // A closed reputation gate.
    bool gate = false;
    // The node's picture in map units, written by the renderer; picks nodes by click.
    fpRect visualBounds;
    std::string baseEncounter;
};

struct SpaceMapEdge
{
    int32_t first = -1;
    int32_t second = -1;
};

class SpaceMapState
{
public:
    // Replaces the graph; a later node with an id already given replaces the earlier in the index.
    // Node records stay where they are until the next Assign.
    void Assign(std::string territory, std::vector<SpaceMapNode> nodes, std::vector<SpaceMapEdge> edges);
    void Clear();

    const SpaceMapNode* FindNodeById(int32_t id) const;
    SpaceMapNode* FindNodeById(int32_t id);
    // The first node in file order with exactly that name.
    const SpaceMapNode* FindNodeByName(const std::string& name) const;
    SpaceMapNode* FindNodeByName(const std::string& name);
    // The edges touching the node, in edge order.
    std::vector<SpaceMapEdge> CollectEdges(int32_t id) const;
    // The node's place in file order; the node must be one of this state's.
    std::size_t IndexOf(const SpaceMapNode& node) const { return static_cast<std::size_t>(&node - nodes_.data()); }

    // Keeps a copy of each destination whose FromNode names a node, in definition order; a later
    // destination from the same node replaces the earlier one in its place.
    void BuildExits(const std::vector<ExitDestination>& destinations);
    const ExitDestination* FindExit(int32_t id) const;
    // The node of the first exit (in definition order) leading to the territory, else of the first
    // exit; null without exits.
    SpaceMapNode* FindExitNodeTo(const std::string& territory);
    const std::vector<std::pair<int32_t, ExitDestination>>& GetExits() const { return exits_; }

    const std::string& GetTerritoryName() const { return territoryName_; }
    const std::vector<SpaceMapNode>& GetNodes() const { return nodes_; }
    std::vector<SpaceMapNode>& GetNodes() { return nodes_; }
    const std::vector<SpaceMapEdge>& GetEdges() const { return edges_; }

private:
    std::unordered_map<int32_t, size_t> nodeIndex_;
    std::vector<SpaceMapNode> nodes_;
    std::string territoryName_;
    std::vector<SpaceMapEdge> edges_;
    std::vector<std::pair<int32_t, ExitDestination>> exits_;
};

} // namespace qrn
