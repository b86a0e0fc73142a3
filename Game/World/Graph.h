#pragma once
// The search nodes over a tile map's foreground grid, and the interface the path finder reaches
// them through.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class Door;
struct GraphNode;
class Graph;
struct Link;

// A lasting reference to a link: links live by value in growing lists, so a pointer to one would
// not survive the list growing.
struct LinkHandle
{
    GraphNode* node = nullptr; // the link's source node; null for none
    std::int32_t index = 0;

    // Null when there is no source node or the index is outside its list.
    Link* Get() const;
    bool operator==(const LinkHandle&) const = default;
};

// One directed edge, held by value in its source node's list; the path layer gives type and
// kind their meanings (Game/Navigation/LinkKind.h).
struct Link
{
    GraphNode* from = nullptr;
    GraphNode* to = nullptr;
    std::int32_t type = 0;
    std::uint32_t kind = 0;

    // The bits of one kind keyword; 0 for an empty or unknown one (exact, case-sensitive).
    static std::uint32_t ParseKind(std::string_view word);
    // The OR of every keyword of a list cut at runs of `delimiters`, each keyword stripped of
    // leading and trailing `trims`.
    static std::uint32_t ParseKindList(std::string_view delimiters, std::string_view trims, std::string_view text);
    // Bit 1 unless the door is open, bit 2 unless it is open or unlocked.
    static void SetDoorKinds(std::uint32_t& kinds, const Door& door);
};

struct GraphNode
{
    // Flag bits: what the cell is.
    static constexpr std::int32_t kSolid = 0x02;
    static constexpr std::int32_t kFloor = 0x04;
    static constexpr std::int32_t kRisingSlope = 0x08;  // climbs towards the right
    static constexpr std::int32_t kFallingSlope = 0x10; // climbs towards the left
    static constexpr std::int32_t kAir = 0x20;
    static constexpr std::int32_t kNoFlyAir = 0x40;
    static constexpr std::int32_t kStandableFlags = 0x1c;
    static constexpr std::int32_t kAirFlags = 0x60;

    std::vector<Link> links;
    std::int32_t flags = 0;
    std::int32_t localX = 0;
    std::int32_t localY = 0;
    std::int32_t tileX = 0;
    std::int32_t tileY = 0;
    std::int32_t room = 0;
    Graph* graph = nullptr;
    std::uint32_t blockingBits = 0;
    // Free nodes upwards, this one included.
    std::int32_t clearance = 0;
    std::uint8_t ladderMark = 0;
    // Search state.
    LinkHandle parent;
    bool closed = false;
    float cost = 0.0f;
    float estimate = 0.0f;

    bool IsStandable() const { return (flags & kStandableFlags) != 0; }
    bool IsAir() const { return (flags & kAirFlags) != 0; }
    void ClearSearch()
    {
        parent = {};
        closed = false;
        cost = 0.0f;
        estimate = 0.0f;
    }
};

class IGraphMap
{
public:
    virtual ~IGraphMap() = default;
    // Null outside the map.
    virtual GraphNode* GetNode(const iVector2& tile) = 0;
    // The search state of every node.
    virtual void ResetSearch() = 0;
    // The search state of the nodes the searches marked since the last reset: what a search clears
    // before it starts, without visiting every node of a large ship.
    virtual void ResetMarkedSearch() = 0;
};

class Graph : public IGraphMap
{
public:
    Graph() = default;
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    // width x height fresh nodes, each knowing its position and this graph.
    void Resize(std::int32_t width, std::int32_t height, const std::uint32_t* ownerId);

    // The handle of a link held by its source node: the first entry of the source's list equal to
    // it; no node when the source does not hold it.
    static LinkHandle GetLinkHandle(const Link& link);

    GraphNode* GetNode(const iVector2& local) override;
    const GraphNode* GetNode(const iVector2& local) const;
    void ResetSearch() override;
    void ResetMarkedSearch() override;
    // A search sets the node's search state (the node is one of this graph's).
    void MarkSearched(GraphNode& node) { searched_.push_back(&node); }

    std::int32_t GetWidth() const { return width_; }
    std::int32_t GetHeight() const { return height_; }
    const std::uint32_t* GetOwnerId() const { return ownerId_; }

private:
    std::unique_ptr<GraphNode[]> nodes_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    const std::uint32_t* ownerId_ = nullptr;
    // Nodes whose search state is set; duplicates are harmless.
    std::vector<GraphNode*> searched_;
};

} // namespace qrn
