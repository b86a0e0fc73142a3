/*
 * Drives a player through play, stop and modify requests on a small two-bone character and checks
 * its tracks, markers, visibility bits and pose. Play adds tracks in layer order; Update drops
 * covered and finished tracks, moves times and fades, picks frames and reports markers; Evaluate
 * then blends the remaining tracks into the pose. Step calls UpdateNested before these two, so
 * nested players move ahead of the tracks that show them. A track that finishes or becomes covered
 * during one update is still listed until the next, which is why several tests add a step of zero
 * time.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Effects/AnimationPlayer.h"
#include "Framework/Code/Common/Effects/BoneBlend.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "tests/Support/CharacterContent.h"

namespace qrn {
namespace animation_player_test {

using Track = AnimationPlayer::Track;
using Request = AnimationPlayer::Request;
using StopRequest = AnimationPlayer::StopRequest;

constexpr float kPi = 3.14159265358979f;

// Two bones (Root, Arm), quads "body" and "arm", an empty "tip" on the arm, 30 frames per second.
// "Swing": 31 frames, the arm turning 3 degrees and moving 1 unit along x per frame, "arm" hidden in
// frames 10-20, markers "mid" on 15 and a "nointerp" on 5. "Walk": 30 frames with markers on 0, 1, 2,
// 29. "Long": 61 frames (2 s). "Still": one frame. "Nothing": no frames.
IrcDescription Arm()
{
    // A length in seconds counts the steps between frames, not the frames: 31 frames at 30 per
    // second last 1 s and 61 last 2 s. Tests turn times into frames by this, so changing the rate
    // or a frame count breaks their numbers.
    IrcDescription d;
    d.frameRate = 30;
    d.textures = {"body.png"};
    d.bones = {{"Root", 0}, {"Arm", 0}};
    d.quads = {{"body", 0, 0, {}}, {"arm", 1, 0, MakeIrcTransform(40.0f, 0.0f, 0.0f, 0.0f)}};
    d.empties = {{"tip", 1, MakeIrcTransform(80.0f, 0.0f, 0.0f, 0.0f), {}}};
    IrcDescription::Animation swing{"Swing", {}};
    for (int f = 0; f <= 30; ++f) {
        const bool hidden = f >= 10 && f <= 20;
        const char* marker = f == 15 ? "mid" : (f == 5 ? "nointerp" : "");
        // Within Swing the arm's pose names its frame: 45 degrees comes from frame 15 alone. The
        // two flags follow the quad order, body then arm.
        swing.frames.push_back(
            test::Pose({{}, MakeIrcTransform(static_cast<float>(f), 0.0f, 0.0f, 3.0f * static_cast<float>(f))},
                       {false, hidden}, marker));
    }
    IrcDescription::Animation walk{"Walk", {}};
    for (int f = 0; f < 30; ++f) {
        const char* markers[] = {"start", "one", "two"};
        const std::string marker = f < 3 ? markers[f] : (f == 29 ? "last" : "");
        walk.frames.push_back(test::Pose({{}, MakeIrcTransform(0.0f, static_cast<float>(f), 0.0f, 0.0f)}, {}, marker));
    }
    d.animations = {swing, walk, test::HeldAnimation("Long", 61),
                    test::HeldAnimation("Still", 1, test::Pose({{}, MakeIrcTransform(0.0f, 0.0f, 0.0f, 45.0f)})),
                    IrcDescription::Animation{"Nothing", {}}};
    return d;
}

class AnimationPlayerTest : public ::testing::Test
{
protected:
    AnimationPlayerTest()
    {
        // The callback writes to the fixture's own list, so a test that copies it to another
        // player collects that player's markers in the same place and must clear the list first.
        player.markerCallback = [this](mapped_const_string_ref marker) { markers.push_back(marker.str()); };
    }

    static Request Named(const std::string& name, std::uint32_t layer = 0, PlayMode mode = PlayMode::OnceStop)
    {
        Request request;
        request.name = name;
        request.layer = layer;
        request.mode = mode;
        return request;
    }

    void Step(float dt)
    {
        // Nested players move first, so a nested track is blended at the time just reached and not
        // one step late.
        player.UpdateNested(dt);
        player.Update(dt);
        player.Evaluate();
    }

    // The arm bone's turn in the pose, in degrees.
    float ArmDegrees() const { return std::atan2(player.pose[1].m[0][1], player.pose[1].m[0][0]) * 180.0f / kPi; }

    // Must stay before player, whose initializer dereferences it: members are set up in the order
    // they are declared.
    std::shared_ptr<RigidCharacterDefinition> definition = test::LoadDescription(Arm());
    AnimationPlayer player{*definition};
    std::vector<std::string> markers;
};

TEST_F(AnimationPlayerTest, StartsWithIdentityPoseAndClearBits)
{
    // One matrix for each bone. The three visibility bits stand for two quads and one empty, and a
    // set bit means hidden.
    ASSERT_EQ(player.pose.size(), 2u);
    EXPECT_EQ(player.pose[1].t[0], 0.0f);
    EXPECT_EQ(player.visibility, std::vector<bool>(3, false));
    EXPECT_TRUE(player.IsBaseLayerDone());
}

TEST_F(AnimationPlayerTest, PlayInsertsAfterTheLastTrackOfItsLayer)
{
    player.Play(Named("Walk", 0));
    player.Play(Named("Long", 1));
    player.Play(Named("Swing", 0));
    // The order is Walk, Swing, Long: Swing goes behind Walk, the last track of layer 0, and ahead
    // of Long although Long was added earlier.
    ASSERT_EQ(player.tracks.size(), 3u);
    const std::uint32_t walk = RigidCharacterDefinition::Find(definition->animationIndex, "Walk");
    const std::uint32_t swing = RigidCharacterDefinition::Find(definition->animationIndex, "Swing");
    EXPECT_EQ(player.tracks[0].index, walk);
    EXPECT_EQ(player.tracks[1].index, swing);
    EXPECT_EQ(player.tracks[2].layer, 1u);
    // Layers compare as unsigned numbers.
    player.Play(Named("Still", 0xFFFFFFFFu));
    EXPECT_EQ(player.tracks.back().layer, 0xFFFFFFFFu);
}

TEST_F(AnimationPlayerTest, PlayIgnoresWhatItCannotSample)
{
    struct Case
    {
        const char* what;
        Request request;
    };
    // A request without a name picks a nested player by index. Here 0 is refused because no nested
    // player exists yet; after AddNestedPlayers makes three, 3 is one past the end and 2 is the
    // last that works.
    Request nested;
    nested.index = 0;
    const Case cases[] = {
        {"unknown name", Named("Run")},
        {"animation without frames", Named("Nothing")},
        {"nested index without nested players", nested},
    };
    for (const Case& c : cases) {
        player.Play(c.request);
        EXPECT_TRUE(player.tracks.empty()) << c.what;
    }
    const std::uint32_t first = player.AddNestedPlayers();
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(player.nested.size(), 3u);
    nested.index = 3;
    player.Play(nested);
    EXPECT_TRUE(player.tracks.empty());
    nested.index = 2;
    player.Play(nested);
    ASSERT_EQ(player.tracks.size(), 1u);
    EXPECT_TRUE(player.tracks[0].nested);
    EXPECT_EQ(player.tracks[0].index, 2u);
}

TEST_F(AnimationPlayerTest, NegativeStartCountsBackOnNamedTracksOnly)
{
    Request named = Named("Long");
    // Long lasts 2 s, so -0.5 becomes 2 - 0.5 = 1.5. The nested track below keeps -0.5 as given.
    named.start = -0.5f;
    player.Play(named);
    EXPECT_FLOAT_EQ(player.tracks[0].time, 1.5f);
    player.AddNestedPlayers();
    Request nested;
    nested.start = -0.5f;
    nested.layer = 1;
    player.Play(nested);
    EXPECT_FLOAT_EQ(player.tracks[1].time, -0.5f);
    // The fade fields of a track played without a fade.
    EXPECT_EQ(player.tracks[1].fadePosition, 0.0f);
    // A negative length marks a fade-in, and a position of 0 is its end, so an unfaded track looks
    // like one whose fade-in is over.
    EXPECT_EQ(player.tracks[1].fadeLength, -1.0f);
}

TEST_F(AnimationPlayerTest, FadeInEasesTheWeightAndThenCoversEarlierTracks)
{
    player.Play(Named("Long", 0, PlayMode::Loop));
    Request fading = Named("Swing", 0, PlayMode::Loop);
    fading.fadeIn = 0.5f;
    fading.easing = EasingType::SmoothStep;
    player.Play(fading);
    // A fade-in runs its position from minus its length up to 0, and the length is stored negative
    // too.
    EXPECT_FLOAT_EQ(player.tracks[1].fadePosition, -0.5f);
    EXPECT_FLOAT_EQ(player.tracks[1].fadeLength, -0.5f);
    EXPECT_EQ(AnimationPlayer::GetEffectiveWeight(player.tracks[1]), 0.0f);
    Step(0.25f);
    ASSERT_EQ(player.tracks.size(), 2u);
    // Halfway, the position is -0.25 and the share is 1 - 0.25 / 0.5 = 0.5; the smooth step maps
    // 0.5 to 3 * 0.25 - 2 * 0.125 = 0.5.
    EXPECT_FLOAT_EQ(AnimationPlayer::GetEffectiveWeight(player.tracks[1]), 0.5f);
    EXPECT_TRUE(player.IsLayerFading(0));
    Step(0.25f);
    EXPECT_EQ(player.tracks[1].fadePosition, 0.0f);
    EXPECT_FALSE(player.IsLayerFading(0));
    ASSERT_EQ(player.tracks.size(), 2u);
    // The fade ended in the last step, but covered tracks are judged by the fades as they stood
    // before that step moved them, so Long goes one update later.
    Step(0.0f);
    ASSERT_EQ(player.tracks.size(), 1u);
    EXPECT_EQ(player.tracks[0].index, RigidCharacterDefinition::Find(definition->animationIndex, "Swing"));
}

TEST_F(AnimationPlayerTest, AQueuedTrackShieldsEarlierTracksAndWaits)
{
    // It takes two steps to clear this layer: the first removes Swing, which still shields Long
    // during that pass, and the second removes Long.
    player.Play(Named("Long", 0, PlayMode::OnceStop));
    Request queued = Named("Swing");
    queued.queued = true;
    player.Play(queued);
    player.Play(Named("Walk", 0, PlayMode::Loop));
    // The fully-in Walk covers the queued track; the queued track shields the one before it.
    Step(0.1f);
    ASSERT_EQ(player.tracks.size(), 2u);
    EXPECT_EQ(player.tracks[0].index, RigidCharacterDefinition::Find(definition->animationIndex, "Long"));
    Step(0.1f);
    ASSERT_EQ(player.tracks.size(), 1u);
    EXPECT_EQ(player.tracks[0].index, RigidCharacterDefinition::Find(definition->animationIndex, "Walk"));
}

TEST_F(AnimationPlayerTest, AQueuedTrackStartsWhenTheTrackBeforeItAllowsIt)
{
    // The queued Swing waits while Long plays once and has not ended. A looping track has no end
    // to wait for, so it does not hold the queue back, nor does one that is stopped or on its way
    // out.
    struct Case
    {
        const char* what;
        PlayMode before;
        bool fadingOut;
        bool starts;
    };
    const Case cases[] = {
        {"playing once", PlayMode::OnceStop, false, false},
        {"looping", PlayMode::Loop, false, true},
        {"stopped", PlayMode::Stop, false, true},
        {"fading out", PlayMode::OnceStop, true, true},
    };
    for (const Case& c : cases) {
        AnimationPlayer p(*definition);
        Request first = Named("Long", 0, c.before);
        first.fadeOut = 1.0f;
        // The fading case needs a fade-in that is under way: a fully-in track that is stopped has
        // no weight left and would be gone at the next update, before the queue is checked.
        first.fadeIn = c.fadingOut ? 1.0f : 0.0f;
        p.Play(first);
        if (c.fadingOut) {
            // Half faded in, then fading out: not yet complete.
            p.Update(0.5f);
            p.StopTracks({0, 0.0f, StopTrackFlags::None});
        }
        Request queued = Named("Swing");
        queued.queued = true;
        p.Play(queued);
        p.Update(0.1f);
        ASSERT_EQ(p.tracks.size(), 2u) << c.what;
        EXPECT_EQ(!p.tracks[1].queued, c.starts) << c.what;
        // A track let in by this update also advances in it, so its time is 0.1 and not 0.
        EXPECT_FLOAT_EQ(p.tracks[1].time, c.starts ? 0.1f : 0.0f) << c.what;
    }
    // First of its layer: starts at once.
    player.Play(Named("Long", 1));
    // Long on layer 1 stands before it in the list and is still playing once, but on another
    // layer, so it does not hold Swing back.
    Request alone = Named("Swing", 2);
    alone.queued = true;
    player.Play(alone);
    player.Update(0.1f);
    EXPECT_FALSE(player.tracks[1].queued);
}

TEST_F(AnimationPlayerTest, StopTracksByFlags)
{
    // The stop request holds a layer, a time and flags. The time counts with OverTime; without it
    // the track's own fadeOut is used, and AtOnce ignores both. Position and length are in
    // seconds: half in and stopped over 1 s starts at 0.5 of 1. The other-layer row keeps 0 and
    // -1, the values of an unfaded track.
    struct Case
    {
        const char* what;
        StopRequest stop;
        float fadeIn;
        float fadeOut;
        bool queued;
        std::size_t left;
        float fadePosition;
        float fadeLength;
    };
    const Case cases[] = {
        {"at once", {0, 5.0f, StopTrackFlags::AtOnce}, 0.0f, 1.0f, false, 0, 0, 0},
        {"over no time", {0, 0.0f, StopTrackFlags::OverTime}, 0.0f, 1.0f, false, 0, 0, 0},
        {"fully in, own fade-out", {0, 0.0f, StopTrackFlags::None}, 0.0f, 0.5f, false, 1, 0.5f, 0.5f},
        {"fully in, given time", {0, 2.0f, StopTrackFlags::OverTime}, 0.0f, 0.5f, false, 1, 2.0f, 2.0f},
        {"half faded in", {0, 1.0f, StopTrackFlags::OverTime}, 1.0f, 0.0f, false, 1, 0.5f, 1.0f},
        {"no fade-out time", {0, 0.0f, StopTrackFlags::None}, 0.0f, 0.0f, false, 0, 0, 0},
        {"unfaded removed", {0, 1.0f, StopTrackFlags::RemoveUnfaded}, 0.0f, 0.0f, false, 0, 0, 0},
        {"queued", {0, 1.0f, StopTrackFlags::OverTime}, 0.0f, 1.0f, true, 0, 0, 0},
        {"other layer", {1, 0.0f, StopTrackFlags::AtOnce}, 0.0f, 1.0f, false, 1, 0.0f, -1.0f},
        {"all layers", {1, 0.0f, StopTrackFlags::AtOnce | StopTrackFlags::AllLayers}, 0.0f, 1.0f, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        AnimationPlayer p(*definition);
        Request request = Named("Long", 0, PlayMode::Loop);
        request.fadeIn = c.fadeIn;
        request.fadeOut = c.fadeOut;
        request.queued = c.queued;
        request.easing = EasingType::Linear;
        p.Play(request);
        // Runs half of the fade-in, so with linear easing the weight is 0.5 when the stop arrives.
        if (c.fadeIn > 0.0f)
            p.Update(c.fadeIn / 2.0f);
        const float before = AnimationPlayer::GetEffectiveWeight(p.tracks[0]);
        p.StopTracks(c.stop);
        ASSERT_EQ(p.tracks.size(), c.left) << c.what;
        if (c.left == 0)
            continue;
        EXPECT_FLOAT_EQ(p.tracks[0].fadePosition, c.fadePosition) << c.what;
        EXPECT_FLOAT_EQ(p.tracks[0].fadeLength, c.fadeLength) << c.what;
        // Turning a fade-in around halfway must not make the weight jump: 1 - 0.5 / 1 is 0.5
        // again. The rows that start fully in are left out.
        if (c.fadeIn > 0.0f)
            EXPECT_FLOAT_EQ(AnimationPlayer::GetEffectiveWeight(p.tracks[0]), before) << c.what;
    }
}

TEST_F(AnimationPlayerTest, AFullyInTrackStoppedHasNoWeightAndGoesAtTheNextUpdate)
{
    Request request = Named("Long", 0, PlayMode::Loop);
    request.fadeOut = 0.5f;
    player.Play(request);
    player.StopTracks({0, 0.0f, StopTrackFlags::None});
    // The fade-out starts with its position equal to its length, 0.5 of 0.5, so it counts as
    // complete and the next update removes the track, however short.
    EXPECT_EQ(AnimationPlayer::GetEffectiveWeight(player.tracks[0]), 0.0f);
    player.Update(0.01f);
    EXPECT_TRUE(player.tracks.empty());
}

TEST_F(AnimationPlayerTest, ModifyTracksChangesTheLayerByFlags)
{
    // Layer order puts Walk at 0, the playing Long at 1 and the queued Long at 2, which the
    // indexes below rely on.
    Request queued = Named("Long", 1, PlayMode::OnceStop);
    queued.queued = true;
    player.Play(Named("Long", 1));
    player.Play(queued);
    player.Play(Named("Walk", 0));
    Request change;
    change.layer = 1;
    change.mode = PlayMode::Loop;
    change.start = 0.75f;
    change.rate = -2.0f;
    change.fadeIn = 0.4f;
    change.easing = EasingType::Cubic;
    change.fadeOut = 0.3f;
    change.weight = 0.25f;
    // The flags say which fields of the request are applied; the layer picks the tracks, and no
    // name is needed as their animations stay.
    change.flags = ModifyTrackFlags::Mode | ModifyTrackFlags::Time | ModifyTrackFlags::Rate | ModifyTrackFlags::FadeIn |
                   ModifyTrackFlags::Easing | ModifyTrackFlags::FadeOut | ModifyTrackFlags::Weight;
    player.ModifyTracks(change);
    for (std::size_t i : {1u, 2u}) {
        const Track& t = player.tracks[i];
        EXPECT_EQ(t.mode, PlayMode::Loop);
        EXPECT_EQ(t.time, 0.75f);
        EXPECT_EQ(t.rate, -2.0f);
        EXPECT_EQ(t.fadeOutTime, 0.3f);
        EXPECT_EQ(t.weight, 0.25f);
    }
    // Fade-in and easing change only the queued track.
    EXPECT_EQ(player.tracks[1].fadePosition, 0.0f);
    EXPECT_EQ(player.tracks[1].easing, EasingType::SmoothStep);
    EXPECT_FLOAT_EQ(player.tracks[2].fadePosition, -0.4f);
    EXPECT_EQ(player.tracks[2].easing, EasingType::Cubic);
    // The other layer is untouched.
    EXPECT_EQ(player.tracks[0].rate, 1.0f);
    EXPECT_EQ(player.tracks[0].weight, 1.0f);
}

TEST_F(AnimationPlayerTest, OnceStopHoldsItsLastFrameAndEndsTheBaseLayer)
{
    player.Play(Named("Swing"));
    EXPECT_FALSE(player.IsBaseLayerDone());
    // Four steps of 0.25 add up to exactly 1, Swing's length, as binary fractions. The track then
    // holds frame 30, switched to Stop, and the 1 s step below does not move it on.
    for (int i = 0; i < 4; ++i)
        Step(0.25f);
    ASSERT_EQ(player.tracks.size(), 1u);
    EXPECT_EQ(player.tracks[0].mode, PlayMode::Stop);
    EXPECT_EQ(player.tracks[0].frame, 30u);
    EXPECT_TRUE(player.IsBaseLayerDone());
    Step(1.0f);
    EXPECT_FLOAT_EQ(player.tracks[0].time, 1.0f);
    EXPECT_NEAR(ArmDegrees(), 90.0f, 1e-3f);
    EXPECT_NEAR(player.pose[1].t[0], 30.0f, 1e-4f);
}

TEST_F(AnimationPlayerTest, OnceRemoveGoesWhenFinishedAndAnEndFadeStartsBeforeTheEnd)
{
    player.Play(Named("Long", 0, PlayMode::OnceRemove));
    Request fading = Named("Swing", 1);
    fading.fadeOut = 0.25f;
    player.Play(fading);
    Step(0.8f);
    // 0.8 + 0.25 is past Swing's 1 s: its end fade has begun, complete at once.
    ASSERT_EQ(player.tracks.size(), 2u);
    EXPECT_EQ(player.tracks[1].fadeLength, 0.25f);
    EXPECT_EQ(AnimationPlayer::GetEffectiveWeight(player.tracks[1]), 0.0f);
    // Brings Long to 0.8 + 1.3 = 2.1, past its 2 s. It is still listed after this step and goes in
    // the next, while Swing, whose fade was complete, goes in this one.
    Step(1.3f);
    ASSERT_EQ(player.tracks.size(), 1u);
    EXPECT_EQ(player.tracks[0].layer, 0u);
    Step(0.0f);
    EXPECT_TRUE(player.tracks.empty());
}

TEST_F(AnimationPlayerTest, LoopWrapsForwardAndBackward)
{
    struct Case
    {
        float start;
        float rate;
        float dt;
        float time;
    };
    // Long loops over 2 s. The last row needs more than one wrap: 0.5 - 4.6 = -4.1, and adding 2
    // three times gives 1.9.
    const Case cases[] = {{0.0f, -1.0f, 0.1f, 1.9f}, {1.9f, 1.0f, 0.2f, 0.1f}, {0.5f, -1.0f, 4.6f, 1.9f}};
    for (const Case& c : cases) {
        AnimationPlayer p(*definition);
        Request request = Named("Long", 0, PlayMode::Loop);
        request.start = c.start;
        request.rate = c.rate;
        p.Play(request);
        p.Update(c.dt);
        EXPECT_NEAR(p.tracks[0].time, c.time, 1e-4f) << c.start << " " << c.rate;
    }
}

TEST_F(AnimationPlayerTest, AOneFrameLoopKeepsItsTimeAndAFinitePose)
{
    // One frame makes a length of 0, and a floating-point remainder by 0 would be NaN, so the time
    // has to stay as set, here 0.25, in both directions and at a standstill.
    for (const float rate : {1.0f, -1.0f, 0.0f}) {
        AnimationPlayer p(*definition);
        Request request = Named("Still", 0, PlayMode::Loop);
        request.rate = rate;
        request.start = 0.25f;
        p.Play(request);
        p.UpdateNested(0.5f);
        p.Update(0.5f);
        p.Evaluate();
        ASSERT_EQ(p.tracks.size(), 1u);
        EXPECT_EQ(p.tracks[0].time, 0.25f) << rate;
        EXPECT_EQ(p.tracks[0].frameFraction, 0.0f) << rate;
        EXPECT_EQ(p.tracks[0].frame, 0u);
        for (int row = 0; row < 3; ++row)
            EXPECT_TRUE(std::isfinite(p.pose[1].m[row][0])) << rate;
        EXPECT_NEAR(std::atan2(p.pose[1].m[0][1], p.pose[1].m[0][0]), kPi / 4.0f, 1e-5f);
    }
}

TEST_F(AnimationPlayerTest, TimesOutsideTheAnimationPickAFrameInsideIt)
{
    struct Case
    {
        float time;
        std::uint32_t frame;
    };
    // A time before the start picks the last frame, as does one past the end, and NaN picks frame
    // 0. At 30 frames per second 0.5 s is frame 15.
    const Case cases[] = {{-0.5f, 30u},
                          {-1e30f, 30u},
                          {std::numeric_limits<float>::quiet_NaN(), 0u},
                          {1e30f, 30u},
                          {std::numeric_limits<float>::infinity(), 30u},
                          {0.5f, 15u}};
    for (const Case& c : cases) {
        AnimationPlayer p(*definition);
        p.Play(Named("Swing", 0, PlayMode::Stop));
        // The time is set by ModifyTracks because Play would count a negative start back from the
        // end: -0.5 would become 0.5 and pick frame 15.
        Request move;
        move.start = c.time;
        move.flags = ModifyTrackFlags::Time;
        p.ModifyTracks(move);
        p.Update(0.0f);
        p.Evaluate();
        EXPECT_EQ(p.tracks[0].frame, c.frame) << c.time;
        EXPECT_TRUE(std::isfinite(p.pose[1].t[0])) << c.time;
    }
}

TEST_F(AnimationPlayerTest, MarkersOfThePassedFramesAreReportedOnce)
{
    player.Play(Named("Swing"));
    Step(0.5f);
    EXPECT_EQ(player.tracks[0].frame, 15u);
    EXPECT_EQ(player.tracks[0].frameFraction, 0.0f);
    // "nointerp" on frame 5 is not a marker.
    EXPECT_EQ(markers, std::vector<std::string>{"mid"});
    Step(0.0f);
    EXPECT_EQ(markers.size(), 1u);

    // A loop that wraps from frame 28 to frame 2 reports 29, 0, 1 and 2.
    markers.clear();
    AnimationPlayer loop(*definition);
    loop.markerCallback = player.markerCallback;
    Request walk = Named("Walk", 0, PlayMode::Loop);
    walk.start = 28.5f / 30.0f;
    loop.Play(walk);
    // An update of no time settles the track on frame 28, from which the passed frames are
    // counted; whatever it reports is cleared.
    loop.Update(0.0f);
    EXPECT_EQ(loop.tracks[0].frame, 28u);
    markers.clear();
    // The loop lasts 29 frames' time: frame 29 and frame 0 meet.
    loop.Update(3.0f / 30.0f);
    // In frames, 28.5 + 3 = 31.5, and taking off the loop's 29 leaves 2.5, so frame 2.
    EXPECT_EQ(loop.tracks[0].frame, 2u);
    EXPECT_EQ(markers, (std::vector<std::string>{"last", "start", "one", "two"}));
}

TEST_F(AnimationPlayerTest, MarkersWaitWhileAnotherTrackOfTheLayerFades)
{
    // The fades last 10 s, so they are still running when Swing reaches its marker on frame 15 at
    // 0.5 s. A later track's fade keeps Swing quiet, its own fade-in does not.
    struct Case
    {
        const char* what;
        bool laterTrackFadesIn;
        bool selfFadesIn;
        bool reported;
    };
    const Case cases[] = {
        {"steady layer", false, false, true},
        {"another track of the layer fades in", true, false, false},
        {"fading in itself", false, true, true},
    };
    for (const Case& c : cases) {
        markers.clear();
        AnimationPlayer p(*definition);
        p.markerCallback = player.markerCallback;
        Request swing = Named("Swing");
        swing.fadeIn = c.selfFadesIn ? 10.0f : 0.0f;
        p.Play(swing);
        if (c.laterTrackFadesIn) {
            Request other = Named("Long", 0, PlayMode::Loop);
            other.fadeIn = 10.0f;
            p.Play(other);
        }
        p.Update(0.5f);
        EXPECT_EQ(p.tracks[0].frame, 15u) << c.what;
        EXPECT_EQ(!markers.empty(), c.reported) << c.what;
    }
    // A track that fades out reports nothing.
    markers.clear();
    Request out = Named("Swing");
    out.fadeIn = 1.0f;
    player.Play(out);
    player.Update(0.1f);
    player.StopTracks({0, 5.0f, StopTrackFlags::OverTime});
    player.Update(0.5f);
    ASSERT_EQ(player.tracks.size(), 1u);
    // 0.1 + 0.5 = 0.6 s is frame 18, so frame 15 with its marker was passed while fading out.
    EXPECT_EQ(player.tracks[0].frame, 18u);
    EXPECT_TRUE(markers.empty());
}

TEST_F(AnimationPlayerTest, EvaluateStartsFromTheRestPoseWithoutAFullWeightTrack)
{
    Request half = Named("Still");
    half.weight = 0.5f;
    player.Play(half);
    Step(0.0f);
    // Rest pose: Swing's first frame (0 degrees); half way to 45 degrees along the sphere.
    EXPECT_NEAR(ArmDegrees(), 22.5f, 1e-3f);
    // Mixing the axes in a straight line would also give 22.5 degrees but a length of cos 22.5 =
    // 0.92, so the length tells the two apart.
    const float length = std::hypot(player.pose[1].m[0][0], player.pose[1].m[0][1]);
    EXPECT_NEAR(length, 1.0f, 1e-5f);

    // A full track over it wins outright.
    player.Play(Named("Swing", 1));
    Step(0.0f);
    EXPECT_NEAR(ArmDegrees(), 0.0f, 1e-4f);
}

TEST_F(AnimationPlayerTest, SamplesInterpolateTranslationsAndTurnAxes)
{
    Request swing = Named("Swing", 0, PlayMode::Stop);
    swing.start = 1.5f / 30.0f;
    player.Play(swing);
    Step(0.0f);
    EXPECT_EQ(player.tracks[0].frame, 1u);
    EXPECT_NEAR(player.tracks[0].frameFraction, 0.5f, 1e-4f);
    EXPECT_NEAR(player.pose[1].t[0], 1.5f, 1e-4f);
    EXPECT_NEAR(ArmDegrees(), 4.5f, 1e-3f);
    EXPECT_NEAR(std::hypot(player.pose[1].m[0][0], player.pose[1].m[0][1]), 1.0f, 1e-5f);

    // Towards a "nointerp" frame the axes hold, the translation still moves.
    Request jump;
    jump.start = 4.5f / 30.0f;
    jump.flags = ModifyTrackFlags::Time;
    player.ModifyTracks(jump);
    Step(0.0f);
    EXPECT_EQ(player.tracks[0].frame, 4u);
    // Frame 4 alone gives 4 * 3 = 12 degrees; a turn halfway to frame 5 would be 13.5.
    EXPECT_NEAR(ArmDegrees(), 12.0f, 1e-3f);
    EXPECT_NEAR(player.pose[1].t[0], 4.5f, 1e-4f);
}

TEST_F(AnimationPlayerTest, EveryKeyLayoutSamplesTheSamePose)
{
    // Whole-transform layouts (0-2) keep no keys, packed ones (3, 4) the file's; both must reach the
    // same entries, also with a transform chunk ahead of the keys and for the last bone of a frame.
    struct Case
    {
        std::uint8_t act;
        bool transformsFirst;
    };
    const Case cases[] = {{0, false}, {1, false}, {2, false}, {2, true}, {3, true}, {4, true}};
    IrcDescription d = Arm();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "layout " << int(c.act) << (c.transformsFirst ? " after TRA" : ""));
        d.format.actVersion = c.act;
        // The description is reused, so an order set by an earlier row has to be cleared.
        d.format.order.clear();
        if (c.transformsFirst)
            d.format.order = {"TEX", "HEA", "TRA", "QUA", "EMP", "BON", "ACT"};
        std::shared_ptr<RigidCharacterDefinition> layout = test::LoadDescription(d);
        ASSERT_EQ(layout->GetState(), AssetLoaded);
        EXPECT_EQ(layout->boneKeys.IsPacked(), c.act >= 3);
        AnimationPlayer sampled{*layout};
        Request swing = Named("Swing", 0, PlayMode::Stop);
        swing.start = 7.5f / 30.0f;
        sampled.Play(swing);
        sampled.Update(0.0f);
        sampled.Evaluate();
        EXPECT_EQ(sampled.tracks[0].frame, 7u);
        EXPECT_NEAR(sampled.pose[1].t[0], 7.5f, 1e-4f);
        EXPECT_NEAR(std::atan2(sampled.pose[1].m[0][1], sampled.pose[1].m[0][0]) * 180.0f / kPi, 22.5f, 1e-3f);
        // The root does not move in Swing, so a key taken from the arm's place would show here.
        EXPECT_EQ(sampled.pose[0].t[0], 0.0f);
        EXPECT_EQ(sampled.pose[0].m[0][0], 1.0f);
    }
}

TEST(AnimationPlayerBlend, GroupsOfBonesBlendAsEachBoneSampledAndBlendedAlone)
{
    // Six bones: one group of four goes straight from the sampling into the pose, two are a tail.
    IrcDescription d;
    d.frameRate = 30;
    d.textures = {"body.png"};
    for (std::uint32_t b = 0; b < 6; ++b) {
        d.bones.push_back({"Bone" + std::to_string(b), b == 0 ? 0 : b - 1});
        d.quads.push_back({"Quad" + std::to_string(b), b, 0, {}});
    }
    IrcDescription::Animation bend{"Bend", {}};
    for (int f = 0; f < 4; ++f) {
        IrcDescription::Frame frame;
        // The bones differ in place and turn, so a value written to the wrong bone of a group
        // shows up.
        for (int b = 0; b < 6; ++b)
            frame.bones.push_back(MakeIrcTransform(static_cast<float>(b + f), 2.0f * static_cast<float>(f), 0.0f,
                                                   static_cast<float>(17 * b + 25 * f)));
        bend.frames.push_back(frame);
    }
    d.animations = {bend};
    std::shared_ptr<RigidCharacterDefinition> definition = test::LoadDescription(d);
    ASSERT_EQ(definition->GetState(), AssetLoaded);
    AnimationPlayer player{*definition};

    Track track;
    track.frame = 1;
    track.frameFraction = 0.35f;
    // The first axis is longer than 1 on purpose of the check: the blend has to agree on a pose
    // that is no pure rotation as well.
    std::vector<fpMatrix43> base(6);
    for (std::size_t b = 0; b < base.size(); ++b) {
        base[b].m[0][0] = 1.0f + 0.1f * static_cast<float>(b);
        base[b].m[0][1] = -0.5f;
        base[b].t[1] = static_cast<float>(b);
    }
    for (const float w : {1.0f, 0.6f, 0.05f, 1.25f}) {
        SCOPED_TRACE(w);
        std::vector<fpMatrix43> blended = base;
        player.Blend(blended, track, w);
        for (std::uint32_t b = 0; b < base.size(); ++b) {
            const fpMatrix43 sample = SampleBone(*definition, track, b);
            fpMatrix43 alone = base[b];
            if (w == 1.0f)
                alone = sample;
            else
                BlendBonesToward(&alone, &sample, 1, w);
            // Bits are compared, not values within a tolerance, so the group path has to round
            // exactly as the single one does; even 0 and -0 count as different.
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(blended[b].m[row][column]),
                              std::bit_cast<std::uint32_t>(alone.m[row][column]))
                        << "bone " << b << " row " << row;
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(std::bit_cast<std::uint32_t>(blended[b].t[i]), std::bit_cast<std::uint32_t>(alone.t[i]))
                    << "bone " << b;
        }
    }
}

TEST_F(AnimationPlayerTest, VisibilityComesFromTheTopTrackOfHalfWeight)
{
    // 0.5 s is frame 15, inside the hidden range, and 0.2 s is frame 6, outside it. Weight 0.5
    // still counts as half, 0.4 does not.
    struct Case
    {
        float time;
        float weight;
        bool armHidden;
    };
    // Frames 10-20 hide the arm; below half weight the first stored set (nothing hidden) decides.
    const Case cases[] = {{0.5f, 1.0f, true}, {0.2f, 1.0f, false}, {0.5f, 0.5f, true}, {0.5f, 0.4f, false}};
    for (const Case& c : cases) {
        AnimationPlayer p(*definition);
        Request swing = Named("Swing", 0, PlayMode::Stop);
        swing.start = c.time;
        swing.weight = c.weight;
        p.Play(swing);
        p.Update(0.0f);
        p.Evaluate();
        EXPECT_EQ(p.visibility[1], c.armHidden) << c.time << " " << c.weight;
        EXPECT_FALSE(p.visibility[0]);
    }
}

TEST_F(AnimationPlayerTest, NestedTracksPlayTheirPlayersPose)
{
    const std::uint32_t first = player.AddNestedPlayers();
    AnimationPlayer& inner = player.nested[first];
    Request swing = Named("Swing", 0, PlayMode::Loop);
    inner.Play(swing);
    Request nested;
    nested.index = first;
    player.Play(nested);
    // The inner player reaches 0.5 s, frame 15, so its 45 degrees and its hidden arm both come
    // through the nested track, and the outer duration is Swing's 1 s.
    Step(0.5f);
    EXPECT_FLOAT_EQ(inner.tracks[0].time, 0.5f);
    EXPECT_FLOAT_EQ(player.duration, 1.0f);
    EXPECT_NEAR(ArmDegrees(), 45.0f, 1e-3f);
    EXPECT_TRUE(player.visibility[1]);

    // Beneath a fully-in track of weight 1 the nested player is not advanced.
    player.Play(Named("Long", 1, PlayMode::Loop));
    Step(0.25f);
    // Without the cover the time would be 0.5 + 0.25 = 0.75.
    EXPECT_FLOAT_EQ(inner.tracks[0].time, 0.5f);
}

TEST_F(AnimationPlayerTest, EvaluateWithoutVisibilitySetsHidesNothing)
{
    // With no animation there is no stored visibility set to read; the one quad still gets its
    // bit, and it must be clear.
    IrcDescription bare;
    bare.textures = {"q.png"};
    bare.bones = {{"Root", 0}};
    bare.quads = {{"q", 0, 0, {}}};
    const auto empty = test::LoadDescription(bare);
    ASSERT_TRUE(empty->visibilitySets.empty());
    AnimationPlayer p(*empty);
    p.UpdateNested(0.1f);
    p.Update(0.1f);
    p.Evaluate();
    EXPECT_EQ(p.visibility, std::vector<bool>(1, false));
}

} // namespace animation_player_test
} // namespace qrn
