// The OpenAL sound player played for real through the wave writer, and read back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <vector>

#include "AudioFixture.h"
#include "Framework/Code/Common/Audio/WavWriter.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "tests/Framework/Engine/LogCapture.h"

namespace qrn::test {
namespace {

// Plays a cue as a one-shot at normal pitch. The second argument is what separates it from the
// loop tests, which pass 1 there.
SoundHandle PlayOnce(ISoundPlayer& player, const std::string& cue, float volume = 1.0f)
{
    return player.Play(cue, 0, kHere, volume, 1.0f);
}

// The low 16 bits of a handle are the index of its voice, and the high 16 bits count the starts on
// that voice: 0x00010002 is the first start on voice 2. Two handles can therefore share a voice
// and still differ.
uint32_t VoiceOf(SoundHandle handle)
{
    return handle & 0xFFFFu;
}

// Three 0.4 s tones in a 2-voice interruptible group, a 1-voice group that is not, and a loop.
class OALSoundPlayerTest : public AudioFixture
{
protected:
    // Each tone has its own frequency, so one mixed recording can be asked about one cue at a
    // time. "a_too" names the file of "a" and so sounds at 880 Hz as well.
    void WriteStandardContent()
    {
        WriteTone("Audio/Sounds/t/a.wav", 880.0, 0.4);
        WriteTone("Audio/Sounds/t/b.wav", 660.0, 0.4);
        WriteTone("Audio/Sounds/t/c.wav", 1320.0, 0.4);
        WriteTone("Audio/Sounds/t/d.wav", 1760.0, 0.4);
        // 450 Hz: 98 frames a cycle, 90 whole cycles in 0.2 s, so the loop has no seam.
        WriteTone("Audio/Sounds/t/loop.wav", 450.0, 0.2);
        WriteText("Audio/sounds.xml", Bank(Group("two", 2, true) + Group("one", 1, false) + Group("loops", 2, true),
                                           R"(<Cue Name="a" Group="two" Dir="t"/><Cue Name="b" Group="two" Dir="t"/>)"
                                           R"(<Cue Name="c" Group="two" Dir="t"/><Cue Name="d" Group="one" Dir="t"/>)"
                                           R"(<Cue Name="hum" Group="loops" Dir="t" File="loop"/>)"
                                           R"(<Cue Name="a_too" Group="two" Dir="t" File="a"/>)"));
    }

    // Play gives 0 for a cue whose file is not decoded yet, so a test that needs its first start
    // to succeed waits here. Content has to be written before this call.
    void StartDecoded()
    {
        Start();
        WaitForDecoding();
    }
};

TEST_F(OALSoundPlayerTest, EveryBundleCueSoundsAtItsFrequency)
{
    CopyBundleAudio();
    StartDecoded();
    // A frequency of 0.0 marks the shuffle cue, which has no single tone to look for.
    struct Case
    {
        const char* cue;
        double frequency;
    } cases[] = {{"menu_ok", 880.0},       {"menu_cancel", 660.0},   {"ability_cooldown_complete", 1320.0},
                 {"alarm_tick", 1760.0},   {"ambient_hum", 220.0},   {"footstep", 0.0},
                 {"select_attack", 740.0}, {"select_guard", 1100.0}, {"select_grenade", 1540.0}};
    // When each cue was played, by the clock: a loaded machine oversleeps, so the slots are placed
    // in the recording from these times, with the first cue's onset as the anchor (the recording
    // started before the decoding finished, which takes its own time).
    std::vector<double> playedAt;
    const auto start = std::chrono::steady_clock::now();
    for (const Case& c : cases) {
        // The time is taken before Play, so whatever Play itself costs falls inside the slot of
        // its own cue.
        playedAt.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        EXPECT_NE(PlayOnce(Player(), c.cue), 0u) << c.cue;
        Sleep(0.4);
        // Cuts off a loop or a long cue, so that it does not run on into the next slot. The 0.1 s
        // after it leaves a short silence between the cues.
        Player().StopAll();
        Sleep(0.1);
    }
    // The recording is read only after playing has ended, so each test does its live checks on
    // handles first and its listening afterwards.
    const WaveRecording recording = Finish();
    const std::vector<float> mix = recording.Mix();
    double anchor = 0.0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.cue);
        // The window opens 0.1 s before the cue was played. With the anchor at 2.0 s and a cue
        // played at 0.5 s, it opens at 2.4 s and the onset is expected about 0.1 s into it. The
        // first cue has no anchor yet and is searched for from the beginning.
        const double from = i == 0 ? 0.0 : anchor + playedAt[i] - 0.1;
        // The shuffle cue plays one of its three steps.
        double onset = -1.0;
        for (double f :
             c.frequency > 0.0 ? std::vector<double>{c.frequency} : std::vector<double>{440.0, 550.0, 495.0}) {
            // FindOnset answers in seconds from the start of the window, and with a negative
            // number when the tone is not there. A window length of 100 s stands for the rest of
            // the recording.
            const double at = FindOnset(Window(mix, kRate, from, 100.0), kRate, f, 0.05, 0.05);
            if (at >= 0.0 && (onset < 0.0 || at < onset))
                onset = at;
        }
        ASSERT_GE(onset, 0.0);
        if (i == 0) {
            anchor = onset;
            continue;
        }
        // Each later cue sounds in its own slot: before the 0.4 s it was played for are over.
        EXPECT_LT(onset, 0.5);
    }
}

