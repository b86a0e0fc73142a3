#pragma once
// Sound played for real through OpenAL Soft's wave writer, read back after the device closed.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace qrn::test {

// The process's OpenAL output. OpenAL Soft reads its configuration once, at the first ALC call
// of the process, so the first choice made before any device opened holds for the whole run.
enum class OpenALOutput
{
    // The wave writer: 44100 Hz, stereo, 16-bit, into RecordingPath().
    Wave,
    // ALSOFT_DRIVERS=null. Only honoured when the process runs this one test (as ctest does);
    // in a run of many tests the wave writer serves, which is just as silent to the code.
    Null,
};

// Sets the environment for `output` unless an earlier call already chose; returns the output in
// force. Call it before the code under test opens a device.
OpenALOutput ConfigureOpenALOutput(OpenALOutput output);
// The file the wave writer fills on each device open (truncated at every open).
const std::string& RecordingPath();

// One recording, as floats in [-1, 1] per channel.
struct WaveRecording
{
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::vector<std::vector<float>> channels;

    // Reads a RIFF/WAVE file (plain or extensible format; 8/16-bit PCM or 32-bit float). A data
    // chunk whose size was never patched (0 or past the end) runs to the end of the file. False
    // with `error` set when the file is not one.
    bool Read(const std::string& path, std::string& error);

    std::size_t Frames() const { return channels.empty() ? 0 : channels[0].size(); }
    double Seconds() const { return sampleRate > 0 ? double(Frames()) / sampleRate : 0.0; }
    // The average of the channels.
    std::vector<float> Mix() const;
};

// The frames of `samples` from `start` seconds on, `length` seconds long, cut to what exists.
std::span<const float> Window(std::span<const float> samples, int sampleRate, double start, double length);

// The amplitude of the sine of `frequency` in `samples` (Goertzel over a Hann window): a pure
// sine of amplitude a gives about a.
double GoertzelLevel(std::span<const float> samples, int sampleRate, double frequency);
// The root of the mean square.
double RmsLevel(std::span<const float> samples);

// A run of near-silence: every sample's magnitude below the threshold.
struct Gap
{
    double start = 0.0;  // seconds
    double length = 0.0; // seconds
};
// The runs of at least `minSeconds` whose samples all stay below `threshold` in magnitude.
std::vector<Gap> FindGaps(std::span<const float> samples, int sampleRate, float threshold, double minSeconds);

// The first time (seconds) from which a `window`-long stretch holds `frequency` at a level of at
// least `level`, scanning in steps of `step`; negative when it never does.
double FindOnset(std::span<const float> samples, int sampleRate, double frequency, double level, double window = 0.02,
                 double step = 0.005);

} // namespace qrn::test
