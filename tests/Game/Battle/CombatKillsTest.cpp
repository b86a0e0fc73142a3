// The books of destruction: what a destroyed object sets off, expiry, pop-up covers, hit-point
// triggers, oil patches and the steps the combat member plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Game/Battle/CombatSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/MissionSimulator.h"
#include "Game/Battle/PointerSimulator.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSceneSteps.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"
#include "Game/Persistence/QuestLog.h"
#include "Game/Physics/FrameTime.h"
#include "Game/World/CellWord.h"
#include "Game/World/Door.h"
#include "Game/World/TileMap.h"
#include "tests/Game/Battle/ShowingUserInterface.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"
#include "tests/Game/Battle/TacticsTestSupport.h"

namespace qrn::test {
namespace combat_kills_test {

// Owned ahead of the battle, which keeps a pointer to it.
struct ScreenHolder
{
    ShowingUserInterface screen;
};

// Bases are built in the order listed, so the screen exists before TacticsPartsTest receives its
// address and is destroyed after it. Swapping the two would hand over a pointer to an object not
// yet built.
class CombatKillsTest : private ScreenHolder, public TacticsPartsTest
{
protected:
    // A room two rows high; units stand on its bottom row, 1.
    CombatKillsTest() : TacticsPartsTest(&screen) { AddMap({"1111111111", "1111111111"}); }

    // Counts instead of searching, so a test can tell a banner shown once from one shown again in
    // a later frame.
    std::size_t BannersShown(const std::string& name) const
    {
        return static_cast<std::size_t>(
            std::count_if(screen.banners.begin(), screen.banners.end(),
                          [&](const ShowingUserInterface::Banner& banner) { return banner.name == name; }));
    }
    ~CombatKillsTest() override
    {
        // The definition tables outlive the fixture, so entries left here would be seen by the
        // next test.
        ClearTable<GameObjectDefinition>();
        ClearTable<MissionObjectiveDefinition>();
    }

    CombatSimulator& Combat() { return simulator.GetCombatSimulator(); }

    // A definition of the table that the test fills in; a box one tile wide, half a tile high.
    static GameObjectDefinition& Kind(const std::string& name, SmartObjectType type = SmartObjectType::None)
    {
        // The reference is to the table's own entry; tests finish filling it in before they spawn
        // an object of that kind.
        GameObjectDefinition& definition = Define<GameObjectDefinition>(name);
        definition.SpecialType = type;
        definition.HitPoints = 10;
        definition.CollisionBox = {-50.0f, -30.0f, 100.0f, 30.0f};
        return definition;
    }

    // An object of the kind standing on the cell, registered with a body.
    GameObject& Spawn(const std::string& name, int x, int y = 1)
    {
        // The foot is the middle of the cell's bottom edge: cell (4, 1) gives 4.5 tile widths and
        // 2 tile heights. The collision box reaches up from there, so the object counts as
        // standing in row 1 although its foot lies on the row's lower border, which the check
        // below confirms.
        const fpVector2 foot{(static_cast<float>(x) + 0.5f) * kTileWidthUnits,
                             static_cast<float>(y + 1) * kTileHeightUnits};
        GameObject* object = simulator.GetEntitySimulator().SpawnGameObject(foot, name, false);
        EXPECT_EQ(object->GetTilePosition(), iVector2(x, y));
        return *object;
    }

    // Updates the combat member alone. Nothing moves the camera meanwhile, so tests that depend on
    // it set a step's camera.linger themselves.
    void Frame(float dt = 0.1f)
    {
        FrameTime frame;
        frame.dt = dt;
        Combat().Update(frame);
    }

    // Two running objectives aimed at the object, a "kill_any" and a "kill" of five each: what the
    // mission hears of its destruction counts on them.
    void WatchKills(const GameObject& target)
    {
        // Replaces the objectives of an earlier call, so progress starts at 0 again. The count of
        // five is higher than a test reaches, which leaves both objectives running.
        world.objectives.clear();
        for (const ObjectiveType type : {ObjectiveType::KillAny, ObjectiveType::Kill}) {
            MissionObjectiveDefinition& definition =
                Define<MissionObjectiveDefinition>(type == ObjectiveType::Kill ? "smash" : "smash_any");
            definition.Type = type;
            definition.Count = 5;
            ObjectiveState& record = world.objectives.emplace_back();
            record.Name = definition.Name;
            // Taken after the record was added, so the ids are 1 and 2.
            record.Id = static_cast<std::uint32_t>(world.objectives.size());
            record.Count = definition.Count;
            record.State = ObjectiveStatus::Active;
            record.Targets = {static_cast<std::int32_t>(target.id.value)};
        }
    }
    // The progress of the "kill_any" and the "kill" objective.
    std::vector<std::int32_t> KillProgress() const
    {
        std::vector<std::int32_t> progress;
        for (const ObjectiveState& record : world.objectives)
            progress.push_back(record.Progress);
        return progress;
    }

