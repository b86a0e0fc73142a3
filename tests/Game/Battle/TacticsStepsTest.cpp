/*
 * Checks how the tactics controller carries out queued actor-effect and teleport steps, and when
 * mending a unit queues such an effect. A test posts a step into the world's sequence queue, then
 * advances it one frame at a time and compares the step's state, its done flag and the unit after
 * each frame. The camera's step timer paces both kinds of step, so it has to advance before the
 * runners are called. Queue, sounds and hit flashes belong to the fixture's world and session, so
 * tests with several cases clear what they count between them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceSceneSteps.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Definitions/Base/BodyPartDefinition.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/DamageTypeDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Definitions/Mission/TutorialDefinition.h"
#include "Game/Persistence/Persistent.h"
#include "tests/Game/Battle/ShownWorldTexts.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace tactics_steps_test {

class TacticsStepsTest : public test::TacticsPartsTest
{
protected:
    TacticsStepsTest()
    {
        map = &AddMap({"..........", "..........", "....#.....", "##########"});
        sequence = &simulator.GetSequenceSimulator();
        test::Define<DamageTypeDefinition>("Default");
        test::Define<BodyPartDefinition>("actor_default");
    }
    ~TacticsStepsTest() override
    {
        // The definition tables are shared beyond this fixture, so what the constructor defined is
        // taken out again for the next test.
        test::ClearTable<DamageTypeDefinition>();
        test::ClearTable<BodyPartDefinition>();
    }

    // One frame of the step runners, the camera's step timer advanced first.
    void Frame(float dt = 0.1f)
    {
        standIns->camera->Update(FrameTime{dt, 0.0, false});
        tactics->RunActorEffectStep();
        // Both runners are called whichever kind of step is queued. Only this one takes the frame
        // time; the effect runner gets none and depends on the camera timer advanced above.
        tactics->RunTeleportStep(dt);
    }

    // Posts the step first and fills it in afterwards, which works because no runner is called in
    // between. The queue holds the step, so the returned pointer must not be used once the queue
    // has been cleared.
    SequenceActorEffect* PostEffect(Actor& unit, std::int32_t value, const std::string& name = "Potion")
    {
        SequenceActorEffect* step = sequence->PostActorEffectDefault(unit.id, std::string());
        step->value = value;
        step->name = name;
        step->worldText = "modifier_positive";
        step->sound = "sfx_heal";
        return step;
    }

    TileMap* map = nullptr;
    SequenceSimulator* sequence = nullptr;
};

// A heal never passes the full hit points; damage goes through the combat rules; a change of 0
// still shows the label and plays the sound.
TEST_F(TacticsStepsTest, AnEffectStepHealsOrHurtsOnceTheCameraArrived)
{
    test::TextLooks looks{"modifier_positive"};
    struct Case
    {
        std::int32_t hitPoints;
        // Signed change: above 0 heals, below 0 hurts, and 0 only shows the label.
        std::int32_t value;
        std::int32_t after;
        const char* text;
        // Compared with the number of hit flashes, which stands for the calls into the combat
        // rules.
        std::int32_t damageCalls;
    };
    // Full hit points are 10 here: 5 + 3 gives 8, while 9 + 3 would give 12 and stops at 10. Only
    // a heal puts its amount in the text; the 0 and -2 rows show the bare name.
    const Case cases[] = {
        {5, 3, 8, "effect_and_name +3 Potion", 0},
        {9, 3, 10, "effect_and_name +3 Potion", 0},
        {5, 0, 5, "Potion", 0},
        {5, -2, 3, "Potion", 1},
    };
    // Units of earlier cases stay in the world, so each case takes the next column.
    int x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Leftovers would spoil the exact counts below, and an unfinished step of the case before
        // would still be queued ahead of the new one.
        world.sequenceQueue.clear();
        world.hitFlashes.clear();
        session.soundRequests.clear();
        Actor& unit = AddUnit(x++, 1, "crew");
        unit.hitPoints = c.hitPoints;
        SequenceActorEffect* step = PostEffect(unit, c.value);
        // The camera has not arrived in the first frame of the step.
        Frame();
        EXPECT_EQ(step->state, ActorEffectState::WaitingForCamera);
        Frame();
        EXPECT_EQ(step->state, ActorEffectState::Applied);
        EXPECT_EQ(unit.hitPoints, c.after);
        std::vector<std::string> shown;
        for (const test::ShownText& text : test::ShownTexts(world)) {
            // Texts of earlier cases may still be in the world, hence the match on the unit as
            // well as on the look.
            if (text.unit == unit.id && text.look == "modifier_positive")
                shown.push_back(text.text);
        }
        EXPECT_EQ(shown, std::vector<std::string>{c.text});
        // A hit through the combat rules flashes the unit.
        EXPECT_EQ(world.hitFlashes.size(), static_cast<std::size_t>(c.damageCalls));
        ASSERT_EQ(session.soundRequests.size(), 1u);
        EXPECT_EQ(session.soundRequests[0].cue, "sfx_heal");
        // Applying the effect does not finish the step; the camera still has to linger.
        EXPECT_FALSE(step->done);
    }
}

TEST_F(TacticsStepsTest, AnEffectStepLingersAndASkipWithoutPopupEndsItAFrameLater)
{
    const float linger = Constants::GetDefault().ActorEffectCameraLingerTime;
    Actor& unit = AddUnit(2, 1, "crew");
    SequenceActorEffect* lingering = PostEffect(unit, 1);
    Frame();
    Frame();
    // Half the linger time is too short. The 0.6 that follows brings the sum to 1.1 times the
    // linger time, past the limit without depending on an exact float comparison.
    Frame(linger * 0.5f);
    EXPECT_FALSE(lingering->done);
    Frame(linger * 0.6f);
    EXPECT_TRUE(lingering->done);

    // This drops the first step, so "lingering" must not be read from here on.
    world.sequenceQueue.clear();
    SequenceActorEffect* skipped = PostEffect(unit, 1);
    // Frames of 0.01 seconds add up to only 0.03, so with a longer linger time it is the skip that
    // ends the step, one frame after the effect was applied.
    skipped->skip = true;
    // A skip still waits for the camera and applies the effect.
    Frame(0.01f);
    EXPECT_EQ(skipped->state, ActorEffectState::WaitingForCamera);
    Frame(0.01f);
    EXPECT_EQ(skipped->state, ActorEffectState::Applied);
    EXPECT_FALSE(skipped->done);
    Frame(0.01f);
    EXPECT_TRUE(skipped->done);
}

TEST_F(TacticsStepsTest, AnEffectStepWithAPopupHoldsTheBattleUntilItIsAnswered)
{
    PopupQueue popups;
    // The session keeps a plain pointer to this local queue, which is why it is set back to null
    // before the test returns.
    session.popups = &popups;
    // A campaign to keep the shown popups in.
    test::Define<QuestDefinition>("quest");
    session.persistent = std::make_shared<Persistent>();
    test::Define<TutorialPopupDefinition>("hint_heal");
    Actor& unit = AddUnit(2, 1, "crew");
    SequenceActorEffect* step = PostEffect(unit, 1);
    step->popup = "hint_heal";
    // Without a popup a skipped step would be done in its third frame, as the test before shows.
    // The popup takes that shortcut away.
    step->skip = true;
    Frame();
    Frame();
    Frame();
    // Skipped, yet it waits for the linger time and the popup.
    EXPECT_FALSE(step->done);
    Frame(Constants::GetDefault().ActorEffectCameraLingerTime);
    // The popup opens only after the linger time has passed. From then on its handle is set and
    // the time scale is 0, and the step stays unfinished until the popup is closed.
    ASSERT_NE(step->popupHandle, nullptr);
    EXPECT_FALSE(step->done);
    EXPECT_FLOAT_EQ(session.timeScale, 0.0f);
    static_cast<BasicPopup*>(step->popupHandle.get())->Close();
    Frame();
    EXPECT_TRUE(step->done);
    session.popups = nullptr;
    // The fixture's destructor clears neither of these two tables, so the test does it for what it
    // defined.
    test::ClearTable<TutorialPopupDefinition>();
    test::ClearTable<QuestDefinition>();
}

// A step made in the memory of a finished one is another step: the camera's wait starts over.
TEST_F(TacticsStepsTest, AStepInTheMemoryOfAFinishedOneStartsTheCameraTimerOver)
{
    // Big enough and aligned for either type, so that two steps made one after the other are
    // certain to have the same address.
    alignas(std::max_align_t) unsigned char memory[std::max(sizeof(SequenceActorEffect), sizeof(SequenceTeleport))];
    for (const std::string key : {"actorEffect", "teleport"}) {
        SCOPED_TRACE(key);
        const auto post = [&] {
            Sequence* step = key == "teleport" ? static_cast<Sequence*>(new (memory) SequenceTeleport())
                                               : static_cast<Sequence*>(new (memory) SequenceActorEffect());
            step->key = key;
            // The memory is a local array and not from the heap, so the deleter may only run the
            // destructor.
            world.sequenceQueue.push_back(std::shared_ptr<Sequence>(step, [](Sequence* gone) { gone->~Sequence(); }));
        };
        post();
        standIns->camera->Update(FrameTime{0.5f, 0.0, false});
        standIns->camera->Update(FrameTime{0.5f, 0.0, false});
        // The first update meets a new step and leaves the timer at 0; the second adds its 0.5.
        // Two updates therefore give 0.5 and not 1.0.
        EXPECT_FLOAT_EQ(standIns->camera->GetStepTimer(), 0.5f);
        // Destroys the first step before the next one is built in the same bytes.
        world.sequenceQueue.clear();
        post();
        standIns->camera->Update(FrameTime{0.5f, 0.0, false});
        // A camera that told steps apart by their address alone would carry on counting and read
        // 1.0 here.
        EXPECT_FLOAT_EQ(standIns->camera->GetStepTimer(), 0.0f);
        // The step has to go before the array does, since the world's queue outlives this
        // function.
        world.sequenceQueue.clear();
    }
}

TEST_F(TacticsStepsTest, StepsOfAGoneUnitEndAtOnce)
{
    // No unit has this id. One call to the runner is enough to end the step, with no camera update
    // before it.
    SequenceActorEffect* effect = sequence->PostActorEffectDefault(Entity::ID(9999), std::string());
    tactics->RunActorEffectStep();
    EXPECT_TRUE(effect->done);
    world.sequenceQueue.clear();
    SequenceTeleport* teleport = sequence->PostTeleport(Entity::ID(9999), {1, 1}, "", "", "");
    tactics->RunTeleportStep(0.1f);
    EXPECT_TRUE(teleport->done);
}

TEST_F(TacticsStepsTest, ASkippedTeleportRunsItsFourStatesInFourFrames)
{
    Actor& unit = AddUnit(2, 1, "cowbots");
    SequenceTeleport* step = sequence->PostTeleport(unit.id, {7, 1}, "", "", "");
    step->skip = true;
    unit.teleporting = true;
    const TeleportState expected[] = {TeleportState::Fading, TeleportState::Arriving, TeleportState::Arrived};
    for (TeleportState state : expected) {
        // The camera is not updated in this test, so a skipped teleport moves through its states
        // without the step timer advancing. A skipped effect step, by contrast, still waits for
        // the camera.
        tactics->RunTeleportStep(0.01f);
        EXPECT_EQ(step->state, state);
        EXPECT_FALSE(step->done);
        // The unit is teleporting until the step has moved it.
        EXPECT_EQ(unit.teleporting, state == TeleportState::Fading);
    }
    // The fourth frame changes no position any more; it only finishes the step that the third left
    // in Arrived.
    tactics->RunTeleportStep(0.01f);
    EXPECT_TRUE(step->done);
    EXPECT_EQ(unit.GetTilePosition(), iVector2(7, 1));
    EXPECT_FALSE(unit.vanished);
    EXPECT_TRUE(unit.refresh);
}

TEST_F(TacticsStepsTest, ATeleportWaitsForTheCameraAndVanishesTheUnitFirst)
{
    const float linger = Constants::GetDefault().TeleportCameraLingerTime;
    Actor& unit = AddUnit(2, 1, "cowbots");
    SequenceTeleport* step = sequence->PostTeleport(unit.id, {7, 1}, "", "", "");
    Frame();
    EXPECT_EQ(step->state, TeleportState::Departing);
    Frame();
    EXPECT_EQ(step->state, TeleportState::Fading);
    EXPECT_TRUE(unit.vanished);
    // Vanishing takes a quarter of a second, and the camera half the linger time.
    Frame(0.1f);
    EXPECT_EQ(step->state, TeleportState::Fading);
    // 0.1 of the 0.25 seconds is 0.4, so the fade starts counting only after the frame that
    // entered Fading.
    EXPECT_NEAR(unit.vanishAmount, 0.4f, 1e-5f);
    // Both waits must be over: 0.1 + 0.2 passes the 0.25 seconds of vanishing, and the other
    // operand covers half the linger time however long that is.
    Frame(std::max(0.2f, linger * 0.5f));
    EXPECT_EQ(step->state, TeleportState::Arriving);
    EXPECT_EQ(unit.GetTilePosition(), iVector2(7, 1));
    Frame();
    EXPECT_EQ(step->state, TeleportState::Arrived);
    Frame(linger);
    EXPECT_TRUE(step->done);
}

TEST_F(TacticsStepsTest, ATeleportWithoutGroundKeepsTheUnitWhereItWas)
{
    Actor& unit = AddUnit(2, 1, "cowbots");
    GraphNode* node = unit.locomotion.node;
    const fpVector2 position = unit.GetPosition();
    // Far outside every map.
    SequenceTeleport* step = sequence->PostTeleport(unit.id, {40, -20}, "", "", "");
    step->skip = true;
    tactics->RunTeleportStep(0.01f);
    // The second frame is the one that would move the unit. The step goes on to Arriving all the
    // same, so a missing landing place does not hold up the queue.
    tactics->RunTeleportStep(0.01f);
    EXPECT_EQ(step->state, TeleportState::Arriving);
    EXPECT_EQ(unit.locomotion.node, node);
    EXPECT_FLOAT_EQ(unit.GetPosition().x, position.x);
    EXPECT_FLOAT_EQ(unit.GetPosition().y, position.y);
}

// A mend heals at most the damage less one, the shrug and the missing hit points; the count is
// reset whatever happens.
TEST_F(TacticsStepsTest, AMendHealsPartOfTheDamageTakenSinceTheLastOne)
{
    struct Case
    {
        std::int32_t damage;
        std::int32_t shrug;
        std::int32_t hitPoints;
        std::int32_t healing; // 0: no step
    };
    // Healing is the smallest of damage - 1, shrug and 10 - hit points. {5, 2, 5} gives min(4, 2,
    // 5) = 2, {3, 5, 7} gives min(2, 5, 3) = 2 and {5, 5, 9} gives min(4, 5, 1) = 1. In the last
    // four rows one of the three is 0 or less, so nothing is queued.
    const Case cases[] = {
        {5, 2, 5, 2}, {3, 5, 7, 2}, {5, 5, 9, 1}, {1, 5, 9, 0}, {0, 5, 5, 0}, {6, 0, 4, 0}, {6, 3, 10, 0},
    };
    int x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.damage << " " << c.shrug << " " << c.hitPoints);
        world.sequenceQueue.clear();
        Actor& unit = AddUnit(x++, 1, "crew", [&c](ActorDefinition& definition) { definition.DamageShrug = c.shrug; });
        unit.hitPoints = c.hitPoints;
        unit.damageSinceMend = c.damage;
        tactics->MendUnit(unit);
        EXPECT_EQ(unit.damageSinceMend, 0);
        if (c.healing == 0) {
            EXPECT_TRUE(world.sequenceQueue.empty());
        } else {
            // Checking the key first makes sure that there is a step to read and that the cast
            // below fits its type.
            ASSERT_EQ(PendingKeys(), std::vector<std::string>{"actorEffect"});
            const auto& step = static_cast<const SequenceActorEffect&>(*world.sequenceQueue[0]);
            EXPECT_EQ(step.value, c.healing);
            EXPECT_EQ(step.unit, unit.id);
            EXPECT_EQ(step.worldText, "modifier_positive");
            EXPECT_EQ(step.name, "term_mend");
            EXPECT_TRUE(step.camera.cinematic);
        }
    }
    // An enemy's mend is shown without the cinematic camera.
    world.sequenceQueue.clear();
    Actor& enemy = AddUnit(8, 1, "cowbots", [](ActorDefinition& definition) { definition.DamageShrug = 3; });
    // min(3 - 1, 3, 10 - 5) = 2, so a step is certain to be queued and its camera can be looked
    // at.
    enemy.hitPoints = 5;
    enemy.damageSinceMend = 3;
    tactics->MendUnit(enemy);
    ASSERT_EQ(world.sequenceQueue.size(), 1u);
    EXPECT_FALSE(static_cast<const SequenceActorEffect&>(*world.sequenceQueue[0]).camera.cinematic);
}

} // namespace tactics_steps_test
} // namespace qrn
