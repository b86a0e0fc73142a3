#pragma once

#include <cstdint>
#include <vector>

namespace qrn::SoundGen {

// One logical Ogg Vorbis stream (serial number `serial`) of interleaved 16-bit samples, any
// channel count libvorbisenc takes. Two results concatenated make a chained file.
// Empty when the encoder refuses the parameters.
std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, int channels, int sampleRate, int serial = 1,
                                     float quality = 0.4f);

} // namespace qrn::SoundGen
