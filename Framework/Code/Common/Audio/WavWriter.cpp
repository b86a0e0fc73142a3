/*
 * Builds a WAV file in memory by appending its chunks in file order, with numbers written low byte
 * first. EncodeWav follows the layout as given without checking it, and EncodeWav16 turns samples
 * into bytes and goes through it with 16-bit defaults.
 */
#include "Framework/Code/Common/Audio/WavWriter.h"

namespace qrn {

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Writes exactly four bytes: a shorter id is padded with spaces and a longer one is cut.
void PutId(std::vector<uint8_t>& out, const std::string& id)
{
    for (size_t i = 0; i < 4; ++i)
        out.push_back(i < id.size() ? static_cast<uint8_t>(id[i]) : uint8_t(' '));
}

} // namespace

std::vector<uint8_t> EncodeWav(const WavLayout& layout, const std::vector<uint8_t>& pcm)
{
    // Two channels of 16 bits give 2 * 2 = 4 bytes per frame.
    const uint16_t frameBytes = static_cast<uint16_t>(layout.channels * (layout.bitsPerSample / 8));
    const uint16_t alignment = layout.blockAlignment.value_or(frameBytes);
    const uint32_t dataSize = layout.declaredDataSize.value_or(static_cast<uint32_t>(pcm.size()));
    // Id, size and the 4 bytes "INFO".
    const uint32_t betweenBytes = layout.chunkBetween.empty() ? 0 : 12;
    std::vector<uint8_t> out;
    out.reserve(44 + layout.fmtExtraBytes + betweenBytes + pcm.size());
    PutId(out, layout.riffId);
    // Counts what follows the first 8 bytes, hence 44 - 8 = 36, and uses the real PCM size even
    // when declaredDataSize differs.
    Put32(out, static_cast<uint32_t>(36 + layout.fmtExtraBytes + betweenBytes + pcm.size()));
    PutId(out, layout.waveId);
    PutId(out, "fmt ");
    Put32(out, 16 + layout.fmtExtraBytes);
    Put16(out, layout.audioFormat);
    Put16(out, layout.channels);
    Put32(out, layout.sampleRate);
    // Bytes per second, which follows an overridden alignment too.
    Put32(out, layout.sampleRate * alignment);
    Put16(out, alignment);
    Put16(out, layout.bitsPerSample);
    out.insert(out.end(), layout.fmtExtraBytes, 0);
    if (!layout.chunkBetween.empty()) {
        PutId(out, layout.chunkBetween);
        Put32(out, 4);
        PutId(out, "INFO");
    }
    PutId(out, "data");
    Put32(out, dataSize);
    out.insert(out.end(), pcm.begin(), pcm.end());
    return out;
}

std::vector<uint8_t> EncodeWav16(const std::vector<int16_t>& samples, uint16_t channels, uint32_t sampleRate)
{
    std::vector<uint8_t> pcm;
    pcm.reserve(samples.size() * 2);
    // The cast keeps the bit pattern: -2 becomes 0xFFFE and is stored as FE FF.
    for (int16_t s : samples)
        Put16(pcm, static_cast<uint16_t>(s));
    WavLayout layout;
    layout.channels = channels;
    layout.sampleRate = sampleRate;
    return EncodeWav(layout, pcm);
}

} // namespace qrn
