#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Services/Files/SharedBytes.h"

namespace qrn {

// Decoded PCM lands here; an empty buffer is sized by the first Read.
using SoundBuffer = std::shared_ptr<std::vector<uint8_t>>;

// A sound file of the content decoded to 8- or 16-bit PCM for OpenAL. The whole file is read
// through the file layer first, so loose files, ".z" files and archive members all work. One
// thread at a time uses an object.
class SoundFile
{
public:
    virtual ~SoundFile() = default;
    // Opens and validates; on failure the object is closed.
    virtual bool Open(const std::string& path) = 0;
    virtual bool IsOpen() const = 0;
    // Decodes up to `bytes` bytes of PCM into `buffer` (whole frames); returns the bytes written.
    virtual int32_t Read(uint32_t bytes, bool loop, const SoundBuffer& buffer) = 0;
    virtual void Rewind() = 0;
    virtual void Close() = 0;

    const std::string& GetName() const { return name_; }
    int32_t GetDataSize() const { return dataSize_; }
    int32_t GetSampleRate() const { return sampleRate_; }
    int32_t GetBlockAlignment() const { return blockAlignment_; }
    int32_t GetChannels() const { return channels_; }
    int32_t GetBytesPerSample() const { return bytesPerSample_; }
    // AL_FORMAT_MONO8 0x1100, MONO16 0x1101, STEREO8 0x1102, STEREO16 0x1103.
    int32_t GetFormat() const { return format_; }

protected:
    // Closes, reads the whole content file and hands it to `open`; false when the file is
    // missing, empty or beyond 32-bit sizes, or when `open` fails or throws (closed again).
    // `path` is a copy: closing clears the name it may have come from.
    bool OpenWholeFile(std::string path, const std::function<bool(std::string, SharedBytes, std::size_t)>& open);
    // The bytes one Read may write: whole frames of blockAlignment_, no more than `remaining`
    // without loop, no more than an existing buffer holds; an empty buffer is sized to it.
    uint32_t PrepareRead(uint32_t bytes, bool loop, int32_t remaining, const SoundBuffer& buffer) const;
    // Back to all numbers 0 and no name.
    void ResetFields();

    std::string name_;
    int32_t dataSize_ = 0;
    int32_t sampleRate_ = 0;
    int32_t blockAlignment_ = 0;
    int32_t channels_ = 0;
    int32_t bytesPerSample_ = 0;
    int32_t format_ = 0;
};

// Opens `path` (content-relative) as a WAV or Ogg file, trying ".wav" then ".ogg" when the path
// has no extension; null when nothing fits or the file does not open. A file that is there and
// does not open is warned of once, naming it: the sound is silent.
std::shared_ptr<SoundFile> OpenSoundFile(const std::string& path);
// path + ".wav" or path + ".ogg", whichever content file exists first: "wav", "ogg" or empty.
std::string FindSoundFileExtension(const std::string& path);

} // namespace qrn
