/*
 * Stores what a tree search reached and answers questions about it by node or by tile. The search
 * adds entries, then SortEntries puts the list in cost order; the map owns the entries and the
 * list only points at them. Tile lookups go through the graph to a node first, so they need the
 * graph to outlive the tree.
 */
#include "Game/Navigation/PathTree.h"

#include <algorithm>
#include <utility>

namespace qrn {

PathTree::PathTree(IGraphMap& graph, const PathRequest& request) : request_(request), graph_(&graph) {}

const PathTreeEntry* PathTree::FindEntry(const GraphNode* node) const
{
    // Null has to be caught before the lookup, because the hash reads the node's tile.
    if (node == nullptr || entries_.empty())
        return nullptr;
    const auto found = entries_.find(node);
    return found == entries_.end() ? nullptr : &found->second;
}

const PathTreeEntry* PathTree::FindEntryAt(const iVector2& tile) const
{
    return FindEntry(graph_->GetNode(tile));
}

PathTreeEntry* PathTree::FindEntry(const GraphNode* node)
{
    return const_cast<PathTreeEntry*>(std::as_const(*this).FindEntry(node));
}

PathTreeEntry* PathTree::FindEntryAt(const iVector2& tile)
{
    return FindEntry(graph_->GetNode(tile));
}

bool PathTree::GetEntry(const GraphNode* node, PathTreeEntry& out) const
{
    const PathTreeEntry* entry = FindEntry(node);
    if (entry == nullptr)
        return false;
    out = *entry;
    return true;
}

bool PathTree::GetEntryAt(const iVector2& tile, PathTreeEntry& out) const
{
    return GetEntry(graph_->GetNode(tile), out);
}

bool PathTree::Contains(const iVector2& tile) const
{
    return FindEntryAt(tile) != nullptr;
}

// Follows parent links from the tile's entry until one without a source node, the start's. Asking
// for the start tile itself therefore gives true and a path without links.
bool PathTree::GetPath(const iVector2& tile, MovePath& out) const
{
    out.Clear();
    out.SetRequest(request_);
    const PathTreeEntry* entry = FindEntryAt(tile);
    if (entry == nullptr)
        return false;
    while (entry->parent.node != nullptr && entry->parent.index >= 0) {
        const Link* link = entry->parent.Get();
        if (link == nullptr)
            break;
        Path::AppendLink(out, entry->parent);
        entry = FindEntry(link->from);
        if (entry == nullptr)
            break;
    }
    return true;
}

void PathTree::AppendTiles(std::vector<iVector2>& tiles) const
{
    tiles.reserve(tiles.size() + entryList_.size());
    for (const PathTreeEntry* entry : entryList_)
        tiles.push_back({entry->node->tileX, entry->node->tileY});
}

// The target receives pointers into this tree, so it must not be used after the tree is gone.
void PathTree::IndexByTile(TileEntryIndex& target)
{
    target.reserve(target.size() + entryList_.size());
    for (PathTreeEntry* entry : entryList_)
        target[{entry->node->tileX, entry->node->tileY}] = entry;
}

void PathTree::AddEntry(GraphNode& node, const LinkHandle& parent, float cost)
{
    // A new entry has no node yet, which is how a repeated node updates its entry without a second
    // place in the list. The listed pointers stay valid as the map grows, since rehashing does not
    // move its elements.
    PathTreeEntry& entry = entries_[&node];
    if (entry.node == nullptr)
        entryList_.push_back(&entry);
    entry.node = &node;
    entry.parent = parent;
    entry.cost = cost;
}

void PathTree::SortEntries()
{
    const auto cheaper = [](const PathTreeEntry* a, const PathTreeEntry* b) { return a->cost < b->cost; };
    if (!std::is_sorted(entryList_.begin(), entryList_.end(), cheaper))
        std::sort(entryList_.begin(), entryList_.end(), cheaper);
}

} // namespace qrn
