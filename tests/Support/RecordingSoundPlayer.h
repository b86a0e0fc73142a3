#pragma once
// Players that keep what was asked of them: a sound player whose handles play until the test ends
// them, and a music player that logs its calls and reports playing as the test sets it.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Framework/Code/Common/Audio/IMusicPlayer.h"
#include "Framework/Code/Common/Audio/SoundPlayer.h"

namespace qrn::test {

class RecordingSoundPlayer : public ISoundPlayer
{
public:
    enum class Kind
    {
        Play,
        Stop,
        SetPitch,
        SetVolumeAndPosition,
    };
    struct Call
    {
        Kind kind = Kind::Play;
        SoundHandle handle = 0;
        std::string cue;
        int32_t loopMode = 0;
        fpVector3 position;
        float volume = 0.0f;
        float pitch = 0.0f;
    };

    SoundHandle Play(const std::string& cue, int32_t loopMode, const fpVector3& position, float volume,
                     float pitch) override
    {
        const SoundHandle handle = failPlays ? 0 : nextHandle++;
        calls.push_back({Kind::Play, handle, cue, loopMode, position, volume, pitch});
        if (handle != 0)
            playing.insert(handle);
        return handle;
    }
    void Stop(SoundHandle handle) override
    {
        calls.push_back({Kind::Stop, handle, {}, 0, {}, 0.0f, 0.0f});
        playing.erase(handle);
    }
    void StopAll() override { playing.clear(); }
    void SetPitch(SoundHandle handle, float pitch) override
    {
        calls.push_back({Kind::SetPitch, handle, {}, 0, {}, 0.0f, pitch});
    }
    void SetVolumeAndPosition(SoundHandle handle, const fpVector3& position, float volume) override
    {
        calls.push_back({Kind::SetVolumeAndPosition, handle, {}, 0, position, volume, 0.0f});
    }
    bool IsPlaying(SoundHandle handle) const override { return playing.count(handle) != 0; }

    // The calls of one kind, in order.
    std::vector<Call> Calls(Kind kind) const
    {
        std::vector<Call> found;
        for (const Call& call : calls) {
            if (call.kind == kind)
                found.push_back(call);
        }
        return found;
    }
    // The last volume-and-position call for the handle; null when there is none.
    const Call* LastUpdate(SoundHandle handle) const
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->kind == Kind::SetVolumeAndPosition && it->handle == handle)
                return &*it;
        }
        return nullptr;
    }

    std::vector<Call> calls;
    std::set<SoundHandle> playing;
    SoundHandle nextHandle = 1;
    // Every Play fails (answers 0) while set.
    bool failPlays = false;
};

class RecordingMusicPlayer : public IMusicPlayer
{
public:
    void Stop(float fade) override { log.push_back("Stop " + Number(fade)); }
    void SetTrack(const std::string& name) override { log.push_back("SetTrack " + name); }
    void Play(int mode, float fade) override { log.push_back("Play " + std::to_string(mode) + " " + Number(fade)); }
    void PlayTrack(const std::string& name, int mode, float fade) override
    {
        log.push_back("PlayTrack " + name + " " + std::to_string(mode) + " " + Number(fade));
    }
    void Pause(bool pause) override { log.push_back(pause ? "Pause 1" : "Pause 0"); }
    bool IsPlaying() const override { return playing; }
    void SetVolume(float value, bool direct) override
    {
        volume = value;
        volumes.push_back(value);
        directFlags.push_back(direct);
    }

    // Fades and times print with up to three decimals, without trailing zeros.
    static std::string Number(float value)
    {
        std::string text = std::to_string(static_cast<double>(value));
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.')
            text.pop_back();
        return text;
    }

    std::vector<std::string> log;
    std::vector<float> volumes;
    std::vector<bool> directFlags;
    float volume = 1.0f;
    bool playing = false;
};

} // namespace qrn::test
