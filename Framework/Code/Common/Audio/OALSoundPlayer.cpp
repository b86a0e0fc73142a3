/*
 * Plays short sounds by cue name on a fixed set of OpenAL sources, split into one slice of voices
 * per audio group. Init creates the voices, then has the sample files decoded into buffers, on the
 * worker thread if there is one, so bufferMap_ is shared between threads and guarded by
 * bufferLock_. Play picks a sample, looks up its buffer, takes a voice from the group's slice and
 * returns a handle of voice index and generation. The other calls resolve that handle through Find
 * and do nothing once the voice has been reused.
 */
#include "Framework/Code/Common/Audio/OALSoundPlayer.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <unordered_set>

#include "Framework/Code/Common/Audio/SoundFile.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/Path.h"
#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/WorkQueue.h"

namespace qrn {

namespace {

// A handle keeps the voice index in 16 bits.
constexpr int32_t kMaxVoices = 0xFFFF;
constexpr size_t kInitialBuckets = 11;
void SetPosition(ALuint source, const fpVector3& position)
{
    const ALfloat values[3] = {position.x, position.y, position.z};
    alSourcefv(source, AL_POSITION, values);
}

} // namespace

OALSoundPlayer::OALSoundPlayer(const std::string& audioFolder, const SoundBanks& banks)
    : soundsFolder_(JoinPath(PathRange(audioFolder), "Sounds")), banks_(banks), cueTable_(BuildCueTable(banks))
{
    bufferMap_.max_load_factor(1.0f);
    bufferMap_.rehash(kInitialBuckets);
}

OALSoundPlayer::~OALSoundPlayer()
{
    // Sources go first, because OpenAL does not delete a buffer that is still attached to a
    // source.
    for (SoundVoice& voice : voices_)
        alDeleteSources(1, &voice.source);
    BusyLock lock(bufferLock_);
    for (auto& [file, buffer] : bufferMap_)
        alDeleteBuffers(1, &buffer);
}

void OALSoundPlayer::Init()
{
    // The voices first: making them runs into the device's last source on purpose, and that error
    // must be read here before the worker starts decoding beside it.
    CreateVoices();
    // The worker is joined before the player goes (ShutdownAudio runs after it).
    if (ThreadedWorkQueue* worker = GetWorkerQueue())
        worker->Post([this] { LoadSampleBuffers(); });
    else
        LoadSampleBuffers();
    // Without a settings handler masterVolume_ keeps its initial value. The tracked connection
    // uses shared_from_this, so a shared_ptr must already own the player when Init runs.
    if (SettingsHandler* settings = SettingsHandler::GetInstance()) {
        masterVolume_ = settings->GetFloat("SoundVolume");
        settings->GetChangeEvent("SoundVolume")
            .ConnectTracked(shared_from_this(), &OALSoundPlayer::OnSoundVolumeChanged);
    }
}

void OALSoundPlayer::CreateVoices()
{
    slices_.clear();
    int32_t total = 0;
    for (const AudioGroup& group : banks_.groups) {
        // A negative count would overlap the slices; the handle has room for 65535 voices.
        const int32_t count = std::clamp(group.maxSimultaneousSounds, 0, kMaxVoices - total);
        // The cursor starts on the slice's first voice. The slice points into banks_.groups, so
        // that list must not change afterwards.
        slices_.push_back({total, total, count, &group});
        total += count;
    }
    voices_.clear();
    voices_.reserve(size_t(total));
    // Clears any older error, which the check after the first source would otherwise take for its
    // own.
    alGetError();
    for (int32_t i = 0; i < total; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        // The device ran out of sources: the groups past it get fewer voices or none.
        if (alGetError() != AL_NO_ERROR || source == 0)
            break;
        voices_.push_back({});
        voices_.back().source = source;
    }
    // Slices keep their start and lose what was not created: groups of 4, 8 and 6 voices start at
    // 0, 4 and 12, and with 10 sources made they end up with 4, 6 and 0.
    const auto created = int32_t(voices_.size());
    for (GroupSlice& slice : slices_)
        slice.count = std::clamp(created - slice.first, 0, slice.count);
}

// Returns 0 for a file that gives no playable buffer; the caller then leaves it out of the map.
ALuint OALSoundPlayer::DecodeFile(const std::string& file)
{
    ++decodedFiles_;
    // A size too large to allocate ends up in the handlers below, so it costs one sound and not
    // the whole loading pass.
    try {
        std::shared_ptr<SoundFile> sound = OpenSoundFile(JoinPath(PathRange(soundsFolder_), PathRange(file)));
        if (!sound || !sound->IsOpen() || sound->GetBlockAlignment() <= 0)
            return 0;
        // OpenAL refuses data that is not whole frames.
        const int32_t size = sound->GetDataSize() - sound->GetDataSize() % sound->GetBlockAlignment();
        // Less than one whole frame is cut to nothing: 3 bytes with 4-byte frames give 3 - 3 = 0.
        if (size <= 0)
            return 0;
        SoundBuffer data = std::make_shared<std::vector<uint8_t>>();
        // A short read counts as a failure, and the length check keeps alBufferData from reading
        // past the vector.
        if (sound->Read(uint32_t(size), false, data) != size || data->size() < size_t(size))
            return 0;
        // This may run on the worker while the main thread makes AL calls: the context's one error
        // flag would mix the two threads' errors, so the buffer itself is asked what came of it.
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (buffer == 0 || alIsBuffer(buffer) != AL_TRUE)
            return 0;
        alBufferData(buffer, ALenum(sound->GetFormat()), data->data(), ALsizei(size), ALsizei(sound->GetSampleRate()));
        ALint stored = 0;
        // The size stays 0 when OpenAL did not take the data, which shows the failure without the
        // shared error flag.
        alGetBufferi(buffer, AL_SIZE, &stored);
        if (stored <= 0) {
            alDeleteBuffers(1, &buffer);
            return 0;
        }
        return buffer;
    } catch (const std::bad_alloc&) {
        return 0;
    } catch (const std::length_error&) {
        return 0;
    }
}

void OALSoundPlayer::LoadSampleBuffers()
{
    std::unordered_set<std::string> seen;
    seen.max_load_factor(1.0f);
    seen.rehash(kInitialBuckets);
    for (const AudioCue& cue : banks_.cues) {
        for (const AudioSample& sample : cue.samples) {
            // Several cues may share a file. Decoding it again would replace its map entry and
            // lose the first buffer; a file that failed is not retried either.
            if (!seen.insert(sample.file).second)
                continue;
            if (const ALuint buffer = DecodeFile(sample.file)) {
                // Taken only after decoding, so Play on the main thread waits for no more than the
                // insertion.
                BusyLock lock(bufferLock_);
                bufferMap_[sample.file] = buffer;
            }
        }
    }
}

bool OALSoundPlayer::HasBuffer(const std::string& file)
{
    BusyLock lock(bufferLock_);
    return bufferMap_.contains(file);
}

void OALSoundPlayer::OnSoundVolumeChanged(const Variant& value)
{
    masterVolume_ = value.ToFloat();
    // Idle voices are included; voice.volume already holds the sample's own volume, so only the
    // master factor is new.
    for (const SoundVoice& voice : voices_)
        alSourcef(voice.source, AL_GAIN, masterVolume_ * voice.volume);
}

SoundHandle OALSoundPlayer::Play(const std::string& cue, int32_t loopMode, const fpVector3& position, float volume,
                                 float pitch)
{
    const AudioSample* sample = PickCueSample(cue.c_str(), cueTable_);
    if (sample == nullptr) {
        // Each unknown name is logged once, however often it is asked for; an empty name is
        // skipped silently.
        if (!cue.empty() && unknownCues_.insert(cue).second)
            LogLine(LogCategory::Audio, LogHandler::LevelWarning,
                    "Audio/sounds*.xml: no sound bank holds the cue '" + cue + "', the sound is not played");
        return 0;
    }
    ALuint buffer = 0;
    {
        BusyLock lock(bufferLock_);
        auto found = bufferMap_.find(sample->file);
        if (found != bufferMap_.end())
            buffer = found->second;
    }
    // The file failed to decode or the worker has not reached it yet; the sound is dropped, not
    // delayed.
    if (buffer == 0)
        return 0;
    const int32_t index = AllocateVoice(sample->groupIndex);
    if (index < 0)
        return 0;
    SoundVoice& voice = voices_[size_t(index)];
    // The random volume and pitch are kept on the voice, so later volume and pitch calls scale the
    // same draw instead of making a new one. A sample volume of 0.8 at volume 0.5 gives 0.4, and a
    // master volume of 0.5 makes the gain 0.2.
    voice.sampleVolume = sample->RandomVolume();
    voice.volume = voice.sampleVolume * volume;
    voice.samplePitch = sample->RandomPitch();
    voice.startTime = GetElapsedSeconds();
    // Generation 0 would make voice 0's handle 0, which reads as "nothing started".
    if (++voice.generation == 0)
        voice.generation = 1;
    voice.looping = loopMode == 1;
    // The voice may have been taken from a sound still playing, and OpenAL refuses to change the
    // buffer of a playing source.
    alSourceStop(voice.source);
    alSourcef(voice.source, AL_GAIN, masterVolume_ * voice.volume);
    alSourcef(voice.source, AL_PITCH, voice.samplePitch * pitch);
    SetPosition(voice.source, position);
    alSourcei(voice.source, AL_LOOPING, voice.looping ? AL_TRUE : AL_FALSE);
    alSourcei(voice.source, AL_BUFFER, ALint(buffer));
    alSourcePlay(voice.source);
    // Moved only when a sound was started, so the next search begins with the voice after this
    // one.
    slices_[size_t(sample->groupIndex)].cursor = index;
    // Generation 1 on voice 5 gives 0x00010005; Find takes the two halves apart again.
    return SoundHandle(voice.generation) << 16 | SoundHandle(index);
}

// Returns a voice of the group's slice, or -1 when the group has none to give. A voice that is not
// playing wins at once; otherwise an interruptible group gives up its oldest one-shot, and a loop
// only if every voice is looping.
int32_t OALSoundPlayer::AllocateVoice(int32_t groupIndex)
{
    if (groupIndex < 0 || size_t(groupIndex) >= slices_.size())
        return -1;
    const GroupSlice& slice = slices_[size_t(groupIndex)];
    const int32_t n = slice.count;
    if (n <= 0)
        return -1;
    int32_t oldestOneShot = -1;
    int32_t oldestLoop = -1;
    for (int32_t i = 0; i < n; ++i) {
        // Visits the whole slice once, ending with the voice used last: with first 4, 3 voices and
        // the cursor at 5 the order is 6, 4, 5.
        const int32_t v = slice.first + (slice.cursor - slice.first + i + 1) % n;
        const SoundVoice& voice = voices_[size_t(v)];
        ALint state = AL_STOPPED;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING)
            return v;
        int32_t& oldest = voice.looping ? oldestLoop : oldestOneShot;
        if (oldest < 0 || voice.startTime < voices_[size_t(oldest)].startTime)
            oldest = v;
    }
    if (slice.group == nullptr || !slice.group->interruptible)
        return -1;
    return oldestOneShot >= 0 ? oldestOneShot : oldestLoop;
}