    std::vector<std::string> SoundsPlayed() const
    {
        // Reads the session's request list without emptying it: the result grows over the frames
        // of a test until the test clears the list.
        std::vector<std::string> cues;
        for (const SoundRequest& request : session.soundRequests)
            cues.push_back(request.cue.str());
        return cues;
    }

    // Tiles of the registered objects of that definition, left to right.
    std::vector<iVector2> TilesOf(const std::string& name) const
    {
        std::vector<iVector2> tiles;
        for (const auto& [id, entity] : world.registry.View(EntityType::GameObject)) {
            const auto& object = static_cast<const GameObject&>(*entity);
            if (object.GetDefinition().Name == name.c_str())
                tiles.push_back(object.GetTilePosition());
        }
        // The registry's order says nothing about position, so the tiles are sorted by column. The
        // row is not compared, as the objects looked for stand on one row.
        std::sort(tiles.begin(), tiles.end(), [](const iVector2& a, const iVector2& b) { return a.x < b.x; });
        return tiles;
    }

    // The name goes into the unit's definition, where the list of the fallen takes it from, and
    // the id goes into world.crewIds, the list whose loss means defeat.
    Actor& Crew(const char* name, int x)
    {
        Actor& unit =
            AddUnit(x, 1, "crew", [&](ActorDefinition& d) { d.Name = mapped_const_string_ref::Intern(name); });
        world.crewIds.push_back(static_cast<std::int32_t>(unit.id.value));
        return unit;
    }
};

TEST_F(CombatKillsTest, DestructionRunsTheDeathListFocusesAndReportsTheKillUnlessImmediate)
{
    struct Case
    {
        const char* name;
        bool immediate;
        bool suppressFocus;
        std::int32_t runs;
        std::int32_t focuses;
    };
    const Case cases[] = {
        {"a destruction", false, false, 1, 1},
        {"an immediate one only refreshes the graph", true, false, 0, 0},
        {"a suppressed focus", false, true, 1, 0},
    };
    GameObjectDefinition& barrel = Kind("barrel");
    barrel.OnDeathTriggers.push_back(CueAction("barrel_died"));
    barrel.FocusCameraOnHitPriority = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One fixture serves all cases, so sounds and steps of the previous case are removed
        // before the next destruction.
        session.soundRequests.clear();
        world.sequenceQueue.clear();
        GameObject& object = Spawn("barrel", 4);
        WatchKills(object);
        object.suppressDestructionFocus = c.suppressFocus;
        simulator.GetEntitySimulator().DestroyEntity(object, c.immediate);

        EXPECT_TRUE(simulator.GetLocomotionSimulator().IsRangeDirty());
        // Builds a list with as many copies of the cue as runs are expected, which for 0 is the
        // empty list.
        EXPECT_EQ(Cues(), std::vector<std::string>(c.runs, "barrel_died"));
        // The camera frames the destruction as a kill: its priority raised by 10.
        const SequenceHurt* hurt = FindActiveHurtStep(world.sequenceQueue);
        EXPECT_EQ(hurt != nullptr ? 1 : 0, c.focuses);
        if (hurt != nullptr) {
            EXPECT_EQ(hurt->priority, 15);
        }
        // Suppressing the focus affects the camera only: the kill still counts for both
        // objectives. An immediate destruction counts for neither.
        EXPECT_EQ(KillProgress(), (c.immediate ? std::vector<std::int32_t>{0, 0} : std::vector<std::int32_t>{1, 1}));
        // Takes the object out of the world so that the next case can use the same cell.
        simulator.GetEntitySimulator().ProcessDestroyQueue();
    }
}

TEST_F(CombatKillsTest, ADestroyedDoorStaysOpenAndUnitsBesideADestroyedCoverAimAgain)
{
    Kind("hatch", SmartObjectType::Door);
    Kind("crate_cover", SmartObjectType::Cover).CollisionType = CollisionType::CoverHard;
    GameObject& door = Spawn("hatch", 1);
    // The special type of the definition decides the class of the object made, here a Door.
    ASSERT_NE(dynamic_cast<Door*>(&door), nullptr);
    auto doorAnimations = std::make_shared<RecordingMachine>();
    door.animationMachine = doorAnimations;
    // Closed beforehand, so that the open state checked below can only come from the destruction.
    door.interaction.Active = false;
    simulator.GetEntitySimulator().DestroyEntity(door, false);
    EXPECT_TRUE(door.interaction.Active);
    EXPECT_EQ(doorAnimations->inputs, std::vector<std::string>{"activate"}) << "it opens as a door does";

    GameObject& cover = Spawn("crate_cover", 5);
    Actor& beside = AddUnit(4, 1, "crew");
    Actor& far = AddUnit(8, 1, "crew");
    // Cleared by hand on both units, so a flag that is set afterwards was set by the loss of the
    // cover. The unit in column 4 stands next to it, the one in column 8 three tiles away.
    beside.refresh = false;
    far.refresh = false;
    simulator.GetEntitySimulator().DestroyEntity(cover, false);
    EXPECT_TRUE(beside.refresh);
    EXPECT_FALSE(far.refresh);
}

TEST_F(CombatKillsTest, LosingTheLastCrewStartsTheDefeatOnceAndNamesTheFallen)
{
    Kind("crate");
    Actor& gunner = Crew("gunner", 2);
    Actor& medic = Crew("medic", 6);
    EntitySimulator& entities = simulator.GetEntitySimulator();

    entities.DestroyEntity(gunner, false);
    // The medic is still alive, so the first loss is only noted by name.
    EXPECT_EQ(session.defeatState, 0);
    EXPECT_EQ(world.fallenCrew, std::set<std::string>{"gunner"});

    entities.DestroyEntity(medic, false);
    EXPECT_EQ(session.defeatState, 1);
    EXPECT_FLOAT_EQ(session.defeatTimer, 2.0f);
    EXPECT_FLOAT_EQ(session.defeatDuration, 2.0f);
    EXPECT_EQ(world.fallenCrew, (std::set<std::string>{"gunner", "medic"}));

    // A later destruction leaves the running defeat alone.
    session.defeatTimer = 0.5f;
    entities.DestroyEntity(Spawn("crate", 4), false);
    EXPECT_EQ(session.defeatState, 1);
    // A defeat started afresh would have put the timer back to 2.
    EXPECT_FLOAT_EQ(session.defeatTimer, 0.5f);
}

TEST_F(CombatKillsTest, ABattleWithoutCrewHasNobodyToLose)
{
    Kind("crate");
    // crewIds is empty from the start. Having no crew must not be taken for having lost the last
    // of it.
    simulator.GetEntitySimulator().DestroyEntity(Spawn("crate", 4), false);
    EXPECT_EQ(session.defeatState, 0);
    EXPECT_TRUE(world.fallenCrew.empty());
}

TEST_F(CombatKillsTest, HitpointTriggersRunOnceEachAsTheHealthFallsAndOnlyWhileTheQueueIsIdle)
{
    GameObjectDefinition& tank = Kind("tank");
    tank.HitPoints = 100;
    // The limits are shares of the full 100 hit points: this trigger is due at 75 and the next one
    // at 25.
    tank.HitpointTriggers.push_back({{CueAction("tank_dented")}, 0.75f});
    tank.HitpointTriggers.push_back({{CueAction("tank_failing")}, 0.25f});
    GameObject& object = Spawn("tank", 4);

    Frame();
    EXPECT_TRUE(Cues().empty());

    object.hitPoints = 60;
    // At 60 the first trigger is due, but an unfinished step in the queue holds it back. It is not
    // lost: it runs in the first frame after the step is done.
    Sequence* wait = simulator.GetSequenceSimulator().PostWait(1.0f, Entity::ID(), "busy");
    Frame();
    EXPECT_TRUE(Cues().empty());

    wait->done = true;
    Frame();
    // The second frame at the same health shows that a trigger already fired does not run again.
    Frame();
    EXPECT_EQ(Cues(), std::vector<std::string>{"tank_dented"});

    object.hitPoints = 20;
    Frame();
    Frame();
    EXPECT_EQ(Cues(), (std::vector<std::string>{"tank_dented", "tank_failing"}));
    // The object itself keeps count of the triggers used up, which is what stops the repeats in
    // the frames above.
    EXPECT_EQ(object.hitpointTriggersFired, 2);
}

TEST_F(CombatKillsTest, OilPatchesSpreadOverTheFlatFloorWithinTheRangeSkippingTakenTiles)
{
    Kind("oil_patch").CollisionType = CollisionType::Flammable;
    Kind("oil_patch_slope").CollisionType = CollisionType::Flammable;
    Kind("spill");
    Spawn("oil_patch", 5);
    const fpVector2 point{4.5f * kTileWidthUnits, 1.5f * kTileHeightUnits};

    // Only queues the creation. Until the next Frame the sole patch is the one spawned above, so
    // the request can be inspected first.
    Combat().CreateOnEnd("spill", 2, true, 0, point);
    ASSERT_EQ(world.deferredCreations.size(), 1u);
    EXPECT_EQ(world.deferredCreations[0].name, "spill");
    EXPECT_EQ(world.deferredCreations[0].range, 2);
    EXPECT_EQ(TilesOf("oil_patch").size(), 1u);

    Frame();
    EXPECT_TRUE(world.deferredCreations.empty());
    // Five tiles within two steps, the one already holding a patch only once.
    EXPECT_EQ(TilesOf("oil_patch"), (std::vector<iVector2>{{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}));
    EXPECT_TRUE(TilesOf("oil_patch_slope").empty());
}

// The top three bits of a reached cell pick the patch: a rising floor takes the slope patch, a
// falling one the slope patch facing the other way, every other code the flat patch.
TEST_F(CombatKillsTest, OilPatchesOnSlopedCellsTakeTheSlopePatchMirroredOnFallingFloor)
{
    Kind("oil_patch").CollisionType = CollisionType::Flammable;
    Kind("oil_patch_slope").CollisionType = CollisionType::Flammable;
    Kind("spill");
    struct Case
    {
        int column;
        std::uint32_t code;
        const char* patch;
        float facing;
    };
    // With the impact in column 4 and a range of 2, columns 2 to 6 are just the cells reached, so
    // each carries one case.
    const Case cases[] = {
        {2, 0, "oil_patch", 1.0f},
        {3, cell::kFloorUp, "oil_patch_slope", 1.0f},
        {4, cell::kCeilingUp, "oil_patch", 1.0f},
        {5, cell::kFloorDown, "oil_patch_slope", -1.0f},
        {6, cell::kCeilingDown, "oil_patch", 1.0f},
    };
    // The walk graph is built already: the codes change only what the cells say.
    TileMap* map = nullptr;
    for (const auto& [id, entity] : world.registry.View(EntityType::TileMap))
        map = static_cast<TileMap*>(entity);
    ASSERT_NE(map, nullptr);
    // The code is added to the cell's bits with an or, so what the cell already says about its
    // floor and walls is kept.
    for (const Case& c : cases)
        map->GetActiveLayer().CellAt(c.column, 1) |= c.code;

    Combat().CreateOnEnd("spill", 2, true, 0, {4.5f * kTileWidthUnits, 1.5f * kTileHeightUnits});
    Frame();
    // Checks the total first: the loop below looks at one patch per column and would not notice an
    // extra one.
    ASSERT_EQ(TilesOf("oil_patch").size() + TilesOf("oil_patch_slope").size(), std::size(cases));
    for (const Case& c : cases) {
        const GameObject* found = nullptr;
        for (const auto& [id, entity] : world.registry.View(EntityType::GameObject)) {
            const auto& object = static_cast<const GameObject&>(*entity);
            // The spill may stand on one of these cells itself, so it is left out of the search
            // for the patch.
            if (object.GetTilePosition() == iVector2(c.column, 1) && object.GetDefinition().Name != "spill")
                found = &object;
        }
        ASSERT_NE(found, nullptr) << c.column;
        EXPECT_EQ(found->GetDefinition().Name.str(), c.patch) << c.column;
        EXPECT_EQ(found->direction.x, c.facing) << c.column;
    }
}

// The debug switches draw one text per object for its id and one for its name, and one per unit
// for its definition's name; with every switch off nothing is drawn.
TEST_F(CombatKillsTest, DebugSwitchesDrawIdsNamesAndUnitNames)
{
    InitScreenViews();
    DebugDraw::Initialize(nullptr, nullptr);
    struct Views
    {
        // A destructor does the clean-up because a failing ASSERT leaves the test early, and the
        // debug views and screen views would otherwise stay for the tests that follow.
        ~Views()
        {
            DebugDraw::ReleaseAll();
            GetScreenViews().clear();
        }
    } views;
    ASSERT_GT(DebugDraw::GetViewInstanceCount(), 0u);
    DebugDraw& draw = *DebugDraw::GetViewInstance(0);
    Kind("crate");
    Spawn("crate", 2);
    Spawn("crate", 5);
    Crew("gunner", 7);
    // Units count as objects for the id and name switches: two crates and the gunner make 3. With
    // all switches on that gives 2 * 3 + 1 = 7 texts.
    constexpr std::size_t kObjects = 3;
    constexpr std::size_t kUnits = 1;
    struct Case
    {
        bool ids;
        bool names;
        bool actorNames;
        std::size_t texts;
    };
    const Case cases[] = {
        {false, false, false, 0},
        {true, false, false, kObjects},
        {false, true, false, kObjects},
        {false, false, true, kUnits},
        {true, true, true, 2 * kObjects + kUnits},
    };
    for (const Case& c : cases) {
        // Texts of no lifetime are drawn once: the second step drops them.
        draw.Update(1.0f);
        draw.Update(1.0f);
        ASSERT_EQ(draw.GetTextCount(), 0u);
        // The first two switches stay off; the case sets the three that draw text.
        Combat().debug = {false, false, c.ids, c.names, c.actorNames};
        Frame();
        EXPECT_EQ(draw.GetTextCount(), c.texts) << c.ids << c.names << c.actorNames;
    }
}

TEST_F(CombatKillsTest, CreateOnEndRejectsAnEmptyTypeAndIgnoresAnUnknownOne)
{
    try {
        // Caught by hand to compare the message as well as the type; FAIL is reached only if
        // nothing was thrown.
        Combat().CreateOnEnd("", 2, true, 0, {});
        FAIL() << "an empty type was accepted";
    } catch (const AssertReleaseError& error) {
        EXPECT_STREQ(error.what(), "Invalid CreateOnEndType: ");
    }
    // A name without a definition is no error: nothing is queued and nothing thrown.
    Combat().CreateOnEnd("no_such_object", 2, true, 0, {});
    EXPECT_TRUE(world.deferredCreations.empty());
}

TEST_F(CombatKillsTest, PopupCoverStatesFollowTheUnitsAroundItWithTheirSounds)
{
    Kind("popup", SmartObjectType::CoverPopup).CollisionType = CollisionType::CoverHard;
    GameObject& cover = Spawn("popup", 4);
    // The states met below: 0 raised, 1 a unit on its way to a neighbouring tile, 2 nobody near, 3
    // its own tile taken. New objects start at 0, so the first frame already changes the state.
    ASSERT_EQ(cover.objectState, 0);

    // Nobody near: lowered from the raised start.
    Frame();
    EXPECT_EQ(cover.objectState, 2);
    EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{"cover_popup_deactivated"});

    // A unit walking to the tile beside it.
    Actor& walker = AddUnit(1, 1, "crew");
    GraphNode* from = simulator.GetTileMapSimulator().GetNode({1, 1});
    ASSERT_NE(from, nullptr);
    ASSERT_FALSE(from->links.empty());
    // A path made by hand: a link leaving the walker's cell and an end point in column 3, next to
    // the cover in column 4. The unit itself has not moved yet.
    walker.locomotion.path.links.push_back(Graph::GetLinkHandle(from->links.front()));
    walker.locomotion.path.points.push_back({simulator.GetTileMapSimulator().GetNode({3, 1})});
    Frame();
    EXPECT_EQ(cover.objectState, 1);
    // Going from 2 to 1 makes no sound, since the cover stays down; the one request is the earlier
    // lowering.
    EXPECT_EQ(session.soundRequests.size(), 1u);

    // Standing beside it raises it.
    walker.locomotion.path.Clear();
    // The walker is removed and a new unit placed in column 3 in its stead, which saves playing
    // the walk.
    simulator.GetEntitySimulator().DestroyEntityImmediate(walker);
    simulator.GetEntitySimulator().ProcessDestroyQueue();
    AddUnit(3, 1, "crew");
    Frame();
    EXPECT_EQ(cover.objectState, 0);
    EXPECT_EQ(SoundsPlayed().back(), "cover_popup_activated");

    // Someone on its own tile lowers it again.
    AddUnit(4, 1, "raiders");
    Frame();
    // An occupied tile counts for more than the neighbour still standing in column 3, which by
    // itself would keep the cover raised.
    EXPECT_EQ(cover.objectState, 3);
    EXPECT_EQ(SoundsPlayed(), (std::vector<std::string>{"cover_popup_deactivated", "cover_popup_activated",
                                                        "cover_popup_deactivated"}));
}

TEST_F(CombatKillsTest, AnObjectWithOneTurnExpiresInTheUpdateAfterTheNextRound)
{
    Kind("flare").TurnsAlive = 1;
    GameObjectDefinition& smoke = Kind("smoke");
    smoke.TurnsAlive = 1;
    smoke.FadeTime = 0.5f;
    smoke.FadeDelay = 0.25f;
    GameObject& flare = Spawn("flare", 3);
    GameObject& cloud = Spawn("smoke", 6);

    Frame();
    EXPECT_EQ(flare.destroyState, 0);
    // The round only counts the turns down to 0. The object goes in a later Update, which is why
    // destroyState is still 0 right after this call.
    Combat().OnNewRound();
    EXPECT_EQ(flare.turnsAlive, 0);
    EXPECT_EQ(flare.destroyState, 0);
    // The smoke needs 0.5 + 0.25 = 0.75 s. This frame brings it to 0.5 s, and the next, at 1 s, is
    // past it.
    Frame(0.5f);
    EXPECT_NE(flare.destroyState, 0);
    // The fading one waits out its fade time and delay first.
    EXPECT_EQ(cloud.destroyState, 0);
    Frame(0.5f);
    EXPECT_NE(cloud.destroyState, 0);
}

TEST_F(CombatKillsTest, AnEffectStepOutOfSightRunsAtOnceOtherwiseItWaitsForTheCameraAndItsWait)
{
    Kind("crate");
    SequenceSimulator& sequence = simulator.GetSequenceSimulator();

    // Every cell of the room is seen: the camera goes first, then the wait runs out.
    GameObject& seen = Spawn("crate", 3);
    WatchKills(seen);
    auto* step = sequence.PostRemoveObjectEffect(seen.id, std::string(), 0.5f, "remove");
    // The camera has not lingered yet, so neither stage runs.
    Frame();
    EXPECT_FALSE(step->done);
    EXPECT_FALSE(seen.fadingOut);
    // Any linger shows that the camera has arrived: the object starts to fade, but the wait of 0.5
    // s is not over.
    step->camera.linger = 0.1f;
    Frame();
    EXPECT_TRUE(seen.fadingOut);
    EXPECT_FALSE(step->done);
    step->camera.linger = 0.5f;
    Frame();
    EXPECT_TRUE(step->done);
    EXPECT_EQ(seen.destroyState, 2);
    // An object removed by a step counts as a kill for both objectives, like one that was
    // destroyed.
    EXPECT_EQ(KillProgress(), (std::vector<std::int32_t>{1, 1}));

    // Forced, or on a tile the player has not seen, both stages run in one frame.
    GameObject& forced = Spawn("crate", 5);
    // The wait of 5 s would outlast this single frame many times over; without a camera it is not
    // waited for.
    sequence.PostRemoveObjectEffect(forced.id, std::string(), 5.0f, "forced")->noCamera = true;
    Frame();
    EXPECT_EQ(forced.destroyState, 2);
    GameObject& hidden = Spawn("crate", 7);
    Hide(*world.GetTileMapAt({7, 0}), 7, 0);
    auto* unseen = sequence.PostRemoveObjectEffect(hidden.id, std::string(), 5.0f, "hidden");
    // The step's camera target is put into the hidden cell (7, 0). The crate itself stands one row
    // lower, in a cell that was not hidden.
    unseen->camera.to = {7.5f * kTileWidthUnits, 0.5f * kTileHeightUnits};
    Frame();
    EXPECT_TRUE(unseen->done);

    // A step naming a missing object, or of kind 0, ends at once.
    auto* missing = sequence.PostRemoveObjectEffect(Entity::ID(999999), std::string(), 5.0f, "missing");
    // No entity has that id. The step must end all the same, or it would hold up the queue for
    // good.
    Frame();
    EXPECT_TRUE(missing->done);
}

TEST_F(CombatKillsTest, VictoryShakesPlaysTheFanfareShowsTheBannerAndTurnsTheMusic)
{
    SequenceVictory* step =
        simulator.GetSequenceSimulator().PostVictory({}, "victory_theme", "banner_win", "", "", "victory");
    // The times lie halfway between frames of 0.1 s, so each frame passes at most one: the fanfare
    // comes in frame 2, the banner in 3, the music in 4 and the end in 5.
    step->fanfareTime = 0.15f;
    step->bannerTime = 0.25f;
    step->musicTime = 0.35f;
    step->completeTime = 0.45f;
    step->musicLevel = 1.0f;
    // Weaker than the victory's own shake, so it is raised to 0.6; the next test covers the
    // stronger one.
    world.cameraState.shakeStrength = 0.2f;

    Frame();
    EXPECT_FLOAT_EQ(world.cameraState.shakeStrength, 0.6f);
    EXPECT_FLOAT_EQ(world.cameraState.shakeRemaining, 10.0f);
    EXPECT_TRUE(SoundsPlayed().empty());
    Frame();
    EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{"victory_fanfare"});
    EXPECT_TRUE(session.soundRequests.back().nonPositional);
    Frame();
    EXPECT_EQ(BannersShown("banner_win"), 1u);
    EXPECT_TRUE(session.musicOverride.empty());
    // Three frames have taken 0.45 off the level while the victory track has not been asked for
    // yet; that follows a frame later.
    EXPECT_NEAR(step->musicLevel, 0.55f, 1e-5f);
    Frame();
    EXPECT_EQ(session.musicOverride, "victory_theme");
    EXPECT_FALSE(step->done);
    Frame();
    EXPECT_TRUE(step->done);
    // Each fired once.
    EXPECT_EQ(SoundsPlayed().size(), 1u);
    EXPECT_EQ(BannersShown("banner_win"), 1u);
}

