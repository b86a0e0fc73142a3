// An enemy turn on the sample enemy ship with 4 crew and 8 alerted enemies.
// - Frames: `Simulator::Update` per 60 Hz frame while the enemies plan and act; its p99 against the
//   p99 of `PhysicsSimulator::Step` alone on the same battle (goal: the frame's p99 at most 25% of
//   16.7 ms).
// - Decisions: every single `ChooseAIOrder` call of each enemy's decision, the worst one against one
//   `PreviewTrajectory` of the enemy's shot (goal: the worst call at most 2 ms), with the calls and
//   allocations per decision.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Actions/ActionRegistry.h"
#include "Game/Battle/AI/OrderChoice.h"
#include "Game/Battle/AI/OrderPlanner.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/ProjectileSimulator.h"
#include "Game/Battle/SequenceTypes.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Definitions/Mission/LevelGenerationSettings.h"
#include "Game/Generation/PopulationContext.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/Graph.h"
#include "Game/World/Projectile.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

#include "bench/AllocationCount.h"
#include "bench/SampleBattle.h"
#include "bench/SampleBundle.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFrameMilliseconds = 1000.0 / 60.0;
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int kCrew = 4;
constexpr int kEnemies = 8;
constexpr const char* kCrewName = "crew_gunner";
constexpr const char* kEnemyName = "cowbot_grunt";

struct Content
{
    qrn::SettingsHandler settings;
    qrn::bench::SampleBundle bundle{"enemy_turn"};

    Content()
    {
        qrn::RegisterSequenceTypes();
        qrn::ActionRegistry::RegisterAll();
        qrn::BuildItemRegistry();
        settings.LoadDeclarations("Definitions/settings.xml");
        settings.LoadDeclarations("Definitions/settings_game.xml");
    }
};

Content& GetContent()
{
    static Content content;
    return content;
}

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Percentile(std::vector<double> samples, double share)
{
    if (samples.empty())
        return 0.0;
    std::sort(samples.begin(), samples.end());
    const auto at = static_cast<std::size_t>(std::ceil(share * static_cast<double>(samples.size()))) - 1;
    return samples[std::min(at, samples.size() - 1)];
}

// The sample enemy ship in tactics, crew and enemies spread over its standable tiles.
struct Battle : qrn::bench::SampleBattle
{
    std::vector<qrn::Actor*> crew;
    std::vector<qrn::Actor*> enemies;
    double clock = 0.0;

