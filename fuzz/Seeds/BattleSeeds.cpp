// Seeds of the battle's readers: saved sequence queues, script graphs and saved battles.
#include <string>

#include "Framework/Code/Common/Core/Archive.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/InertBattleMembers.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSteps.h"
#include "Game/Battle/SequenceTypes.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Items/PhysicalObjectDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"
#include "Game/World/Effect.h"
#include "Game/World/World.h"
#include "fuzz/Seeds/Seeds.h"

namespace qrn::fuzz {

namespace {

// Copies the written bytes out of the archive, because GetData points into an object that is gone
// when the function returns. A queue with one step and the queue with all of them both go through
// here.
Bytes SavedQueue(const SequenceQueue& queue)
{
    OutputArchive archive(256);
    WriteSequenceQueue(archive, queue);
    return Bytes(archive.GetData(), archive.GetData() + archive.GetLength());
}

// A World with a Simulator over inert members.
struct SeedBattle
{
    // The order of these members matters. C++ builds them from top to bottom, and the simulator
    // takes the world and the members' ports, so both must stand before it. They are destroyed in
    // reverse, so the simulator goes first.
    World world{nullptr};
    InertBattleMembers members;
    Simulator simulator{world, members.Ports()};

    Bytes Saved() const
    {
        // The world and the entities share one archive with nothing between them, so the order of
        // the two Save calls is the layout of the seed.
        OutputArchive archive(1024);
        world.Save(archive);
        simulator.GetEntitySimulator().SaveEntities(archive);
        return Bytes(archive.GetData(), archive.GetData() + archive.GetLength());
    }
};

// The table must hold at least one definition, because At(0) is called without a look at the size.
template <class Definition>
std::string FirstName()
{
    return TableOf<Definition>().At(0).Name.str();
}

// One entity of each kind that the sample definitions can make, the actor queued as loading queues it.
void SpawnSampleEntities(EntitySimulator& entities)
{
    const fpVector2 at{130.0f, 70.0f};
    entities.SpawnGameObject(at, FirstName<GameObjectDefinition>(), false);
    entities.SpawnPhysicalObject({1, 2}, at, FirstName<PhysicalObjectDefinition>());
    entities.SpawnLadder(at, 2);
    entities.SpawnRectangleShape({3, 4}, at, {240.0f, 60.0f});
    // A null result leaves nothing to mark, and the other entities are still spawned.
    if (Effect* effect = entities.SpawnEffect(at, 0.0f, FirstName<EffectDefinition>(), 0.0f, false))
        effect->persistent = true;
    entities.SpawnActorAt(at, FirstName<ActorDefinition>(), true);
    // Comes after the last spawn, so the queued actor has been dealt with before Saved writes the
    // entities.
    entities.ProcessPendingEntities();
}

// A world state with something in every item, one entry per hash container; names from the
// sample definitions.
void FillSampleWorldState(World& world)
{
    // Turns a literal into the interned string type that several fields of the world take.
    const auto intern = [](const char* text) { return mapped_const_string_ref::Intern(text); };
    // The ids here are plain numbers, set before any entity is spawned. They agree among
    // themselves: 11 is the player's actor, a crew id and the bound value of entity 40, and 40 is
    // also the objective's target.
    world.playerActorId = IDType<Entity>(11);
    world.playerShipId = IDType<Entity>(2);
    world.evacShipId = IDType<Entity>(3);
    world.crewIds = {11, 12};
    world.crewNames = {"gunner", "medic"};
    world.roundCounter = 4;
    world.sequenceQueue = {Sequence::Wrap(Sequence::Create("turn"))};
    world.factionOrder = {"cowbots", "pirates"};
    // The reverse of crewIds, so the two lists differ. The entry at turnIndex 1 is 11, the same id
    // as playerActorId.
    world.turnOrder = {12, 11};
    world.turnIndex = 1;
    world.suppressedActions = {intern("shoot")};
    world.encounterNodeName = "node";
    ObjectiveState& objective = world.objectives.emplace_back();
    objective.Name = TableOf<MissionObjectiveDefinition>().At(0).Name;
    objective.Targets = {40};
    world.enemyShipId = IDType<Entity>(30);
    world.rewardList.entries = {{"crate", 1}};
    world.rewardList.count = 1;
    world.encounterPhase = EncounterState::Battle;
    world.alarmActive = true;
    world.alarmTierIndex = 1;
    world.turretState = TurretState::State1;
    world.alarmTierState = {1, 2, 0.5f, 3};
    world.playerTurnEndHandled = true;
    world.nextActionId = 9;
    world.forcedMoveTile = iVector2(3, 4);
    world.entityBindings[40] = {11, intern("hand")};
    world.spawnCounts.AddActor(IDType<Entity>(40), IDType<Entity>(41), intern("drone"));
    world.encounterStartTime = 1.5;
    world.encounter = TableOf<EncounterDefinition>().GetShared(TableOf<EncounterDefinition>().At(0).Name.c_str());
}

} // namespace

void WriteBattleSeeds(const SeedWriter& seeds)
{
    // Must run first: the loop below takes its keys from the factory, and FillSampleWorldState
    // creates a "turn" step by name.
    RegisterSequenceTypes();
    SequenceQueue all;
    for (const std::string& key : SequenceFactory::Keys()) {
        std::shared_ptr<Sequence> step = Sequence::Wrap(Sequence::Create(key));
        step->label = key;
        // The cast gives null for a step that is not a SequenceEvent, and such a step keeps the
        // state it was created with.
        if (auto* event = dynamic_cast<SequenceEvent*>(step.get())) {
            event->entry.type = EventType::ShowBanner;
            event->entry.text1 = mapped_const_string_ref::Intern("banner");
        }
        seeds.Write("sequence", key, SavedQueue({step}), true);
        // The same step object goes into both queues, so "all-kinds" holds it with the label and
        // the event entry set above.
        all.push_back(step);
    }
    seeds.Write("sequence", "all-kinds", SavedQueue(all), true);

    seeds.Write("script", "empty", WriteSampleScriptGraph(true), true);
    seeds.Write("script", "every-engine-type", WriteSampleScriptGraph(false), true);
    seeds.Write("script", "every-game-type", WriteSampleGameScriptGraph(), true);

    // Saved straight after construction, so this seed shows a battle with no sample state and no
    // spawned entities.
    SeedBattle fresh;
    seeds.Write("battle", "fresh", fresh.Saved(), true);
    SeedBattle filled;
    FillSampleWorldState(filled.world);
    SpawnSampleEntities(filled.simulator.GetEntitySimulator());
    seeds.Write("battle", "every-kind", filled.Saved(), true);
}

} // namespace qrn::fuzz
