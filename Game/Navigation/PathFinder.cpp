/*
 * Finds routes over the tile graph: everything within a cost budget, or one way between two tiles.
 * In both searches TakeNext yields the cheapest waiting node, the search closes it,
 * ForEachAdmittedLink offers its usable links and Queue stores parent, cost and estimate in the
 * target. That state stays in the nodes until BeginSearch clears it, so BeginSearch has to run
 * before the start is marked. BuildTree copies each closed node into a tree; FindPath follows the
 * parents back from the goal.
 */
#include "Game/Navigation/PathFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Game/Navigation/LinkKind.h"

namespace qrn {

namespace {

// Calls visit(link index, target, new cost) for every link of `node` the request may use.
template <class Visit>
void ForEachAdmittedLink(GraphNode& node, const PathRequest& request, Visit&& visit)
{
    const std::uint32_t blocked = request.blockedKinds;
    const std::vector<Link>& links = node.links;
    for (std::size_t i = 0; i < links.size(); ++i) {
        const Link& link = links[i];
        if ((link.kind & blocked) != 0) {
            // Air links come last in a node's list: once one is blocked the rest are air too.
            if ((link.kind & KindBits(LinkKind::Air)) != 0)
                return;
            continue;
        }
        // The height counts in rows and in either direction: between rows 10 and 7 it is 3, which
        // a jump height of 2 refuses.
        if (link.type == TypeNumber(LinkType::JumpUp) &&
            std::abs(link.from->tileY - link.to->tileY) > request.jumpHeight)
            continue;
        GraphNode& target = *link.to;
        if (target.closed || (static_cast<std::uint32_t>(target.blockingBits) & blocked) != 0)
            continue;
        const float cost = node.cost + Path::GetLinkCost(link, request);
        visit(static_cast<std::int32_t>(i), target, cost);
    }
}

} // namespace

PathFinder::PathFinder(IGraphMap& graph) : graph_(&graph) {}

// Tiles (2, 4) and (5, 12) give dx = -3 and dy = 2 - 6 = -4, so 5.
float PathFinder::EstimateDistance(const GraphNode& a, const GraphNode& b)
{
    const float dx = static_cast<float>(a.tileX - b.tileX);
    const float dy = static_cast<float>(a.tileY) * 0.5f - static_cast<float>(b.tileY) * 0.5f;
    return std::sqrt(dx * dx + dy * dy);
}

float PathFinder::EstimateNone(const GraphNode&, const GraphNode&)
{
    return 0.0f;
}

void PathFinder::MarkSearched(GraphNode& node)
{
    if (node.graph != nullptr)
        node.graph->MarkSearched(node);
    else
        strays_.push_back(&node);
}

void PathFinder::BeginSearch()
{
    open_.clear();
    graph_->ResetMarkedSearch();
    for (GraphNode* node : strays_)
        node->ClearSearch();
    strays_.clear();
}

GraphNode* PathFinder::TakeNext()
{
    while (!open_.empty()) {
        std::pop_heap(open_.begin(), open_.end(), LaterEntry{});
        const OpenEntry entry = open_.back();
        open_.pop_back();
        // A node queued at 7 and again at 5 has two entries: the one at 5 matches and is returned,
        // the one at 7 is dropped here.
        if (!entry.node->closed && entry.node->estimate == entry.estimate)
            return entry.node;
    }
    return nullptr;
}

bool PathFinder::IsImprovement(const GraphNode& target, float cost)
{
    // A node with a parent that is not closed waits in the open set.
    return target.parent.node == nullptr || cost < target.cost;
}

void PathFinder::Queue(GraphNode& target, const LinkHandle& parent, float cost, float estimate)
{
    // Asked before the parent is set: no parent means first reached in this search, so the node is
    // recorded for the reset only once.
    if (target.parent.node == nullptr)
        MarkSearched(target);
    target.parent = parent;
    target.cost = cost;
    target.estimate = estimate;
    open_.push_back({estimate, &target});
    std::push_heap(open_.begin(), open_.end(), LaterEntry{});
}

std::shared_ptr<PathTree> PathFinder::BuildTree(const PathRequest& request)
{
    const PathRequest copy = request;
    GraphNode* start = graph_->GetNode(copy.start);
    if (start == nullptr)
        return {};
    std::shared_ptr<PathTree> tree = std::make_shared<PathTree>(*graph_, copy);
    BeginSearch();
    MarkSearched(*start);
    start->estimate = start->cost;
    open_.push_back({start->estimate, start});
    while (GraphNode* next = TakeNext()) {
        GraphNode& node = *next;
        node.closed = true;
        tree->AddEntry(node, node.parent, node.estimate);
        ForEachAdmittedLink(node, copy, [&](std::int32_t index, GraphNode& target, float cost) {
            // A cost equal to the budget still counts: with a budget of 3, a node at 3 is kept and
            // one at 4 is not.
            if (cost <= copy.costBudget && IsImprovement(target, cost))
                Queue(target, {&node, index}, cost, cost);
        });
    }
    tree->SortEntries();
    return tree;
}

void PathFinder::FindPath(const PathRequest& request, MovePath& result)
{
    // Copied because the caller may pass result.GetRequest(), a reference into the result that
    // Clear zeroes below.
    const PathRequest copy = request;
    // Without flight a link costs 1 however far it leads, and a ladder at most 3, so the straight
    // distance could exceed the true cost and mislead the search. An estimate of zero makes it a
    // plain Dijkstra search.
    float (*const estimate)(const GraphNode&, const GraphNode&) =
        (copy.blockedKinds & KindBits(LinkKind::Air)) != 0 ? &EstimateNone : &EstimateDistance;
    GraphNode* start = graph_->GetNode(copy.start);
    GraphNode* goal = graph_->GetNode(copy.goal);
    if (start == nullptr || goal == nullptr)
        return;
    result.Clear();
    result.SetRequest(copy);
    BeginSearch();
    MarkSearched(*start);
    start->estimate = estimate(*start, *goal) + start->cost;
    open_.push_back({start->estimate, start});
    while (GraphNode* next = TakeNext()) {
        GraphNode& node = *next;
        // Tested when the goal is taken, not when it is first reached, since a cheaper way may
        // turn up while it waits.
        if (&node == goal) {
            // Back from the goal; only the part within the budget from the start is kept.
            for (GraphNode* step = goal; step != start && step->parent.node != nullptr; step = step->parent.node) {
                // With costs 3, 5 and 7 along the route and a budget of 5, the link into the last
                // node is left out, so the path stops short of the goal.
                if (copy.costBudget >= step->cost)
                    Path::AppendLink(result, step->parent);
            }
            return;
        }
        node.closed = true;
        ForEachAdmittedLink(node, copy, [&](std::int32_t index, GraphNode& target, float cost) {
            if (IsImprovement(target, cost))
                Queue(target, {&node, index}, cost, estimate(target, *goal) + cost);
        });
    }
}

} // namespace qrn
