// A unit's move range: the path finder's tree search over an 85 by 85 ship, budget 30, against a
// textbook Dijkstra (binary heap, cost array, lazy deletion) over the same links with the same link
// rules. Goal: the tree search at most 2 times the textbook one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

#include "Game/Navigation/LinkKind.h"
#include "Game/Navigation/PathFinder.h"
#include "Game/Navigation/PathTree.h"
#include "Game/World/Graph.h"

namespace {

constexpr std::int32_t kSize = 85;
constexpr float kBudget = 30.0f;
// Decks every 6 rows, ladders every 9 columns, an open shaft every 14 columns.
constexpr std::int32_t kDeckRows = 6;
constexpr std::int32_t kLadderColumns = 9;
constexpr std::int32_t kShaftColumns = 14;

constexpr std::uint32_t kAir = qrn::KindBits(qrn::LinkKind::Air);
constexpr std::uint32_t kFall = qrn::KindBits(qrn::LinkKind::Fall);
constexpr std::uint32_t kLadder = qrn::KindBits(qrn::LinkKind::Ladder);

bool IsDeck(std::int32_t y)
{
    return y % kDeckRows == kDeckRows - 1;
}

bool IsShaft(std::int32_t x)
{
    return x % kShaftColumns == kShaftColumns / 2;
}

// Floors with walk links, ladders between decks, drops and jumps at the deck edges beside the
// shafts, and air links through the shafts, as a ship's graph has them: a node's air links last.
struct Ship
{
    qrn::Graph graph;
    std::uint32_t ownerId = 1;

    Ship()
    {
        graph.Resize(kSize, kSize, &ownerId);
        for (std::int32_t y = 0; y < kSize; ++y) {
            for (std::int32_t x = 0; x < kSize; ++x) {
                qrn::GraphNode& node = At(x, y);
                node.tileX = x;
                node.tileY = y;
            }
        }
        for (std::int32_t y = 0; y < kSize; ++y) {
            for (std::int32_t x = 0; x < kSize; ++x)
                AddLinks(x, y);
        }
    }

    qrn::GraphNode& At(std::int32_t x, std::int32_t y) { return *graph.GetNode({x, y}); }
    bool Inside(std::int32_t x, std::int32_t y) const { return x >= 0 && y >= 0 && x < kSize && y < kSize; }

    void Connect(std::int32_t x, std::int32_t y, std::int32_t tx, std::int32_t ty, qrn::LinkType type,
                 std::uint32_t kind)
    {
        if (!Inside(tx, ty))
            return;
        qrn::GraphNode& from = At(x, y);
        from.links.push_back({&from, &At(tx, ty), qrn::TypeNumber(type), kind});
    }

    void AddLinks(std::int32_t x, std::int32_t y)
    {
        const bool deck = IsDeck(y) && !IsShaft(x);
        if (deck) {
            for (const std::int32_t dx : {-1, 1}) {
                if (!IsShaft(x + dx))
                    Connect(x, y, x + dx, y, qrn::LinkType::Walk, 0);
            }
            if (x % kLadderColumns == 0) {
                Connect(x, y, x, y - kDeckRows, qrn::LinkType::Ladder, kLadder);
                Connect(x, y, x, y + kDeckRows, qrn::LinkType::Ladder, kLadder);
            }
            if (IsShaft(x - 1) || IsShaft(x + 1)) {
                // Off the edge to the deck below, and back up.
                Connect(x, y, x, y + kDeckRows, qrn::LinkType::Drop, kFall);
                Connect(x, y, x, y - kDeckRows, qrn::LinkType::JumpUp, 0);
            }
        }
        if (!deck && !IsShaft(x))
            return;
        // Through the shaft, and from it onto the decks beside it.
        for (std::int32_t dy = -1; dy <= 1; ++dy) {
            for (std::int32_t dx = -1; dx <= 1; ++dx) {
                const bool open = IsShaft(x + dx) || (IsShaft(x) && IsDeck(y + dy));
                if ((dx != 0 || dy != 0) && open)
                    Connect(x, y, x + dx, y + dy, qrn::LinkType::Air, kAir);
            }
        }
    }
};

// The textbook search: a binary heap of (cost, node index) with stale entries skipped when popped.
struct TextbookDijkstra
{
    explicit TextbookDijkstra(Ship& ship)
        : ship(ship), cost(static_cast<std::size_t>(kSize * kSize)), parent(static_cast<std::size_t>(kSize * kSize))
    {}

