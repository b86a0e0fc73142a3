// The space map's route search: SpacePathFinder::FindPath across a 500-node territory (a 25 by 20
// grid whose rows come in shuffled file order), against a search over an adjacency index with the
// same tie rules; both must give the same route. And its renderer: SpaceVisualizer's Update and Draw
// of a 300-node territory of which a quarter is in view, against the same with culling off. The
// closing lines print the ratios.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/SpaceMapState.h"
#include "Game/Space/SpaceMapController.h"
#include "Game/Space/SpacePathFinder.h"
#include "Game/Space/SpaceVisualizer.h"
#include "Game/Space/SpaceWorld.h"
#include "tests/Game/Space/SpaceVisualContent.h"
#include "tests/Support/DesignView.h"

namespace {

// 25 by 20 gives 500 nodes, and the shortest way between opposite corners takes 24 + 19 = 43
// steps.
constexpr int kColumns = 25;
constexpr int kRows = 20;

struct SpaceBenchMap
{
    // No campaign: no node holds a mission, so no location progress is read.
    qrn::GameSession session;
    // The world takes the session's address, the controller takes the world, and the finder takes
    // both, so these members have to stay in this order.
    qrn::SpaceWorld world{&session};
    qrn::SpaceMapController controller{world, nullptr};
    qrn::SpacePathFinder finder{controller, world};
    // Neighbour indices per node, in edge order.
    std::vector<std::vector<std::size_t>> adjacency;

    SpaceBenchMap()
    {
        std::vector<qrn::SpaceMapNode> nodes;
        // Rows in a scrambled order so that file order and ids disagree.
        for (int r = 0; r < kRows; ++r) {
            // 7 and 20 share no factor, so each row comes up exactly once: 0, 7, 14, 1, 8 and so
            // on.
            const int row = (r * 7) % kRows;
            for (int c = 0; c < kColumns; ++c) {
                qrn::SpaceMapNode node;
                // The id follows the place in the grid, not the place in the list: id 25 opens
                // grid row 1, which is pushed fourth, at position 75.
                node.id = row * kColumns + c;
                node.name = std::to_string(node.id);
                node.position = qrn::fpVector2(float(c) * 100.0f, float(row) * 100.0f);
                node.blocking = false;
                nodes.push_back(node);
            }
        }
        std::vector<qrn::SpaceMapEdge> edges;
        // Each node links only to its right and lower neighbours, so a pair is listed once: 480
        // edges across and 475 down, 955 in all.
        for (int row = 0; row < kRows; ++row) {
            for (int c = 0; c < kColumns; ++c) {
                const int id = row * kColumns + c;
                if (c + 1 < kColumns)
                    edges.push_back({id, id + 1});
                if (row + 1 < kRows)
                    edges.push_back({id, id + kColumns});
            }
        }
        // The vectors are moved from here on, so the index below is built from the state's own
        // nodes and edges.
        session.spaceMap.Assign("bench", std::move(nodes), std::move(edges));
        qrn::SpaceMapState& map = session.spaceMap;
        adjacency.resize(map.GetNodes().size());
        // Edges name ids while the index works with node indices, hence the lookup. Each edge is
        // entered at both ends because the search may cross it either way.
        for (const qrn::SpaceMapEdge& edge : map.GetEdges()) {
            const std::size_t a = map.IndexOf(*map.FindNodeById(edge.first));
            const std::size_t b = map.IndexOf(*map.FindNodeById(edge.second));
            adjacency[a].push_back(b);
            adjacency[b].push_back(a);
        }
    }

    qrn::SpaceMapNode* Start() { return session.spaceMap.FindNodeById(0); }
    qrn::SpaceMapNode* Goal() { return session.spaceMap.FindNodeById(kRows * kColumns - 1); }

