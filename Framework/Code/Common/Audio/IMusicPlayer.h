#pragma once

#include <string>

namespace qrn {

// How the rest of the program plays music: track names below the music folder, without
// extension; times in seconds. A play mode of 1 loops, any other value plays once.
class IMusicPlayer
{
public:
    virtual void Stop(float fade) = 0;
    virtual void SetTrack(const std::string& name) = 0;
    virtual void Play(int mode, float fade) = 0;
    virtual void PlayTrack(const std::string& name, int mode, float fade) = 0;
    virtual void Pause(bool pause) = 0;
    virtual bool IsPlaying() const = 0;
    virtual void SetVolume(float volume, bool direct) = 0;
    virtual ~IMusicPlayer() = default;
};

} // namespace qrn
