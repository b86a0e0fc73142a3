// The turn member: the order of turn events over rounds and factions, moving between units, and
// the encounter's alarm (script, waves, announcement) and self-destruct.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Battle/GameEvents.h"
#include "Game/Battle/MissionSimulator.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSteps.h"
#include "Game/Battle/TurnSimulator.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"
#include "tests/Game/Battle/ShowingUserInterface.h"
#include "tests/Game/Battle/TacticsTestSupport.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn::test {
namespace {

constexpr float kTurnTestFrame = 1.0f / 60.0f;

// Owned ahead of the battle, which keeps a pointer to it.
struct TurnScreenHolder
{
    ShowingUserInterface screen;
};

class TurnSimulatorTest : protected TurnScreenHolder, public TacticsBattle
{
protected:
    TurnSimulatorTest() : TacticsBattle(&screen)
    {
        session.persistent->Summary.DifficultyName = "hard";
        Define<DifficultyDefinition>("hard").EnemyReinforcementMultiplier = 2.0f;
    }
    ~TurnSimulatorTest() override
    {
        ClearTable<DifficultyDefinition>();
        ClearTable<MissionObjectiveDefinition>();
    }

    TurnSimulator& Turn() { return StandIns().turn; }

    // An alerted unit of the crew, in the crew list; not in any turn order yet.
    Actor& Crew(const iVector2& tile)
    {
        Actor& unit = Spawn("crewman", tile);
        world.turnOrder.pop_back();
        unit.alerted = true;
        world.crewIds.push_back(static_cast<std::int32_t>(unit.id.value));
        return unit;
    }
    // The player's faction turn with these units able to act, none active.
    void PlayerTurn(const std::vector<Actor*>& units)
    {
        world.factionOrder = {kPlayerFaction};
        world.factionIndex = 0;
        world.turnOrder.clear();
        for (Actor* unit : units) {
            world.turnOrder.push_back(static_cast<std::int32_t>(unit->id.value));
            Turn().ResetTurnResources(*unit);
        }
        world.turnIndex = -1;
    }
    void Encounter(std::vector<AlarmEvent> script, std::vector<ReinforcementTier> tiers, bool manual = false)
    {
        auto encounter = std::make_shared<EncounterDefinition>();
        encounter->AlarmEvents = std::move(script);
        encounter->Reinforcements = std::move(tiers);
        encounter->ManualSpawnTrigger = manual;
        world.encounter = encounter;
        Turn().ResetAlarm();
    }
    static ReinforcementTier Tier(std::int32_t tier, float start, float round)
    {
        ReinforcementTier entry;
        entry.Tier = tier;
        entry.DisplayTier = tier;
        entry.StartUnits = start;
        entry.RoundUnits = round;
        return entry;
    }
    BattleStandIns& StandIns() const { return simulator->GetTacticsController().GetStandIns(); }
    const ShowingUserInterface& Screen() const { return screen; }
    // Names of the banners sent to the screen, in order.
    std::vector<std::string> Banners() const
    {
        std::vector<std::string> names;
        for (const ShowingUserInterface::Banner& banner : screen.banners)
            names.push_back(banner.name);
        return names;
    }
    std::int32_t Sounds(const char* cue) const
    {
        return static_cast<std::int32_t>(
            std::count_if(session.soundRequests.begin(), session.soundRequests.end(),
                          [&](const SoundRequest& request) { return request.cue == cue; }));
    }
};

// What the battle showed of the turn member's work, in order: each round begun, the faction on the
// turn banner, each unit that became active, each wait posted and each save asked for.
class TurnTrace
{
public:
    TurnTrace(const World& world, GameEvents& events)
        : world_(&world), saves_(events.saveRequested.Connect([this](SaveGameFrequency) { lines.push_back("save"); }))
    {}

