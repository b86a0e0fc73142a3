// The selected unit's move range on the sample player ship (its level built from its patch, its
// doors and objects spawned with bodies): the whole recomputation with its cover, occupancy,
// interactable and dead-end annotations, against the path finder's tree search of the same
// request alone. Goal: the recomputation at most 6 times the search.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/InertBattleMembers.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/ShipGeneration.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Mission/LevelGenerationSettings.h"
#include "Game/Generation/PatchsetCache.h"
#include "Game/Generation/PopulationContext.h"
#include "Game/Navigation/PathFinder.h"
#include "Game/Navigation/PathTree.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/TileMap.h"
#include "Game/World/Tileset.h"
#include "Game/World/World.h"

#include "bench/SampleBundle.h"

namespace {

// The bundle's definitions and tilesets, loaded once.
struct Content
{
    qrn::bench::SampleBundle bundle{"move_range"};
};

// Each Battle hands the bundle's tilesets to its ShipGeneration, so the content has to outlive
// them all. The static does that, and it loads the bundle only when the first Battle asks for it.
Content& GetContent()
{
    static Content content;
    return content;
}

// The player's ship in a World with real physics, navigation and tactics members, and one crew
// unit at its start.
struct Battle
{
    // The seeds are fixed so that each Battle starts from the same random sequence. It is declared
    // first and so destroyed last, after the members that may draw from it.
    qrn::Random random{5, 6};
    qrn::GameSession session;
    qrn::World world{&session};
    qrn::InertBattleMembers inert;
    qrn::PatchsetCache patches;
    qrn::ShipGeneration generation{patches, GetContent().bundle.tilesets};
    // These are pointers because they can only be made in the constructor's body, once
    // world.physics has been created.
    std::unique_ptr<qrn::Simulator> simulator;
    std::unique_ptr<qrn::PhysicsSimulator> physics;
    std::unique_ptr<qrn::TileMapSimulator> navigation;
    std::unique_ptr<qrn::TacticsController> tactics;
    std::unique_ptr<qrn::LocomotionSimulator> locomotion;
    // Not owned here: the constructor releases it into the world, and it is gone after
    // simulator.reset().
    qrn::Actor* unit = nullptr;

