#pragma once
// Everything one tree search reached: each node with the link that reached it and its cost. The
// move range is one; spawn and placement code list reachable tiles through it.
#include <cstdint>
#include <memory_resource>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Containers/UnorderedMap.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Navigation/MovePath.h"
#include "Game/World/Graph.h"

namespace qrn {

// An object that can be used from a tile, and the cell it is used from.
struct TileInteraction
{
    std::uint32_t objectId = 0;
    std::int32_t cellX = 0;
    std::int32_t cellY = 0;
};

struct PathTreeEntry
{
    // Flag bits the move range writes.
    static constexpr std::int32_t kOccupied = 0x02;
    static constexpr std::int32_t kRun = 0x08;
    static constexpr std::int32_t kOccupiedDeadEnd = 0x10;
    static constexpr std::int32_t kBesideEnemy = 0x20;
    // Cover sides: the object recorded right, left.
    static constexpr std::int32_t kCoverRight = 1;
    static constexpr std::int32_t kCoverLeft = 2;

    GraphNode* node = nullptr;
    LinkHandle parent; // no source node for the start
    float cost = 0.0f;
    // Written by the move range after the search; zero until then.
    std::int32_t coverSides = 0;
    std::uint32_t rightCoverId = 0;
    std::uint32_t leftCoverId = 0;
    std::int32_t rangeValue = 0;
    std::int32_t flags = 0;
    std::vector<TileInteraction> interactables;
};

// Buckets of nodes by their world tile, with the tile keys' own mix.
struct GraphNodeTileHash
{
    std::size_t operator()(const GraphNode* node) const { return hash_value(iVector2{node->tileX, node->tileY}); }
};

using TileEntryIndex = unordered_map<iVector2, PathTreeEntry*>;

class PathTree
{
public:
    PathTree(IGraphMap& graph, const PathRequest& request);
    PathTree(const PathTree&) = delete;
    PathTree& operator=(const PathTree&) = delete;

    const PathRequest& GetRequest() const { return request_; }
    // Every entry, cheapest first (equal costs in no fixed order).
    const std::vector<PathTreeEntry*>& GetEntries() const { return entryList_; }
    bool IsEmpty() const { return entries_.empty(); }

    // Copies the node's entry; false when it has none.
    bool GetEntry(const GraphNode* node, PathTreeEntry& out) const;
    bool GetEntryAt(const iVector2& tile, PathTreeEntry& out) const;
    bool Contains(const iVector2& tile) const;
    // The entry itself, for the move range to annotate; null when the node or tile has none.
    const PathTreeEntry* FindEntry(const GraphNode* node) const;
    const PathTreeEntry* FindEntryAt(const iVector2& tile) const;
    PathTreeEntry* FindEntry(const GraphNode* node);
    PathTreeEntry* FindEntryAt(const iVector2& tile);
    // The route from the tree's start to the tile, links from the tile backwards; false when the
    // tile was not reached, `out` then holds only the tree's request.
    bool GetPath(const iVector2& tile, MovePath& out) const;
    // The tiles of every entry, nearest first.
    void AppendTiles(std::vector<iVector2>& tiles) const;
    // target[tile of each entry] = the entry, overwriting what the target held for that tile.
    void IndexByTile(TileEntryIndex& target);

    // Building, by the search: one entry per node taken from the open set, then the cost order
    // (nodes are taken cheapest first, so it is usually there already).
    void AddEntry(GraphNode& node, const LinkHandle& parent, float cost);
    void SortEntries();

private:
    PathRequest request_;
    IGraphMap* graph_;
    // Entries and their buckets live as long as the tree: one arena, no allocation per entry.
    std::pmr::monotonic_buffer_resource arena_;
    std::pmr::unordered_map<const GraphNode*, PathTreeEntry, GraphNodeTileHash> entries_{&arena_};
    std::vector<PathTreeEntry*> entryList_;
};

} // namespace qrn