    // Called after each frame.
    void Observe(const ShowingUserInterface& screen)
    {
        if (world_->roundCounter != round_) {
            round_ = world_->roundCounter;
            lines.push_back("round " + std::to_string(round_));
        }
        if (screen.turnFaction != turn_) {
            turn_ = screen.turnFaction;
            if (!turn_.empty())
                lines.push_back("turn " + turn_);
        }
        const Actor* active = world_->GetActiveActor();
        if (active != active_ && active != nullptr)
            lines.push_back("activate " + std::string(active->GetActorDefinition().Name.c_str()));
        active_ = active;
        for (const std::shared_ptr<Sequence>& step : world_->sequenceQueue) {
            const auto same = [&step](const std::weak_ptr<const Sequence>& seen) {
                return !seen.owner_before(step) && !step.owner_before(seen);
            };
            if (step->key == "wait" && std::none_of(waits_.begin(), waits_.end(), same)) {
                waits_.push_back(step);
                lines.push_back("wait " + step->label);
            }
        }
    }

    std::vector<std::string> lines;

private:
    const World* world_;
    EventConnection saves_;
    std::int32_t round_ = 0;
    std::string turn_;
    const Actor* active_ = nullptr;
    // By owner, not by address: a new step may be made where a finished one was, and the queue
    // drops finished steps.
    std::vector<std::weak_ptr<const Sequence>> waits_;
};

// A battle of one crew unit and one enemy: the start, round 1 with the player's faction and then
// the enemy's, the round's end with its save request, and round 2 beginning with the crew unit.
TEST_F(TurnSimulatorTest, TurnEventsRunInRoundFactionAndUnitOrder)
{
    Actor& crewman = Crew({0, 0});
    Actor& raider = Spawn("raider", {4, 0});
    world.turnOrder.clear();
    raider.alerted = true;
    world.factionOrder.clear();
    world.factionIndex = 0;
    GameEvents events;
    TurnTrace trace(world, events);
    Turn().PostTurnStart();
    const auto run = [&](const std::function<bool()>& until) {
        for (int frame = 0; frame < 600 && !until(); ++frame) {
            // Units that get a turn use it up at once.
            if (Actor* active = world.GetActiveActor();
                active != nullptr && active->actionPhase != ActorActionSimulator::kPerforming) {
                Actions().DeselectAction(*active);
                active->actionPoints = 0;
                active->movementLeft = 0.0f;
            }
            simulator->Update({kTurnTestFrame, 0.0, false});
            trace.Observe(Screen());
        }
    };
    run([&] { return world.roundCounter == 2; });
    ASSERT_EQ(world.roundCounter, 2) << ::testing::PrintToString(trace.lines);
    const std::vector<std::string> expected = {
        "wait next round",
        "round 1",
        "turn " + std::string(kPlayerFaction),
        "activate crewman",
        "wait next faction",
        "turn " + std::string(kEnemyFaction),
        "activate raider",
        "save",
        "wait next round",
        "round 2",
        "turn " + std::string(kPlayerFaction),
        "activate crewman",
    };
    EXPECT_EQ(trace.lines, expected);
    EXPECT_EQ(world.factionOrder, (std::vector<std::string>{kPlayerFaction, kEnemyFaction}));
    EXPECT_EQ(world.factionIndex, 0);
    // Every unit starts the round with its resources back.
    EXPECT_EQ(crewman.actionPoints, 1);
    EXPECT_EQ(raider.movementLeft, 4.0f);
}

// The first unfinished step's key; empty when every step is done.
std::string FrontKey(const World& world)
{
    const Sequence* front = FindFirstUnfinishedStep(world.sequenceQueue);
    return front != nullptr ? front->key : std::string();
}

// With an encounter the turn start posts a "board" step: the first round waits behind it until the
// encounter member, seeing nothing move, marks it done.
TEST_F(TurnSimulatorTest, TheBoardStepHoldsTheFirstRoundUntilTheEncounterMarksItDone)
{
    Crew({0, 0});
    Encounter({}, {});
    world.encounterPhase = EncounterState::Battle;
    Turn().PostTurnStart();
    Turn().Update(0.0f);
    ASSERT_EQ(FrontKey(world), "board");
    // Kept: the sequence member drops finished steps from the queue.
    const std::shared_ptr<Sequence> board = *std::find_if(world.sequenceQueue.begin(), world.sequenceQueue.end(),
                                                          [](const auto& step) { return step->key == "board"; });
    for (int frame = 0; frame < 5; ++frame)
        Turn().Update(kTurnTestFrame);
    EXPECT_EQ(world.roundCounter, 0) << "the round waits behind the board step";
    EXPECT_FALSE(board->done);

    for (int frame = 0; frame < 600 && world.roundCounter == 0; ++frame)
        simulator->Update({kTurnTestFrame, 0.0, false});
    EXPECT_TRUE(board->done);
    EXPECT_EQ(world.roundCounter, 1);
}

TEST_F(TurnSimulatorTest, WithoutAnEncounterTheTurnStartPostsNoBoardStep)
{
    Crew({0, 0});
    Turn().PostTurnStart();
    Turn().Update(0.0f);
    for (const auto& step : world.sequenceQueue)
        EXPECT_NE(step->key, "board");
}

// The player's faction turn ending lets the mission count its "wait" objectives first; the faction
// changes only once the objective's announcement has played.
TEST_F(TurnSimulatorTest, ThePlayersTurnEndCountsWaitObjectivesBeforeTheFactionChanges)
{
    MissionObjectiveDefinition& hold = Define<MissionObjectiveDefinition>("hold");
    hold.Type = ObjectiveType::Wait;
    hold.Count = 1;
    ObjectiveState& record = world.objectives.emplace_back();
    record.Name = hold.Name;
    record.Id = 1;
    record.Count = hold.Count;
    Actor& crewman = Crew({0, 0});
    Actor& raider = Spawn("raider", {4, 0});
    world.turnOrder.clear();
    raider.alerted = true;
    Encounter({}, {});
    world.encounterPhase = EncounterState::Battle;
    simulator->GetMissionSimulator().BeginMission();
    ASSERT_EQ(record.State, ObjectiveStatus::Active);

    PlayerTurn({&crewman});
    world.factionOrder = {kPlayerFaction, kEnemyFaction};
    world.roundCounter = 1;
    Turn().PostNextFaction(true);
    Turn().Update(0.0f);
    EXPECT_EQ(record.State, ObjectiveStatus::GoalReached);
    EXPECT_EQ(world.factionIndex, 0) << "the faction waits for the objective's step";
    EXPECT_EQ(FrontKey(world), "objective");

    for (int frame = 0; frame < 600 && world.factionIndex == 0; ++frame)
        simulator->Update({kTurnTestFrame, 0.0, false});
    EXPECT_EQ(world.factionIndex, 1);
    EXPECT_EQ(record.State, ObjectiveStatus::Reported);
}

struct TurnDeltaCase
{
    const char* name;
    std::int32_t from;
    std::int32_t delta;
    std::int32_t expected;
};

// Units 0, 2 and 3 can act, unit 1 has nothing left: the index wraps both ways and skips unit 1.
TEST_F(TurnSimulatorTest, NextActorByDeltaWrapsAndSkipsUnitsThatCannotAct)
{
    std::vector<Actor*> units;
    for (int x = 0; x < 4; ++x)
        units.push_back(&Crew({2 * x, 0}));
    const std::vector<TurnDeltaCase> cases = {
        {"-1 from the first wraps to the last", 0, -1, 3}, {"+1 from none takes the first", -1, 1, 0},
        {"+1 from the last wraps to the first", 3, 1, 0},  {"+1 skips the unit with nothing left", 0, 1, 2},
        {"-1 skips it the other way", 2, -1, 0},           {"a step larger than the list", 0, 5, 2},
    };
    for (const TurnDeltaCase& c : cases) {
        PlayerTurn(units);
        units[1]->actionPoints = 0;
        units[1]->movementLeft = 0.0f;
        world.turnIndex = c.from;
        Turn().PostNextActorDelta(c.delta);
        Turn().Update(0.0f);
        EXPECT_EQ(world.turnIndex, c.expected) << c.name;
        EXPECT_EQ(world.GetActiveActor(), units[c.expected]) << c.name;
        world.sequenceQueue.clear();
    }
}

// Choosing the active unit again, by id or because it is the only one left, keeps its selection.
TEST_F(TurnSimulatorTest, ReselectingTheActiveUnitKeepsItsAction)
{
    Actor& first = Crew({0, 0});
    Actor& second = Crew({3, 0});
    PlayerTurn({&first, &second});
    Turn().PostNextActorDelta(1);
    Turn().Update(0.0f);
    ASSERT_EQ(world.GetActiveActor(), &first);
    ASSERT_TRUE(Actions().TrySelectAction(first, mapped_const_string_ref::Intern("attack")));
    second.actionPoints = 0;
    second.movementLeft = 0.0f;
    // The player steered the camera away; each choice of the unit, standing in sight, gives the
    // camera back to it.
    std::unique_ptr<TileMap> seen = MakeMap(8, 4, [](int, int) { return cell::kRevealed; });
    seen->id = world.TakeEntityId();
    world.registry.Register(*seen);
    world.cameraState.userControl = true;
    EXPECT_TRUE(Turn().PostNextActorId(first.id));
    Turn().Update(0.0f);
    EXPECT_EQ(world.GetActiveActor(), &first);
    EXPECT_EQ(first.GetCurrentActionName(), "attack");
    EXPECT_FALSE(world.cameraState.userControl);

    world.cameraState.userControl = true;
    Turn().PostNextActorDelta(1);
    Turn().Update(0.0f);
    EXPECT_EQ(world.GetActiveActor(), &first);
    EXPECT_EQ(first.GetCurrentActionName(), "attack");
    EXPECT_FALSE(world.cameraState.userControl);
    world.registry.Unregister(*seen);

    // A unit with nothing left cannot be chosen by id.
    EXPECT_FALSE(Turn().PostNextActorId(second.id));
    EXPECT_FALSE(Turn().PostNextActorId(Entity::ID(9999)));
}

// Each unit that becomes active sets the tactics panel's crew name going for two seconds; choosing
// the active unit again does not.
TEST_F(TurnSimulatorTest, AnActivationStartsTheCrewNameTimerAndAReselectionDoesNot)
{
    Actor& first = Crew({0, 0});
    Actor& second = Crew({3, 0});
    PlayerTurn({&first, &second});
    Turn().PostNextActorDelta(1);
    Turn().Update(0.0f);
    ASSERT_EQ(world.GetActiveActor(), &first);
    EXPECT_FLOAT_EQ(Screen().crewNameSeconds, 2.0f);

    screen.crewNameSeconds = 0.0f;
    EXPECT_TRUE(Turn().PostNextActorId(first.id));
    Turn().Update(0.0f);
    EXPECT_EQ(Screen().crewNameSeconds, 0.0f) << "the same unit again";
    EXPECT_TRUE(Turn().PostNextActorId(second.id));
    Turn().Update(0.0f);
    ASSERT_EQ(world.GetActiveActor(), &second);
    EXPECT_FLOAT_EQ(Screen().crewNameSeconds, 2.0f);
}

// An activated unit of the player selects the move of the session's mode: "walk" in battle,
// "roam" while roaming.
TEST_F(TurnSimulatorTest, AnActivatedPlayerUnitSelectsTheMoveOfTheMode)
{
    const_cast<ActorDefinition&>(ActorDefinition::Get("crewman"))
        .Actions.push_back(mapped_const_string_ref::Intern("roam"));
    const struct
    {
        GameState mode;
        const char* move;
        std::int32_t x;
    } cases[] = {{GameState::Tactics, "walk", 0}, {GameState::Roaming, "roam", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        session.gameState = c.mode;
        Actor& unit = Crew({c.x, 0});
        PlayerTurn({&unit});
        Turn().PostNextActorDelta(1);
        Turn().Update(0.0f);
        ASSERT_EQ(world.GetActiveActor(), &unit);
        EXPECT_EQ(unit.GetCurrentActionName(), c.move);
    }
}

// The active unit's removal posts the next actor, which activates the next unit of the turn.
TEST_F(TurnSimulatorTest, TheActiveUnitsDeathPassesTheTurn)
{
    Actor& first = Crew({0, 0});
    Actor& second = Crew({3, 0});
    PlayerTurn({&first, &second});
    Turn().PostNextActorDelta(1);
    Turn().Update(0.0f);
    ASSERT_EQ(world.GetActiveActor(), &first);
    world.sequenceQueue.clear();
    simulator->GetEntitySimulator().DestroyEntityImmediate(first);
    simulator->GetEntitySimulator().ProcessDestroyQueue();
    ASSERT_NE(FindUnfinishedStep(world.sequenceQueue, "turn"), nullptr);
    Turn().Update(0.0f);
    EXPECT_EQ(world.GetActiveActor(), &second);
}

// No unit of the faction can act: the next faction follows, with a wait unless the round ends.
TEST_F(TurnSimulatorTest, AFactionWithNothingLeftPassesItsTurn)
{
    Actor& crewman = Crew({0, 0});
    for (const bool last : {false, true}) {
        PlayerTurn({&crewman});
        world.factionOrder = {kPlayerFaction, kEnemyFaction};
        world.factionIndex = last ? 1 : 0;
        crewman.faction = mapped_const_string_ref::Intern(last ? kEnemyFaction : kPlayerFaction);
        world.turnIndex = 0;
        crewman.actionPoints = 0;
        crewman.movementLeft = 0.0f;
        world.sequenceQueue.clear();
        Turn().PostNextActorDelta(1);
        Turn().Update(0.0f);
        ASSERT_FALSE(world.sequenceQueue.empty());
        const Sequence& front = *FindFirstUnfinishedStep(world.sequenceQueue);
        if (last) {
            // The next faction event ran at once and ended the round.
            EXPECT_EQ(front.label, "next round") << "last";
        } else {
            EXPECT_EQ(front.label, "next faction") << "first";
            EXPECT_NE(FindUnfinishedStep(world.sequenceQueue, "turn"), nullptr);
        }
    }
}

// Requests are not doubled: a second post of a queued event adds nothing.
TEST_F(TurnSimulatorTest, APostedEventIsNotQueuedTwice)
{
    Define<GameObjectDefinition>("flare").CollisionBox = {-10.0f, -10.0f, 20.0f, 10.0f};
    GameObject& flare = *simulator->GetEntitySimulator().SpawnGameObject({60.0f, 60.0f}, "flare", false);
    flare.turnsAlive = 3;
    Turn().PostNextRound();
    Turn().PostNextRound();
    Turn().PostNextActorDelta(1);
    Turn().PostNextActorDelta(-1);
    Turn().PostTurnStart();
    Turn().PostTurnStart();
    std::vector<std::string> keys;
    for (const auto& step : world.sequenceQueue)
        keys.push_back(step->key + " " + step->label);
    EXPECT_EQ(keys, (std::vector<std::string>{"wait next round", "turn ", "turn next actor delta", "turn "}));
    EXPECT_TRUE(Turn().IsTurnEventQueued(TurnEvent::NextRound));
    EXPECT_FALSE(Turn().IsTurnEventQueued(TurnEvent::NextFaction));
    // The per-round hooks ran for both requests: a flare of one round is gone after the second.
    EXPECT_EQ(flare.turnsAlive, 1);
    ClearTable<GameObjectDefinition>();
}

// A unit joining mid-battle: its faction is added for later, or it joins the active faction's turn.
TEST_F(TurnSimulatorTest, AddingAUnitToTheTurnOrder)
{
    Actor& crewman = Crew({0, 0});
    Actor& raider = Spawn("raider", {4, 0});
    world.turnOrder.clear();
    PlayerTurn({&crewman});
    Actor& joining = Crew({2, 0});
    Turn().AddActorToTurnOrder(joining.id);
    EXPECT_EQ(world.turnOrder.size(), 2u);
    EXPECT_EQ(joining.actionPoints, 1);
    raider.alerted = false;
    Turn().AddActorToTurnOrder(raider.id);
    EXPECT_EQ(world.factionOrder.size(), 1u);
    raider.alerted = true;
    Turn().AddActorToTurnOrder(raider.id);
    EXPECT_EQ(world.factionOrder, (std::vector<std::string>{kPlayerFaction, kEnemyFaction}));
    EXPECT_EQ(world.turnOrder.size(), 2u);
}

struct AlarmTimerCase
{
    const char* name;
    bool raised;
    std::int32_t playerTurns;
    std::int32_t countdown;
    std::int32_t position;
};

// "Timer" 2 counts player turns only while the alarm is raised, then the script moves on to "Stop".
TEST_F(TurnSimulatorTest, AnAlarmTimerCountsPlayerTurnsOnlyOnceRaised)
{
    const std::vector<AlarmTimerCase> cases = {
        {"not raised, no turns", false, 0, 2, 0},
        {"not raised, three turns", false, 3, 2, 0},
        {"raised, one turn", true, 1, 1, 0},
        {"raised, two turns", true, 2, -1, 1},
    };
    for (const AlarmTimerCase& c : cases) {
        Encounter({{AlarmEventType::Timer, "", 2}, {AlarmEventType::Stop, "", 0}}, {});
        Turn().UpdateAlarmScript();
        world.alarmActive = c.raised;
        for (std::int32_t turn = 0; turn < c.playerTurns; ++turn)
            Turn().OnPlayerTurnEnd();
        Turn().UpdateAlarmScript();
        EXPECT_EQ(world.alarmCountdown, c.countdown) << c.name;
        EXPECT_EQ(world.alarmTierIndex, c.position) << c.name;
    }
    // A "Timer" of 0 advances at the next update.
    Encounter({{AlarmEventType::Timer, "", 0}, {AlarmEventType::Stop, "", 0}}, {});
    Turn().UpdateAlarmScript();
    EXPECT_EQ(world.alarmTierIndex, 0);
    Turn().UpdateAlarmScript();
    EXPECT_EQ(world.alarmTierIndex, 1);
}

// A tier step announces its threat level; it spawns a first wave unless the encounter spawns by
// hand, when only forced waves come.
TEST_F(TurnSimulatorTest, ManualSpawnTriggerLeavesWavesToForcedCalls)
{
    // Without an enemy ship a wave spends nothing and then waits one round: the wait shows it came.
    for (const bool manual : {false, true}) {
        const std::size_t banners = Screen().banners.size();
        ReinforcementTier tier = Tier(2, 3.0f, 1.5f);
        tier.DisplayTier = 7;
        Encounter({{AlarmEventType::Reinforcements, "", 2}, {AlarmEventType::Stop, "", 0}}, {tier}, manual);
        Turn().UpdateAlarmScript();
        ASSERT_EQ(Screen().banners.size(), banners + 1);
        EXPECT_EQ(Screen().banners.back().name, "banner_threat_level_5");
        EXPECT_EQ(Screen().banners.back().header, "");
        EXPECT_EQ(world.alarmTierState.first, 2);
        EXPECT_EQ(world.alarmTierState.value, 3.0f);
        EXPECT_EQ(world.alarmTierState.second, manual ? 0 : 1) << manual;
        world.alarmTierState.second = 0;
        Turn().SpawnReinforcementWave(false, false);
        EXPECT_EQ(world.alarmTierState.second, manual ? 0 : 1) << manual;
        // A forced wave comes even while one is awaited.
        world.alarmTierState.second = 5;
        Turn().SpawnReinforcementWave(true, false);
        EXPECT_EQ(world.alarmTierState.second, 1) << manual;
    }
}

// The per-round tick: the budget grows every round by the tier's units times the difficulty's
// multiplier (2 here), a wave comes when the countdown runs out.
TEST_F(TurnSimulatorTest, ThePlayerTurnEndGrowsTheBudgetAndSpawnsWhenDue)
{
    Encounter({{AlarmEventType::Reinforcements, "", 1}, {AlarmEventType::Stop, "", 0}}, {Tier(1, 2.0f, 0.5f)});
    Turn().UpdateAlarmScript();
    // Without an enemy ship a wave spends nothing and then waits one round.
    world.alarmTierState.second = 2;
    Turn().OnPlayerTurnEnd();
    EXPECT_EQ(world.alarmTierState.value, 3.0f);
    EXPECT_EQ(world.alarmTierState.second, 1) << "not due";
    Turn().OnPlayerTurnEnd();
    EXPECT_EQ(world.alarmTierState.value, 4.0f);
    EXPECT_EQ(world.alarmTierState.second, 1) << "due: the wave came and waits again";
    // The "alarmToggle" command negates the tier: no tier matches, no more waves.
    Turn().alarmToggleRequested = true;
    Turn().Update(0.0f);
    EXPECT_EQ(world.alarmTierState.first, -1);
    world.alarmTierState.second = 0;
    Turn().OnPlayerTurnEnd();
    EXPECT_EQ(world.alarmTierState.second, -1) << "no wave";
}

// The delay after a wave: the draw after the wave's own decides it (below 0.25: 1, below 0.5: 3,
// else 2), and a wave that spent nothing waits 1 though it still draws.
TEST_F(TurnSimulatorTest, TheWaveDelayIsDrawnFromTheSeededGenerator)
{
    // An enemy ship with one spawn point; a wave of the tier brings one raider of cost 2.
    GameObjectDefinition& spawner = Define<GameObjectDefinition>("spawner");
    spawner.CollisionBox = {-10.0f, -10.0f, 20.0f, 10.0f};
    auto made = MakeMap(4, 2, [](int, int) { return 0u; });
    made->Rooms.resize(1);
    made->id = world.TakeEntityId();
    TileMap& ship = *made.release();
    world.registry.Register(ship);
    world.enemyShipId = ship.id;
    GameObject* point = simulator->GetEntitySimulator().SpawnGameObject({180.0f, 120.0f}, "spawner", false);
    ship.Rooms[0].SpawnPointIds.push_back(static_cast<std::int32_t>(point->id.value));
    const_cast<ActorDefinition&>(*ActorDefinition::Find("raider")).SpawnCost = 2.0f;
    ReinforcementTier tier = Tier(1, 2.0f, 0.5f);
    tier.Doors = 1;
    tier.Position = ReinforcementPosition::Nearest;
    tier.Entries.push_back({mapped_const_string_ref::Intern("raider")});
    ReinforcementTier empty = tier;
    empty.Entries.clear();

    struct Band
    {
        double low;
        double high;
        std::int32_t delay;
    };
    for (const auto& [wave, spent] : {std::pair{tier, 2.0f}, std::pair{empty, 0.0f}}) {
        Encounter({{AlarmEventType::Stop, "", 0}}, {wave});
        world.alarmTierState.first = 1;
        const auto runWave = [&] {
            world.spawnCounts = SpawnCounts();
            world.alarmTierState.value = 2.0f;
            world.alarmTierState.second = 0;
            Turn().SpawnReinforcementWave(false, true);
        };
        // How many draws the wave takes before the delay's own.
        Random before = random;
        runWave();
        EXPECT_EQ(world.alarmTierState.value, 2.0f - spent);
        std::int32_t draws = 0;
        for (; !(before == random) && draws < 1000; ++draws)
            before.NextUInt();
        ASSERT_GE(draws, 1);
        const auto delayDraw = [&](std::uint32_t seed) {
            Random generator(7, seed);
            for (std::int32_t i = 1; i < draws; ++i)
                generator.NextUInt();
            return static_cast<double>(generator.NextUInt()) / 4294967296.0;
        };
        for (const Band band : {Band{0.0, 0.25, 1}, Band{0.25, 0.5, 3}, Band{0.5, 1.0, 2}}) {
            std::uint32_t seed = 1;
            while (!(delayDraw(seed) >= band.low && delayDraw(seed) < band.high))
                ++seed;
            random = Random(7, seed);
            runWave();
            EXPECT_EQ(world.alarmTierState.second, spent > 0.0f ? band.delay : 1) << spent << " " << band.low;
        }
    }
    ClearTable<GameObjectDefinition>();
}

// The alarm is posted once, also when triggered again before it shows; its step raises the alarm with a banner and
// lasts 2.5 s; without an encounter it ends at once, silently.
TEST_F(TurnSimulatorTest, TheAlarmStepAnnouncesAndRaisesTheAlarm)
{
    Turn().TriggerAlarm();
    EXPECT_TRUE(world.sequenceQueue.empty());
    Encounter({}, {});
    Turn().TriggerAlarm();
    Turn().TriggerAlarm();
    ASSERT_EQ(world.sequenceQueue.size(), 1u) << "one waiting alarm step is enough";
    Turn().Update(1.0f);
    EXPECT_TRUE(world.alarmActive);
    EXPECT_EQ(Banners(), std::vector<std::string>{"banner_alarm_activated"});
    EXPECT_FALSE(world.sequenceQueue[0]->done);
    Turn().Update(1.0f);
    EXPECT_FALSE(world.sequenceQueue[0]->done);
    Turn().Update(0.5f);
    EXPECT_TRUE(world.sequenceQueue[0]->done);
    Turn().TriggerAlarm();
    EXPECT_EQ(world.sequenceQueue.size(), 1u) << "raised already";

    world.sequenceQueue.clear();
    Turn().ResetAlarm();
    EXPECT_FALSE(world.alarmActive);
    EXPECT_EQ(world.alarmTierState.third, std::numeric_limits<std::int32_t>::max());
    Turn().TriggerAlarm();
    world.encounter = nullptr;
    Turn().Update(kTurnTestFrame);
    EXPECT_TRUE(world.sequenceQueue[0]->done);
    EXPECT_FALSE(world.alarmActive);
    EXPECT_EQ(Banners(), std::vector<std::string>{"banner_alarm_activated"});
}

// Labels move the script; an unknown label changes nothing.
TEST_F(TurnSimulatorTest, JumpingToAnAlarmLabel)
{
    Encounter({{AlarmEventType::Stop, "", 0}, {AlarmEventType::Timer, "late", 3}}, {});
    world.alarmCountdown = 2;
    Turn().JumpAlarmToLabel("nowhere");
    EXPECT_EQ(world.alarmTierIndex, -1);
    EXPECT_EQ(world.alarmCountdown, 2);
    Turn().JumpAlarmToLabel("late");
    EXPECT_EQ(world.alarmTierIndex, 1);
    EXPECT_EQ(world.alarmCountdown, -1);
}

// The self-destruct: banner, first blast and shake at once; the defeat and the big shake after
// 1.2 s; the second blast after 1.7 s; the step ends after its 2 s. Turns stop with the defeat.
TEST_F(TurnSimulatorTest, TheSelfDestructStagesAt12And17Seconds)
{
    Encounter({{AlarmEventType::SelfDestruct, "", 0}}, {});
    Turn().UpdateAlarmScript();
    ASSERT_EQ(world.sequenceQueue.size(), 1u);
    const auto& step = static_cast<const SequenceSelfDestruct&>(*world.sequenceQueue[0]);
    ASSERT_EQ(step.key, "selfDestruct");
    const float tick = 0.1f;
    float defeatAt = -1.0f;
    float secondBlastAt = -1.0f;
    float elapsed = 0.0f;
    for (int frame = 0; frame < 30 && !step.done; ++frame) {
        Turn().Update(tick);
        if (frame == 0) {
            EXPECT_EQ(Sounds("generator_destroyed"), 1);
            EXPECT_EQ(world.cameraState.shakeRemaining, 1.2f);
            EXPECT_EQ(world.cameraState.shakeStrength, 10.0f);
            EXPECT_EQ(Banners(), std::vector<std::string>{"banner_self_destruct"});
        }
        if (defeatAt < 0.0f && session.defeatState != 0)
            defeatAt = elapsed;
        if (secondBlastAt < 0.0f && Sounds("self_destruct") == 2)
            secondBlastAt = elapsed;
        elapsed += tick;
    }
    EXPECT_TRUE(step.done);
    EXPECT_GT(defeatAt, 1.2f);
    EXPECT_LT(defeatAt, 1.2f + tick + 0.001f);
    EXPECT_GT(secondBlastAt, 1.7f);
    EXPECT_LT(secondBlastAt, 1.7f + tick + 0.001f);
    EXPECT_EQ(session.defeatState, 1);
    EXPECT_EQ(session.defeatTimer, 2.0f);
    EXPECT_EQ(world.cameraState.shakeStrength, 40.0f);
    // With the defeat set, turn steps wait.
    Turn().PostNextActorDelta(1);
    Turn().Update(tick);
    EXPECT_FALSE(world.sequenceQueue.back()->done);
}

} // namespace
} // namespace qrn::test
