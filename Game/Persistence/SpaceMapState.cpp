/*
 * Holds one territory's nodes and edges, finds nodes by id or name, and ties exits to the nodes
 * they leave from. BuildExits has to follow Assign, because a new graph empties the exits. Ids go
 * through an index of vector positions, names through a plain scan. Code that adds, removes or
 * reorders nodes through GetNodes would leave that index pointing at the wrong records.
 */
#include "Game/Persistence/SpaceMapState.h"

namespace qrn {

void SpaceMapState::Assign(std::string territory, std::vector<SpaceMapNode> nodes, std::vector<SpaceMapEdge> edges)
{
    territoryName_ = std::move(territory);
    // Exits name node ids of the graph they were built on.
    exits_.clear();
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

SpaceMapNode* SpaceMapState::FindNodeById(int32_t id)
{
    // The const overload does the search; casting const away is allowed because this object is
    // itself not const.
    return const_cast<SpaceMapNode*>(std::as_const(*this).FindNodeById(id));
}

const SpaceMapNode* SpaceMapState::FindNodeByName(const std::string& name) const
{
    for (const SpaceMapNode& node : nodes_)
        if (node.name == name)
            return &node;
    return nullptr;
}

SpaceMapNode* SpaceMapState::FindNodeByName(const std::string& name)
{
    return const_cast<SpaceMapNode*>(std::as_const(*this).FindNodeByName(name));
}

std::vector<SpaceMapEdge> SpaceMapState::CollectEdges(int32_t id) const
{
    std::vector<SpaceMapEdge> touching;
    for (const SpaceMapEdge& edge : edges_)
        if (edge.first == id || edge.second == id)
            touching.push_back(edge);
    return touching;
}

void SpaceMapState::BuildExits(const std::vector<ExitDestination>& destinations)
{
    exits_.clear();
    for (const ExitDestination& destination : destinations) {
        const SpaceMapNode* from = FindNodeByName(destination.FromNode);
        if (from == nullptr)
            continue;
        bool replaced = false;
        // Destinations from A, B and A again leave two exits: the second A overwrites the first in
        // place, so A stays ahead of B and remains the fallback of FindExitNodeTo.
        for (auto& [id, exit] : exits_) {
            if (id == from->id) {
                exit = destination;
                replaced = true;
            }
        }
        if (!replaced)
            exits_.emplace_back(from->id, destination);
    }
}

const ExitDestination* SpaceMapState::FindExit(int32_t id) const
{
    // The returned pointer leads into exits_ and lasts only until the next BuildExits or Assign.
    for (const auto& [node, exit] : exits_)
        if (node == id)
            return &exit;
    return nullptr;
}

SpaceMapNode* SpaceMapState::FindExitNodeTo(const std::string& territory)
{
    if (exits_.empty())
        return nullptr;
    for (const auto& [node, exit] : exits_)
        if (exit.ToTerritory == territory)
            return FindNodeById(node);
    return FindNodeById(exits_.front().first);
}

} // namespace qrn
