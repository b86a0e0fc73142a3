// The real program's sound: it plays through OpenAL Soft's wave writer into a file that is read
// back after the program ended, while the window is driven under Xvfb like the other program tests.
#include "tests/Framework/Audio/WaveRecording.h"
#include "tests/Window/ProgramFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace qrn::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The chord of the constants' main-menu track ("music_main_menu") and the tone of "menu_ok".
constexpr double kMenuTrackChord[3] = {262.0, 328.0, 393.0};
constexpr double kMenuOkFrequency = 880.0;
// The track loops every 3 s; the program runs past the seam before it quits.
constexpr double kTrackSeconds = 3.0;
// Quieter than any stretch of the chord once it sounds at all, louder than the writer's silence.
constexpr float kSilence = 0.002f;
// Ten times the silence: the fade-in has made the chord clearly heard. Before that its quietest
// stretches dip under the silence level, the longer the slower a loaded machine runs the fade.
constexpr float kAudible = 0.02f;
constexpr double kShortestGap = 0.010;

class ProgramAudioTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        recording_ = UseWaveWriter();
    }

    std::int64_t RecordedBytes() const { return FileBytes(recording_); }

    fs::path recording_;
};

// The frame of the recording at a file size seen while the program ran.
double SecondsAt(std::int64_t bytesSeen, std::int64_t headerBytes, int sampleRate)
{
    const std::int64_t frames =
        std::max<std::int64_t>(0, bytesSeen - headerBytes) / (kWaveChannels * kWaveBytesPerSample);
    return static_cast<double>(frames) / sampleRate;
}

// The samples with the tone of one frequency taken out (a second-order notch, Q 4), so that a
// cue playing over the music cannot fill a gap in it.
std::vector<float> WithoutTone(const std::vector<float>& samples, int sampleRate, double frequency)
{
    const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
    const double alpha = std::sin(w) / (2.0 * 4.0);
    const double a0 = 1.0 + alpha;
    const double b0 = 1.0 / a0, b1 = -2.0 * std::cos(w) / a0, b2 = 1.0 / a0;
    const double a1 = -2.0 * std::cos(w) / a0, a2 = (1.0 - alpha) / a0;
    std::vector<float> out(samples.size());
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double x = samples[i];
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out[i] = static_cast<float>(y);
    }
    return out;
}

// The first sample at or above the level, in seconds; negative when none.
double FirstSound(const std::vector<float>& samples, int sampleRate, float level = kSilence)
{
    const auto it = std::find_if(samples.begin(), samples.end(), [level](float s) { return std::abs(s) >= level; });
    return it == samples.end() ? -1.0 : static_cast<double>(it - samples.begin()) / sampleRate;
}

