#pragma once

#include <memory>

#include "Framework/Code/Common/Audio/SoundPlayer.h"

namespace qrn {

struct FrameParams;
class MusicPlayer;

// Creates the drivers, the sound player and the two music players.
void InitAudio(std::shared_ptr<ISoundPlayer>& soundPlayer, std::shared_ptr<MusicPlayer>& music1,
               std::shared_ptr<MusicPlayer>& music2);
void ShutdownAudio();
void UpdateAudio(const FrameParams& params);
bool IsAudioInitialized();

} // namespace qrn
