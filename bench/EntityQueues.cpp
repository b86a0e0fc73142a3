// Entities through the World's queues: 1,000 spawned into the pending-add queue, registered by its
// pass, destroyed into the destroy queue and deleted by its pass, against constructing, indexing,
// unindexing and deleting the same objects directly. The goal is at most 1.5 times the direct
// cost. Passes over empty queues must not allocate: every allocation made while they run is
// counted.
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/InertBattleMembers.h"
#include "Game/Battle/Simulator.h"
#include "Game/World/ShapeObject.h"
#include "Game/World/World.h"
#include "bench/AllocationCount.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kObjects = 1000;

void BM_ThroughTheQueues(benchmark::State& state)
{
    qrn::InertBattleMembers members; // only the life cycle itself is measured
    qrn::World world(nullptr);
    qrn::Simulator simulator(world, members.Ports());
    qrn::EntitySimulator& entities = simulator.GetEntitySimulator();
    std::vector<qrn::Entity*> made;
    made.reserve(kObjects);
    for (auto _ : state) {
        made.clear();
        for (int i = 0; i < kObjects; ++i)
            made.push_back(entities.SpawnPointShape({0, i}, {i * 10.0f, 0.0f}));
        entities.ProcessPendingEntities();
        for (qrn::Entity* entity : made)
            entities.DestroyEntityImmediate(*entity);
        entities.ProcessDestroyQueue();
        benchmark::DoNotOptimize(world.registry.All().size());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_ThroughTheQueues)->Unit(benchmark::kMicrosecond);

// The reference: the same objects made, indexed, unindexed and deleted by hand.
void BM_Direct(benchmark::State& state)
{
    qrn::World world(nullptr);
    std::vector<qrn::Entity*> made;
    made.reserve(kObjects);
    for (auto _ : state) {
        made.clear();
        for (int i = 0; i < kObjects; ++i) {
            auto* shape = new qrn::ShapeObject(qrn::ShapeObject::kPoint);
            shape->SetPosition({i * 10.0f, 0.0f});
            shape->id = world.TakeEntityId();
            made.push_back(shape);
        }
        for (qrn::Entity* entity : made)
            world.registry.Register(*entity);
        for (qrn::Entity* entity : made) {
            world.registry.Unregister(*entity);
            delete entity;
        }
        benchmark::DoNotOptimize(world.registry.All().size());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_Direct)->Unit(benchmark::kMicrosecond);

// Both passes over empty queues, as every step runs them; after one full cycle the working lists
// hold their storage, so the passes allocate nothing.
void BM_EmptyPasses(benchmark::State& state)
{
    qrn::InertBattleMembers members; // only the life cycle itself is measured
    qrn::World world(nullptr);
    qrn::Simulator simulator(world, members.Ports());
    qrn::EntitySimulator& entities = simulator.GetEntitySimulator();
    for (int i = 0; i < kObjects; ++i)
        entities.DestroyEntityImmediate(*entities.SpawnPointShape({0, i}, {}));
    entities.ProcessDestroyQueue();
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = qrn::bench::AllocationCount();
        entities.ProcessDestroyQueue();
        entities.ProcessPendingEntities();
        allocations += qrn::bench::AllocationCount() - before;
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0)
        state.SkipWithError("passes over empty queues allocated");
}
BENCHMARK(BM_EmptyPasses);

} // namespace

BENCHMARK_MAIN();
