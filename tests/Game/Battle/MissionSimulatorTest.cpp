// Mission objectives: activation by group, counting, clearing and completing through the
// "objective" steps, the set-up checks, quests and the debug command.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/EncounterSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/MissionSimulator.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"
#include "Game/Definitions/Mission/PointerDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Generation/PopulationContext.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Physics/FrameTime.h"
#include "Game/World/Actor.h"
#include "Game/World/Door.h"
#include "Game/World/GameObject.h"
#include "Game/World/TileMap.h"
#include "tests/Game/Battle/QuietUserInterface.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"
#include "tests/Game/Battle/TacticsTestSupport.h"

namespace qrn::test {
namespace mission_simulator_test {

// Objectives move in two halves. The mission simulator changes a record's state and queues an
// "objective" step, and the sequence simulator plays that step, at whose end the record completes.
// A test therefore defines, adds and places first, then calls Start, sends its events, and lets
// Frame or Settle play the queue.
class MissionSimulatorTest : public TacticsPartsTest
{
protected:
    explicit MissionSimulatorTest(IUserInterface* userInterface = nullptr) : TacticsPartsTest(userInterface)
    {
        AddMap({"1111111111", "1111111111"});
        // Tests hold references to the records they add.
        world.objectives.reserve(16);
    }
    ~MissionSimulatorTest() override
    {
        // Steps left in the queue go before the definitions of the objectives they belong to.
        world.sequenceQueue.clear();
        ClearTable<MissionObjectiveDefinition>();
        ClearTable<GameObjectDefinition>();
    }

    MissionSimulator& Missions() { return simulator.GetMissionSimulator(); }

    // An empty target means that none is named. Loops call this again with the same name for each
    // case; fields beyond these three are set through the returned reference.
    static MissionObjectiveDefinition& Objective(const std::string& name, ObjectiveType type, int count,
                                                 const char* target = "")
    {
        MissionObjectiveDefinition& definition = Define<MissionObjectiveDefinition>(name);
        definition.Type = type;
        definition.Count = count;
        definition.Target = mapped_const_string_ref::Intern(target);
        return definition;
    }

    // A record as the encounter set-up makes it.
    static ObjectiveState Record(const std::string& name, std::uint32_t id, std::int32_t group = 0)
    {
        // The definition must exist already, since the result of Find is dereferenced at once.
        // Count and Hidden are copied, so a test has to change them on the definition before it
        // makes the record.
        const MissionObjectiveDefinition& definition = *MissionObjectiveDefinition::Find(name.c_str());
        ObjectiveState record;
        record.Name = definition.Name;
        record.Id = id;
        record.Group = group;
        record.Count = definition.Count;
        record.Hidden = definition.Hidden;
        return record;
    }

    // The reference stays good while records are added, up to the 16 reserved, but ends when a
    // test clears the list.
    ObjectiveState& Add(const std::string& name, std::uint32_t id, std::int32_t group = 0)
    {
        return world.objectives.emplace_back(Record(name, id, group));
    }

    // An object on the cell placed for the objective of that id.
    GameObject& Place(const std::string& kind, int x, std::uint32_t objectiveId)
    {
        // Only an unknown kind gets this plain definition. A test that needs something else, such
        // as a door, defines the kind itself before placing it.
        if (TableOf<GameObjectDefinition>().Find(kind.c_str()) == nullptr) {
            GameObjectDefinition& definition = Define<GameObjectDefinition>(kind);
            definition.HitPoints = 10;
            definition.CollisionBox = {-50.0f, -30.0f, 100.0f, 30.0f};
        }
        const fpVector2 foot{(static_cast<float>(x) + 0.5f) * kTileWidthUnits, 2.0f * kTileHeightUnits};
        GameObject* object = simulator.GetEntitySimulator().SpawnGameObject(foot, kind, false);
        // The id ties the object to its record: a "kill" or "collect" record takes as targets the
        // objects that carry its own id. Zero ties it to no record.
        object->spawnValue = static_cast<std::int32_t>(objectiveId);
        return *object;
    }

    // StartObjectives gathers the targets and BeginMission activates the records. Everything a
    // record should find must be placed before this call.
    void Start()
    {
        Missions().StartObjectives();
        Missions().BeginMission();
    }

    // One battle frame of the two members that move objectives along.
    void Frame(float dt = 0.25f)
    {
        FrameTime frame;
        frame.dt = dt;
        // The mission simulator goes first, so a step it queues in this frame already gets its
        // first update from the sequence simulator below.
        Missions().Update(frame);
        simulator.GetSequenceSimulator().Update(dt);
    }
    // Forty frames of 0.25 seconds make 10 seconds, enough for several announcements of 1.75
    // seconds one after another.
    void Settle()
    {
        for (int i = 0; i < 40; ++i)
            Frame();
    }