TEST_F(CombatKillsTest, AStrongerShakeOnlyLastsLongerForTheVictory)
{
    // Above the 0.6 that the victory asks for, so the strength must stay while the remaining time
    // still goes up from 2 to 10.
    world.cameraState.shakeStrength = 0.9f;
    world.cameraState.shakeRemaining = 2.0f;
    world.cameraState.shakeDuration = 2.0f;
    simulator.GetSequenceSimulator().PostVictory({}, "", "", "", "", "victory");
    // With no time passing, the shake is started but not yet run down, and the remaining time can
    // be compared with the full 10.
    Frame(0.0f);
    EXPECT_FLOAT_EQ(world.cameraState.shakeStrength, 0.9f);
    EXPECT_FLOAT_EQ(world.cameraState.shakeRemaining, 10.0f);
}

TEST_F(CombatKillsTest, FindsTheFirstObjectOfALevelNameAndKillAllTakesEveryOtherFaction)
{
    Kind("console");
    GameObject& first = Spawn("console", 2);
    GameObject& second = Spawn("console", 6);
    // The names are given after registration, so the search has to read them from the objects when
    // it is called. Both carry the same name, and the one registered earlier is found.
    first.editorName = mapped_const_string_ref::Intern("bridge");
    second.editorName = mapped_const_string_ref::Intern("bridge");
    EXPECT_EQ(Combat().FindGameObjectByName("bridge"), &first);
    EXPECT_EQ(Combat().FindGameObjectByName("engine"), nullptr);

    Actor& ours = AddUnit(1, 1, "crew");
    Actor& theirs = AddUnit(8, 1, "raiders");
    // A unit with an empty faction belongs to no side and is spared by the command.
    Actor& neutral = AddUnit(7, 1, "");
    Combat().debug.killAll = true;
    Frame();
    // The switch is a command for one frame and resets itself; left on, it would strike again in
    // each frame.
    EXPECT_FALSE(Combat().debug.killAll);
    EXPECT_EQ(ours.destroyState, 0);
    EXPECT_EQ(neutral.destroyState, 0);
    EXPECT_EQ(theirs.destroyState, 1);
}

