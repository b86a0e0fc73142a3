#include "Framework/Code/Common/Audio/Audio.h"

#include "Framework/Code/Common/Services/SystemEvents.h"

namespace qrn {

namespace {
bool g_audioReady = false;
}

void MusicPlayer::Init()
{
    if (SystemEvents* events = SystemEvents::GetInstance()) {
        focusLost_ = events->FocusLost.Connect([this] { OnFocusLost(); });
        focusGained_ = events->FocusGained.Connect([this] { OnFocusGained(); });
    }
}

void InitAudio(std::shared_ptr<ISoundPlayer>& soundPlayer, std::shared_ptr<MusicPlayer>& music1,
               std::shared_ptr<MusicPlayer>& music2)
{
    // No output device is opened yet: the silent player stands in.
    soundPlayer = std::make_shared<NullSoundPlayer>();
    music1 = std::make_shared<MusicPlayer>();
    music2 = std::make_shared<MusicPlayer>();
    music1->Init();
    music2->Init();
    g_audioReady = true;
}

void ShutdownAudio()
{
    g_audioReady = false;
}

void UpdateAudio(const FrameParams&) {}

bool IsAudioInitialized()
{
    return g_audioReady;
}

} // namespace qrn
