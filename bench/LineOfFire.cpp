// The line-of-fire test between two units across a room, against one tile-map ray cast of the same
// segment in the same run: the test adds the door trace through the physics world and the cover
// probe of the target's tile to that ray cast, and must not allocate once warm.
#include "Framework/Code/Common/Core/Random.h"
#include "Game/Actions/ActionStep.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/Targeting.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "bench/AllocationCount.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 24;
constexpr int kHeight = 6;
// The row the units stand in. Solid cells start one row below, which with a height of 6 is row 5
// alone.
constexpr int kFloorRow = 4;
constexpr int kShooterColumn = 2;
// 17 columns from the shooter, with no solid cell placed in the units' row between them.
constexpr int kTargetColumn = 19;
constexpr float kRangeUnits = 5000.0f;

// A minimal battle: a room with a solid floor and one unit of each faction. The constructor goes
// from constants to simulator to map to units, as each step uses what the earlier ones set up.
struct Battle
{
    Battle()
    {
        // Adds a "default" set of constants only if the table has none, so an existing one is
        // kept.
        if (qrn::TableOf<qrn::Constants>().Find("default") == nullptr) {
            auto constants = std::make_shared<qrn::Constants>();
            constants->Name = qrn::mapped_const_string_ref::Intern("default");
            qrn::DefinitionTable<qrn::Constants>& table = qrn::TableOf<qrn::Constants>();
            // The index is taken before the push, when the size is still the position the new
            // definition will get: 0 in an empty table.
            table.Index[constants->Name.c_str()] = table.Definitions.size();
            table.Definitions.push_back(constants);
        }
        // Hands out the address of a member, so this object has to outlive every use of the global
        // generator; the static in GetBattle sees to that.
        qrn::SetGlobalRandom(&random);
        session.gameState = qrn::GameState::Tactics;
        simulator.Init();
        world.rigidCharacters = std::make_shared<qrn::RigidCharacterSimulator>(nullptr, world);
        auto made = std::make_unique<qrn::TileMap>();
        auto tileset = std::make_shared<qrn::Tileset>();
        // An empty tile takes position 0, so the solid one lands at position 1, matching its Index
        // and the 1 written into the floor's cells.
        tileset->Tiles.emplace_back();
        // The floor's tile is solid, so the target stands on its cell and the cover probe runs in full.
        qrn::TileRecord solid;
        solid.Solid = true;
        solid.Index = 1;
        tileset->Tiles.push_back(solid);
        auto layer = std::make_shared<qrn::TileMapLayer>();
        layer->SetCells(tileset, kWidth, kHeight);
        for (int x = 0; x < kWidth; ++x) {
            for (int y = kFloorRow + 1; y < kHeight; ++y)
                layer->CellAt(x, y) = 1u | qrn::cell::kSolid | qrn::cell::kStopsProjectiles;
        }
        made->Layers.push_back(layer);
        made->ForegroundIndex = 0;
        // Runs after the floor's cells are written, so that the graph is built from the finished
        // room.
        made->BuildGraph();
        made->id = world.TakeEntityId();
        // Giving up the unique_ptr keeps the map alive past the constructor; the registry call and
        // the ray casts use it through this pointer.
        map = made.release();
        world.registry.Register(*map);
        map->UpdateNodeKinds(simulator.GetTileMapSimulator());
        simulator.GetTileMapSimulator().RebuildGraph();
        shooter = &AddUnit(kShooterColumn, "crew");
        target = &AddUnit(kTargetColumn, "raiders");
    }

