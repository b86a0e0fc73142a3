/*
 * Drives a box character through an animation machine and checks the tracks that end up in its
 * AnimationPlayer. An input set on the object is taken up by the next simulator step, which moves
 * the machine and turns the new state's attributes into a play or stop request. The simulator
 * answers through the machine's "start" and "done" conditions, which the tests read back. The
 * second fixture sends animation markers straight to the simulator and looks at the sound requests
 * queued in the session. Both fixtures fill shared definition tables, so they clear them before
 * and after use.
 */
#include <gtest/gtest.h>

#include <string>

#include "Framework/Code/Common/Services/LogHandler.h"
#include "tests/Game/Physics/Characters/CharacterSimulatorSupport.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn::test {
namespace {

// One machine whose states each input reaches from "idle".
const char* const kMachine =
    "<InitialState>idle</InitialState>"
    "<State Name='idle'>"
    "<Transition Input='stop2' Destination=':Stop'/>"
    "<Transition Input='stop' Destination='stop_plain'/>"
    "<Transition Input='mark' Destination=':Mark'/>"
    "<Transition Input='wave' Destination='Wave'/>"
    "<Transition Input='wave_again' Destination='wave_again'/>"
    "<Transition Input='fallback' Destination='Dance'/>"
    "<Transition Input='nothing' Destination='Nothing'/>"
    "<Transition Input='walk' Destination='walk'/>"
    "</State>"
    "<State Name=':Stop'><Property Channel='2' FadeOut='0.5'/><Transition Input='back' Destination='idle'/></State>"
    "<State Name='stop_plain' State=':Stop'><Transition Input='back' Destination='idle'/></State>"
    "<State Name=':Mark'><Transition Input='back' Destination='idle'/></State>"
    "<State Name='Wave'><Property Channel='1' PlaybackMode='Loop' TimeScale='2' Alpha='0.5' FadeIn='0.25'/>"
    "<Transition Input='again' Destination='wave_again'/></State>"
    "<State Name='wave_again' State='Wave'><Property Channel='1'/><Transition Input='restart' "
    "Destination='wave_restart'/></State>"
    "<State Name='wave_restart' State='Wave'><Property Channel='1' Restart='true'/></State>"
    "<State Name='Dance'><Property FallbackAnimation='Idle' PlaySound='whoosh'/></State>"
    "<State Name='Nothing'><Property FallbackAnimation='Nope'/></State>"
    "<State Name='walk' State='Loop'><Property MovementSpeed='100' PlaybackMode='Loop'/></State>"
    // Never entered: makes "start" and "done" inputs of the machine.
    "<State Name='unused'><Transition Input='start' Destination='idle'/>"
    "<Transition Input='done' Destination='idle'/></State>";

// Gives each test one door object that runs kMachine, together with its character. Both pointers
// are borrowed, so a test that removes the character must not use character or Player()
// afterwards.
class CharacterAnimationTest : public CharacterSimulatorTest
{
protected:
    CharacterAnimationTest()
    {
        // The order matters: old templates and definitions go first, then the machine is loaded
        // and its template built, and only then is an object made whose definition names it.
        ResetAnimationMachines();
        ClearTable<AnimationDefinition>();
        LoadElements<AnimationDefinition>(Element<AnimationDefinition>("machine", kMachine));
        BuildAnimationMachines();
        auto definition = ObjectDefinition("door");
        definition->Visuals.Animation = Name("machine");
        object = &AddObject(definition, {100.0f, 100.0f});
        simulator->AddCharacter(*object);
        character = simulator->FindCharacter(object->id);
    }

    ~CharacterAnimationTest() override
    {
        // Templates and tables outlive the fixture, so anything left here would be seen by the
        // next test.
        ResetAnimationMachines();
        ClearTable<AnimationDefinition>();
        ClearTable<AnimationMarkerDefinition>();
    }

    // Sets the input and runs a step.
    void Input(const char* name)
    {
        object->PlayAnimation(name);
        // Several expected values below contain this one step of 0.01 s.
        Step(0.01f);
    }

    const AnimationPlayer& Player() const { return character->player; }

    // The tracks of the layer, in order.
    std::vector<const AnimationPlayer::Track*> Layer(std::uint32_t layer) const
    {
        // The pointers lead into the player's own track list and may go stale once a step or a
        // play request changes it, so the tests call Layer again after each step.
        std::vector<const AnimationPlayer::Track*> found;
        for (const AnimationPlayer::Track& track : Player().tracks) {
            if (track.layer == layer)
                found.push_back(&track);
        }
        return found;
    }

    std::uint32_t AnimationIndex(const char* name) const
    {
        // Asks the character's own index, so tests can name an animation instead of relying on its
        // place in the file.
        return RigidCharacterDefinition::Find(character->GetDefinition().animationIndex, name);
    }

