/*
 * Encodes interleaved samples into an Ogg Vorbis stream held in memory. Samples go to libvorbis in
 * blocks, Drain takes the finished packets out after each block and lays them into pages, and
 * AppendPage copies the pages to the result. The order is fixed: headers, then audio, then the end
 * mark and a last flush.
 */
#include "Tools/SoundGen/Lib/OggEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace qrn::SoundGen {

namespace {

void AppendPage(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// libvorbis keeps its state in C structs that must be cleared in reverse order.
struct Encoder
{
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    // The two flags tell the destructor which states were set up, since encoding can stop right
    // after the constructor.
    bool dspReady = false;
    bool streamReady = false;

    Encoder()
    {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Encoder()
    {
        if (streamReady)
            ogg_stream_clear(&stream);
        if (dspReady) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // Moves every finished packet into pages.
    void Drain(std::vector<uint8_t>& out)
    {
        ogg_packet packet;
        ogg_page page;
        // libvorbis holds samples back until a block is complete, so one call may yield no packet
        // or several. Pages leave the stream only when full enough; the rest waits for later
        // packets or the final flush.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page))
                    AppendPage(out, page);
            }
        }
    }
};

} // namespace

std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, int channels, int sampleRate, int serial,
                                     float quality)
{
    std::vector<uint8_t> out;
    if (channels <= 0 || sampleRate <= 0)
        return out;
    Encoder e;
    // On refusal the result is empty and the destructor clears only info and comment.
    if (vorbis_encode_init_vbr(&e.info, channels, sampleRate, quality) != 0)
        return out;
    vorbis_comment_add_tag(&e.comment, "ENCODER", "soundgen");
    vorbis_analysis_init(&e.dsp, &e.info);
    vorbis_block_init(&e.dsp, &e.block);
    e.dspReady = true;
    ogg_stream_init(&e.stream, serial);
    e.streamReady = true;

    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&e.stream, &header);
    ogg_stream_packetin(&e.stream, &commentHeader);
    ogg_stream_packetin(&e.stream, &codeHeader);
    ogg_page page;
    // A flush, not pageout, forces the headers out so that audio begins on a fresh page, as the
    // Ogg Vorbis mapping requires.
    while (ogg_stream_flush(&e.stream, &page))
        AppendPage(out, page);

    // The division drops an incomplete last frame: 7 samples in stereo give 3 frames.
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    constexpr size_t kBlockFrames = 1024;
    for (size_t start = 0; start < frames; start += kBlockFrames) {
        const size_t n = std::min(kBlockFrames, frames - start);
        float** buffer = vorbis_analysis_buffer(&e.dsp, static_cast<int>(n));
        for (size_t i = 0; i < n; ++i) {
            // libvorbis wants one float array per channel, so the interleaved samples are split up
            // and scaled: -32768 becomes -1.0.
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = samples[(start + i) * channels + c] / 32768.0f;
        }
        vorbis_analysis_wrote(&e.dsp, static_cast<int>(n));
        e.Drain(out);
    }
    // Zero samples mark the end of input, which lets libvorbis release the blocks it still holds.
    vorbis_analysis_wrote(&e.dsp, 0);
    e.Drain(out);
    while (ogg_stream_flush(&e.stream, &page))
        AppendPage(out, page);
    return out;
}

} // namespace qrn::SoundGen
