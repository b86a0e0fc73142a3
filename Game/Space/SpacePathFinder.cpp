/*
 * Searches the territory graph from one node outwards, cheapest first, keeping cost, predecessor
 * and closed mark in the nodes themselves. FindPath therefore resets those fields through the
 * controller before each run, and only one search can use the graph at a time. MarkReachable runs
 * the same loop without a goal for its side effect of setting the reachable marks.
 */
#include "Game/Space/SpacePathFinder.h"

#include <cstddef>
#include <set>
#include <utility>

#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/SpaceMapState.h"
#include "Game/Space/SpaceMapController.h"
#include "Game/Space/SpaceWorld.h"

namespace qrn {

namespace {

// Lowest cost first, then file order; the key of a node must not change while it is in the set.
struct SpaceOpenKey
{
    float cost;
    std::size_t index;
    bool operator<(const SpaceOpenKey& other) const
    {
        return cost != other.cost ? cost < other.cost : index < other.index;
    }
};

} // namespace

SpacePathFinder::SpacePathFinder(SpaceMapController& controller, SpaceWorld& world)
    : controller_(&controller), world_(&world)
{}

void SpacePathFinder::UpdateBlocking(SpaceMapNode& node) const
{
    if (node.gate)
        return;
    if (!node.tolvaMission) {
        node.blocking = false;
        return;
    }
    // A tolvaMission node without an encounter has nothing to look up and keeps its present flag.
    if (node.encounter.empty())
        return;
    const std::string location = SpaceMapController::LocationOf(node.encounter);
    // Without a campaign, or without a record for the location, the mission counts as unfinished
    // and blocks.
    bool completed = false;
    if (const Persistent* campaign = world_->session->persistent.get()) {
        const auto found = campaign->Encounters.find(location);
        completed = found != campaign->Encounters.end() && found->second.Completed;
    }
    node.blocking = !completed;
}

bool SpacePathFinder::FindPath(SpaceMapNode* start, SpaceMapNode* goal, std::vector<SpaceMapNode*>& route, float& cost)
{
    route.clear();
    cost = 0.0f;
    if (start == nullptr)
        return false;
    SpaceMapState& map = world_->session->spaceMap;
    // Must precede the first key, which copies the node's searchCost.
    controller_->ResetSearch();
    std::set<std::pair<SpaceOpenKey, SpaceMapNode*>> open;
    const auto keyOf = [&map](SpaceMapNode* node) {
        return std::make_pair(SpaceOpenKey{node->searchCost, map.IndexOf(*node)}, node);
    };
    open.insert(keyOf(start));
    bool reached = false;
    while (!open.empty()) {
        SpaceMapNode* n = open.begin()->second;
        open.erase(open.begin());
        // With a null goal this never holds, so the loop runs until the open set is empty.
        if (n == goal) {
            reached = true;
            break;
        }
        n->reachable = !n->questLocked;
        n->searchClosed = true;
        for (const SpaceMapEdge& edge : map.GetEdges()) {
            if (edge.first != n->id && edge.second != n->id)
                continue;
            SpaceMapNode* m = map.FindNodeById(edge.first == n->id ? edge.second : edge.first);
            if (m == nullptr || m->searchClosed)
                continue;
            // Leaving a blocking node is allowed only towards a neighbour that doesn't block and
            // is already marked reachable, which lets the ship go back but not through.
            if (n->blocking) {
                if (m->blocking)
                    continue;
            } else if (m->blocking) {
                // A mission completed since the flag was set stops blocking here, before the
                // search goes on from it.
                UpdateBlocking(*m);
            }
            const float newCost = n->searchCost + 1.0f;
            if (n->blocking && !m->reachable)
                continue;
            if (m->questLocked)
                continue;
            // Looked up before searchCost changes, because the key contains the old cost.
            const auto inOpen = open.find(keyOf(m));
            if (m->searchCost > newCost) {
                if (inOpen != open.end())
                    open.erase(inOpen);
            } else if (inOpen != open.end()) {
                // An open node is replaced only by a lower cost; one not yet open is taken
                // whatever cost it held.
                continue;
            }
            m->searchPrevious = n;
            m->searchCost = newCost;
            open.insert(keyOf(m));
        }
    }
    if (!reached)
        return false;
    // For A-B-C from A to C the route is C, B, so the next stop is the last element.
    for (SpaceMapNode* node = goal; node != nullptr && node != start; node = node->searchPrevious)
        route.push_back(node);
    cost = goal->searchCost;
    return true;
}

void SpacePathFinder::MarkReachable(SpaceMapNode* node)
{
    if (node == nullptr)
        return;
    node->reachable = true;
    // Done here because FindPath refreshes the flag of neighbours it meets, not of its start.
    UpdateBlocking(*node);
    std::vector<SpaceMapNode*> route;
    float cost = 0.0f;
    FindPath(node, nullptr, route, cost);
}

} // namespace qrn
