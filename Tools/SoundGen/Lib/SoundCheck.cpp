/*
 * Measures sounds: DecodeSamples16 pulls the raw samples out of a sound file, and ToneAmplitude
 * tells how strongly one frequency is present in one of their channels.
 */
#include "Tools/SoundGen/Lib/SoundCheck.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "Framework/Code/Common/Audio/SoundFile.h"

namespace qrn::SoundGen {

std::vector<int16_t> DecodeSamples16(SoundFile& file)
{
    std::vector<int16_t> samples;
    if (!file.IsOpen() || file.GetBytesPerSample() != 2)
        return samples;
    file.Rewind();
    auto buffer = std::make_shared<std::vector<uint8_t>>();
    const int32_t got = file.Read(static_cast<uint32_t>(file.GetDataSize()), false, buffer);
    // A negative result counts as nothing read, and an odd last byte is dropped.
    samples.resize(static_cast<size_t>(std::max(got, 0)) / 2);
    std::memcpy(samples.data(), buffer->data(), samples.size() * 2);
    return samples;
}

double ToneAmplitude(const std::vector<int16_t>& samples, int channels, int channel, int sampleRate, double frequency)
{
    if (channels <= 0 || channel < 0 || channel >= channels || sampleRate <= 0)
        return 0;
    const size_t n = samples.size() / static_cast<size_t>(channels);
    if (n == 0)
        return 0;
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / sampleRate);
    double s1 = 0;
    double s2 = 0;
    for (size_t i = 0; i < n; ++i) {
        const double s0 = samples[i * channels + channel] / 32768.0 + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // A sine with whole cycles in n samples leaves a magnitude of amplitude * n / 2, hence the
    // factor 2 / n. Rounding can push power just below zero, which max catches before the root.
    return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(n);
}

} // namespace qrn::SoundGen