// The same cue is played twice into one recording and the two levels are compared as a ratio, so
// the loudness of the tone file itself does not matter.
TEST_F(OALSoundPlayerTest, HalfTheVolumeGivesHalfTheLevel)
{
    WriteStandardContent();
    StartDecoded();
    EXPECT_NE(PlayOnce(Player(), "a", 1.0f), 0u);
    // Longer than the 0.4 s tone, so about 0.15 s of silence separates the two starts. The search
    // for the second tone depends on that gap.
    Sleep(0.55);
    EXPECT_NE(PlayOnce(Player(), "a", 0.5f), 0u);
    Sleep(0.55);
    const WaveRecording recording = Finish();
    const std::vector<float> mix = recording.Mix();
    const double first = FindOnset(mix, kRate, 880.0, 0.02);
    ASSERT_GE(first, 0.0);
    // Measured from 0.1 to 0.3 s after the onset, well inside the 0.4 s tone, so neither its start
    // nor its end bends the level.
    const double loud = GoertzelLevel(Window(mix, kRate, first + 0.1, 0.2), kRate, 880.0);
    const std::vector<Gap> gaps = FindGaps(Window(mix, kRate, first, 100.0), kRate, 0.0005f, 0.05);
    ASSERT_FALSE(gaps.empty());
    // Gap times count from the start of the window, which is the first onset, so that onset is
    // added back to get a time in the recording.
    const double secondFrom = first + gaps[0].start + gaps[0].length;
    // The search begins 10 ms before the end of the gap, so the start of the second tone is not
    // cut off. The same 10 ms is taken off again where the level is measured.
    const double second = FindOnset(Window(mix, kRate, secondFrom - 0.01, 100.0), kRate, 880.0, 0.02);
    ASSERT_GE(second, 0.0);
    const double quiet = GoertzelLevel(Window(mix, kRate, secondFrom - 0.01 + second + 0.1, 0.2), kRate, 880.0);
    // Keeps the ratio below from being taken between two near-silent levels.
    EXPECT_GT(loud, 0.1);
    EXPECT_NEAR(quiet / loud, 0.5, 0.01);
}