    // A looping track on the layer, half faded in over a second, so that a stop shows how it fades.
    void PlayHalfFadedLoop(std::uint32_t layer)
    {
        AnimationPlayer::Request loop;
        loop.name = "Loop";
        loop.layer = layer;
        loop.mode = PlayMode::Loop;
        loop.fadeIn = 1.0f;
        character->player.Play(loop);
        // Updates the player directly, so the fade reaches 0.5 of 1 s while the machine stays
        // where it is. "Loop" lasts 100 s and cannot end during a test.
        character->player.Update(0.5f);
    }

    GameObject* object = nullptr;
    RigidCharacter* character = nullptr;
};

TEST_F(CharacterAnimationTest, StopStatesStopTheirChannel)
{
    PlayHalfFadedLoop(2);
    Input("stop2");
    // Faded out over the state's 0.5 s from where the fade-in stood.
    ASSERT_EQ(Layer(2).size(), 1u);
    // A positive fade length is a fade-out; a fade-in is kept as a negative one.
    EXPECT_FLOAT_EQ(Layer(2)[0]->fadeLength, 0.5f);
    EXPECT_GT(Layer(2)[0]->fadePosition, 0.0f);
    // The fade-out began part of the way in, so another 0.5 s is sure to reach its end. The track
    // then has no weight but is still listed.
    Step(0.5f);
    ASSERT_EQ(Layer(2).size(), 1u);
    EXPECT_EQ(AnimationPlayer::GetEffectiveWeight(*Layer(2)[0]), 0.0f);
    // A complete fade-out goes at the next update.
    Step(0.01f);
    EXPECT_TRUE(Layer(2).empty());
    EXPECT_TRUE(object->animationMachine->TestCondition("start", false));

    // Without properties the base layer stops at once.
    Input("back");
    // Back in "idle", the only state with a "stop" transition. One track goes on the base layer
    // and one on layer 2, to show which of them the stop touches.
    PlayHalfFadedLoop(0);
    PlayHalfFadedLoop(2);
    // "stop_plain" is a stop because its State attribute names ":Stop", not because of its own
    // name. It gives no Channel, so layer 0 is meant, and no FadeOut, so the track goes within the
    // same step.
    Input("stop");
    EXPECT_TRUE(Layer(0).empty());
    EXPECT_EQ(Layer(2).size(), 1u);
}

TEST_F(CharacterAnimationTest, OtherColonStatesChangeNothingButStillStart)
{
    PlayHalfFadedLoop(1);
    const float fade = Layer(1)[0]->fadePosition;
    // Without this, a "start" left from before could pass for the one that ":Mark" has to send.
    object->animationMachine->ClearConditions();
    Input("mark");
    EXPECT_EQ(object->animationMachine->GetCurrentState()->GetName(), ":Mark");
    ASSERT_EQ(Player().tracks.size(), 1u);
    // The fade went on by exactly one step, so the track was neither restarted nor stopped.
    EXPECT_FLOAT_EQ(Layer(1)[0]->fadePosition, fade + 0.01f);
    EXPECT_TRUE(object->animationMachine->TestCondition("start", false));
}

// What the character plays now is named by its state's animation record, else the state itself;
// an object without a character plays nothing.
TEST_F(CharacterAnimationTest, TheCurrentAnimationIsTheStatesRecordElseItsName)
{
    EXPECT_EQ(simulator->GetCurrentAnimation(*object), "idle");
    Input("wave_again");
    EXPECT_EQ(simulator->GetCurrentAnimation(*object), "Wave");
    Input("restart");
    // "wave_restart" also names Wave in its State attribute, so the answer stays the same although
    // the state has changed.
    EXPECT_EQ(simulator->GetCurrentAnimation(*object), "Wave");
    simulator->RemoveCharacter(object->id);
    EXPECT_EQ(simulator->GetCurrentAnimation(*object), "");
}

// Only an input the machine knows is set, and only on an object with a character.
TEST_F(CharacterAnimationTest, AnInputIsSetOnlyWhenTheMachineKnowsIt)
{
    object->animationMachine->ClearConditions();
    EXPECT_TRUE(simulator->SetCharacterInput(*object, "wave"));
    // The condition is set at once, without a step. Passing false only looks at it and leaves it
    // set.
    EXPECT_TRUE(object->animationMachine->TestCondition("wave", false));
    EXPECT_FALSE(simulator->SetCharacterInput(*object, "no_such_input"));
    simulator->RemoveCharacter(object->id);
    // The machine stays with the object when its character goes, so it can still show whether the
    // refused input was set. The earlier "wave" has to be cleared first.
    object->animationMachine->ClearConditions();
    EXPECT_FALSE(simulator->SetCharacterInput(*object, "wave"));
    EXPECT_FALSE(object->animationMachine->TestCondition("wave", false));
}

TEST_F(CharacterAnimationTest, StatePropertiesFillTheRequest)
{
    Input("wave");
    ASSERT_EQ(Layer(1).size(), 1u);
    const AnimationPlayer::Track& track = *Layer(1)[0];
    EXPECT_EQ(track.index, AnimationIndex("Wave"));
    EXPECT_EQ(track.mode, PlayMode::Loop);
    // TimeScale becomes the rate and Alpha the weight; the fade is kept separately and does not
    // change the weight.
    EXPECT_FLOAT_EQ(track.rate, 2.0f);
    EXPECT_FLOAT_EQ(track.weight, 0.5f);
    // The 0.25 s fade-in has run one 0.01 s step.
    EXPECT_FLOAT_EQ(track.fadeLength, -0.25f);
    // A fade-in counts up from its negative length towards zero: -0.25 + 0.01 = -0.24.
    EXPECT_FLOAT_EQ(track.fadePosition, -0.24f);
    EXPECT_EQ(track.easing, EasingType::Linear);
}

TEST_F(CharacterAnimationTest, ReenteringTheSameAnimationRestartsOnlyWithRestart)
{
    Input("wave");
    Input("again");
    EXPECT_EQ(object->animationMachine->GetCurrentState()->GetName(), "wave_again");
    EXPECT_EQ(Layer(1).size(), 1u);
    // "wave_again" asks for no loop. The track still loops, so it is the one from "wave" running
    // on and not a new one.
    EXPECT_EQ(Layer(1)[0]->mode, PlayMode::Loop);
    Input("restart");
    // The new track (the restarting state plays once, without a fade) covers the old one at once.
    ASSERT_EQ(Layer(1).size(), 1u);
    EXPECT_EQ(Layer(1)[0]->index, AnimationIndex("Wave"));
    EXPECT_EQ(Layer(1)[0]->mode, PlayMode::OnceStop);
    // Just one step old. The first track had been running since "wave" and would be further along.
    EXPECT_FLOAT_EQ(Layer(1)[0]->time, 0.01f);
}

TEST_F(CharacterAnimationTest, UnknownAnimationsFallBackOrReportDone)
{
    // The box has no animation called "Dance", so the state's FallbackAnimation is played on the
    // base layer. The state's sound is requested all the same.
    Input("fallback");
    ASSERT_EQ(Layer(0).size(), 1u);
    EXPECT_EQ(Layer(0)[0]->index, AnimationIndex("Idle"));
    ASSERT_EQ(session.soundRequests.size(), 1u);
    EXPECT_EQ(session.soundRequests[0].cue, Name("whoosh"));

    ResetAnimationMachines();
    BuildAnimationMachines();
    // "Dance" has no transition out, so the object gets a new copy of the template, which starts
    // again in "idle".
    object->animationMachine = std::make_shared<BehaviorMachine>(*GetAnimationMachineTemplates().at("machine"));
    object->animationMachine->ClearConditions();
    Input("nothing");
    // Neither "Nothing" nor its fallback "Nope" exists, so the Idle track from the first half
    // plays on untouched. It lasts 1 s and has run for only two short steps, so the "done" below
    // cannot come from its end.
    ASSERT_EQ(Player().tracks.size(), 1u);
    EXPECT_EQ(Layer(0)[0]->index, AnimationIndex("Idle"));
    EXPECT_TRUE(object->animationMachine->TestCondition("done", false));
}

TEST_F(CharacterAnimationTest, MovementSpeedSetsTheRate)
{
    // The rate is the object's speed divided by the state's MovementSpeed: 50 / 100 = 0.5.
    object->movementSpeed = 50.0f;
    Input("walk");
    ASSERT_EQ(Layer(0).size(), 1u);
    EXPECT_EQ(Layer(0)[0]->index, AnimationIndex("Loop"));
    EXPECT_FLOAT_EQ(Layer(0)[0]->rate, 0.5f);
    // No input is given here. The rate follows the speed on each step while the state lasts, and a
    // negative speed plays backwards.
    object->movementSpeed = -50.0f;
    Step(0.01f);
    EXPECT_FLOAT_EQ(Layer(0)[0]->rate, -0.5f);
}

TEST_F(CharacterAnimationTest, AFinishedBaseLayerSendsDoneOnce)
{
    AnimationPlayer::Request wave;
    wave.name = "Wave";
    // Played without the machine, which stays in "idle"; that state has no transition on "done",
    // so nothing there uses the condition up.
    character->player.Play(wave);
    object->animationMachine->ClearConditions();
    // "Wave" lasts 0.5 s: it is still running at 0.3 s and over at 0.6 s.
    Step(0.3f);
    EXPECT_FALSE(object->animationMachine->TestCondition("done", false));
    Step(0.3f);
    // Passing true also clears the condition, so the check after the next step would see a second
    // "done".
    EXPECT_TRUE(object->animationMachine->TestCondition("done", true));
    Step(0.3f);
    EXPECT_FALSE(object->animationMachine->TestCondition("done", false));
}

// Puts one walking unit in the World and calls OnAnimationMarker by hand, so no animation has to
// contain the markers.
class FootstepTest : public CharacterSimulatorTest
{
protected:
    FootstepTest()
    {
        ClearTable<AnimationMarkerDefinition>();
        // ActorProperty chooses which of the unit's sounds a marker plays, here "tap" for "step"
        // and "clank" for "scrape". "step" skips its first marker and "scrape" skips none.
        LoadElements<AnimationMarkerDefinition>(
            Element<AnimationMarkerDefinition>("step",
                                               "<ActorProperty>WalkSound</ActorProperty><ResetTime>1</ResetTime>"
                                               "<FrameSkipCount>1</FrameSkipCount><MinRepeatTime>1</MinRepeatTime>") +
            Element<AnimationMarkerDefinition>("scrape",
                                               "<ActorProperty>ClimbSound</ActorProperty><ResetTime>1</ResetTime>"
                                               "<FrameSkipCount>0</FrameSkipCount><MinRepeatTime>0.5</MinRepeatTime>"));
        auto definition = std::make_shared<ActorDefinition>();
        definition->Name = Name("walker");
        definition->Visuals.RigidCharacter = Name(kBox);
        definition->WalkSound = Name("tap");
        definition->ClimbSound = Name("clank");
        unit = &Add(std::make_unique<Actor>(definition), {100.0f, 100.0f});
        simulator->AddCharacter(*unit);
    }
    ~FootstepTest() override { ClearTable<AnimationMarkerDefinition>(); }

