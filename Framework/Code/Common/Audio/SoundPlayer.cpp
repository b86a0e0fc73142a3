/*
 * Silent player: Play starts nothing and returns handle 0, the value for no sound, and the other
 * calls do nothing or report false.
 */
#include "Framework/Code/Common/Audio/SoundPlayer.h"

namespace qrn {

SoundHandle NullSoundPlayer::Play(const std::string&, int32_t, const fpVector3&, float, float)
{
    return 0;
}

void NullSoundPlayer::Stop(SoundHandle) {}

void NullSoundPlayer::StopAll() {}

void NullSoundPlayer::SetPitch(SoundHandle, float) {}

void NullSoundPlayer::SetVolumeAndPosition(SoundHandle, const fpVector3&, float) {}

bool NullSoundPlayer::IsPlaying(SoundHandle) const
{
    return false;
}

} // namespace qrn