TEST_F(CombatKillsTest, TakeAllWaitsForThePlayersTurnThenUsesEveryLootObject)
{
    GameObjectDefinition& stashKind = Kind("stash");
    stashKind.InteractionFunction = InteractionFunction::Loot;
    // Picked up by walking onto it: what the command's use asks for.
    stashKind.InteractionType = InteractionTriggers::Auto;
    // Uses the same trigger as the stash but has no loot function, so a difference between the two
    // can come only from the function.
    Kind("console").InteractionType = InteractionTriggers::Auto;
    GameObject& stash = Spawn("stash", 2);
    GameObject& console = Spawn("console", 5);
    Actor& raider = AddUnit(8, 1, "raiders");
    Actor& ours = AddUnit(1, 1, "crew");

    Activate(raider);
    Combat().debug.takeAll = true;
    Frame();
    // In the turn of another side the command is neither carried out nor dropped; it stays set
    // until a crew unit is active.
    EXPECT_TRUE(Combat().debug.takeAll);
    EXPECT_EQ(stash.interaction.useCount, 0);
    EXPECT_TRUE(world.rewardList.entries.empty());

    Activate(ours);
    Frame();
    EXPECT_FALSE(Combat().debug.takeAll);
    EXPECT_EQ(stash.interaction.useCount, 1);
    EXPECT_EQ(world.rewardList.entries.size(), 1u) << "the stash is taken";
    // Taking the loot also destroys the stash, so the same reward cannot be collected again.
    EXPECT_NE(stash.destroyState, 0);
    EXPECT_EQ(console.interaction.useCount, 0) << "not a loot object";
}

