/*
 * Checks how a SoundSpace turns world positions into listener-relative positions and gains before
 * they reach the player it wraps. Each test builds a space around a RecordingSoundPlayer, drives
 * the space, then reads the calls that arrived at the inner player. Play is expected to reach the
 * inner player at once, while a changed volume, position or listener waits for Update. The later
 * tests cover ownership: which handles the space tracks, when it forgets them, and that it stops
 * only sounds it started.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "Framework/Code/Common/Audio/SoundSpace.h"
#include "tests/Support/RecordingSoundPlayer.h"

namespace qrn::test {
namespace {

using Kind = RecordingSoundPlayer::Kind;

// A half turn about x: y and z change sign, as the battle's listeners look down on the world.
const SoundOrientation kHalfTurnX{std::sin(1.5707963705062866f), 0.0f, 0.0f, std::cos(1.5707963705062866f)};

// Gives the gain the space worked out by reading back the newest call on the inner player, so Play
// must have forwarded by the time it returns. The call list would otherwise be empty or end in an
// older call.
float PlayedGain(SoundSpace& space, RecordingSoundPlayer& inner, const fpVector3& at, float volume)
{
    space.Play("cue", 0, at, volume, 1.0f);
    return inner.calls.back().volume;
}

TEST(SoundSpaceTest, DefaultsForwardTheVolumeAndThePositionUnchanged)
{
    RecordingSoundPlayer inner;
    SoundSpace space(inner);
    const SoundHandle handle = space.Play("menu_ok", 1, {30.0f, -40.0f, 5.0f}, 0.6f, 1.25f);
    // Asserted rather than expected, because calls[0] below is only valid when the call arrived.
    ASSERT_EQ(inner.calls.size(), 1u);
    const auto& call = inner.calls[0];
    EXPECT_EQ(call.handle, handle);
    EXPECT_EQ(call.cue, "menu_ok");
    EXPECT_EQ(call.loopMode, 1);
    EXPECT_EQ(call.position, fpVector3(30.0f, -40.0f, 5.0f));
    EXPECT_FLOAT_EQ(call.volume, 0.6f);
    EXPECT_FLOAT_EQ(call.pitch, 1.25f);
}

// One row of the gain table. The expected factor excludes the volume passed to Play, which the
// test multiplies in afterwards.
struct GainCase
{
    const char* name;
    float inner;
    float outer;
    float distance;
    float expectedFactor;
};

TEST(SoundSpaceTest, GainFollowsAQuarterSineBetweenTheRadii)
{
    // 2150 lies midway between 800 and 3500, so t = 0.5 and the factor is 0.1 + (1 - 0.7071) *
    // 0.9, about 0.364. A linear fade would give 0.55 here, so this row pins the curve's shape.
    const float halfway = 0.1f + (1.0f - std::sin(0.5f * 1.5707963705062866f)) * 0.9f;
    const GainCase cases[] = {
        {"inside", 800.0f, 3500.0f, 100.0f, 1.0f},
        {"at the inner radius", 800.0f, 3500.0f, 800.0f, 1.0f},
        {"halfway", 800.0f, 3500.0f, 2150.0f, halfway},
        {"at the outer radius", 800.0f, 3500.0f, 3500.0f, 0.1f},
        {"beyond", 800.0f, 3500.0f, 9000.0f, 0.1f},
        // Equal radii are a step at the radius instead of 0/0.
        {"equal radii, inside", 500.0f, 500.0f, 499.0f, 1.0f},
        {"equal radii, at", 500.0f, 500.0f, 500.0f, 0.1f},
        {"equal radii, beyond", 500.0f, 500.0f, 800.0f, 0.1f},
        {"equal radii, at the listener", 0.0f, 0.0f, 0.0f, 0.1f},
    };
    // The offsets 0.6 and 0.8 form a right triangle with hypotenuse 1, so a distance of 500
    // becomes (300, 400) and still measures 500. The rows exactly at a radius depend on that.
    for (const GainCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSoundPlayer inner;
        SoundSpace space(inner);
        space.innerRadius = c.inner;
        space.outerRadius = c.outer;
        space.nearGain = 1.0f;
        space.farGain = 0.1f;
        // Split over x and y: the distance in the listener's plane counts, whatever the direction.
        const float gain = PlayedGain(space, inner, {c.distance * 0.6f, c.distance * 0.8f, 0.0f}, 0.5f);
        EXPECT_FALSE(std::isnan(gain));
        // The volume scales the factor: at the outer radius 0.5 * 0.1 gives 0.05.
        EXPECT_NEAR(gain, 0.5f * c.expectedFactor, 1e-5f);
    }
}

TEST(SoundSpaceTest, TheListenerMovesSoundsIntoItsFrameAndDepthDoesNotCount)
{
    RecordingSoundPlayer inner;
    SoundSpace space(inner);
    space.innerRadius = 100.0f;
    space.outerRadius = 1100.0f;
    space.farGain = 0.0f;
    // Set before Play, since the first gain and position already depend on the listener.
    space.SetListener({1000.0f, 500.0f, 2500.0f}, kHalfTurnX);
    space.Play("a", 0, {1300.0f, 900.0f, 0.0f}, 1.0f, 1.0f);
    space.Play("b", 0, {1300.0f, 900.0f, -4000.0f}, 1.0f, 1.0f);
    ASSERT_EQ(inner.calls.size(), 2u);
    // R (P - p) with R the half turn: x stays, y and z flip.
    EXPECT_NEAR(inner.calls[0].position.x, 300.0f, 1e-2f);
    // The offset to the listener is (300, 400, -2500), which the half turn makes (300, -400,
    // 2500). The tolerance absorbs the cosine of a rounded quarter circle, which is not exactly
    // zero and leaks a little of z into y.
    EXPECT_NEAR(inner.calls[0].position.y, -400.0f, 1e-2f);
    EXPECT_NEAR(inner.calls[0].position.z, 2500.0f, 1e-2f);
    EXPECT_NEAR(inner.calls[1].position.z, 6500.0f, 1e-2f);
    // 500 units away: t = 0.4.
    const float expected = 1.0f - std::sin(0.4f * 1.5707963705062866f);
    // nearGain keeps its default, which this expectation needs to be 1. The result is about 0.412.
    EXPECT_NEAR(inner.calls[0].volume, expected, 1e-4f);
    EXPECT_NEAR(inner.calls[1].volume, inner.calls[0].volume, 1e-5f);
}

TEST(SoundSpaceTest, UpdateFollowsTheListenerAndAppliesStoredValues)
{
    RecordingSoundPlayer inner;
    SoundSpace space(inner);
    space.innerRadius = 0.0f;
    space.outerRadius = 1000.0f;
    space.farGain = 0.0f;
    const SoundHandle a = space.Play("a", 1, {0.0f, 0.0f, 0.0f}, 1.0f, 1.0f);
    const SoundHandle b = space.Play("b", 1, {0.0f, 0.0f, 0.0f}, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(inner.calls.back().volume, 1.0f);

    // Nothing reaches the inner player before Update.
    space.SetVolumeAndPosition(b, {0.0f, 0.0f, 0.0f}, 0.5f);
    EXPECT_EQ(inner.Calls(Kind::SetVolumeAndPosition).size(), 0u);

    // At 1000 units the listener stands on the outer radius, so the gain falls to farGain, here 0.
    space.SetListener({1000.0f, 0.0f, 0.0f}, {});
    space.Update();
    ASSERT_NE(inner.LastUpdate(a), nullptr);
    ASSERT_NE(inner.LastUpdate(b), nullptr);
    EXPECT_NEAR(inner.LastUpdate(a)->volume, 0.0f, 1e-6f);
    EXPECT_NEAR(inner.LastUpdate(a)->position.x, -1000.0f, 1e-3f);

    space.SetListener({500.0f, 0.0f, 0.0f}, {});
    space.Update();
    const float half = 1.0f - std::sin(0.5f * 1.5707963705062866f);
    // Rising from 0 back to about 0.293 shows that Update starts from the stored volume and world
    // position. Scaling the previous result would leave the sound at 0.
    EXPECT_NEAR(inner.LastUpdate(a)->volume, half, 1e-5f);
    // The volume stored for b before the first Update still applies: 0.5 * 0.293 is about 0.146.
    EXPECT_NEAR(inner.LastUpdate(b)->volume, 0.5f * half, 1e-5f);
}

TEST(SoundSpaceTest, StaleAndForeignHandlesAreLeftAlone)
{
    RecordingSoundPlayer inner;
    SoundSpace space(inner);
    const SoundHandle foreign = inner.Play("other", 1, {}, 1.0f, 1.0f);
    const SoundHandle kept = space.Play("kept", 1, {}, 1.0f, 1.0f);
    const SoundHandle taken = space.Play("taken", 1, {}, 1.0f, 1.0f);
    // Drops the three Play calls, leaving only what follows for the checks.
    inner.calls.clear();

    // The space does not know the other user's sound.
    space.SetVolumeAndPosition(foreign, {5.0f, 5.0f, 0.0f}, 0.2f);
    // The inner player gave the voice of `taken` to another sound.
    inner.playing.erase(taken);
    space.Update();
    const auto updates = inner.Calls(Kind::SetVolumeAndPosition);
    // One update means that neither the foreign handle nor the lost voice was touched. Update also
    // has to drop the lost voice from the tracked list.
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].handle, kept);
    ASSERT_EQ(space.GetTracked().size(), 1u);
    EXPECT_EQ(space.GetTracked()[0].handle, kept);

    // StopAll stops only its own sounds.
    space.StopAll();
    EXPECT_TRUE(inner.IsPlaying(foreign));
    EXPECT_FALSE(inner.IsPlaying(kept));
    EXPECT_TRUE(space.GetTracked().empty());
}

TEST(SoundSpaceTest, AFailedStartIsNotTrackedAndStopForgetsTheHandle)
{
    RecordingSoundPlayer inner;
    SoundSpace space(inner);
    inner.failPlays = true;
    // Handle 0 stands for a failed start, so it must not enter the tracked list.
    EXPECT_EQ(space.Play("missing", 0, {}, 1.0f, 1.0f), 0u);
    EXPECT_TRUE(space.GetTracked().empty());
    inner.failPlays = false;
    const SoundHandle handle = space.Play("x", 1, {}, 1.0f, 1.0f);
    space.SetPitch(handle, 0.8f);
    // Pitch does not depend on the listener and is passed straight on, without waiting for Update.
    EXPECT_EQ(inner.calls.back().kind, Kind::SetPitch);
    EXPECT_FLOAT_EQ(inner.calls.back().pitch, 0.8f);
    space.Stop(handle);
    EXPECT_FALSE(inner.IsPlaying(handle));
    EXPECT_TRUE(space.GetTracked().empty());
}

// The inner block ends the space's life while the player still exists, so the destructor can stop
// the loop and the test can ask about it afterwards.
TEST(SoundSpaceTest, DestroyingTheSpaceStopsWhatItStarted)
{
    RecordingSoundPlayer inner;
    SoundHandle handle = 0;
    {
        SoundSpace space(inner);
        handle = space.Play("loop", 1, {}, 1.0f, 1.0f);
        EXPECT_TRUE(inner.IsPlaying(handle));
    }
    EXPECT_FALSE(inner.IsPlaying(handle));
}

} // namespace
} // namespace qrn::test