OALSoundPlayer::SoundVoice* OALSoundPlayer::Find(SoundHandle handle)
{
    const size_t index = handle & 0xFFFFu;
    // Each start of a voice raises its generation, so a handle from an earlier sound no longer
    // matches and cannot disturb the new one.
    if (index >= voices_.size() || voices_[index].generation != uint16_t(handle >> 16))
        return nullptr;
    return &voices_[index];
}

const OALSoundPlayer::SoundVoice* OALSoundPlayer::Find(SoundHandle handle) const
{
    // The cast is harmless because the other overload changes nothing; it only returns a non-const
    // pointer, made const again here.
    return const_cast<OALSoundPlayer*>(this)->Find(handle);
}

void OALSoundPlayer::Stop(SoundHandle handle)
{
    if (SoundVoice* voice = Find(handle)) {
        alSourceStop(voice->source);
        voice->looping = false;
    }
}

void OALSoundPlayer::StopAll()
{
    for (SoundVoice& voice : voices_) {
        alSourceStop(voice.source);
        voice.looping = false;
    }
}

void OALSoundPlayer::SetPitch(SoundHandle handle, float pitch)
{
    // Relative to the sample's drawn pitch, not to the pitch set last, so repeated calls do not
    // add up.
    if (SoundVoice* voice = Find(handle))
        alSourcef(voice->source, AL_PITCH, voice->samplePitch * pitch);
}

void OALSoundPlayer::SetVolumeAndPosition(SoundHandle handle, const fpVector3& position, float volume)
{
    if (SoundVoice* voice = Find(handle)) {
        voice->volume = voice->sampleVolume * volume;
        alSourcef(voice->source, AL_GAIN, masterVolume_ * voice->volume);
        SetPosition(voice->source, position);
    }
}

bool OALSoundPlayer::IsPlaying(SoundHandle handle) const
{
    const SoundVoice* voice = Find(handle);
    if (voice == nullptr)
        return false;
    // Stays stopped if the query writes nothing, so the answer is then false.
    ALint state = AL_STOPPED;
    alGetSourcei(voice->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

} // namespace qrn
