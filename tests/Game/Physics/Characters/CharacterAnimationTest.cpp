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

class CharacterAnimationTest : public CharacterSimulatorTest
{
protected:
    CharacterAnimationTest()
    {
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
        ResetAnimationMachines();
        ClearTable<AnimationDefinition>();
        ClearTable<AnimationMarkerDefinition>();
    }

    // Sets the input and runs a step.
    void Input(const char* name)
    {
        object->PlayAnimation(name);
        Step(0.01f);
    }

    const AnimationPlayer& Player() const { return character->GetPlayer(); }

    GameObject* object = nullptr;
    RigidCharacter* character = nullptr;
};

TEST_F(CharacterAnimationTest, StopStatesStopTheirChannel)
{
    AnimationRequest loop;
    loop.animationName = "Loop";
    loop.layer = 2;
    loop.playMode = PlayMode::Loop;
    character->GetPlayer().Play(loop);
    Input("stop2");
    ASSERT_EQ(Player().GetRecords().back().kind, AnimationPlayer::Record::Stop);
    EXPECT_EQ(Player().GetRecords().back().stop.layer, 2);
    EXPECT_FLOAT_EQ(Player().GetRecords().back().stop.time, 0.5f);
    EXPECT_EQ(Player().GetRecords().back().stop.flags, kStopOverTime);
    ASSERT_NE(Player().FindTrack(2), nullptr); // fading out
    Step(0.5f);
    EXPECT_EQ(Player().FindTrack(2), nullptr);
    EXPECT_TRUE(object->animationMachine->TestCondition("start", false));

    Input("back");
    character->GetPlayer().Play(loop);
    const std::size_t before = Player().GetRecords().size();
    Input("stop");
    ASSERT_EQ(Player().GetRecords().size(), before + 1);
    EXPECT_EQ(Player().GetRecords().back().stop.layer, 0);
    EXPECT_EQ(Player().GetRecords().back().stop.flags, kStopAtOnce);
}

TEST_F(CharacterAnimationTest, OtherColonStatesChangeNothingButStillStart)
{
    const std::size_t before = Player().GetRecords().size();
    object->animationMachine->ClearConditions();
    Input("mark");
    EXPECT_EQ(object->animationMachine->GetCurrentState()->GetName(), ":Mark");
    EXPECT_EQ(Player().GetRecords().size(), before);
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
    EXPECT_EQ(simulator->GetCurrentAnimation(*object), "Wave");
    simulator->RemoveCharacter(object->id);
    EXPECT_EQ(simulator->GetCurrentAnimation(*object), "");
}

// Only an input the machine knows is set, and only on an object with a character.
TEST_F(CharacterAnimationTest, AnInputIsSetOnlyWhenTheMachineKnowsIt)
{
    object->animationMachine->ClearConditions();
    EXPECT_TRUE(simulator->SetCharacterInput(*object, "wave"));
    EXPECT_TRUE(object->animationMachine->TestCondition("wave", false));
    EXPECT_FALSE(simulator->SetCharacterInput(*object, "no_such_input"));
    simulator->RemoveCharacter(object->id);
    object->animationMachine->ClearConditions();
    EXPECT_FALSE(simulator->SetCharacterInput(*object, "wave"));
    EXPECT_FALSE(object->animationMachine->TestCondition("wave", false));
}

TEST_F(CharacterAnimationTest, StatePropertiesFillTheRequest)
{
    Input("wave");
    const AnimationRequest& request = Player().GetRecords().back().request;
    EXPECT_EQ(request.animationName, "Wave");
    EXPECT_EQ(request.layer, 1);
    EXPECT_EQ(request.playMode, PlayMode::Loop);
    EXPECT_FLOAT_EQ(request.rate, 2.0f);
    EXPECT_FLOAT_EQ(request.weight, 0.5f);
    EXPECT_FLOAT_EQ(request.fadeInTime, 0.25f);
    EXPECT_EQ(request.fadeEasing, EasingType::Linear);
}

TEST_F(CharacterAnimationTest, ReenteringTheSameAnimationRestartsOnlyWithRestart)
{
    Input("wave");
    const std::size_t played = Player().GetRecords().size();
    Input("again");
    EXPECT_EQ(object->animationMachine->GetCurrentState()->GetName(), "wave_again");
    EXPECT_EQ(Player().GetRecords().size(), played);
    Input("restart");
    ASSERT_EQ(Player().GetRecords().size(), played + 1);
    EXPECT_EQ(Player().GetRecords().back().request.animationName, "Wave");
}

