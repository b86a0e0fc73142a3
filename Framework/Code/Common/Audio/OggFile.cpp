/*
 * Decodes one in-memory Ogg Vorbis stream to 16-bit PCM with vorbisfile. Open loads the file and
 * hands its bytes to OpenFromBytes, which wraps them in a cursor and lets OpenDecoder check the
 * stream and fill in the format fields. From then on vorbisfile pulls its input through the three
 * static callbacks, which move that shared cursor. Read and Rewind keep remainingBytes_ in step
 * with the decoder's position, and Close returns the object to its unopened state, so it can be
 * opened again.
 */
#include "Framework/Code/Common/Audio/OggFile.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <utility>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/ContentWarning.h"

namespace qrn {

namespace {

// Like WAV data: a decoded sound this large is refused before anyone allocates it.
constexpr int64_t kMaxPcmBytes = 0x40000000;
// A Vorbis audio packet takes at least one byte and gives at most half the largest block (8192).
constexpr int64_t kMaxFramesPerFileByte = 4096;

} // namespace

OggFile::OggFile() : decoder_(std::make_unique<OggVorbis_File>())
{
    std::memset(decoder_.get(), 0, sizeof(OggVorbis_File));
}

// Defined here because the header only forward-declares the decoder and cursor types. Freeing
// decoder_ alone would leak what vorbisfile allocated inside it, so Close has to run first.
OggFile::~OggFile()
{
    Close();
}

bool OggFile::Open(const std::string& path)
{
    return OpenWholeFile(path, [this](std::string name, SharedBytes bytes, std::size_t size) {
        return OpenFromBytes(std::move(name), std::move(bytes), size);
    });
}

bool OggFile::OpenFromBytes(std::string name, SharedBytes bytes, std::size_t size)
{
    Close();
    if (!bytes || size == 0 || size > UINT32_MAX)
        return false;
    try {
        cursor_ = std::make_unique<InputArchive>(bytes, static_cast<uint32_t>(size));
        open_ = OpenDecoder();
    } catch (const std::exception&) {
        open_ = false;
    }
    if (!open_) {
        Close();
        return false;
    }
    // Set last, because Close clears the name through ResetFields.
    name_ = std::move(name);
    return true;
}

bool OggFile::OpenDecoder()
{
    // The close callback is null because cursor_ owns the source; ov_clear must not free it.
    const ov_callbacks callbacks = {&OggFile::ReadCallback, &OggFile::SeekCallback, nullptr, &OggFile::TellCallback};
    if (ov_open_callbacks(cursor_.get(), decoder_.get(), nullptr, 0, callbacks) != 0)
        return false;
    // Set before the checks below: if one of them fails, the caller's Close must still ov_clear
    // the opened decoder.
    decoderOpen_ = true;
    const vorbis_info* info = ov_info(decoder_.get(), -1);
    if (!info || (info->channels != 1 && info->channels != 2) || info->rate <= 0 || info->rate > INT32_MAX)
        return false;
    // Chained streams may change format between links.
    if (ov_streams(decoder_.get()) != 1)
        return false;
    const int64_t frames = ov_pcm_total(decoder_.get(), -1);
    if (frames <= 0)
        return false;
    const int32_t frameBytes = info->channels * 2;
    // The frame count comes from the last page's granule position and may be anything: it must
    // fit the bytes present before a caller allocates its PCM.
    if (frames >= kMaxPcmBytes / frameBytes || frames > kMaxFramesPerFileByte * int64_t(cursor_->GetLength()))
        return false;

    bytesPerFrame_ = frameBytes;
    // The limit above keeps this below 0x40000000, so it fits an int32: stereo takes 4 bytes a
    // frame, so 268435456 frames are already refused.
    dataSize_ = remainingBytes_ = static_cast<int32_t>(frames * frameBytes);
    sampleRate_ = static_cast<int32_t>(info->rate);
    blockAlignment_ = frameBytes;
    channels_ = info->channels;
    bytesPerSample_ = 2;
    format_ = info->channels == 1 ? 0x1101 : 0x1103;
    return true;
}

int32_t OggFile::Read(uint32_t bytes, bool loop, const SoundBuffer& buffer)
{
    if (!open_)
        return 0;
    // Gives 0 for a null buffer, so the loop below never writes through a null `out`. Otherwise
    // the count is whole frames that fit the buffer.
    bytes = PrepareRead(bytes, loop, remainingBytes_, buffer);
    char* out = buffer ? reinterpret_cast<char*>(buffer->data()) : nullptr;
    int32_t result = 0;
    while (bytes > 0) {
        // A looping read may wrap several times: 2500 bytes from a sound of 1000 are filled as
        // 1000, 1000 and 500.
        if (remainingBytes_ == 0 && loop)
            Rewind();
        const uint32_t want = std::min(bytes, static_cast<uint32_t>(remainingBytes_));
        if (want == 0)
            break;
        int bitstream = 0;
        // ov_read may return less than asked, often one packet's worth, hence the loop. The
        // arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples.
        const long got =
            ov_read(decoder_.get(), out, static_cast<int>(std::min<uint32_t>(want, INT32_MAX)), 0, 2, 1, &bitstream);
        // Short of the length the file gives: a damaged page or data cut off.
        if (got <= 0) {
            WarnContent(name_, "Ogg sound", "its audio data is damaged or ends before its length; the rest is silent");
            break;
        }
        result += static_cast<int32_t>(got);
        remainingBytes_ -= static_cast<int32_t>(got);
        bytes -= static_cast<uint32_t>(got);
        out += got;
    }
    return result;
}

void OggFile::Rewind()
{
    if (!decoderOpen_)
        return;
    ov_pcm_seek(decoder_.get(), 0);
    remainingBytes_ = dataSize_;
}

void OggFile::Close()
{
    // The decoder keeps a raw pointer to the cursor, so it is cleared before the cursor goes. The
    // flag makes repeated calls harmless.
    if (decoderOpen_)
        ov_clear(decoder_.get());
    decoderOpen_ = false;
    open_ = false;
    cursor_.reset();
    remainingBytes_ = 0;
    bytesPerFrame_ = 0;
    ResetFields();
}

// Follows fread: counts whole elements, not bytes. With 10 bytes left, 4-byte elements and a count
// of 5, it copies 8 bytes and returns 2. A return of 0 tells vorbisfile the data has ended.
std::size_t OggFile::ReadCallback(void* destination, std::size_t elementSize, std::size_t count, void* source)
{
    auto* cursor = static_cast<InputArchive*>(source);
    if (elementSize == 0 || !cursor)
        return 0;
    const std::size_t n = std::min<std::size_t>(count, cursor->GetRemaining() / elementSize);
    if (n != 0)
        cursor->ReadBytes(static_cast<uint32_t>(n * elementSize), destination);
    return n;
}

// Follows fseek: 0 on success, -1 with the position unchanged on failure. The end itself is a
// valid target, since vorbisfile seeks there to learn the length. In 1000 bytes, SEEK_END with
// -200 lands on 800, while +1 is refused.
int OggFile::SeekCallback(void* source, int64_t offset, int origin)
{
    auto* cursor = static_cast<InputArchive*>(source);
    if (!cursor)
        return -1;
    int64_t base = 0;
    if (origin == SEEK_SET)
        base = 0;
    else if (origin == SEEK_CUR)
        base = cursor->GetPosition();
    else if (origin == SEEK_END)
        base = cursor->GetLength();
    else
        return -1;
    // Offsets near the int64 limits would overflow the sum.
    if (offset < -int64_t(UINT32_MAX) || offset > int64_t(UINT32_MAX))
        return -1;
    const int64_t target = base + offset;
    if (target < 0 || target > int64_t(cursor->GetLength()))
        return -1;
    cursor->SetPosition(static_cast<uint32_t>(target));
    return 0;
}

long OggFile::TellCallback(void* source)
{
    const auto* cursor = static_cast<const InputArchive*>(source);
    return cursor ? static_cast<long>(cursor->GetPosition()) : -1;
}

} // namespace qrn
