/*
 * Checks how MusicPlayer turns requests for tracks, fades, pauses and stops into driver calls,
 * with no sound device involved. Each test drives the player by hand, advances time through Update
 * and compares what a recording driver has logged. Loudness is expected as setting * 0.35 *
 * volume, so the fixture's setting of 0.64 gives a full gain of 0.224 at volume 1, and a running
 * fade scales that down.
 */
#include "Framework/Code/Common/Audio/MusicPlayer.h"
#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/SystemEvents.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace qrn {

// Failures name the request instead of dumping its bytes.
void PrintTo(IMusicDriver::State state, std::ostream* out)
{
    // The state's value is the index, so the names must stay in the order of the enumerators. A
    // negative value turns into a huge index and prints "?" like one past the end.
    static const char* const kNames[] = {"PlayOnce",   "PlayLooping", "StopState",
                                         "PauseState", "FocusLost",   "FocusGained"};
    const auto index = static_cast<size_t>(state);
    *out << (index < std::size(kNames) ? kNames[index] : "?");
}

namespace {

using MusicState = IMusicDriver::State;

// Keeps every call the player makes; "playing" follows play, stop and pause like a driver
// whose track never ends.
class RecordingMusicDriver : public IMusicDriver
{
public:
    // One logged request: "what" tells which of the other fields counts, and the rest keep their
    // defaults.
    struct Call
    {
        std::string what;
        std::string track;
        State state = State::PlayOnce;
        float gain = 0.0f;
    };

    void SetTrack(const std::string& track) override { calls.push_back({"track", track}); }
    void SetState(State state) override
    {
        // Each state is logged, even one that is neither play nor halt and so leaves "playing" as
        // it was.
        calls.push_back({"state", {}, state});
        if (IsPlay(state))
            playing = true;
        else if (IsHalt(state))
            playing = false;
    }
    void SetVolume(float gain) override
    {
        lastGain = gain;
        calls.push_back({"gain", {}, {}, gain});
    }
    void SetFlag(bool flag) override { lastFlag = flag; }
    void Wake() override { ++wakes; }
    bool IsPlaying() const override { return playing; }

    std::vector<State> States() const
    {
        std::vector<State> out;
        for (const Call& c : calls)
            if (c.what == "state")
                out.push_back(c.state);
        return out;
    }
    std::vector<std::string> Tracks() const
    {
        std::vector<std::string> out;
        for (const Call& c : calls)
            if (c.what == "track")
                out.push_back(c.track);
        return out;
    }
    // Calls other than gains and wakes, which every step sends.
    size_t CommandCount() const { return States().size() + Tracks().size(); }

    std::vector<Call> calls;
    bool playing = false;
    // Negative until the first SetVolume, so a gain that was never sent cannot pass for silence.
    float lastGain = -1.0f;
    bool lastFlag = false;
    int wakes = 0;
};

class MusicPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Init already sends a gain worked out from this setting, so it has to be declared first.
        settings.Declare("MusicVolume", "", Variant(0.64f), SettingPersistence::Persistent, SettingVisibility::Public);
        player->Init();
    }

    // Steps of a quarter second add up exactly in binary.
    void Step(float seconds, float dt = 0.25f)
    {
        // The margin keeps rounding from adding a step: 1.0 s in quarters runs at 0, 0.25, 0.5 and
        // 0.75, four updates.
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt)
            player->Update(dt);
    }

    // Members are destroyed in reverse order, so the player goes before the settings and events
    // declared above it.
    SettingsHandler settings;
    SystemEvents events;
    std::shared_ptr<RecordingMusicDriver> driver = std::make_shared<RecordingMusicDriver>();
    std::shared_ptr<MusicPlayer> player = std::make_shared<MusicPlayer>(driver);
};