TEST_F(CombatKillsTest, TheNextRoundCountsDownTheTurnsOfObjects)
{
    Kind("flare").TurnsAlive = 2;
    GameObject& flare = Spawn("flare", 3);
    // Goes through the turn member this time instead of calling OnNewRound directly, which shows
    // that the next round reaches the objects.
    standIns->turn->PostNextRound();
    EXPECT_EQ(flare.turnsAlive, 1);
    standIns->turn->PostNextRound();
    // The third round finds the count at 0 and leaves it there instead of going to -1. No Frame
    // runs in this test, so the expired flare is still there to be read.
    standIns->turn->PostNextRound();
    // Counted only while above 0.
    EXPECT_EQ(flare.turnsAlive, 0);
}

TEST_F(CombatKillsTest, AnArrivalActivatesItsSpawnPointShowsTheUnitsAndEndsAfterTheHoldTimes)
{
    GameObjectDefinition& pad = Kind("pad");
    // The two hold times are measured on the camera's linger one after the other: the units show
    // after 0.5, and the step ends after 0.5 + 0.5 = 1. The linger values 0.6 and 1.1 below lie
    // just past these marks.
    pad.SpawnPointHoldTime = 0.5f;
    pad.SpawnPointHoldTimePost = 0.5f;
    pad.ActivateSound = mapped_const_string_ref::Intern("pad_on");
    GameObject& point = Spawn("pad", 2);
    Actor& arrival = AddUnit(3, 1, "raiders");
    // Units that are to arrive start fully faded out, so they can stand in place before they are
    // shown.
    arrival.fadingOut = true;
    arrival.fadeOutLevel = 1.0f;
    SequenceSpawn* step = simulator.GetSequenceSimulator().PostSpawn({arrival.id}, point.id, 100.0f, "arrival");

    // Nothing before the camera holds the point.
    Frame();
    EXPECT_EQ(step->state, SpawnState::Before);
    step->camera.linger = 0.1f;
    Frame();
    EXPECT_EQ(step->state, SpawnState::Spawning);
    EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{"pad_on"});
    // The hold time is not over at a linger of 0.1, so a further frame changes nothing for the
    // unit.
    Frame();
    EXPECT_TRUE(arrival.fadingOut);

    step->camera.linger = 0.6f;
    Frame();
    EXPECT_EQ(step->state, SpawnState::Spawned);
    EXPECT_FALSE(arrival.fadingOut);
    Frame();
    // Clearing the flag does not show the unit at once: the level sinks bit by bit, here from 1 to
    // 0.9.
    EXPECT_NEAR(arrival.fadeOutLevel, 0.9f, 1e-5f);
    EXPECT_FALSE(step->done);
    step->camera.linger = 1.1f;
    Frame();
    EXPECT_TRUE(step->done);

    // Skipped, the units show at once; a missing point ends the step.
    arrival.fadingOut = true;
    arrival.fadeOutLevel = 1.0f;
    SequenceSpawn* skipped = simulator.GetSequenceSimulator().PostSpawn({arrival.id}, point.id, 100.0f, "skipped");
    // No linger is set on this step: skipping passes over the camera and both hold times, and puts
    // the fade level straight to 0.
    skipped->skip = true;
    Frame();
    EXPECT_TRUE(skipped->done);
    EXPECT_FALSE(arrival.fadingOut);
    EXPECT_EQ(arrival.fadeOutLevel, 0.0f);
    SequenceSpawn* lost = simulator.GetSequenceSimulator().PostSpawn({}, point.id, 100.0f, "lost");
    // Posted with a spawn point that exists and changed afterwards, so that the loss is met when
    // the step is played, not when it is posted.
    lost->spawner = Entity::ID(999999);
    Frame();
    EXPECT_TRUE(lost->done);
}

