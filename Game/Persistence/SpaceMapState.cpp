#include "Game/Persistence/SpaceMapState.h"

namespace qrn {

void SpaceMapState::Assign(std::string territory, std::vector<SpaceMapNode> nodes, std::vector<SpaceMapEdge> edges)
{
    territoryName_ = std::move(territory);
    nodes_ = std::move(nodes);
    edges_ = std::move(edges);
    nodeIndex_.clear();
    for (size_t i = 0; i < nodes_.size(); ++i)
        nodeIndex_[nodes_[i].id] = i;
}

void SpaceMapState::Clear()
{
    Assign({}, {}, {});
}

const SpaceMapNode* SpaceMapState::FindNodeById(int32_t id) const
{
    const auto it = nodeIndex_.find(id);
    return it != nodeIndex_.end() ? &nodes_[it->second] : nullptr;
}

const SpaceMapNode* SpaceMapState::FindNodeByName(const std::string& name) const
{
    for (const SpaceMapNode& node : nodes_)
        if (node.name == name)
            return &node;
    return nullptr;
}

std::vector<SpaceMapEdge> SpaceMapState::CollectEdges(int32_t id) const
{
    std::vector<SpaceMapEdge> touching;
    for (const SpaceMapEdge& edge : edges_)
        if (edge.first == id || edge.second == id)
            touching.push_back(edge);
    return touching;
}

} // namespace qrn
