#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Framework/Code/Common/Audio/SoundFile.h"
#include "Framework/Code/Common/Services/Files/SharedBytes.h"

namespace qrn {

class InputArchive;

// An uncompressed RIFF WAVE file: "fmt " (integer PCM, 1 or 2 channels, 8 or 16 bits) followed
// directly by "data".
class WavFile : public SoundFile
{
public:
    WavFile();
    ~WavFile() override;
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    bool Open(const std::string& path) override;
    // Open over bytes already in memory; `name` is only recorded.
    bool OpenFromBytes(const std::string& name, SharedBytes bytes, std::size_t size);
    bool IsOpen() const override { return open_; }
    int32_t Read(uint32_t bytes, bool loop, const SoundBuffer& buffer) override;
    void Rewind() override;
    void Close() override;

private:
    bool ParseHeader();

    std::unique_ptr<InputArchive> cursor_;
    bool open_ = false;
    uint32_t dataStart_ = 0;
    int32_t remainingBytes_ = 0;
};

} // namespace qrn
