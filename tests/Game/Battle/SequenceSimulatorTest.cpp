/*
 * Tests how SequenceSimulator fills the step queue and moves it forward, with a fake World and a
 * fake camera around it. A posting function appends a step to world.queue and returns a raw
 * pointer to it; the tests compare that step with one built by hand, or drive the queue with
 * Update and HandleInput and look at what is left. The Constants table has to be loaded before
 * posting, because speeds and times are copied out of it at that moment. The queue owns the steps,
 * so a returned pointer is read only while its step is still queued.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <typeindex>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "tests/Game/Battle/BattleTestSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace sequence_simulator_test {

// The values are all different, so an expected 222 or 444 shows which constant a posting function
// read. The fractions are exact in binary, which lets the tests compare floats and saved bytes for
// equality.
const char* const kConstants = "<ActorEffectCameraSpeed>111</ActorEffectCameraSpeed>"
                               "<TeleportCameraSpeed>222</TeleportCameraSpeed>"
                               "<TeleportCameraLingerTime>3.5</TeleportCameraLingerTime>"
                               "<TrapCameraSpeed>444</TrapCameraSpeed>"
                               "<ConversationCameraTimeMin>0.75</ConversationCameraTimeMin>"
                               "<VictoryCameraApproachTime>1.5</VictoryCameraApproachTime>"
                               "<VictoryCameraZoom>1.75</VictoryCameraZoom>"
                               "<VictoryCompleteTime>7.5</VictoryCompleteTime>"
                               "<VictoryFanfareTime>2.25</VictoryFanfareTime>"
                               "<VictoryBannerTime>3.25</VictoryBannerTime>"
                               "<VictoryMusicTime>4.25</VictoryMusicTime>";

void LoadConstants(const std::string& body)
{
    // The table is emptied first, so a second call in the middle of a test replaces the "default"
    // row instead of adding to it.
    test::ClearTable<Constants>();
    test::LoadElements<Constants>(test::Element<Constants>("default", body));
}

// Unit 5, object 6 (no unit); focus points come from FakeCamera.
class SequenceSimulatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Loaded for every test, since a test may replace the table, as the one about copied
        // constants does.
        LoadConstants(kConstants);
        // PostConversation and PostSelfDestruct are expected to aim at this point, as they are
        // given no position of their own.
        world.focus = {10.0f, 20.0f};
        // Only the height, 400, enters an expected value below: the trap camera is raised by a
        // quarter of it.
        world.bounds = {0.0f, 0.0f, 1000.0f, 400.0f};
        ResetWorld();
    }
    void ResetWorld()
    {
        // Drops the steps along with the entities, so that no wait from an earlier table row can
        // still act on the renewed unit.
        world.queue.clear();
        world.entities.clear();
        // Assigning whole new entities sets the touch counts and busy flags back and brings back a
        // unit that a test erased. The last value marks entity 5 as a unit and entity 6 as none.
        world.entities[5] = {{100.0f, 200.0f}, {-10.0f, -40.0f, 20.0f, 80.0f}, true};
        world.entities[6] = {{300.0f, 300.0f}, {10.0f, 20.0f, 40.0f, 60.0f}, false};
    }
    // Calls that touched any entity still in the World.
    int Touches() const
    {
        // An erased entity takes its count with it. A unit touched once and then erased therefore
        // gives 0, not 1.
        int touches = 0;
        for (const auto& [id, entity] : world.entities)
            touches += entity.touched;
        return touches;
    }
    // Constants is a table shared by the whole program, so it is emptied again to keep these
    // values out of other tests.
    void TearDown() override { test::ClearTable<Constants>(); }

    // Runs updates and checks after each that the front step is not done.
    void Run(int frames, float dt)
    {
        // An empty queue is accepted, because the last step may end during any of the updates.
        // Only the front is checked: a done step may well wait behind an unfinished one.
        for (int i = 0; i < frames; ++i) {
            simulator.Update(dt);
            if (!world.queue.empty()) {
                EXPECT_FALSE(world.queue.front()->done) << "after update " << i;
            }
        }
    }

    // Members are constructed in the order written here, so both fakes exist when the simulator is
    // built from them, and they outlive it.
    test::FakeWorld world;
    test::FakeCamera camera;
    SequenceSimulator simulator{world, camera};
};

std::vector<std::uint8_t> BodyOf(const Sequence& step)
{
    // Save writes the base block and the fields of the kind but not the key, so callers compare
    // the key separately. Comparing these bytes covers every saved field at once, including those
    // a posting function should have left at their defaults.
    OutputArchive archive(64);
    step.Save(archive);
    return test::BytesOf(archive);
}

// A camera aimed as the posting functions aim it.
CameraMove Aimed(fpVector2 to, float speed, float duration = 0.0f)
{
    // Fields not set here, such as the start point, the zooms and the linger time, keep the
    // defaults of CameraMove. In the rows below a move has either a speed or a duration, and the
    // other one is 0.
    CameraMove move;
    move.to = to;
    move.speed = speed;
    move.duration = duration;
    move.easing = EasingType::SmoothStep;
    return move;
}

template <class Step>
std::function<std::shared_ptr<Sequence>()> Expected(const char* key, const char* label, std::function<void(Step&)> fill)
{
    // Captures by value, so the returned function can outlive this call. The step is built only
    // when the function runs, and it keeps its real type behind the Sequence pointer, which the
    // typeid comparison relies on.
    return [=] {
        auto step = std::make_shared<Step>();
        step->key = key;
        step->label = label;
        fill(*step);
        return std::shared_ptr<Sequence>(step);
    };
}

// Each row posts through one function and separately builds the step it should have made. Key,
// type, label and saved bytes must then agree, so a field that is forgotten or set by mistake
// makes the row fail.
TEST_F(SequenceSimulatorTest, EachPostingFunctionAppendsItsKindWithExactlyItsFields)
{
    // FakeCamera gives (50, -25) as the focus point of id 5 and (60, -30) for id 6, so the
    // expected target shows which entity the camera was aimed at.
    const Entity::ID unit(5);
    const Entity::ID object(6);
    // Only the type and the first text are set. The other fields keep their defaults and must come
    // through PostEvent unchanged too.
    EventEntry entry;
    entry.type = EventType::PlaySound;
    entry.text1 = mapped_const_string_ref::Intern("boom");
    struct Case
    {
        const char* name;
        // The result is a plain pointer into world.queue, valid until the loop clears the queue
        // for the next row.
        std::function<Sequence*(SequenceSimulator&)> post;
        std::function<std::shared_ptr<Sequence>()> expected;
    };
    // The lambdas capture unit, object and entry by reference, which works because the table is
    // used only inside this test.
    const Case cases[] = {
        {"PostWait", [&](SequenceSimulator& s) { return s.PostWait(0.5f, unit, "w"); },
         Expected<SequenceWait>("wait", "w",
                                [&](SequenceWait& e) {
                                    e.timeLeft = 0.5f;
                                    e.unit = unit;
                                })},
        {"PostActorEffect", [&](SequenceSimulator& s) { return s.PostActorEffect(unit, 900.0f, "ae"); },
         Expected<SequenceActorEffect>("actorEffect", "ae",
                                       [&](SequenceActorEffect& e) {
                                           e.unit = unit;
                                           // The speed is the caller's 900. The next row passes
                                           // none and expects 111, the ActorEffectCameraSpeed
                                           // constant.
                                           e.camera = Aimed({50.0f, -25.0f}, 900.0f);
                                       })},
        {"PostActorEffectDefault", [&](SequenceSimulator& s) { return s.PostActorEffectDefault(unit, "aed"); },
         Expected<SequenceActorEffect>("actorEffect", "aed",
                                       [&](SequenceActorEffect& e) {
                                           e.unit = unit;
                                           e.camera = Aimed({50.0f, -25.0f}, 111.0f);
                                       })},
        {"PostTurn", [&](SequenceSimulator& s) { return s.PostTurn(TurnEvent::NextActor, Entity::ID(8), -1, "t"); },
         Expected<SequenceTurn>("turn", "t",
                                [&](SequenceTurn& e) {
                                    e.event = TurnEvent::NextActor;
                                    // Id 8 is not in the World, yet it has to be stored as given.
                                    e.actorId = Entity::ID(8);
                                    e.delta = -1;
                                })},
        {"PostCamera",
         [&](SequenceSimulator& s) {
             return s.PostCamera({7.0f, 8.0f}, 2.5f, EasingType::Cubic, "cam");
         },
         Expected<SequenceCamera>("camera", "cam",
                                  [&](SequenceCamera& e) {
                                      e.camera = Aimed({7.0f, 8.0f}, 0.0f, 2.5f);
                                      // Here the easing comes from the caller. The other rows that
                                      // aim a camera expect SmoothStep.
                                      e.camera.easing = EasingType::Cubic;
                                  })},
        {"PostEnemyIntro",
         [&](SequenceSimulator& s) {
             return s.PostEnemyIntro({Entity::ID(5), Entity::ID(9)}, {1.0f, 2.0f}, 333.0f, "enemy");
         },
         Expected<SequenceEnemyIntro>("enemyIntro", "enemy",
                                      [&](SequenceEnemyIntro& e) {
                                          // Both ids are kept in the order given, although only 5
                                          // exists in the World. The camera goes to the position
                                          // passed in, not to one of the units.
                                          e.units = {Entity::ID(5), Entity::ID(9)};
                                          e.camera = Aimed({1.0f, 2.0f}, 333.0f);
                                      })},
        {"PostEvacIntro", [&](SequenceSimulator& s) { return s.PostEvacIntro(unit, 12.0f, "evac"); },
         Expected<SequenceEvacIntro>("evacIntro", "evac",
                                     [&](SequenceEvacIntro& e) {
                                         e.unit = unit;
                                         e.camera = Aimed({50.0f, -25.0f}, 12.0f);
                                     })},
        {"PostSpawn", [&](SequenceSimulator& s) { return s.PostSpawn({Entity::ID(11)}, object, 13.0f, "sp"); },
         Expected<SequenceSpawn>("spawn", "sp",
                                 [&](SequenceSpawn& e) {
                                     e.spawner = object;
                                     e.units = {Entity::ID(11)};
                                     // The target is the focus point of the spawner, object 6, and
                                     // not that of the spawned unit 11.
                                     e.camera = Aimed({60.0f, -30.0f}, 13.0f);
                                 })},
        {"PostEvac", [&](SequenceSimulator& s) { return s.PostEvac("ev"); },
         Expected<SequenceEvac>("evac", "ev", [](SequenceEvac&) {})},
        {"PostProjectile", [&](SequenceSimulator& s) { return s.PostProjectile(); },
         Expected<SequenceProjectile>("projectile", "", [](SequenceProjectile&) {})},
        {"PostBoard", [&](SequenceSimulator& s) { return s.PostBoard(); },
         Expected<SequenceBoard>("board", "", [](SequenceBoard&) {})},
        {"PostConversation",
         [&](SequenceSimulator& s) { return s.PostConversation(mapped_const_string_ref::Intern("talk")); },
         Expected<SequenceConversation>("conversation", "",
                                        [&](SequenceConversation& e) {
                                            e.name = mapped_const_string_ref::Intern("talk");
                                            // No speed here: the move is timed by
                                            // ConversationCameraTimeMin, 0.75, and ends at the
                                            // World's focus (10, 20).
                                            e.camera = Aimed({10.0f, 20.0f}, 0.0f, 0.75f);
                                        })},
        {"PostObjective", [&](SequenceSimulator& s) { return s.PostObjective(ObjectiveMode::Completion); },
         Expected<SequenceObjective>("objective", "",
                                     [&](SequenceObjective& e) {
                                         e.mode = ObjectiveMode::Completion;
                                         // Only the easing is set, so at posting the camera of an
                                         // objective step has neither a target nor a speed.
                                         e.camera.easing = EasingType::SmoothStep;
                                     })},
        {"PostAlarm", [&](SequenceSimulator& s) { return s.PostAlarm(); },
         Expected<SequenceAlarm>("alarm", "", [](SequenceAlarm&) {})},
        {"PostGameObjectEffect",
         [&](SequenceSimulator& s) {
             return s.PostGameObjectEffect({3.0f, 4.0f}, "fx", 0.5f, "g");
         },
         Expected<SequenceGameObjectEffect>("gameObjectEffect", "g",
                                            [&](SequenceGameObjectEffect& e) {
                                                e.effectName = mapped_const_string_ref::Intern("fx");
                                                // A linger time above 0 is kept as it is. The speed
                                                // 222 is TeleportCameraSpeed, which the object
                                                // effects share with the teleport.
                                                e.lingerTime = 0.5f;
                                                e.camera = Aimed({3.0f, 4.0f}, 222.0f);
                                            })},
        {"PostGameObjectEffect linger 0",
         [&](SequenceSimulator& s) {
             return s.PostGameObjectEffect({3.0f, 4.0f}, "", 0.0f, "g");
         },
         Expected<SequenceGameObjectEffect>("gameObjectEffect", "g",
                                            [&](SequenceGameObjectEffect& e) {
                                                // A linger time of 0 means that none was chosen, so
                                                // TeleportCameraLingerTime, 3.5, takes its place.
                                                e.lingerTime = 3.5f;
                                                e.camera = Aimed({3.0f, 4.0f}, 222.0f);
                                            })},
        {"PostGameObjectEffect linger below 0",
         [&](SequenceSimulator& s) {
             return s.PostGameObjectEffect({3.0f, 4.0f}, "", -1.0f, "g");
         },
         Expected<SequenceGameObjectEffect>("gameObjectEffect", "g",
                                            [&](SequenceGameObjectEffect& e) {
                                                // A negative time is treated like 0: -1 also becomes
                                                // 3.5 and is never stored.
                                                e.lingerTime = 3.5f;
                                                e.camera = Aimed({3.0f, 4.0f}, 222.0f);
                                            })},
        {"PostSpawnObjectEffect",
         [&](SequenceSimulator& s) {
             return s.PostSpawnObjectEffect({3.0f, 4.0f}, "crate", "fx", 0.25f, "so");
         },
         Expected<SequenceGameObjectEffect>("gameObjectEffect", "so",
                                            [&](SequenceGameObjectEffect& e) {
                                                e.type = GameObjectEffectType::SpawnObject;
                                                // The object name is kept apart from the effect
                                                // name, and the camera aims at the given position
                                                // because there is no object to focus on yet.
                                                e.objectName = "crate";
                                                e.effectName = mapped_const_string_ref::Intern("fx");
                                                e.lingerTime = 0.25f;
                                                e.camera = Aimed({3.0f, 4.0f}, 222.0f);
                                            })},
        {"PostRemoveObjectEffect",
         [&](SequenceSimulator& s) { return s.PostRemoveObjectEffect(object, "fx", 0.0f, "ro"); },
         Expected<SequenceGameObjectEffect>("gameObjectEffect", "ro",
                                            [&](SequenceGameObjectEffect& e) {
                                                e.type = GameObjectEffectType::RemoveObject;
                                                e.target = object;
                                                e.effectName = mapped_const_string_ref::Intern("fx");
                                                // The fallback for a linger time of 0 applies to
                                                // this function as well. The target is an existing
                                                // object, so the camera uses its focus point.
                                                e.lingerTime = 3.5f;
                                                e.camera = Aimed({60.0f, -30.0f}, 222.0f);
                                            })},
        {"PostActivateObjectEffect",
         [&](SequenceSimulator& s) { return s.PostActivateObjectEffect(object, 1.0f, "a"); },
         Expected<SequenceGameObjectEffect>("gameObjectEffect", "a",
                                            [&](SequenceGameObjectEffect& e) {
                                                e.type = GameObjectEffectType::ActivateObject;
                                                e.target = object;
                                                e.lingerTime = 1.0f;
                                                e.camera = Aimed({60.0f, -30.0f}, 222.0f);
                                            })},
        {"PostDisableEffect", [&](SequenceSimulator& s) { return s.PostDisableEffect(object, 1.0f, "d"); },
         Expected<SequenceGameObjectEffect>("gameObjectEffect", "d",
                                            [&](SequenceGameObjectEffect& e) {
                                                // Disable and DisableObject are two types. This row
                                                // and the PostDisableObjectEffect row differ only in
                                                // type and label, so a mix-up shows up in the saved
                                                // type.
                                                e.type = GameObjectEffectType::Disable;
                                                e.target = object;
                                                e.lingerTime = 1.0f;
                                                e.camera = Aimed({60.0f, -30.0f}, 222.0f);
                                            })},
        {"PostUnlockEffect", [&](SequenceSimulator& s) { return s.PostUnlockEffect(object, 1.0f, "u"); },
         Expected<SequenceGameObjectEffect>("gameObjectEffect", "u",
                                            [&](SequenceGameObjectEffect& e) {
                                                e.type = GameObjectEffectType::Unlock;
                                                e.target = object;
                                                e.lingerTime = 1.0f;
                                                e.camera = Aimed({60.0f, -30.0f}, 222.0f);
                                            })},
        {"PostDisableObjectEffect", [&](SequenceSimulator& s) { return s.PostDisableObjectEffect(object, 1.0f, "do"); },
         Expected<SequenceGameObjectEffect>("gameObjectEffect", "do",
                                            [&](SequenceGameObjectEffect& e) {
                                                e.type = GameObjectEffectType::DisableObject;
                                                e.target = object;
                                                e.lingerTime = 1.0f;
                                                e.camera = Aimed({60.0f, -30.0f}, 222.0f);
                                            })},
        {"PostTeleport",
         [&](SequenceSimulator& s) {
             return s.PostTeleport(unit, {2, -1}, "vanish_fx", "appear_fx", "tp");
         },
         Expected<SequenceTeleport>("teleport", "tp",
                                    [&](SequenceTeleport& e) {
                                        e.unit = unit;
                                        e.tile = {2, -1};
                                        e.vanishEffect = "vanish_fx";
                                        e.appearEffect = "appear_fx";
                                        // The camera starts on the unit where it stands now, not
                                        // on the destination tile (2, -1).
                                        e.camera = Aimed({50.0f, -25.0f}, 222.0f);
                                        // Without this the step would count as cinematic; a later
                                        // test checks the effect on the queue.
                                        e.camera.cinematic = false;
                                    })},
        // The box centre (330, 350) raised by a quarter of the bounds height, 400.
        {"PostTriggerTrap", [&](SequenceSimulator& s) { return s.PostTriggerTrap(object); },
         Expected<SequenceTriggerTrap>("triggerTrap", "",
                                       [&](SequenceTriggerTrap& e) {
                                           e.trap = object;
                                           // The centre is x = 300 + 10 + 40 / 2 = 330 and y = 300
                                           // + 20 + 60 / 2 = 350. A smaller y is higher up, so
                                           // raising it by 400 / 4 = 100 gives 250.
                                           e.camera = Aimed({330.0f, 250.0f}, 444.0f);
                                       })},
        {"PostEndGame", [&](SequenceSimulator& s) { return s.PostEndGame(); },
         Expected<SequenceEndGame>("endGame", "", [](SequenceEndGame&) {})},
        {"PostNewGamePlus", [&](SequenceSimulator& s) { return s.PostNewGamePlus(); },
         Expected<SequenceNewGamePlus>("newGamePlus", "", [](SequenceNewGamePlus&) {})},
        {"PostEvent", [&](SequenceSimulator& s) { return s.PostEvent(entry); },
         Expected<SequenceEvent>("event", "", [&](SequenceEvent& e) { e.entry = entry; })},
        {"PostHurt", [&](SequenceSimulator& s) { return s.PostHurt(); },
         Expected<SequenceHurt>("hurt", "", [](SequenceHurt&) {})},
        {"PostVictory", [&](SequenceSimulator& s) { return s.PostVictory({5.0f, 6.0f}, "m", "bn", "bh", "bt", "v"); },
         Expected<SequenceVictory>("victory", "v",
                                   [&](SequenceVictory& e) {
                                       // The camera move lasts VictoryCameraApproachTime, 1.5, and
                                       // has no speed. Zoom and the four times below are also
                                       // copies of constants.
                                       e.camera = Aimed({5.0f, 6.0f}, 0.0f, 1.5f);
                                       e.camera.toZoom = 1.75f;
                                       e.musicName = "m";
                                       e.bannerName = "bn";
                                       e.bannerHeader = "bh";
                                       e.bannerText = "bt";
                                       e.completeTime = 7.5f;
                                       e.fanfareTime = 2.25f;
                                       e.bannerTime = 3.25f;
                                       e.musicTime = 4.25f;
                                       // The slow motion is only marked as pending by posting, to
                                       // be dealt with once the step runs.
                                       e.slowMotionPending = true;
                                   })},
        {"PostSelfDestruct", [&](SequenceSimulator& s) { return s.PostSelfDestruct(); },
         Expected<SequenceSelfDestruct>("selfDestruct", "",
                                        [&](SequenceSelfDestruct& e) {
                                            // Uses VictoryCameraApproachTime again, but the
                                            // duration of 2 in the next line is not one of the
                                            // loaded constants.
                                            e.camera = Aimed({10.0f, 20.0f}, 0.0f, 1.5f);
                                            e.duration = 2.0f;
                                        })},
    };
    for (const Case& c : cases) {
        world.queue.clear();
        // With a step already in the queue, a function that inserted at the front or replaced the
        // contents would fail the two checks after the call.
        world.queue.push_back(test::MakeStep("turn"));
        Sequence* step = c.post(simulator);
        // These two are ASSERTs because the rest of the loop reads through step, which is only
        // known to be alive if it is the last queue entry.
        ASSERT_EQ(world.queue.size(), 2u) << c.name;
        ASSERT_EQ(world.queue.back().get(), step) << c.name;
        const std::shared_ptr<Sequence> expected = c.expected();
        EXPECT_EQ(step->key, expected->key) << c.name;
        // typeid looks at the real type of the object behind the pointer. A step with the right
        // key but the wrong class is caught here, even if both save the same bytes.
        EXPECT_EQ(std::type_index(typeid(*step)), std::type_index(typeid(*expected))) << c.name;
        EXPECT_EQ(step->label, expected->label) << c.name;
        EXPECT_FALSE(step->done) << c.name;
        EXPECT_EQ(BodyOf(*step), BodyOf(*expected)) << c.name;
    }
    // 29 posting functions, two extra linger rows.
    EXPECT_EQ(std::size(cases), 31u);
    // The count is the total over all the rows, so exactly one of the posted steps ends a camera
    // override.
    EXPECT_EQ(camera.overridesEnded, 1);
}

// Steps must hold values and not look at the table later: the table is replaced after posting, and
// the posted steps have to keep the old numbers.
TEST_F(SequenceSimulatorTest, PostedValuesAreCopiesOfTheDefaultConstants)
{
    SequenceSelfDestruct* destruct = simulator.PostSelfDestruct();
    // A linger time of 0 makes the function take the constant, which is what this test needs.
    SequenceGameObjectEffect* effect = simulator.PostGameObjectEffect({}, "", 0.0f, "");
    SequenceVictory* victory = simulator.PostVictory({}, "", "", "", "", "");
    LoadConstants("<VictoryCameraApproachTime>9</VictoryCameraApproachTime>"
                  "<TeleportCameraLingerTime>9</TeleportCameraLingerTime>"
                  "<VictoryCompleteTime>9</VictoryCompleteTime>");
    EXPECT_EQ(destruct->camera.duration, 1.5f);
    EXPECT_EQ(effect->lingerTime, 3.5f);
    EXPECT_EQ(victory->completeTime, 7.5f);
    // A step posted after the reload gets 9, which proves that the new table is in use and that
    // constants are looked up at posting.
    EXPECT_EQ(simulator.PostSelfDestruct()->camera.duration, 9.0f);
}

TEST_F(SequenceSimulatorTest, APostedTeleportIsNotCinematicAndKeepsUnitsActing)
{
    simulator.PostTeleport(Entity::ID(5), {1, 0}, "", "", "");
    EXPECT_EQ(GetCinematicLevel(world.queue), 0);
    // The cinematic flag that PostTeleport clears keeps the level at 0, and with it the units may
    // go on acting.
    EXPECT_TRUE(GetUnitActionGate(world.queue).driveAction);
    // The teleport has to leave first, so that the level read next comes from the objective step
    // alone. That step is the counterexample, with its camera left cinematic.
    world.queue.clear();
    simulator.PostObjective(ObjectiveMode::Update);
    EXPECT_EQ(GetCinematicLevel(world.queue), kCinematicLevel);
}

TEST_F(SequenceSimulatorTest, AWaitCountsDownOnlyAtTheFront)
{
    Sequence* ahead = simulator.PostCamera({}, 1.0f, EasingType::Linear, "");
    SequenceWait* wait = simulator.PostWait(0.5f, Entity::ID(), "");
    // One full second passes, twice the length of the wait, but the camera step stays in front.
    // The simulator does not end a camera step by itself, even after its duration of 1.
    Run(5, 0.2f);
    EXPECT_EQ(wait->timeLeft, 0.5f);
    ASSERT_EQ(world.queue.size(), 2u);

    ahead->done = true;
    // This update removes the done camera step and already gives its full time to the wait behind
    // it: 0.5 - 0.2 = 0.3.
    Run(1, 0.2f);
    ASSERT_EQ(world.queue.size(), 1u);
    EXPECT_FLOAT_EQ(wait->timeLeft, 0.3f);
    // About 0.1 is left after this update, so the wait stays. The next one takes it below 0 and
    // removes it.
    Run(1, 0.2f);
    EXPECT_EQ(world.queue.size(), 1u);
    Run(1, 0.2f);
    EXPECT_TRUE(world.queue.empty());
}

// Steps leave from the front only. One that is done early keeps its place until everything ahead
// of it has gone.
TEST_F(SequenceSimulatorTest, ADoneStepBehindAnUnfinishedOneStays)
{
    Sequence* first = simulator.PostTurn(TurnEvent::TurnStart, Entity::ID(), 0, "");
    Sequence* second = simulator.PostAlarm();
    simulator.PostBoard();
    second->done = true;
    Run(3, 0.1f);
    EXPECT_EQ(world.queue.size(), 3u);
    EXPECT_EQ(FindFirstUnfinishedStep(world.queue), first);
    first->done = true;
    // A single update removes both done steps, since removal goes on until it meets a step that is
    // not done. The two pointers must not be read after this.
    Run(1, 0.1f);
    ASSERT_EQ(world.queue.size(), 1u);
    EXPECT_EQ(world.queue.front()->key, "board");
}

TEST_F(SequenceSimulatorTest, ASkippedWaitEndsAtTheNextUpdate)
{
    SequenceWait* wait = simulator.PostWait(100.0f, Entity::ID(5), "");
    simulator.PostBoard();
    wait->skip = true;
    // The flag is set by posting itself, before any update has run.
    EXPECT_TRUE(world.entities[5].busy);
    // A millisecond is nothing against the 100 seconds left, so only the skip can have ended the
    // wait. Ending it that way has to release the unit as well.
    Run(1, 0.001f);
    ASSERT_EQ(world.queue.size(), 1u);
    EXPECT_EQ(world.queue.front()->key, "board");
    EXPECT_FALSE(world.entities[5].busy);
}

TEST_F(SequenceSimulatorTest, TheBusyFlagIsSetOnUnitsOnlyAndClearedAtTheEnd)
{
    struct Case
    {
        const char* name;
        std::uint32_t id;
        bool goneBeforeTheEnd;
        // Posting for a unit touches it once to set the flag, and the end touches it a second time
        // to clear it. Ids that name no unit must leave all entities untouched.
        int touchesAfterPost;
        int touchesAfterEnd;
    };
    // The fake World fails a test that touches a gone entity or sets busy on an object.
    const Case cases[] = {
        {"a unit", 5, false, 1, 2},
        {"an object that is no unit", 6, false, 0, 0},
        {"an id the World does not hold", 99, false, 0, 0},
        {"no unit", 0, false, 0, 0},
        {"a unit gone before the end", 5, true, 1, 0},
    };
    for (const Case& c : cases) {
        ResetWorld();
        simulator.PostWait(0.25f, Entity::ID(c.id), "");
        EXPECT_EQ(Touches(), c.touchesAfterPost) << c.name;
        // Entity 5 is present in every row at this point, so the rows for other ids also prove
        // that the flag does not land on the wrong entity.
        EXPECT_EQ(world.entities.at(5).busy, c.id == 5) << c.name;
        if (c.goneBeforeTheEnd)
            world.entities.erase(5);
        // The first update brings 0.25 down to exactly 0. The second leaves open whether a wait
        // ends on reaching 0 or one update later.
        Run(2, 0.25f);
        EXPECT_TRUE(world.queue.empty()) << c.name;
        EXPECT_EQ(Touches(), c.touchesAfterEnd) << c.name;
        // The erased unit cannot be looked up, since at() would throw.
        if (!c.goneBeforeTheEnd) {
            EXPECT_FALSE(world.entities.at(5).busy) << c.name;
        }
    }
}

// Reading a saved end of the game marks it done, although it was not done when saved. It therefore
// leaves at the first update instead of running again.
TEST_F(SequenceSimulatorTest, ALoadedEndOfGameIsRemovedByTheNextUpdate)
{
    SequenceQueue saved{test::MakeStep("endGame"), test::MakeStep("turn")};
    InputArchive input(test::QueueBytes(saved));
    ReadSequenceQueue(input, world.queue);
    ASSERT_EQ(world.queue.size(), 2u);
    EXPECT_TRUE(world.queue.front()->done);
    // No time passes here, so the removal depends on the done flag alone.
    Run(1, 0.0f);
    ASSERT_EQ(world.queue.size(), 1u);
    EXPECT_EQ(world.queue.front()->key, "turn");
}

void Press(UserInput& input, const char* action)
{
    // The bits are added with OR, so a state already set on the action stays.
    input.GetAction(action).bits |= ActionState::Pressed | ActionState::Down;
}

// A pending step is neither done nor already skipped. The queue below has one of each in front, so
// a press has to reach index 2, and one call marks one step even with two actions pressed.
TEST_F(SequenceSimulatorTest, SkipInputMarksTheFirstPendingStepAndConsumesOnlyCancelOrPause)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> pressed;
        // Index of the step skipped, -1 for none.
        int skipped;
        // Still pressed afterwards.
        std::vector<const char*> stillPressed;
    };
    // Of the three actions that skip, only cancel_or_pause is used up. The others stay pressed for
    // later receivers of the same input.
    const Case cases[] = {
        {"nothing pressed", {}, -1, {}},
        {"another action", {"menu_accept"}, -1, {"menu_accept"}},
        {"cancel_or_pause", {"cancel_or_pause"}, 2, {}},
        {"skip", {"skip"}, 2, {"skip"}},
        {"cancel", {"cancel"}, 2, {"cancel"}},
        {"skip and cancel_or_pause", {"skip", "cancel_or_pause"}, 2, {"skip"}},
    };
    for (const Case& c : cases) {
        world.queue = {test::MakeStep("turn", true), test::MakeStep("camera"), test::MakeStep("alarm"),
                       test::MakeStep("board")};
        // This step counts as dealt with. Its flag has to stay set, which is why the loop below
        // also expects skip at index 1.
        world.queue[1]->skip = true;
        UserInput input;
        for (const char* action : c.pressed)
            Press(input, action);
        // The result is false even when a step was skipped, so callers cannot learn from it that
        // the press was used.
        EXPECT_FALSE(simulator.HandleInput(input)) << c.name;
        for (std::size_t i = 0; i < world.queue.size(); ++i)
            EXPECT_EQ(world.queue[i]->skip, i == 1 || int(i) == c.skipped) << c.name << " step " << i;
        for (const char* action : {"skip", "cancel", "cancel_or_pause", "menu_accept"}) {
            // Compares the text, since comparing two char pointers would only compare addresses.
            const bool expected = std::find_if(c.stillPressed.begin(), c.stillPressed.end(), [&](const char* a) {
                                      return std::string(a) == action;
                                  }) != c.stillPressed.end();
            EXPECT_EQ(input.IsPressed(action), expected) << c.name << " " << action;
        }
    }
}

// With each step done or skipped there is nothing to mark, and the press must stay for someone
// else to use.
TEST_F(SequenceSimulatorTest, WithNothingPendingAPressIsLeftAlone)
{
    world.queue = {test::MakeStep("turn", true), test::MakeStep("camera")};
    world.queue[1]->skip = true;
    UserInput input;
    Press(input, "cancel_or_pause");
    EXPECT_FALSE(simulator.HandleInput(input));
    EXPECT_TRUE(input.IsPressed("cancel_or_pause"));
}

TEST_F(SequenceSimulatorTest, TwoPressesInTwoFramesSkipTwoSteps)
{
    SequenceWait* first = simulator.PostWait(10.0f, Entity::ID(), "");
    SequenceWait* second = simulator.PostWait(10.0f, Entity::ID(), "");
    Sequence* third = simulator.PostAlarm();
    for (int frame = 0; frame < 2; ++frame) {
        // A new input for each frame stands for a new press, as the one before was used up.
        UserInput input;
        Press(input, "cancel_or_pause");
        simulator.HandleInput(input);
        // A second receiver in the same frame sees nothing.
        EXPECT_FALSE(simulator.HandleInput(input));
    }
    EXPECT_TRUE(first->skip);
    EXPECT_TRUE(second->skip);
    // HandleInput was called four times but only two steps are marked, so the second call in each
    // frame did nothing.
    EXPECT_FALSE(third->skip);
    // Both skipped waits end in one update: the second reaches the front in the same pass.
    Run(1, 0.01f);
    ASSERT_EQ(world.queue.size(), 1u);
    EXPECT_EQ(world.queue.front().get(), third);
}

} // namespace sequence_simulator_test
} // namespace qrn
