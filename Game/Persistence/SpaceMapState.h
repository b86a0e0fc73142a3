#pragma once
// The node graph of the current territory, kept by the session so that the battle, the space map
// and the campaign set-up see the same nodes. The space map loads it.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

struct SpaceMapNode
{
    int32_t id = -1;
    std::string name;
    std::string encounter; // empty when the node holds none
    fpVector2 position;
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
    void Assign(std::string territory, std::vector<SpaceMapNode> nodes, std::vector<SpaceMapEdge> edges);
    void Clear();

    const SpaceMapNode* FindNodeById(int32_t id) const;
    // The first node in file order with exactly that name.
    const SpaceMapNode* FindNodeByName(const std::string& name) const;
    // The edges touching the node, in edge order.
    std::vector<SpaceMapEdge> CollectEdges(int32_t id) const;

    const std::string& GetTerritoryName() const { return territoryName_; }
    const std::vector<SpaceMapNode>& GetNodes() const { return nodes_; }
    const std::vector<SpaceMapEdge>& GetEdges() const { return edges_; }

private:
    std::unordered_map<int32_t, size_t> nodeIndex_;
    std::vector<SpaceMapNode> nodes_;
    std::string territoryName_;
    std::vector<SpaceMapEdge> edges_;
};

} // namespace qrn
