/*
 * Starts, steps and ends the audio module around one AudioSystem, which holds the banks, the
 * players and the OpenAL handles. InitAudio loads the banks, then has CreateOpenALContext open a
 * device and make a context current; its answer decides between OpenAL players and silent ones.
 * UpdateAudio steps the music players from then on, and ShutdownAudio, also run by the destructor,
 * releases the players while the context still exists. A device without a context does not lead to
 * the silent players: StartOpenALContext throws and the error leaves InitAudio.
 */
#include "Framework/Code/Common/Audio/Audio.h"

#include <AL/al.h>

#include <vector>

#include "Framework/Code/Common/Audio/OALMusicDriver.h"
#include "Framework/Code/Common/Audio/OALSoundPlayer.h"
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Path.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"

namespace qrn {

namespace {

// Opens the first name of a list of zero-ended names (ended by an empty one) that opens.
ALCdevice* OpenFirstOf(const ALCchar* names)
{
    if (names == nullptr)
        return nullptr;
    // Each step passes a name and its zero: with the names ab and c the walk moves 3, then 2, and
    // stops at the empty name.
    for (const ALCchar* name = names; *name != '\0'; name += std::char_traits<ALCchar>::length(name) + 1)
        if (ALCdevice* device = alcOpenDevice(name))
            return device;
    return nullptr;
}

ALCdevice* OpenNamed(const ALCchar* name)
{
    // alcOpenDevice takes null as the default device, so a missing name must not reach it.
    return name != nullptr ? alcOpenDevice(name) : nullptr;
}

// A music player over its own driver; the driver is remembered in the module state.
std::shared_ptr<MusicPlayer> MakeMusicPlayer(const std::shared_ptr<IMusicDriver>& driver, IMusicDriver*& remembered)
{
    // A plain pointer, valid only while a player holds the driver; ShutdownAudio clears it after
    // releasing the players.
    remembered = driver.get();
    return std::make_shared<MusicPlayer>(driver);
}

} // namespace

AudioSystem::~AudioSystem()
{
    ShutdownAudio(*this);
}

void InitAudio(AudioSystem& audio, std::shared_ptr<ISoundPlayer>& soundPlayer, std::shared_ptr<MusicPlayer>& music0,
               std::shared_ptr<MusicPlayer>& music1)
{
    std::vector<std::string> banks{JoinPath(PathRange(audio.audioFolder), "sounds.xml")};
    FileHandler::ListFiles(FileHandler::ContentRoot, banks, audio.audioFolder, "sounds_*.xml", 1);
    // A missing or broken bank keeps what came before it; start-up goes on.
    for (const std::string& bank : banks)
        LoadSoundBank(bank, audio.banks);

    if (CreateOpenALContext(audio)) {
        // The banks must be complete here: the constructor builds the cue table from them, and
        // Init the voices.
        auto player = std::make_shared<OALSoundPlayer>(audio.audioFolder, audio.banks);
        player->Init();
        audio.soundPlayer = player;
        for (size_t i = 0; i < audio.musicPlayers.size(); ++i)
            audio.musicPlayers[i] =
                MakeMusicPlayer(std::make_shared<OALMusicDriver>(audio.audioFolder), audio.musicDrivers[i]);
    } else {
        audio.soundPlayer = std::make_shared<NullSoundPlayer>();
        for (size_t i = 0; i < audio.musicPlayers.size(); ++i)
            audio.musicPlayers[i] = MakeMusicPlayer(std::make_shared<NullMusicDriver>(), audio.musicDrivers[i]);
    }
    audio.musicPlayers[0]->Init();
    audio.musicPlayers[1]->Init();
    // Handed out last, so an exception further up leaves the caller's references untouched.
    soundPlayer = audio.soundPlayer;
    music0 = audio.musicPlayers[0];
    music1 = audio.musicPlayers[1];
}

void UpdateAudio(AudioSystem& audio, const FrameParams& params)
{
    for (const std::shared_ptr<MusicPlayer>& player : audio.musicPlayers)
        if (player)
            player->Update(params.step);
}

void ShutdownAudio(AudioSystem& audio)
{
    // The sound player's sources and buffers and the music drivers' threads need the context, so
    // they go before it.
    audio.soundPlayer.reset();
    audio.musicPlayers[0].reset();
    audio.musicPlayers[1].reset();
    audio.musicDrivers = {};
    if (audio.device != nullptr) {
        // A current context must not be destroyed, and a device closes only once its contexts are
        // gone.
        alcMakeContextCurrent(nullptr);
        if (audio.context != nullptr)
            alcDestroyContext(audio.context);
        audio.context = nullptr;
        alcCloseDevice(audio.device);
        audio.device = nullptr;
    }
}

bool OpenOpenALDevice(AudioSystem& audio)
{
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    const std::string wanted = settings != nullptr ? settings->GetString("Audio.OutputDevice") : std::string();
    if (!wanted.empty())
        audio.device = alcOpenDevice(wanted.c_str());
    if (audio.device == nullptr)
        audio.device = alcOpenDevice(nullptr);
    // The two names asked for here belong to the extension; the older ones below are tried with or
    // without it.
    if (audio.device == nullptr && alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE) {
        audio.device = OpenNamed(alcGetString(nullptr, ALC_DEFAULT_ALL_DEVICES_SPECIFIER));
        if (audio.device == nullptr)
            audio.device = OpenFirstOf(alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER));
    }
    if (audio.device == nullptr) {
        audio.device = OpenNamed(alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER));
        if (audio.device == nullptr)
            audio.device = OpenFirstOf(alcGetString(nullptr, ALC_DEVICE_SPECIFIER));
    }
    return audio.device != nullptr;
}

bool CreateOpenALContext(AudioSystem& audio)
{
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    if (settings != nullptr && settings->GetBool("Audio.Disabled"))
        return false;
    if (!OpenOpenALDevice(audio))
        return false;
    StartOpenALContext(audio);
    return true;
}

void StartOpenALContext(AudioSystem& audio)
{
    // Closes the device on every way out but the last line.
    struct DeviceCloser
    {
        AudioSystem& audio;
        bool keep = false;
        ~DeviceCloser()
        {
            if (keep || audio.device == nullptr)
                return;
            alcCloseDevice(audio.device);
            audio.device = nullptr;
        }
    } closer{audio};
    audio.context = alcCreateContext(audio.device, nullptr);
    if (audio.context == nullptr)
        throw AssertReleaseError("Failed to create OpenAL context.");
    // Current for the whole process, so the music threads and the worker make their calls without
    // setting it themselves.
    alcMakeContextCurrent(audio.context);
    alGetError();
    // Distance no longer lowers a source's volume; only the gains set by the players do.
    alDistanceModel(AL_NONE);
    closer.keep = true;
}

} // namespace qrn