TEST_F(OALSoundPlayerTest, LoopSoundsWithoutGapUntilStopped)
{
    WriteStandardContent();
    StartDecoded();
    const SoundHandle loop = Player().Play("hum", 1, kHere, 1.0f, 1.0f);
    ASSERT_NE(loop, 0u);
    Sleep(0.9);
    EXPECT_TRUE(Player().IsPlaying(loop));
    Player().Stop(loop);
    // Stop takes effect on the handle at once, with no wait in between.
    EXPECT_FALSE(Player().IsPlaying(loop));
    // The voice's own record has to change too, not only the answer given for the handle.
    EXPECT_FALSE(Player().GetVoices()[VoiceOf(loop)].looping);
    // Longer than the 0.15 s at the end that is checked for silence.
    Sleep(0.3);
    const WaveRecording recording = Finish();
    const std::vector<float> mix = recording.Mix();
    const double onset = FindOnset(mix, kRate, 450.0, 0.05);
    ASSERT_GE(onset, 0.0);
    // Four and more passes of the 0.2 s sample, not one 10 ms hole between them.
    const auto sounding = Window(mix, kRate, onset + 0.02, 0.8);
    EXPECT_TRUE(FindGaps(sounding, kRate, 0.01f, 0.01).empty());
    // 0.7 to 0.8 s after the onset lies in the fourth pass of the sample, so the tone is still at
    // full strength there and not fading out.
    EXPECT_GT(GoertzelLevel(Window(mix, kRate, onset + 0.7, 0.1), kRate, 450.0), 0.1);
    // After the stop: silence to the end.
    EXPECT_LT(RmsLevel(Window(mix, kRate, recording.Seconds() - 0.15, 0.15)), 0.001);
}

TEST_F(OALSoundPlayerTest, PlayBeforeDecodingGivesNothingAndAfterItAHandle)
{
    WriteStandardContent();
    // The worker is held until the test lets it go, so the decoding waits behind this item.
    std::atomic<bool> release{false};
    // The item holds a reference to the local flag, so it has to finish before the test returns.
    // Waiting for the decoding, which is queued behind it, sees to that.
    GetWorkerQueue()->Post([&release] {
        while (!release.load())
            Sleep(0.001);
    });
    Start();
    EXPECT_EQ(PlayOnce(Player(), "a"), 0u);
    // Buffers are keyed by directory and file name without the extension, not by the name of the
    // cue.
    EXPECT_FALSE(Player().HasBuffer("t/a"));
    // This must come before the wait: the decoding cannot begin while the worker is still held.
    release = true;
    WaitForDecoding();
    const SoundHandle handle = PlayOnce(Player(), "a");
    EXPECT_NE(handle, 0u);
    EXPECT_TRUE(Player().IsPlaying(handle));
    Sleep(0.3);
    const WaveRecording recording = Finish();
    // Only the second start sounded: one tone.
    EXPECT_GE(FindOnset(recording.Mix(), kRate, 880.0, 0.05), 0.0);
}

// The starts are 0.05 s apart and each tone lasts 0.4 s, so both voices are still busy when "c"
// comes. The oldest start gives way.
TEST_F(OALSoundPlayerTest, ThirdOneShotOfTwoVoicesEndsTheFirst)
{
    WriteStandardContent();
    StartDecoded();
    const SoundHandle a = PlayOnce(Player(), "a");
    Sleep(0.05);
    const SoundHandle b = PlayOnce(Player(), "b");
    Sleep(0.05);
    const SoundHandle c = PlayOnce(Player(), "c");
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_NE(c, 0u);
    // The voice is the same but the handle is new, which is how the player tells "a" from "c"
    // afterwards.
    EXPECT_EQ(VoiceOf(c), VoiceOf(a));
    EXPECT_FALSE(Player().IsPlaying(a));
    EXPECT_TRUE(Player().IsPlaying(b));
    EXPECT_TRUE(Player().IsPlaying(c));
    // The stale handle reaches nothing: c plays on.
    Player().Stop(a);
    EXPECT_TRUE(Player().IsPlaying(c));
    Sleep(0.5);
    const WaveRecording recording = Finish();
    const std::vector<float> mix = recording.Mix();
    const double aOn = FindOnset(mix, kRate, 880.0, 0.05);
    const double cOn = FindOnset(mix, kRate, 1320.0, 0.05);
    ASSERT_GE(aOn, 0.0);
    ASSERT_GE(cOn, 0.0);
    EXPECT_GT(cOn, aOn);
    // "a" sounds for about 0.1 s before "c" replaces it, so 0.03 to 0.08 s after its onset is
    // still its own. This level is the yardstick for the three checks below.
    const double aLevel = GoertzelLevel(Window(mix, kRate, aOn + 0.03, 0.05), kRate, 880.0);
    // "b" started about 0.05 s before "c" and runs for 0.4 s, so both should sound throughout this
    // window while "a" is gone.
    const auto after = Window(mix, kRate, cOn + 0.05, 0.1);
    EXPECT_LT(GoertzelLevel(after, kRate, 880.0), aLevel * 0.05);
    EXPECT_GT(GoertzelLevel(after, kRate, 660.0), aLevel * 0.5);
    EXPECT_GT(GoertzelLevel(after, kRate, 1320.0), aLevel * 0.5);
}