    // Objective clearings announced: each plays the "objective_complete" sound.
    std::int32_t Announced() const
    {
        // The requests pile up in the session, so this counts every clearing since the list was
        // last emptied.
        return static_cast<std::int32_t>(
            std::count_if(session.soundRequests.begin(), session.soundRequests.end(),
                          [](const SoundRequest& request) { return request.cue == "objective_complete"; }));
    }
};

TEST_F(MissionSimulatorTest, KillCountsOnlyThePlacedTargetsAndCompletesAfterTheAnnouncement)
{
    Objective("defeat", ObjectiveType::Kill, 3, "crate");
    ObjectiveState& record = Add("defeat", 7);
    GameObject& first = Place("crate", 2, 7);
    GameObject& second = Place("crate", 5, 7);
    // This crate carries the id 99, so it is no target of record 7. The count of 3 asked for is
    // cut to the 2 that were placed for the record.
    Place("crate", 8, 99);
    Start();
    EXPECT_EQ(record.State, ObjectiveStatus::Active);
    EXPECT_EQ(record.Count, 2) << "three asked, two placed";
    ASSERT_EQ(record.Targets.size(), 2u);

    Missions().OnObjectiveEvent(ObjectiveType::Kill, first.id, Entity::ID());
    EXPECT_EQ(record.Progress, 1);
    EXPECT_EQ(record.State, ObjectiveStatus::Active);
    Missions().OnObjectiveEvent(ObjectiveType::KillAny, second.id, Entity::ID());
    EXPECT_EQ(record.Progress, 1) << "another type does not count";
    Missions().OnObjectiveEvent(ObjectiveType::Kill, second.id, Entity::ID());
    EXPECT_EQ(record.State, ObjectiveStatus::GoalReached);
    // Clearing has noted a place in the world, which gives the step below somewhere to send the
    // camera.
    EXPECT_TRUE(std::isfinite(record.PositionX));

    ASSERT_EQ(PendingKeys(), std::vector<std::string>{"objective"});
    // The cast holds because the assertion above has shown that the only pending step is an
    // "objective" one.
    const auto& step = static_cast<SequenceObjective&>(*world.sequenceQueue.back());
    EXPECT_TRUE(step.announce);
    EXPECT_FLOAT_EQ(step.timer, 1.75f);
    EXPECT_FALSE(step.noCamera);
    EXPECT_FLOAT_EQ(step.camera.duration, 0.5f);

    EXPECT_EQ(Announced(), 0);
    // One frame takes 0.25 of the 1.75 seconds. The sound comes at the start of the announcement,
    // while the record waits for its end.
    Frame();
    EXPECT_EQ(Announced(), 1);
    EXPECT_EQ(record.State, ObjectiveStatus::GoalReached) << "completes once the announcement ran out";
    Settle();
    EXPECT_EQ(record.State, ObjectiveStatus::Reported);
    EXPECT_TRUE(PendingKeys().empty());
    EXPECT_EQ(Announced(), 1);
}

// What the mission code asks of the status panel, in order.
class MissionObjectiveUi : public QuietUserInterface
{
public:
    void FinishObjective(const std::string& objective) override { calls.push_back("finish " + objective); }
    void FinishAllObjectives() override { calls.push_back("finish all"); }
    void SpawnObjectiveEffect(const std::string& effect, const std::string& objective) override
    {
        calls.push_back("effect " + effect + " " + objective);
    }
    // The calls are kept as text in the order they came, so a test can compare the whole list and
    // also notices a call too many.
    std::vector<std::string> calls;
};

// Made before the battle parts, which keep a pointer to it.
struct MissionObjectiveUiHolder
{
    MissionObjectiveUi objectiveUi;
};

// Bases are built in the order listed, so objectiveUi is ready before MissionSimulatorTest
// receives its address, and it is destroyed after it. With the two swapped, the battle parts would
// hold a pointer to an object not yet built.
class MissionObjectiveUiTest : protected MissionObjectiveUiHolder, public MissionSimulatorTest
{
protected:
    MissionObjectiveUiTest() : MissionSimulatorTest(&objectiveUi) {}
};

TEST_F(MissionObjectiveUiTest, AClearedObjectivePlaysItsEffectAndFinishesItsLineAndHiddenOnesStayQuiet)
{
    Objective("defeat", ObjectiveType::Kill, 1, "crate");
    // Hidden must be set before Add below, because the record takes its own copy of it.
    Objective("secret", ObjectiveType::Kill, 1, "barrel").Hidden = true;
    Add("defeat", 7);
    Add("secret", 8);
    GameObject& crate = Place("crate", 2, 7);
    GameObject& barrel = Place("barrel", 5, 8);
    Start();
    Missions().OnObjectiveEvent(ObjectiveType::Kill, crate.id, Entity::ID());
    Missions().OnObjectiveEvent(ObjectiveType::Kill, barrel.id, Entity::ID());
    Frame();
    // The effect is started before the line is finished. Nothing is asked for the hidden
    // objective, although it was cleared in the same frame.
    EXPECT_EQ(objectiveUi.calls, (std::vector<std::string>{"effect objective_cleared defeat", "finish defeat"}));
    EXPECT_EQ(Announced(), 1) << "the hidden one is silent";
    Settle();
    // The line is finished twice: once as the announcement starts and again when the record
    // completes.
    EXPECT_EQ(objectiveUi.calls,
              (std::vector<std::string>{"effect objective_cleared defeat", "finish defeat", "finish defeat"}));
}

TEST_F(MissionObjectiveUiTest, LeavingTheEncounterFinishesEveryLine)
{
    simulator.GetEncounterSimulator().LeaveEncounter(false);
    EXPECT_TRUE(objectiveUi.calls.empty()) << "no encounter, nothing to leave";
    // An encounter without any content is enough; what counts is that one is set.
    world.encounter = std::make_shared<EncounterDefinition>();
    simulator.GetEncounterSimulator().LeaveEncounter(false);
    EXPECT_EQ(objectiveUi.calls, std::vector<std::string>{"finish all"});
}

TEST_F(MissionSimulatorTest, ObjectivesWithoutTargetsClearAtOnceOnlyWhenACountWasAsked)
{
    struct Case
    {
        const char* name;
        ObjectiveType type;
        int count;
        ObjectiveStatus expected;
    };
    // Without targets the count drops to 0 in every case. A record that asked for a number then
    // has nothing left to do and clears, while one that asked for 0 stays open.
    const Case cases[] = {
        {"kill_any with a count and no eligible unit", ObjectiveType::KillAny, 5, ObjectiveStatus::GoalReached},
        {"kill_any without a count", ObjectiveType::KillAny, 0, ObjectiveStatus::Active},
        {"activate with a count and nothing to use", ObjectiveType::Activate, 2, ObjectiveStatus::GoalReached},
        {"collect_any without a count", ObjectiveType::CollectAny, 0, ObjectiveStatus::Active},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record and the step of the previous case must go, or they would take part in this
        // one. The reference below is taken anew in each pass.
        world.objectives.clear();
        world.sequenceQueue.clear();
        Objective("goal", c.type, c.count, "nothing_here");
        ObjectiveState& record = Add("goal", 1);
        Start();
        EXPECT_EQ(record.State, c.expected);
        EXPECT_EQ(record.Count, 0);
    }
}

TEST_F(MissionSimulatorTest, WaitClearsAtTheSecondTurnEndOnlyOnceRoundsAreCounted)
{
    Objective("hold", ObjectiveType::Wait, 2);
    ObjectiveState& record = Add("hold", 1);
    Start();
    // With the counter at 0 a turn end is passed over. So of the three calls only the last two
    // count, and the record reaches its 2 on the third.
    world.roundCounter = 0;
    Missions().OnPlayerTurnEnd();
    EXPECT_EQ(record.Progress, 0) << "before the first round nothing counts";
    world.roundCounter = 1;
    Missions().OnPlayerTurnEnd();
    EXPECT_EQ(record.State, ObjectiveStatus::Active);
    Missions().OnPlayerTurnEnd();
    EXPECT_EQ(record.State, ObjectiveStatus::GoalReached);
}

TEST_F(MissionSimulatorTest, GroupsStartInTurnAndAGroupRecordCountsItsClearedMembers)
{
    Objective("step", ObjectiveType::Script, 0, "done");
    Objective("all_steps", ObjectiveType::Group, 0);
    Objective("later", ObjectiveType::Script, 0, "later");
    // Three records share one definition and differ by id only, so a single script text matches
    // all of them.
    ObjectiveState& a = Add("step", 1, 0);
    Add("step", 2, 0);
    Add("step", 3, 0);
    ObjectiveState& group = Add("all_steps", 4, 0);
    ObjectiveState& later = Add("later", 5, 1);
    Start();
    EXPECT_EQ(group.State, ObjectiveStatus::Active);
    // The count is taken from the other records of the same group: ids 1 to 3. The group record
    // does not count itself, nor the one in group 1.
    EXPECT_EQ(group.Count, 3);
    EXPECT_EQ(later.State, ObjectiveStatus::Created) << "the next group waits";

    // One script text clears the three steps; the group counts them when they complete.
    Missions().CompleteScriptObjective("done");
    EXPECT_EQ(a.State, ObjectiveStatus::GoalReached);
    // Clearing a member is not enough. The group counts a member when its step has played and the
    // record is complete.
    EXPECT_EQ(group.State, ObjectiveStatus::Active);
    // Four announcements of 1.75 seconds, three steps and then the group, would take 7 seconds one
    // after another, which fits into the 10 seconds played here.
    Settle();
    EXPECT_EQ(group.Progress, 3);
    EXPECT_EQ(group.State, ObjectiveStatus::Reported);
    EXPECT_EQ(later.State, ObjectiveStatus::Active) << "started once nothing of the list was active";
}

TEST_F(MissionSimulatorTest, ProgressEventsRunByTheirCount)
{
    MissionObjectiveDefinition& definition = Objective("use", ObjectiveType::Activate, 3, "lever");
    const EventAction every = CueAction("progress");
    const EventAction second = CueAction("second");
    // The entry with -1 runs on every count and the entry with 2 only when the progress reaches 2.
    // Three levers thus give: progress; progress and second; progress.
    definition.OnProgress = {{-1, {every}}, {2, {second}}};
    ObjectiveState& record = Add("use", 1);
    // The levers carry no objective id. An "activate" record finds its targets by their kind,
    // unlike "kill", which goes by the id.
    std::vector<GameObject*> levers = {&Place("lever", 1, 0), &Place("lever", 3, 0), &Place("lever", 5, 0)};
    Start();
    ASSERT_EQ(record.Count, 3);
    for (GameObject* lever : levers)
        Missions().OnObjectiveEvent(ObjectiveType::Activate, lever->id, Entity::ID());
    EXPECT_EQ(Cues(), (std::vector<std::string>{"progress", "progress", "second", "progress"}));
    EXPECT_EQ(record.State, ObjectiveStatus::GoalReached) << "the clearing event runs the -1 entry too";
}

TEST_F(MissionSimulatorTest, HiddenAndRoamingClearingsAreSilentAndStillComplete)
{
    struct Case
    {
        const char* name;
        bool hidden;
        bool reveal;
        GameState mode;
        bool announced;
    };
    const Case cases[] = {
        {"hidden", true, false, GameState::Tactics, false},
        {"hidden but revealed when it starts", true, true, GameState::Tactics, true},
        {"cleared while roaming", false, false, GameState::Roaming, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.objectives.clear();
        world.sequenceQueue.clear();
        // The sounds of earlier cases must go, since Announced counts everything still in the
        // list.
        session.soundRequests.clear();
        session.gameState = c.mode;
        MissionObjectiveDefinition& definition = Objective("secret", ObjectiveType::Script, 0, "found");
        definition.Hidden = c.hidden;
        definition.Reveal = c.reveal;
        definition.OnComplete = {CueAction("secret_found")};
        ObjectiveState& record = Add("secret", 1);
        Start();
        // Reveal lifts the hiding as the objective starts, so from then on the record is treated
        // as an open one and is announced.
        EXPECT_EQ(record.Hidden, c.hidden && !c.reveal);
        Missions().CompleteScriptObjective("found");
        const auto& step = static_cast<SequenceObjective&>(*world.sequenceQueue.back());
        EXPECT_EQ(step.announce, c.announced);
        EXPECT_EQ(step.timer > 0.0f, c.announced);
        // A hundredth of a second is far less than an announcement takes, so a record that is
        // complete after it had no waiting time at all.
        Frame(0.01f);
        if (!c.announced) {
            EXPECT_EQ(record.State, ObjectiveStatus::Reported) << "a silent step ends in its first update";
        }
        Settle();
        EXPECT_EQ(record.State, ObjectiveStatus::Reported);
        EXPECT_EQ(Announced(), c.announced ? 1 : 0);
        // The completion actions run once in every case: silence concerns the sound and the panel,
        // not the outcome.
        EXPECT_EQ(Count(Cues(), "secret_found"), 1);
        EXPECT_TRUE(Missions().panel.empty()) << "complete records leave the panel";
    }
}

TEST_F(MissionSimulatorTest, AnAnnouncementWithoutAPointLeavesTheCameraAlone)
{
    MissionObjectiveDefinition& skip = Objective("skip", ObjectiveType::Kill, 1, "crate");
    // There are two ways to end up without a camera move. This objective has a target with a place
    // but forbids the focus, while the script one below has no object to point at.
    skip.SkipCameraFocus = true;
    Objective("script", ObjectiveType::Script, 0, "node");
    Add("skip", 1);
    Add("script", 2);
    GameObject& crate = Place("crate", 2, 1);
    Start();
    Missions().OnObjectiveEvent(ObjectiveType::Kill, crate.id, Entity::ID());
    Missions().CompleteScriptObjective("node");
    // Each clearing queues a step of its own, so the loop below checks one of each kind.
    ASSERT_EQ(world.sequenceQueue.size(), 2u);
    for (const auto& step : world.sequenceQueue) {
        const auto& objective = static_cast<const SequenceObjective&>(*step);
        EXPECT_TRUE(objective.announce);
        EXPECT_TRUE(objective.noCamera);
    }
}

TEST_F(MissionSimulatorTest, ThePanelShowsProgressOrWhatIsLeft)
{
    MissionObjectiveDefinition& plain = Objective("plain", ObjectiveType::Kill, 2, "crate");
    plain.Description = mapped_const_string_ref::Intern("objective_plain");
    MissionObjectiveDefinition& countdown = Objective("countdown", ObjectiveType::Kill, 2, "barrel");
    // With Countdown the panel shows what is left instead of progress and goal: after one of two
    // barrels it reads 1 and 0, while the plain line reads 1 and 2.
    countdown.MissionItem.Countdown = true;
    Add("plain", 1);
    Add("countdown", 2);
    GameObject& crate = Place("crate", 1, 1);
    Place("crate", 2, 1);
    GameObject& barrel = Place("barrel", 4, 2);
    Place("barrel", 5, 2);
    Start();
    Missions().OnObjectiveEvent(ObjectiveType::Kill, crate.id, Entity::ID());
    Missions().OnObjectiveEvent(ObjectiveType::Kill, barrel.id, Entity::ID());
    // The panel is filled by the mission simulator's update, so the events alone would not show in
    // it yet.
    Frame();
    ASSERT_EQ(Missions().panel.size(), 2u);
    EXPECT_EQ(Missions().panel[0].description, "objective_plain");
    EXPECT_EQ(Missions().panel[0].first, 1);
    EXPECT_EQ(Missions().panel[0].second, 2);
    EXPECT_EQ(Missions().panel[1].row, 1);
    EXPECT_EQ(Missions().panel[1].first, 1);
    EXPECT_EQ(Missions().panel[1].second, 0);
}

TEST_F(MissionSimulatorTest, NothingAdvancesWhileAnEncounterRequestIsPending)
{
    Objective("node", ObjectiveType::Script, 0, "go");
    ObjectiveState& record = Add("node", 1);
    Start();
    // The request can be empty, as its presence alone holds objectives back.
    session.pendingEncounter = std::make_shared<EncounterRequest>();
    Missions().CompleteScriptObjective("go");
    EXPECT_EQ(record.State, ObjectiveStatus::Active);
    session.pendingEncounter.reset();
    Missions().CompleteScriptObjective("go");
    EXPECT_EQ(record.State, ObjectiveStatus::GoalReached);
}

TEST_F(MissionSimulatorTest, SetUpRejectsKillAndCollectObjectivesWithoutTargetOrCount)
{
    struct Case
    {
        ObjectiveType type;
        const char* target;
        int count;
        std::string error;
    };
    // The message starts with the objective's name, here "broken". A missing target is reported
    // even when the count is fine, and the count is checked when a target is there.
    const Case cases[] = {
        {ObjectiveType::Kill, "", 2, "broken objective must specify a target."},
        {ObjectiveType::Collect, "", 1, "broken objective must specify a target."},
        {ObjectiveType::Kill, "crate", 0, "broken objective must have a count > 0."},
    };
    for (const Case& c : cases) {
        world.objectives.clear();
        Objective("broken", c.type, c.count, c.target);
        Add("broken", 1);
        // The context is given the address of the list, so the record has to be in it before the
        // set-up runs.
        PopulationContext context(&world.objectives, nullptr);
        try {
            Missions().AddEncounterObjectives(context);
            // Reached only when the set-up did not throw. The failure is noted and the loop goes
            // on with the next case.
            ADD_FAILURE() << "no error for " << c.error;
        } catch (const AssertReleaseError& error) {
            EXPECT_EQ(std::string(error.what()), c.error);
        }
    }
}

TEST_F(MissionSimulatorTest, SetUpAsksThePopulationForTheObjectivesObjects)
{
    Objective("defeat", ObjectiveType::Kill, 2, "crate");
    Objective("gather", ObjectiveType::CollectAny, 4, "gems");
    Objective("any", ObjectiveType::CollectAny, 0, "coins");
    Add("defeat", 5);
    Add("gather", 6);
    Add("any", 7);
    PopulationContext context(&world.objectives, nullptr);
    Missions().AddEncounterObjectives(context);
    // Only the "kill" record asks for objects under its id. The "collect_any" record asks by kind
    // for 4 pickups, and the one with a count of 0 asks for nothing.
    ASSERT_EQ(context.entries.size(), 1u);
    EXPECT_EQ(context.entries[0].name, "crate");
    EXPECT_EQ(context.entries[0].objectiveId, 5u);
    EXPECT_EQ(context.entries[0].count, 2);
    EXPECT_EQ(context.entries[0].lootIndex, -1);
    ASSERT_EQ(context.pickupCounts.size(), 1u);
    EXPECT_EQ(context.pickupCounts.at(mapped_const_string_ref::Intern("gems")), 4);
}

// At the mission start a target's room follows its objective: "DoorIcon" links the room's doors to
// the room and keeps its doors from opening at random; "LockedRoom" locks them where they stand.
// A door of another room is left alone.
TEST_F(MissionSimulatorTest, DoorRulesLinkAndLockOnlyTheDoorsOfTheTargetsRoom)
{
    GameObjectDefinition& hatch = Define<GameObjectDefinition>("hatch");
    hatch.SpecialType = SmartObjectType::Door;
    hatch.HitPoints = 10;
    hatch.CollisionBox = {-50.0f, -30.0f, 100.0f, 30.0f};
    // Never one of the doors opened at random, so only the rules move it.
    hatch.InLadders = true;
    struct Case
    {
        const char* name;
        bool doorIcon;
        bool lockedRoom;
    };
    const Case cases[] = {
        {"door icon", true, false},
        {"locked room", false, true},
        {"both", true, true},
        {"neither", false, false},
    };
    std::uint32_t objectiveId = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.objectives.clear();
        MissionObjectiveDefinition& definition = Objective("guarded", ObjectiveType::Kill, 1, "crate");
        definition.DoorIcon = c.doorIcon;
        definition.LockedRoom = c.lockedRoom;
        // An id of its own per case: the crates of earlier cases are no targets of this one.
        Add("guarded", ++objectiveId);
        GameObject& crate = Place("crate", 2, objectiveId);
        // The cast holds because the hatch is defined with the special type Door, which makes the
        // spawned object a Door. The id 0 keeps it out of the targets.
        auto& near = static_cast<Door&>(Place("hatch", 4, 0));
        auto& far = static_cast<Door&>(Place("hatch", 6, 0));
        for (Door* door : {&near, &far})
            door->interaction.Enabled = true;
        TileMap* map = world.GetTileMapAt(crate.GetTilePosition());
        ASSERT_NE(map, nullptr);
        // The near door is entered in the room where the crate stands and the far door in the room
        // with the next index, so the map must have at least one room after this one.
        const std::int32_t room = map->GetRoomIndex(crate.GetTilePosition());
        RoomInfo& target = map->Rooms[static_cast<std::size_t>(room)];
        target.DoorIds = {static_cast<std::int32_t>(near.id.value)};
        // Starts at 1 so that a drop to 0 can be seen: the "DoorIcon" rule takes away the room's
        // random open doors, while the other cases must leave the 1 alone.
        target.OpenDoors = 1;
        target.DisableOpenDoors = false;
        map->Rooms[static_cast<std::size_t>(room) + 1].DoorIds = {static_cast<std::int32_t>(far.id.value)};
        // The machines record the inputs they are sent, which shows whether a door was told to
        // look disabled and that the far one was told nothing.
        auto nearAnimations = std::make_shared<RecordingMachine>();
        auto farAnimations = std::make_shared<RecordingMachine>();
        near.animationMachine = nearAnimations;
        far.animationMachine = farAnimations;

        Start();
        using Links = std::vector<std::array<std::int32_t, 2>>;
        // A link is a pair of map id and room index, the form in which a door keeps the rooms it
        // is tied to.
        const Links link = {{static_cast<std::int32_t>(map->id.value), room}};
        EXPECT_EQ(near.cells, c.doorIcon ? link : Links());
        EXPECT_TRUE(far.cells.empty());
        const RoomInfo& info = map->Rooms[static_cast<std::size_t>(room)];
        EXPECT_EQ(info.DisableOpenDoors, c.doorIcon);
        EXPECT_EQ(info.OpenDoors, c.doorIcon ? 0 : 1);
        // Locked where it stands: still shut, no longer usable; the far door is never touched.
        EXPECT_FALSE(near.interaction.Active);
        EXPECT_EQ(near.interaction.Enabled, !c.lockedRoom);
        EXPECT_TRUE(far.interaction.Enabled);
        // The lock shows on the door.
        const bool disabled = std::count(nearAnimations->inputs.begin(), nearAnimations->inputs.end(), "disable") > 0;
        EXPECT_EQ(disabled, c.lockedRoom);
        EXPECT_TRUE(farAnimations->inputs.empty());
        // The objects of this case are removed, so the next one does not find three more on the
        // same cells.
        for (GameObject* object :
             {static_cast<GameObject*>(&crate), static_cast<GameObject*>(&near), static_cast<GameObject*>(&far)})
            simulator.GetEntitySimulator().DestroyEntityImmediate(*object);
    }
}

TEST_F(MissionSimulatorTest, ALockedRoomTargetOutsideEveryRoomIsSkipped)
{
    MissionObjectiveDefinition& definition = Objective("guarded", ObjectiveType::Kill, 1, "crate");
    definition.LockedRoom = true;
    definition.DisableOpenDoors = true;
    Add("guarded", 1);
    GameObject& crate = Place("crate", 2, 1);
    // Far off every map: no room to look at.
    crate.SetPosition({-5000.0f, -5000.0f});
    Start();
    // The crate remains a target although it stands in no room. Only the door rules are passed
    // over, and the start must get through without looking up a room.
    ASSERT_EQ(world.objectives[0].Targets.size(), 1u);
}

// Adds a quest with a state of its own in the campaign data. Its records live in
// quest->Objectives, apart from world.objectives, and the tests compare how the mission simulator
// treats the two lists.
class MissionQuestTest : public MissionSimulatorTest
{
protected:
    MissionQuestTest()
    {
        Objective("quest_step", ObjectiveType::Script, 0, "quest");
        Objective("encounter_step", ObjectiveType::Script, 0, "encounter");
        questDefinition = &Define<QuestDefinition>("side_quest");
        // The campaign data is made after the quest was defined, so that Find has a state to
        // return for it. The test with two quests makes it again for the same reason.
        session.persistent = std::make_shared<Persistent>();
        quest = QuestLog::Find(session.persistent->Quests, mapped_const_string_ref::Intern("side_quest"));
    }
    // Clears only what this class defined; the base class destructor runs afterwards and takes
    // care of the objectives.
    ~MissionQuestTest() override { ClearTable<QuestDefinition>(); }

