#pragma once

#include <AL/alc.h>

#include <array>
#include <memory>
#include <string>

#include "Framework/Code/Common/Audio/MusicDriver.h"
#include "Framework/Code/Common/Audio/MusicPlayer.h"
#include "Framework/Code/Common/Audio/SoundBank.h"
#include "Framework/Code/Common/Audio/SoundPlayer.h"

namespace qrn {

struct FrameParams;

// The audio module's state: one per run, held by the program's services (tests make their own).
// Its destruction runs ShutdownAudio.
struct AudioSystem
{
    AudioSystem() = default;
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    std::string audioFolder = "Audio";
    // Every bank read; complete before the sound player is made, never changed afterwards.
    SoundBanks banks;
    std::shared_ptr<ISoundPlayer> soundPlayer;
    std::array<std::shared_ptr<MusicPlayer>, 2> musicPlayers;
    // The drivers under music players 0 and 1, owned by them.
    std::array<IMusicDriver*, 2> musicDrivers{};
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

// Reads the banks, opens OpenAL unless "Audio.Disabled" is set, and makes the sound player and the
// two music players (silent ones without OpenAL), handing them to the references given. Throws
// AssertReleaseError "Failed to create OpenAL context." when a device opened but no context did.
void InitAudio(AudioSystem& audio, std::shared_ptr<ISoundPlayer>& soundPlayer, std::shared_ptr<MusicPlayer>& music0,
               std::shared_ptr<MusicPlayer>& music1);
// Steps music player 0, then music player 1.
void UpdateAudio(AudioSystem& audio, const FrameParams& params);
// Releases the players, then the context and the device. Call it after the worker thread was
// joined (it may still be decoding samples) and after the other owners let go of the players.
void ShutdownAudio(AudioSystem& audio);
// The first device that opens: "Audio.OutputDevice", the default, then every device listed.
bool OpenOpenALDevice(AudioSystem& audio);
// True when OpenAL is ready: a device opened and its context is current.
bool CreateOpenALContext(AudioSystem& audio);
// Creates the context of the device open in `audio` and makes it current. When no context can be
// made it closes the device, clears its handle and throws AssertReleaseError "Failed to create
// OpenAL context.".
void StartOpenALContext(AudioSystem& audio);

} // namespace qrn
