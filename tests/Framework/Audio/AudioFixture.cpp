/*
 * Builds the surroundings an audio test needs and takes them down again: a private temporary
 * folder, settings, a random source, work queues and one audio system. A test writes its tones and
 * bank documents first, then calls Start, which points the file handler at the folder and fills
 * the three player pointers. Finish closes everything early so that the recording can be read, and
 * TearDown repeats those steps for tests that never call it.
 */
#include "AudioFixture.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <thread>
#include <vector>

#include "Framework/Code/Common/Audio/WavWriter.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/WorkQueue.h"

namespace qrn::test {

void AudioFixture::SetUp()
{
    output_ = ConfigureOpenALOutput(output_);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id, suite and test name keep tests that run at the same time out of each other's
    // files.
    root_ = std::filesystem::temp_directory_path() /
            ("qrn_audio_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    // A run that died before TearDown may have left a folder under the same name.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "content" / "Audio" / "Sounds");
    setenv("XDG_DATA_HOME", (root_ / "save").c_str(), 1);
    settings_ = std::make_unique<SettingsHandler>();
    settings_->Declare("SoundVolume", "", Variant(1.0f), SettingPersistence::Temporary, SettingVisibility::Internal);
    settings_->Declare("Audio.Disabled", "", Variant(false), SettingPersistence::Temporary,
                       SettingVisibility::Internal);
    settings_->Declare("Audio.OutputDevice", "", Variant(std::string()), SettingPersistence::Temporary,
                       SettingVisibility::Internal);
    SetGlobalRandom(&random_);
    CreateWorkQueues();
}

void AudioFixture::TearDown()
{
    // The fixture shares ownership of the players, so its pointers go first; otherwise they would
    // keep players alive past the closing of the device. After Finish all of this runs a second
    // time, so the shutdown calls must bear repetition.
    sound_.reset();
    music0_.reset();
    music1_.reset();
    DestroyWorkQueues();
    ShutdownAudio(audio_);
    audio_.banks.Clear();
    FileHandler::Shutdown();
    // random_ dies with the fixture, so the global pointer must not outlast it.
    SetGlobalRandom(nullptr);
    settings_.reset();
    std::filesystem::remove_all(root_);
}

void AudioFixture::WriteTone(const std::string& path, double frequency, double seconds, double amplitude)
{
    const int rate = 44100;
    std::vector<int16_t> samples(std::size_t(std::lround(seconds * rate)));
    // An amplitude of 0.5 peaks near 16384; above 1.0 the value would no longer fit 16 bits. 0.1 s
    // gives 4410 samples.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            int16_t(std::lround(32767.0 * amplitude * std::sin(2.0 * std::numbers::pi * frequency * double(i) / rate)));
    const std::vector<uint8_t> bytes = EncodeWav16(samples, 1, rate);
    const std::filesystem::path file = root_ / "content" / path;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void AudioFixture::WriteText(const std::string& path, const std::string& text)
{
    const std::filesystem::path file = root_ / "content" / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

void AudioFixture::CopyBundleAudio()
{
    std::filesystem::copy(std::filesystem::path(QRN_BINARY_DIR) / "Bundle" / "Audio", root_ / "content" / "Audio",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

void AudioFixture::Start()
{
    FileHandler::Initialize((root_ / "content").string());
    InitAudio(audio_, sound_, music0_, music1_);
}

OALSoundPlayer& AudioFixture::Player()
{
    auto* player = dynamic_cast<OALSoundPlayer*>(sound_.get());
    // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded here
    // and the throw ends the test before the null pointer is dereferenced.
    EXPECT_NE(player, nullptr) << "no OpenAL sound player";
    if (player == nullptr)
        throw std::runtime_error("no OpenAL sound player");
    return *player;
}

void AudioFixture::WaitForDecoding()
{
    // The queue is fetched anew on each pass, and having none ends the wait as well.
    while (ThreadedWorkQueue* worker = GetWorkerQueue()) {
        if (!worker->IsBusy())
            break;
        Sleep(0.002);
    }
}

void AudioFixture::Sleep(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

WaveRecording AudioFixture::Finish()
{
    sound_.reset();
    music0_.reset();
    music1_.reset();
    DestroyWorkQueues();
    ShutdownAudio(audio_);
    WaveRecording recording;
    std::string error;
    // A failed read marks the test as failed but still returns the recording to the caller.
    EXPECT_TRUE(recording.Read(RecordingPath(), error)) << error;
    return recording;
}

std::string Bank(const std::string& groups, const std::string& cues)
{
    // Both strings go in unescaped, so they must already be well-formed XML.
    return "<SoundBank><Groups>" + groups + "</Groups><AudioCues>" + cues + "</AudioCues></SoundBank>";
}

std::string Group(const std::string& name, int maxSimultaneousSounds, bool interruptible)
{
    return "<Group><Name>" + name + "</Name><MaxSimultaneousSounds>" + std::to_string(maxSimultaneousSounds) +
           "</MaxSimultaneousSounds><SoundsAreInterruptible>" + (interruptible ? "true" : "false") +
           "</SoundsAreInterruptible></Group>";
}

} // namespace qrn::test