TEST_F(CharacterAnimationTest, UnknownAnimationsFallBackOrReportDone)
{
    Input("fallback");
    EXPECT_EQ(Player().GetRecords().back().request.animationName, "Idle");
    ASSERT_EQ(session.soundRequests.size(), 1u);
    EXPECT_EQ(session.soundRequests[0].cue, Name("whoosh"));

    ResetAnimationMachines();
    BuildAnimationMachines();
    object->animationMachine = std::make_shared<BehaviorMachine>(*GetAnimationMachineTemplates().at("machine"));
    const std::size_t before = Player().GetRecords().size();
    const AnimationTrack* base = Player().FindTrack(0);
    ASSERT_NE(base, nullptr);
    const std::string kept = base->request.animationName;
    object->animationMachine->ClearConditions();
    Input("nothing");
    EXPECT_EQ(Player().GetRecords().size(), before);
    EXPECT_EQ(Player().FindTrack(0)->request.animationName, kept);
    EXPECT_TRUE(object->animationMachine->TestCondition("done", false));
}

TEST_F(CharacterAnimationTest, MovementSpeedSetsTheRate)
{
    object->movementSpeed = 50.0f;
    Input("walk");
    ASSERT_EQ(Player().GetRecords().back().kind, AnimationPlayer::Record::Modify);
    EXPECT_FLOAT_EQ(Player().GetRecords().back().request.rate, 0.5f);
    EXPECT_EQ(Player().GetRecords().back().request.flags, kModifyRate);
    object->movementSpeed = -50.0f;
    Step(0.01f);
    EXPECT_FLOAT_EQ(Player().FindTrack(0)->request.rate, -0.5f);
}

TEST_F(CharacterAnimationTest, AFinishedBaseLayerSendsDoneOnce)
{
    AnimationRequest wave;
    wave.animationName = "Wave";
    character->GetPlayer().Play(wave);
    object->animationMachine->ClearConditions();
    Step(0.3f);
    EXPECT_FALSE(object->animationMachine->TestCondition("done", false));
    Step(0.3f);
    EXPECT_TRUE(object->animationMachine->TestCondition("done", true));
    Step(0.3f);
    EXPECT_FALSE(object->animationMachine->TestCondition("done", false));
}

class FootstepTest : public CharacterSimulatorTest
{
protected:
    FootstepTest()
    {
        ClearTable<AnimationMarkerDefinition>();
        LoadElements<AnimationMarkerDefinition>(
            Element<AnimationMarkerDefinition>("step",
                                               "<ActorProperty>WalkSound</ActorProperty><ResetTime>1</ResetTime>"
                                               "<FrameSkipCount>1</FrameSkipCount><MinRepeatTime>1</MinRepeatTime>") +
            Element<AnimationMarkerDefinition>("scrape",
                                               "<ActorProperty>ClimbSound</ActorProperty><ResetTime>1</ResetTime>"
                                               "<FrameSkipCount>0</FrameSkipCount><MinRepeatTime>0.5</MinRepeatTime>"));
        auto definition = std::make_shared<ActorDefinition>();
        definition->Name = Name("walker");
        definition->Visuals.RigidCharacter = Name("box");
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
    simulator->OnAnimationMarker("step", unit->id);
    EXPECT_TRUE(session.soundRequests.empty());
    ASSERT_EQ(simulator->FindEntry(unit->id)->markerCounters.size(), 1u);
    simulator->OnAnimationMarker("step", unit->id);
    ASSERT_EQ(session.soundRequests.size(), 1u);
    EXPECT_EQ(session.soundRequests[0].cue, Name("tap"));
    // A second without the marker drops the counter: the count starts again.
    Step(1.1f);
    EXPECT_TRUE(simulator->FindEntry(unit->id)->markerCounters.empty());
    simulator->OnAnimationMarker("step", unit->id);
    EXPECT_EQ(session.soundRequests.size(), 1u);
}

TEST_F(FootstepTest, ARepeatWaitsUntilTheTimerFallsToTheRepeatTime)
{
    simulator->OnAnimationMarker("scrape", unit->id);
    ASSERT_EQ(session.soundRequests.size(), 1u);
    EXPECT_EQ(session.soundRequests[0].cue, Name("clank"));
    simulator->OnAnimationMarker("scrape", unit->id); // timer 1 above 0.5
    EXPECT_EQ(session.soundRequests.size(), 1u);
    Step(0.6f);
    simulator->OnAnimationMarker("scrape", unit->id);
    EXPECT_EQ(session.soundRequests.size(), 2u);
}

TEST_F(FootstepTest, AnUnknownMarkerIsSkippedWithOneWarningPerName)
{
    LogCapture log;
    EXPECT_NO_THROW(simulator->OnAnimationMarker("squeak", unit->id));
    EXPECT_NO_THROW(simulator->OnAnimationMarker("squeak", unit->id));
    EXPECT_NO_THROW(simulator->OnAnimationMarker("creak", unit->id));
    EXPECT_TRUE(simulator->FindEntry(unit->id)->markerCounters.empty());
    EXPECT_TRUE(session.soundRequests.empty());
    int squeaks = 0;
    int creaks = 0;
    for (const std::string& line : log.Lines()) {
        squeaks += line.find("'squeak'") != std::string::npos && line.find("Characters/box.irc") != std::string::npos;
        creaks += line.find("'creak'") != std::string::npos;
    }
    EXPECT_EQ(squeaks, 1);
    EXPECT_EQ(creaks, 1);
}

} // namespace
} // namespace qrn::test
