/*
 * Checks how files registered through FileHandler show up in its directory: as entries found by
 * content path and as folder records that list direct children. The tests register through static
 * functions and inspect the result through Directory(), so they share one process-wide state,
 * which the fixture shuts down around each test. The disk paths are made-up strings; what counts
 * is which name, flags and number end up in an entry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Framework/Code/Common/Services/Files/FileDirectory.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"

namespace qrn {
namespace {

class FileDirectoryTest : public ::testing::Test
{
protected:
    // The state is static and would outlive the fixture object. Shutting down first also covers
    // whatever ran earlier in the same process.
    void SetUp() override { FileHandler::Shutdown(); }
    void TearDown() override { FileHandler::Shutdown(); }

    FileDirectory& Directory() { return FileHandler::GetFileDirectory(); }
    std::vector<std::string> Record(std::string_view folder)
    {
        std::vector<std::string> out;
        const DirRecord* record = Directory().FindDirRecord(folder);
        if (record == nullptr)
            return {"<none>"};
        // Files and IsFolders are parallel arrays; the loop reads both with the same index.
        EXPECT_EQ(record->Files.size(), record->IsFolders.size());
        for (std::size_t i = 0; i < record->Files.size(); ++i) {
            out.push_back(std::string(record->Files[i]) + (record->IsFolders[i] ? " [dir]" : ""));
        }
        return out;
    }
};

TEST_F(FileDirectoryTest, FirstFileOfADeepFolderMakesEveryRecordOnce)
{
    // This one call has to create the records for "", "A", "A/B" and "A/B/C". The next two calls
    // land in existing folders and must not list those folders a second time in their parents.
    FileHandler::RegisterLooseFile("/d/A/B/C/f.txt", "A/B/C/f.txt", false, 0);
    FileHandler::RegisterLooseFile("/d/A/B/C/g.txt", "A/B/C/g.txt", false, 0);
    FileHandler::RegisterLooseFile("/d/A/B/h.txt", "A/B/h.txt", false, 0);
    EXPECT_EQ(Record(""), (std::vector<std::string>{"A [dir]"}));
    EXPECT_EQ(Record("A"), (std::vector<std::string>{"A/B [dir]"}));
    EXPECT_EQ(Record("A/B"), (std::vector<std::string>{"A/B/C [dir]", "A/B/h.txt"}));
    EXPECT_EQ(Record("A/B/"), Record("A/B"));
    EXPECT_EQ(Record("A/B/C"), (std::vector<std::string>{"A/B/C/f.txt", "A/B/C/g.txt"}));
    EXPECT_EQ(Record("A/B/C/f.txt"), (std::vector<std::string>{"<none>"}));
    EXPECT_EQ(Record("a"), (std::vector<std::string>{"<none>"}));
}

TEST_F(FileDirectoryTest, AddEntriesSortsOutPackedLooseAndArchives)
{
    std::vector<std::string> opened;
    const FileHandler::ZipFileSourceCreator creator = [&](const std::string& path, int number) {
        opened.push_back(path + "#" + std::to_string(number));
        return std::shared_ptr<ZipFileSource>(); // nothing to mount
    };
    // Names ending in lower-case ".impak" go to the creator and get no entry. A ".z" ending is cut
    // from the content path but kept in the disk path. Suffixes are case-sensitive, so "x.Z" and
    // "q.IMPAK" stay loose. Six names less two archives leave 4 entries.
    FileHandler::AddEntries(creator, 3, {"Data/p.impak", "Sounds/a.ogg.z", "x.Z", "top.impak", "plain.txt", "q.IMPAK"},
                            [](const std::string& path) { return "/disk/" + path; });
    EXPECT_EQ(opened, (std::vector<std::string>{"Data/p.impak#3", "top.impak#3"}));

    const ContentEntry* packed = Directory().Find("Sounds/a.ogg");
    ASSERT_NE(packed, nullptr);
    EXPECT_TRUE(packed->packed);
    EXPECT_EQ(packed->diskPath, "/disk/Sounds/a.ogg.z");
    EXPECT_EQ(packed->contentNumber, 3);
    EXPECT_EQ(Directory().Find("Sounds/a.ogg.z"), nullptr);
    for (const char* loose : {"x.Z", "plain.txt", "q.IMPAK"}) {
        const ContentEntry* entry = Directory().Find(loose);
        ASSERT_NE(entry, nullptr) << loose;
        EXPECT_FALSE(entry->packed) << loose;
    }
    EXPECT_EQ(Directory().Find("Data/p.impak"), nullptr);
    EXPECT_EQ(Directory().size(), 4u);
}

TEST_F(FileDirectoryTest, LaterRegistrationsUpdateTheirOwnKind)
{
    ZipEntry member;
    member.name = "x.png";
    member.uncompressedSize = 7;
    FileHandler::RegisterLooseFile("/bundle/x.png", "img/x.png", false, 0);
    FileHandler::RegisterArchiveMember(member, "img/x.png");
    // The pointer is read again after the next registration, so that call must update the entry in
    // place rather than replace it.
    const ContentEntry* entry = Directory().Find("img/x.png");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->diskPath, "/bundle/x.png");   // keeps its disk path
    EXPECT_EQ(entry->member.uncompressedSize, 7u); // and carries the member
    FileHandler::RegisterLooseFile("/dlc/x.png.z", "img/x.png", true, 2);
    EXPECT_EQ(entry->diskPath, "/dlc/x.png.z");
    EXPECT_TRUE(entry->packed);
    EXPECT_EQ(entry->contentNumber, 2);
    EXPECT_EQ(entry->member.uncompressedSize, 7u);
    EXPECT_EQ(Record("img"), (std::vector<std::string>{"img/x.png"})); // listed once
}

} // namespace
} // namespace qrn
