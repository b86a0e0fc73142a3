#pragma once

#include <string>

namespace qrn {

// The back end under a music player: streams one track at a time.
class IMusicDriver
{
public:
    enum class State : int
    {
        PlayOnce = 0,
        PlayLooping = 1,
        StopState = 2,
        PauseState = 3,
        FocusLost = 4,
        FocusGained = 5,
    };

    // The requests that start the track, from the top or from where a pause left it.
    static constexpr bool IsPlay(State state) { return state == State::PlayOnce || state == State::PlayLooping; }
    // The requests that end or hold playback.
    static constexpr bool IsHalt(State state) { return state == State::StopState || state == State::PauseState; }

    virtual void SetTrack(const std::string& track) = 0;
    virtual void SetState(State state) = 0;
    virtual void SetVolume(float gain) = 0;
    // Carries the player's direct-volume flag; no driver uses it.
    virtual void SetFlag(bool) {}
    // New commands are waiting.
    virtual void Wake() = 0;
    virtual bool IsPlaying() const = 0;
    virtual ~IMusicDriver() = default;
};

// The driver when there is no sound output.
class NullMusicDriver : public IMusicDriver
{
public:
    void SetTrack(const std::string&) override {}
    void SetState(State) override {}
    void SetVolume(float) override {}
    void Wake() override {}
    bool IsPlaying() const override { return false; }
};

} // namespace qrn
