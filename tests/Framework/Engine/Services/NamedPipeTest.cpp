#include "Framework/Code/Common/Services/CommandLine.h"
#include "Framework/Code/Common/Services/NamedPipe.h"

#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace qrn {
namespace {

using namespace std::chrono_literals;

// A client connection to the pipe's socket; -1 when it could not connect.
int Connect(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void Send(const std::string& path, const std::string& message) {
    const int fd = Connect(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(send(fd, message.data(), message.size(), 0), static_cast<ssize_t>(message.size()));
    close(fd);
}

// Collects text until it holds the expected number of joined messages' worth.
std::string WaitForText(NamedPipe& pipe, const std::string& expected) {
    std::string text;
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (text.size() < expected.size() && std::chrono::steady_clock::now() < end) {
        std::string part = pipe.TakeText();
        if (!part.empty())
            text += (text.empty() ? "" : " ") + part;
        std::this_thread::sleep_for(1ms);
    }
    return text;
}

class NamedPipeTest : public ::testing::Test {
protected:
    TempEnvironment env;
};

TEST_F(NamedPipeTest, SocketLivesInRuntimeFolderWithOwnerOnlyMode) {
    std::string path;
    {
        NamedPipe pipe;
        path = pipe.GetPath();
        ASSERT_TRUE(pipe.IsServing());
        EXPECT_EQ(path, env.RuntimeDir() + "/qrn_leveleditor_pipe");
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    struct stat info {};
    EXPECT_NE(stat(path.c_str(), &info), 0); // removed when the pipe stops
}

TEST_F(NamedPipeTest, MessagesAreJoinedAndOverlongOnesDropped) {
    NamedPipe pipe;
    ASSERT_TRUE(pipe.IsServing());
    Send(pipe.GetPath(), "\"-set\" \"MusicVolume\"");
    Send(pipe.GetPath(), std::string(2000, 'x'));
    Send(pipe.GetPath(), std::string("\"0.5\"\0tail", 10));
    EXPECT_EQ(WaitForText(pipe, "\"-set\" \"MusicVolume\" \"0.5\""), "\"-set\" \"MusicVolume\" \"0.5\"");
}

TEST_F(NamedPipeTest, MessageOfExactlyMaxSizeIsKept) {
    NamedPipe pipe;
    const std::string exact(NamedPipe::kMaxMessage, 'a');
    Send(pipe.GetPath(), std::string(NamedPipe::kMaxMessage + 1, 'b'));
    Send(pipe.GetPath(), exact);
    EXPECT_EQ(WaitForText(pipe, exact), exact);
}

TEST_F(NamedPipeTest, OneMessagePerConnectionAndSilentClientsDoNotStopServer) {
    NamedPipe pipe;
    // Connects and leaves without writing.
    close(Connect(pipe.GetPath()));
    // Writes two messages over one connection: only the first counts.
    const int fd = Connect(pipe.GetPath());
    ASSERT_GE(fd, 0);
    send(fd, "first", 5, 0);
    send(fd, "second", 6, 0);
    close(fd);
    Send(pipe.GetPath(), "third");
    EXPECT_EQ(WaitForText(pipe, "first third"), "first third");
}

TEST_F(NamedPipeTest, StoppingWhileClientHoldsConnectionReturns) {
    const auto start = std::chrono::steady_clock::now();
    int fd;
    {
        NamedPipe pipe;
        fd = Connect(pipe.GetPath());
        ASSERT_GE(fd, 0);
        std::this_thread::sleep_for(20ms);
    }
    close(fd);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 900ms);
}

TEST_F(NamedPipeTest, DispatchPendingFeedsCommandLine) {
    std::vector<std::vector<std::string>> calls;
    CommandLine::RegisterOption({"probe", 2, [&](const std::vector<std::string>& a) { calls.push_back(a); }});
    {
        NamedPipe pipe;
        Send(pipe.GetPath(), "\"-probe\" \"A.B\" \"two words\"");
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (calls.empty() && std::chrono::steady_clock::now() < end) {
            pipe.DispatchPending();
            std::this_thread::sleep_for(1ms);
        }
    }
    CommandLine::UnregisterOption("probe");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"A.B", "two words"}));
}


TEST_F(NamedPipeTest, StaleSocketIsReplacedButLiveOneKept) {
    const std::string path = NamedPipe::PathFor(NamedPipe::kDefaultName);
    // A socket file nobody serves, as a crashed run leaves it.
    {
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        close(fd);
    }
    NamedPipe first;
    ASSERT_TRUE(first.IsServing());
    {
        NamedPipe second;
        EXPECT_FALSE(second.IsServing());
    }
    Send(first.GetPath(), "still here");
    EXPECT_EQ(WaitForText(first, "still here"), "still here");
}

} // namespace
} // namespace qrn
