// Event lists: every kind's effect, what runs at once and what waits its turn on the sequence
// queue, the alarm timer's bounds, "KillAll"'s spared units and the delayed effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Actions/Action.h"
#include "Game/Battle/CombatSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/EventActionSimulator.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceSceneSteps.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/SequenceSteps.h"
#include "Game/Definitions/Base/ConversationDefinition.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Physics/FrameTime.h"
#include "Game/World/Door.h"
#include "Game/World/ShapeObject.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"

namespace qrn::test {
namespace event_action_simulator_test {

// Builds one event action from plain values, so a test spells out only the fields its kind reads.
// The default `instant` of false sends the action down the queued path; tests that check a result
// straight after `RunActions`, with no `Frame`, mostly pass true.
EventAction Make(EventType type, const char* first = "", const char* second = "", const char* third = "",
                 float number = 0.0f, std::int32_t integer = 0, bool instant = false)
{
    EventAction action;
    action.type = type;
    action.text1 = mapped_const_string_ref::Intern(first);
    action.text2 = mapped_const_string_ref::Intern(second);
    action.text3 = mapped_const_string_ref::Intern(third);
    action.number = number;
    action.integer = integer;
    action.instant = instant;
    return action;
}

// Fixture for the event member: one map, two alarm events, a crate and a door kind, and helpers
// that place named things, run a frame and look into the sequence queue. `simulator`, `world`,
// `session` and `standIns` are inherited and shared by the helpers.
class EventActionSimulatorTest : public TacticsPartsTest
{
protected:
    EventActionSimulatorTest()
    {
        // Ten tiles by two; the tests put their units and objects on the bottom row, y = 1.
        map = &AddMap({"1111111111", "1111111111"});
        session.popups = &popups;
        auto encounter = std::make_shared<EncounterDefinition>();
        // The order matters: "second" is entry 1, the value the `SetAlarmLevel` case expects in
        // `alarmTierIndex`.
        encounter->AlarmEvents.push_back({AlarmEventType::Reinforcements, "first", 1});
        encounter->AlarmEvents.push_back({AlarmEventType::Reinforcements, "second", 2});
        world.encounter = encounter;
        for (const char* name : {"crate", "door"}) {
            GameObjectDefinition& kind = Define<GameObjectDefinition>(name);
            kind.HitPoints = 10;
            kind.CollisionBox = {-50.0f, -30.0f, 100.0f, 30.0f};
            if (std::string(name) == "door")
                kind.SpecialType = SmartObjectType::Door;
        }
        Define<EffectDefinition>("sparks");
    }
    ~EventActionSimulatorTest() override
    {
        // The definition tables outlive a test, so what the tests add has to go again. This body
        // runs before the inherited members are destroyed, which is why the unit definitions are
        // left alone here: the `Simulator` still needs them then.
        ClearTable<ActionDefinition>();
        ClearTable<GameObjectDefinition>();
        ClearTable<EffectDefinition>();
    }

    EventActionSimulator& Events() { return simulator.GetEventActionSimulator(); }
    SequenceSimulator& Sequence() { return simulator.GetSequenceSimulator(); }

    // An object of the kind on the bottom row, named for the lookups by name.
    GameObject& Place(const char* kind, const char* name, int x)
    {
        // The foot point is the middle of the tile's bottom edge: x = 3 gives 3.5 tile widths
        // across and 2 tile heights down, the lower border of row 1.
        const fpVector2 foot{(static_cast<float>(x) + 0.5f) * kTileWidthUnits, 2.0f * kTileHeightUnits};
        GameObject* object = simulator.GetEntitySimulator().SpawnGameObject(foot, kind, false);
        // Actions find an object by this name, not by its kind: the tests place a "crate" and
        // address it as "crate_a".
        object->editorName = mapped_const_string_ref::Intern(name);
        return *object;
    }

    ShapeObject& Marker(const char* name, const fpVector2& at)
    {
        ShapeObject* shape = simulator.GetEntitySimulator().SpawnPointShape(SourceKey{}, at);
        shape->name = name;
        // A spawned shape is pending at first; this pass takes it in, so a lookup such as
        // `FindMarker` can meet it as soon as the helper returns.
        simulator.GetEntitySimulator().ProcessPendingEntities();
        return *shape;
    }