    Battle()
    {
        // Set before the level is populated, so what generation draws from the global source is
        // repeatable too.
        qrn::SetGlobalRandom(&random);
        // A battle runs in a campaign, whose difficulty gives objects their hit points.
        session.persistent = std::make_shared<qrn::Persistent>();
        session.persistent->Summary.DifficultyName = qrn::Constants::GetDefault().DefaultDifficulty.str();
        world.physics.Create();
        // Inert members fill the ports, and only level building is replaced by the real generator,
        // which PopulateLevel needs.
        qrn::SimulatorPorts ports = inert.Ports();
        ports.levelBuilding = &generation;
        simulator = std::make_unique<qrn::Simulator>(world, ports);
        physics = std::make_unique<qrn::PhysicsSimulator>(world);
        navigation = std::make_unique<qrn::TileMapSimulator>(world);

        qrn::LevelGenerationSettings settings;
        settings.SpecificPatchset = qrn::mapped_const_string_ref::Intern("player_ships");
        settings.SpecificPatch = qrn::mapped_const_string_ref::Intern("player_ship_a");
        qrn::PopulationContext context(&world.objectives, nullptr);
        // The patchset and patch named above have to be in the sample bundle, as the result is
        // used at once. The simulator owns the ship, so this reference is good until the simulator
        // is reset.
        qrn::TileMap& ship = *simulator->GetEntitySimulator().PopulateLevel(context, settings, 0.0f, true);

        const auto definition = qrn::TableOf<qrn::ActorDefinition>().GetShared("crew_gunner");
        auto crew = std::make_unique<qrn::Actor>(definition);
        crew->SetPosition(ship.PlayerStartPosition);
        crew->faction = qrn::mapped_const_string_ref::Intern("royalists");
        // The unit has its whole walk distance still to spend, so the range is not cut short by
        // earlier movement.
        crew->movementLeft = definition->WalkDistance;
        crew->actionPoints = 1;
        crew->id = world.TakeEntityId();
        // Ownership leaves the unique_ptr before registration; from here on the unit must not be
        // deleted by hand.
        unit = crew.release();
        world.registry.Register(*unit);

        for (const auto& [id, entity] : world.registry.View(qrn::EntityType::GameObject))
            physics->CreateBody(*entity);
        // The order counts: first the kinds of the nodes, then the graph made from them, then the
        // links that doors and other objects put on that graph.
        ship.UpdateNodeKinds(*navigation);
        navigation->RebuildGraph();
        // The view is by the GameObject entity type, which is what makes the downcast valid.
        for (const auto& [id, entity] : world.registry.View(qrn::EntityType::GameObject))
            navigation->UpdateObjectLinks(static_cast<qrn::GameObject&>(*entity));

        tactics = std::make_unique<qrn::TacticsController>(world, *physics);
        qrn::LocomotionHooks hooks;
        // The hooks capture this and look tactics up when called, so a Battle must stay where it
        // was built and tactics must outlive locomotion.
        hooks.objectAtTile = [this](const qrn::iVector2& tile, const qrn::Actor* ignored) {
            return tactics->GetActorAtTile(tile, ignored, false);
        };
        hooks.hasAdjacentEnemies = [this](const qrn::iVector2& tile, const qrn::Actor& actor) {
            return tactics->HasAdjacentEnemies(tile, actor);
        };
        // Accepts each pair, so the interactable annotation is done for whatever objects the range
        // comes upon.
        hooks.canInteract = [](qrn::Actor&, qrn::GameObject&, std::int32_t) { return true; };
        locomotion = std::make_unique<qrn::LocomotionSimulator>(*simulator, world, *navigation, *physics, hooks);
    }
    // Locomotion goes first, since it refers to the simulator, navigation and physics and its
    // hooks reach tactics. The simulator then destroys the entities while world and physics still
    // stand. The global random is cleared last, before the member it points to goes away.
    ~Battle()
    {
        locomotion.reset();
        simulator.reset(); // destroys every entity, the unit too
        qrn::SetGlobalRandom(nullptr);
    }
};

void BM_ComputeMoveRange(benchmark::State& state)
{
    Battle battle;
    std::size_t reached = 0;
    for (auto _ : state) {
        // Without this mark, later iterations could find the range still valid and measure no
        // recomputation.
        battle.locomotion->MarkRangeDirty();
        battle.locomotion->ComputeMoveRange(*battle.unit);
        // ComputeMoveRange leaves its result in the world's pathTree; the count is that of the
        // last iteration.
        reached = battle.world.pathTree->GetEntries().size();
    }
    state.counters["reached"] = static_cast<double>(reached);
}
BENCHMARK(BM_ComputeMoveRange)->Unit(benchmark::kMicrosecond);

void BM_BuildTreeOfTheSameRequest(benchmark::State& state)
{
    Battle battle;
    // Run once, untimed, only to have the request that the real recomputation makes for this unit.
    battle.locomotion->ComputeMoveRange(*battle.unit);
    // A copy, so it does not depend on the tree it was read from.
    const qrn::PathRequest request = battle.world.pathTree->GetRequest();
    std::size_t reached = 0;
    for (auto _ : state) {
        // Each iteration makes a new tree and drops it at its end, so freeing the tree is part of
        // the time.
        std::shared_ptr<qrn::PathTree> tree = battle.world.pathFinder->BuildTree(request);
        reached = tree->GetEntries().size();
        benchmark::DoNotOptimize(tree.get());
    }
    // Set beside the counter of the same name in BM_ComputeMoveRange, it shows whether both
    // searches reached equally many tiles.
    state.counters["reached"] = static_cast<double>(reached);
}
BENCHMARK(BM_BuildTreeOfTheSameRequest)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