TEST_F(MusicPlayerTest, GainFollowsTheSettingTheVolumeAndDirectMode)
{
    struct Case
    {
        float setting;
        float volume;
        bool direct;
        float expected;
    };
    // Direct mode passes the volume on alone: with the setting at 0 the normal gain is 0, yet a
    // direct 0.5 stays 0.5. The first row gives 0.64 * 0.35 * 0.8 = 0.1792.
    const Case cases[] = {
        {0.64f, 0.8f, false, 0.64f * 0.35f * 0.8f},
        {0.64f, 0.8f, true, 0.8f},
        {1.0f, 1.0f, false, 0.35f},
        {0.0f, 1.0f, false, 0.0f},
        {0.0f, 0.5f, true, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.setting << " " << c.volume << " " << c.direct);
        settings.SetValue("MusicVolume", Variant(c.setting));
        player->SetVolume(c.volume, c.direct);
        player->Update(0.1f);
        EXPECT_NEAR(driver->lastGain, c.expected, 1e-6f);
        EXPECT_EQ(driver->lastFlag, c.direct);
    }
}

TEST_F(MusicPlayerTest, InitSendsTheGainOfTheStoredSetting)
{
    // A second handler exists beside the fixture's, and Init is expected to read this one: 0.5
    // gives 0.175, where the fixture's 0.64 would give 0.224.
    SettingsHandler other;
    other.Declare("MusicVolume", "", Variant(0.64f), SettingPersistence::Persistent, SettingVisibility::Public);
    other.SetValue("MusicVolume", Variant(0.5f));
    auto fresh = std::make_shared<RecordingMusicDriver>();
    auto p = std::make_shared<MusicPlayer>(fresh);
    p->Init();
    EXPECT_NEAR(fresh->lastGain, 0.5f * 0.35f, 1e-6f);
}

TEST_F(MusicPlayerTest, ChangingTheSettingChangesTheGainAtOnce)
{
    player->PlayTrack("a", 1, 0.0f);
    settings.SetValue("MusicVolume", Variant(1.0f));
    // No Update runs in between, so the new gain must come from the change of the setting itself.
    EXPECT_NEAR(driver->lastGain, 0.35f, 1e-6f);
}

TEST_F(MusicPlayerTest, FadeInRisesLinearly)
{
    player->PlayTrack("a", 1, 2.0f);
    EXPECT_EQ(driver->Tracks(), std::vector<std::string>{"a"});
    EXPECT_EQ(driver->States(), std::vector<MusicState>{MusicState::PlayLooping});
    // The first gain is sent before the play request, already faded.
    ASSERT_GE(driver->calls.size(), 2u);
    // The last call is the play request and the one before it the gain; the other way round, the
    // track could start at full loudness.
    EXPECT_EQ(driver->calls[driver->calls.size() - 2].what, "gain");
    EXPECT_NEAR(driver->calls[driver->calls.size() - 2].gain, 0.0f, 1e-6f);
    const float full = 0.64f * 0.35f;
    // The steps reach 0.5, 1.5 and 2.5 s of a 2 s fade: a quarter, three quarters, then full,
    // since the fade must not run past 1.
    Step(0.5f);
    EXPECT_NEAR(driver->lastGain, full * 0.25f, 1e-4f);
    Step(1.0f);
    EXPECT_NEAR(driver->lastGain, full * 0.75f, 1e-4f);
    Step(1.0f);
    EXPECT_NEAR(driver->lastGain, full, 1e-6f);
}