TEST_F(OALSoundPlayerTest, NewStartTakesTheOneShotBeforeAnOlderLoop)
{
    WriteStandardContent();
    // This bank defines no group of its own. Its cue uses "two" from the standard bank, which puts
    // a loop and one-shots in the same pair of voices.
    WriteText("Audio/sounds_loops.xml", Bank("", R"(<Cue Name="hum_in_two" Group="two" Dir="t" File="loop"/>)"));
    StartDecoded();
    const SoundHandle loop = Player().Play("hum_in_two", 1, kHere, 1.0f, 1.0f);
    // Makes the loop clearly the older of the two, so choosing by age alone would end the loop and
    // fail the test.
    Sleep(0.02);
    const SoundHandle shot = PlayOnce(Player(), "a");
    const SoundHandle next = PlayOnce(Player(), "b");
    ASSERT_NE(next, 0u);
    EXPECT_EQ(VoiceOf(next), VoiceOf(shot));
    EXPECT_TRUE(Player().IsPlaying(loop));
    EXPECT_FALSE(Player().IsPlaying(shot));
    Sleep(0.1);
    Finish();
}

TEST_F(OALSoundPlayerTest, FullGroupThatIsNotInterruptibleStartsNothing)
{
    WriteStandardContent();
    StartDecoded();
    const SoundHandle first = PlayOnce(Player(), "d");
    ASSERT_NE(first, 0u);
    Sleep(0.1);
    // Played 0.1 s into a 0.4 s tone, while the group's only voice is busy. The refused start
    // gives 0 and leaves the running sound alone.
    EXPECT_EQ(PlayOnce(Player(), "d"), 0u);
    EXPECT_TRUE(Player().IsPlaying(first));
    Sleep(0.45);
    const WaveRecording recording = Finish();
    const std::vector<float> mix = recording.Mix();
    const double onset = FindOnset(mix, kRate, 1760.0, 0.05);
    ASSERT_GE(onset, 0.0);
    // The one tone plays its 0.4 s through, unbroken, and nothing after it.
    EXPECT_TRUE(FindGaps(Window(mix, kRate, onset + 0.01, 0.37), kRate, 0.01f, 0.005).empty());
    // A second tone let in at 0.1 s would run until 0.5 s after the onset, and this window from
    // 0.45 to 0.55 s would catch its end.
    EXPECT_LT(RmsLevel(Window(mix, kRate, onset + 0.45, 0.1)), 0.001);
}

TEST_F(OALSoundPlayerTest, SoundVolumeChangesAPlayingLoopAtOnce)
{
    WriteStandardContent();
    StartDecoded();
    const SoundHandle loop = Player().Play("hum", 1, kHere, 1.0f, 1.0f);
    ASSERT_NE(loop, 0u);
    Sleep(0.4);
    // Only the setting is changed; nothing is called on the player. The new volume has to reach a
    // sound that is already running.
    settings_->SetValue("SoundVolume", Variant(0.5f));
    EXPECT_FLOAT_EQ(Player().GetMasterVolume(), 0.5f);
    Sleep(0.4);
    Player().Stop(loop);
    Sleep(0.1);
    const WaveRecording recording = Finish();
    const std::vector<float> mix = recording.Mix();
    const double onset = FindOnset(mix, kRate, 450.0, 0.05);
    ASSERT_GE(onset, 0.0);
    // The first silence after the onset is where the loop was stopped. Finding it in the recording
    // spares the test from trusting the sleeps for the exact time.
    const std::vector<Gap> gaps = FindGaps(Window(mix, kRate, onset, 100.0), kRate, 0.001f, 0.05);
    ASSERT_FALSE(gaps.empty());
    const double end = onset + gaps[0].start;
    const double before = GoertzelLevel(Window(mix, kRate, onset + 0.05, 0.2), kRate, 450.0);
    // The loop runs about 0.4 s at each volume. The first window ends 0.25 s after the onset,
    // before the change, and this one begins 0.25 s before the stop, after it.
    const double after = GoertzelLevel(Window(mix, kRate, end - 0.25, 0.2), kRate, 450.0);
    EXPECT_NEAR(after / before, 0.5, 0.01);
}

