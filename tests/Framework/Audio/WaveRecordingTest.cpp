// The wave-writer harness itself: the reader, the measures, and one recording made through
// OpenAL directly.
#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <numbers>
#include <thread>
#include <vector>

#include "WaveRecording.h"

namespace qrn::test {
namespace {

// Starts at phase zero and cuts the length to whole samples: 0.15 seconds at 44100 Hz give 6615.
std::vector<float> Sine(double frequency, double amplitude, double seconds, int rate)
{
    std::vector<float> out(std::size_t(seconds * rate));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = float(amplitude * std::sin(2.0 * std::numbers::pi * frequency * double(i) / rate));
    return out;
}

// Writes the lowest byte first, the order in which the reader puts the bytes together again.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
// Copies exactly four characters without a terminator, so shorter tags need their trailing space,
// as in "fmt ".
void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

// An extensible stereo 16-bit file as the wave writer leaves it, with a LIST chunk before the
// data; `dataSize` is what the data chunk claims.
std::vector<uint8_t> ExtensibleFile(const std::vector<int16_t>& interleaved, uint32_t dataSize)
{
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    // The outer size may stay 0, because the reader goes by the real file length and never looks
    // at this field.
    PutU32(out, 0);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    // 40 bytes are the 16 common ones, the 2-byte extension size and the 22-byte extension.
    PutU32(out, 40);
    PutU16(out, 0xFFFE);
    PutU16(out, 2);
    PutU32(out, 8000);
    PutU32(out, 8000 * 4);
    // Two channels of two bytes make a frame of 4 bytes, which also gives the byte rate above.
    PutU16(out, 4);
    PutU16(out, 16);
    PutU16(out, 22);
    PutU16(out, 16);
    PutU32(out, 3);
    PutU16(out, 1); // sub-format: PCM
    // The rest of the 16-byte sub-format. The reader only uses its first two bytes.
    for (int i = 0; i < 14; ++i)
        out.push_back(0);
    PutTag(out, "LIST");
    PutU32(out, 3); // odd: padded to 4
    out.insert(out.end(), {'a', 'b', 'c', 0});
    PutTag(out, "data");
    PutU32(out, dataSize);
    // All samples are written whatever the data chunk claims, so a wrong size can be tested
    // against a known content.
    for (int16_t s : interleaved)
        PutU16(out, uint16_t(s));
    return out;
}

std::string WriteTemp(const std::vector<uint8_t>& bytes, const char* name)
{
    const std::string path = ::testing::TempDir() + name;
    // The unnamed stream is destroyed at the end of the statement, so the file is flushed and
    // closed before the path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

TEST(WaveRecordingTest, ReadsExtensibleFilesWithPatchedAndUnpatchedSizes)
{
    const std::vector<int16_t> samples = {16384, -16384, 0, 32767, -32768, 8192};
    struct Case
    {
        uint32_t dataSize;
        // Six samples are 12 bytes, or 3 stereo frames. A claim of 8 bytes cuts that to 2, while 0
        // and the largest value both run to the end of the file and give 3 again.
        std::size_t frames;
    } cases[] = {{12, 3}, {8, 2}, {0, 3}, {0xFFFFFFFFu, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataSize);
        WaveRecording recording;
        std::string error;
        ASSERT_TRUE(recording.Read(WriteTemp(ExtensibleFile(samples, c.dataSize), "ext.wav"), error)) << error;
        EXPECT_EQ(recording.sampleRate, 8000);
        ASSERT_EQ(recording.channels.size(), 2u);
        ASSERT_EQ(recording.Frames(), c.frames);
        EXPECT_FLOAT_EQ(recording.channels[0][0], 0.5f);
        EXPECT_FLOAT_EQ(recording.channels[1][0], -0.5f);
        // Interleaved index 3 is frame 1 of the right channel. Even the shortest case has 2
        // frames, so the index is valid.
        EXPECT_FLOAT_EQ(recording.channels[1][1], 32767.0f / 32768.0f);
    }
}

TEST(WaveRecordingTest, RefusesWhatIsNoWaveFile)
{
    WaveRecording recording;
    std::string error;
    // Exactly 12 bytes with a correct RIFF tag, so the refusal has to come from the form type
    // alone.
    EXPECT_FALSE(recording.Read(WriteTemp({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, "avi.wav"), error));
    EXPECT_NE(error.find("no RIFF/WAVE header"), std::string::npos) << error;
    std::vector<uint8_t> noData = ExtensibleFile({}, 0);
    // Without samples the last 8 bytes are the data tag and its size. The reader still passes fmt
    // and LIST and then runs out of chunks.
    noData.resize(noData.size() - 8); // the data chunk's header gone
    EXPECT_FALSE(recording.Read(WriteTemp(noData, "nodata.wav"), error));
    EXPECT_NE(error.find("no fmt or data chunk"), std::string::npos) << error;
}

TEST(WaveRecordingTest, MeasuresLevelsAndGaps)
{
    const int rate = 44100;
    // The signal is 440 Hz up to 0.2 s, silence up to 0.25 s, then 880 Hz up to 0.45 s.
    std::vector<float> signal = Sine(440.0, 0.3, 0.2, rate);
    const std::vector<float> silence(std::size_t(0.05 * rate), 0.0f);
    signal.insert(signal.end(), silence.begin(), silence.end());
    const std::vector<float> louder = Sine(880.0, 0.6, 0.2, rate);
    signal.insert(signal.end(), louder.begin(), louder.end());

    const auto first = Window(signal, rate, 0.0, 0.2);
    EXPECT_NEAR(GoertzelLevel(first, rate, 440.0), 0.3, 0.003);
    EXPECT_LT(GoertzelLevel(first, rate, 880.0), 0.003);
    // The root mean square of a sine is its amplitude over the square root of 2, here about 0.212.
    EXPECT_NEAR(RmsLevel(first), 0.3 / std::sqrt(2.0), 0.002);
    const auto second = Window(signal, rate, 0.25, 0.2);
    EXPECT_NEAR(GoertzelLevel(second, rate, 880.0), 0.6, 0.006);

    // Samples near a zero crossing also fall below the threshold, but only briefly. The minimum of
    // 0.01 s, or 441 samples, filters them out.
    const std::vector<Gap> gaps = FindGaps(signal, rate, 0.01f, 0.01);
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_NEAR(gaps[0].start, 0.2, 0.001);
    EXPECT_NEAR(gaps[0].length, 0.05, 0.001);
    EXPECT_TRUE(FindGaps(signal, rate, 0.01f, 0.06).empty());
    // The tone starts at 0.25 s, but a 0.02 s window starting at 0.24 s is already half filled.
    // The Hann window is symmetric, so that gives about half of 0.6, which meets the level of 0.3.
    EXPECT_NEAR(FindOnset(signal, rate, 880.0, 0.3), 0.24, 0.011);
    EXPECT_LT(FindOnset(signal, rate, 1320.0, 0.1), 0.0);
}

// A tone at gain 1, a pause, the same tone at gain 0.5, through the real wave writer.
TEST(WaveRecordingTest, RecordsWhatOpenALPlays)
{
    // Has to precede alcOpenDevice, which makes OpenAL Soft read its configuration.
    ConfigureOpenALOutput(OpenALOutput::Wave);
    ALCdevice* device = alcOpenDevice(nullptr);
    ASSERT_NE(device, nullptr);
    ALCcontext* context = alcCreateContext(device, nullptr);
    ASSERT_NE(context, nullptr);
    alcMakeContextCurrent(context);
    const int rate = 44100;
    std::vector<int16_t> tone;
    for (float s : Sine(1000.0, 0.5, 0.15, rate))
        tone.push_back(int16_t(s * 32767.0f));
    ALuint buffer = 0;
    ALuint source = 0;
    alGenBuffers(1, &buffer);
    // The size is in bytes, two for each 16-bit sample.
    alBufferData(buffer, AL_FORMAT_MONO16, tone.data(), ALsizei(tone.size() * 2), rate);
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, ALint(buffer));
    auto playAndWait = [&](float gain) {
        alSourcef(source, AL_GAIN, gain);
        alSourcePlay(source);
        // Starting from the playing state makes the loop query the source at least once.
        ALint state = AL_PLAYING;
        while (state == AL_PLAYING) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            alGetSourcei(source, AL_SOURCE_STATE, &state);
        }
        // Leaves silence after each tone. The gap search below needs at least 0.05 s of it between
        // the two.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    playAndWait(1.0f);
    playAndWait(0.5f);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    // The source goes first, because a buffer still attached to a source cannot be deleted.
    // Closing the device last finishes the recording before it is read.
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);

    WaveRecording recording;
    std::string error;
    ASSERT_TRUE(recording.Read(RecordingPath(), error)) << error;
    EXPECT_EQ(recording.sampleRate, 44100);
    EXPECT_EQ(recording.channels.size(), 2u);
    const std::vector<float> mix = recording.Mix();
    const double loud = FindOnset(mix, rate, 1000.0, 0.05);
    ASSERT_GE(loud, 0.0);
    // Starting 0.03 s after the onset steps past the partly filled first window, and 0.08 s more
    // still ends inside the 0.15 s tone.
    const double levelLoud = GoertzelLevel(Window(mix, rate, loud + 0.03, 0.08), rate, 1000.0);
    // The onset window can begin up to 0.02 s before the tone. That lead-in is shorter than the
    // 0.05 s minimum, so the first gap is the pause. Its start counts from the onset, not from the
    // start of the recording.
    const std::vector<Gap> gaps = FindGaps(Window(mix, rate, loud, 10.0), rate, 0.001f, 0.05);
    ASSERT_GE(gaps.size(), 1u);
    const double quietStart = FindOnset(Window(mix, rate, loud + gaps[0].start, 10.0), rate, 1000.0, 0.02);
    ASSERT_GE(quietStart, 0.0);
    // Both offsets are added back, since quietStart counts from the start of the gap.
    const double levelQuiet =
        GoertzelLevel(Window(mix, rate, loud + gaps[0].start + quietStart + 0.03, 0.08), rate, 1000.0);
    EXPECT_GT(levelLoud, 0.1);
    // Only the ratio is compared, so any constant scaling by the mixer cancels out.
    EXPECT_NEAR(levelQuiet / levelLoud, 0.5, 0.01);
    // A frequency that was not played must stay below 1 percent, which shows that the measured
    // level belongs to the tone and not to broad noise.
    EXPECT_LT(GoertzelLevel(Window(mix, rate, loud + 0.03, 0.08), rate, 1500.0), levelLoud * 0.01);
}

} // namespace
} // namespace qrn::test