// The placeholder state plays the main-menu track on the first music player, looping, with the
// constants' fade-in; Return on the focused button plays "menu_ok". The track sounds without a
// break from the moment the fade-in makes it heard until the program is told to quit, across the
// loop's seam, and the cue only after Return.
TEST_F(ProgramAudioTest, TheMenuTrackLoopsWithoutGapsAndMenuOkFollowsReturn)
{
    auto game = Start({});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    ASSERT_TRUE(WaitForButton(0, kSelectedRgb)) << "the menu never showed";
    // The loop's seam passes before Return and the quit.
    const std::int64_t playing = RecordedBytes();
    ASSERT_GT(playing, 0) << "the wave writer never opened " << recording_;
    const auto seam = std::chrono::steady_clock::now() + 60s;
    while (RecordedBytes() - playing < static_cast<std::int64_t>((kTrackSeconds + 1.5) * 44100 * 4) &&
           std::chrono::steady_clock::now() < seam)
        std::this_thread::sleep_for(100ms);
    const std::int64_t beforeReturn = RecordedBytes();
    PressOn(window, "Return");
    std::string dump;
    EXPECT_TRUE(WaitForDumpLine(R"(^ui \S+/label_status Label .* text="activated button_a"$)", dump)) << dump;
    // The cue was asked for before the dump showed the Return taken; the quit waits until the wave
    // writer, which a loaded machine holds back, has written a second more.
    const std::int64_t taken = RecordedBytes();
    const auto written = std::chrono::steady_clock::now() + 60s;
    while (RecordedBytes() - taken < static_cast<std::int64_t>(1.0 * 44100 * 4) &&
           std::chrono::steady_clock::now() < written)
        std::this_thread::sleep_for(50ms);
    const std::int64_t beforeQuit = RecordedBytes();
    ASSERT_NO_FATAL_FAILURE(QuitWithAltF4(window, *game));

    WaveRecording wave;
    std::string error;
    ASSERT_TRUE(wave.Read(recording_.string(), error)) << error;
    ASSERT_EQ(wave.sampleRate, 44100);
    ASSERT_EQ(wave.channels.size(), static_cast<size_t>(kWaveChannels));
    const std::int64_t header = static_cast<std::int64_t>(fs::file_size(recording_)) -
                                static_cast<std::int64_t>(wave.Frames()) * kWaveChannels * kWaveBytesPerSample;
    const double returnAt = SecondsAt(beforeReturn, header, wave.sampleRate);
    const double quitAt = SecondsAt(beforeQuit, header, wave.sampleRate);
    const std::vector<float> mix = wave.Mix();

    const double first = FirstSound(mix, wave.sampleRate);
    ASSERT_GE(first, 0.0) << "nothing sounded in " << wave.Seconds() << " s";
    ASSERT_GT(quitAt - first, kTrackSeconds + 1.0) << "the program quit before the loop's seam";
    const std::vector<float> music = WithoutTone(mix, wave.sampleRate, kMenuOkFrequency);
    // From the moment the chord is clearly heard, the music never falls silent.
    const double heard = FirstSound(music, wave.sampleRate, kAudible);
    ASSERT_GE(heard, first) << "the music never rose above " << kAudible;
    const std::span<const float> played = Window(music, wave.sampleRate, heard, quitAt - heard);
    for (const Gap& gap : FindGaps(played, wave.sampleRate, kSilence, kShortestGap))
        ADD_FAILURE() << "the music was silent for " << gap.length * 1000.0 << " ms at " << heard + gap.start << " s";

    // Every note of the chord, in every half second once the fade-in is over, at a like level. The
    // fade runs in game time, which a loaded machine stretches, so its end is found, not assumed.
    std::vector<double> levels;
    for (double at = first; at + 0.1 <= quitAt; at += 0.5) {
        const std::span<const float> stretch = Window(music, wave.sampleRate, at, 0.1);
        for (double frequency : kMenuTrackChord)
            levels.push_back(GoertzelLevel(stretch, wave.sampleRate, frequency));
    }
    ASSERT_FALSE(levels.empty());
    const double loudest = *std::max_element(levels.begin(), levels.end());
    EXPECT_GT(loudest, 0.005) << "the chord never sounded";
    size_t fadedIn = 0;
    while (fadedIn < levels.size() && levels[fadedIn] < loudest * 0.8)
        ++fadedIn;
    fadedIn -= fadedIn % 3;
    for (size_t i = fadedIn; i < levels.size(); ++i)
        EXPECT_GT(levels[i], loudest * 0.5)
            << kMenuTrackChord[i % 3] << " Hz at " << first + 0.5 * static_cast<double>(i / 3) << " s";

    // The cue: absent before Return, present after it.
    const double onset = FindOnset(mix, wave.sampleRate, kMenuOkFrequency, loudest * 0.5);
    ASSERT_GE(onset, 0.0) << "menu_ok never sounded";
    EXPECT_GT(onset, returnAt - 0.05) << "menu_ok sounded before Return (at " << returnAt << " s)";
    EXPECT_LT(onset, quitAt) << "menu_ok sounded only after the quit";
}

// Without a usable output the program still runs its menu and quits cleanly: the null backend, and
// audio switched off by the stored setting (a "-set" on the command line comes after the audio
// start-up, so it would only count from the next start).
TEST_F(ProgramAudioTest, RunsAndQuitsWithTheNullBackendAndWithAudioDisabled)
{
    const struct
    {
        const char* name;
        std::vector<std::string> environment;
        bool disabled;
    } cases[] = {
        {"ALSOFT_DRIVERS=null", {"ALSOFT_DRIVERS=null"}, false},
        {"Audio.Disabled", extraEnvironment_, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(recording_);
        extraEnvironment_ = c.environment;
        if (c.disabled) {
            const fs::path saves = SaveFolder();
            fs::create_directories(saves);
            std::ofstream(saves / "settings.xml")
                << "<Settings><Setting Key=\"Audio.Disabled\" Value=\"1\"/></Settings>\n";
        }
        auto game = Start({});
        const std::string window = FindWindow("Brevantine Tolva");
        ASSERT_FALSE(window.empty()) << Log();
        EXPECT_TRUE(WaitForButton(0, kSelectedRgb)) << "the menu never showed";
        PressOn(window, "Return");
        std::string dump;
        EXPECT_TRUE(WaitForDumpLine(R"(^ui \S+/label_status Label .* text="activated button_a"$)", dump)) << dump;
        PressOn(window, "Escape");
        const std::optional<int> status = game->Wait(30s);
        ASSERT_TRUE(status.has_value()) << "closing the menu did not end the program";
        EXPECT_EQ(*status, 0) << Log();
        // Neither run had the wave writer: with audio off no device opened at all.
        EXPECT_FALSE(fs::exists(recording_));
    }
}

} // namespace