    // Runs the queue as the battle does: the event member first, then the sequence's waits.
    void Frame(float dt)
    {
        FrameTime frame;
        frame.dt = dt;
        // The order decides when things happen: a wait that runs out in the second call uncovers
        // the event step behind it too late for this frame, so that step runs in the next `Frame`.
        // Hence the extra `Frame(0.0f)` in the tests with waits.
        Events().Update(frame);
        Sequence().Update(dt);
    }

    // Finds the first step with the key that is not done and casts it to the class the test
    // expects. The result is null when there is no such step and also when that first one is of
    // another class; later steps with the same key are not tried.
    template <class Step>
    Step* Pending(const char* key)
    {
        for (const auto& step : world.sequenceQueue) {
            if (!step->done && step->key == key)
                return dynamic_cast<Step*>(step.get());
        }
        return nullptr;
    }

    bool BannerShown(const std::string& name) const { return standIns->menus.IsBannerShown(name); }

    // The constructor puts its address into the session, so the popup of a "ShowMessage" action
    // lands here.
    PopupQueue popups;
    TileMap* map = nullptr;
};

// Each kind once, queued ones run by their "event" step: what it changes.
TEST_F(EventActionSimulatorTest, EveryKindHasItsEffect)
{
    Actor& crew = AddUnit(1, 1, "crew", [](ActorDefinition& d) { d.Name = mapped_const_string_ref::Intern("hero"); });
    // Without a faction, so "KillAll" leaves it for the kinds after it.
    Actor& enemy = AddUnit(6, 1, "", [](ActorDefinition& d) { d.Name = mapped_const_string_ref::Intern("boss"); });
    // Filled in by the `KillAll` case's `before`. The lambdas capture by reference, so the check
    // sees the unit although the table is built while this is still null.
    Actor* pirate = nullptr;
    GameObject& crate = Place("crate", "crate_a", 3);
    Marker("landing", {500.0f, 300.0f});
    auto shootDefinition = std::make_shared<ActionDefinition>();
    shootDefinition->Name = mapped_const_string_ref::Intern("shoot");
    ActionPtr shoot(new Action(shootDefinition));
    // `SetCooldown` names the action "shoot" but the cooldown is stored under the action's id, so
    // its check reads `cooldowns[7]`.
    shoot->id = 7;
    enemy.actions.push_back(shoot);
    // Never reset, so the `RestartEncounter` case's 1 also shows that the kinds run before it did
    // not raise the signal.
    std::int32_t restarts = 0;
    const auto connection = world.onRestartEncounter.Connect([&] { ++restarts; });
    (void)crew;

    // One row of the table: `before` is optional and prepares the world, `check` runs after one
    // frame and before the queue and the banners are cleared.
    struct Case
    {
        EventAction action;
        std::function<void()> before;
        std::function<void()> check;
    };
    // Many kinds post the same step class under the same key and differ only in its `type`, so
    // finding the step is not enough to tell them apart.
    const auto gameObjectEffect = [this](GameObjectEffectType type) {
        auto* step = Pending<SequenceGameObjectEffect>("gameObjectEffect");
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->type, type);
    };
    // The rows stand in the numeric order of `EventType`, which the loop below asserts. They share
    // one world: only the queue and the banners are cleared between rows, so alarm values, units,
    // popups and spawn points carry over to later rows.
    const Case cases[] = {
        {Make(EventType::SpawnReinforcements, "", "", "", 3.0f, 2),
         [&] {
             // Tier 2 of the encounter brings grunts of cost 1 through the crate.
             crate.properties["SpawnPrio"] = Variant(0);
             map->Rooms[1].SpawnPointIds.push_back(static_cast<std::int32_t>(crate.id.value));
             map->HighestSpawnPriority = 0;
             world.enemyShipId = map->id;
             // Kept in the table: the Simulator's teardown still composes the units' definition.
             ActorDefinition& grunt = Define<ActorDefinition>("grunt");
             grunt.HitPoints = 5;
             grunt.SpawnCost = 1.0f;
             grunt.CollisionBox = {-30.0f, -100.0f, 60.0f, 100.0f};
             // Works on a copy of the encounter, which keeps the two alarm events from the
             // constructor; the `SetAlarmLevel` row further down still looks up "second" in it.
             auto encounter = std::make_shared<EncounterDefinition>(*world.encounter);
             for (const std::int32_t tier : {1, 2}) {
                 ReinforcementTier& entry = encounter->Reinforcements.emplace_back();
                 entry.Tier = tier;
                 entry.Doors = 1;
                 // Tier 1 lists "crate", which is no unit definition here, so a wave drawn from
                 // the wrong tier could not give the expected count of grunts.
                 entry.Entries.push_back({mapped_const_string_ref::Intern(tier == 2 ? "grunt" : "crate")});
             }
             world.encounter = encounter;
         },
         [&] {
             // The wave of tier 2 spent the budget of 3 on grunts, who joined the battle.
             std::int32_t grunts = 0;
             for (const auto& [id, unit] : world.registry.Actors())
                 grunts += unit->GetDefinition().Name == "grunt" ? 1 : 0;
             EXPECT_EQ(grunts, 3);
             // The wave's units are already in the registry by now, unlike the unit of the
             // `SpawnActor` row, which is still found on this queue.
             EXPECT_TRUE(world.pendingAddQueue.empty());
         }},
        {Make(EventType::TriggerAlarm), {}, [&] { EXPECT_NE(Pending<SequenceAlarm>("alarm"), nullptr); }},
        {Make(EventType::StopAlarm), [&] { world.alarmActive = true; }, [&] { EXPECT_FALSE(world.alarmActive); }},
        {Make(EventType::EndGame), {}, [&] { EXPECT_TRUE(session.endGame); }},
        {Make(EventType::StartConversation, "greeting"), [&] { Define<ConversationDefinition>("greeting"); },
         [&] {
             auto* step = Pending<SequenceConversation>("conversation");
             ASSERT_NE(step, nullptr);
             EXPECT_EQ(step->name, "greeting");
             // The fixture's destructor does not clear this table, so the row removes its own
             // definition.
             ClearTable<ConversationDefinition>();
         }},
        {Make(EventType::PlaySound, "klaxon"),
         {},
         [&] {
             // The loop does not empty the requests, so a size of 1 also means that the five kinds
             // before this one asked for no sound.
             ASSERT_EQ(session.soundRequests.size(), 1u);
             EXPECT_EQ(session.soundRequests[0].cue, "klaxon");
         }},
        {Make(EventType::ShowMessage, "msg_title", "msg_text", "ok"),
         {},
         [&] {
             ASSERT_EQ(popups.GetPopups().size(), 1u);
             auto* popup = dynamic_cast<BasicPopup*>(popups.GetPopups()[0].get());
             ASSERT_NE(popup, nullptr);
             EXPECT_EQ(popup->title, "msg_title");
             EXPECT_EQ(popup->text, "msg_text");
             // The action's number is 0 here, yet the popup carries -1: the value is not simply
             // copied from the action.
             EXPECT_EQ(popup->value, -1.0f);
         }},
        {Make(EventType::ShowBanner, "banner_boss", "boss_header", ""),
         {},
         [&] {
             ASSERT_EQ(standIns->menus.banners.size(), 1u);
             EXPECT_EQ(standIns->menus.banners[0].name, "banner_boss");
             EXPECT_EQ(standIns->menus.banners[0].header, "boss_header");
             EXPECT_EQ(standIns->menus.banners[0].text, "");
         }},
        {Make(EventType::RestartEncounter), {}, [&] { EXPECT_EQ(restarts, 1); }},
        {Make(EventType::OverrideMusic, "tension"), {}, [&] { EXPECT_EQ(session.musicOverride, "tension"); }},
        {Make(EventType::SpawnActor, "grunt", "landing"),
         [&] {
             // The crate serves as the ship's one spawn point.
             crate.properties["SpawnPrio"] = Variant(0);
             // Repeats the set-up of the `SpawnReinforcements` row so that this one does not lean
             // on it. The crate's id is then listed twice, but both entries name the same place.
             map->Rooms[1].SpawnPointIds.push_back(static_cast<std::int32_t>(crate.id.value));
             map->HighestSpawnPriority = 0;
             // Kept in the table: the Simulator's teardown still composes the unit's definition.
             ActorDefinition& grunt = Define<ActorDefinition>("grunt");
             grunt.HitPoints = 5;
             grunt.CollisionBox = {-30.0f, -100.0f, 60.0f, 100.0f};
         },
         [&] {
             // Stops the check before `back()`, which must not be called on an empty queue; the
             // next line likewise guards the static cast to `Actor`.
             ASSERT_FALSE(world.pendingAddQueue.empty());
             ASSERT_TRUE(world.pendingAddQueue.back()->IsActor());
             const auto& grunt = static_cast<const Actor&>(*world.pendingAddQueue.back());
             EXPECT_EQ(grunt.GetDefinition().Name, "grunt");
             // The action's second name is the marker "landing", but the tile is the crate's: the
             // spawn point decides where the unit appears.
             EXPECT_EQ(grunt.GetTilePosition(), crate.GetTilePosition()) << "it arrives at the spawn point";
         }},
        {Make(EventType::SpawnObject, "crate", "landing", "sparks", 0.5f),
         {},
         [&] {
             gameObjectEffect(GameObjectEffectType::SpawnObject);
             EXPECT_EQ(Pending<SequenceGameObjectEffect>("gameObjectEffect")->objectName, "crate");
         }},
        {Make(EventType::SpawnEffect, "sparks", "landing"),
         {},
         [&] { gameObjectEffect(GameObjectEffectType::SpawnEffect); }},
        {Make(EventType::SpawnChildObjects, "boss"),
         {},
         [&] {
             // Children are spawned by a step on the unit, with its own class and key, not by the
             // object effect step of the neighbouring kinds.
             auto* step = Pending<SequenceActorEffect>("actorEffect");
             ASSERT_NE(step, nullptr);
             EXPECT_TRUE(step->spawnChildren);
         }},
        {Make(EventType::RemoveObject, "boss", "sparks"),
         {},
         [&] {
             gameObjectEffect(GameObjectEffectType::RemoveObject);
             // The name "boss" has been resolved to the unit's id by the time the step is posted.
             EXPECT_EQ(Pending<SequenceGameObjectEffect>("gameObjectEffect")->target, enemy.id);
         }},
        {Make(EventType::KillAll), [&] { pirate = &AddUnit(8, 1, "pirates"); },
         [&] {
             // The pirate joins only in this row's `before`, so none of the earlier rows can
             // affect it or be affected by it.
             EXPECT_EQ(pirate->destroyState, 2);
             EXPECT_EQ(enemy.destroyState, 0);
         }},
        {Make(EventType::Activate, "crate_a", "", "", 0.0f, 1),
         {},
         [&] {
             gameObjectEffect(GameObjectEffectType::ActivateObject);
             // Follows the action's integer: 1 here sets `noCamera`, while the `Disable` row
             // leaves the integer at 0 and expects it unset.
             EXPECT_TRUE(Pending<SequenceGameObjectEffect>("gameObjectEffect")->noCamera);
         }},
        {Make(EventType::ActivateTurrets), [&] { world.turretState = TurretState::State1; },
         [&] {
             EXPECT_TRUE(BannerShown("banner_turrets_activated"));
             // `before` puts the state at `State1`, so reaching `State2` is the work of this
             // action and not a leftover.
             EXPECT_EQ(world.turretState, TurretState::State2);
         }},
        {Make(EventType::DisableAction, "boss", "shoot"),
         {},
         [&] { EXPECT_EQ(enemy.disabledActionNames.count(mapped_const_string_ref::Intern("shoot")), 1u); }},
        {Make(EventType::EnableAction, "boss", "shoot"),
         [&] { enemy.disabledActionNames.insert(mapped_const_string_ref::Intern("shoot")); },
         [&] { EXPECT_TRUE(enemy.disabledActionNames.empty()); }},
        {Make(EventType::SetCooldown, "boss", "shoot", "", 0.0f, 3), {}, [&] { EXPECT_EQ(enemy.cooldowns[7], 3); }},
        // The boss has no faction: no hostile to land near, no step.
        {Make(EventType::Teleport, "boss", "blink"),
         [&] { Define<ActionDefinition>("blink").Class = mapped_const_string_ref::Intern("Teleport"); },
         [&] {
             EXPECT_EQ(Pending<SequenceTeleport>("teleport"), nullptr);
             EXPECT_FALSE(enemy.teleporting);
         }},
        {Make(EventType::CompleteObjective, "flip_switch"), {}, [] {}},
        {Make(EventType::SetCustomData, "boss", "mood", "grumpy"),
         {},
         [&] { EXPECT_EQ(enemy.properties["mood"].ToString(), "grumpy"); }},
        {Make(EventType::SetAlarmLevel, "second"), {}, [&] { EXPECT_EQ(world.alarmTierIndex, 1); }},
        {Make(EventType::SetAlarmTimer, "", "", "", 0.0f, 4), {}, [&] { EXPECT_EQ(world.alarmCountdown, 4); }},
        {Make(EventType::ChangeAlarmTimer, "", "", "", 0.0f, 2), [&] { world.alarmCountdown = 3; },
         [&] {
             // 3 + 2 = 5. `before` sets the 3 because the `SetAlarmTimer` row has left the
             // countdown at 4.
             EXPECT_EQ(world.alarmCountdown, 5);
             EXPECT_TRUE(BannerShown("banner_alarm_time_increase"));
         }},
        {Make(EventType::UnlockAll),
         [&] {
             GameObject& door = Place("door", "hatch", 8);
             // With both flags off the door is an object "UnlockAll" has something to do for. It
             // is placed only in this row, so the rows above run without it.
             door.interaction.Active = false;
             door.interaction.Enabled = false;
         },
         [&] { gameObjectEffect(GameObjectEffectType::Unlock); }},
        {Make(EventType::AimAtClosest, "boss"), {}, [] {}},
        {Make(EventType::Disable, "crate_a", "", "", 0.3f),
         {},
         [&] {
             // `Disable` and `DisableObject` are separate kinds with separate effect types,
             // although both rows name the same crate.
             gameObjectEffect(GameObjectEffectType::Disable);
             EXPECT_FALSE(Pending<SequenceGameObjectEffect>("gameObjectEffect")->noCamera);
         }},
        {Make(EventType::Wait, "", "", "", 2.0f),
         {},
         [&] {
             auto* step = Pending<SequenceWait>("wait");
             ASSERT_NE(step, nullptr);
             // Still the full 2 seconds, because the loop's frame passes no time.
             EXPECT_EQ(step->timeLeft, 2.0f);
         }},
        {Make(EventType::ResetFoW),
         [&] {
             // Makes room 1 cover the whole map of 10 by 2 tiles, so the tile (2, 1) read by the
             // check lies inside it.
             map->Rooms[1].Cells = {0, 0, 10, 2};
         },
         [&] { EXPECT_EQ(map->GetActiveLayer().CellAt(2, 1) & cell::kRevealed, 0u); }},
        {Make(EventType::DisableObject, "crate_a"), {}, [&] { gameObjectEffect(GameObjectEffectType::DisableObject); }},
        {Make(EventType::SpawnInlineEffect, "sparks", "landing", "", 0.25f),
         {},
         [&] {
             // The delay is 0.25 and the frame passes 0 seconds, so the effect is still waiting
             // and its name and resolved position can be read.
             ASSERT_EQ(Events().delayedEffects.size(), 1u);
             EXPECT_EQ(Events().delayedEffects[0].effectName, "sparks");
             EXPECT_EQ(Events().delayedEffects[0].position, fpVector2(500.0f, 300.0f));
         }},
    };
    // The kinds run from 0 to 33. A kind added to the enumeration needs a row at its number and a
    // new count here.
    ASSERT_EQ(std::size(cases), 34u);
    for (const Case& c : cases) {
        SCOPED_TRACE(WordOf(c.action.type));
        // `c` refers into the array, so the pointer difference is the row's index: `SetCooldown`,
        // number 20, has to be the 21st row. A missing or swapped row stops the test here instead
        // of checking the wrong kind.
        ASSERT_EQ(ToNumber(c.action.type), &c - cases);
        if (c.before)
            c.before();
        Events().RunActions({c.action});
        // No time passes: queued "event" steps get their turn, while waits and delays stay as they
        // were posted.
        Frame(0.0f);
        c.check();
        // A step left over would stand in front of the next row's "event" step and keep it from
        // running, and `Pending` could find it in place of the new one.
        world.sequenceQueue.clear();
        standIns->menus.banners.clear();
    }
}

// A queued banner behind a wait shows once the wait has run out; marked "Instant" it shows before
// the wait starts.
TEST_F(EventActionSimulatorTest, QueuedActionsWaitForTheStepsBeforeThemInstantOnesDoNot)
{
    for (const bool instant : {false, true}) {
        SCOPED_TRACE(instant ? "instant" : "queued");
        world.sequenceQueue.clear();
        standIns->menus.banners.clear();
        // "Wait" posts its own step from `RunActions`. The banner lands behind it as an "event"
        // step when queued; marked instant it runs within this call and leaves only the wait on
        // the queue.
        Events().RunActions({Make(EventType::Wait, "", "", "", 1.0f),
                             Make(EventType::ShowBanner, "banner_boss", "", "", 0.0f, 0, instant)});
        EXPECT_EQ(BannerShown("banner_boss"), instant);
        // Takes the wait from 1.0 to 0.5, so the queued banner is still hidden.
        Frame(0.5f);
        EXPECT_EQ(BannerShown("banner_boss"), instant);
        Frame(0.6f); // the wait runs out in the sequence's pass
        Frame(0.0f); // the event step is first now
        EXPECT_TRUE(BannerShown("banner_boss"));
        EXPECT_TRUE(PendingKeys().empty());
    }
}

// An event step's action that posts a step puts it behind the queue; the loop stops there, so an
// event step behind that one waits for it.
TEST_F(EventActionSimulatorTest, AnEventStepStopsAtTheNextStepOfAnotherKey)
{
    // The two timer values differ, so `alarmCountdown` tells which of the two event steps has run.
    Events().RunActions({Make(EventType::SetAlarmTimer, "", "", "", 0.0f, 2), Make(EventType::Wait, "", "", "", 1.0f),
                         Make(EventType::SetAlarmTimer, "", "", "", 0.0f, 6)});
    EXPECT_EQ(PendingKeys(), (std::vector<std::string>{"event", "wait", "event"}));
    // Runs the first event step and stops at the wait. Had the loop gone on past it, the countdown
    // would read 6 here.
    Frame(0.0f);
    EXPECT_EQ(world.alarmCountdown, 2);
    EXPECT_EQ(PendingKeys(), (std::vector<std::string>{"wait", "event"}));
    // The event member runs before the sequence does, so in this frame it still meets the wait;
    // 1.5 seconds then use up the wait's 1.0, and the zero frame that follows runs the last step.
    Frame(1.5f);
    Frame(0.0f);
    EXPECT_EQ(world.alarmCountdown, 6);
}

// With the flag on or off the queue holds a single "alarm" step before any frame has run: the kind
// is never wrapped in an "event" step.
TEST_F(EventActionSimulatorTest, TriggerAlarmIgnoresInstantAndPostsTheAlarmAtOnce)
{
    for (const bool instant : {false, true}) {
        world.sequenceQueue.clear();
        Events().RunActions({Make(EventType::TriggerAlarm, "", "", "", 0.0f, 0, instant)});
        EXPECT_EQ(PendingKeys(), std::vector<std::string>{"alarm"});
    }
}

// Only a rise shows the banner; the timer never goes below 0.
TEST_F(EventActionSimulatorTest, ChangeAlarmTimerShowsABannerOnlyForARiseAndStopsAtZero)
{
    struct Case
    {
        std::int32_t start;
        std::int32_t change;
        std::int32_t expected;
        bool banner;
    };
    // 3 - 5 would be -2 and is held at 0. A timer already at -1 also ends at 0, and that counts as
    // no rise: the banner depends on the change being above 0, as the row with a change of 0 shows
    // too.
    const Case cases[] = {{3, 2, 5, true}, {3, -1, 2, false}, {3, -5, 0, false}, {3, 0, 3, false}, {-1, -1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.change));
        // Otherwise the first row's banner would still be shown when the rows that expect none are
        // checked.
        standIns->menus.banners.clear();
        world.alarmCountdown = c.start;
        // Marked instant, so the timer and the banner can be checked without running a frame.
        Events().RunActions({Make(EventType::ChangeAlarmTimer, "", "", "", 0.0f, c.change, true)});
        EXPECT_EQ(world.alarmCountdown, c.expected);
        EXPECT_EQ(BannerShown("banner_alarm_time_increase"), c.banner);
    }
}