    QuestDefinition* questDefinition = nullptr;
    QuestStatePtr quest;
};

TEST_F(MissionQuestTest, TheDebugCommandAdvancesQuestObjectivesOnlyAndQuestsCompleteWithTheirRecords)
{
    ASSERT_NE(quest, nullptr);
    quest->Objectives.push_back(Record("quest_step", 10));
    ObjectiveState& encounterRecord = Add("encounter_step", 11);
    Start();
    ASSERT_EQ(quest->Objectives[0].State, ObjectiveStatus::Active);
    ASSERT_EQ(encounterRecord.State, ObjectiveStatus::Active) << "each list starts on its own";

    // The request is good for one step: the next update clears the flag and advances an active
    // quest objective.
    Missions().missionProgressRequested = true;
    Frame();
    EXPECT_FALSE(Missions().missionProgressRequested);
    EXPECT_EQ(quest->Objectives[0].State, ObjectiveStatus::GoalReached);
    EXPECT_EQ(encounterRecord.State, ObjectiveStatus::Active);
    // By now the quest's only record has been cleared. A second request finds nothing to advance
    // and must not fall back on the encounter's record.
    Missions().missionProgressRequested = true;
    Frame();
    EXPECT_EQ(encounterRecord.State, ObjectiveStatus::Active) << "never an encounter objective";
    Settle();
    // The quest completes when its record has been reported, so the announcement has to play out
    // first.
    EXPECT_TRUE(quest->Completed);
}

TEST_F(MissionQuestTest, LeavingCompletesQuestsWithAllRecordsCompleteOrNone)
{
    auto encounter = std::make_shared<EncounterDefinition>();
    encounter->Name = mapped_const_string_ref::Intern("outpost");
    world.encounter = encounter;
    // The quest is tied to the encounter by name, which makes it one of those that EndMission
    // looks at.
    questDefinition->Encounter = encounter->Name;
    quest->Objectives.push_back(Record("quest_step", 10));
    Start();
    Missions().EndMission();
    EXPECT_FALSE(quest->Completed) << "a record is still active";
    // With no records left there is none that is incomplete, so leaving is enough to complete the
    // quest.
    quest->Objectives.clear();
    Missions().EndMission();
    EXPECT_TRUE(quest->Completed);
}

// A quest played here keeps a record of its own beside the encounter's: it finds the same targets
// when the ship is built, and counts and completes with the kills, not as the mission begins.
TEST_F(MissionQuestTest, TheQuestsOwnRecordKeepsItsTargetsAndCompletesOnTheLastKill)
{
    auto encounter = std::make_shared<EncounterDefinition>();
    encounter->Name = mapped_const_string_ref::Intern("outpost");
    world.encounter = encounter;
    questDefinition->Encounter = encounter->Name;
    Objective("defeat_guards", ObjectiveType::KillAny, 2);
    Actor& first = AddUnit(2, 1, "guards");
    Actor& second = AddUnit(5, 1, "guards");
    // The crew member is no target for "kill_any", so the two guards are all that both records may
    // find.
    AddUnit(8, 1, "crew");
    quest->Objectives.push_back(Record("defeat_guards", 10));
    const ObjectiveState& encounterRecord = Add("defeat_guards", 11);
    // Taken after the push_back, so the reference points at the stored record and not at one that
    // has since moved.
    ObjectiveState& record = quest->Objectives[0];

    // The two halves of Start are called apart here, so the targets can be checked before any
    // record becomes active.
    Missions().StartObjectives();
    const std::vector<std::int32_t> guards{static_cast<std::int32_t>(first.id.value),
                                           static_cast<std::int32_t>(second.id.value)};
    // The actor table has no order to rely on.
    const auto sorted = [](std::vector<std::int32_t> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    EXPECT_EQ(sorted(record.Targets), sorted(guards));
    EXPECT_EQ(sorted(encounterRecord.Targets), sorted(guards));
    Missions().BeginMission();
    EXPECT_EQ(record.State, ObjectiveStatus::Active);
    EXPECT_EQ(record.Count, 2);
    EXPECT_TRUE(PendingKeys().empty()) << "nothing cleared as the mission began";
    // Ten seconds without a kill must change nothing. A record that had found no targets would
    // have cleared itself at the start and completed the quest by now.
    Settle();
    EXPECT_FALSE(quest->Completed);

    Missions().OnObjectiveEvent(ObjectiveType::KillAny, first.id, Entity::ID());
    EXPECT_EQ(record.Progress, 1);
    EXPECT_EQ(record.State, ObjectiveStatus::Active);
    Missions().OnObjectiveEvent(ObjectiveType::KillAny, second.id, Entity::ID());
    EXPECT_EQ(record.State, ObjectiveStatus::GoalReached);
    Settle();
    EXPECT_EQ(record.State, ObjectiveStatus::Reported);
    EXPECT_TRUE(quest->Completed);
}

// A quest's "kill" or "collect" record played here is set up as the encounter's are: the population
// places its objects under the record's id, they become its targets, and its "LockedRoom" and
// "DoorIcon" rules hold for their room. A cleared record and another encounter's quest get nothing.
TEST_F(MissionQuestTest, AQuestsKillAndCollectRecordsArePlacedAndRuleTheirRoomsDoors)
{
    auto encounter = std::make_shared<EncounterDefinition>();
    encounter->Name = mapped_const_string_ref::Intern("outpost");
    world.encounter = encounter;
    questDefinition->Encounter = encounter->Name;
    QuestDefinition& otherDefinition = Define<QuestDefinition>("other_quest");
    otherDefinition.Encounter = mapped_const_string_ref::Intern("elsewhere");
    // A campaign that knows both quests.
    session.persistent = std::make_shared<Persistent>();
    // The campaign data was just replaced, so the pointer taken in the constructor belongs to the
    // old one and has to be fetched again.
    quest = QuestLog::Find(session.persistent->Quests, questDefinition->Name);
    QuestStatePtr other = QuestLog::Find(session.persistent->Quests, otherDefinition.Name);
    ASSERT_NE(quest, nullptr);
    ASSERT_NE(other, nullptr);
    GameObjectDefinition& hatch = Define<GameObjectDefinition>("hatch");
    hatch.SpecialType = SmartObjectType::Door;
    hatch.HitPoints = 10;
    hatch.CollisionBox = {-50.0f, -30.0f, 100.0f, 30.0f};
    hatch.InLadders = true;
    const ObjectiveType types[] = {ObjectiveType::Kill, ObjectiveType::Collect};
    // Each pass uses four ids: 11 for the encounter, 12 for the quest, 13 for the cleared record
    // and 14 for the other quest, then 15 to 18. None comes twice, so no object can match a record
    // of the other pass.
    std::uint32_t id = 10;
    for (const ObjectiveType type : types) {
        SCOPED_TRACE(static_cast<int>(type));
        MissionObjectiveDefinition& definition = Objective("quest_targets", type, 2, "crate");
        definition.LockedRoom = true;
        definition.DoorIcon = true;
        world.objectives.clear();
        Add("encounter_step", ++id);
        quest->Objectives = {Record("quest_targets", ++id)};
        const std::uint32_t questId = id;
        ObjectiveState cleared = Record("quest_targets", ++id);
        cleared.State = ObjectiveStatus::Reported;
        quest->Objectives.push_back(cleared);
        other->Objectives = {Record("quest_targets", ++id)};

        PopulationContext context(&world.objectives, nullptr);
        Missions().AddEncounterObjectives(context);
        // Of the four records only the quest's open one asks for objects. The encounter's is a
        // script objective, one is already reported and one belongs to a quest played elsewhere.
        ASSERT_EQ(context.entries.size(), 1u);
        EXPECT_EQ(context.entries[0].name, "crate");
        EXPECT_EQ(context.entries[0].objectiveId, questId);
        EXPECT_EQ(context.entries[0].count, 2);

        // What the population places for the entry, and a door of the room it stands in.
        GameObject& first = Place("crate", 2, questId);
        GameObject& second = Place("crate", 3, questId);
        auto& door = static_cast<Door&>(Place("hatch", 4, 0));
        door.interaction.Enabled = true;
        TileMap* map = world.GetTileMapAt(first.GetTilePosition());
        ASSERT_NE(map, nullptr);
        const std::int32_t room = map->GetRoomIndex(first.GetTilePosition());
        // Both crates must share a room, because the door check below expects one link for each of
        // them.
        ASSERT_EQ(map->GetRoomIndex(second.GetTilePosition()), room);
        map->Rooms[static_cast<std::size_t>(room)].DoorIds = {static_cast<std::int32_t>(door.id.value)};
        map->Rooms[static_cast<std::size_t>(room)].DisableOpenDoors = false;

        Start();
        ObjectiveState& record = quest->Objectives[0];
        std::vector<std::int32_t> targets = record.Targets;
        // The game-object table has no order to rely on.
        std::sort(targets.begin(), targets.end());
        EXPECT_EQ(targets, (std::vector<std::int32_t>{static_cast<std::int32_t>(first.id.value),
                                                      static_cast<std::int32_t>(second.id.value)}));
        EXPECT_EQ(record.State, ObjectiveStatus::Active);
        EXPECT_EQ(record.Count, 2) << "two targets to go, not cleared as it starts";
        EXPECT_TRUE(other->Objectives[0].Targets.empty());
        // Linked once per target standing in the room.
        using Links = std::vector<std::array<std::int32_t, 2>>;
        const std::array<std::int32_t, 2> link{static_cast<std::int32_t>(map->id.value), room};
        EXPECT_EQ(door.cells, (Links{link, link}));
        EXPECT_FALSE(door.interaction.Enabled) << "locked where it stands";
        EXPECT_TRUE(map->Rooms[static_cast<std::size_t>(room)].DisableOpenDoors);

        Missions().OnObjectiveEvent(type, first.id, Entity::ID());
        Missions().OnObjectiveEvent(type, second.id, Entity::ID());
        EXPECT_EQ(record.State, ObjectiveStatus::GoalReached);
        // The clearing has queued a step that is not played here; left in the queue, it would
        // reach into the next pass.
        world.sequenceQueue.clear();
        for (GameObject* object : {&first, &second, static_cast<GameObject*>(&door)})
            simulator.GetEntitySimulator().DestroyEntityImmediate(*object);
        // DestroyEntityImmediate is followed by the destroy queue, so the pass ends with its
        // objects dealt with before the next ones are placed.
        simulator.GetEntitySimulator().ProcessDestroyQueue();
    }
}

// A quest of another encounter is not played here: its records get no targets and do not start.
TEST_F(MissionQuestTest, AQuestOfAnotherEncounterIsLeftAlone)
{
    auto encounter = std::make_shared<EncounterDefinition>();
    encounter->Name = mapped_const_string_ref::Intern("outpost");
    world.encounter = encounter;
    questDefinition->Encounter = mapped_const_string_ref::Intern("elsewhere");
    Objective("defeat_guards", ObjectiveType::KillAny, 1);
    // A guard stands ready who would become a target if the quest were played here.
    AddUnit(2, 1, "guards");
    quest->Objectives.push_back(Record("defeat_guards", 10));
    // The id 99 is a marker. It must still be there after the start, which shows that the list was
    // neither refilled nor emptied.
    quest->Objectives[0].Targets = {99};
    Start();
    EXPECT_EQ(quest->Objectives[0].Targets, std::vector<std::int32_t>{99});
    EXPECT_EQ(quest->Objectives[0].State, ObjectiveStatus::Created);
}

// A target's pointer shows only once the player has seen its tile, unless the objective points
// through the fog of war.
TEST_F(MissionSimulatorTest, TargetPointersWaitForTheFogUnlessTheyPointThroughIt)
{
    Define<PointerDefinition>("objective_arrow");
    TileMap& map = *world.GetTileMapAt({0, 0});
    struct Case
    {
        const char* name;
        bool seen;
        bool throughFog;
        bool shown;
    };
    const Case cases[] = {
        {"seen", true, false, true},
        {"under the fog", false, false, false},
        {"under the fog, pointing through it", false, true, true},
    };
    std::uint32_t id = 1;
    for (const Case& c : cases) {
        // The definition differs from case to case, so the table is emptied before it is made
        // again under the same name.
        ClearTable<MissionObjectiveDefinition>();
        MissionObjectiveDefinition& definition = Objective("reach", ObjectiveType::Kill, 1, "crate");
        definition.Pointer = mapped_const_string_ref::Intern("objective_arrow");
        definition.PointerVisibleThroughFOW = c.throughFog;
        world.objectives.clear();
        // Pointers of the case before must go, since the check only asks whether there are any.
        world.pointers.clear();
        // The ids 1, 2 and 3 give the columns 3, 4 and 5. Each case needs a tile of its own
        // because a tile hidden in one case stays hidden in the next.
        const int x = static_cast<int>(id) + 2;
        GameObject& crate = Place("crate", x, id);
        // Frame does not run the entity simulator, so the new crate has to be taken in by hand
        // before its tile is looked up.
        simulator.GetEntitySimulator().ProcessPendingEntities();
        const iVector2 tile = crate.GetTilePosition();
        ASSERT_EQ(world.GetTileMapAt(tile), &map) << c.name;
        if (!c.seen)
            Hide(map, tile.x, tile.y);
        // The id is raised only here, after the crate was placed with the same value.
        ObjectiveState& record = Add("reach", id++);
        // The state and the target are set by hand and Start is not called, so the pointer comes
        // from the mission update alone.
        record.State = ObjectiveStatus::Active;
        record.Targets = {static_cast<std::int32_t>(crate.id.value)};
        Frame();
        EXPECT_EQ(!world.pointers.empty(), c.shown) << c.name;
    }
    // The fixture does not clear the pointer table, so the test does it.
    ClearTable<PointerDefinition>();
}

} // namespace mission_simulator_test
} // namespace qrn::test
