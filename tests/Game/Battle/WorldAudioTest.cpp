/*
 * Drives a WorldAudio against recording players and checks what reaches them: one-shot requests
 * queued through the World, loops tied to spawned entities, and music moved between two players.
 * SetUp fills the definition tables and builds the WorldAudio; a test then changes the World or
 * the session, calls Step, and reads the calls kept in sounds, music0 and music1. The session's
 * playback request and the MusicSelection are shared state: tests write the request, and the
 * WorldAudio moves its Elapsed and the selection's indices. Steps must be counted with care, since
 * fades and the end of a track depend on the time summed over them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "Game/Battle/WorldAudio.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Physics/FrameTime.h"
#include "Game/World/Effect.h"
#include "tests/Game/Battle/SimulatorTestSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Support/RecordingSoundPlayer.h"

namespace qrn::test {
namespace {

using SoundKind = RecordingSoundPlayer::Kind;

// Well away from the origin, so that a distance measured from (0, 0) instead of the camera would
// change the expected volumes.
const fpVector2 kCamera{1000.0f, 2000.0f};

class WorldAudioTest : public SimulatorTest
{
protected:
    // The definitions go in before a test can spawn anything by name, and the WorldAudio is built
    // last, over a World, players and selection that are already set up.
    void SetUp() override
    {
        Constants& constants = Define<Constants>("default");
        constants.FadeIn = 1.0f;
        // Shows up as "Stop 2" in the music logs when a player is stopped outside a crossfade.
        constants.FadeOut = 2.0f;
        // Scales loops while the session's spaceFlag is set: a loop at 0.375 drops to 0.1125.
        constants.ConstantSoundsSpaceFactor = 0.3f;
        GameObjectDefinition& hum = Define<GameObjectDefinition>("humming_crate");
        hum.ConstantSound = Interned("ambient_hum");
        hum.ConstantSoundVolume = 0.5f;
        hum.ConstantSoundRange = 1000.0f;
        Define<GameObjectDefinition>("quiet_crate");
        EffectDefinition& fire = Define<EffectDefinition>("fire");
        fire.SpawnSound = Interned("fire_start");
        fire.ConstantSound = Interned("fire_loop");
        fire.ConstantSoundVolume = 1.0f;
        fire.ConstantSoundRange = 2000.0f;
        world.camera.position = kCamera;
        session.sessionClock = 1.0;
        audio = std::make_unique<WorldAudio>(&music0, &music1, &sounds, world, &selection);
    }
    // The WorldAudio goes first, while the World, the players and the definitions are still there.
    // The tables outlive the fixture, so they are emptied for the next test.
    void TearDown() override
    {
        audio.reset();
        ClearTable<Constants>();
        ClearTable<GameObjectDefinition>();
        ClearTable<EffectDefinition>();
    }

    // Moves the session's clock by the same dt that goes into the FrameTime, so fades that add up
    // dt and checks that compare clock times agree.
    void Step(float dt = 0.5f)
    {
        session.sessionClock += dt;
        audio->Update(FrameTime{dt, session.sessionClock, false});
    }
    // Returned by value: a result kept in a test does not grow with later steps, so call it again
    // to see new plays.
    std::vector<RecordingSoundPlayer::Call> Plays() const { return sounds.Calls(SoundKind::Play); }

    RecordingSoundPlayer sounds;
    RecordingMusicPlayer music0;
    RecordingMusicPlayer music1;
    MusicSelection selection;
    // Is given pointers to the members above. Declared after them, it is also destroyed before
    // them.
    std::unique_ptr<WorldAudio> audio;
};

TEST_F(WorldAudioTest, PositionalRequestsFadeWithTheDistanceFromTheCamera)
{
    struct Case
    {
        float distance;
        float factor;
    };
    // 2150 lies midway between 800 and 3500, so the sine is taken at 0.5 of a quarter turn: 0.1 +
    // (1 - 0.7071) x 0.9 = 0.3636, and the request of 0.8 plays at about 0.291.
    const float halfway = 0.1f + (1.0f - std::sin(0.5f * 1.5707963705062866f)) * 0.9f;
    const Case cases[] = {{0.0f, 1.0f}, {800.0f, 1.0f}, {2150.0f, halfway}, {3500.0f, 0.1f}, {6000.0f, 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // Each case must see its own play alone, or the count of 1 below would fail from the
        // second case on.
        sounds.calls.clear();
        world.PlaySoundAt({kCamera.x, kCamera.y + c.distance}, 0.8f, Interned("menu_ok"), 1.1f);
        Step();
        // The update empties the session's queue, which is what keeps a request from sounding
        // again in the next step.
        EXPECT_TRUE(session.soundRequests.empty());
        const auto plays = Plays();
        ASSERT_EQ(plays.size(), 1u);
        EXPECT_EQ(plays[0].cue, "menu_ok");
        EXPECT_EQ(plays[0].loopMode, 0);
        EXPECT_NEAR(plays[0].volume, 0.8f * c.factor, 1e-4f);
        EXPECT_FLOAT_EQ(plays[0].pitch, 1.1f);
    }
}

TEST_F(WorldAudioTest, NonPositionalRequestsKeepTheirVolumeWhereverTheCameraIs)
{
    // So far out that a sound placed at the origin would drop to the 0.1 floor: the first request
    // would then play at 0.06 instead of 0.6. The second one sits at the camera itself and keeps
    // its 0.4.
    world.camera.position = {50000.0f, -9000.0f};
    world.PlaySound(Interned("alarm_tick"), 0.6f, 0.9f);
    world.PlaySoundAt({50000.0f, -9000.0f}, 0.4f, Interned("menu_cancel"), 1.0f);
    Step();
    const auto plays = Plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].cue, "alarm_tick");
    EXPECT_FLOAT_EQ(plays[0].volume, 0.6f);
    EXPECT_EQ(plays[1].cue, "menu_cancel");
    EXPECT_FLOAT_EQ(plays[1].volume, 0.4f);
    // Requests are played once.
    Step();
    EXPECT_EQ(Plays().size(), 2u);
}

TEST_F(WorldAudioTest, ARequestIsLoggedOnlyForAListenerThatAsksForTraces)
{
    LogHandler log;
    std::vector<std::string> debug;
    std::vector<std::string> trace;
    // Keeps the default listener from asking for traces, so that the added trace listener is the
    // one that does.
    log.SetListenerLevel(log.GetDefaultListenerId(), LogHandler::LevelInfo);
    log.AddListener(
        boost::format("%1%"), [&](const std::string& line, LogHandler::LevelType) { debug.push_back(line); }, 0,
        LogHandler::LevelDebug);
    log.AddListener(
        boost::format("%1%"), [&](const std::string& line, LogHandler::LevelType) { trace.push_back(line); }, 0,
        LogHandler::LevelTrace);
    world.PlaySound(Interned("menu_ok"), 1.0f, 1.0f);
    Step();
    ASSERT_EQ(Plays().size(), 1u);
    EXPECT_TRUE(debug.empty());
    EXPECT_EQ(trace, std::vector<std::string>{"Sound request menu_ok"});
}

TEST_F(WorldAudioTest, ALoopFadesWithItsRangeAndRestartsWhenItComesBack)
{
    // Range 1000, volume 0.5, 500 units away: (1 - 0.25) x 0.5; inside 800 the space keeps it.
    GameObject& crate = *Entities().SpawnGameObject({kCamera.x + 300.0f, kCamera.y + 400.0f}, "humming_crate", false);
    // Its definition names no constant sound, so it gets no entry among the loops: the count stays
    // at 1. The entry of the humming crate exists from the spawn on, before any update.
    Entities().SpawnGameObject(kCamera, "quiet_crate", false);
    ASSERT_EQ(audio->GetLoops().size(), 1u);
    Step();
    auto plays = Plays();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].cue, "ambient_hum");
    EXPECT_EQ(plays[0].loopMode, 1);
    EXPECT_NEAR(plays[0].volume, 0.375f, 1e-5f);
    const SoundHandle first = plays[0].handle;

    // In space the loop is quieter; the space sends the new gain at its next update.
    session.spaceFlag = true;
    Step();
    Step();
    ASSERT_NE(sounds.LastUpdate(first), nullptr);
    EXPECT_NEAR(sounds.LastUpdate(first)->volume, 0.375f * 0.3f, 1e-5f);
    session.spaceFlag = false;

    // Out of range: stopped; back in range: started again.
    world.camera.position = {kCamera.x + 5000.0f, kCamera.y};
    // The crate is now about 4700 units from the camera, far past its range of 1000.
    Step();
    EXPECT_FALSE(sounds.IsPlaying(first));
    // The entry stays in the map with handle 0 while its sound is stopped. That is how the loop
    // can start again, under a new handle, when the camera returns.
    EXPECT_EQ(audio->GetLoops().at(&crate).handle, 0u);
    world.camera.position = kCamera;
    Step();
    plays = Plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_NE(plays[1].handle, first);
    EXPECT_TRUE(sounds.IsPlaying(plays[1].handle));

    // Removing the object stops its loop.
    Entities().DestroyEntityImmediate(crate);
    Entities().ProcessDestroyQueue();
    // No step in between: removing the object stops the sound and drops the entry without waiting
    // for an update.
    EXPECT_FALSE(sounds.IsPlaying(plays[1].handle));
    EXPECT_TRUE(audio->GetLoops().empty());
}

TEST_F(WorldAudioTest, AnEffectPlaysItsSpawnSoundAndStartsItsLoopInOneUpdate)
{
    Entities().SpawnEffect(kCamera, 0.0f, "fire", 0.0f, false);
    // The spawn sound waits in the session's queue like any other request. It comes out ahead of
    // the loop in the update that follows.
    ASSERT_EQ(session.soundRequests.size(), 1u);
    Step();
    const auto plays = Plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].cue, "fire_start");
    EXPECT_EQ(plays[0].loopMode, 0);
    EXPECT_FLOAT_EQ(plays[0].volume, 1.0f);
    EXPECT_EQ(plays[1].cue, "fire_loop");
    EXPECT_EQ(plays[1].loopMode, 1);

    // A new encounter stops every loop.
    world.onEncounterEvent.Raise();
    // Raising the event is enough, with no update needed. The effect itself was not destroyed
    // here, yet its loop entry is gone too.
    EXPECT_FALSE(sounds.IsPlaying(plays[1].handle));
    EXPECT_TRUE(audio->GetLoops().empty());
}

TEST_F(WorldAudioTest, ACrossfadeMovesBothPlayersLinearlyThenSwapsThem)
{
    session.musicLevel = 0.8f;
    PlaybackState& request = session.playback;
    request.CurrentTrack = Interned("music_tension");
    request.FadeTime = 2.0f;
    request.Mode = PlaybackMode::Second;

    Step(0.5f);
    // Nothing played before: the current player is stopped, the new track starts almost silent on
    // the next one.
    EXPECT_EQ(music0.log, (std::vector<std::string>{"Stop 0"}));
    EXPECT_EQ(music1.log, (std::vector<std::string>{"PlayTrack music_tension 1 1"}));
    // The first update sets the volume twice: 0.01 as the track starts, then the value of the
    // fade.
    ASSERT_EQ(music1.volumes.size(), 2u);
    EXPECT_FLOAT_EQ(music1.volumes[0], 0.01f);
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        // One step of 0.5 has already run, a quarter of the 2 second fade, so the loop checks
        // before it steps: music0 goes 0.6, 0.4, 0.2 while music1 goes 0.2, 0.4, 0.6. The fourth
        // step ends the fade.
        const float t = 0.25f * static_cast<float>(step);
        EXPECT_NEAR(music0.volume, 0.8f * (1.0f - t), 1e-5f);
        EXPECT_NEAR(music1.volume, 0.8f * t, 1e-5f);
        // The indices keep their old values during the whole fade and swap in the update that
        // completes it.
        EXPECT_EQ(selection.currentMusicIndex, 0);
        Step(0.5f);
    }
    EXPECT_NEAR(music0.volume, 0.0f, 1e-6f);
    EXPECT_NEAR(music1.volume, 0.8f, 1e-6f);
    EXPECT_EQ(music0.log.back(), "Stop 0");
    EXPECT_EQ(selection.currentMusicIndex, 1);
    EXPECT_EQ(selection.nextMusicIndex, 0);
    EXPECT_FLOAT_EQ(request.Elapsed, 2.0f);

    // Steady afterwards: only the new current player is set, to the level.
    session.musicLevel = 0.6f;
    Step(0.5f);
    EXPECT_FLOAT_EQ(music1.volume, 0.6f);
    EXPECT_NEAR(music0.volume, 0.0f, 1e-6f);
}

// FadeTime is left unset. The track then starts on music0, the current player, while the other one
// is stopped with the fade-out time, and the selection does not move.
TEST_F(WorldAudioTest, AFadeOfZeroSwitchesOnTheCurrentPlayer)
{
    PlaybackState& request = session.playback;
    request.CurrentTrack = Interned("music_loadout");
    request.Mode = PlaybackMode::Second;
    Step();
    EXPECT_EQ(music0.log, (std::vector<std::string>{"PlayTrack music_loadout 1 1"}));
    EXPECT_EQ(music1.log, (std::vector<std::string>{"Stop 2"}));
    EXPECT_FLOAT_EQ(music0.volume, 1.0f);

    // An empty track stops the player with the fade-out time.
    request.PreviousTrack = request.CurrentTrack;
    request.CurrentTrack = mapped_const_string_ref();
    Step();
    EXPECT_EQ(music0.log.back(), "Stop 2");
    EXPECT_EQ(selection.currentMusicIndex, 0);

    // After a cutscene the same request is carried out again.
    request.CurrentTrack = Interned("music_loadout");
    Step();
    // A request already carried out brings no further logged calls, so the log must keep its
    // length over the next step.
    const std::size_t calls = music0.log.size();
    Step();
    EXPECT_EQ(music0.log.size(), calls);
    session.cutsceneFinished.Raise();
    Step();
    EXPECT_EQ(music0.log.back(), "PlayTrack music_loadout 1 1");
}

TEST_F(WorldAudioTest, AFinishedPlayOnceTrackClearsTheOverride)
{
    session.musicOverride = "music_victory";
    PlaybackState& request = session.playback;
    request.CurrentTrack = Interned("music_victory");
    request.Mode = PlaybackMode::First;
    music0.playing = true;
    // The updates fall at clock 1.5, 2.0 and 2.6. At 2.0 the track has ended, but only 0.5 seconds
    // after the first update, so the override stays; at 2.6 it is 1.1 seconds and the override is
    // cleared.
    Step(0.5f);
    EXPECT_EQ(music0.log.front(), "PlayTrack music_victory 0 1");
    // Ended, but within a second of the first update.
    music0.playing = false;
    Step(0.5f);
    EXPECT_EQ(session.musicOverride, "music_victory");
    Step(0.6f);
    EXPECT_TRUE(session.musicOverride.empty());

    // A looping track never clears it.
    session.musicOverride = "music_victory";
    request.Mode = PlaybackMode::Second;
    Step(2.0f);
    EXPECT_EQ(session.musicOverride, "music_victory");
}

TEST_F(WorldAudioTest, ANewWorldAudioPutsTheOutgoingTrackBackDuringACrossfade)
{
    audio.reset();
    // Destroying the first WorldAudio stops both players, and those stops would otherwise stand at
    // the front of the logs.
    music0.log.clear();
    music1.log.clear();
    PlaybackState& request = session.playback;
    request.PreviousTrack = Interned("music_tension");
    request.CurrentTrack = Interned("music_combat");
    request.FadeTime = 1.0f;
    // Halfway through the fade. The new WorldAudio has to bring back both tracks: the previous one
    // on music0 and the current one on music1.
    request.Elapsed = 0.5f;
    request.Mode = PlaybackMode::Second;
    audio = std::make_unique<WorldAudio>(&music0, &music1, &sounds, world, &selection);
    Step(0.25f);
    ASSERT_GE(music0.log.size(), 2u);
    EXPECT_EQ(music0.log[0], "SetTrack music_tension");
    EXPECT_EQ(music0.log[1], "Play 1 0");
    EXPECT_EQ(music1.log.front(), "PlayTrack music_combat 1 1");
}

TEST_F(WorldAudioTest, DestroyingItStopsTheMusicAndItsSounds)
{
    RecordMainThread();
    Entities().SpawnGameObject(kCamera, "humming_crate", false);
    Step();
    ASSERT_EQ(Plays().size(), 1u);
    const SoundHandle loop = Plays()[0].handle;
    // Moved off 1 so that the reset to full volume shows.
    music0.volume = 0.3f;
    audio.reset();
    EXPECT_FALSE(sounds.IsPlaying(loop));
    for (RecordingMusicPlayer* player : {&music0, &music1}) {
        EXPECT_EQ(player->log.back(), "Stop 0");
        EXPECT_FLOAT_EQ(player->volume, 1.0f);
        EXPECT_FALSE(player->directFlags.back());
    }
}

TEST_F(WorldAudioTest, WithoutMusicPlayersOnlyTheSoundsPlay)
{
    // The new WorldAudio is built before the assignment destroys the old one, so for a moment both
    // exist over the same World.
    audio = std::make_unique<WorldAudio>(nullptr, nullptr, &sounds, world, nullptr);
    session.playback.CurrentTrack = Interned("music_tension");
    world.PlaySound(Interned("menu_ok"), 1.0f, 1.0f);
    Step();
    EXPECT_EQ(Plays().size(), 1u);
    // Without players the requested track is not taken up as the current one.
    EXPECT_TRUE(audio->GetCurrentTrack().empty());
}

} // namespace
} // namespace qrn::test
