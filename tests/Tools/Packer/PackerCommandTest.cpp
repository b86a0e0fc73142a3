/*
 * Checks scrambling through the library, then runs the built packer program as a separate process
 * and reads its output with the engine's own code. The PackerCommand fixture finds the program,
 * runs it through the shell and returns its exit status, while files pass between the steps in a
 * temporary folder. Without the program those tests are skipped, and the DatScrambler test still
 * runs.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Scramble.h"
#include "Framework/Code/Common/Services/Files/ZipFile.h"
#include "Framework/Code/Common/Services/Files/ZipFileSource.h"
#include "Tools/Packer/Lib/DatScrambler.h"
#include "tests/Framework/Engine/Files/FilesTestSupport.h"

namespace qrn {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

const std::string kXml =
    "<AchievementDefinitions><Achievement><Name>First</Name></Achievement></AchievementDefinitions>";

// Takes the bytes by value because ScrambleFileBytes works in place. The same call scrambles and
// restores, so applying it to scrambled bytes under the right name gives the text back.
std::string Descrambled(std::string bytes, const std::string& name)
{
    ScrambleFileBytes(name, bytes.data(), bytes.size());
    return bytes;
}

// The third argument is the name the file will be loaded under, not the path it is written to. Its
// folder part has no effect: Definitions/achievements.dat and x/achievements.dat give the same
// key.
TEST(DatScrambler, ScramblesWithTheLoadersKeystream)
{
    testing::TempFolder temp;
    WriteBytes(temp / "achievements.xml", kXml);
    Packer::ScrambleDatFile(temp / "achievements.xml", temp / "out.dat", "Definitions/achievements.dat");
    const std::string scrambled = ReadBytes(temp / "out.dat");
    ASSERT_EQ(scrambled.size(), kXml.size());
    EXPECT_NE(scrambled, kXml);
    // Only the file name keys the stream.
    EXPECT_EQ(Descrambled(scrambled, "achievements.dat"), kXml);
    EXPECT_NE(Descrambled(scrambled, "other.dat"), kXml);
    // Scrambling again with the same name restores the text.
    Packer::ScrambleDatFile(temp / "out.dat", temp / "back.xml", "x/achievements.dat");
    EXPECT_EQ(ReadBytes(temp / "back.xml"), kXml);
    EXPECT_THROW(Packer::ScrambleDatFile(temp / "missing", temp / "o", "a.dat"), std::runtime_error);
}

class PackerCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The environment variable wins over the compile-time macro of the same name, so the tests
        // can be pointed at another build folder without compiling again.
        const char* binary = std::getenv("QRN_BINARY_DIR");
        packer_ = std::string(binary != nullptr ? binary : QRN_BINARY_DIR) + "/tools/packer";
        // A skip raised in SetUp also keeps the test body from running.
        if (!std::filesystem::exists(packer_))
            GTEST_SKIP() << "packer not built: " << packer_;
    }

    // std::system returns a wait status, not an exit code, so it has to be unpacked; -1 stands for
    // a shell that did not exit normally. Error output is dropped because some runs are meant to
    // fail.
    int Run(const std::string& arguments)
    {
        const int status = std::system((packer_ + " " + arguments + " 2>/dev/null").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Single quotes keep the shell from splitting or expanding the path, which must not contain a
    // single quote itself.
    std::string Quoted(const std::string& relative) const { return "'" + (temp_ / relative) + "'"; }

    std::string packer_;
    testing::TempFolder temp_;
};

TEST_F(PackerCommand, PacksZFiles)
{
    const std::string text(20000, 'z');
    WriteBytes(temp_ / "in.txt", text);
    ASSERT_EQ(Run("z " + Quoted("in.txt") + " " + Quoted("in.txt.z")), 0);
    const std::string packed = ReadBytes(temp_ / "in.txt.z");
    SharedBytes out;
    std::size_t size = 0;
    ASSERT_TRUE(InflateZFile(out, size, reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.get()), size), text);
}

// Members come out sorted by path, although b.txt is written first. The hidden file is left out,
// and the folder a gets no entry of its own, which leaves two.
TEST_F(PackerCommand, PacksFoldersAsArchives)
{
    WriteBytes(temp_ / "root/b.txt", std::string(500, 'b'));
    WriteBytes(temp_ / "root/a/x.txt", "x");
    WriteBytes(temp_ / "root/.hidden", "h");
    // The second pass writes over the archive of the first, so the packer has to replace an
    // existing output.
    for (const bool store : {false, true}) {
        ASSERT_EQ(Run("impak " + Quoted("p.impak") + " " + Quoted("root") + (store ? " --store" : "")), 0);
        auto zip = std::make_shared<ZipFile>();
        std::vector<ZipEntry> entries;
        ASSERT_TRUE(zip->ReadCentralDirectory(entries, std::make_shared<ZipFileSourceFopen>(temp_ / "p.impak")));
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].name, "a/x.txt");
        EXPECT_EQ(entries[1].name, "b.txt");
        EXPECT_EQ(entries[1].deflated, !store);
        SharedBytes out;
        ASSERT_TRUE(ZipFile::ReadEntry(entries[1], *zip, out));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.get()), entries[1].uncompressedSize),
                  std::string(500, 'b'));
    }
}

// Without a third argument the key is the name of the input file. Descrambling reads s.dat, whose
// name is not the key, so the original name has to be passed.
TEST_F(PackerCommand, ScramblesAndDescrambles)
{
    WriteBytes(temp_ / "achievements.dat", kXml);
    ASSERT_EQ(Run("scramble " + Quoted("achievements.dat") + " " + Quoted("s.dat")), 0);
    EXPECT_EQ(Descrambled(ReadBytes(temp_ / "s.dat"), "achievements.dat"), kXml);
    ASSERT_EQ(Run("descramble " + Quoted("s.dat") + " " + Quoted("d.xml") + " Definitions/achievements.dat"), 0);
    EXPECT_EQ(ReadBytes(temp_ / "d.xml"), kXml);
}

// Status 2 means the command line was wrong, such as an unknown option or a missing argument;
// status 1 means it was understood but the work failed.
TEST_F(PackerCommand, ReportsErrors)
{
    struct Case
    {
        std::string arguments;
        int status;
    };
    const std::vector<Case> cases = {
        {"", 2},
        {"unknown a b", 2},
        {"z onlyone", 2},
        {"impak out root --deflate", 2},
        {"z " + Quoted("missing") + " " + Quoted("o.z"), 1},
        {"impak " + Quoted("o.impak") + " " + Quoted("missing-folder"), 1},
        {"scramble " + Quoted("missing") + " " + Quoted("o.dat"), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.arguments), c.status) << c.arguments;
}

} // namespace
} // namespace qrn
