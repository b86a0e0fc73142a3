#pragma once

#include "Framework/Code/Common/Audio/IMusicPlayer.h"
#include "Framework/Code/Common/Audio/MusicDriver.h"
#include "Framework/Code/Common/Core/Event.h"

#include <memory>
#include <string>
#include <vector>

namespace qrn {

class Variant;

// The music front end over one driver: current and pending track, fades, the hand-over from
// one track to the next, the volume model and the reaction to window focus. Main thread only.
class MusicPlayer : public IMusicPlayer, public std::enable_shared_from_this<MusicPlayer>
{
public:
    // Below the setting, music plays at this fraction of the sound level.
    static constexpr float kMusicLevelScale = 0.35f;
    static constexpr float kDefaultMusicVolume = 0.64f;

    explicit MusicPlayer(std::shared_ptr<IMusicDriver> driver);

    // Reads "MusicVolume", sends the first gain and follows the setting and the window focus.
    void Init();
    // The per-frame step: runs the fades, starts the pending track, wakes the driver.
    void Update(float dt);

    void Stop(float fade) override;
    void SetTrack(const std::string& name) override;
    void Play(int mode, float fade) override;
    void PlayTrack(const std::string& name, int mode, float fade) override;
    void Pause(bool pause) override;
    bool IsPlaying() const override;
    void SetVolume(float volume, bool direct) override;

    // Computes the gain from the level and the fades and sends it to the driver.
    void UpdateGain();

    const std::string& GetCurrentTrack() const { return currentTrack_; }
    const std::string& GetPendingTrack() const { return pendingTrack_; }
    float GetFadeInRemaining() const { return fadeInRemaining_; }
    float GetFadeInTotal() const { return fadeInTotal_; }
    float GetFadeOutRemaining() const { return fadeOutRemaining_; }
    float GetFadeOutTotal() const { return fadeOutTotal_; }

private:
    void OnMusicVolumeChanged(const Variant& value);
    void OnFocusLost();
    void OnFocusGained();

    float musicVolumeSetting_ = 1.0f;
    float volume_ = 1.0f;
    bool direct_ = false;
    float fadeOutRemaining_ = 0.0f;
    float fadeOutTotal_ = 0.0f;
    float fadeInRemaining_ = 0.0f;
    float fadeInTotal_ = 0.0f;
    std::string currentTrack_;
    std::string pendingTrack_;
    int pendingMode_ = 0;
    float pendingFade_ = 0.0f;
    int playMode_ = 0;
    std::shared_ptr<IMusicDriver> driver_;
    std::vector<EventConnection> connections_;
};

} // namespace qrn
