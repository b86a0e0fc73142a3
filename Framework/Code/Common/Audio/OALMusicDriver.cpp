#include "Framework/Code/Common/Audio/OALMusicDriver.h"

#include "Framework/Code/Common/Audio/SoundFile.h"
#include "Framework/Code/Common/Core/Path.h"
#include "Framework/Code/Common/Services/Threads.h"

#include <AL/al.h>

#include <chrono>
#include <limits>
#include <utility>

namespace qrn {

// The streaming thread's own state; nothing here is shared with the main thread.
class OALMusicDriver::Stream
{
public:
    explicit Stream(OALMusicDriver& driver) : driver_(driver)
    {
        pcm_ = std::make_shared<std::vector<uint8_t>>(kBlockBytes);
        allBuffers_.resize(kQueuedBlocks);
        alGenBuffers(kQueuedBlocks, allBuffers_.data());
        // Room for every buffer, so recycling never grows the list.
        freeBuffers_.reserve(kQueuedBlocks * 2);
        freeBuffers_ = allBuffers_;
        alGenSources(1, &source_);
        commands_.reserve(16);
    }

    ~Stream()
    {
        alDeleteSources(1, &source_);
        alDeleteBuffers(static_cast<ALsizei>(allBuffers_.size()), allBuffers_.data());
    }

    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    void Run()
    {
        while (TakeRequests()) {
            if (!track_.empty())
                SelectTrack();
            RunCommands();
            // Each OpenAL call takes the context's lock: a pass with nothing new makes as few as it can.
            if (gain_ != appliedGain_) {
                alSourcef(source_, AL_GAIN, gain_);
                appliedGain_ = gain_;
            }
            if (freeBuffers_.size() < allBuffers_.size())
                ReclaimBuffers();
            if (streaming_)
                Refill();
        }
    }

private:
    // False once the driver is quitting.
    bool TakeRequests()
    {
        std::unique_lock<std::mutex> lock(driver_.lock_);
        driver_.wakeEvent_.wait_for(lock, std::chrono::milliseconds(kWaitMilliseconds),
                                    [this] { return driver_.wake_ || driver_.quit_; });
        track_.clear();
        commands_.clear();
        std::swap(track_, driver_.nextTrack_);
        std::swap(commands_, driver_.commands_);
        playCounter_ = driver_.playCounter_;
        gain_ = driver_.gain_;
        driver_.takenGain_ = driver_.gain_;
        driver_.wake_ = false;
        return !driver_.quit_;
    }

    void SelectTrack()
    {
        std::string path = JoinPath(PathRange(driver_.musicFolder_), PathRange(track_));
        if (file_ && fileStem_ == path)
            return;
        alSourceStop(source_);
        streaming_ = false;
        file_ = OpenSoundFile(path);
        RemoveFileExtension(path);
        fileStem_ = file_ ? std::move(path) : std::string();
    }

    ALint SourceState() const
    {
        ALint state = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        return state;
    }

    void RunCommands()
    {
        if (!file_) {
            for (State command : commands_) {
                if (IsPlay(command)) {
                    driver_.EndPlaying(playCounter_);
                    break;
                }
            }
            streaming_ = false;
            return;
        }
        for (State command : commands_) {
            const ALint state = SourceState();
            switch (command) {
            case State::PlayOnce:
            case State::PlayLooping:
                if (state != AL_PAUSED)
                    file_->Rewind();
                streaming_ = true;
                startPending_ = true;
                loop_ = command == State::PlayLooping;
                break;
            case State::StopState:
                alSourceStop(source_);
                streaming_ = false;
                break;
            case State::PauseState:
                if (state == AL_PLAYING)
                    alSourcePause(source_);
                streaming_ = false;
                break;
            case State::FocusLost:
            case State::FocusGained:
                break;
            }
        }
    }

    void ReclaimBuffers()
    {
        ALint processed = 0;
        alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
        for (; processed > 0; --processed) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(source_, 1, &buffer);
            freeBuffers_.push_back(buffer);
        }
    }

    ALuint TakeBuffer()
    {
        if (!freeBuffers_.empty()) {
            const ALuint buffer = freeBuffers_.back();
            freeBuffers_.pop_back();
            return buffer;
        }
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        allBuffers_.push_back(buffer);
        return buffer;
    }

