// Evacuation: who may leave, the offer at the end of the player's turn and its answers, the
// automatic start, the popup's loot line, the choice of the evacuation point by "EvacPrio", and
// the departure without an enemy ship or without crew positions on the evacuation ship.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/EvacuationSimulator.h"
#include "Game/Battle/GameEvents.h"
#include "Game/Battle/GamePresentation.h"
#include "Game/Battle/MissionSimulator.h"
#include "Game/Battle/NullPresentation.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/SequenceSteps.h"
#include "Game/Battle/TurnSimulator.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Physics/FrameTime.h"
#include "Game/Presentation/Camera/TacticsCamera.h"
#include "Game/World/GameObject.h"
#include "tests/Game/Battle/QuietUserInterface.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"

namespace qrn::test {
namespace evacuation_simulator_test {

// The popups the evacuation opens, and whether another menu holds the input.
class PopupUi : public QuietUserInterface
{
public:
    bool IsBattleMenuOpen() const override { return menuOpen || !popups.IsEmpty(); }

    // The oldest popup answered as a player would, and taken off the queue.
    void Answer(int index)
    {
        auto popup = std::dynamic_pointer_cast<BasicPopup>(popups.GetOldest());
        ASSERT_NE(popup, nullptr);
        popups.RemovePopup(popup);
        popup->Choose(index);
    }

    bool menuOpen = false;
};

// Owned ahead of the battle members, which keep a pointer to it.
struct UiHolder
{
    PopupUi ui;
};

constexpr FrameTime kFrame{1.0f / 60.0f, 0.0, false};

PlayerStart StartAt(int x, int y)
{
    PlayerStart start;
    start.Tile = {x, y};
    return start;
}

class EvacuationSimulatorTest : private UiHolder, public TacticsPartsTest
{
protected:
    EvacuationSimulatorTest() : TacticsPartsTest(&ui), ship(AddMap({"11111111111", "11111111111"}))
    {
        GameObjectDefinition& point = Define<GameObjectDefinition>("evac_point");
        point.SpecialType = SmartObjectType::SpawnPoint;
        point.CollisionBox = {-10.0f, -10.0f, 20.0f, 10.0f};
        ship.ExitTile = {0, 1};
    }
    ~EvacuationSimulatorTest() override
    {
        world.sequenceQueue.clear();
        ClearTable<GameObjectDefinition>();
    }

    EvacuationSimulator& Evac() { return simulator.GetEvacuationSimulator(); }
    PopupUi& Ui() { return ui; }

    // A candidate evacuation point of room 1 on the bottom row.
    GameObject& Point(int x, std::int32_t priority)
    {
        const fpVector2 foot{(static_cast<float>(x) + 0.5f) * kTileWidthUnits, 2.0f * kTileHeightUnits};
        GameObject* object = simulator.GetEntitySimulator().SpawnGameObject(foot, "evac_point", false);
        object->ownerMapId = ship.id;
        object->properties["EvacPrio"] = Variant(priority);
        ship.Rooms[1].SpawnPointIds.push_back(static_cast<std::int32_t>(object->id.value));
        return *object;
    }

    // The evacuation zone on the whole bottom row, owned by a point at its left end.
    void ZoneOnBottomRow()
    {
        GameObject& owner = Point(0, 0);
        TileMapZone& zone = ship.Zones.emplace_back();
        zone.Active = true;
        zone.Type = ZoneType::Evacuation;
        zone.EntityId = static_cast<std::int32_t>(owner.id.value);
        for (int x = 0; x < 11; ++x)
            zone.Route.push_back({x, 1});
    }

    // Player units on the bottom row, in the crew and in the turn order, their faction's turn.
    std::vector<Actor*> Crew(std::initializer_list<int> columns)
    {
        std::vector<Actor*> units;
        world.factionOrder = {"crew"};
        world.factionIndex = 0;
        for (int x : columns) {
            Actor& unit = AddUnit(x, 1, "crew");
            world.crewIds.push_back(static_cast<std::int32_t>(unit.id.value));
            world.turnOrder.push_back(static_cast<std::int32_t>(unit.id.value));
            units.push_back(&unit);
        }
        return units;
    }

    SequenceEvac* EvacStep()
    {
        for (const auto& step : world.sequenceQueue) {
            if (!step->done && step->key == "evac")
                return static_cast<SequenceEvac*>(step.get());
        }
        return nullptr;
    }