    // The same rules over the index: lowest cost then file order, first predecessor kept.
    std::vector<std::size_t> IndexedRoute(std::size_t start, std::size_t goal) const
    {
        // The node count doubles as the mark for "no predecessor", since no valid index reaches
        // it.
        const std::size_t count = adjacency.size();
        std::vector<float> cost(count, 0.0f);
        std::vector<std::size_t> previous(count, count);
        std::vector<std::uint8_t> closed(count, 0);
        // Pairs compare by cost first and index second, which gives the tie rule without a
        // comparator of its own.
        std::set<std::pair<float, std::size_t>> open{{0.0f, start}};
        while (!open.empty()) {
            const std::size_t n = open.begin()->second;
            open.erase(open.begin());
            if (n == goal)
                break;
            // A closed node is final and is skipped as a neighbour from here on. This also keeps
            // the start from ever getting a predecessor.
            closed[n] = 1;
            for (const std::size_t m : adjacency[n]) {
                if (closed[m])
                    continue;
                const float next = cost[n] + 1.0f;
                // The lookup works only while cost[m] equals the cost stored in the set. A node
                // not yet reached has cost 0 and no entry, so it passes both tests below and is
                // inserted.
                const auto inOpen = open.find({cost[m], m});
                if (cost[m] > next) {
                    // Keys in a set can't be changed in place, so the dearer entry is taken out
                    // before the cheaper one goes in.
                    if (inOpen != open.end())
                        open.erase(inOpen);
                } else if (inOpen != open.end()) {
                    // Already queued at the same or a lower cost, so the earlier predecessor
                    // stays.
                    continue;
                }
                previous[m] = n;
                cost[m] = next;
                open.insert({next, m});
            }
        }
        // Walks back from the goal, so the route is goal first and leaves out the start. Corner to
        // corner that is 43 entries; it is empty when start and goal are the same.
        std::vector<std::size_t> route;
        for (std::size_t node = goal; node != count && node != start; node = previous[node])
            route.push_back(node);
        return route;
    }

    std::vector<std::size_t> FinderRoute()
    {
        // Turns the finder's nodes into indices, so the result can be compared with IndexedRoute
        // entry by entry, order included.
        std::vector<qrn::SpaceMapNode*> route;
        float cost = 0.0f;
        finder.FindPath(Start(), Goal(), route, cost);
        std::vector<std::size_t> indices;
        for (const qrn::SpaceMapNode* node : route)
            indices.push_back(session.spaceMap.IndexOf(*node));
        return indices;
    }
};

void BM_FindPath(benchmark::State& state)
{
    SpaceBenchMap map;
    // Checked before timing starts, because the ratio means something only if both searches do the
    // same job. An empty route counts as a failure too.
    const std::vector<std::size_t> expected =
        map.IndexedRoute(map.session.spaceMap.IndexOf(*map.Start()), map.session.spaceMap.IndexOf(*map.Goal()));
    if (map.FinderRoute() != expected || expected.empty()) {
        state.SkipWithError("the two searches disagree");
        return;
    }
    std::vector<qrn::SpaceMapNode*> route;
    float cost = 0.0f;
    for (auto _ : state) {
        map.finder.FindPath(map.Start(), map.Goal(), route, cost);
        benchmark::DoNotOptimize(route.data());
    }
    state.counters["route"] = static_cast<double>(route.size());
}
BENCHMARK(BM_FindPath)->Unit(benchmark::kMicrosecond);

// The adjacency lists are built outside the timed loop, so the baseline covers the search and its
// working arrays but not the index.
void BM_AdjacencyIndexed(benchmark::State& state)
{
    SpaceBenchMap map;
    const std::size_t start = map.session.spaceMap.IndexOf(*map.Start());
    const std::size_t goal = map.session.spaceMap.IndexOf(*map.Goal());
    std::vector<std::size_t> route;
    for (auto _ : state) {
        route = map.IndexedRoute(start, goal);
        benchmark::DoNotOptimize(route.data());
    }
    state.counters["route"] = static_cast<double>(route.size());
}
BENCHMARK(BM_AdjacencyIndexed)->Unit(benchmark::kMicrosecond);

// 300 nodes over 4000 by 3000 units.
constexpr int kVisualColumns = 20;
constexpr int kVisualRows = 15;
constexpr float kVisualSpacing = 200.0f;

// A 20 by 15 grid of passable nodes, each with its glow; the camera sees its middle quarter.
struct SpaceVisualBench
{
    // Members are destroyed in reverse order, so the view scope is in place before the others and
    // outlives them.
    qrn::test::DesignViewScope view;
    qrn::test::SpaceVisualContent content;
    qrn::Random random;
    qrn::GameSession session;
    qrn::SpaceWorld world{&session};
    std::unique_ptr<qrn::SpaceVisualizer> visualizer;
    qrn::QuadBatch batch{2047};
    qrn::RenderContext context;
    // Total time handed to Update along with the step; it runs on from the warm-up into the timed
    // frames.
    double clock = 0.0;

