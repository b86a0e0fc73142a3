// An archive mounts whole or not at all: running out of memory at any allocation of the mount
// leaves the file table as it was. The whole program fails allocations on request, so it is a
// program of its own.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "Framework/Code/Common/Services/Files/FileDirectory.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "tests/Framework/Engine/Files/FilesTestSupport.h"
#include "tests/Support/AllocationCounter.h"

namespace qrn {
namespace {

// What the table shows: every path reached from the root with where its bytes are, and the
// records of the folders only the archive brings.
std::vector<std::string> Snapshot()
{
    const FileDirectory& directory = FileHandler::GetFileDirectory();
    std::vector<std::string> paths;
    FileHandler::ListMatching("*", true, paths, "");
    std::vector<std::string> out;
    for (const std::string& path : paths) {
        const ContentEntry* entry = directory.Find(path);
        out.push_back(path + " disk=" + (entry != nullptr ? entry->diskPath : "<none>") +
                      " member=" + (entry != nullptr && entry->member.archive != nullptr ? entry->member.name : "-"));
    }
    for (const char* folder : {"Data/a", "Data/a/b", "Data/c"})
        out.push_back(std::string(folder) + (directory.FindDirRecord(folder) != nullptr ? " listed" : " unknown"));
    out.push_back("entries=" + std::to_string(directory.size()));
    return out;
}

void RegisterLooseFiles()
{
    FileHandler::Shutdown();
    FileHandler::RegisterLooseFile("/disk/Data/shared.txt", "Data/shared.txt", false, 0);
    FileHandler::RegisterLooseFile("/disk/Other/x.txt", "Other/x.txt", false, 0);
}

TEST(ArchiveMountAllocationTest, RunningOutOfMemoryAnywhereMountsNothing)
{
    // New folders at several depths, a folder record, a member over a loose file and a member
    // named twice.
    const std::string archive = testing::StoredZip({{"a/b/deep.txt", "1"},
                                                    {"a/", ""},
                                                    {"a/top.txt", "2"},
                                                    {"shared.txt", "3"},
                                                    {"c/x.txt", "4"},
                                                    {"a/top.txt", "5"}});
    RegisterLooseFiles();
    const std::vector<std::string> before = Snapshot();
    long failures = 0;
    for (long index = 0;; ++index) {
        ASSERT_LT(index, 100000);
        RegisterLooseFiles();
        const std::shared_ptr<ZipFileSource> source = testing::MemorySource("a.impak", archive);
        bool mounted = false;
        bool reached = true;
        try {
            reached = test::FailingAllocation(index, [&] { mounted = FileHandler::MountArchive("Data/", source); });
        } catch (const std::bad_alloc&) {
            mounted = false;
        }
        if (!reached) {
            // Every allocation of the mount has failed once; this run had none fail.
            ASSERT_TRUE(mounted);
            break;
        }
        ++failures;
        if (mounted)
            continue;
        EXPECT_EQ(Snapshot(), before) << "allocation " << index;
    }
    EXPECT_GT(failures, 10);

    const std::vector<std::string> after = Snapshot();
    const std::vector<std::string> expected = {
        "Data/shared.txt disk=/disk/Data/shared.txt member=shared.txt",
        "Data/a/b/deep.txt disk= member=a/b/deep.txt",
        "Data/a/top.txt disk= member=a/top.txt",
        "Data/c/x.txt disk= member=c/x.txt",
        "Other/x.txt disk=/disk/Other/x.txt member=-",
        "Data/a listed",
        "Data/a/b listed",
        "Data/c listed",
        "entries=5",
    };
    EXPECT_EQ(after, expected);
    FileHandler::Shutdown();
}

} // namespace
} // namespace qrn
