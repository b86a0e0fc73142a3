#include "Framework/Code/Common/Audio/Audio.h"

#include "Framework/Code/Common/Audio/MusicPlayer.h"

namespace qrn {

namespace {
bool g_audioReady = false;
}

void InitAudio(std::shared_ptr<ISoundPlayer>& soundPlayer, std::shared_ptr<MusicPlayer>& music1,
               std::shared_ptr<MusicPlayer>& music2)
{
    // No output device is opened yet: the silent player stands in.
    soundPlayer = std::make_shared<NullSoundPlayer>();
    music1 = std::make_shared<MusicPlayer>(std::make_shared<NullMusicDriver>());
    music2 = std::make_shared<MusicPlayer>(std::make_shared<NullMusicDriver>());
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