TEST_F(MusicPlayerTest, ChangeOfTrackFadesOutThenFadesTheNextIn)
{
    player->PlayTrack("a", 1, 0.0f);
    player->PlayTrack("b", 0, 2.0f);
    // The 2 s serve twice, first to fade "a" out and then to fade "b" in. At 1.75 s "a" is still
    // the only track sent.
    const float full = 0.64f * 0.35f;
    Step(1.0f);
    EXPECT_NEAR(driver->lastGain, full * 0.5f, 1e-4f);
    EXPECT_EQ(driver->Tracks(), std::vector<std::string>{"a"});
    Step(0.75f);
    EXPECT_EQ(driver->Tracks(), std::vector<std::string>{"a"});
    // The frame where the fade-out ends hands over and already counts the fade-in.
    Step(0.25f);
    EXPECT_EQ(driver->Tracks(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(driver->States(),
              (std::vector<MusicState>{MusicState::PlayLooping, MusicState::StopState, MusicState::PlayOnce}));
    // One 0.25 s step of the 2 s fade-in has counted: 0.25 / 2.0 = 0.125. Another 0.75 s makes it
    // 0.5.
    EXPECT_NEAR(driver->lastGain, full * 0.125f, 1e-6f);
    Step(0.75f);
    EXPECT_NEAR(driver->lastGain, full * 0.5f, 1e-6f);
}

TEST_F(MusicPlayerTest, AskingAgainDuringTheFadeOutResumesAtTheReachedLoudness)
{
    player->PlayTrack("a", 1, 0.0f);
    player->PlayTrack("b", 1, 2.0f);
    Step(0.5f);
    const float full = 0.64f * 0.35f;
    EXPECT_NEAR(driver->lastGain, full * 0.75f, 1e-4f);
    // "a" never stopped, so taking it back must send neither a track nor a state.
    const size_t commands = driver->CommandCount();
    player->PlayTrack("a", 1, 2.0f);
    EXPECT_EQ(driver->CommandCount(), commands);
    EXPECT_TRUE(player->GetPendingTrack().empty());
    EXPECT_FLOAT_EQ(player->GetFadeInTotal(), 2.0f);
    // The fade-out had run 0.5 of its 2 s, leaving 0.75 of the loudness. A 2 s fade-in with 0.5 s
    // remaining stands at the same (2.0 - 0.5) / 2.0 = 0.75, so nothing jumps.
    EXPECT_NEAR(player->GetFadeInRemaining(), 0.5f, 1e-4f);
    // Sends the gain without letting time pass, which shows the loudness at the very moment of the
    // switch.
    player->UpdateGain();
    EXPECT_NEAR(driver->lastGain, full * 0.75f, 1e-4f);
    Step(0.5f);
    EXPECT_NEAR(driver->lastGain, full, 1e-6f);
    Step(3.0f);
    // "b" never starts.
    EXPECT_EQ(driver->Tracks(), std::vector<std::string>{"a"});
    EXPECT_EQ(driver->States(), std::vector<MusicState>{MusicState::PlayLooping});
}

TEST_F(MusicPlayerTest, SameTrackWhilePlayingSendsNothing)
{
    player->PlayTrack("a", 1, 0.0f);
    const size_t commands = driver->CommandCount();
    player->PlayTrack("a", 1, 2.0f);
    // Asking for the other mode does not count as a change either: the track goes on looping.
    player->PlayTrack("a", 0, 0.0f);
    player->SetTrack("a");
    EXPECT_EQ(driver->CommandCount(), commands);
}

TEST_F(MusicPlayerTest, ZeroFadeWhileATrackPlaysStartsTheNewOneAtOnce)
{
    // A negative fade behaves like zero: the old track is stopped and the new one started within
    // the call, with no pending track and no fade-in.
    for (float fade : {0.0f, -1.0f}) {
        SCOPED_TRACE(fade);
        auto d = std::make_shared<RecordingMusicDriver>();
        auto p = std::make_shared<MusicPlayer>(d);
        p->Init();
        p->PlayTrack("a", 1, 0.0f);
        p->PlayTrack("b", 1, fade);
        EXPECT_EQ(d->Tracks(), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(d->States(),
                  (std::vector<MusicState>{MusicState::PlayLooping, MusicState::StopState, MusicState::PlayLooping}));
        EXPECT_TRUE(p->IsPlaying());
        EXPECT_TRUE(p->GetPendingTrack().empty());
        EXPECT_EQ(p->GetCurrentTrack(), "b");
        p->Update(0.1f);
        EXPECT_NEAR(d->lastGain, 0.64f * 0.35f, 1e-6f);
    }
}

TEST_F(MusicPlayerTest, ZeroFadeDuringAFadeOutAlsoStartsAtOnce)
{
    player->PlayTrack("a", 1, 0.0f);
    player->PlayTrack("b", 1, 2.0f);
    Step(0.5f);
    // Replaces the waiting "b" and cuts off the 1.5 s of fade-out still left.
    player->PlayTrack("c", 0, 0.0f);
    EXPECT_EQ(driver->Tracks(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(driver->States().back(), MusicState::PlayOnce);
    EXPECT_TRUE(player->GetPendingTrack().empty());
    // Longer than the dropped fade, so a "b" that was still pending would show up here.
    Step(3.0f);
    EXPECT_EQ(driver->Tracks(), (std::vector<std::string>{"a", "c"}));
}

TEST_F(MusicPlayerTest, FocusEventsSendTheirStates)
{
    // Nothing has been played yet; focus changes reach the driver all the same.
    RaiseSystemEvent(&SystemEvents::FocusLost);
    RaiseSystemEvent(&SystemEvents::FocusGained);
    EXPECT_EQ(driver->States(), (std::vector<MusicState>{MusicState::FocusLost, MusicState::FocusGained}));
}

TEST_F(MusicPlayerTest, PauseThenPlayResumesWithTheLastMode)
{
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        // Both modes share one driver, so the log starts empty for each.
        driver->calls.clear();
        player->Play(mode, 0.0f);
        player->Pause(true);
        EXPECT_FALSE(player->IsPlaying());
        // Pause(false) carries no mode, so the player has to remember the one given to Play: 1
        // loops, 0 plays once.
        player->Pause(false);
        const MusicState expected = mode == 1 ? MusicState::PlayLooping : MusicState::PlayOnce;
        EXPECT_EQ(driver->States(), (std::vector<MusicState>{expected, MusicState::PauseState, expected}));
        EXPECT_TRUE(player->IsPlaying());
    }
}

TEST_F(MusicPlayerTest, ImmediateStopDuringAFadeInKeepsCounting)
{
    player->PlayTrack("a", 1, 2.0f);
    Step(0.5f);
    player->Stop(0.0f);
    EXPECT_EQ(driver->States().back(), MusicState::StopState);
    EXPECT_FALSE(player->IsPlaying());
    Step(0.5f);
    // The stop halts the driver but not the fade-in clock: 2.0 - 0.5 - 0.5 leaves 1.0 s.
    EXPECT_NEAR(player->GetFadeInRemaining(), 1.0f, 1e-4f);
}

TEST_F(MusicPlayerTest, StopWithFadeOverlapsARunningFadeIn)
{
    player->PlayTrack("a", 1, 2.0f);
    Step(1.0f);
    player->Stop(2.0f);
    Step(1.0f);
    // Fade-in at 1.0 of 2.0 remaining 0 -> 1; fade-out 1.0 of 2.0 -> 0.5.
    EXPECT_NEAR(driver->lastGain, 0.64f * 0.35f * 0.5f, 1e-4f);
    Step(1.0f);
    EXPECT_EQ(driver->States().back(), MusicState::StopState);
    // -1 means that no fade-out is running; 0 would not tell that apart from one just ending.
    EXPECT_EQ(player->GetFadeOutRemaining(), -1.0f);
    EXPECT_EQ(driver->Tracks(), std::vector<std::string>{"a"});
}

TEST_F(MusicPlayerTest, EveryStepWakesTheDriver)
{
    Step(1.0f);
    // Exactly one wake for each of the four updates, although nothing is playing, and none from
    // Init.
    EXPECT_EQ(driver->wakes, 4);
}

} // namespace
} // namespace qrn
