#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace qrn {

class Thread;

// The level-editor pipe: a local seqpacket socket named after the pipe in the
// runtime folder (mode 0600). Each client connection delivers one message of
// at most kMaxMessage bytes (a longer one is dropped); received texts are
// joined with a space until the main thread takes them.
class NamedPipe
{
public:
    static constexpr size_t kMaxMessage = 1024;
    // Text waiting for the main thread; a message that would pass it is dropped.
    static constexpr size_t kMaxPending = 64 * 1024;
    static constexpr const char* kDefaultName = "qrn_leveleditor_pipe";

    explicit NamedPipe(const std::string& name = kDefaultName);
    // Wakes the server thread and always joins it; removes the socket.
    virtual ~NamedPipe();
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    // Returns the pending text and empties it.
    std::string TakeText();
    // Takes the pending text and parses it as a command line when not empty;
    // the frame loop calls it once per frame.
    void DispatchPending();

    const std::string& GetPath() const { return path_; }
    // False when the socket could not be set up; the game goes on without it.
    bool IsServing() const { return listenFd_ >= 0; }

    static std::string PathFor(const std::string& name);

private:
    void Serve();
    void ReadOneMessage(int connection);

    std::atomic<bool> stop_{false};
    std::string name_;
    std::string path_;
    std::mutex lock_;
    std::string pending_;
    int listenFd_ = -1;
    int wakeFd_ = -1;
    std::unique_ptr<Thread> server_;
};

} // namespace qrn
