/*
 * Tests FileSystem::SafeWriteFile by stopping it at chosen steps and then looking at what is left
 * on disk, followed by tests of the folder listing. A hook installed through StopAt is asked at
 * each step and answers Proceed, except at the chosen one, where it answers Fail or Abandon. Fail
 * stands for an error the write can clean up after; Abandon stands for a crash, which may leave
 * the temporary file behind. Whatever the step, the target must hold either the old content or the
 * complete new one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Framework/Code/Common/Services/Platform/FileSystem.h"
#include "tests/Framework/Engine/Files/FilesTestSupport.h"

namespace qrn {
namespace {

using FileSystem::StepAction;
using FileSystem::WriteStep;
using testing::ReadBytes;
using testing::WriteBytes;

const std::string kNew = "the new content, long enough to be cut in two halves";

class SafeWrite : public ::testing::Test
{
protected:
    // The hook is global to FileSystem, so one left in place would interrupt the writes of later
    // tests.
    void TearDown() override { FileSystem::SetWriteStepHook(nullptr); }

    // Makes the write stop at one step in the given way.
    void StopAt(WriteStep step, StepAction action)
    {
        // Captures by value, since the hook is called after StopAt has returned.
        FileSystem::SetWriteStepHook(
            [step, action](WriteStep current) { return current == step ? action : StepAction::Proceed; });
    }
    bool Exists(const std::string& path) const { return std::filesystem::exists(path); }

    testing::TempFolder temp_;
    // Built from temp_, so it has to be declared after it.
    const std::string target_ = temp_ / "save.dat";
};

// Both interruption tests loop over this list; a new WriteStep has to be added here to be covered
// by them.
const WriteStep kAllSteps[] = {WriteStep::OpenTemp, WriteStep::WriteData, WriteStep::SyncTemp, WriteStep::KeepBackup,
                               WriteStep::ReplaceName};

TEST_F(SafeWrite, InterruptedReplacementLeavesOldFileAndBackup)
{
    for (const StepAction action : {StepAction::Fail, StepAction::Abandon}) {
        for (const WriteStep step : kAllSteps) {
            const std::string where = "step " + std::to_string(static_cast<int>(step)) + " action " +
                                      std::to_string(static_cast<int>(action));
            // The round before ended with the new content in the target and "old" in the backup,
            // so the starting state is written afresh.
            WriteBytes(target_, "old");
            WriteBytes(target_ + ".backup", "older");
            std::filesystem::remove(target_ + ".temp");
            StopAt(step, action);
            EXPECT_FALSE(FileSystem::SafeWriteFile(target_, kNew.data(), kNew.size(), true)) << where;
            EXPECT_EQ(ReadBytes(target_), "old") << where;
            // The backup is the previous one, or (once its own step has run) the old file.
            const std::string backup = ReadBytes(target_ + ".backup");
            // The backup is made just before the name is replaced. A stop at KeepBackup therefore
            // still finds "older", and a stop at ReplaceName already finds "old".
            if (step == WriteStep::ReplaceName) {
                EXPECT_EQ(backup, "old") << where;
            } else {
                EXPECT_EQ(backup, "older") << where;
            }
            EXPECT_FALSE(Exists(target_ + ".backup.temp")) << where;
            // Checked for Fail alone, because an abandoned write may leave its temporary file, as
            // a crash would.
            if (action == StepAction::Fail) {
                EXPECT_FALSE(Exists(target_ + ".temp")) << where;
            }

            // The next write after a crash goes through.
            FileSystem::SetWriteStepHook(nullptr);
            // A leftover temporary file must not block this write. The target still holds "old" at
            // this point, which is what the backup has to contain afterwards.
            ASSERT_TRUE(FileSystem::SafeWriteFile(target_, kNew.data(), kNew.size(), true)) << where;
            EXPECT_EQ(ReadBytes(target_), kNew) << where;
            EXPECT_EQ(ReadBytes(target_ + ".backup"), "old") << where;
            EXPECT_FALSE(Exists(target_ + ".temp")) << where;
        }
    }
}

TEST_F(SafeWrite, InterruptedFirstWriteLeavesNoFileUnderTheName)
{
    for (const StepAction action : {StepAction::Fail, StepAction::Abandon}) {
        for (const WriteStep step : kAllSteps) {
            std::filesystem::remove(target_);
            std::filesystem::remove(target_ + ".temp");
            StopAt(step, action);
            const bool written = FileSystem::SafeWriteFile(target_, kNew.data(), kNew.size(), true);
            if (step == WriteStep::KeepBackup) {
                // Nothing to keep: the step never comes and the write completes.
                EXPECT_TRUE(written);
                EXPECT_EQ(ReadBytes(target_), kNew);
            } else {
                EXPECT_FALSE(written) << static_cast<int>(step);
                EXPECT_FALSE(Exists(target_)) << static_cast<int>(step);
            }
            // A backup was asked for, but without an old file there is nothing to copy, whether or
            // not the write went through.
            EXPECT_FALSE(Exists(target_ + ".backup"));
        }
    }
}

TEST_F(SafeWrite, AbandonedWriteDataLeavesAHalfWrittenTemporaryOnly)
{
    WriteBytes(target_, "old");
    StopAt(WriteStep::WriteData, StepAction::Abandon);
    EXPECT_FALSE(FileSystem::SafeWriteFile(target_, kNew.data(), kNew.size(), false));
    EXPECT_EQ(ReadBytes(target_), "old");
    // The hook lets half of the data out before the stop: the first 26 of 52 characters.
    EXPECT_EQ(ReadBytes(target_ + ".temp"), kNew.substr(0, kNew.size() / 2));
}

TEST_F(SafeWrite, BackupIsASeparateCopyOfTheOldContent)
{
    WriteBytes(target_, "old");
    ASSERT_TRUE(FileSystem::SafeWriteFile(target_, "one", 3, true));
    // The second backup replaces the first, so it holds "one", the content replaced last, and no
    // longer "old". It must not share its data with the target, or it would change along with it.
    ASSERT_TRUE(FileSystem::SafeWriteFile(target_, "two", 3, true));
    EXPECT_EQ(ReadBytes(target_), "two");
    EXPECT_EQ(ReadBytes(target_ + ".backup"), "one");
    ASSERT_TRUE(FileSystem::SafeWriteFile(target_, "three", 5, false));
    EXPECT_EQ(ReadBytes(target_ + ".backup"), "one");
}

TEST_F(SafeWrite, MissingFolderFails)
{
    // SafeWriteFile does not create folders; a caller has to do that beforehand.
    EXPECT_FALSE(FileSystem::SafeWriteFile(temp_ / "no/such/folder/x.dat", "x", 1, false));
    EXPECT_FALSE(Exists(temp_ / "no"));
}

TEST(FolderListing, SortedByteWiseWithoutHiddenNamesOrFolderLinks)
{
    testing::TempFolder temp;
    for (const char* name : {"b.txt", "B.txt", "a.txt", "_x", "Z/inner.txt", "a/inner.txt", ".hidden", ".dir/in.txt"}) {
        WriteBytes(temp / name, "x");
    }
    std::filesystem::create_directory_symlink(temp / "a", temp / "link_to_a");
    std::filesystem::create_symlink(temp / "a.txt", temp / "link_to_file");
    std::filesystem::create_symlink(temp / "nowhere", temp / "dangling");

    std::vector<std::string> names;
    std::vector<bool> folders;
    for (const FileSystem::FolderItem& item : FileSystem::ListFolder(temp.path())) {
        names.push_back(item.name);
        folders.push_back(item.isFolder);
    }
    // Byte order puts capitals before "_" and "_" before small letters, and "a" before the longer
    // "a.txt". The link to a file counts as a file; the link to a folder and the one that leads
    // nowhere are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"B.txt", "Z", "_x", "a", "a.txt", "b.txt", "link_to_file"}));
    EXPECT_EQ(folders, (std::vector<bool>{false, true, false, true, false, false, false}));

    std::vector<std::string> all;
    FileSystem::ListFolderRecursive(temp.path(), "pre", all);
    // Sorting applies within a folder, and the content of a subfolder appears at the place of its
    // name. So "a/inner.txt" comes before "a.txt", although "." sorts before "/" when whole paths
    // are compared.
    EXPECT_EQ(all, (std::vector<std::string>{"pre/B.txt", "pre/Z/inner.txt", "pre/_x", "pre/a/inner.txt", "pre/a.txt",
                                             "pre/b.txt", "pre/link_to_file"}));
    // A missing folder gives an empty list, not an exception.
    EXPECT_TRUE(FileSystem::ListFolder(temp / "missing").empty());
}

} // namespace
} // namespace qrn
