#include "Framework/Code/Common/Audio/SoundFile.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

#include "Framework/Code/Common/Audio/OggFile.h"
#include "Framework/Code/Common/Audio/WavFile.h"
#include "Framework/Code/Common/Core/ContentWarning.h"
#include "Framework/Code/Common/Core/Path.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"

namespace qrn {

bool SoundFile::OpenWholeFile(std::string path, const std::function<bool(std::string, SharedBytes, std::size_t)>& open)
{
    Close();
    try {
        SharedBytes bytes;
        const std::size_t size = FileHandler::ReadFile(path, bytes, FileHandler::ContentRoot, false);
        // The cursor counts in 32 bits.
        if (size == 0 || size > std::numeric_limits<uint32_t>::max() || !bytes)
            return false;
        if (open(std::move(path), std::move(bytes), size))
            return true;
    } catch (const std::exception&) {
        // A broken or unreadable file fails only itself.
    }
    Close();
    return false;
}

uint32_t SoundFile::PrepareRead(uint32_t bytes, bool loop, int32_t remaining, const SoundBuffer& buffer) const
{
    if (!buffer || blockAlignment_ <= 0)
        return 0;
    if (!loop)
        bytes = std::min<uint32_t>(bytes, static_cast<uint32_t>(std::max(remaining, 0)));
    if (buffer->empty())
        buffer->resize(bytes);
    bytes = std::min<uint64_t>(bytes, buffer->size());
    // A part frame would shift every later sample to the wrong channel.
    return bytes - bytes % static_cast<uint32_t>(blockAlignment_);
}

void SoundFile::ResetFields()
{
    name_.clear();
    dataSize_ = sampleRate_ = blockAlignment_ = channels_ = bytesPerSample_ = format_ = 0;
}

std::string FindSoundFileExtension(const std::string& path)
{
    for (const char* ext : {"wav", "ogg"}) {
        if (FileHandler::FileExists(FileHandler::ContentRoot, path + "." + ext))
            return ext;
    }
    return std::string();
}

std::shared_ptr<SoundFile> OpenSoundFile(const std::string& path)
{
    std::string fullPath = path;
    // Only the file name's own extension counts: a point in a folder name ("a.b/c") is none.
    std::string ext = GetFileExtension(GetFileName(PathRange(path))).str();
    if (ext.empty() && !path.empty()) {
        ext = FindSoundFileExtension(path);
        if (!ext.empty())
            fullPath = path + "." + ext;
    }
    std::shared_ptr<SoundFile> file;
    if (ext == "wav")
        file = std::make_shared<WavFile>();
    else if (ext == "ogg")
        file = std::make_shared<OggFile>();
    else
        return nullptr;
    if (!file->Open(fullPath)) {
        // A missing file is the caller's to name; one that is there and does not open is said here.
        if (FileHandler::FileExists(FileHandler::ContentRoot, fullPath))
            WarnContent(fullPath, ext == "wav" ? "WAV sound" : "Ogg sound",
                        "cannot be read (damaged, cut short or of a kind not played); the sound is silent");
        return nullptr;
    }
    return file;
}

} // namespace qrn