TEST_F(EventActionSimulatorTest, KillAllSparesThePlayersUnitsAndUnitsWithoutAFaction)
{
    // One unit of the player's faction, one without a faction and two of different other factions,
    // so the test does not depend on one particular enemy faction.
    Actor& crew = AddUnit(1, 1, "crew");
    Actor& loner = AddUnit(2, 1, "");
    Actor& pirate = AddUnit(5, 1, "pirates");
    Actor& guard = AddUnit(7, 1, "guards");
    Events().RunActions({Make(EventType::KillAll, "", "", "", 0.0f, 0, true)});
    EXPECT_EQ(crew.destroyState, 0);
    EXPECT_EQ(loner.destroyState, 0);
    // Removed, not killed: the destroy request carries the immediate flag.
    EXPECT_EQ(pirate.destroyState, 2);
    EXPECT_EQ(guard.destroyState, 2);
    // The doomed carry both event-kill marks; the spared none.
    for (const Actor* unit : {&pirate, &guard}) {
        EXPECT_TRUE(unit->killedByEvent);
        EXPECT_TRUE(unit->removedByEvent);
    }
    for (const Actor* unit : {&crew, &loner}) {
        EXPECT_FALSE(unit->killedByEvent);
        EXPECT_FALSE(unit->removedByEvent);
    }
}