    // Makes a unit, registers it under a fresh id, gives it a physics body and ties it to its
    // cell's navigation node. The map and its graph must exist by then.
    qrn::Actor& AddUnit(int column, const char* faction)
    {
        auto definition = std::make_shared<qrn::ActorDefinition>();
        definition->Name = qrn::mapped_const_string_ref::Intern("bench_unit");
        // Ends at the unit's position and reaches 100 units up and 30 to either side, in line with
        // the bottom-centre pivot set below.
        definition->CollisionBox = {-30.0f, -100.0f, 60.0f, 100.0f};
        auto made = std::make_unique<qrn::Actor>(definition);
        made->pivot = {0.5f, 1.0f};
        // The middle of the column and the lower edge of the floor row: column 2 gives 2.5 tile
        // widths and 5 tile heights, the top of the solid cells.
        made->SetPosition({(static_cast<float>(column) + 0.5f) * qrn::kTileWidthUnits,
                           static_cast<float>(kFloorRow + 1) * qrn::kTileHeightUnits});
        made->faction = qrn::mapped_const_string_ref::Intern(faction);
        made->hitPoints = 10;
        made->isCombatant = true;
        made->id = world.TakeEntityId();
        qrn::Actor& unit = *made.release();
        world.registry.Register(unit);
        simulator.GetPhysicsSimulator().CreateBody(unit);
        unit.locomotion.node = simulator.GetTileMapSimulator().GetNode({column, kFloorRow});
        return unit;
    }

    // Declaration order matters: the world takes the session's address and the simulator takes the
    // world, so each must come after what it refers to. Destruction runs the other way round.
    qrn::Random random{12345u, 67890u};
    qrn::GameSession session;
    qrn::World world{&session};
    qrn::Simulator simulator{world};
    qrn::TileMap* map = nullptr;
    qrn::Actor* shooter = nullptr;
    qrn::Actor* target = nullptr;
    qrn::Targeting targeting;
};

// Built once and shared by the three benchmarks, which therefore measure the same pair of units in
// the same room.
Battle& GetBattle()
{
    static Battle battle;
    return battle;
}

