// Archives met by the bundle scan: a refused or failing one is dropped alone
// with a log line naming it; member names of any depth list without recursion.
#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdint>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "Framework/Code/Common/Services/Files/FileDirectory.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/Files/ZipFileSource.h"
#include "tests/Framework/Engine/Files/FilesTestSupport.h"
#include "tests/Framework/Engine/LogCapture.h"

namespace qrn {
namespace {

using qrn::testing::Append16;
using qrn::testing::Append32;
using qrn::testing::LogCapture;
using qrn::testing::MemorySource;
using qrn::testing::ScopedDataHome;
using qrn::testing::StoredZip;
using qrn::testing::TempFolder;
using qrn::testing::WriteBytes;

// An end record alone at the end of a file of zeros, its directory "at" offset 0.
std::string ForgedArchive(std::size_t size)
{
    // The record appended below takes 4+4+2+2+4+4+2 = 22 bytes, so the result is exactly "size"
    // long. A size under 22 would wrap around in this unsigned subtraction.
    std::string bytes(size - 22, '\0');
    Append32(bytes, 0x06054B50);
    Append32(bytes, 0);
    // Claims one entry, both for this disk and in total.
    Append16(bytes, 1);
    Append16(bytes, 1);
    // 46 bytes is the fixed part of one directory entry, so the claimed size fits the claimed
    // count; only the zeros at offset 0 give the forgery away.
    Append32(bytes, 46);
    Append32(bytes, 0);
    // A comment length of zero makes the record end exactly at the end of the file.
    Append16(bytes, 0);
    return bytes;
}

// A source that fails the way a machine can: out of memory, or a read error.
class FailingSource final : public ZipFileSource
{
public:
    FailingSource(std::string name, std::function<void()> failure) : failure_(std::move(failure))
    {
        // name_ belongs to the base class, so it can't be set in the initializer list.
        name_ = std::move(name);
    }
    bool Open() override
    {
        // Opening succeeds with a plausible size of 1 MiB, so the failure strikes only once the
        // archive is read.
        size_ = 1 << 20;
        return true;
    }
    bool ReadAt(std::uint64_t, void*, std::size_t) override
    {
        failure_();
        // Reached only if the callback returns; the ones used here throw.
        return false;
    }

private:
    std::function<void()> failure_;
};

bool Mentions(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

class ArchiveScanTest : public ::testing::Test
{
protected:
    // The file table is static and shared by the whole process, so it is emptied on both sides of
    // each test.
    void SetUp() override { FileHandler::Shutdown(); }
    void TearDown() override { FileHandler::Shutdown(); }

    FileDirectory& Directory() { return FileHandler::GetFileDirectory(); }
    LogCapture log_;
};

TEST_F(ArchiveScanTest, FailingArchivesAreDroppedAloneWithALogLine)
{
    // Each path stands for one way to fail: during a read, while the source is being created, or
    // by content that is no archive. Other paths get a valid archive with one member.
    const FileHandler::ZipFileSourceCreator creator = [](const std::string& path,
                                                         int) -> std::shared_ptr<ZipFileSource> {
        if (path == "a/no_memory.impak") {
            return std::make_shared<FailingSource>("/disk/a/no_memory.impak", [] { throw std::bad_alloc(); });
        }
        if (path == "a/read_error.impak") {
            return std::make_shared<FailingSource>("/disk/a/read_error.impak",
                                                   [] { throw std::runtime_error("device gone"); });
        }
        // Thrown before any source exists, so the log can name only the entry path, without the
        // "/disk/" prefix the others carry.
        if (path == "a/cannot_open.impak")
            throw std::bad_alloc();
        if (path == "a/garbage.impak")
            return MemorySource("/disk/a/garbage.impak", std::string(100, 'x'));
        return MemorySource("/disk/" + path, StoredZip({{"member.txt", "member"}}));
    };
    // The good archive and the loose file come after the failing ones, so a scan that gave up at
    // the first failure would lose them.
    ASSERT_NO_THROW(FileHandler::AddEntries(creator, 0,
                                            {"a/no_memory.impak", "a/read_error.impak", "a/cannot_open.impak",
                                             "a/garbage.impak", "b/good.impak", "loose.txt"},
                                            [](const std::string& path) { return "/disk/" + path; }));
    EXPECT_NE(Directory().Find("loose.txt"), nullptr);
    // Members appear in the folder of their archive: "member.txt" in "b/good.impak" becomes
    // "b/member.txt".
    const ContentEntry* member = Directory().Find("b/member.txt");
    ASSERT_NE(member, nullptr);
    EXPECT_NE(member->member.archive, nullptr);
    EXPECT_EQ(Directory().Find("a/member.txt"), nullptr);

    const std::vector<std::string> lines = log_.Lines();
    const struct
    {
        const char* name;
        const char* reason;
    } dropped[] = {
        {"/disk/a/no_memory.impak", "std::bad_alloc"},
        {"/disk/a/read_error.impak", "device gone"},
        {"a/cannot_open.impak", "std::bad_alloc"},
        {"/disk/a/garbage.impak", "its directory cannot be read"},
    };
    for (const auto& d : dropped) {
        bool found = false;
        for (const std::string& line : lines) {
            // Name and reason must stand in the same line; finding them in two different lines
            // would not tie the reason to its archive.
            found = found || (line.rfind("Files: Archive dropped", 0) == 0 && line.find(d.name) != std::string::npos &&
                              line.find(d.reason) != std::string::npos);
        }
        EXPECT_TRUE(found) << d.name << " " << d.reason << ", lines: " << ::testing::PrintToString(lines);
    }
    EXPECT_FALSE(Mentions(lines, "good.impak"));
}

TEST_F(ArchiveScanTest, ForgedArchivesInTheBundleAndADownloadAreLoggedAndSkipped)
{
    TempFolder temp;
    // Declared after temp, so it is destroyed before the folder it points into.
    ScopedDataHome dataHome(temp / "data");
    // Below and above the size up to which bundle archives are held in memory;
    // the one in the downloadable-content folder is read from disk.
    WriteBytes(temp / "Bundle/Data/forged_small.impak", ForgedArchive(4096));
    WriteBytes(temp / "Bundle/Data/forged_large.impak", ForgedArchive(9 << 20));
    WriteBytes(temp / "Bundle/Data/good.impak", StoredZip({{"inside.txt", "inside"}}));
    WriteBytes(temp / "Bundle/Data/loose.txt", "loose");
    WriteBytes(temp / "DLC/extra/Data/forged.impak", ForgedArchive(1 << 20));
    WriteBytes(temp / "DLC/extra/Data/extra.txt", "extra");
    ASSERT_NO_THROW(FileHandler::Initialize(temp / "Bundle"));

    // One file for each way in: loose in the bundle, inside a bundle archive, and loose beside a
    // forged archive in the download.
    for (const char* path : {"Data/loose.txt", "Data/inside.txt", "Data/extra.txt"}) {
        EXPECT_NE(Directory().Find(path), nullptr) << path;
    }
    const std::vector<std::string> lines = log_.Lines();
    for (const char* name :
         {"Bundle/Data/forged_small.impak", "Bundle/Data/forged_large.impak", "DLC/extra/Data/forged.impak"}) {
        // Only the tail of the path is compared, because the temporary folder in front of it is
        // not fixed.
        EXPECT_TRUE(Mentions(lines, name)) << name << ", lines: " << ::testing::PrintToString(lines);
    }
    EXPECT_FALSE(Mentions(lines, "good.impak"));
}

// Runs the body on a thread whose stack is far smaller than a recursion per
// folder level would need.
void RunOnSmallStack(const std::function<void()>& body)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // 256 KiB over 32000 folder levels leaves about 8 bytes a level, too little for even one stack
    // frame each.
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    // pthread_create takes a plain function pointer, which a lambda without captures converts to.
    // The body therefore travels through the void pointer, and its const is restored before the
    // call.
    auto entry = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, entry, const_cast<std::function<void()>*>(&body)), 0);
    // The thread uses the caller's body by address, so it must finish before this function
    // returns.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST_F(ArchiveScanTest, MembersThirtyTwoThousandFoldersDeepStillList)
{
    std::string deep;
    for (int i = 0; i < 32000; ++i)
        deep += "a/";
    // 32000 times two characters plus 5 gives a name of 64005 bytes, still within the 65535 that a
    // zip name length can hold.
    const std::string member = deep + "f.txt";
    ASSERT_TRUE(FileHandler::MountArchive(
        "Data/", MemorySource("deep.impak", StoredZip({{"a/first.txt", "1"}, {member, "deep"}, {"z.txt", "2"}}))));

    std::vector<std::string> all;
    std::vector<std::string> flat;
    // Only the listing runs on the small stack; the mount above ran on the test's own thread. The
    // folder is given once without and once with a trailing slash, and results start with "Data/"
    // either way.
    RunOnSmallStack([&] {
        FileHandler::ListMatching("*.txt", true, all, "Data");
        FileHandler::ListMatching("*.txt", false, flat, "Data/");
    });
    // Depth first: a subfolder's files stand where its entry stands.
    EXPECT_EQ(all, (std::vector<std::string>{"Data/a/first.txt", "Data/" + member, "Data/z.txt"}));
    // Without descending, only "z.txt" matches, since the other two members lie under "Data/a".
    EXPECT_EQ(flat, (std::vector<std::string>{"Data/z.txt"}));
}

} // namespace
} // namespace qrn