// "Teleport" first lets the unit learn its targets (the hostile it lands near is one of them); an
// action name the table lacks is skipped.
TEST_F(EventActionSimulatorTest, TeleportRefreshesTheUnitsKnownTargetsFirst)
{
    Actor& crew = AddUnit(1, 1, "crew");
    // It sees the whole deck; kept to the end of the process, as the unit's definition is.
    if (TableOf<AIDefinition>().Find("blinker_ai") == nullptr)
        Define<AIDefinition>("blinker_ai").MaxTargetRange = 1500.0f;
    // The action finds the unit by the definition's name "blinker"; the AI definition gives it the
    // sight range it needs to notice the crew member seven tiles away.
    Actor& pirate = AddUnit(8, 1, "pirates", [](ActorDefinition& d) {
        d.Name = mapped_const_string_ref::Intern("blinker");
        d.AI = mapped_const_string_ref::Intern("blinker_ai");
    });
    // No frame follows: the targets are refreshed within `RunActions`, although the action is not
    // marked instant.
    Events().RunActions({Make(EventType::Teleport, "blinker", "missing")});
    EXPECT_EQ(pirate.knownTargets.count(static_cast<std::int32_t>(crew.id.value)), 1u);
    // The refresh has happened, but the unknown action name ends the work before a step is posted
    // or the unit is marked as teleporting.
    EXPECT_TRUE(PendingKeys().empty());
    EXPECT_FALSE(pirate.teleporting);
}

