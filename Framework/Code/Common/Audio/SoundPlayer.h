#pragma once

#include <cstdint>
#include <string>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

// Handle of one started sound: (generation << 16) | voice index; 0 means nothing was started.
// A handle goes stale once its voice is given to another sound, and then every call on it does
// nothing.
using SoundHandle = uint32_t;

// Plays sound cues by name. Callers hold only this interface, so a silent player can stand in
// for the real one without anyone knowing.
class ISoundPlayer
{
public:
    // A loop mode of 1 loops; any other value plays once.
    virtual SoundHandle Play(const std::string& cue, int32_t loopMode, const fpVector3& position, float volume,
                             float pitch) = 0;
    virtual void Stop(SoundHandle handle) = 0;
    virtual void StopAll() = 0;
    virtual void SetPitch(SoundHandle handle, float pitch) = 0;
    virtual void SetVolumeAndPosition(SoundHandle handle, const fpVector3& position, float volume) = 0;
    virtual bool IsPlaying(SoundHandle handle) const = 0;
    // Declared last: the operations above keep their table order.
    virtual ~ISoundPlayer() = default;
};

// The player when there is no sound output: starts nothing.
class NullSoundPlayer : public ISoundPlayer
{
public:
    SoundHandle Play(const std::string& cue, int32_t loopMode, const fpVector3& position, float volume,
                     float pitch) override;
    void Stop(SoundHandle handle) override;
    void StopAll() override;
    void SetPitch(SoundHandle handle, float pitch) override;
    void SetVolumeAndPosition(SoundHandle handle, const fpVector3& position, float volume) override;
    bool IsPlaying(SoundHandle handle) const override;
};

} // namespace qrn
