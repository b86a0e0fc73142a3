#pragma once

#include "Framework/Code/Common/Audio/MusicDriver.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qrn {

class Thread;

// Streams one track at a time through one OpenAL source on a thread of its own. The main
// thread only posts requests under the lock; the thread takes them at least every 100 ms, or at
// once when woken. No OpenAL call and no file access happen under the lock.
class OALMusicDriver : public IMusicDriver
{
public:
    // One PCM block: a third of a second of 44.1 kHz 16-bit stereo.
    static constexpr uint32_t kBlockBytes = 58800;
    static constexpr int kQueuedBlocks = 3;
    static constexpr int kWaitMilliseconds = 100;

    // Tracks are looked up below JoinPath(folder, "Music"). The thread starts here.
    explicit OALMusicDriver(const std::string& folder);
    // Ends and joins the thread before anything is freed.
    ~OALMusicDriver() override;
    OALMusicDriver(const OALMusicDriver&) = delete;
    OALMusicDriver& operator=(const OALMusicDriver&) = delete;

    // Drops the requests posted before it.
    void SetTrack(const std::string& track) override;
    void SetState(State state) override;
    void SetVolume(float gain) override;
    void Wake() override;
    bool IsPlaying() const override;

    const std::string& GetMusicFolder() const { return musicFolder_; }

    // Bytes of one read: the block cut to whole frames of the alignment; 0 when no frame fits.
    static uint32_t BlockSize(int32_t blockAlignment);

private:
    class Stream;
    friend class Stream;

    void StreamThread();
    // Clears the playing flag unless a play request came after the one the thread took.
    void EndPlaying(int takenPlayCounter);

    std::string musicFolder_;
    mutable std::mutex lock_;
    std::condition_variable wakeEvent_;
    std::vector<State> commands_;
    int playCounter_ = 0;
    bool playing_ = false;
    std::string nextTrack_;
    float gain_ = 1.0f;
    // The gain the thread last took: a wake with nothing new to take is not passed on.
    float takenGain_ = 1.0f;
    bool wake_ = false;
    bool quit_ = false;
    // Last: the thread starts once every field above exists.
    std::unique_ptr<Thread> thread_;
};

} // namespace qrn
