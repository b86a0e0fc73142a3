#pragma once
// A bare grid of graph nodes whose world tiles equal their cells, with links added by hand.
#include <cstdint>

#include "Game/Navigation/LinkKind.h"
#include "Game/Navigation/MovePath.h"
#include "Game/World/Graph.h"

namespace qrn::test {

class NodeGrid
{
public:
    NodeGrid(std::int32_t width, std::int32_t height)
    {
        graph.Resize(width, height, &ownerId);
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                GraphNode& node = At(x, y);
                node.tileX = x;
                node.tileY = y;
            }
        }
    }
    NodeGrid(const NodeGrid&) = delete;
    NodeGrid& operator=(const NodeGrid&) = delete;

    GraphNode& At(std::int32_t x, std::int32_t y) { return *graph.GetNode({x, y}); }

    void Connect(iVector2 from, iVector2 to, LinkType type = LinkType::Walk, std::uint32_t kind = 0)
    {
        GraphNode& source = At(from.x, from.y);
        source.links.push_back({&source, &At(to.x, to.y), TypeNumber(type), kind});
    }
    void ConnectBoth(iVector2 a, iVector2 b, LinkType type = LinkType::Walk, std::uint32_t kind = 0)
    {
        Connect(a, b, type, kind);
        Connect(b, a, type, kind);
    }
    // Walk links both ways between neighbours of row y from x0 to x1.
    void WalkRow(std::int32_t y, std::int32_t x0, std::int32_t x1)
    {
        for (std::int32_t x = x0; x < x1; ++x)
            ConnectBoth({x, y}, {x + 1, y});
    }

    Graph graph;

private:
    std::uint32_t ownerId = 1;
};

inline PathRequest MakeRequest(iVector2 start, iVector2 goal, float budget, std::uint32_t blocked = 0,
                               std::int32_t jumpHeight = 0)
{
    PathRequest request;
    request.start = start;
    request.goal = goal;
    request.costBudget = budget;
    request.blockedKinds = blocked;
    request.jumpHeight = jumpHeight;
    return request;
}

// A path with every field set, to show what a search overwrites and what it leaves.
inline MovePath FilledPath(GraphNode& node)
{
    MovePath path;
    path.SetRequest(MakeRequest({7, 7}, {8, 8}, 99.0f, 0x40, 9));
    path.animationLock = 3;
    path.links.push_back({&node, 0});
    path.points.push_back({&node, 1, 2});
    path.cost = 42.0f;
    return path;
}

inline void ExpectRequest(const PathRequest& actual, const PathRequest& expected)
{
    EXPECT_EQ(actual.start, expected.start);
    EXPECT_EQ(actual.goal, expected.goal);
    EXPECT_EQ(actual.costBudget, expected.costBudget);
    EXPECT_EQ(actual.blockedKinds, expected.blockedKinds);
    EXPECT_EQ(actual.jumpHeight, expected.jumpHeight);
}

} // namespace qrn::test
