/*
 * Exercises FileHandler against real folders: a content folder that is scanned once at Initialize,
 * downloadable content beside it, and a save folder below XDG_DATA_HOME. Content files have to be
 * in place before Start(), because content lookups go by what the scan found, while save files are
 * looked up on disk at the time of the call. FileHandler keeps its state in statics, so the
 * fixture shuts it down before and after each test. Reads report failure as size 0, or as an
 * AssertReleaseError when the last argument marks the file as required.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "tests/Framework/Engine/Files/FilesTestSupport.h"

namespace qrn {
namespace {

using qrn::testing::ReadBytes;
using qrn::testing::ScopedDataHome;
using qrn::testing::TempFolder;
using qrn::testing::WriteBytes;

// The size has to come along because a shared array does not know its own length, and the bytes
// carry no terminating zero.
std::string AsText(const SharedBytes& bytes, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(bytes.get()), size);
}

class FileHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override { FileHandler::Shutdown(); }
    void TearDown() override { FileHandler::Shutdown(); }

    std::string Bundle() const { return temp_ / "Bundle"; }
    // Initialize adds the last part itself; the tests set the part before it through dataHome_.
    std::string SaveFolder() const { return temp_ / "data/nested/Brevantine Tolva"; }
    void Put(const std::string& relative, const std::string& bytes) const { WriteBytes(temp_ / relative, bytes); }
    void Start() { FileHandler::Initialize(Bundle()); }

    std::string ReadContent(const std::string& path)
    {
        SharedBytes bytes;
        const std::size_t size = FileHandler::ReadFile(path, bytes, FileHandler::ContentRoot, false);
        return size == 0 ? std::string("<none>") : AsText(bytes, size);
    }

    // Has to be declared before dataHome_, whose initializer uses it. Destruction runs the other
    // way round: the environment variable is restored first, then the folder is removed.
    TempFolder temp_;
    ScopedDataHome dataHome_{temp_ / "data/nested"};
};

TEST_F(FileHandlerTest, InitializeMakesTheSaveFolderWithItsParents)
{
    std::filesystem::create_directories(Bundle());
    Start();
    EXPECT_TRUE(std::filesystem::is_directory(SaveFolder()));
    EXPECT_EQ(FileHandler::GetPath("settings.xml", FileHandler::SaveRoot), SaveFolder() + "/settings.xml");
    // A leading slash in the relative path does not lead to a double slash in the result. This
    // holds for building paths; a content lookup with a leading slash finds nothing, as
    // ReadsLooseFilesByTheirExactPath shows.
    EXPECT_EQ(FileHandler::GetPath("/Definitions/a.xml", FileHandler::ContentRoot), Bundle() + "/Definitions/a.xml");
}

TEST_F(FileHandlerTest, InitializeFailsWhenTheSaveFolderCannotBeMade)
{
    std::filesystem::create_directories(Bundle());
    // A regular file in place of the parent folder makes creation fail for any user, whereas
    // missing permissions would not stop root.
    Put("data/nested", "a file where the folder should be");
    try {
        Start();
        FAIL() << "no error";
    } catch (const AssertReleaseError& error) {
        EXPECT_EQ(std::string(error.what()), "Failed to find/create save data folder:\n\n" + SaveFolder());
    }
}

TEST_F(FileHandlerTest, ReadsLooseFilesByTheirExactPath)
{
    Put("Bundle/Definitions/actions.xml", "<Actions/>");
    Put("Bundle/top.txt", "top");
    Start();
    EXPECT_EQ(ReadContent("Definitions/actions.xml"), "<Actions/>");
    EXPECT_EQ(ReadContent("top.txt"), "top");
    // Lookups compare bytes: no case folding, no other separators, no "." parts.
    for (const char* variant : {"definitions/actions.xml", "Definitions\\actions.xml", "./Definitions/actions.xml",
                                "Definitions//actions.xml", "/Definitions/actions.xml", "Definitions"}) {
        // Forms such as "./" and "//" would reach the file if the path went to the disk, so their
        // failure shows that the lookup uses the scanned names. The last variant is a folder,
        // which does not count as a file.
        EXPECT_FALSE(FileHandler::FileExists(FileHandler::ContentRoot, variant)) << variant;
        EXPECT_EQ(ReadContent(variant), "<none>") << variant;
    }
}

TEST_F(FileHandlerTest, MissingContentFile)
{
    Put("Bundle/a.txt", "a");
    Start();
    // Starts with a buffer of its own, so that the test can tell if a failed read replaces or
    // clears the caller's pointer.
    SharedBytes bytes = std::make_shared<std::uint8_t[]>(3);
    const std::uint8_t* before = bytes.get();
    EXPECT_EQ(FileHandler::ReadFile("b.txt", bytes, FileHandler::ContentRoot, false), 0u);
    EXPECT_EQ(bytes.get(), before);
    try {
        // The same kind of miss throws once the file is required. The message carries the content
        // path, since no disk path is known for it.
        FileHandler::ReadFile("Sub/b.txt", bytes, FileHandler::ContentRoot, true);
        FAIL() << "no error";
    } catch (const AssertReleaseError& error) {
        EXPECT_STREQ(error.what(), "File missing in bundle: Sub/b.txt");
    }
    EXPECT_EQ(bytes.get(), before);
}

TEST_F(FileHandlerTest, ScannedFileDeletedFromDiskCannotBeOpened)
{
    Put("Bundle/gone.txt", "x");
    Start();
    // The directory still holds the entry, so the failure comes from opening the file and not from
    // the lookup. That is why the message differs from the one for an unknown file and names the
    // full disk path.
    std::filesystem::remove(Bundle() + "/gone.txt");
    SharedBytes bytes;
    EXPECT_EQ(FileHandler::ReadFile("gone.txt", bytes, FileHandler::ContentRoot, false), 0u);
    try {
        FileHandler::ReadFile("gone.txt", bytes, FileHandler::ContentRoot, true);
        FAIL() << "no error";
    } catch (const AssertReleaseError& error) {
        EXPECT_EQ(std::string(error.what()), "Could not open file: " + Bundle() + "/gone.txt");
    }
}

TEST_F(FileHandlerTest, EmptyFileReadsAsZeroBytes)
{
    Put("Bundle/empty.txt", "");
    Start();
    EXPECT_TRUE(FileHandler::FileExists(FileHandler::ContentRoot, "empty.txt"));
    SharedBytes bytes;
    // Size 0 alone would also fit a missing file. Since the file is required here, a miss would
    // throw, so a plain 0 means it was found and is empty.
    EXPECT_EQ(FileHandler::ReadFile("empty.txt", bytes, FileHandler::ContentRoot, true), 0u);
}

TEST_F(FileHandlerTest, ContentIsWhatTheScanFound)
{
    Put("Bundle/a.txt", "a");
    Put("Bundle/.hidden", "h");
    Put("Bundle/.git/config", "c");
    Start();
    // Written after the scan, so it stays unknown: a content lookup does not fall back to the
    // disk.
    Put("Bundle/late.txt", "late");
    EXPECT_TRUE(FileHandler::FileExists(FileHandler::ContentRoot, "a.txt"));
    EXPECT_FALSE(FileHandler::FileExists(FileHandler::ContentRoot, "late.txt"));
    EXPECT_FALSE(FileHandler::FileExists(FileHandler::ContentRoot, ".hidden"));
    EXPECT_FALSE(FileHandler::FileExists(FileHandler::ContentRoot, ".git/config"));
}

TEST_F(FileHandlerTest, FolderLinksAreNotFollowedFileLinksAre)
{
    Put("Bundle/real.txt", "real");
    Put("outside/secret.txt", "secret");
    std::filesystem::create_directory_symlink(temp_ / "outside", Bundle() + "/linked");
    std::filesystem::create_symlink(temp_ / "outside/secret.txt", Bundle() + "/alias.txt");
    // A link back to the content folder itself would send a scan that follows folder links round
    // in circles.
    std::filesystem::create_directory_symlink(Bundle(), Bundle() + "/loop");
    Start();
    EXPECT_FALSE(FileHandler::FileExists(FileHandler::ContentRoot, "linked/secret.txt"));
    EXPECT_FALSE(FileHandler::FileExists(FileHandler::ContentRoot, "loop/real.txt"));
    EXPECT_EQ(ReadContent("alias.txt"), "secret");
}

TEST_F(FileHandlerTest, PackedFilesAreKnownWithoutTheirSuffix)
{
    Put("Bundle/Sounds/plain.ogg", "plain");
    Put("Bundle/Sounds/upper.Z", "not packed");
    // The length is given because the text holds zero bytes, and a plain C string would end at the
    // first of them, after one byte. Four leading bytes and the eight of "garbage!" make 12.
    Put("Bundle/Sounds/broken.ogg.z", std::string("\x05\0\0\0garbage!", 12));
    Start();
    EXPECT_EQ(ReadContent("Sounds/upper.Z"), "not packed");
    EXPECT_TRUE(FileHandler::FileExists(FileHandler::ContentRoot, "Sounds/broken.ogg"));
    EXPECT_FALSE(FileHandler::FileExists(FileHandler::ContentRoot, "Sounds/broken.ogg.z"));
    // A damaged packed file is known but yields nothing, even when required.
    SharedBytes bytes;
    EXPECT_EQ(FileHandler::ReadFile("Sounds/broken.ogg", bytes, FileHandler::ContentRoot, true), 0u);
}

TEST_F(FileHandlerTest, ListFilesFollowsTheFolderTree)
{
    Put("Bundle/Definitions/actions.xml", "");
    Put("Bundle/Definitions/actions_dlc.xml", "");
    Put("Bundle/Definitions/sub/actions_x.xml", "");
    Put("Bundle/Definitions/sub/deeper/actions_y.xml", "");
    Put("Bundle/Definitions/zzz_actions_z.xml", "");
    Put("Bundle/Other/actions_o.xml", "");
    Start();

    // One call of ListFiles and the paths it should append. With flat set to 1 the search stays in
    // the named folder; with 0 it goes down into subfolders as well.
    struct Case
    {
        const char* folder;
        const char* pattern;
        int flat;
        std::vector<std::string> expected;
    };
    // Patterns are matched against the file name without its folder, from its first character on:
    // "actions_*.xml" finds "sub/actions_x.xml" but not "zzz_actions_z.xml". A "?" stands for one
    // character, here the dot, and case counts. The empty folder name is the root, which holds no
    // files itself, so the flat search there comes back empty.
    const std::vector<Case> cases = {
        {"Definitions", "actions_*.xml", 1, {"Definitions/actions_dlc.xml"}},
        {"Definitions/", "actions_*.xml", 1, {"Definitions/actions_dlc.xml"}},
        {"Definitions",
         "actions_*.xml",
         0,
         {"Definitions/actions_dlc.xml", "Definitions/sub/actions_x.xml", "Definitions/sub/deeper/actions_y.xml"}},
        {"Definitions/sub", "*", 1, {"Definitions/sub/actions_x.xml"}},
        {"Definitions", "actions?xml", 1, {"Definitions/actions.xml"}},
        {"", "*.xml", 1, {}},
        {"", "actions_o.xml", 0, {"Other/actions_o.xml"}},
        {"Missing", "*", 0, {}},
        {"Definitions", "Actions*", 0, {}},
    };
    for (const Case& c : cases) {
        // An element placed beforehand shows that results are appended to the vector. The return
        // value counts the new ones, not the size of the vector.
        std::vector<std::string> out = {"kept"};
        const std::size_t added = FileHandler::ListFiles(FileHandler::ContentRoot, out, c.folder, c.pattern, c.flat);
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(out, expected) << c.folder << " " << c.pattern << " " << c.flat;
        EXPECT_EQ(added, c.expected.size());
    }
    std::vector<std::string> out;
    EXPECT_EQ(FileHandler::ListFiles(FileHandler::SaveRoot, out, "", "*", 0), 0u);
    EXPECT_TRUE(out.empty());
}

TEST_F(FileHandlerTest, DownloadableContentFoldersGetNumbersInNameOrder)
{
    // Three copies of a.txt, two of b.txt and one of c.txt in a visible folder show which layer
    // wins: a.txt comes from b_second, b.txt from a_first and c.txt from the bundle.
    Put("Bundle/a.txt", "bundle");
    Put("Bundle/b.txt", "bundle");
    Put("Bundle/c.txt", "bundle");
    Put("DLC/b_second/a.txt", "second");
    Put("DLC/a_first/a.txt", "first");
    Put("DLC/a_first/b.txt", "first");
    Put("DLC/ab_hidden_only/.secret", "hidden");
    Put("DLC/.ignored/c.txt", "ignored");
    Put("DLC/loose_file.txt", "not a folder");
    std::filesystem::create_directories(temp_ / "DLC/empty");
    Start();

    std::vector<std::string> folders;
    for (const mapped_const_string_ref& folder : FileHandler::GetDlcFolders())
        folders.push_back(folder.str());
    // Folders that contribute no visible file are left out of the list, be they empty or filled
    // with hidden names. A hidden folder is skipped along with its content, and so is a loose file
    // lying beside the folders.
    EXPECT_EQ(folders, (std::vector<std::string>{"DLC/a_first", "DLC/b_second"}));
    // A later folder wins over an earlier one and over the bundle.
    EXPECT_EQ(ReadContent("a.txt"), "second");
    EXPECT_EQ(ReadContent("b.txt"), "first");
    EXPECT_EQ(ReadContent("c.txt"), "bundle");
    EXPECT_FALSE(FileHandler::FileExists(FileHandler::ContentRoot, "loose_file.txt"));
}

TEST_F(FileHandlerTest, SaveRootFilesAreReadFromDisk)
{
    std::filesystem::create_directories(Bundle());
    Start();
    // Written straight to disk after Start(), yet found below: the save root is not bound to the
    // scan as the content root is.
    WriteBytes(SaveFolder() + "/profile/save.dat", "saved");
    SharedBytes bytes;
    ASSERT_EQ(FileHandler::ReadFile("profile/save.dat", bytes, FileHandler::SaveRoot, true), 5u);
    EXPECT_EQ(AsText(bytes, 5), "saved");
    EXPECT_TRUE(FileHandler::FileExists(FileHandler::SaveRoot, "profile/save.dat"));
    // The folder exists on disk, but FileExists answers for regular files.
    EXPECT_FALSE(FileHandler::FileExists(FileHandler::SaveRoot, "profile"));
    EXPECT_EQ(FileHandler::ReadFile("missing.dat", bytes, FileHandler::SaveRoot, false), 0u);
    EXPECT_THROW(FileHandler::ReadFile("missing.dat", bytes, FileHandler::SaveRoot, true), AssertReleaseError);
    EXPECT_TRUE(FileHandler::DeleteFile("profile/save.dat", FileHandler::SaveRoot));
    // The second call finds nothing left to delete and reports that as false, without throwing.
    EXPECT_FALSE(FileHandler::DeleteFile("profile/save.dat", FileHandler::SaveRoot));
    EXPECT_FALSE(FileHandler::FileExists(FileHandler::SaveRoot, "profile/save.dat"));
}

TEST_F(FileHandlerTest, WriteFileReplacesThroughATemporaryFile)
{
    std::filesystem::create_directories(Bundle());
    Start();
    const std::string target = SaveFolder() + "/slots/deep/save.dat";

    // Neither "slots" nor "deep" exists yet, so WriteFile has to create both before it can write.
    ASSERT_TRUE(FileHandler::WriteFile("slots/deep/save.dat", "first", 5, FileHandler::WriteKeepBackup));
    EXPECT_EQ(ReadBytes(target), "first");
    EXPECT_FALSE(std::filesystem::exists(target + ".temp"));
    EXPECT_FALSE(std::filesystem::exists(target + ".backup")); // nothing was replaced

    ASSERT_TRUE(FileHandler::WriteFile("slots/deep/save.dat", "second", 6, FileHandler::WriteKeepBackup));
    EXPECT_EQ(ReadBytes(target), "second");
    EXPECT_EQ(ReadBytes(target + ".backup"), "first");

    // Without the flag an existing backup is left alone.
    ASSERT_TRUE(FileHandler::WriteFile("slots/deep/save.dat", "third", 5, 0));
    EXPECT_EQ(ReadBytes(target), "third");
    // The replaced content was "second", so a backup that still reads "first" shows that this
    // write did not refresh it.
    EXPECT_EQ(ReadBytes(target + ".backup"), "first");
    EXPECT_FALSE(std::filesystem::exists(target + ".temp"));

    // A null pointer is accepted together with size 0 and still creates the file.
    ASSERT_TRUE(FileHandler::WriteFile("empty.dat", nullptr, 0, 0));
    EXPECT_TRUE(std::filesystem::is_regular_file(SaveFolder() + "/empty.dat"));
    EXPECT_EQ(std::filesystem::file_size(SaveFolder() + "/empty.dat"), 0u);
}

TEST_F(FileHandlerTest, WriteFileFailsWhereTheFolderCannotBeMade)
{
    std::filesystem::create_directories(Bundle());
    Start();
    WriteBytes(SaveFolder() + "/blocker", "file");
    // The parent of the target is a regular file, so no folder can be created there. The call
    // returns false and leaves that file as it was.
    EXPECT_FALSE(FileHandler::WriteFile("blocker/save.dat", "x", 1, 0));
    EXPECT_EQ(ReadBytes(SaveFolder() + "/blocker"), "file");
}

TEST_F(FileHandlerTest, NothingOnDiskIsTouchedBeforeInitialize)
{
    // Work from a folder that holds a file of the name asked for.
    const std::filesystem::path previous = std::filesystem::current_path();
    Put("work/stray.dat", "present");
    // Before Initialize there is no root folder. If an empty root were simply joined with the
    // name, the result would be a relative path, and these calls would hit work/stray.dat or
    // create files here.
    std::filesystem::current_path(temp_ / "work");
    SharedBytes bytes;
    EXPECT_FALSE(FileHandler::WriteFile("new.dat", "x", 1, 0));
    EXPECT_FALSE(FileHandler::FileExists(FileHandler::SaveRoot, "stray.dat"));
    EXPECT_EQ(FileHandler::ReadFile("stray.dat", bytes, FileHandler::SaveRoot, false), 0u);
    EXPECT_FALSE(FileHandler::DeleteFile("stray.dat", FileHandler::SaveRoot));
    EXPECT_FALSE(FileHandler::EnsureFolder("sub", FileHandler::SaveRoot));
    // Must not take the current folder for the content folder, which would make stray.dat known as
    // content.
    FileHandler::ScanBundle();
    EXPECT_FALSE(FileHandler::FileExists(FileHandler::ContentRoot, "stray.dat"));
    // The current folder belongs to the whole process, so it is put back before the fixture
    // removes the temporary folder that contains it.
    std::filesystem::current_path(previous);
    EXPECT_FALSE(std::filesystem::exists(temp_ / "work/new.dat"));
    EXPECT_FALSE(std::filesystem::exists(temp_ / "work/sub"));
    EXPECT_EQ(ReadBytes(temp_ / "work/stray.dat"), "present");
}

TEST_F(FileHandlerTest, DownloadableContentLiesBesideAnyContentFolder)
{
    // The content folder given with a trailing separator and "." parts.
    Put("Bundle/a.txt", "bundle");
    Put("DLC/one/a.txt", "dlc");
    // For a path ending in a slash, parent_path() just drops the slash and yields the Bundle
    // folder itself. The path has to be normalised before its parent is taken, or DLC would be
    // looked for inside Bundle.
    FileHandler::Initialize(temp_ / "./Bundle/");
    EXPECT_EQ(ReadContent("a.txt"), "dlc");
    EXPECT_EQ(FileHandler::GetDlcFolders().size(), 1u);
}

} // namespace
} // namespace qrn