TEST_F(CombatKillsTest, EffectKindsActOnDoorsAndOtherObjectsAsTheirKindSays)
{
    Kind("crate");
    Kind("hatch", SmartObjectType::Door);
    using Post = SequenceGameObjectEffect* (SequenceSimulator::*)(Entity::ID, float, const std::string&);
    struct Case
    {
        const char* name;
        // A pointer to the posting method, so one loop can run all the kinds through the same
        // checks.
        Post post;
        const char* object;
        // A use counted (a forced use), the animations played, and the state after.
        std::int32_t uses;
        std::vector<std::string> animations;
        bool activeAfter;
        bool enabledAfter;
    };
    // A door is switched directly, so no use is counted, and disabling it also locks it. Other
    // objects go through a forced use, which counts 1 and leaves them enabled. The silent kind
    // only clears Enabled, without animation or use.
    const Case cases[] = {
        {"activate", &SequenceSimulator::PostActivateObjectEffect, "crate", 1, {"activate"}, true, true},
        {"disable a door locks it",
         &SequenceSimulator::PostDisableEffect,
         "hatch",
         0,
         {"deactivate", "disable"},
         false,
         false},
        {"disable another object", &SequenceSimulator::PostDisableEffect, "crate", 1, {"deactivate"}, false, true},
        {"unlock a door closes it", &SequenceSimulator::PostUnlockEffect, "hatch", 0, {"deactivate"}, false, true},
        {"unlock leaves others alone", &SequenceSimulator::PostUnlockEffect, "crate", 0, {}, true, true},
        {"disable an object silently", &SequenceSimulator::PostDisableObjectEffect, "crate", 0, {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& object = Spawn(c.object, 4);
        auto animations = std::make_shared<RecordingMachine>();
        // Replaced after the spawn, so the list holds just the inputs that the effect sends.
        object.animationMachine = animations;
        // The object starts out active, so a deactivation shows in this flag; the activate case
        // shows in the animation and the use count instead.
        object.interaction.Active = true;
        session.soundRequests.clear();
        SequenceGameObjectEffect* step = (simulator.GetSequenceSimulator().*c.post)(object.id, 1.0f, c.name);
        // Lets the step finish in one frame although a time of 1 s was posted.
        step->noCamera = true;
        Frame();
        EXPECT_TRUE(step->done);
        EXPECT_EQ(object.interaction.useCount, c.uses);
        EXPECT_EQ(animations->inputs, c.animations);
        EXPECT_EQ(object.interaction.Active, c.activeAfter);
        EXPECT_EQ(object.interaction.Enabled, c.enabledAfter);
        simulator.GetEntitySimulator().DestroyEntityImmediate(object);
        simulator.GetEntitySimulator().ProcessDestroyQueue();
    }
}

TEST_F(CombatKillsTest, ASpawnEffectPlacesTheObjectFadedOutOrEndsWithoutOne)
{
    Kind("crate");
    SequenceSimulator& sequence = simulator.GetSequenceSimulator();
    // The middle of the bottom edge of cell (6, 1), the same kind of point that Spawn computes.
    const fpVector2 foot{6.5f * kTileWidthUnits, 2.0f * kTileHeightUnits};
    sequence.PostSpawnObjectEffect(foot, "crate", std::string(), 0.0f, "crate")->noCamera = true;
    // A name without a definition: the step makes nothing but must still leave the queue, which
    // the check on the pending keys covers.
    sequence.PostSpawnObjectEffect(foot, "no_such_object", std::string(), 0.0f, "nothing")->noCamera = true;
    Frame();
    EXPECT_TRUE(PendingKeys().empty());
    ASSERT_EQ(TilesOf("crate"), std::vector<iVector2>{iVector2(6, 1)});
    // The new crate is still fully faded out at the end of the frame that made it, so it does not
    // pop into view.
    for (const auto& [id, entity] : world.registry.View(EntityType::GameObject)) {
        const auto& object = static_cast<const GameObject&>(*entity);
        if (object.GetDefinition().Name == "crate")
            EXPECT_EQ(object.fadeOutLevel, 1.0f);
    }
}

} // namespace combat_kills_test
} // namespace qrn::test
