/*
 * Checks how loose files, packed ".z" files and archive members merge into one content listing,
 * and what reading through it returns. A test writes its sources below a temporary folder with
 * Put, calls Start to initialize the file handler over "Bundle", then reads by content path.
 * Folders under "DLC" beside the bundle join the same listing. The file handler is static state
 * shared by the tests, so the fixture shuts it down around each one. Sources have to be on disk
 * before Start.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Services/Files/FileDirectory.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Tools/Packer/Lib/ImpakWriter.h"
#include "Tools/Packer/Lib/ZFileWriter.h"
#include "tests/Framework/Engine/Files/FilesTestSupport.h"

namespace qrn {
namespace {

using testing::TempFolder;
using testing::WriteBytes;

// name -> content; a value starting with '!' is stored, otherwise deflated.
std::vector<std::uint8_t> Archive(const std::map<std::string, std::string>& members)
{
    // The map hands members over sorted by name, whatever order the test lists them in. The '!' is
    // a marker and is cut off before writing: "!small" is stored as "small". Empty content counts
    // as deflated.
    Packer::ImpakWriter writer;
    for (const auto& [name, content] : members) {
        const bool store = !content.empty() && content[0] == '!';
        const std::string data = store ? content.substr(1) : content;
        writer.AddMember(name, reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), !store);
    }
    return writer.Finish();
}

// The bytes of a ".z" file, which holds one packed file and is listed under its name without that
// suffix.
std::vector<std::uint8_t> Packed(const std::string& text)
{
    return Packer::PackZFile(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The shutdown in SetUp covers a handler left running by an earlier test; the one in TearDown runs
// before the temporary folder is removed.
class BundleArchives : public ::testing::Test
{
protected:
    void SetUp() override { FileHandler::Shutdown(); }
    void TearDown() override { FileHandler::Shutdown(); }

    void Put(const std::string& relative, const std::string& text) { WriteBytes(temp_ / relative, text); }
    void Put(const std::string& relative, const std::vector<std::uint8_t>& bytes)
    {
        WriteBytes(temp_ / relative, bytes);
    }
    void Start()
    {
        // Makes sure the content root exists even when a test has put nothing into it.
        std::filesystem::create_directories(temp_ / "Bundle");
        FileHandler::Initialize(temp_ / "Bundle");
    }
    // Turns the outcome into text that can be compared: a size of 0 becomes "<empty>" when the
    // path is listed and "<unknown>" when it is not. A listed file that fails to read also gives
    // "<empty>", so tests of failures call ReadFile themselves.
    std::string Read(const std::string& path)
    {
        SharedBytes bytes;
        const std::size_t size = FileHandler::ReadFile(path, bytes, FileHandler::ContentRoot, false);
        if (size == 0)
            return FileHandler::FileExists(FileHandler::ContentRoot, path) ? "<empty>" : "<unknown>";
        return std::string(reinterpret_cast<const char*>(bytes.get()), size);
    }
    // The number of the content folder an entry belongs to, 0 for the bundle; -1 when the path is
    // not listed.
    int ContentNumber(const std::string& path)
    {
        const ContentEntry* entry = FileHandler::GetFileDirectory().Find(path);
        return entry == nullptr ? -1 : entry->contentNumber;
    }

    TempFolder temp_;
    // Declared after temp_ because its path is built from it; it is also destroyed first.
    testing::ScopedDataHome dataHome_{temp_ / "data"};
};

// Each source holds a text naming where it came from, so a failed case shows which one won. Among
// files on disk the DLC folder replaces the bundle; an archive member gives way to a file on disk,
// even when the member comes from a DLC. So dlc_loose.png reads "dlc one loose", while
// dlc_member.png stays "bundle loose".
TEST_F(BundleArchives, SourcesOfOneNameWinInTheirOrder)
{
    Put("Bundle/Data/pack.impak", Archive({{"img/both.png", "member"},
                                           {"img/only_member.png", "!member stored"},
                                           {"img/over_z.png", "member"},
                                           {"img/dlc_loose.png", "bundle member"},
                                           {"img/two_archives.png", "first archive"}}));
    Put("Bundle/Data/second.impak", Archive({{"img/two_archives.png", "second archive"}}));
    Put("Bundle/Data/img/both.png", "loose");
    Put("Bundle/Data/img/over_z.png.z", Packed("packed"));
    Put("Bundle/Data/img/same.txt", "loose same");
    Put("Bundle/Data/img/same.txt.z", Packed("packed same")); // lists after its loose twin
    Put("Bundle/Data/img/dlc_loose.png", "bundle loose");
    Put("Bundle/Data/img/dlc_member.png", "bundle loose");
    Put("Bundle/Data/img/dlc_z.png", "bundle loose");
    Put("DLC/one/Data/img/dlc_loose.png", "dlc one loose");
    Put("DLC/one/Data/pack.impak", Archive({{"img/dlc_member.png", "dlc member"}, {"img/dlc_only.png", "dlc only"}}));
    Put("DLC/two/Data/img/dlc_z.png.z", Packed("dlc two packed"));
    Start();

    struct Case
    {
        const char* path;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"Data/img/both.png", "loose"}, // a loose file beats a member
        {"Data/img/only_member.png", "member stored"},
        {"Data/img/over_z.png", "packed"}, // so does a ".z" file
        {"Data/img/same.txt", "packed same"},
        {"Data/img/two_archives.png", "second archive"}, // later archive of the listing
        {"Data/img/dlc_loose.png", "dlc one loose"},     // content folders beat the bundle
        {"Data/img/dlc_member.png", "bundle loose"},     // ...but their members not a loose file
        {"Data/img/dlc_only.png", "dlc only"},
        {"Data/img/dlc_z.png", "dlc two packed"},
        {"Data/pack.impak", "<unknown>"},
        {"Data/img/over_z.png.z", "<unknown>"},
        {"img/both.png", "<unknown>"}, // members live below their archive's folder
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.path), c.expected) << c.path;

    EXPECT_EQ(ContentNumber("Data/img/dlc_loose.png"), 1);
    EXPECT_EQ(ContentNumber("Data/img/dlc_z.png"), 2);
    EXPECT_EQ(ContentNumber("Data/img/dlc_only.png"), 0); // members keep the entry's number
    EXPECT_EQ(ContentNumber("Data/img/both.png"), 0);
}

// A folder record in an archive must not turn into a file, with or without the trailing slash. The
// pattern reaches into subfolders and covers loose files and members alike, so y.txt is the one
// left out.
TEST_F(BundleArchives, MembersAreListedBelowTheirArchiveFolder)
{
    Packer::ImpakWriter writer;
    writer.AddFolder("img");
    const std::string x = "x";
    writer.AddMember("img/x.png", reinterpret_cast<const std::uint8_t*>(x.data()), 1, true);
    writer.AddMember("img/y.txt", reinterpret_cast<const std::uint8_t*>(x.data()), 1, false);
    Put("Bundle/Data/pack.impak", writer.Finish());
    Put("Bundle/Data/a.png", "a");
    Start();
    std::vector<std::string> out;
    EXPECT_EQ(FileHandler::ListFiles(FileHandler::ContentRoot, out, "Data", "*.png", 0), 2u);
    EXPECT_EQ(out, (std::vector<std::string>{"Data/a.png", "Data/img/x.png"}));
    EXPECT_FALSE(FileHandler::FileExists(FileHandler::ContentRoot, "Data/img"));
    EXPECT_FALSE(FileHandler::FileExists(FileHandler::ContentRoot, "Data/img/"));
}

TEST_F(BundleArchives, RefusedArchiveIsDroppedAndItsNeighboursStay)
{
    std::vector<std::uint8_t> broken = Archive({{"m.txt", "member"}});
    // Counted from the end, as a ZIP end record without a comment takes 22 bytes and keeps the
    // directory offset 16 bytes in.
    broken[broken.size() - 22 + 16] ^= 0x40; // directory offset past the end
    Put("Bundle/Data/broken.impak", broken);
    Put("Bundle/Data/next.txt", "neighbour");
    Put("Bundle/Data/later.impak", Archive({{"ok.txt", "fine"}}));
    Put("Bundle/Data/zero.impak", "");
    Start();
    EXPECT_EQ(Read("Data/m.txt"), "<unknown>");
    EXPECT_EQ(Read("Data/next.txt"), "neighbour");
    EXPECT_EQ(Read("Data/ok.txt"), "fine");
}

// Member names are joined to the archive's folder as text and ".." is not resolved, so
// "../escape.txt" is found as "Data/../escape.txt" and cannot replace the loose "escape.txt". A
// leading slash adds no second one: "/abs.txt" becomes "Data/abs.txt".
TEST_F(BundleArchives, MemberNamesNeverReachOutsideTheContent)
{
    Put("Bundle/Data/evil.impak",
        Archive({{"../escape.txt", "up"}, {"/abs.txt", "abs"}, {"../../../../tmp/x", "far"}}));
    Put("Bundle/escape.txt", "the real one");
    Start();
    EXPECT_EQ(Read("Data/../escape.txt"), "up");
    EXPECT_EQ(Read("Data/abs.txt"), "abs");
    EXPECT_EQ(Read("escape.txt"), "the real one");
    EXPECT_EQ(Read("/abs.txt"), "<unknown>");
    // Nothing was extracted anywhere.
    std::vector<std::string> onDisk;
    for (const auto& item : std::filesystem::recursive_directory_iterator(temp_.path())) {
        if (item.is_regular_file())
            onDisk.push_back(std::filesystem::relative(item.path(), temp_.path()).string());
    }
    // Directory iteration has no fixed order, so the list is sorted before comparing.
    std::sort(onDisk.begin(), onDisk.end());
    EXPECT_EQ(onDisk, (std::vector<std::string>{"Bundle/Data/evil.impak", "Bundle/escape.txt"}));
}

TEST_F(BundleArchives, LargeBundleArchivesAreReadFromTheirFile)
{
    // Over the in-memory limit: read on demand from the file.
    std::string big(9 * 1024 * 1024, 's');
    // Breaks up the run of 's' so that data read from a wrong offset shows: index 0 gets 'a',
    // index 4099 gets 'r' (4099 % 26 = 17). The content is stored below because it would deflate
    // to far less than the limit.
    for (std::size_t i = 0; i < big.size(); i += 4099)
        big[i] = static_cast<char>('a' + i % 26);
    Put("Bundle/big.impak", Archive({{"big.bin", "!" + big}, {"small.txt", "small"}}));
    Start();
    EXPECT_EQ(Read("big.bin"), big);
    EXPECT_EQ(Read("small.txt"), "small");
}

// The archive's directory stays intact, so the member is listed and the damage shows when it is
// read. The stream starts after the 30-byte local header and the 5 letters of "m.txt".
TEST_F(BundleArchives, DamagedMemberReadsAsNothing)
{
    std::vector<std::uint8_t> archive = Archive({{"m.txt", std::string(2000, 'm')}});
    archive[30 + 5] = 0xFF; // first byte of the deflate stream: a reserved block type
    Put("Bundle/a.impak", archive);
    Start();
    ASSERT_TRUE(FileHandler::FileExists(FileHandler::ContentRoot, "m.txt"));
    SharedBytes bytes;
    EXPECT_EQ(FileHandler::ReadFile("m.txt", bytes, FileHandler::ContentRoot, true), 0u);
    EXPECT_EQ(bytes, nullptr);
}

// Four threads read 32 files ten times each. The endings "z", "m" and "d" make the text of each
// kind of source differ, so a mix-up between them counts as wrong.
TEST_F(BundleArchives, ThreadsReadTheScannedContentTogether)
{
    std::map<std::string, std::string> expected;
    std::map<std::string, std::string> members;
    std::map<std::string, std::string> dlcMembers;
    for (int i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i);
        const std::string text = std::string(1000 + i * 333, static_cast<char>('a' + i));
        Put("Bundle/loose" + n + ".txt", text);
        Put("Bundle/packed" + n + ".txt.z", Packed(text + "z"));
        // Odd members are stored and even ones deflated, so both ways of reading run side by side.
        members["m" + n + ".txt"] = (i % 2 ? "!" : "") + text + "m";
        dlcMembers["d" + n + ".txt"] = text + "d";
        expected["loose" + n + ".txt"] = text;
        expected["packed" + n + ".txt"] = text + "z";
        expected["m" + n + ".txt"] = text + "m";
        expected["d" + n + ".txt"] = text + "d";
    }
    Put("Bundle/a.impak", Archive(members));   // held in memory
    Put("DLC/x/d.impak", Archive(dlcMembers)); // read from its file
    Start();
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while threads run. Each thread counts
        // in its own slot of wrong, so no lock is needed.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round) {
                for (const auto& [path, text] : expected) {
                    SharedBytes bytes;
                    const std::size_t size = FileHandler::ReadFile(path, bytes, FileHandler::ContentRoot, false);
                    if (std::string(reinterpret_cast<const char*>(bytes.get()), size) != text)
                        ++wrong[t];
                }
            }
        });
    }
    // The counts may be read once all threads have ended.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

} // namespace
} // namespace qrn
