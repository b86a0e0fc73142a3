#pragma once

#include <cstdint>
#include <vector>

namespace qrn::SoundGen {

// Interleaved 16-bit samples: the sum of sines at `frequencies` (equal shares of `amplitude`,
// 0..1 of full scale), the same on every channel. Whole cycles make a seamless loop.
std::vector<int16_t> Tone(const std::vector<double>& frequencies, double seconds, int channels, int sampleRate,
                          double amplitude = 0.5);
// White noise from a fixed seed, each channel its own.
std::vector<int16_t> Noise(double seconds, int channels, int sampleRate, uint32_t seed, double amplitude = 0.5);

} // namespace qrn::SoundGen
