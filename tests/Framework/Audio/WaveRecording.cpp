/*
 * Picks the OpenAL output for the test process, then decodes and measures what the wave writer
 * recorded. ConfigureOpenALOutput writes a configuration file and environment variables once and
 * remembers the result in one process-wide record, which RecordingPath reads too.
 * WaveRecording::Read turns the file into one float vector per channel and Mix averages them. The
 * remaining functions work on spans of such samples: Window cuts a stretch by time, and FindOnset
 * slides it along the signal and measures each position with GoertzelLevel.
 */
#include "WaveRecording.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>

namespace qrn::test {

namespace {

struct OutputChoice
{
    bool chosen = false;
    OpenALOutput output = OpenALOutput::Wave;
    std::string recordingPath;
    std::string configPath;
};

// A function-local static is built on first use. It therefore exists before ConfigureOpenALOutput
// registers its exit handler, and the handler runs before the record is destroyed.
OutputChoice& Choice()
{
    static OutputChoice choice;
    return choice;
}

// Assembles the value from single bytes, lowest first, so host byte order and alignment do not
// matter: 40 1F 00 00 in hex gives 8000. The caller must make sure that at + 3 is inside the
// vector.
uint32_t ReadU32(const std::vector<uint8_t>& bytes, std::size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

uint16_t ReadU16(const std::vector<uint8_t>& bytes, std::size_t at)
{
    return uint16_t(bytes[at] | bytes[at + 1] << 8);
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

} // namespace

OpenALOutput ConfigureOpenALOutput(OpenALOutput output)
{
    OutputChoice& choice = Choice();
    if (choice.chosen)
        return choice.output;
    choice.chosen = true;
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    // The process id keeps test processes that run side by side from writing to the same files.
    const std::string stem = "qrn_audio_" + std::to_string(::getpid());
    choice.recordingPath = (folder / (stem + ".wav")).string();
    choice.configPath = (folder / (stem + ".conf")).string();
    {
        // The enclosing block closes the stream, so the whole text is on disk before OpenAL Soft
        // reads it.
        std::ofstream conf(choice.configPath, std::ios::trunc);
        conf << "[general]\ndrivers = wave\nfrequency = 44100\nchannels = stereo\nsample-type = int16\n"
             << "[wave]\nfile = " << choice.recordingPath << "\n";
    }
    setenv("ALSOFT_CONF", choice.configPath.c_str(), 1);
    const bool alone = ::testing::UnitTest::GetInstance()->test_to_run_count() == 1;
    // The first choice binds every later test in the process. With several tests to run, a null
    // output could leave a later one without its recording.
    if (output == OpenALOutput::Null && alone) {
        setenv("ALSOFT_DRIVERS", "null", 1);
        choice.output = OpenALOutput::Null;
    } else {
        // A value inherited from the environment would take precedence over the drivers line in
        // the configuration file.
        unsetenv("ALSOFT_DRIVERS");
        choice.output = OpenALOutput::Wave;
    }
    // Removed when the process ends; a test that failed half-way leaves nothing behind either.
    std::atexit([] {
        // The error_code overload keeps a missing file, such as a recording that was never made,
        // from throwing during exit.
        std::error_code ignored;
        std::filesystem::remove(Choice().recordingPath, ignored);
        std::filesystem::remove(Choice().configPath, ignored);
    });
    return choice.output;
}

const std::string& RecordingPath()
{
    return Choice().recordingPath;
}

bool WaveRecording::Read(const std::string& path, std::string& error)
{
    channels.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be opened";
        return false;
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(&bytes[8], "WAVE", 4) != 0) {
        error = path + ": no RIFF/WAVE header";
        return false;
    }
    uint16_t format = 0;
    // Stays 0 until a fmt chunk is read, which is how the check after the loop notices a missing
    // one.
    int channelCount = 0;
    std::size_t dataAt = 0;
    std::size_t dataSize = 0;
    bool haveData = false;
    // The condition guarantees a full eight-byte chunk header, so the subtraction for the
    // remaining bytes cannot go below zero.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = ReadU32(bytes, at + 4);
        const std::size_t body = at + 8;
        const std::size_t left = bytes.size() - body;
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0) {
            // The fields read below end at byte 16 of the chunk body, so a shorter or truncated
            // chunk would be read out of range.
            if (size < 16 || size > left) {
                error = path + ": fmt chunk of " + std::to_string(size) + " bytes";
                return false;
            }
            format = ReadU16(bytes, body);
            channelCount = ReadU16(bytes, body + 2);
            sampleRate = int(ReadU32(bytes, body + 4));
            bitsPerSample = ReadU16(bytes, body + 14);
            if (format == kFormatExtensible) {
                if (size < 40) {
                    error = path + ": extensible fmt chunk of " + std::to_string(size) + " bytes";
                    return false;
                }
                format = ReadU16(bytes, body + 24); // first two bytes of the sub-format GUID
            }
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            dataAt = body;
            // The writer patches the size when it closes; until then it reads 0 or overruns.
            dataSize = (size == 0 || size > left) ? left : size;
            haveData = true;
            // Stopping here means that fmt has to come before data. In the other order the channel
            // count is still 0 and the file is refused.
            break;
        }
        // Chunks are padded to an even length: a size of 3 advances by 4.
        at = body + size + (size & 1u);
        if (at < body) // wrapped
            break;
    }
    if (!haveData || channelCount <= 0 || sampleRate <= 0) {
        error = path + ": no fmt or data chunk";
        return false;
    }
    const bool pcm = format == kFormatPcm && (bitsPerSample == 8 || bitsPerSample == 16);
    const bool floats = format == kFormatFloat && bitsPerSample == 32;
    if (!pcm && !floats) {
        error = path + ": sample format " + std::to_string(format) + " with " + std::to_string(bitsPerSample) +
                " bits is not read";
        return false;
    }
    const std::size_t sampleBytes = std::size_t(bitsPerSample / 8);
    // The division drops an incomplete last frame: 14 bytes of 16-bit stereo make 3 frames. The
    // format checks above rule out a zero divisor.
    const std::size_t frames = dataSize / (sampleBytes * std::size_t(channelCount));
    channels.assign(std::size_t(channelCount), std::vector<float>(frames));
    for (std::size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channelCount; ++c) {
            const std::size_t at = dataAt + (f * std::size_t(channelCount) + std::size_t(c)) * sampleBytes;
            float value = 0.0f;
            if (floats) {
                const uint32_t raw = ReadU32(bytes, at);
                std::memcpy(&value, &raw, sizeof value);
            } else if (bitsPerSample == 16) {
                // The signed cast restores negative values: -32768 becomes -1, and 32767 ends just
                // below 1.
                value = float(int16_t(ReadU16(bytes, at))) / 32768.0f;
            } else {
                // Eight-bit wave samples are unsigned with silence at 128, so 0 maps to -1 and 255
                // to about 0.992.
                value = (float(bytes[at]) - 128.0f) / 128.0f;
            }
            channels[std::size_t(c)][f] = value;
        }
    }
    return true;
}

