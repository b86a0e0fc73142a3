#pragma once
// A sound player that places sounds relative to one listener: positions move into the listener's
// frame and the volume falls from nearGain to farGain between the two radii. It remembers what it
// started so the owner's per-frame Update keeps those sounds in step with a moving listener; the
// wrapped player plays without distance attenuation of its own.
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Audio/SoundPlayer.h"
#include "Framework/Code/Common/Core/Matrix.h"

namespace qrn {

// A rotation as a unit quaternion.
struct SoundOrientation
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

class SoundSpace : public ISoundPlayer
{
public:
    // The inner player is not owned and must outlive the space.
    explicit SoundSpace(ISoundPlayer& inner);
    ~SoundSpace() override;
    SoundSpace(const SoundSpace&) = delete;
    SoundSpace& operator=(const SoundSpace&) = delete;

    SoundHandle Play(const std::string& cue, int32_t loopMode, const fpVector3& position, float volume,
                     float pitch) override;
    void Stop(SoundHandle handle) override;
    // Stops only the sounds this space started.
    void StopAll() override;
    void SetPitch(SoundHandle handle, float pitch) override;
    // Stored for the next Update; a handle the space does not track is ignored.
    void SetVolumeAndPosition(SoundHandle handle, const fpVector3& position, float volume) override;
    bool IsPlaying(SoundHandle handle) const override;

    void SetListener(const fpVector3& position, const SoundOrientation& orientation);
    // The position in the listener's frame and the volume after the distance curve.
    void ComputeGain(const fpVector3& position, float volume, fpVector3& transformed, float& gain) const;
    // Drops the sounds that no longer play and sends the others their current position and gain.
    void Update();

    struct TrackedSound
    {
        SoundHandle handle = 0;
        fpVector3 position;  // caller coordinates
        float volume = 0.0f; // before the distance gain
    };
    const std::vector<TrackedSound>& GetTracked() const { return tracked_; }
    const fpMatrix4& GetListenerMatrix() const { return listenerMatrix_; }

    float innerRadius = 0.0f;
    float outerRadius = 1.0f;
    float nearGain = 1.0f;
    float farGain = 1.0f;

private:
    ISoundPlayer* inner_;
    std::vector<TrackedSound> tracked_;
    fpVector3 listenerPosition_;
    fpMatrix4 listenerMatrix_;
};

} // namespace qrn
