/*
 * Makes sums of sines and white noise as interleaved 16-bit samples. Both generators take their
 * length from FrameCount and send each value through ToSample, so rounding and clamping are the
 * same for both.
 */
#include "Tools/SoundGen/Lib/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace qrn::SoundGen {

namespace {

size_t FrameCount(double seconds, int sampleRate)
{
    return seconds > 0 && sampleRate > 0 ? static_cast<size_t>(std::lround(seconds * sampleRate)) : 0;
}

int16_t ToSample(double v)
{
    // Clamping comes first, as a larger value would not fit the cast. The factor 32767 maps 1.0 to
    // 32767 and -1.0 to -32767.
    return static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
}

} // namespace

std::vector<int16_t> Tone(const std::vector<double>& frequencies, double seconds, int channels, int sampleRate,
                          double amplitude)
{
    const size_t frames = FrameCount(seconds, sampleRate);
    std::vector<int16_t> out;
    if (channels <= 0 || frequencies.empty())
        return out;
    out.reserve(frames * channels);
    // Dividing the amplitude keeps the sum within it even where all peaks meet: two frequencies at
    // 0.5 get 0.25 each.
    const double share = amplitude / static_cast<double>(frequencies.size());
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        double v = 0;
        for (double f : frequencies)
            v += share * std::sin(2 * std::numbers::pi * f * t);
        out.insert(out.end(), static_cast<size_t>(channels), ToSample(v));
    }
    return out;
}

std::vector<int16_t> Noise(double seconds, int channels, int sampleRate, uint32_t seed, double amplitude)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> uniform(-amplitude, amplitude);
    std::vector<int16_t> out(FrameCount(seconds, sampleRate) * static_cast<size_t>(std::max(channels, 0)));
    for (int16_t& s : out)
        s = ToSample(uniform(generator));
    return out;
}

} // namespace qrn::SoundGen