    // The zone objects of the ship, in the order they were marked.
    std::vector<std::int32_t> Marked() const
    {
        std::vector<std::int32_t> owners;
        for (const TileMapZone& zone : ship.Zones)
            owners.push_back(zone.EntityId);
        return owners;
    }

    static std::int32_t IdOf(const GameObject& object) { return static_cast<std::int32_t>(object.id.value); }

    // The bottom-row tile leaves the first zone.
    void RemoveTile(int x)
    {
        std::vector<iVector2>& route = ship.Zones[0].Route;
        route.erase(std::remove(route.begin(), route.end(), iVector2{x, 1}), route.end());
    }

    TileMap& ship;
};

// The whole standing crew in the zone, in the player's turn, with nothing else in the way; each
// case breaks one of those conditions.
TEST_F(EvacuationSimulatorTest, OnlyAStillCrewInsideTheZoneInItsOwnTurnMayLeave)
{
    ZoneOnBottomRow();
    std::vector<Actor*> crew = Crew({2, 4});
    EXPECT_TRUE(Evac().CanEvacuate());

    struct Case
    {
        const char* name;
        std::function<void()> change;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"defeat", [&] { session.defeatState = 1; }, [&] { session.defeatState = 0; }},
        {"enemy turn", [&] { world.factionOrder = {"enemy"}; }, [&] { world.factionOrder = {"crew"}; }},
        {"no active zone", [&] { ship.Zones[0].Active = false; }, [&] { ship.Zones[0].Active = true; }},
        {"outside the zone", [&] { RemoveTile(4); },
         [&] {
             ship.Zones[0].Route.push_back({4, 1});
         }},
        {"walking", [&] { crew[0]->locomotion.path.animationLock = 1; },
         [&] { crew[0]->locomotion.path.animationLock = 0; }},
        {"a step waits", [&] { simulator.GetSequenceSimulator().PostEvac(std::string()); },
         [&] { world.sequenceQueue.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_FALSE(Evac().CanEvacuate());
        c.undo();
        EXPECT_TRUE(Evac().CanEvacuate());
    }

    // A unit being destroyed or without a node does not count either way.
    crew[1]->destroyState = 1;
    RemoveTile(4);
    EXPECT_TRUE(Evac().CanEvacuate());
    crew[1]->destroyState = 0;
}

// "no" ends the step; the crew still in the zone at the next turn end is asked again.
TEST_F(EvacuationSimulatorTest, DecliningEndsTheStepAndTheNextTurnEndAsksAgain)
{
    ZoneOnBottomRow();
    Crew({3});
    world.evacTurnEndPending = true;
    Evac().Update(kFrame);
    ASSERT_NE(EvacStep(), nullptr);
    EXPECT_FALSE(world.evacTurnEndPending);
    EXPECT_EQ(EvacStep()->state, EvacState::State0);

    // The question comes in the same step and stays, once, until it is answered.
    ASSERT_EQ(Ui().popups.GetPopups().size(), 1u);
    auto popup = std::dynamic_pointer_cast<BasicPopup>(Ui().popups.GetOldest());
    EXPECT_EQ(popup->title, "evacuation_confirm_title");
    EXPECT_EQ(popup->text, "evacuation_confirm_message");
    EXPECT_EQ(popup->buttons, (std::vector<std::string>{"no", "yes"}));
    Evac().Update(kFrame);
    EXPECT_EQ(Ui().popups.GetPopups().size(), 1u);

    Ui().Answer(0);
    EXPECT_EQ(EvacStep(), nullptr);
    EXPECT_FALSE(world.evacOverlay);

    // No new offer without a turn end, one at the next.
    Evac().Update(kFrame);
    EXPECT_EQ(EvacStep(), nullptr);
    // A menu that holds the input keeps the question back.
    Ui().menuOpen = true;
    world.evacTurnEndPending = true;
    Evac().Update(kFrame);
    ASSERT_NE(EvacStep(), nullptr);
    EXPECT_TRUE(Ui().popups.IsEmpty());
    Ui().menuOpen = false;
    Evac().Update(kFrame);
    Ui().Answer(1);
    ASSERT_NE(EvacStep(), nullptr);
    EXPECT_EQ(EvacStep()->state, EvacState::State1);
    EXPECT_FLOAT_EQ(EvacStep()->timer, kEvacConfirmPause);
}

// The end of the player's faction turn puts the offer in the queue before the faction changes, so
// the question comes while it is still the player's turn.
TEST_F(EvacuationSimulatorTest, ThePlayersTurnEndQueuesTheOfferBeforeTheFactionChanges)
{
    ZoneOnBottomRow();
    Crew({3});
    world.encounter = std::make_shared<EncounterDefinition>();
    world.factionOrder = {"crew", "enemy"};
    TurnSimulator& turns = simulator.GetTurnSimulator();
    turns.PostNextFaction(true);
    EXPECT_TRUE(world.evacTurnEndPending);
    turns.Update(0.0f);
    ASSERT_NE(EvacStep(), nullptr);
    EXPECT_EQ(world.factionIndex, 0);
    EXPECT_EQ(FindFirstUnfinishedStep(world.sequenceQueue), EvacStep());

    // Declined, the player's turn is over.
    Evac().Update(kFrame);
    Ui().Answer(0);
    turns.Update(0.0f);
    EXPECT_GT(world.factionIndex, 0);
    world.encounter.reset();
}

// The evacuation point's introduction lasts its time also when the camera is there at once and
// only lingers.
TEST_F(EvacuationSimulatorTest, TheEvacuationIntroEndsWhileTheCameraOnlyLingers)
{
    GameObject& point = Point(4, 0);
    SequenceEvacIntro* intro = simulator.GetSequenceSimulator().PostEvacIntro(point.id, 0.0f, "evac");
    int frames = 0;
    for (; frames < 300 && !intro->done; ++frames) {
        simulator.GetTacticsCamera().Update(kFrame);
        simulator.GetMissionSimulator().Update(kFrame);
    }
    EXPECT_TRUE(intro->done);
    EXPECT_NEAR(static_cast<float>(frames) * kFrame.dt, kEvacIntroSeconds, 3.0f * kFrame.dt);
}

// A turn end with the crew out of the zone, or outside tactics, offers nothing and is used up.
TEST_F(EvacuationSimulatorTest, ATurnEndWithoutAReadyCrewOffersNothing)
{
    ZoneOnBottomRow();
    Crew({3});
    RemoveTile(3);
    world.evacTurnEndPending = true;
    Evac().Update(kFrame);
    EXPECT_EQ(EvacStep(), nullptr);
    EXPECT_FALSE(world.evacTurnEndPending);

    ship.Zones[0].Route.push_back({3, 1});
    session.gameState = GameState::Roaming;
    world.evacTurnEndPending = true;
    Evac().Update(kFrame);
    EXPECT_EQ(EvacStep(), nullptr);
}

// An automatic evacuation starts without a question, and the pause runs before the crew gathers.
TEST_F(EvacuationSimulatorTest, AnAutomaticEvacuationShowsNoPopup)
{
    ZoneOnBottomRow();
    Crew({3});
    SequenceEvac* step = simulator.GetSequenceSimulator().PostEvac(std::string());
    step->automatic = true;
    Evac().Update(kFrame);
    EXPECT_TRUE(Ui().popups.IsEmpty());
    EXPECT_EQ(step->state, EvacState::State1);
    EXPECT_EQ(world.encounterInputFreeze, kFullInputFreeze);

    Evac().Update(kFrame);
    EXPECT_EQ(step->state, EvacState::State1);
    EXPECT_FLOAT_EQ(step->timer, kEvacConfirmPause - kFrame.dt);
    for (int i = 0; i < 30; ++i)
        Evac().Update(kFrame);
    EXPECT_EQ(step->state, EvacState::State2);
    EXPECT_TRUE(world.evacOverlay);
    EXPECT_TRUE(world.registry.GetActor(Entity::ID(static_cast<std::uint32_t>(world.crewIds[0])))->evacuating);
}

TEST_F(EvacuationSimulatorTest, TheLootLineShowsTheShareTakenAndNothingWithoutLoot)
{
    struct Case
    {
        std::int32_t collected;
        std::int32_t remaining;
        std::string line;
    };
    const Case cases[] = {
        {1, 2, "\n\n{color 1,0.43,0,1}evacuation_loot_collected 33{color reset}"},
        {0, 0, ""},
        {0, 4, "\n\n{color 1,0.43,0,1}evacuation_loot_collected 0{color reset}"},
        {2, 0, "\n\n{color 1,0.43,0,1}evacuation_loot_collected 100{color reset}"},
        {2, 1, "\n\n{color 1,0.43,0,1}evacuation_loot_collected 66{color reset}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.collected) + " of " + std::to_string(c.collected + c.remaining));
        EXPECT_EQ(EvacuationSimulator::ComposeLootLine(c.collected, c.remaining), c.line);
    }
}

// Modes 0 and 1 score the candidates and pick the one nearest the target share; mode 2 draws.
TEST_F(EvacuationSimulatorTest, EvacPrioModesPickFromTheLowestGroup)
{
    // The crew boards at the left end of the ship, where its entry is too.
    ship.PlayerStarts.push_back(StartAt(0, 1));
    const GameObject& near = Point(2, 0);
    const GameObject& middle = Point(5, 0);
    const GameObject& far = Point(9, 0);
    Point(1, 3);
    struct Case
    {
        std::int32_t mode;
        float target;
        const GameObject* chosen;
    };
    const Case cases[] = {{0, 0.0f, &near}, {0, 1.0f, &far}, {0, 0.5f, &middle},
                          {1, 0.0f, &near}, {1, 1.0f, &far}, {1, 0.4f, &middle}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " target " + std::to_string(c.target));
        ship.Zones.clear();
        Evac().ChooseEvacPoint(ship.id, c.mode, c.target);
        ASSERT_EQ(Marked().size(), 1u);
        EXPECT_EQ(Marked()[0], IdOf(*c.chosen));
        EXPECT_EQ(ship.Zones[0].Type, ZoneType::Evacuation);
        EXPECT_TRUE(ship.Zones[0].Name.empty());
    }

    // Mode 2 draws among the group only, and reaches every one of it.
    std::set<std::int32_t> drawn;
    for (int i = 0; i < 40; ++i) {
        ship.Zones.clear();
        Evac().ChooseEvacPoint(ship.id, 2, 0.0f);
        ASSERT_EQ(Marked().size(), 1u);
        drawn.insert(Marked()[0]);
    }
    EXPECT_EQ(drawn, (std::set<std::int32_t>{IdOf(near), IdOf(middle), IdOf(far)}));

    // A negative mode marks nothing.
    ship.Zones.clear();
    Evac().ChooseEvacPoint(ship.id, -1, 0.0f);
    EXPECT_TRUE(Marked().empty());
}

// A group whose candidates are all markers already gives way to the next higher "EvacPrio".
TEST_F(EvacuationSimulatorTest, AGroupOfMarkersIsSkipped)
{
    ship.PlayerStarts.push_back(StartAt(0, 1));
    const GameObject& first = Point(2, 0);
    const GameObject& second = Point(4, 0);
    const GameObject& fallback = Point(8, 5);
    Point(9, 7);
    Evac().ChooseEvacPoint(ship.id, 0, 0.0f);
    Evac().ChooseEvacPoint(ship.id, 0, 0.0f);
    Evac().ChooseEvacPoint(ship.id, 0, 0.0f);
    EXPECT_EQ(Marked(), (std::vector<std::int32_t>{IdOf(first), IdOf(second), IdOf(fallback)}));

    // Nothing on an unknown ship.
    Evac().ChooseEvacPoint(Entity::ID(987654u), 0, 0.0f);
    EXPECT_EQ(Marked().size(), 3u);
}

// Without an enemy ship the undocking does not wait for it: the encounter is left and the
// evacuation ship is next.
TEST_F(EvacuationSimulatorTest, WithoutAnEnemyShipTheUndockingGoesOnToTheEvacuationShip)
{
    Crew({3});
    SequenceEvac* step = simulator.GetSequenceSimulator().PostEvac(std::string());
    step->state = EvacState::State3;
    session.soundRequests.clear();
    Evac().Update(kFrame);
    EXPECT_EQ(step->state, EvacState::State5);
    EXPECT_FALSE(step->done);
    // No ship leaves: no shake, no undocking sound.
    EXPECT_EQ(world.cameraState.shakeRemaining, 0.0f);
    EXPECT_EQ(Count(Cues(), "evac_undock"), 0);
}

// The crew shares the ship's crew positions round-robin; a patch without any puts it at the
// player start, else at the dock tile.
TEST_F(EvacuationSimulatorTest, TheCrewStandsAtThePlayerStartOrTheDockWithoutCrewPositions)
{
    std::vector<Actor*> crew = Crew({1, 2, 3});
    TileMap& evacShip = AddMap({"111111", "111111"});
    SequenceEvac step;
    LogCapture logged;
    const auto warnings = [&] {
        return std::count_if(logged.Lines().begin(), logged.Lines().end(), [](const std::string& line) {
            return line.find("has no crew positions") != std::string::npos;
        });
    };

    evacShip.PlayerStarts = {StartAt(4, 1), StartAt(5, 1)};
    Evac().PlaceCrewOnShip(step, evacShip);
    std::map<int, int> perColumn;
    for (const Actor* unit : crew) {
        EXPECT_EQ(unit->ownerMapId, evacShip.id);
        ++perColumn[unit->GetTilePosition().x];
    }
    EXPECT_EQ(perColumn.size(), 2u);
    EXPECT_EQ(perColumn[4] + perColumn[5], 3);
    EXPECT_EQ(warnings(), 0);
    EXPECT_FLOAT_EQ(step.moveTime, kEvacArriveSeconds);
    EXPECT_FLOAT_EQ(step.moveTo.x - step.moveFrom.x, kEvacArriveDistance);

    evacShip.SetPosition(step.moveTo);
    evacShip.PlayerStarts.clear();
    evacShip.PlayerStartPosition = {2.5f * kTileWidthUnits, 2.0f * kTileHeightUnits};
    Evac().PlaceCrewOnShip(step, evacShip);
    for (const Actor* unit : crew)
        EXPECT_EQ(unit->GetTilePosition(), iVector2(2, 1));
    EXPECT_EQ(warnings(), 1);

    evacShip.SetPosition(step.moveTo);
    evacShip.PlayerStartPosition = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    evacShip.ExitTile = {1, 1};
    Evac().PlaceCrewOnShip(step, evacShip);
    for (const Actor* unit : crew)
        EXPECT_EQ(unit->GetTilePosition(), iVector2(1, 1));
    EXPECT_EQ(warnings(), 2);
}

// The finish stows every crew unit but the captain, forgets whom they talked to and saves at once.
TEST_F(EvacuationSimulatorTest, TheFinishClearsTheTalkedToMarksAndSavesAtOnce)
{
    std::vector<Actor*> crew = Crew({1, 2});
    world.playerActorId = crew[0]->id;
    for (Actor* unit : crew) {
        unit->talkedTo = true;
        unit->alerted = true;
    }
    GameEvents events;
    std::vector<SaveGameFrequency> saves;
    EventConnection listening = events.saveRequested.Connect([&](SaveGameFrequency f) { saves.push_back(f); });

    Evac().FinishEvacuation();
    EXPECT_TRUE(crew[0]->talkedTo) << "the captain is not stowed";
    EXPECT_FALSE(crew[1]->talkedTo);
    EXPECT_TRUE(crew[0]->alerted);
    EXPECT_FALSE(crew[1]->alerted) << "stowed";
    EXPECT_EQ(saves, std::vector<SaveGameFrequency>{SaveGameFrequency::AtOnce});
}

// Once home and settled, the crew list keeps the units still on the map and alive, in their order;
// the finish then stows every one of them but the captain, who keeps standing where it is.
TEST_F(EvacuationSimulatorTest, TheEndSettlesTheCrewAndTheFinishStowsAllButTheCaptain)
{
    std::vector<Actor*> crew = Crew({1, 2, 3, 4});
    world.playerActorId = crew[0]->id;
    const auto idOf = [](const Actor* unit) { return static_cast<std::int32_t>(unit->id.value); };
    // Killed on the way, not yet taken off the map; and an id whose unit is long gone.
    simulator.GetEntitySimulator().DestroyEntity(*crew[2], false);
    world.crewIds = {idOf(crew[0]), idOf(crew[3]), 99999, idOf(crew[2]), idOf(crew[1]), idOf(crew[3])};
    for (Actor* unit : crew)
        unit->alerted = true;
    SequenceEvac* step = simulator.GetSequenceSimulator().PostEvac(std::string());
    step->state = EvacState::State8;

    Evac().Update(kFrame);
    EXPECT_TRUE(step->done);
    EXPECT_EQ(world.crewIds, (std::vector<std::int32_t>{idOf(crew[0]), idOf(crew[3]), idOf(crew[1])}));
    EXPECT_EQ(world.crewNames, std::set<std::string>{crew[0]->GetActorDefinition().Name.str()});
    EXPECT_TRUE(crew[0]->alerted) << "the captain is not stowed";
    EXPECT_FALSE(crew[1]->alerted);
    EXPECT_FALSE(crew[3]->alerted);
}

// The debug commands "evac" and "evacMax", as the debug menu sets them: an evacuation mission gets
// a departure from the undocking on, no question asked; another mission, or one already under
// way, gets nothing, and the request is used up either way.
TEST_F(EvacuationSimulatorTest, TheEvacCommandsStartTheDepartureOnlyInAnEvacuationMission)
{
    struct Case
    {
        const char* name;
        bool full;
        MissionType type;
        bool alreadyWaiting;
        bool posted;
    };
    const Case cases[] = {
        {"evac", false, MissionType::Tolva, false, true},
        {"evacMax", true, MissionType::Tolva, false, true},
        {"evac, another mission", false, MissionType::None, false, false},
        {"evacMax, another mission", true, MissionType::None, false, false},
        {"evac, one waiting", false, MissionType::Tolva, true, false},
        {"evacMax, one waiting", true, MissionType::Tolva, true, false},
    };
    Crew({3});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.sequenceQueue.clear();
        world.objectives.assign(1, ObjectiveState{});
        world.rewardList.entries.clear();
        session.soundRequests.clear();
        auto encounter = std::make_shared<EncounterDefinition>();
        encounter->Name = mapped_const_string_ref::Intern("raid");
        encounter->MissionType = c.type;
        encounter->MasterLoot = {mapped_const_string_ref::Intern("gem")};
        world.encounter = encounter;
        SequenceEvac* waiting = c.alreadyWaiting ? simulator.GetSequenceSimulator().PostEvac(std::string()) : nullptr;
        (c.full ? Evac().evacMaxRequested : Evac().evacRequested) = true;
        Evac().Update(kFrame);
        EXPECT_FALSE(Evac().evacRequested);
        EXPECT_FALSE(Evac().evacMaxRequested);
        const SequenceEvac* step = EvacStep();
        if (c.alreadyWaiting) {
            EXPECT_EQ(step, waiting);
            EXPECT_EQ(std::count_if(world.sequenceQueue.begin(), world.sequenceQueue.end(),
                                    [](const auto& s) { return s->key == "evac"; }),
                      1);
        } else if (!c.posted) {
            EXPECT_EQ(step, nullptr);
        } else {
            ASSERT_NE(step, nullptr);
            EXPECT_EQ(step->name, "raid");
            // Stage 3 ran at once: without an enemy ship it went on to the evacuation ship.
            EXPECT_EQ(step->state, EvacState::State5);
            EXPECT_EQ(Count(Cues(), "evac_undock"), 0);
            EXPECT_TRUE(Ui().popups.IsEmpty());
        }
        const bool filled = c.full && c.posted;
        EXPECT_EQ(world.objectives.front().State, filled ? ObjectiveStatus::Reported : ObjectiveStatus::Created);
        EXPECT_EQ(world.rewardList.entries.size(), filled ? 1u : 0u);
    }
    // A request is not kept for a later evacuation mission.
    world.sequenceQueue.clear();
    auto later = std::make_shared<EncounterDefinition>();
    world.encounter = later;
    Evac().evacRequested = true;
    Evac().Update(kFrame);
    later->MissionType = MissionType::Tolva;
    Evac().Update(kFrame);
    EXPECT_EQ(EvacStep(), nullptr);
    world.encounter.reset();
}

// "evacMax" takes every entry of the loot table, by its index in the table; what the crew picked
// up already is not taken twice.
TEST_F(EvacuationSimulatorTest, EvacMaxTakesTheWholeLootTableOnce)
{
    Crew({3});
    auto encounter = std::make_shared<EncounterDefinition>();
    encounter->MissionType = MissionType::Tolva;
    encounter->MasterLoot = {mapped_const_string_ref::Intern("gem"), mapped_const_string_ref::Intern("idol"),
                             mapped_const_string_ref::Intern("gem")};
    world.encounter = encounter;
    world.objectives.resize(3);
    world.objectives[1].State = ObjectiveStatus::Active;
    world.rewardList.entries = {{"idol", 1}, {"medkit", -1}};
    Evac().evacMaxRequested = true;
    Evac().Update(kFrame);
    ASSERT_NE(EvacStep(), nullptr);
    const std::vector<RewardList::Entry> expected = {{"idol", 1}, {"medkit", -1}, {"gem", 0}, {"gem", 2}};
    EXPECT_EQ(world.rewardList.entries, expected);
    for (const ObjectiveState& objective : world.objectives)
        EXPECT_EQ(objective.State, ObjectiveStatus::Reported);
    world.encounter.reset();
}

} // namespace evacuation_simulator_test
} // namespace qrn::test
