/*
 * Turns play, stop and volume calls into requests to one driver and runs the fades between tracks.
 * PlayTrack starts a track at once when nothing plays; otherwise it may store it as pending behind
 * a fade-out, and Update starts it when that fade ends. Fades are kept as seconds remaining of a
 * total, from which UpdateGain derives the loudness. Update closes each step by waking the driver,
 * so that requests posted since the last one are taken promptly.
 */
#include "Framework/Code/Common/Audio/MusicPlayer.h"

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/SystemEvents.h"

#include <utility>

namespace qrn {

namespace {
constexpr const char* kMusicVolumeSetting = "MusicVolume";

// Play mode 1 loops; every other mode plays the track once.
IMusicDriver::State PlayState(int mode)
{
    return mode == 1 ? IMusicDriver::State::PlayLooping : IMusicDriver::State::PlayOnce;
}
} // namespace

MusicPlayer::MusicPlayer(std::shared_ptr<IMusicDriver> driver) : driver_(std::move(driver))
{
    QRN_ASSERT(driver_ != nullptr, "a music player needs a driver");
}

void MusicPlayer::Init()
{
    musicVolumeSetting_ = kDefaultMusicVolume;
    SettingsHandler* settings = SettingsHandler::GetInstance();
    if (settings != nullptr && settings->HasSetting(kMusicVolumeSetting))
        musicVolumeSetting_ = settings->GetFloat(kMusicVolumeSetting);
    UpdateGain();
    if (settings != nullptr)
        connections_.push_back(
            settings->GetChangeEvent(kMusicVolumeSetting).Connect(this, &MusicPlayer::OnMusicVolumeChanged));
    if (SystemEvents* events = SystemEvents::GetInstance()) {
        connections_.push_back(events->FocusLost.Connect(this, &MusicPlayer::OnFocusLost));
        connections_.push_back(events->FocusGained.Connect(this, &MusicPlayer::OnFocusGained));
    }
}

void MusicPlayer::OnMusicVolumeChanged(const Variant& value)
{
    musicVolumeSetting_ = value.ToFloat();
    UpdateGain();
}

void MusicPlayer::OnFocusLost()
{
    // Neither a play nor a halt request, so the streaming driver's playing flag stays as it was.
    driver_->SetState(IMusicDriver::State::FocusLost);
}

void MusicPlayer::OnFocusGained()
{
    driver_->SetState(IMusicDriver::State::FocusGained);
}

void MusicPlayer::Stop(float fade)
{
    if (fade > 0.0f) {
        fadeOutTotal_ = fade;
        fadeOutRemaining_ = fade;
    } else {
        driver_->SetState(IMusicDriver::State::StopState);
    }
    // Otherwise the end of the fade would start the track that was waiting; PlayTrack therefore
    // sets its own pending track after calling Stop.
    pendingTrack_.clear();
}

void MusicPlayer::SetTrack(const std::string& name)
{
    if (name == currentTrack_)
        return;
    // Must come before the play request: the streaming driver drops requests posted ahead of a new
    // track.
    driver_->SetTrack(name);
    currentTrack_ = name;
}

void MusicPlayer::Play(int mode, float fade)
{
    fadeOutRemaining_ = 0.0f;
    fadeInTotal_ = fade;
    fadeInRemaining_ = fade;
    // With a fade the factor starts at 0, so the driver has the silent gain before it is asked to
    // play.
    UpdateGain();
    driver_->SetState(PlayState(mode));
    playMode_ = mode;
}

void MusicPlayer::PlayTrack(const std::string& name, int mode, float fade)
{
    if (!IsPlaying()) {
        SetTrack(name);
        Play(mode, fade);
        return;
    }
    const bool fadingOut = fadeOutRemaining_ > 0.0f;
    if (name == currentTrack_ && !fadingOut)
        return;
    if (name == currentTrack_ && pendingTrack_ == name)
        return;
    if (name == currentTrack_ && fade > 0.0f) {
        // Reverse the fade-out at the loudness it has reached.
        fadeInTotal_ = fadeOutTotal_;
        // With 0.5 s left of a 2 s fade-out the factor is 0.25; a fade-in with 1.5 s of 2 s left
        // gives 1 - 0.75, the same. The mode and fade length passed in are not used on this path.
        fadeInRemaining_ = fadeOutTotal_ - fadeOutRemaining_;
        fadeOutTotal_ = 0.0f;
        fadeOutRemaining_ = 0.0f;
        pendingTrack_.clear();
        return;
    }
    if (fade <= 0.0f) {
        // Nothing would ever start a pending track without a fade-out: switch at once.
        Stop(0.0f);
        SetTrack(name);
        Play(mode, fade);
        return;
    }
    Stop(fade);
    pendingTrack_ = name;
    pendingMode_ = mode;
    pendingFade_ = fade;
}

void MusicPlayer::Pause(bool pause)
{
    // Resuming repeats the last play mode; the streaming driver continues a paused source and
    // rewinds the file in any other state.
    if (pause)
        driver_->SetState(IMusicDriver::State::PauseState);
    else
        driver_->SetState(PlayState(playMode_));
}

bool MusicPlayer::IsPlaying() const
{
    return driver_->IsPlaying();
}

void MusicPlayer::SetVolume(float volume, bool direct)
{
    if (volume == volume_ && direct == direct_)
        return;
    volume_ = volume;
    direct_ = direct;
    driver_->SetFlag(direct);
    UpdateGain();
}

void MusicPlayer::UpdateGain()
{
    double factor = 1.0;
    if (fadeOutRemaining_ > 0.0f && fadeOutTotal_ > 0.0f)
        factor = static_cast<double>(fadeOutRemaining_) / fadeOutTotal_;
    if (fadeInRemaining_ > 0.0f && fadeInTotal_ > 0.0f)
        factor *= 1.0 - static_cast<double>(fadeInRemaining_) / fadeInTotal_;
    // Setting 0.64, volume 1 and a half-done fade give 0.64 * 0.35 * 1 * 0.5 = 0.112; a direct
    // volume skips the setting and the scale.
    const double level =
        direct_ ? static_cast<double>(volume_) : static_cast<double>(musicVolumeSetting_) * kMusicLevelScale * volume_;
    driver_->SetVolume(static_cast<float>(level * factor));
}

void MusicPlayer::Update(float dt)
{
    if (fadeOutRemaining_ > 0.0f) {
        fadeOutRemaining_ -= dt;
        if (fadeOutRemaining_ <= 0.0f) {
            fadeOutRemaining_ = -1.0f;
            // Copied first, since Stop clears pendingTrack_.
            const std::string next = pendingTrack_;
            Stop(0.0f);
            if (!next.empty()) {
                SetTrack(next);
                Play(pendingMode_, pendingFade_);
            }
        }
    }
    // A track started just above already loses this step's dt from its fade-in.
    if (fadeInRemaining_ > 0.0f) {
        fadeInRemaining_ -= dt;
        if (fadeInRemaining_ < 0.0f)
            fadeInRemaining_ = 0.0f;
    }
    UpdateGain();
    driver_->Wake();
}

} // namespace qrn
