/*
 * Runs NamedPipe against real clients on a Unix socket of the SOCK_SEQPACKET type, in a temporary
 * runtime folder. A pipe starts serving when constructed and stops when destroyed, so the tests
 * use scopes to end it. In between it collects messages in the background into one pending text,
 * joined by spaces, which a test takes with TakeText or passes on to CommandLine with
 * DispatchPending. The later tests push it to its limits: a stale or busy socket, no free
 * descriptors, and more text than may wait.
 */
#include "Framework/Code/Common/Services/NamedPipe.h"
#include "Framework/Code/Common/Services/CommandLine.h"

#include "ServicesTestSupport.h"
#include "tests/Framework/Engine/LogCapture.h"
#include "tests/Support/PipeClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace qrn {
namespace {

using namespace std::chrono_literals;

void Send(const std::string& path, const std::string& message)
{
    // A failed ASSERT leaves only this helper: the test is marked as failed but its caller carries
    // on.
    ASSERT_TRUE(test::SendToPipe(path, message));
}

// Collects text until it holds the expected number of joined messages' worth.
std::string WaitForText(NamedPipe& pipe, const std::string& expected)
{
    std::string text;
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (text.size() < expected.size() && std::chrono::steady_clock::now() < end) {
        // TakeText empties the pending text, so messages may come in several parts. Joining the
        // parts with one space, as the pipe does itself, gives "first third" whether both arrive
        // in one poll or in two.
        std::string part = pipe.TakeText();
        if (!part.empty())
            text += (text.empty() ? "" : " ") + part;
        std::this_thread::sleep_for(1ms);
    }
    return text;
}

// Gives a test its own runtime folder, so the default socket name does not meet that of a running
// program.
class NamedPipeTest : public ::testing::Test
{
protected:
    TempEnvironment env;
};

TEST_F(NamedPipeTest, SocketLivesInRuntimeFolderWithOwnerOnlyMode)
{
    std::string path;
    {
        NamedPipe pipe;
        path = pipe.GetPath();
        ASSERT_TRUE(pipe.IsServing());
        EXPECT_EQ(path, env.RuntimeDir() + "/qrn_leveleditor_pipe");
        struct stat info
        {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode));
        // The lower nine bits are the permissions: read and write for the owner, nothing for group
        // and others.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    struct stat info
    {};
    EXPECT_NE(stat(path.c_str(), &info), 0); // removed when the pipe stops
}

TEST_F(NamedPipeTest, MessagesAreJoinedAndOverlongOnesDropped)
{
    NamedPipe pipe;
    ASSERT_TRUE(pipe.IsServing());
    Send(pipe.GetPath(), "\"-set\" \"MusicVolume\"");
    Send(pipe.GetPath(), std::string(2000, 'x'));
    // The length 10 carries the bytes behind the zero along: five for the quoted number, the zero,
    // four for "tail". The text is cut at the zero byte, so "tail" must not show up.
    Send(pipe.GetPath(), std::string("\"0.5\"\0tail", 10));
    // The 2000 letters in the middle leave no trace, not even an extra space.
    EXPECT_EQ(WaitForText(pipe, "\"-set\" \"MusicVolume\" \"0.5\""), "\"-set\" \"MusicVolume\" \"0.5\"");
}

TEST_F(NamedPipeTest, MessageOfExactlyMaxSizeIsKept)
{
    NamedPipe pipe;
    const std::string exact(NamedPipe::kMaxMessage, 'a');
    // Sent first, so that if the longer message were cut to size instead of dropped, its letters
    // would stand in front of the exact one.
    Send(pipe.GetPath(), std::string(NamedPipe::kMaxMessage + 1, 'b'));
    Send(pipe.GetPath(), exact);
    EXPECT_EQ(WaitForText(pipe, exact), exact);
}

TEST_F(NamedPipeTest, OneMessagePerConnectionAndSilentClientsDoNotStopServer)
{
    NamedPipe pipe;
    // Connects and leaves without writing.
    close(test::ConnectToPipe(pipe.GetPath()));
    // Writes two messages over one connection: only the first counts.
    const int fd = test::ConnectToPipe(pipe.GetPath());
    ASSERT_GE(fd, 0);
    // The socket type keeps the two sends apart as separate messages, so the server can take the
    // first without bytes of the second.
    send(fd, "first", 5, 0);
    send(fd, "second", 6, 0);
    close(fd);
    Send(pipe.GetPath(), "third");
    EXPECT_EQ(WaitForText(pipe, "first third"), "first third");
}

TEST_F(NamedPipeTest, StoppingWhileClientHoldsConnectionReturns)
{
    const auto start = std::chrono::steady_clock::now();
    int fd;
    {
        NamedPipe pipe;
        // The client's descriptor is declared outside the block and stays open until the pipe is
        // gone: the server has to stop with a silent connection on its hands.
        fd = test::ConnectToPipe(pipe.GetPath());
        ASSERT_GE(fd, 0);
        // Gives the server time to accept and start waiting for the message, which is the state in
        // which stopping could hang.
        std::this_thread::sleep_for(20ms);
    }
    close(fd);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 900ms);
}

