// The trajectory preview of a bouncing shot (2 s of flight, up to 5 bounces) across the sample
// player ship: with the object-query cache against the same preview without it in the same run
// (goal: at most 0.8 of the time), and one preview against the 16.7 ms frame (goal: at most 3%).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/ProjectileSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Definitions/Mission/LevelGenerationSettings.h"
#include "Game/Generation/PopulationContext.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/Projectile.h"
#include "Game/World/TileMap.h"
#include "Game/World/Tileset.h"
#include "Game/World/World.h"

#include "bench/SampleBattle.h"
#include "bench/SampleBundle.h"

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr const char* kShotName = "bench_bouncing_shot";

// The bundle's definitions and tilesets, loaded once, and the bouncing shot.
struct Content
{
    qrn::SettingsHandler settings;
    qrn::bench::SampleBundle bundle{"projectile"};

    Content()
    {
        settings.Declare("Game.Gravity", "", qrn::Variant(1200.0f), qrn::SettingPersistence::Temporary,
                         qrn::SettingVisibility::Internal);
        auto shot = std::make_shared<qrn::ProjectileDefinition>();
        shot->Name = qrn::mapped_const_string_ref::Intern(kShotName);
        shot->MuzzleSpeed = 1200.0f;
        shot->MaxSpeed = 1200.0f;
        shot->MaxTraceTime = 2.0f;
        shot->MaxTraceDistance = 5000.0f;
        shot->Distance = 5000.0f;
        shot->MaxBounces = 5;
        shot->Bounciness = 0.9f;
        shot->ObjectStopMask = static_cast<qrn::CollisionType>(0);
        qrn::DefinitionTable<qrn::ProjectileDefinition>& table = qrn::TableOf<qrn::ProjectileDefinition>();
        table.Index[shot->Name.c_str()] = table.Definitions.size();
        table.Definitions.push_back(shot);
    }
};

Content& GetContent()
{
    static Content content;
    return content;
}

// The sample player ship in a running battle, and the preview shot at its player start.
struct Battle : qrn::bench::SampleBattle
{
    qrn::Projectile* shot = nullptr;
    qrn::fpVector2 start;
    qrn::fpVector2 direction;

    Battle() : SampleBattle(GetContent().bundle.tilesets, "player_ships", "player_ship_a")
    {
        qrn::TileMap& ship = *level;

        // From above the player start, the direction (in 10 degree steps) whose flight bounces most,
        // then lasts longest: the shot crosses the ship off its walls.
        start = ship.PlayerStartPosition - qrn::fpVector2(0.0f, 40.0f);
        qrn::fpVector2 best{1.0f, 0.0f};
        std::size_t bestScore = 0;
        qrn::ProjectileSimulator& flight = simulator->GetProjectileSimulator();
        for (int step = 0; step < 36; ++step) {
            const float angle = static_cast<float>(step) * 3.14159265f / 18.0f;
            const qrn::fpVector2 direction{std::cos(angle), std::sin(angle)};
            shot = simulator->GetEntitySimulator().PreparePreviewProjectile(start, kShotName, direction);
            shot->mode = qrn::ProjectileMode::Preview;
            flight.PreviewTrajectory(*shot);
            const std::size_t score = static_cast<std::size_t>(shot->bounceCount) * 1000 + shot->points.size();
            if (score > bestScore) {
                bestScore = score;
                best = direction;
            }
        }
        shot = simulator->GetEntitySimulator().PreparePreviewProjectile(start, kShotName, best);
        shot->mode = qrn::ProjectileMode::Preview;
        direction = best;
    }
};

void RunPreviews(benchmark::State& state, bool cache)
{
    GetContent();
    Battle battle;
    qrn::ProjectileSimulator& flight = battle.simulator->GetProjectileSimulator();
    flight.SetQueryCacheEnabled(cache);
    const std::uint64_t queriesBefore = flight.GetQueryCount();
    const std::uint64_t hitsBefore = flight.GetQueryCacheHits();
    std::size_t bounces = 0;
    std::size_t points = 0;
    for (auto _ : state) {
        battle.shot->SetPosition(battle.start);
        battle.shot->SetDirection(battle.direction);
        flight.PreviewTrajectory(*battle.shot);
        bounces = static_cast<std::size_t>(battle.shot->bounceCount);
        points = battle.shot->points.size();
        benchmark::DoNotOptimize(battle.shot->points.data());
    }
    const auto queries = static_cast<double>(flight.GetQueryCount() - queriesBefore);
    const auto hits = static_cast<double>(flight.GetQueryCacheHits() - hitsBefore);
    state.counters["bounces"] = static_cast<double>(bounces);
    state.counters["points"] = static_cast<double>(points);
    state.counters["queries_per_preview"] = queries / static_cast<double>(state.iterations());
    state.counters["cache_hit_rate"] = queries > 0.0 ? hits / queries : 0.0;
    // Share of a 60 Hz frame one preview takes; filled in per iteration by the framework's time.
    state.counters["frame_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrameSeconds,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PreviewTrajectoryCached(benchmark::State& state)
{
    RunPreviews(state, true);
}
BENCHMARK(BM_PreviewTrajectoryCached)->Unit(benchmark::kMicrosecond);

void BM_PreviewTrajectoryUncached(benchmark::State& state)
{
    RunPreviews(state, false);
}
BENCHMARK(BM_PreviewTrajectoryUncached)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