// A missing unit, object or marker makes only that action do nothing; kinds outside the table
// are skipped.
TEST_F(EventActionSimulatorTest, ActionsNamingNothingDoNothingAndTheListGoesOn)
{
    EventAction unknown = Make(EventType::EndGame);
    // 34 is the first number past the last kind, 33. The action starts out as `EndGame`, so
    // `endGame` staying false shows that the changed type was used.
    unknown.type = static_cast<EventType>(34);
    // The names of the queued kinds listed here are looked up while the list runs, so a miss posts
    // nothing. `SetCustomData` is marked instant because it would otherwise leave an "event" step
    // on the queue.
    Events().RunActions({Make(EventType::SpawnObject, "crate", "nowhere"), Make(EventType::Activate, "nobody"),
                         Make(EventType::SpawnChildObjects, "nobody"),
                         Make(EventType::SpawnInlineEffect, "sparks", "nowhere"),
                         Make(EventType::SetCustomData, "nobody", "mood", "x", 0.0f, 0, true), unknown,
                         Make(EventType::SetAlarmTimer, "", "", "", 0.0f, 9, true)});
    EXPECT_TRUE(PendingKeys().empty());
    EXPECT_TRUE(Events().delayedEffects.empty());
    EXPECT_FALSE(session.endGame);
    // Set by the last action of the list, so it proves that none of the misses before it ended the
    // run.
    EXPECT_EQ(world.alarmCountdown, 9);
}