TEST_F(OALSoundPlayerTest, TwoCuesOfOneFileDecodeItOnce)
{
    WriteStandardContent();
    StartDecoded();
    // Six cues, five files: "a" and "a_too" name the same one.
    EXPECT_EQ(Player().GetDecodedFileCount(), 5);
    // The second cue of the shared file has to sound as well, not just be left out of the count.
    const SoundHandle handle = PlayOnce(Player(), "a_too");
    ASSERT_NE(handle, 0u);
    Sleep(0.3);
    const WaveRecording recording = Finish();
    EXPECT_GE(FindOnset(recording.Mix(), kRate, 880.0, 0.05), 0.0);
}

TEST_F(OALSoundPlayerTest, FilesThatFailLoseOnlyThemselves)
{
    WriteStandardContent();
    // One file that is no sound at all and one that is missing; a WAV whose data ends in half a
    // frame still plays its whole frames.
    WriteText("Audio/Sounds/t/junk.wav", "not a sound file");
    // 4410 two-byte samples and one byte left over.
    std::vector<uint8_t> pcm(2 * 4410 + 1);
    // Only the high byte of each sample is set, giving 0x2000 or 0xE000, that is plus or minus
    // 8192. The bound i + 1 < size leaves the odd last byte untouched.
    for (std::size_t i = 0; i + 1 < pcm.size(); i += 2)
        pcm[i + 1] = (i / 50) % 2 == 0 ? 0x20 : 0xE0; // a 441 Hz square wave
    const std::vector<uint8_t> odd = EncodeWav(WavLayout{}, pcm);
    WriteText("Audio/Sounds/t/odd.wav", std::string(odd.begin(), odd.end()));
    // "late" comes after the cues that fail, so it plays only if they do not hold up the rest of
    // the bank.
    WriteText("Audio/sounds_bad.xml", Bank("", R"(<Cue Name="junk" Group="two" Dir="t"/>)"
                                               R"(<Cue Name="missing" Group="two" Dir="t"/>)"
                                               R"(<Cue Name="odd" Group="two" Dir="t"/>)"
                                               R"(<Cue Name="late" Group="two" Dir="t" File="b"/>)"));
    StartDecoded();
    EXPECT_EQ(PlayOnce(Player(), "junk"), 0u);
    EXPECT_EQ(PlayOnce(Player(), "missing"), 0u);
    EXPECT_FALSE(Player().HasBuffer("t/junk"));
    EXPECT_NE(PlayOnce(Player(), "odd"), 0u);
    EXPECT_NE(PlayOnce(Player(), "late"), 0u);
    EXPECT_TRUE(Player().HasBuffer("t/b"));
    Sleep(0.05);
    Finish();
}

// A cue no bank holds plays nothing; the log names it once, however often it is asked for.
TEST_F(OALSoundPlayerTest, AnUnknownCueIsLoggedOnceByName)
{
    WriteStandardContent();
    StartDecoded();
    // Capturing begins after the start, so only what playing logs is collected.
    testing::LogCapture log;
    // The two unknown names take turns. Remembering only the last name logged would repeat both
    // lines in each round.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(PlayOnce(Player(), "no_such_cue"), 0u);
        EXPECT_EQ(PlayOnce(Player(), "other_missing"), 0u);
        EXPECT_NE(PlayOnce(Player(), "a"), 0u);
    }
    std::vector<std::string> warnings;
    for (const std::string& line : log.Lines())
        if (line.find("the sound is not played") != std::string::npos)
            warnings.push_back(line);
    // The whole list is compared, so the number of lines and their order count as well as the
    // text.
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  "Audio: Audio/sounds*.xml: no sound bank holds the cue 'no_such_cue', the sound is not played",
                  "Audio: Audio/sounds*.xml: no sound bank holds the cue 'other_missing', the sound is not "
                  "played"}));
    Finish();
}

