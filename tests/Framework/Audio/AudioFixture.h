#pragma once
// A content folder of its own, the settings the audio start reads, the global Random, the work
// queues and one AudioSystem; Finish() closes the device and reads back what it played.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Framework/Code/Common/Audio/Audio.h"
#include "Framework/Code/Common/Audio/OALSoundPlayer.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "WaveRecording.h"

namespace qrn::test {

// The wave writer's rate, and where the listener stands.
inline constexpr int kRate = 44100;
inline constexpr fpVector3 kHere{};

class AudioFixture : public ::testing::Test
{
protected:
    explicit AudioFixture(OpenALOutput output = OpenALOutput::Wave) : output_(output) {}
    void SetUp() override;
    void TearDown() override;

    // A mono 16-bit sine file of the content folder (path relative to it).
    void WriteTone(const std::string& path, double frequency, double seconds, double amplitude = 0.5);
    void WriteText(const std::string& path, const std::string& text);
    // Bundle/Audio of the build (banks, sounds, music), copied into the content folder.
    void CopyBundleAudio();

    // Scans the content folder and runs InitAudio.
    void Start();
    // The OpenAL player InitAudio made (fails the test when it is another).
    OALSoundPlayer& Player();
    // Until the worker has decoded every sample.
    static void WaitForDecoding();
    static void Sleep(double seconds);
    // Lets the players go, joins the worker, closes the device and reads the recording.
    WaveRecording Finish();

    OpenALOutput output_;
    std::filesystem::path root_;
    std::unique_ptr<SettingsHandler> settings_;
    Random random_{12345u, 67890u};
    AudioSystem audio_;
    std::shared_ptr<ISoundPlayer> sound_;
    std::shared_ptr<MusicPlayer> music0_;
    std::shared_ptr<MusicPlayer> music1_;
};

// A bank document: `groups` and `cues` are the children of "Groups" and "AudioCues".
std::string Bank(const std::string& groups, const std::string& cues);
std::string Group(const std::string& name, int maxSimultaneousSounds, bool interruptible);

} // namespace qrn::test