    Battle() : SampleBattle(GetContent().bundle.tilesets, "outposts", "outpost_small")
    {
        qrn::TileMap& ship = *level;

        // Standable tiles, crew from the left end, enemies from the right, every other tile.
        std::vector<qrn::iVector2> tiles;
        const qrn::Graph& graph = ship.SearchGraph;
        for (std::int32_t y = 0; y < graph.GetHeight(); ++y) {
            for (std::int32_t x = 0; x < graph.GetWidth(); ++x) {
                const qrn::GraphNode* node = graph.GetNode(qrn::iVector2{x, y});
                if (node != nullptr && node->IsStandable())
                    tiles.push_back({node->tileX, node->tileY});
            }
        }
        std::sort(tiles.begin(), tiles.end(),
                  [](const qrn::iVector2& a, const qrn::iVector2& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
        const auto floorPoint = [](const qrn::iVector2& tile) {
            return qrn::fpVector2{static_cast<float>(tile.x) * 120.0f + 60.0f,
                                  static_cast<float>(tile.y) * 60.0f + 60.0f};
        };
        qrn::EntitySimulator& entities = simulator->GetEntitySimulator();
        for (int i = 0; i < kCrew && static_cast<std::size_t>(i * 2) < tiles.size(); ++i) {
            if (qrn::Actor* unit =
                    entities.SpawnActorAt(floorPoint(tiles[static_cast<std::size_t>(i * 2)]), kCrewName, false))
                crew.push_back(unit);
        }
        for (int i = 0; i < kEnemies && static_cast<std::size_t>(i * 2) < tiles.size(); ++i) {
            const std::size_t at = tiles.size() - 1 - static_cast<std::size_t>(i * 2);
            if (qrn::Actor* unit = entities.SpawnActorAt(floorPoint(tiles[at]), kEnemyName, false))
                enemies.push_back(unit);
        }
        entities.ProcessPendingEntities();
        // Units spawned outside a level build learn their graph node as the level's placement does.
        for (std::vector<qrn::Actor*>* side : {&crew, &enemies}) {
            for (qrn::Actor* unit : *side)
                unit->locomotion.node = simulator->GetTileMapSimulator().GetNode(unit->GetTilePosition());
        }
        for (qrn::Actor* enemy : enemies) {
            enemy->alerted = true;
            for (const qrn::Actor* target : crew)
                enemy->knownTargets.insert(static_cast<std::int32_t>(target->id.value));
        }
        simulator->GetTacticsController().GetStandIns().turn->PostTurnStart();
    }

    void Frame()
    {
        clock += kFrameSeconds;
        simulator->Update({kFrameSeconds, clock, false});
    }
};

void BM_EnemyTurnFrame(benchmark::State& state)
{
    GetContent();
    Battle battle;
    std::int32_t decisions = 0;
    qrn::OrderPlanner& planner = battle.simulator->GetTacticsController().GetStandIns().planner;
    qrn::EventConnection counted = planner.orderApplied.Connect([&](const qrn::Actor&, std::int32_t) { ++decisions; });
    std::vector<double> frames;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        battle.Frame();
        frames.push_back(Milliseconds(Clock::now() - start));
    }
    // The physics step alone, as many frames on the same battle.
    qrn::PhysicsSimulator& physics = battle.simulator->GetPhysicsSimulator();
    std::vector<double> steps;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        battle.clock += kFrameSeconds;
        const Clock::time_point start = Clock::now();
        physics.Step({kFrameSeconds, battle.clock, false});
        steps.push_back(Milliseconds(Clock::now() - start));
    }
    const double frameP99 = Percentile(frames, 0.99);
    const double stepP99 = Percentile(steps, 0.99);
    state.counters["p99_ms"] = frameP99;
    state.counters["p99_frame_share"] = frameP99 / kFrameMilliseconds;
    state.counters["physics_p99_ms"] = stepP99;
    state.counters["p99_vs_physics"] = stepP99 > 0.0 ? frameP99 / stepP99 : 0.0;
    state.counters["decisions"] = decisions;
    state.counters["units"] = static_cast<double>(battle.crew.size() + battle.enemies.size());
}
BENCHMARK(BM_EnemyTurnFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_ChooseAIOrderWorstCall(benchmark::State& state)
{
    GetContent();
    Battle battle;
    qrn::OrderPlanner& planner = battle.simulator->GetTacticsController().GetStandIns().planner;
    double worst = 0.0;
    double calls = 0.0;
    double allocations = 0.0;
    double decisions = 0.0;
    for (auto _ : state) {
        for (qrn::Actor* enemy : battle.enemies) {
            planner.Reset();
            const std::size_t allocationsBefore = qrn::bench::AllocationCount();
            while (!planner.HasChosenOrder()) {
                const Clock::time_point start = Clock::now();
                qrn::ChooseAIOrder(*enemy, planner);
                worst = std::max(worst, Milliseconds(Clock::now() - start));
                ++calls;
            }
            allocations += static_cast<double>(qrn::bench::AllocationCount() - allocationsBefore);
            ++decisions;
        }
    }
    planner.Reset();

    // One preview of the enemy's own shot from its muzzle, straight at the first crew unit.
    double preview = 0.0;
    if (!battle.enemies.empty() && !battle.crew.empty()) {
        const qrn::Actor& shooter = *battle.enemies.front();
        const qrn::WeaponDefinition* weapon = shooter.GetWeaponDefinition();
        const qrn::fpVector2 from = shooter.GetMuzzlePosition();
        const qrn::fpVector2 to = battle.crew.front()->GetPosition();
        qrn::fpVector2 direction{to.x - from.x, to.y - from.y};
        const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
        direction =
            length > 0.0f ? qrn::fpVector2{direction.x / length, direction.y / length} : qrn::fpVector2{1.0f, 0.0f};
        if (weapon != nullptr) {
            qrn::Projectile* shot = battle.simulator->GetEntitySimulator().PreparePreviewProjectile(
                from, weapon->Projectile.str(), direction);
            if (shot != nullptr) {
                shot->mode = qrn::ProjectileMode::Preview;
                constexpr int kPreviews = 50;
                const Clock::time_point start = Clock::now();
                for (int i = 0; i < kPreviews; ++i) {
                    shot->SetPosition(from);
                    shot->SetDirection(direction);
                    battle.simulator->GetProjectileSimulator().PreviewTrajectory(*shot);
                }
                preview = Milliseconds(Clock::now() - start) / kPreviews;
            }
        }
    }
    state.counters["worst_call_ms"] = worst;
    state.counters["worst_call_frame_share"] = worst / kFrameMilliseconds;
    state.counters["preview_ms"] = preview;
    state.counters["worst_call_vs_preview"] = preview > 0.0 ? worst / preview : 0.0;
    state.counters["calls_per_decision"] = decisions > 0.0 ? calls / decisions : 0.0;
    state.counters["allocations_per_decision"] = decisions > 0.0 ? allocations / decisions : 0.0;
}
BENCHMARK(BM_ChooseAIOrderWorstCall)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
