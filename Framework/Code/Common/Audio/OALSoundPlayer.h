#pragma once

#include <AL/al.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Framework/Code/Common/Audio/SoundBank.h"
#include "Framework/Code/Common/Audio/SoundPlayer.h"
#include "Framework/Code/Common/Core/BusyLock.h"

namespace qrn {

class Variant;

// Plays cues through a fixed pool of OpenAL sources, cut into one slice per cue group so a group
// never uses more voices than it owns. Every sample file is decoded once, on the worker thread;
// a cue whose file is not ready yet does not play. Main thread only, but for the decoding.
class OALSoundPlayer : public ISoundPlayer, public std::enable_shared_from_this<OALSoundPlayer>
{
public:
    struct SoundVoice
    {
        ALuint source = 0;
        float sampleVolume = 0.0f;
        float volume = 0.0f; // sampleVolume times the caller's; the gain is masterVolume times this
        float samplePitch = 0.0f;
        double startTime = 0.0;
        uint16_t generation = 0;
        bool looping = false;
    };

    struct GroupSlice
    {
        int32_t first = 0;
        int32_t cursor = 0;
        // Voices the group owns: its MaxSimultaneousSounds, clamped to the voices that exist.
        int32_t count = 0;
        const AudioGroup* group = nullptr;
    };

    // `banks` must be complete and outlive the player.
    OALSoundPlayer(const std::string& audioFolder, const SoundBanks& banks);
    ~OALSoundPlayer() override;
    OALSoundPlayer(const OALSoundPlayer&) = delete;
    OALSoundPlayer& operator=(const OALSoundPlayer&) = delete;

    // Queues the decoding on the worker (runs it here when there is no worker), makes the voices,
    // reads "SoundVolume" and follows its changes. The player must be owned by a shared_ptr.
    void Init();
    void CreateVoices();
    // Decodes every sample file of the banks once into an OpenAL buffer. A file that does not
    // open, decode or fit in memory gets no buffer and costs no other file its own.
    void LoadSampleBuffers();
    void OnSoundVolumeChanged(const Variant& value);

    SoundHandle Play(const std::string& cue, int32_t loopMode, const fpVector3& position, float volume,
                     float pitch) override;
    void Stop(SoundHandle handle) override;
    void StopAll() override;
    void SetPitch(SoundHandle handle, float pitch) override;
    void SetVolumeAndPosition(SoundHandle handle, const fpVector3& position, float volume) override;
    bool IsPlaying(SoundHandle handle) const override;

    // A voice of the group's slice, or -1: a free one first, else (interruptible groups only) the
    // oldest one-shot, else the oldest loop.
    int32_t AllocateVoice(int32_t groupIndex);

    const std::vector<SoundVoice>& GetVoices() const { return voices_; }
    const std::vector<GroupSlice>& GetSlices() const { return slices_; }
    float GetMasterVolume() const { return masterVolume_; }
    // Sample files opened for decoding so far (each path once).
    int32_t GetDecodedFileCount() const { return decodedFiles_.load(); }
    bool HasBuffer(const std::string& file);

private:
    // The voice of a current handle, or null.
    SoundVoice* Find(SoundHandle handle);
    const SoundVoice* Find(SoundHandle handle) const;
    // The buffer of one sample file, or 0.
    ALuint DecodeFile(const std::string& file);

    std::string soundsFolder_;
    const SoundBanks& banks_;
    CueTable cueTable_;
    // Cues asked for that no bank holds: each is logged once.
    std::unordered_set<std::string> unknownCues_;
    float masterVolume_ = 1.0f;
    std::unordered_map<std::string, ALuint> bufferMap_;
    BusyCriticalSection bufferLock_;
    std::vector<SoundVoice> voices_;
    std::vector<GroupSlice> slices_;
    std::atomic<int32_t> decodedFiles_{0};
};

} // namespace qrn
