#pragma once

#include <memory>

#include "Framework/Code/Common/Audio/SoundPlayer.h"
#include "Framework/Code/Common/Core/Event.h"

namespace qrn {

struct FrameParams;

// Music stream; pauses while the window has no focus.
class MusicPlayer
{
public:
    // Connects to the focus events of SystemEvents.
    void Init();
    bool IsPaused() const { return paused_; }

private:
    void OnFocusLost() { paused_ = true; }
    void OnFocusGained() { paused_ = false; }

    bool paused_ = false;
    EventConnection focusLost_;
    EventConnection focusGained_;
};

// Creates the drivers, the sound player and the two music players.
void InitAudio(std::shared_ptr<ISoundPlayer>& soundPlayer, std::shared_ptr<MusicPlayer>& music1,
               std::shared_ptr<MusicPlayer>& music2);
void ShutdownAudio();
void UpdateAudio(const FrameParams& params);
bool IsAudioInitialized();

} // namespace qrn
