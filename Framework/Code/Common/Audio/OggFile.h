#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Framework/Code/Common/Audio/SoundFile.h"
#include "Framework/Code/Common/Services/Files/SharedBytes.h"

struct OggVorbis_File;

namespace qrn {

class InputArchive;

// An Ogg Vorbis file of one logical stream, 1 or 2 channels, decoded to 16-bit PCM by vorbisfile
// reading from memory.
class OggFile : public SoundFile
{
public:
    OggFile();
    ~OggFile() override;
    OggFile(const OggFile&) = delete;
    OggFile& operator=(const OggFile&) = delete;

    bool Open(const std::string& path) override;
    // Open over bytes already in memory; `name` is only recorded.
    bool OpenFromBytes(const std::string& name, SharedBytes bytes, std::size_t size);
    bool IsOpen() const override { return open_; }
    int32_t Read(uint32_t bytes, bool loop, const SoundBuffer& buffer) override;
    void Rewind() override;
    void Close() override;

    // vorbisfile's reading callbacks over an InputArchive passed as `source`.
    static std::size_t ReadCallback(void* destination, std::size_t elementSize, std::size_t count, void* source);
    static int SeekCallback(void* source, int64_t offset, int origin);
    static long TellCallback(void* source);

private:
    bool OpenDecoder();

    bool open_ = false;
    std::unique_ptr<OggVorbis_File> decoder_;
    bool decoderOpen_ = false;
    int32_t remainingBytes_ = 0;
    int32_t bytesPerFrame_ = 0;
    std::unique_ptr<InputArchive> cursor_;
};

} // namespace qrn