TEST_F(NamedPipeTest, DispatchPendingFeedsCommandLine)
{
    std::vector<std::vector<std::string>> calls;
    // The option takes two arguments, and its callback writes to the local "calls".
    CommandLine::RegisterOption({"probe", 2, [&](const std::vector<std::string>& a) { calls.push_back(a); }});
    {
        NamedPipe pipe;
        Send(pipe.GetPath(), "\"-probe\" \"A.B\" \"two words\"");
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (calls.empty() && std::chrono::steady_clock::now() < end) {
            // Runs the option's callback on the calling thread, so "calls" needs no lock in this
            // loop.
            pipe.DispatchPending();
            std::this_thread::sleep_for(1ms);
        }
    }
    // The registration would outlive "calls", which the callback refers to, so it is removed
    // before any check that could leave the test early.
    CommandLine::UnregisterOption("probe");
    ASSERT_EQ(calls.size(), 1u);
    // The quotes hold "two words" together as one argument.
    EXPECT_EQ(calls[0], (std::vector<std::string>{"A.B", "two words"}));
}

TEST_F(NamedPipeTest, StaleSocketIsReplacedButLiveOneKept)
{
    const std::string path = NamedPipe::PathFor(NamedPipe::kDefaultName);
    // A socket file nobody serves, as a crashed run leaves it.
    {
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        // The socket was bound but never listened on. Closing it leaves the file in place, and
        // connecting to it is refused, which is how a dead server can be told from a live one.
        close(fd);
    }
    NamedPipe first;
    ASSERT_TRUE(first.IsServing());
    {
        NamedPipe second;
        // The second pipe finds the first one answering and gives way. Its destruction must not
        // remove the file either, or the client below could no longer connect.
        EXPECT_FALSE(second.IsServing());
    }
    Send(first.GetPath(), "still here");
    EXPECT_EQ(WaitForText(first, "still here"), "still here");
}

sockaddr_un AddressOf(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Bounded by the size of sun_path and always ended with a zero.
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    return address;
}

TEST_F(NamedPipeTest, ProbeOfAServerWithAFullBacklogDoesNotBlock)
{
    const std::string path = NamedPipe::PathFor(NamedPipe::kDefaultName);
    const sockaddr_un address = AddressOf(path);
    // Another program listens there but never accepts.
    const int server = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(server, 0), 0);
    std::vector<int> clients;
    // Non-blocking clients fill the queue of connections waiting for accept. Once it is full,
    // connect fails instead of waiting; a blocking connect would stop there, and that is what the
    // probe meets next.
    for (int i = 0; i < 64; ++i) {
        const int client = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK, 0);
        if (connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            close(client);
            break;
        }
        clients.push_back(client);
    }
    ASSERT_LT(clients.size(), 64u) << "the backlog never filled";

    // Built on another thread, so a probe that blocks shows up as a timeout and does not hang the
    // test.
    auto made = std::async(std::launch::async, [] {
        NamedPipe pipe;
        return pipe.IsServing();
    });
    const bool finished = made.wait_for(2s) == std::future_status::ready;
    // A blocked probe is let through, so the test can end either way.
    while (made.wait_for(10ms) != std::future_status::ready) {
        // Taking waiting connections makes room in the queue, which releases a stuck connect.
        // Without this, made.get() would wait forever.
        const int accepted = accept4(server, nullptr, nullptr, SOCK_NONBLOCK);
        if (accepted >= 0)
            clients.push_back(accepted);
    }
    EXPECT_TRUE(finished) << "the probe blocked on the full backlog";
    EXPECT_FALSE(made.get()) << "a live server's socket is left alone";
    struct stat info
    {};
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    for (int fd : clients)
        close(fd);
    close(server);
    // No NamedPipe owns this file, so the test removes it itself.
    unlink(path.c_str());
}