    static std::size_t Index(const qrn::GraphNode& node)
    {
        return static_cast<std::size_t>(node.tileX + node.tileY * kSize);
    }

    std::size_t Run(const qrn::PathRequest& request)
    {
        std::fill(cost.begin(), cost.end(), std::numeric_limits<float>::infinity());
        std::fill(parent.begin(), parent.end(), qrn::LinkHandle{});
        using Item = std::pair<float, std::size_t>;
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> heap;
        qrn::GraphNode& start = ship.At(request.start.x, request.start.y);
        cost[Index(start)] = 0.0f;
        heap.push({0.0f, Index(start)});
        std::size_t settled = 0;
        while (!heap.empty()) {
            const auto [reached, index] = heap.top();
            heap.pop();
            if (reached > cost[index])
                continue;
            ++settled;
            qrn::GraphNode& node =
                ship.At(static_cast<std::int32_t>(index) % kSize, static_cast<std::int32_t>(index) / kSize);
            for (std::size_t i = 0; i < node.links.size(); ++i) {
                const qrn::Link& link = node.links[i];
                if ((link.kind & request.blockedKinds) != 0)
                    continue;
                if (link.type == qrn::TypeNumber(qrn::LinkType::JumpUp) &&
                    std::abs(link.from->tileY - link.to->tileY) > request.jumpHeight)
                    continue;
                const float next = reached + qrn::Path::GetLinkCost(link, request);
                const std::size_t target = Index(*link.to);
                if (next > request.costBudget || next >= cost[target])
                    continue;
                cost[target] = next;
                parent[target] = {&node, static_cast<std::int32_t>(i)};
                heap.push({next, target});
            }
        }
        return settled;
    }

    Ship& ship;
    std::vector<float> cost;
    std::vector<qrn::LinkHandle> parent;
};

qrn::PathRequest Request(std::uint32_t blocked)
{
    qrn::PathRequest request;
    request.start = {kSize / 2 - 2, kSize / 2 / kDeckRows * kDeckRows + kDeckRows - 1}; // on a deck, mid-ship
    request.costBudget = kBudget;
    request.blockedKinds = blocked;
    request.jumpHeight = kDeckRows;
    return request;
}

// Argument 0: a walker (air blocked, every link costs 1); 1: a flyer (distances).
std::uint32_t Blocked(const benchmark::State& state)
{
    return state.range(0) == 0 ? kAir : qrn::KindBits(qrn::LinkKind::DoorLocked);
}

void BM_PathFinderBuildTree(benchmark::State& state)
{
    Ship ship;
    qrn::PathFinder finder(ship.graph);
    const qrn::PathRequest request = Request(Blocked(state));
    std::size_t reached = 0;
    for (auto _ : state) {
        std::shared_ptr<qrn::PathTree> tree = finder.BuildTree(request);
        reached = tree->GetEntries().size();
        benchmark::DoNotOptimize(tree.get());
    }
    state.counters["reached"] = static_cast<double>(reached);
}
BENCHMARK(BM_PathFinderBuildTree)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_TextbookDijkstra(benchmark::State& state)
{
    Ship ship;
    TextbookDijkstra search(ship);
    const qrn::PathRequest request = Request(Blocked(state));
    std::size_t reached = 0;
    for (auto _ : state) {
        reached = search.Run(request);
        benchmark::DoNotOptimize(search.cost.data());
    }
    state.counters["reached"] = static_cast<double>(reached);
}
BENCHMARK(BM_TextbookDijkstra)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
