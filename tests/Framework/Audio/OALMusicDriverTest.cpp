// The streaming driver played for real through OpenAL Soft's wave writer.
#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Framework/Code/Common/Audio/MusicPlayer.h"
#include "Framework/Code/Common/Audio/OALMusicDriver.h"
#include "Framework/Code/Common/Audio/SoundFile.h"
#include "Framework/Code/Common/Audio/WavWriter.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Tools/SoundGen/Lib/OggEncoder.h"
#include "Tools/SoundGen/Lib/SoundSynth.h"
#include "WaveRecording.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"

namespace qrn {
namespace {

using test::FindGaps;
using test::FindOnset;
using test::GoertzelLevel;
using test::Window;

constexpr int kRate = 44100;
// The chord of the looping track; 3 s hold whole cycles of each.
const std::vector<double> kChord = {250.0, 320.0, 410.0};

void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string AsText(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The number of this process's threads named like the driver's.
int DriverThreads()
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name == "OALMusicDriver" ? 1 : 0;
    }
    return count;
}

// A content folder with the test tracks, the device open on the wave writer, and the recording
// read back once the device has closed.
class OALMusicDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::ConfigureOpenALOutput(test::OpenALOutput::Wave);
        const std::string music = env_.ContentDir() + "/Audio/Music/";
        const std::vector<int16_t> chord = SoundGen::Tone(kChord, 3.0, 2, kRate);
        TempEnvironment::WriteFile(music + "loop3.ogg", AsText(SoundGen::EncodeOggVorbis(chord, 2, kRate)));
        // One second at each pitch, so a frequency tells the offset in the track.
        std::vector<int16_t> steps;
        for (double f : {400.0, 600.0, 800.0}) {
            const std::vector<int16_t> part = SoundGen::Tone({f}, 1.0, 1, kRate);
            steps.insert(steps.end(), part.begin(), part.end());
        }
        TempEnvironment::WriteFile(music + "steps.wav", AsText(EncodeWav16(steps, 1, kRate)));
        TempEnvironment::WriteFile(music + "short.wav",
                                   AsText(EncodeWav16(SoundGen::Tone({700.0}, 0.4, 1, kRate), 1, kRate)));
        FileHandler::Initialize(env_.ContentDir());
        device_ = alcOpenDevice(nullptr);
        ASSERT_NE(device_, nullptr);
        context_ = alcCreateContext(device_, nullptr);
        ASSERT_NE(context_, nullptr);
        alcMakeContextCurrent(context_);
        // The thread makes its source at start, so the context comes first.
        driver_ = std::make_unique<OALMusicDriver>("Audio");
    }

    void TearDown() override
    {
        CloseDevice();
        FileHandler::Shutdown();
    }

    void CloseDevice()
    {
        driver_.reset();
        if (device_ == nullptr)
            return;
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
        device_ = nullptr;
    }

    // Closes the device and gives the mix of the recording.
    std::vector<float> Recording()
    {
        CloseDevice();
        test::WaveRecording recording;
        std::string error;
        EXPECT_TRUE(recording.Read(test::RecordingPath(), error)) << error;
        EXPECT_EQ(recording.sampleRate, kRate);
        return recording.Mix();
    }

    void Start(const std::string& track, IMusicDriver::State state)
    {
        driver_->SetTrack(track);
        driver_->SetState(state);
        driver_->Wake();
    }

    // Lets the driver run for a while, woken every frame as the music player does.
    void Run(int ms)
    {
        for (int t = 0; t < ms; t += 16) {
            driver_->Wake();
            SleepMs(16);
        }
    }

    TempEnvironment env_;
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    std::unique_ptr<OALMusicDriver> driver_;
};