// CPU time of the whole process, user and system, in seconds.
double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Whole seconds plus microseconds scaled down: 250000 of user and 50000 of system time make
    // 0.3 s.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

TEST_F(NamedPipeTest, FailingAcceptBacksOffAndRecovers)
{
    NamedPipe pipe;
    ASSERT_TRUE(pipe.IsServing());
    const sockaddr_un address = AddressOf(pipe.GetPath());
    // Created before the limit is lowered, as no new descriptor can be had afterwards; connect and
    // send need none on the client's side.
    const int client = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    ASSERT_GE(client, 0);
    // No descriptor is free below the limit, so every accept fails with EMFILE
    // while the connection waits.
    const int lowestFree = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit lowered = saved;
    // open returned the lowest free number. If that is 9, a limit of 9 allows 0 to 8, which are
    // all taken; descriptors already open keep working.
    lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    // Until the limit is restored the results are only stored and checked later, because an early
    // return here would leave the whole process without descriptors.
    const int connected = connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    const ssize_t sent = connected == 0 ? send(client, "after the limit", 15, 0) : -1;
    const double before = ProcessCpuSeconds();
    std::this_thread::sleep_for(400ms);
    const double spent = ProcessCpuSeconds() - before;
    setrlimit(RLIMIT_NOFILE, &saved);
    close(client);

    ASSERT_EQ(connected, 0);
    ASSERT_EQ(sent, 15);
    // A server retrying without pause would use about 0.4 s of CPU time in the 400 ms.
    EXPECT_LT(spent, 0.1) << "the server spun on the failing accept";
    // The message outlived the closed client: it waits on the queued connection until accept works
    // again.
    EXPECT_EQ(WaitForText(pipe, "after the limit"), "after the limit");
}

TEST_F(NamedPipeTest, PendingTextStopsAt64KiBAndDropsTheRestWithALogLine)
{
    // Made before the pipe, so it is there for the first line the server logs and outlives the
    // server.
    testing::LogCapture log;
    NamedPipe pipe;
    ASSERT_TRUE(pipe.IsServing());
    // Messages of 1000 bytes: 65 of them, joined by spaces, fit in 64 KiB.
    std::string kept;
    for (int i = 0; i < 70; ++i) {
        // Neighbouring messages use different letters, so a lost or swapped one changes the text.
        const std::string message(1000, static_cast<char>('A' + i % 26));
        Send(pipe.GetPath(), message);
        // 65 messages and 64 spaces are 65064 bytes; one more would make 66065, above 65536. The
        // last five of the 70 are therefore dropped.
        if (i < 65)
            kept += (kept.empty() ? "" : " ") + message;
    }
    const std::string dropped =
        "LevelEditorPipe: Level-editor message dropped: more than 65536 bytes wait on " + pipe.GetPath();
    const auto end = std::chrono::steady_clock::now() + 5s;
    // Taking the text any earlier would make room, and some of the last messages would be
    // accepted. Five log lines mean that all 70 have been dealt with.
    while (log.Lines().size() < 5 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(log.Lines(), std::vector<std::string>(5, dropped));
    const std::string text = pipe.TakeText();
    EXPECT_EQ(text.size(), kept.size());
    // Compared as a bool, so a failure does not print two texts of 65064 bytes.
    EXPECT_TRUE(text == kept) << "the first 65 messages, in order";
    // Once taken, new text is accepted again.
    Send(pipe.GetPath(), "fresh");
    EXPECT_EQ(WaitForText(pipe, "fresh"), "fresh");
}

} // namespace
} // namespace qrn