// "DisableObject" marked "Instant" switches the object off at once, posting nothing.
TEST_F(EventActionSimulatorTest, InstantDisableObjectSwitchesTheObjectOffAtOnce)
{
    GameObject& crate = Place("crate", "crate_a", 3);
    // The object has to start enabled, or the check after the action would show nothing.
    ASSERT_TRUE(crate.interaction.Enabled);
    Events().RunActions({Make(EventType::DisableObject, "crate_a", "", "", 0.0f, 0, true)});
    EXPECT_FALSE(crate.interaction.Enabled);
    EXPECT_TRUE(PendingKeys().empty());
}

// A delay of 0 spawns at the next update, also the combat member's one with no frame time; the
// others count down and leave in order.
TEST_F(EventActionSimulatorTest, DelayedEffectsSpawnWhenTheirDelayRunsOut)
{
    Marker("landing", {500.0f, 300.0f});
    Marker("far", {900.0f, 300.0f});
    // Counts the effects in the registry, which is how the test sees that a delayed one has really
    // been spawned.
    const auto effects = [this] { return world.registry.View(EntityType::Effect).size(); };
    // The delays 0, 0.5 and 0.2 are deliberately out of order: the entries are kept in the order
    // of the list, not sorted by time.
    Events().RunActions({Make(EventType::SpawnInlineEffect, "sparks", "landing", "", 0.0f),
                         Make(EventType::SpawnInlineEffect, "sparks", "far", "", 0.5f),
                         Make(EventType::SpawnInlineEffect, "sparks", "landing", "", 0.2f)});
    ASSERT_EQ(Events().delayedEffects.size(), 3u);
    Events().Update(FrameTime{});
    EXPECT_EQ(effects(), 1u);
    ASSERT_EQ(Events().delayedEffects.size(), 2u);
    // Only the due entry has left; the others moved up without changing places, so "far" with its
    // 0.5 is now first.
    EXPECT_EQ(Events().delayedEffects[0].position, fpVector2(900.0f, 300.0f));
    FrameTime frame;
    frame.dt = 0.3f;
    // 0.5 - 0.3 leaves 0.2, while 0.2 - 0.3 is below 0. The entry at the back spawns and leaves
    // while the one in front of it stays.
    Events().Update(frame);
    EXPECT_EQ(effects(), 2u);
    ASSERT_EQ(Events().delayedEffects.size(), 1u);
    // Compared with a tolerance, as 0.5 - 0.3 is not exactly 0.2 in floating point.
    EXPECT_FLOAT_EQ(Events().delayedEffects[0].delay, 0.2f);
    Events().Update(frame);
    EXPECT_EQ(effects(), 3u);
    EXPECT_TRUE(Events().delayedEffects.empty());
}

// The first point of that name: rectangles and other names are passed over.
TEST_F(EventActionSimulatorTest, FindMarkerTakesTheFirstPointOfThatName)
{
    EXPECT_EQ(Events().FindMarker("landing"), nullptr);
    // Spawned before any point of that name, so a search that went by name alone would return the
    // rectangle.
    simulator.GetEntitySimulator().SpawnRectangleShape(SourceKey{}, {0.0f, 0.0f}, {10.0f, 10.0f})->name = "landing";
    simulator.GetEntitySimulator().ProcessPendingEntities();
    Marker("elsewhere", {1.0f, 1.0f});
    ShapeObject& first = Marker("landing", {2.0f, 2.0f});
    Marker("landing", {3.0f, 3.0f});
    // Compares addresses: the later point at (3, 3) has the same name and must not be the one
    // returned.
    EXPECT_EQ(Events().FindMarker("landing"), &first);
}

} // namespace event_action_simulator_test
} // namespace qrn::test
