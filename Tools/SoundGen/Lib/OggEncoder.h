#pragma once

#include <cstdint>
#include <vector>

namespace qrn::SoundGen {

// One logical Ogg Vorbis stream (serial number `serial`) of interleaved 16-bit samples, any
// channel count libvorbisenc takes. Two results concatenated make a chained file.
// Empty when the encoder refuses the parameters.
std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, int channels, int sampleRate, int serial = 1,
                                     float quality = 0.4f);
// The same with the last page's granule position (the stream's length in frames) replaced by
// `claimedFrames`, its checksum made valid again: a file that lies about its length.
std::vector<uint8_t> EncodeOggVorbisClaiming(const std::vector<int16_t>& samples, int channels, int sampleRate,
                                             int64_t claimedFrames);

} // namespace qrn::SoundGen
