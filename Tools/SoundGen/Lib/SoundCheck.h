#pragma once

#include <cstdint>
#include <vector>

namespace qrn {
class SoundFile;
}

namespace qrn::SoundGen {

// Every 16-bit sample of an open file from its start, interleaved; the file is rewound first and
// left at its end.
std::vector<int16_t> DecodeSamples16(SoundFile& file);
// The amplitude (0..1 of full scale) of `frequency` in one channel, by the Goertzel filter.
double ToneAmplitude(const std::vector<int16_t>& samples, int channels, int channel, int sampleRate, double frequency);

} // namespace qrn::SoundGen
