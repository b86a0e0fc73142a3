/*
 * Reads uncompressed PCM out of a RIFF WAVE image held in memory. Open loads the whole file and
 * passes it to OpenFromBytes, which sets a cursor over the bytes and lets ParseHeader check the
 * header and fill the format fields. Read then copies PCM from the cursor while remainingBytes_
 * counts what is left of the data chunk, and Rewind sets both back to its start. A failed open
 * ends in Close, so no half-filled state stays behind.
 */
#include "Framework/Code/Common/Audio/WavFile.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "Framework/Code/Common/Core/Archive.h"

namespace qrn {

namespace {

// RIFF header (12), "fmt " id and size (8) and the 16 bytes of fmt fields that ParseHeader reads
// in one go.
constexpr uint32_t kHeaderBytes = 36;
// Keeps the data size well inside the signed 32-bit dataSize_ and remainingBytes_.
constexpr uint32_t kMaxDataBytes = 0x40000000u;

uint32_t Read32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Read16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

bool IsId(const uint8_t* p, const char* id)
{
    return std::memcmp(p, id, 4) == 0;
}

} // namespace

WavFile::WavFile() = default;

WavFile::~WavFile()
{
    Close();
}

bool WavFile::Open(const std::string& path)
{
    Close();
    try {
        SharedBytes bytes;
        std::size_t size = 0;
        if (!ReadWholeFile(path, bytes, size))
            return false;
        return OpenFromBytes(path, std::move(bytes), size);
    } catch (const std::exception&) {
        // A broken or unreadable file fails only itself.
        Close();
        return false;
    }
}

bool WavFile::OpenFromBytes(const std::string& name, SharedBytes bytes, std::size_t size)
{
    Close();
    if (!bytes || size <= kHeaderBytes || size > UINT32_MAX)
        return false;
    try {
        name_ = name;
        cursor_ = std::make_unique<InputArchive>(bytes, static_cast<uint32_t>(size));
        open_ = ParseHeader();
    } catch (const std::exception&) {
        open_ = false;
    }
    if (!open_)
        Close();
    return open_;
}

bool WavFile::ParseHeader()
{
    uint8_t header[kHeaderBytes];
    cursor_->ReadBytes(kHeaderBytes, header);
    if (!IsId(header, "RIFF") || !IsId(header + 8, "WAVE") || !IsId(header + 12, "fmt "))
        return false;
    const uint32_t fmtSize = Read32(header + 16);
    const uint16_t audioFormat = Read16(header + 20);
    const uint16_t channels = Read16(header + 22);
    const uint32_t sampleRate = Read32(header + 24);
    const uint16_t blockAlignment = Read16(header + 32);
    const uint16_t bits = Read16(header + 34);
    if (fmtSize < 16 || audioFormat != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16))
        return false;
    // Checked before the skip, so the new position can neither wrap nor pass the end. A fmtSize of
    // 18 skips 2 extra bytes.
    if (uint64_t(fmtSize) - 16 > cursor_->GetRemaining())
        return false;
    cursor_->SetPosition(cursor_->GetPosition() + (fmtSize - 16));
    const uint16_t bytesPerSample = bits / 8;
    // Any other alignment divides by zero, never ends a streamed block or splits frames.
    if (blockAlignment != channels * bytesPerSample)
        return false;
    // The rate reaches OpenAL as a signed int.
    if (sampleRate == 0 || sampleRate > INT32_MAX)
        return false;

    if (cursor_->GetRemaining() < 8)
        return false;
    uint8_t chunk[8];
    cursor_->ReadBytes(8, chunk);
    const uint32_t declared = Read32(chunk + 4);
    if (!IsId(chunk, "data") || declared >= kMaxDataBytes)
        return false;
    // Only the bytes present count, in whole frames: a header claiming more must not make the
    // caller allocate it, and an empty one would make a looping read spin.
    uint32_t present = std::min(declared, cursor_->GetRemaining());
    // With 4-byte frames, 10 bytes present count as 8.
    present -= present % blockAlignment;
    if (present == 0)
        return false;

    sampleRate_ = static_cast<int32_t>(sampleRate);
    blockAlignment_ = blockAlignment;
    channels_ = channels;
    bytesPerSample_ = bytesPerSample;
    format_ = channels == 1 ? (bits == 8 ? 0x1100 : 0x1101) : (bits == 8 ? 0x1102 : 0x1103);
    dataSize_ = remainingBytes_ = static_cast<int32_t>(present);
    dataStart_ = cursor_->GetPosition();
    return true;
}

int32_t WavFile::Read(uint32_t bytes, bool loop, const SoundBuffer& buffer)
{
    if (!open_)
        return 0;
    bytes = PrepareRead(bytes, loop, remainingBytes_, buffer);
    uint8_t* out = buffer ? buffer->data() : nullptr;
    int32_t result = 0;
    while (bytes > 0) {
        // A looping request for 250 bytes over 100 bytes of data, begun at the start, copies 100,
        // 100 and 50 and leaves 50 remaining.
        if (remainingBytes_ == 0 && loop)
            Rewind();
        const uint32_t want = std::min(bytes, static_cast<uint32_t>(remainingBytes_));
        const uint32_t chunk = std::min(want, cursor_->GetRemaining());
        cursor_->ReadBytes(chunk, out);
        result += static_cast<int32_t>(chunk);
        remainingBytes_ -= static_cast<int32_t>(chunk);
        // A short or empty chunk means no more progress is possible, and without this exit the
        // loop would not end.
        if (chunk != want || chunk == 0)
            break;
        out += chunk;
        bytes -= chunk;
    }
    return result;
}

void WavFile::Rewind()
{
    // Without a cursor the object is closed and there is no position to restore.
    if (!cursor_)
        return;
    remainingBytes_ = dataSize_;
    cursor_->SetPosition(std::min(dataStart_, cursor_->GetLength()));
}

void WavFile::Close()
{
    open_ = false;
    // Dropping the cursor also makes a later Rewind do nothing, and open_ being false makes Read
    // return 0.
    cursor_.reset();
    dataStart_ = 0;
    remainingBytes_ = 0;
    ResetFields();
}

} // namespace qrn
