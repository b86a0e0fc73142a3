// An enemy turn on the sample enemy ship with 4 crew and 8 alerted enemies.
// - Frames: `Simulator::Update` per 60 Hz frame while the enemies plan and act; its p99 against the
//   p99 of `PhysicsSimulator::Step` alone on the same battle (goal: the frame's p99 at most 25% of
//   16.7 ms).
// - Decisions: every single `ChooseAIOrder` call of each enemy's decision, the worst one against one
//   `PreviewTrajectory` of the enemy's shot (goal: the worst call at most 2 ms), with the calls and
//   allocations per decision; the worst call's thread CPU time beside its wall time.
// The aim previews of the shots the planner weighs are in both times. The counters tally the kinds
// of the orders decided: move_orders (approach, flee, move), attack_orders (fire, melee) and
// other_orders.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Actions/ActionRegistry.h"
#include "Game/Battle/AI/OrderChoice.h"
#include "Game/Battle/AI/OrderPlanner.h"
#include "Game/Battle/ActorActionSimulator.h"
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
#include "Game/World/AIOrder.h"
#include "Game/World/Actor.h"
#include "Game/World/Graph.h"
#include "Game/World/Projectile.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

#include "bench/AllocationCount.h"
#include "bench/FrameStatistics.h"
#include "bench/SampleBattle.h"
#include "bench/SampleBundle.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFrameMilliseconds = 1000.0 / 60.0;
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr std::size_t kCrew = 4;
constexpr std::size_t kEnemies = 8;
constexpr const char* kCrewName = "crew_gunner";
constexpr const char* kEnemyName = "cowbot_grunt";
constexpr const char* kEnemyFaction = "cowbots";
constexpr std::int32_t kCrewHitPoints = 1000000;
// Frames the turn start may take before the enemies' turn: a few seconds of turn banners.
constexpr int kMaxSetupFrames = 600;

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

// The thread's own CPU time: on a loaded machine a call's wall time also holds the time the thread
// waited for a core.
double ThreadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

using qrn::bench::Percentile;

// The sample enemy ship in tactics, crew and enemies spread over its standable tiles.
struct Battle : qrn::bench::SampleBattle
{
    std::vector<qrn::Actor*> crew;
    std::vector<qrn::Actor*> enemies;
    double clock = 0.0;

    Battle() : SampleBattle(GetContent().bundle.tilesets, "outposts", "outpost_small")
    {
        qrn::TileMap& ship = *level;

        // Standable tiles floor by floor, left to right.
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
                  [](const qrn::iVector2& a, const qrn::iVector2& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        const auto floorPoint = [](const qrn::iVector2& tile) {
            return qrn::fpVector2{static_cast<float>(tile.x) * 120.0f + 60.0f,
                                  static_cast<float>(tile.y) * 60.0f + 60.0f};
        };
        qrn::EntitySimulator& entities = simulator->GetEntitySimulator();
        // Every other tile, one crew unit after each two enemies: the crew stands among them, on
        // every floor, so that enemies have lines of fire as well as moves.
        for (std::size_t i = 0; i * 2 < tiles.size() && crew.size() + enemies.size() < kCrew + kEnemies; ++i) {
            const bool crewTurn = (i % 3 == 1 && crew.size() < kCrew) || enemies.size() == kEnemies;
            qrn::Actor* unit =
                entities.SpawnActorAt(floorPoint(tiles[i * 2]), crewTurn ? kCrewName : kEnemyName, false);
            if (unit != nullptr)
                (crewTurn ? crew : enemies).push_back(unit);
        }
        entities.ProcessPendingEntities();
        // Units spawned outside a level build learn their graph node as the level's placement does.
        for (std::vector<qrn::Actor*>* side : {&crew, &enemies}) {
            for (qrn::Actor* unit : *side)
                unit->locomotion.node = simulator->GetTileMapSimulator().GetNode(unit->GetTilePosition());
        }
        // The crew outlives every shot, so each turn plans against the same four targets.
        for (qrn::Actor* unit : crew)
            unit->hitPoints = kCrewHitPoints;
        for (qrn::Actor* enemy : enemies) {
            enemy->alerted = true;
            for (const qrn::Actor* target : crew)
                enemy->knownTargets.insert(static_cast<std::int32_t>(target->id.value));
        }
        // The benchmark's crew is in no crew list, so the player's turn passes at once and the
        // enemies' turns follow one another.
        simulator->GetTacticsController().GetStandIns().turn->PostTurnStart();
    }

    bool IsEnemyTurn() const { return world.GetActiveFactionName() == kEnemyFaction; }

    // Frames until the enemies' turn has begun and their actions are open (until the action member
    // has first looked, every action counts as blocked).
    void RunUntilEnemyTurn()
    {
        const qrn::ActorActionSimulator& actions = simulator->GetTacticsController().GetActions();
        for (int frame = 0; frame < kMaxSetupFrames && (!IsEnemyTurn() || actions.IsBlocking()); ++frame)
            Frame();
    }

    // The turn's action points and movement, as the start of a round gives them.
    void RefillTurn(qrn::Actor& unit)
    {
        simulator->GetTacticsController().GetStandIns().turn->ResetTurnResources(unit);
    }

    void Frame()
    {
        clock += kFrameSeconds;
        simulator->Update({kFrameSeconds, clock, false});
    }
};

// Tallies the kinds of the orders decided.
struct KindCounts
{
    std::int32_t move = 0;
    std::int32_t attack = 0;
    std::int32_t other = 0;