    Actor* unit = nullptr;
};

TEST_F(FootstepTest, TheFirstMarkerAfterAPauseIsSilentAndTheSecondSounds)
{
    // FrameSkipCount 1 uses up this marker: a counter is created but no sound is requested.
    simulator->OnAnimationMarker(Name("step"), unit->id);
    EXPECT_TRUE(session.soundRequests.empty());
    ASSERT_EQ(simulator->FindEntry(unit->id)->markerCounters.size(), 1u);
    // The timer still stands at its ResetTime of 1, which is not above the MinRepeatTime of 1, so
    // nothing holds the sound back.
    simulator->OnAnimationMarker(Name("step"), unit->id);
    ASSERT_EQ(session.soundRequests.size(), 1u);
    EXPECT_EQ(session.soundRequests[0].cue, Name("tap"));
    // A second without the marker drops the counter: the count starts again.
    Step(1.1f);
    EXPECT_TRUE(simulator->FindEntry(unit->id)->markerCounters.empty());
    simulator->OnAnimationMarker(Name("step"), unit->id);
    EXPECT_EQ(session.soundRequests.size(), 1u);
}

TEST_F(FootstepTest, ARepeatWaitsUntilTheTimerFallsToTheRepeatTime)
{
    simulator->OnAnimationMarker(Name("scrape"), unit->id);
    ASSERT_EQ(session.soundRequests.size(), 1u);
    EXPECT_EQ(session.soundRequests[0].cue, Name("clank"));
    simulator->OnAnimationMarker(Name("scrape"), unit->id); // timer 1 above 0.5
    EXPECT_EQ(session.soundRequests.size(), 1u);
    // The timer falls from 1 to 0.4, below the repeat time of 0.5 but not yet to zero, so the same
    // counter is still in use.
    Step(0.6f);
    simulator->OnAnimationMarker(Name("scrape"), unit->id);
    EXPECT_EQ(session.soundRequests.size(), 2u);
}

TEST_F(FootstepTest, AnUnknownMarkerIsSkippedWithOneWarningPerName)
{
    // Must exist before the first marker is sent, or the warnings would be missed.
    LogCapture log;
    EXPECT_NO_THROW(simulator->OnAnimationMarker(Name("squeak"), unit->id));
    EXPECT_NO_THROW(simulator->OnAnimationMarker(Name("squeak"), unit->id));
    EXPECT_NO_THROW(simulator->OnAnimationMarker(Name("creak"), unit->id));
    EXPECT_TRUE(simulator->FindEntry(unit->id)->markerCounters.empty());
    EXPECT_TRUE(session.soundRequests.empty());
    int squeaks = 0;
    int creaks = 0;
    for (const std::string& line : log.Lines()) {
        // The warning must name both the marker and the character file it came from.
        squeaks += line.find("'squeak'") != std::string::npos && line.find("Characters/box.irc") != std::string::npos;
        creaks += line.find("'creak'") != std::string::npos;
    }
    EXPECT_EQ(squeaks, 1);
    // A second name gets its own warning, so one unknown marker does not silence the others.
    EXPECT_EQ(creaks, 1);
}

} // namespace
} // namespace qrn::test