TEST(OALMusicDriverBlockTest, BlocksHoldWholeFramesAndBadAlignmentsGiveNone)
{
    struct Case
    {
        int32_t alignment;
        uint32_t block;
    };
    const Case cases[] = {{1, 58800}, {2, 58800}, {4, 58800}, {11, 58795}, {58800, 58800},
                          {0, 0},     {-4, 0},    {58801, 0}, {65535, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(OALMusicDriver::BlockSize(c.alignment), c.block) << c.alignment;
}

TEST_F(OALMusicDriverTest, LoopingTrackPlaysWithoutGapsAndMatchesItsPcm)
{
    EXPECT_EQ(driver_->GetMusicFolder(), "Audio/Music");
    Start("loop3", IMusicDriver::State::PlayLooping);
    Run(2000);
    // Focus states change nothing.
    driver_->SetState(IMusicDriver::State::FocusLost);
    driver_->SetState(IMusicDriver::State::FocusGained);
    Run(3400);
    EXPECT_TRUE(driver_->IsPlaying());
    const std::vector<float> mix = Recording();

    const double onset = FindOnset(mix, kRate, kChord[0], 0.05);
    ASSERT_GE(onset, 0.0);
    // The onset's window may begin a little before the first sample.
    const auto played = Window(mix, kRate, onset + 0.025, 5.0);
    ASSERT_GE(played.size(), std::size_t(4.9 * kRate));
    for (const test::Gap& gap : FindGaps(played, kRate, 0.002f, 0.01))
        ADD_FAILURE() << "gap at " << gap.start << " for " << gap.length << " s";

    // The decoded track, repeated, against what was heard: find the lag near the onset, then
    // correlate the whole 5 s, across the seam at 3 s.
    std::shared_ptr<SoundFile> file = OpenSoundFile("Audio/Music/loop3.ogg");
    ASSERT_NE(file, nullptr);
    SoundBuffer pcm = std::make_shared<std::vector<uint8_t>>(std::size_t(file->GetDataSize()));
    ASSERT_EQ(file->Read(uint32_t(pcm->size()), false, pcm), file->GetDataSize());
    std::vector<float> decoded(pcm->size() / 4);
    const auto* samples = reinterpret_cast<const int16_t*>(pcm->data());
    for (std::size_t i = 0; i < decoded.size(); ++i)
        decoded[i] = (samples[2 * i] + samples[2 * i + 1]) / 65536.0f;
    const std::size_t n = decoded.size();
    auto correlation = [&](std::size_t start, std::size_t length) {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (std::size_t i = 0; i < length && start + i < mix.size(); ++i) {
            const double x = mix[start + i];
            const double y = decoded[i % n];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        return xy / std::sqrt(xx * yy + 1e-30);
    };
    const std::size_t guess = std::size_t(onset * kRate);
    const std::size_t from = guess > 2000 ? guess - 2000 : 0;
    std::size_t best = from;
    double bestValue = -2.0;
    for (std::size_t start = from; start < guess + 2000; ++start) {
        const double value = correlation(start, kRate / 10);
        if (value > bestValue) {
            bestValue = value;
            best = start;
        }
    }
    EXPECT_GT(correlation(best, 5 * kRate), 0.95);
}

TEST_F(OALMusicDriverTest, PauseResumesWhereItStoppedAndStopRestartsAtTheBeginning)
{
    Start("steps", IMusicDriver::State::PlayOnce);
    Run(500);
    driver_->SetState(IMusicDriver::State::PauseState);
    EXPECT_FALSE(driver_->IsPlaying());
    Run(400);
    driver_->SetState(IMusicDriver::State::PlayOnce);
    EXPECT_TRUE(driver_->IsPlaying());
    Run(1900);
    driver_->SetState(IMusicDriver::State::StopState);
    Run(400);
    driver_->SetState(IMusicDriver::State::PlayOnce);
    Run(1300);
    const std::vector<float> mix = Recording();

    // First run of 400 Hz, the pause, then 400 Hz again until 600 Hz: together one second.
    const double first = FindOnset(mix, kRate, 400.0, 0.1);
    ASSERT_GE(first, 0.0);
    const auto afterFirst = Window(mix, kRate, first, 60.0);
    const std::vector<test::Gap> gaps = FindGaps(afterFirst, kRate, 0.002f, 0.2);
    ASSERT_GE(gaps.size(), 2u);
    const double pausedAt = gaps[0].start;
    EXPECT_GT(pausedAt, 0.2);
    EXPECT_LT(pausedAt, 0.9);
    const double resumed = gaps[0].start + gaps[0].length;
    const double to600 = FindOnset(Window(afterFirst, kRate, resumed, 60.0), kRate, 600.0, 0.1);
    ASSERT_GE(to600, 0.0);
    EXPECT_NEAR(pausedAt + to600, 1.0, 0.06);
    // Past what was queued at the pause the file goes on too: 800 Hz at 2 s into the track.
    const double to800 = FindOnset(Window(afterFirst, kRate, resumed, 60.0), kRate, 800.0, 0.1);
    ASSERT_GE(to800, 0.0);
    EXPECT_NEAR(pausedAt + to800, 2.0, 0.06);

    // After the stop the track starts over: 400 Hz for a whole second before 600 Hz.
    const double restarted = gaps[1].start + gaps[1].length;
    const auto second = Window(afterFirst, kRate, restarted, 60.0);
    EXPECT_GT(GoertzelLevel(Window(second, kRate, 0.05, 0.1), kRate, 400.0), 0.1);
    const double again600 = FindOnset(second, kRate, 600.0, 0.1);
    ASSERT_GE(again600, 0.0);
    EXPECT_NEAR(again600, 1.0, 0.06);
}

TEST_F(OALMusicDriverTest, MissingTrackStopsTheMusicAndNeverPlays)
{
    Start("loop3", IMusicDriver::State::PlayLooping);
    Run(800);
    // The thread finds out at its next pass, which may come before the next check or after it.
    Start("missing_track", IMusicDriver::State::PlayLooping);
    for (int waited = 0; driver_->IsPlaying() && waited < 5000; waited += 16)
        Run(16);
    EXPECT_FALSE(driver_->IsPlaying());
    Run(200);
    EXPECT_FALSE(driver_->IsPlaying());
    Run(600);
    EXPECT_FALSE(driver_->IsPlaying());
    const std::vector<float> mix = Recording();

    const double onset = FindOnset(mix, kRate, kChord[0], 0.05);
    ASSERT_GE(onset, 0.0);
    const std::vector<test::Gap> gaps = FindGaps(Window(mix, kRate, onset, 60.0), kRate, 0.001f, 0.3);
    ASSERT_EQ(gaps.size(), 1u);
    // The old track ends within a few frames of the request, and nothing sounds after it.
    EXPECT_LT(gaps[0].start, 0.8 + 0.25);
    EXPECT_GT(gaps[0].length, 0.6);
}

// Headers whose block alignment fits no whole frame: silence and not playing, never a hang.
TEST_F(OALMusicDriverTest, TracksWithBadBlockAlignmentStaySilent)
{
    const std::vector<int16_t> tone = SoundGen::Tone({700.0}, 0.5, 2, kRate);
    std::vector<uint8_t> pcm(tone.size() * 2);
    std::memcpy(pcm.data(), tone.data(), pcm.size());
    for (uint16_t alignment : {0, 3, 60000}) {
        SCOPED_TRACE(alignment);
        WavLayout layout;
        layout.channels = 2;
        layout.blockAlignment = alignment;
        TempEnvironment::WriteFile(env_.ContentDir() + "/Audio/Music/bad" + std::to_string(alignment) + ".wav",
                                   AsText(EncodeWav(layout, pcm)));
    }
    FileHandler::Initialize(env_.ContentDir());
    for (const char* track : {"bad0", "bad3", "bad60000"}) {
        SCOPED_TRACE(track);
        Start(track, IMusicDriver::State::PlayLooping);
        for (int waited = 0; driver_->IsPlaying() && waited < 5000; waited += 16)
            Run(16);
        EXPECT_FALSE(driver_->IsPlaying());
    }
    Run(200);
    const std::vector<float> mix = Recording();
    EXPECT_LT(GoertzelLevel(mix, kRate, 700.0), 0.001);
}

TEST_F(OALMusicDriverTest, ShortTrackPlayedOnceIsHeardThenEnds)
{
    Start("short", IMusicDriver::State::PlayOnce);
    Run(800);
    EXPECT_FALSE(driver_->IsPlaying());
    const std::vector<float> mix = Recording();
    const double onset = FindOnset(mix, kRate, 700.0, 0.1);
    ASSERT_GE(onset, 0.0);
    EXPECT_GT(GoertzelLevel(Window(mix, kRate, onset + 0.05, 0.25), kRate, 700.0), 0.2);
}

TEST_F(OALMusicDriverTest, GainAndSameTrackKeepPlaying)
{
    Start("steps", IMusicDriver::State::PlayLooping);
    Run(300);
    driver_->SetVolume(0.5f);
    // Asking for the open track again neither stops nor rewinds it.
    driver_->SetTrack("steps");
    driver_->SetState(IMusicDriver::State::PlayLooping);
    Run(1000);
    const std::vector<float> mix = Recording();
    const double onset = FindOnset(mix, kRate, 400.0, 0.1);
    ASSERT_GE(onset, 0.0);
    const auto played = Window(mix, kRate, onset, 1.25);
    for (const test::Gap& gap : FindGaps(Window(played, kRate, 0.025, 2.0), kRate, 0.001f, 0.01))
        ADD_FAILURE() << "gap at " << gap.start << " for " << gap.length << " s";
    const double loud = GoertzelLevel(Window(played, kRate, 0.05, 0.15), kRate, 400.0);
    const double quiet = GoertzelLevel(Window(played, kRate, 0.7, 0.15), kRate, 400.0);
    EXPECT_NEAR(quiet / loud, 0.5, 0.02);
    // The queued second of the first request still plays out before the rewind: 600 Hz at 1 s.
    EXPECT_NEAR(FindOnset(played, kRate, 600.0, 0.05), 1.0, 0.06);
}

TEST_F(OALMusicDriverTest, DestroyingAPlayerJoinsItsThread)
{
    driver_.reset();
    const int before = DriverThreads();
    auto player = std::make_shared<MusicPlayer>(std::make_shared<OALMusicDriver>("Audio"));
    // The thread names itself once it runs.
    for (int waited = 0; DriverThreads() != before + 1 && waited < 2000; waited += 10)
        SleepMs(10);
    EXPECT_EQ(DriverThreads(), before + 1);
    player->PlayTrack("loop3", 1, 0.5f);
    player->Update(0.016f);
    SleepMs(100);
    player.reset();
    EXPECT_EQ(DriverThreads(), before);
    // Made and destroyed at once: the quit is not lost while the thread starts.
    for (int i = 0; i < 20; ++i)
        OALMusicDriver quick("Audio");
    EXPECT_EQ(DriverThreads(), before);
}

} // namespace
} // namespace qrn