    void Add(qrn::AIOrderKind kind)
    {
        if (kind == qrn::AIOrderKind::Approach || kind == qrn::AIOrderKind::Flee || kind == qrn::AIOrderKind::Move)
            ++move;
        else if (kind == qrn::AIOrderKind::Fire || kind == qrn::AIOrderKind::Melee)
            ++attack;
        else
            ++other;
    }
    void Report(benchmark::State& state) const
    {
        state.counters["move_orders"] = move;
        state.counters["attack_orders"] = attack;
        state.counters["other_orders"] = other;
    }
};

void BM_EnemyTurnFrame(benchmark::State& state)
{
    GetContent();
    Battle battle;
    battle.RunUntilEnemyTurn();
    std::int32_t decisions = 0;
    KindCounts kinds;
    qrn::OrderPlanner& planner = battle.simulator->GetTacticsController().GetStandIns().planner;
    qrn::EventConnection counted = planner.orderApplied.Connect([&](const qrn::Actor& unit, std::int32_t) {
        ++decisions;
        kinds.Add(unit.aiOrder.kind);
    });
    std::vector<double> frames;
    std::int32_t enemyFrames = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        battle.Frame();
        frames.push_back(Milliseconds(Clock::now() - start));
        enemyFrames += battle.IsEnemyTurn() ? 1 : 0;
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
    state.counters["enemy_turn_frames"] = enemyFrames;
    kinds.Report(state);
    state.counters["units"] = static_cast<double>(battle.crew.size() + battle.enemies.size());
}
BENCHMARK(BM_EnemyTurnFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_ChooseAIOrderWorstCall(benchmark::State& state)
{
    GetContent();
    Battle battle;
    qrn::OrderPlanner& planner = battle.simulator->GetTacticsController().GetStandIns().planner;
    double worst = 0.0;
    double worstCpu = 0.0;
    double calls = 0.0;
    double allocations = 0.0;
    double decisions = 0.0;
    double candidates = 0.0;
    KindCounts kinds;
    battle.RunUntilEnemyTurn();
    for (auto _ : state) {
        for (qrn::Actor* enemy : battle.enemies) {
            // Every decision is the turn's first: full action points, nothing walked yet.
            battle.RefillTurn(*enemy);
            planner.Reset();
            const std::size_t allocationsBefore = qrn::bench::AllocationCount();
            while (!planner.HasChosenOrder()) {
                const double cpuStart = ThreadCpuMilliseconds();
                const Clock::time_point start = Clock::now();
                qrn::ChooseAIOrder(*enemy, planner);
                worst = std::max(worst, Milliseconds(Clock::now() - start));
                worstCpu = std::max(worstCpu, ThreadCpuMilliseconds() - cpuStart);
                ++calls;
            }
            allocations += static_cast<double>(qrn::bench::AllocationCount() - allocationsBefore);
            ++decisions;
            const std::vector<qrn::AIOrder>& orders = planner.GetOrders();
            candidates += static_cast<double>(orders.size());
            if (static_cast<std::size_t>(planner.GetChosen()) < orders.size())
                kinds.Add(orders[static_cast<std::size_t>(planner.GetChosen())].kind);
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
    state.counters["worst_call_cpu_ms"] = worstCpu;
    state.counters["preview_ms"] = preview;
    state.counters["worst_call_vs_preview"] = preview > 0.0 ? worst / preview : 0.0;
    state.counters["calls_per_decision"] = decisions > 0.0 ? calls / decisions : 0.0;
    state.counters["allocations_per_decision"] = decisions > 0.0 ? allocations / decisions : 0.0;
    state.counters["candidates_per_decision"] = decisions > 0.0 ? candidates / decisions : 0.0;
    kinds.Report(state);
}
BENCHMARK(BM_ChooseAIOrderWorstCall)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
