#pragma once
// The searches over the battle graph: a budget-bounded Dijkstra search of everything reachable
// and an A* search between two tiles. Search state lives in the nodes, so searches never overlap.
#include <memory>
#include <set>

#include "Game/Navigation/MovePath.h"
#include "Game/Navigation/PathTree.h"
#include "Game/World/Graph.h"

namespace qrn {

class PathFinder
{
public:
    explicit PathFinder(IGraphMap& graph);
    PathFinder(const PathFinder&) = delete;
    PathFinder& operator=(const PathFinder&) = delete;

    // A* from the request's start to its goal. With no node at either end the result is left as
    // it was; an unreachable goal gives a result without links.
    void FindPath(const PathRequest& request, MovePath& result);
    // Every node reachable within the budget; empty without a node at the start.
    std::shared_ptr<PathTree> BuildTree(const PathRequest& request);

    // Straight-line distance in tiles, rows counting half.
    static float EstimateDistance(const GraphNode& a, const GraphNode& b);
    static float EstimateNone(const GraphNode& a, const GraphNode& b);

    IGraphMap& GetGraph() const { return *graph_; }

private:
    // Of two equal estimates the node stored first wins.
    struct OpenOrder
    {
        bool operator()(const GraphNode* a, const GraphNode* b) const
        {
            return a->estimate < b->estimate || (a->estimate == b->estimate && a < b);
        }
    };

    // Whether a target reached at `cost` is to be (re)queued; one that waits is taken out first.
    bool Unqueue(GraphNode& target, float cost);
    void Queue(GraphNode& target, const LinkHandle& parent, float cost, float estimate);

    IGraphMap* graph_;
    std::set<GraphNode*, OpenOrder> open_;
};

} // namespace qrn