void BM_EvaluateLineOfFire(benchmark::State& state)
{
    Battle& b = GetBattle();
    const qrn::ActionContext context(&b.simulator, &b.world, b.shooter);
    const qrn::iVector2 from = b.shooter->GetTilePosition();
    const qrn::iVector2 to = b.target->GetTilePosition();
    // Warm: the scratch lists reach their size.
    benchmark::DoNotOptimize(b.targeting.EvaluateLineOfFire(*b.shooter, context, kRangeUnits, from, *b.target, to));
    std::size_t allocations = 0;
    std::int64_t clear = 0;
    for (auto _ : state) {
        // Reading the count right before and after the call leaves out allocations made elsewhere
        // in the loop. The two reads themselves are inside the timed part.
        const std::size_t before = qrn::bench::AllocationCount();
        const qrn::LineOfFire answer =
            b.targeting.EvaluateLineOfFire(*b.shooter, context, kRangeUnits, from, *b.target, to);
        allocations += qrn::bench::AllocationCount() - before;
        clear += answer == qrn::LineOfFire::Clear ? 1 : 0;
        benchmark::DoNotOptimize(answer);
    }
    // The share of calls that answered Clear: 1 when all did. A lower value means that some calls
    // ended with another answer, so the time no longer stands for an open line.
    state.counters["clear"] = static_cast<double>(clear) / static_cast<double>(state.iterations());
    state.counters["allocations_per_call"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EvaluateLineOfFire);

void BM_TileMapRayCast(benchmark::State& state)
{
    Battle& b = GetBattle();
    const qrn::fpVector2 from = qrn::Targeting::GetTileAnchorPoint(*b.shooter, b.shooter->GetTilePosition());
    const qrn::fpVector2 to = qrn::Targeting::GetTileAnchorPoint(*b.target, b.target->GetTilePosition());
    const qrn::fpVector2 direction = qrn::fpVector2::Direction(from, to);
    // The distance between the two units' anchor points, so that the cast covers the segment from
    // shooter to target. It is worked out before the loop and not timed.
    const float length = std::sqrt((to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y));
    qrn::RayCastHit hit;
    for (auto _ : state)
        benchmark::DoNotOptimize(b.map->RayCast(direction, from, length, qrn::cell::kStopsProjectiles, hit));
}
BENCHMARK(BM_TileMapRayCast);

// The two cases above interleaved in one run, so that a swing of the machine's load reaches both
// alike: each iteration times a batch of line-of-fire tests and a batch of ray casts, the one first
// that went second before, and "ratio" is the median of the iterations' ratios.
void BM_LineOfFireAgainstRayCast(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    // Calls per timed batch: long enough to rise above the clock's own cost.
    constexpr int kBatch = 64;
    Battle& b = GetBattle();
    const qrn::ActionContext context(&b.simulator, &b.world, b.shooter);
    const qrn::iVector2 fromTile = b.shooter->GetTilePosition();
    const qrn::iVector2 toTile = b.target->GetTilePosition();
    const qrn::fpVector2 from = qrn::Targeting::GetTileAnchorPoint(*b.shooter, fromTile);
    const qrn::fpVector2 to = qrn::Targeting::GetTileAnchorPoint(*b.target, toTile);
    const qrn::fpVector2 direction = qrn::fpVector2::Direction(from, to);
    const float length = std::sqrt((to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y));
    // Both lambdas make the same number of calls, so dividing their times gives the ratio of
    // single calls directly.
    const auto lineOfFireBatch = [&] {
        for (int i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(
                b.targeting.EvaluateLineOfFire(*b.shooter, context, kRangeUnits, fromTile, *b.target, toTile));
    };
    const auto rayCastBatch = [&] {
        qrn::RayCastHit hit;
        for (int i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(b.map->RayCast(direction, from, length, qrn::cell::kStopsProjectiles, hit));
    };
    // One untimed batch of each, so that first-call work shows neither in the ratios nor in the
    // allocation count.
    lineOfFireBatch();
    rayCastBatch();
    std::vector<double> ratios;
    // Reserved up front, so that only the tested calls show in the allocation count.
    constexpr benchmark::IterationCount kMostRatios = 1 << 20;
    // Capped because the iteration count can be huge: 1 << 20 doubles take 8 MiB.
    ratios.reserve(static_cast<std::size_t>(std::min(state.max_iterations, kMostRatios)));
    std::size_t allocations = 0;
    bool lineOfFireFirst = true;
    for (auto _ : state) {
        const std::size_t before = qrn::bench::AllocationCount();
        double lineOfFireSeconds = 0.0;
        double rayCastSeconds = 0.0;
        for (int pass = 0; pass < 2; ++pass) {
            // With lineOfFireFirst set, pass 0 runs the line-of-fire batch and pass 1 the ray
            // casts; with it cleared, the comparison turns both round. Either way each batch runs
            // once.
            const bool lineOfFire = (pass == 0) == lineOfFireFirst;
            const Clock::time_point start = Clock::now();
            if (lineOfFire)
                lineOfFireBatch();
            else
                rayCastBatch();
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            (lineOfFire ? lineOfFireSeconds : rayCastSeconds) = seconds;
        }
        allocations += qrn::bench::AllocationCount() - before;
        lineOfFireFirst = !lineOfFireFirst;
        // A batch too short for the clock to register would divide by zero, so its iteration is
        // left out. Once the reserved space is full, further ratios are dropped instead of growing
        // the vector.
        if (rayCastSeconds > 0.0 && ratios.size() < ratios.capacity())
            ratios.push_back(lineOfFireSeconds / rayCastSeconds);
    }
    if (!ratios.empty()) {
        // Puts in the middle place the value a full sort would put there, the upper one for an
        // even count. Of 1.1, 1.4, 1.2 and 9.0 it picks 1.4, so one disturbed iteration hardly
        // moves the result.
        std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
        state.counters["ratio"] = ratios[ratios.size() / 2];
    }
    // Divides by line-of-fire calls, 64 per iteration, though the count spans the ray casts too:
    // one allocation in every line-of-fire call and none in the casts would read as 1.
    state.counters["allocations_per_call"] =
        static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * kBatch);
}
BENCHMARK(BM_LineOfFireAgainstRayCast);

} // namespace

BENCHMARK_MAIN();