// Opposite channels cancel, so 0.5 and -0.5 average to 0. The channels must be equally long, as
// Read leaves them; without channels the result is empty.
std::vector<float> WaveRecording::Mix() const
{
    std::vector<float> mix(Frames(), 0.0f);
    for (const std::vector<float>& channel : channels)
        for (std::size_t f = 0; f < mix.size(); ++f)
            mix[f] += channel[f] / float(channels.size());
    return mix;
}

// Returns a view, so the samples must outlive it. A negative start counts as 0 without shortening
// the length.
std::span<const float> Window(std::span<const float> samples, int sampleRate, double start, double length)
{
    const auto first = std::size_t(std::max(0.0, start) * sampleRate);
    if (first >= samples.size())
        return {};
    const auto count = std::min(samples.size() - first, std::size_t(std::max(0.0, length) * sampleRate));
    return samples.subspan(first, count);
}

double GoertzelLevel(std::span<const float> samples, int sampleRate, double frequency)
{
    const std::size_t n = samples.size();
    if (n < 2 || sampleRate <= 0)
        return 0.0;
    const double omega = 2.0 * std::numbers::pi * frequency / sampleRate;
    const double coefficient = 2.0 * std::cos(omega);
    double s1 = 0.0;
    double s2 = 0.0;
    double windowSum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(n - 1));
        windowSum += w;
        // The two-term recursion resonates at the wanted frequency, so s1 and s2 end up holding
        // its strength without a full transform.
        const double s = w * samples[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // A sine of amplitude a reaches about a * windowSum / 2, which this scaling undoes. Rounding
    // can push a tiny power below zero, hence the clamp before the root.
    return 2.0 * std::sqrt(std::max(0.0, power)) / windowSum;
}

double RmsLevel(std::span<const float> samples)
{
    if (samples.empty())
        return 0.0;
    double sum = 0.0;
    for (float s : samples)
        sum += double(s) * s;
    return std::sqrt(sum / double(samples.size()));
}

std::vector<Gap> FindGaps(std::span<const float> samples, int sampleRate, float threshold, double minSeconds)
{
    std::vector<Gap> gaps;
    const auto minFrames = std::size_t(std::ceil(minSeconds * sampleRate));
    std::size_t runStart = 0;
    std::size_t run = 0;
    auto close = [&](std::size_t end) {
        // With a minimum of zero, the second condition keeps each loud sample from reporting an
        // empty gap.
        if (run >= minFrames && run > 0)
            gaps.push_back({double(runStart) / sampleRate, double(end - runStart) / sampleRate});
        run = 0;
    };
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) < threshold) {
            if (run == 0)
                runStart = i;
            ++run;
        } else {
            close(i);
        }
    }
    // A gap that lasts to the end has no loud sample after it to close it.
    close(samples.size());
    return gaps;
}

// The result is where the matching window starts, which can lie before the tone itself. Only whole
// windows are tried, so a signal shorter than one gives -1. The step must be above zero or the
// scan does not advance.
double FindOnset(std::span<const float> samples, int sampleRate, double frequency, double level, double window,
                 double step)
{
    const double total = double(samples.size()) / sampleRate;
    for (double t = 0.0; t + window <= total; t += step)
        if (GoertzelLevel(Window(samples, sampleRate, t, window), sampleRate, frequency) >= level)
            return t;
    return -1.0;
}

} // namespace qrn::test