    SpaceVisualBench()
    {
        qrn::SetGlobalRandom(&random);
        std::vector<qrn::SpaceMapNode> nodes;
        std::vector<qrn::SpaceMapEdge> edges;
        for (int row = 0; row < kVisualRows; ++row) {
            for (int c = 0; c < kVisualColumns; ++c) {
                qrn::SpaceMapNode node;
                node.id = row * kVisualColumns + c;
                node.name = std::to_string(node.id);
                node.position = qrn::fpVector2(float(c) * kVisualSpacing, float(row) * kVisualSpacing);
                node.blocking = false;
                node.reachable = true;
                nodes.push_back(node);
                if (c + 1 < kVisualColumns)
                    edges.push_back({node.id, node.id + 1});
                if (row + 1 < kVisualRows)
                    edges.push_back({node.id, node.id + kVisualColumns});
            }
        }
        session.spaceMap.Assign("bench", std::move(nodes), std::move(edges));
        const float width = kVisualColumns * kVisualSpacing;
        const float height = kVisualRows * kVisualSpacing;
        world.viewport = qrn::fpRect(0.0f, 0.0f, 1920.0f, 1080.0f);
        // Half the width and half the height, centred: 2000 by 1500 units starting at (1000, 750).
        world.camera.visibleRect = qrn::fpRect(width * 0.25f, height * 0.25f, width * 0.5f, height * 0.5f);
        visualizer = std::make_unique<qrn::SpaceVisualizer>(&world, content.Services());
        context.quadBatch = &batch;
        // Raised only once the visualizer exists, so that any handler attached while it was being
        // built is called.
        session.mapOpened.Raise();
        // Every glow running and measured before timing starts.
        visualizer->culling = false;
        // Sixty steps of 1/60 make one second of animation.
        for (int i = 0; i < 60; ++i)
            Frame();
    }
    ~SpaceVisualBench()
    {
        // Destroyed by hand because members outlive the destructor's body, and the visualizer
        // would otherwise still exist after the generator is cleared.
        visualizer.reset();
        qrn::SetGlobalRandom(nullptr);
    }

    void Frame()
    {
        constexpr float kStep = 1.0f / 60.0f;
        clock += kStep;
        visualizer->Update(qrn::FrameTime{kStep, clock, false});
        visualizer->Draw(context);
    }
};

// The constructor leaves culling off after its warm-up, so both variants start from the same state
// and part only here.
void RunSpaceVisualizer(benchmark::State& state, bool culling)
{
    SpaceVisualBench bench;
    bench.visualizer->culling = culling;
    for (auto _ : state) {
        bench.Frame();
        benchmark::DoNotOptimize(bench.visualizer->drawItems.data());
    }
    // Items of the last frame, which shows how much the culling left out.
    state.counters["items"] = static_cast<double>(bench.visualizer->drawItems.size());
}

void BM_SpaceVisualizerCulled(benchmark::State& state)
{
    RunSpaceVisualizer(state, true);
}
BENCHMARK(BM_SpaceVisualizerCulled)->Unit(benchmark::kMicrosecond);

void BM_SpaceVisualizerCullingOff(benchmark::State& state)
{
    RunSpaceVisualizer(state, false);
}
BENCHMARK(BM_SpaceVisualizerCullingOff)->Unit(benchmark::kMicrosecond);

// Keeps each run's time per iteration for the closing ratio.
class SpaceRatioReporter : public benchmark::ConsoleReporter
{
public:
    // Failed runs and aggregates such as means are passed over, and with repetitions the last one
    // stays. The base class still prints the usual table.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

// Written out instead of using BENCHMARK_MAIN, because the reporter's times are needed after the
// run.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    SpaceRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A filter on the command line can leave out either benchmark, and operator[] would then add a
    // zero and divide by it or into it. Both of a pair report in microseconds, so the units
    // cancel.
    if (reporter.times.count("BM_FindPath") != 0 && reporter.times.count("BM_AdjacencyIndexed") != 0)
        std::printf("FindPath / adjacency-indexed search: %.2f\n",
                    reporter.times["BM_FindPath"] / reporter.times["BM_AdjacencyIndexed"]);
    if (reporter.times.count("BM_SpaceVisualizerCulled") != 0 &&
        reporter.times.count("BM_SpaceVisualizerCullingOff") != 0)
        std::printf("SpaceVisualizer Update+Draw, culled / culling off: %.2f (target at most 0.50)\n",
                    reporter.times["BM_SpaceVisualizerCulled"] / reporter.times["BM_SpaceVisualizerCullingOff"]);
    benchmark::Shutdown();
    return 0;
}
