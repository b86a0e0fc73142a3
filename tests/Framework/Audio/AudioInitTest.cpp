// The audio start: which players it makes, which device it opens, which banks it reads.
#include <gtest/gtest.h>

#include <AL/alext.h>

#include "AudioFixture.h"
#include "Framework/Code/Common/Audio/OALMusicDriver.h"
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"

namespace qrn::test {
namespace {

// Without a sound card: OpenAL Soft's null backend.
class AudioInitTest : public AudioFixture
{
protected:
    AudioInitTest() : AudioFixture(OpenALOutput::Null) {}

    void WriteBank()
    {
        WriteTone("Audio/Sounds/ping.wav", 1000.0, 0.1);
        WriteText("Audio/sounds.xml", Bank(Group("g", 2, true), R"(<Cue Name="ping" Group="g"/>)"));
    }

    void ExpectTwoDistinctMusicPlayers()
    {
        ASSERT_NE(music0_, nullptr);
        ASSERT_NE(music1_, nullptr);
        EXPECT_NE(music0_, music1_);
        EXPECT_NE(audio_.musicDrivers[0], nullptr);
        EXPECT_NE(audio_.musicDrivers[0], audio_.musicDrivers[1]);
        EXPECT_EQ(music0_, audio_.musicPlayers[0]);
        EXPECT_EQ(music1_, audio_.musicPlayers[1]);
    }
};

TEST_F(AudioInitTest, UnknownOutputDeviceFallsBackToTheDefault)
{
    WriteBank();
    settings_->SetValue("Audio.OutputDevice", Variant(std::string("nonexistent")));
    Start();
    EXPECT_NE(audio_.device, nullptr);
    EXPECT_NE(audio_.context, nullptr);
    EXPECT_EQ(sound_, audio_.soundPlayer);
    ASSERT_NE(dynamic_cast<OALSoundPlayer*>(sound_.get()), nullptr);
    WaitForDecoding();
    const SoundHandle handle = sound_->Play("ping", 0, kHere, 1.0f, 1.0f);
    EXPECT_NE(handle, 0u);
    EXPECT_TRUE(sound_->IsPlaying(handle));
    ExpectTwoDistinctMusicPlayers();
    EXPECT_NE(dynamic_cast<OALMusicDriver*>(audio_.musicDrivers[0]), nullptr);
    EXPECT_NE(dynamic_cast<OALMusicDriver*>(audio_.musicDrivers[1]), nullptr);

    // Shutting down lets every player go and closes the device.
    sound_.reset();
    music0_.reset();
    music1_.reset();
    DestroyWorkQueues();
    ShutdownAudio(audio_);
    EXPECT_EQ(audio_.soundPlayer, nullptr);
    EXPECT_EQ(audio_.musicPlayers[0], nullptr);
    EXPECT_EQ(audio_.musicPlayers[1], nullptr);
    EXPECT_EQ(audio_.musicDrivers[0], nullptr);
    EXPECT_EQ(audio_.device, nullptr);
    EXPECT_EQ(audio_.context, nullptr);
}

// A device that opens but takes no context (a loopback device asked without attributes): the
// start fails and leaves no device open behind it.
TEST_F(AudioInitTest, ADeviceThatTakesNoContextIsClosedBeforeTheErrorLeaves)
{
    const auto openLoopback =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ASSERT_NE(openLoopback, nullptr);
    ALCdevice* device = openLoopback(nullptr);
    ASSERT_NE(device, nullptr);
    audio_.device = device;
    std::string error;
    try {
        StartOpenALContext(audio_);
    } catch (const AssertReleaseError& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "Failed to create OpenAL context.");
    EXPECT_EQ(audio_.device, nullptr);
    EXPECT_EQ(audio_.context, nullptr);
    // OpenAL no longer knows the handle: it was closed. (An unknown handle is reported as
    // ALC_INVALID_DEVICE on the error state of no device.)
    alcGetError(nullptr);
    ALCint frequency = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
    EXPECT_EQ(alcGetError(nullptr), ALC_INVALID_DEVICE);
}

TEST_F(AudioInitTest, DisabledAudioGivesSilentPlayers)
{
    WriteBank();
    settings_->SetValue("Audio.Disabled", Variant(true));
    Start();
    EXPECT_EQ(audio_.device, nullptr);
    ASSERT_NE(dynamic_cast<NullSoundPlayer*>(sound_.get()), nullptr);
    // The banks are read all the same; no cue starts.
    ASSERT_EQ(audio_.banks.cues.size(), 1u);
    EXPECT_EQ(sound_->Play("ping", 1, kHere, 1.0f, 1.0f), 0u);
    EXPECT_FALSE(sound_->IsPlaying(0x00010000u));
    ExpectTwoDistinctMusicPlayers();
    EXPECT_NE(dynamic_cast<NullMusicDriver*>(audio_.musicDrivers[0]), nullptr);
    EXPECT_NE(dynamic_cast<NullMusicDriver*>(audio_.musicDrivers[1]), nullptr);
    music0_->PlayTrack("music_main_menu", 1, 1.0f);
    EXPECT_FALSE(music0_->IsPlaying());
    EXPECT_FALSE(music1_->IsPlaying());
}

TEST_F(AudioInitTest, SoundsXmlIsReadFirstThenTheOtherBanks)
{
    settings_->SetValue("Audio.Disabled", Variant(true));
    // The others name a group of sounds.xml, so they only load after it. A broken bank keeps what
    // it read before its error; files elsewhere or of other names are no banks.
    WriteText("Audio/sounds_b.xml", Bank("", R"(<Cue Name="b1" Group="base"/>)"));
    WriteText("Audio/sounds.xml", Bank(Group("base", 1, true), R"(<Cue Name="base1" Group="base"/>)"));
    WriteText(
        "Audio/sounds_a.xml",
        Bank("", R"(<Cue Name="a1" Group="base"/><Cue Name="a2" Group="nowhere"/><Cue Name="a3" Group="base"/>)"));
    WriteText("Audio/sounds_c.txt", Bank("", R"(<Cue Name="c1" Group="base"/>)"));
    WriteText("Audio/Sub/sounds_d.xml", Bank("", R"(<Cue Name="d1" Group="base"/>)"));
    WriteText("Audio/soundsx.xml", Bank("", R"(<Cue Name="x1" Group="base"/>)"));
    Start();
    std::vector<std::string> names;
    for (const AudioCue& cue : audio_.banks.cues)
        names.push_back(cue.name.c_str());
    std::vector<std::string> listed;
    FileHandler::ListFiles(FileHandler::ContentRoot, listed, "Audio", "sounds_*.xml", 1);
    ASSERT_EQ(listed.size(), 2u);
    const bool aFirst = listed[0].find("sounds_a") != std::string::npos;
    EXPECT_EQ(names, aFirst ? (std::vector<std::string>{"base1", "a1", "b1"})
                            : (std::vector<std::string>{"base1", "b1", "a1"}));
}

} // namespace
} // namespace qrn::test
