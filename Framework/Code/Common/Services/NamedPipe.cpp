#include "Framework/Code/Common/Services/NamedPipe.h"

#include "Framework/Code/Common/Services/CommandLine.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/Platform/Paths.h"
#include "Framework/Code/Common/Services/Threads.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qrn {

namespace {
// A client that connects and stays silent is given up after this long, so
// it cannot hold the server.
constexpr int kClientTimeoutMs = 1000;
// After a failed accept (out of descriptors, say) the listening socket stays
// readable; the server waits this long before it tries again.
constexpr int kAcceptBackoffMs = 100;

// Never blocks: a server whose backlog is full still counts as serving.
bool IsServedElsewhere(const sockaddr_un& address)
{
    const int probe = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0)
        return false;
    const bool served = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 ||
                        errno == EAGAIN || errno == EINPROGRESS;
    close(probe);
    return served;
}
} // namespace

std::string NamedPipe::PathFor(const std::string& name)
{
    return GetRuntimeFolderPath() + "/" + name;
}

NamedPipe::NamedPipe(const std::string& name) : name_(name), path_(PathFor(name))
{
    sockaddr_un address{};
    if (path_.size() >= sizeof(address.sun_path))
        return;
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0)
        return;
    listenFd_ = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        return;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    // A socket left behind by an earlier run would block the bind; one that a
    // running game still serves is left alone (this game then goes without).
    struct stat info
    {};
    if (lstat(path_.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && !IsServedElsewhere(address))
        unlink(path_.c_str());
    if (bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        chmod(path_.c_str(), 0600) != 0 || listen(listenFd_, 16) != 0) {
        close(listenFd_);
        listenFd_ = -1;
        return;
    }
    server_ = std::make_unique<Thread>([this] { Serve(); }, "LevelEditorPipe");
    server_->Start();
}

NamedPipe::~NamedPipe()
{
    stop_ = true;
    if (wakeFd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof(one));
    }
    if (server_)
        server_->Join();
    server_.reset();
    if (listenFd_ >= 0) {
        close(listenFd_);
        unlink(path_.c_str());
    }
    if (wakeFd_ >= 0)
        close(wakeFd_);
}

std::string NamedPipe::TakeText()
{
    std::lock_guard<std::mutex> guard(lock_);
    std::string text;
    text.swap(pending_);
    return text;
}

void NamedPipe::DispatchPending()
{
    const std::string text = TakeText();
    if (!text.empty())
        CommandLine::ParseText(text);
}

void NamedPipe::Serve()
{
    while (!stop_) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (stop_ || (fds[1].revents & POLLIN))
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        const int connection = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            // One client's failure never stops the server; a stop request
            // still ends the wait at once.
            pollfd wake{wakeFd_, POLLIN, 0};
            poll(&wake, 1, kAcceptBackoffMs);
            continue;
        }
        ReadOneMessage(connection);
        close(connection);
    }
}

void NamedPipe::ReadOneMessage(int connection)
{
    pollfd fds[2] = {{connection, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    int ready;
    do {
        ready = poll(fds, 2, kClientTimeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0 || !(fds[0].revents & (POLLIN | POLLHUP)) || (fds[1].revents & POLLIN))
        return;
    char buffer[kMaxMessage + 2];
    iovec part{buffer, kMaxMessage + 1};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    const ssize_t n = recvmsg(connection, &message, MSG_DONTWAIT);
    // A message that does not fit is dropped whole.
    if (n <= 0 || static_cast<size_t>(n) > kMaxMessage || (message.msg_flags & MSG_TRUNC))
        return;
    buffer[n] = '\0';
    const size_t length = std::strlen(buffer); // up to the first zero byte
    {
        std::lock_guard<std::mutex> guard(lock_);
        const size_t joined = pending_.empty() ? length : pending_.size() + 1 + length;
        if (joined <= kMaxPending) {
            if (!pending_.empty())
                pending_ += ' ';
            pending_.append(buffer, length);
            return;
        }
    }
    LogLine(LogCategory::LevelEditorPipe, LogHandler::LevelWarning,
            "Level-editor message dropped: more than " + std::to_string(kMaxPending) + " bytes wait on " + path_);
}

} // namespace qrn
