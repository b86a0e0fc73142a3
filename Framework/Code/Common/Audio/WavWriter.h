#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qrn {

// How a RIFF WAVE file is laid out. The defaults give a well-formed 16-bit PCM file; the other
// fields write deliberately odd or broken headers for the reader's tests.
struct WavLayout
{
    uint16_t audioFormat = 1;
    uint16_t channels = 1;
    uint32_t sampleRate = 44100;
    uint16_t bitsPerSample = 16;
    // Default: channels x bytes per sample.
    std::optional<uint16_t> blockAlignment;
    // Zero bytes appended to the fmt chunk (its size becomes 16 + this).
    uint32_t fmtExtraBytes = 0;
    // When set, a chunk of this id (e.g. "LIST") with 4 bytes sits between "fmt " and "data".
    std::string chunkBetween;
    // Default: the PCM bytes given.
    std::optional<uint32_t> declaredDataSize;
    std::string riffId = "RIFF";
    std::string waveId = "WAVE";
};

// The whole file: header, then `pcm` as it is (8-bit unsigned or 16-bit little-endian samples).
std::vector<uint8_t> EncodeWav(const WavLayout& layout, const std::vector<uint8_t>& pcm);
// A well-formed 16-bit file of interleaved samples.
std::vector<uint8_t> EncodeWav16(const std::vector<int16_t>& samples, uint16_t channels, uint32_t sampleRate);

} // namespace qrn
