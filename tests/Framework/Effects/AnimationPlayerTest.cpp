#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Effects/AnimationPlayer.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"

namespace qrn {
namespace {

class AnimationPlayerTest : public ::testing::Test
{
protected:
    AnimationPlayerTest()
    {
        auto def = std::make_shared<RigidCharacterDefinition>();
        def->AddBone("Root", -1, {});
        CharacterAnimation walk;
        walk.name = "Walk";
        walk.length = 1.0f;
        // Given out of order; the definition sorts them.
        walk.markers = {{0.75f, "step.r"}, {0.0f, "start"}, {0.25f, "step.l"}};
        def->AddAnimation(walk);
        CharacterAnimation wave;
        wave.name = "Wave";
        wave.length = 0.5f;
        def->AddAnimation(wave);
        player = std::make_unique<AnimationPlayer>(def);
        connection = player->markerEvent.Connect([this](const std::string& name) { markers.push_back(name); });
    }

    AnimationRequest Request(const std::string& name, PlayMode mode, std::int32_t layer = 0)
    {
        AnimationRequest request;
        request.animationName = name;
        request.playMode = mode;
        request.layer = layer;
        return request;
    }

    std::unique_ptr<AnimationPlayer> player;
    EventConnection connection;
    std::vector<std::string> markers;
};

TEST(PlayMode, ParsesExactNamesAndDefaultsToOnceStop)
{
    EXPECT_EQ(ParsePlayMode("OnceStop"), PlayMode::OnceStop);
    EXPECT_EQ(ParsePlayMode("OnceRemove"), PlayMode::OnceRemove);
    EXPECT_EQ(ParsePlayMode("Loop"), PlayMode::Loop);
    EXPECT_EQ(ParsePlayMode("Stop"), PlayMode::Stop);
    EXPECT_EQ(ParsePlayMode("loop"), PlayMode::OnceStop);
    EXPECT_EQ(ParsePlayMode(""), PlayMode::OnceStop);
}

TEST_F(AnimationPlayerTest, OnceStopFinishesTheBaseLayerAtItsLength)
{
    player->Play(Request("Wave", PlayMode::OnceStop));
    player->Update(0.3f);
    EXPECT_FALSE(player->IsBaseLayerFinished());
    player->Update(0.3f);
    EXPECT_TRUE(player->IsBaseLayerFinished());
    ASSERT_NE(player->FindTrack(0), nullptr);
    EXPECT_FLOAT_EQ(player->FindTrack(0)->time, 0.5f);

    // Only layer 0 counts, and only OnceStop.
    player->Play(Request("Wave", PlayMode::OnceRemove));
    player->Update(1.0f);
    EXPECT_EQ(player->FindTrack(0), nullptr);
    EXPECT_FALSE(player->IsBaseLayerFinished());
    player->Play(Request("Wave", PlayMode::OnceStop, 1));
    player->Update(1.0f);
    EXPECT_FALSE(player->IsBaseLayerFinished());
}

TEST_F(AnimationPlayerTest, UnknownNamesMakeNoTrackAndKeepTheLayer)
{
    player->Play(Request("Walk", PlayMode::Loop));
    player->Play(Request("Dance", PlayMode::Loop));
    ASSERT_NE(player->FindTrack(0), nullptr);
    EXPECT_EQ(player->FindTrack(0)->request.animationName, "Walk");
    ASSERT_EQ(player->GetRecords().size(), 2u);
    EXPECT_EQ(player->GetRecords()[1].request.animationName, "Dance");

    // A compound (no name) has no length and never finishes.
    AnimationRequest compound;
    compound.animationIndex = 2;
    player->Play(compound);
    player->Update(100.0f);
    EXPECT_EQ(player->FindTrack(0)->request.animationIndex, 2);
    EXPECT_FALSE(player->IsBaseLayerFinished());

    player->Play(Request("", PlayMode::Stop));
    EXPECT_EQ(player->FindTrack(0), nullptr);
}

TEST_F(AnimationPlayerTest, MarkersArePassedOnceEachLapAndBackward)
{
    player->Play(Request("Walk", PlayMode::Loop));
    player->Update(0.5f);
    EXPECT_EQ(markers, (std::vector<std::string>{"step.l"}));
    markers.clear();
    // Past the end, around to 0.3: the right step, the start of the next lap, the left step.
    player->Update(0.8f);
    EXPECT_EQ(markers, (std::vector<std::string>{"step.r", "start", "step.l"}));
    EXPECT_NEAR(player->FindTrack(0)->time, 0.3f, 1e-5f);
    markers.clear();

    AnimationRequest back = Request("Walk", PlayMode::Loop);
    back.rate = -1.0f;
    back.startTime = -0.1f; // 0.9
    player->Play(back);
    EXPECT_FLOAT_EQ(player->FindTrack(0)->time, 0.9f);
    player->Update(0.7f);
    EXPECT_EQ(markers, (std::vector<std::string>{"step.r", "step.l"}));
    markers.clear();

    // A OnceStop track stops raising at its end.
    player->Play(Request("Walk", PlayMode::OnceStop));
    player->Update(5.0f);
    EXPECT_EQ(markers, (std::vector<std::string>{"step.l", "step.r"}));
}

TEST_F(AnimationPlayerTest, ModifyChangesOnlyWhatTheFlagsSelect)
{
    player->Play(Request("Walk", PlayMode::Loop));
    player->Play(Request("Wave", PlayMode::Loop, 1));
    AnimationRequest modify;
    modify.layer = 1;
    modify.rate = -2.0f;
    modify.weight = 0.25f;
    modify.flags = kModifyWeight;
    player->ModifyTracks(modify);
    EXPECT_FLOAT_EQ(player->FindTrack(1)->request.weight, 0.25f);
    EXPECT_FLOAT_EQ(player->FindTrack(1)->request.rate, 1.0f);
    EXPECT_FLOAT_EQ(player->FindTrack(0)->request.weight, 1.0f);
    modify.flags = kModifyRate;
    modify.weight = 1.0f;
    player->ModifyTracks(modify);
    EXPECT_FLOAT_EQ(player->FindTrack(1)->request.rate, -2.0f);
    EXPECT_FLOAT_EQ(player->FindTrack(1)->request.weight, 0.25f);
}

TEST_F(AnimationPlayerTest, StopAtOnceOverTimeAndOnAllLayers)
{
    player->Play(Request("Walk", PlayMode::Loop, 0));
    player->Play(Request("Walk", PlayMode::Loop, 2));
    player->StopTracks({2, 0.5f, kStopOverTime});
    ASSERT_NE(player->FindTrack(2), nullptr);
    player->Update(0.4f);
    EXPECT_NE(player->FindTrack(2), nullptr);
    player->Update(0.2f);
    EXPECT_EQ(player->FindTrack(2), nullptr);
    EXPECT_NE(player->FindTrack(0), nullptr);

    // A zero fade time removes at once.
    player->Play(Request("Walk", PlayMode::Loop, 2));
    player->StopTracks({2, 0.0f, kStopOverTime});
    EXPECT_EQ(player->FindTrack(2), nullptr);

    player->Play(Request("Walk", PlayMode::Loop, 3));
    player->StopTracks({0, 0.0f, kStopAtOnce | kStopAllLayers});
    EXPECT_TRUE(player->GetTracks().empty());
    EXPECT_EQ(player->GetRecords().back().kind, AnimationPlayer::Record::Stop);
    EXPECT_EQ(player->GetRecords().back().stop.flags, kStopAtOnce | kStopAllLayers);
}

} // namespace
} // namespace qrn
