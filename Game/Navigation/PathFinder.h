#pragma once
// The searches over the battle graph: a budget-bounded Dijkstra search of everything reachable
// and an A* search between two tiles. Search state lives in the nodes, so searches never overlap.
#include <memory>
#include <vector>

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
    // A queued node with the estimate it was queued at. A node queued again with a better estimate
    // leaves its old entry behind; entries that no longer match their node are skipped when taken.
    struct OpenEntry
    {
        float estimate;
        GraphNode* node;
    };
    // The heap's top is the smallest estimate; of two equal estimates the node stored first.
    struct LaterEntry
    {
        bool operator()(const OpenEntry& a, const OpenEntry& b) const
        {
            return a.estimate > b.estimate || (a.estimate == b.estimate && a.node > b.node);
        }
    };

    // Clears what the last search left in the nodes and the open set.
    void BeginSearch();
    // The waiting node with the smallest estimate, taken out; null when none waits.
    GraphNode* TakeNext();
    // Whether a target reached at `cost` is to be (re)queued.
    static bool IsImprovement(const GraphNode& target, float cost);
    void Queue(GraphNode& target, const LinkHandle& parent, float cost, float estimate);
    // Records that the search sets the node's state, for the next search's reset.
    void MarkSearched(GraphNode& node);

    IGraphMap* graph_;
    std::vector<OpenEntry> open_;
    // Searched nodes outside any graph, which no graph's reset reaches.
    std::vector<GraphNode*> strays_;
};

} // namespace qrn