// The group has one interruptible voice, so each start takes voice 0 again, even while the last
// tick still sounds, and moves its generation on by one. Generation 0 on voice 0 would make the
// handle 0, which means that nothing was played.
TEST_F(OALSoundPlayerTest, VoiceZeroSkipsGenerationZeroWhenItWraps)
{
    WriteTone("Audio/Sounds/t/tick.wav", 1000.0, 0.05);
    WriteText("Audio/sounds.xml", Bank(Group("solo", 1, true), R"(<Cue Name="tick" Group="solo" Dir="t"/>)"));
    StartDecoded();
    SoundHandle last = 0;
    for (int start = 1; start <= 65536; ++start) {
        const SoundHandle handle = PlayOnce(Player(), "tick");
        ASSERT_NE(handle, 0u) << "start " << start;
        ASSERT_EQ(VoiceOf(handle), 0u);
        ASSERT_NE(handle, last);
        last = handle;
    }
    // Generations 1..65535, then 1 again: the handle is never 0.
    EXPECT_EQ(last, 0x00010000u);
    EXPECT_TRUE(Player().IsPlaying(last));
    // This is generation 65535 of the same voice, the handle given just before the wrap. It must
    // not stand for the sound playing now.
    EXPECT_FALSE(Player().IsPlaying(0xFFFF0000u));
    Finish();
}

// Groups take their voices in the order of the bank, each from what the ones before it left: none
// for "negative", 0 and 1 for "two", the rest for "huge" and none for "after".
TEST_F(OALSoundPlayerTest, MaxSimultaneousSoundsIsClampedToVoicesThatExist)
{
    WriteTone("Audio/Sounds/t/tick.wav", 1000.0, 0.3);
    WriteText(
        "Audio/sounds.xml",
        Bank(Group("negative", -3, true) + Group("two", 2, true) + Group("huge", 70000, true) + Group("after", 1, true),
             R"(<Cue Name="n" Group="negative" Dir="t" File="tick"/><Cue Name="t" Group="two" Dir="t" File="tick"/>)"
             R"(<Cue Name="h" Group="huge" Dir="t" File="tick"/><Cue Name="x" Group="after" Dir="t" File="tick"/>)"));
    StartDecoded();
    const auto& slices = Player().GetSlices();
    const auto& voices = Player().GetVoices();
    ASSERT_EQ(slices.size(), 4u);
    ASSERT_GT(voices.size(), 2u);
    // The index of a voice has to fit in the low 16 bits of a handle.
    EXPECT_LE(voices.size(), 65535u);
    for (const auto& voice : voices)
        ASSERT_NE(voice.source, 0u);
    EXPECT_EQ(slices[0].count, 0);
    EXPECT_EQ(slices[1].first, 0);
    EXPECT_EQ(slices[1].count, 2);
    EXPECT_EQ(slices[2].first, 2);
    EXPECT_EQ(slices[2].count, int32_t(voices.size()) - 2);
    EXPECT_EQ(slices[3].count, 0);
    // Both groups are interruptible, but with no voice there is nothing to interrupt, so a start
    // gives 0.
    EXPECT_EQ(PlayOnce(Player(), "n"), 0u);
    EXPECT_EQ(PlayOnce(Player(), "x"), 0u);
    // The negative group takes nothing from its neighbour: "two" still has its own two voices.
    std::set<uint32_t> twoVoices{VoiceOf(PlayOnce(Player(), "t")), VoiceOf(PlayOnce(Player(), "t"))};
    EXPECT_EQ(twoVoices, (std::set<uint32_t>{0u, 1u}));
    std::set<uint32_t> hugeVoices;
    // The eight ticks of 0.3 s are started at once. Eight different voices show that free voices
    // are used up before a sounding one is interrupted.
    for (int i = 0; i < 8; ++i) {
        const SoundHandle handle = PlayOnce(Player(), "h");
        ASSERT_NE(handle, 0u);
        hugeVoices.insert(VoiceOf(handle));
    }
    EXPECT_EQ(hugeVoices.size(), 8u);
    EXPECT_GE(*hugeVoices.begin(), 2u);
    EXPECT_LT(*hugeVoices.rbegin(), voices.size());
    Finish();
}

} // namespace
} // namespace qrn::test