    void DropFile()
    {
        file_.reset();
        fileStem_.clear();
    }

    void Refill()
    {
        const uint32_t blockSize = BlockSize(file_->GetBlockAlignment());
        if (blockSize == 0) {
            // A header no whole frame fits: nothing of it can be streamed.
            DropFile();
            streaming_ = false;
            driver_.EndPlaying(playCounter_);
            return;
        }
        // Every buffer not on the free list is queued on the source.
        ALint queued = static_cast<ALint>(allBuffers_.size() - freeBuffers_.size());
        const ALint queuedBefore = queued;
        bool ended = false;
        while (queued < kQueuedBlocks) {
            const int32_t n = file_->Read(blockSize, loop_, pcm_);
            if (n > 0) {
                const ALuint buffer = TakeBuffer();
                alBufferData(buffer, file_->GetFormat(), pcm_->data(), n, file_->GetSampleRate());
                alSourceQueueBuffers(source_, 1, &buffer);
                ++queued;
            }
            if (n == static_cast<int32_t>(blockSize))
                continue;
            // A looping read only comes up short on an error or an empty file.
            if (loop_)
                DropFile();
            streaming_ = false;
            driver_.EndPlaying(playCounter_);
            ended = true;
            break;
        }
        // Also start a short track whose data ended in this very pass, so it is heard.
        // A source that ran dry stops; it is started again once it has new blocks.
        if ((streaming_ || ended) && queued > 0 && (queued > queuedBefore || startPending_) &&
            SourceState() != AL_PLAYING)
            alSourcePlay(source_);
        startPending_ = false;
    }

    OALMusicDriver& driver_;
    SoundBuffer pcm_;
    std::vector<ALuint> allBuffers_;
    std::vector<ALuint> freeBuffers_;
    ALuint source_ = 0;
    std::shared_ptr<SoundFile> file_;
    // The open file's path without extension: asking for it again keeps it playing.
    std::string fileStem_;
    bool streaming_ = false;
    bool loop_ = false;
    // A play request was taken: the source is started (or resumed) even with a full queue.
    bool startPending_ = false;
    std::string track_;
    std::vector<State> commands_;
    int playCounter_ = 0;
    float gain_ = 1.0f;
    // The gain last given to the source; NaN so the first pass sets it.
    float appliedGain_ = std::numeric_limits<float>::quiet_NaN();
};

OALMusicDriver::OALMusicDriver(const std::string& folder) : musicFolder_(JoinPath(PathRange(folder), "Music"))
{
    commands_.reserve(16);
    thread_ = std::make_unique<Thread>([this] { StreamThread(); }, "OALMusicDriver");
    thread_->Start();
}

OALMusicDriver::~OALMusicDriver()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        quit_ = true;
    }
    wakeEvent_.notify_all();
    thread_->Join();
}

uint32_t OALMusicDriver::BlockSize(int32_t blockAlignment)
{
    if (blockAlignment <= 0 || static_cast<uint32_t>(blockAlignment) > kBlockBytes)
        return 0;
    return kBlockBytes - kBlockBytes % static_cast<uint32_t>(blockAlignment);
}

void OALMusicDriver::StreamThread()
{
    Stream stream(*this);
    stream.Run();
}

void OALMusicDriver::EndPlaying(int takenPlayCounter)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (playCounter_ == takenPlayCounter)
        playing_ = false;
}

void OALMusicDriver::SetTrack(const std::string& track)
{
    std::lock_guard<std::mutex> guard(lock_);
    nextTrack_ = track;
    playing_ = false;
    commands_.clear();
}

void OALMusicDriver::SetState(State state)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (IsPlay(state)) {
        ++playCounter_;
        playing_ = true;
    } else if (IsHalt(state)) {
        playing_ = false;
    }
    commands_.push_back(state);
}

void OALMusicDriver::SetVolume(float gain)
{
    std::lock_guard<std::mutex> guard(lock_);
    gain_ = gain;
}

void OALMusicDriver::Wake()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Every frame wakes the driver; waking the thread with nothing for it costs a context
        // switch, and its own 100 ms pass keeps the queue filled.
        if (commands_.empty() && nextTrack_.empty() && gain_ == takenGain_)
            return;
        wake_ = true;
    }
    wakeEvent_.notify_one();
}

bool OALMusicDriver::IsPlaying() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return playing_;
}

} // namespace qrn
