/*
 * Reads archives made by Python's zipfile, so that the reader is not tested only against the
 * project's own writer. SetUp writes the script to a temporary folder, Make runs it for one kind
 * of archive, and the tests mount the result from disk. Without python3 the tests are skipped.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Framework/Code/Common/Services/Files/ZipFile.h"
#include "Framework/Code/Common/Services/Files/ZipFileSource.h"
#include "tests/Framework/Engine/Files/FilesTestSupport.h"

namespace qrn {
namespace {

// Archives from an independent writer: Python's zipfile.
constexpr const char* kScript = R"(import sys, zipfile
path, kind = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(path, 'w') as z:
    z.writestr(zipfile.ZipInfo('dir/'), b'')
    info = zipfile.ZipInfo('dir/stored.txt')
    info.compress_type = zipfile.ZIP_STORED
    info.comment = b'a member comment the reader must step over'
    z.writestr(info, b'stored by python')
    info = zipfile.ZipInfo('dir/deflated.txt')
    info.compress_type = zipfile.ZIP_DEFLATED
    z.writestr(info, b'deflated ' * 1000)
    z.writestr('empty.txt', b'', compress_type=zipfile.ZIP_DEFLATED)
    if kind == 'comment':
        z.comment = b'x'
    if kind == 'bzip2':
        z.writestr('b.txt', b'bz' * 100, compress_type=zipfile.ZIP_BZIP2)
)";

class PythonZip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shell also returns a nonzero status when python3 does not exist, so one check covers
        // a missing interpreter and a missing module.
        if (std::system("python3 -c 'import zipfile' >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "python3 not available";
        testing::WriteBytes(temp_ / "make_zip.py", kScript);
    }

    // The kind selects what the script adds and also names the file, so archives of different
    // kinds do not overwrite each other. EXPECT is used because ASSERT returns without a value,
    // which a function returning a string cannot do.
    std::string Make(const std::string& kind)
    {
        const std::string out = temp_ / (kind + ".impak");
        const std::string command = "python3 '" + (temp_ / "make_zip.py") + "' '" + out + "' " + kind;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return out;
    }

    testing::TempFolder temp_;
};

// Entries keep the order in which they were written, and the folder counts as one with empty
// contents. The 42-byte comment on dir/stored.txt sits between two central records, so a reader
// that ignored its length would lose dir/deflated.txt and what follows.
TEST_F(PythonZip, MembersReadBack)
{
    auto zip = std::make_shared<ZipFile>();
    std::vector<ZipEntry> entries;
    ASSERT_TRUE(zip->ReadCentralDirectory(entries, std::make_shared<ZipFileSourceFopen>(Make("plain"))));
    std::vector<std::string> names;
    std::vector<std::string> contents;
    for (const ZipEntry& entry : entries) {
        names.push_back(entry.name);
        SharedBytes out;
        ASSERT_TRUE(ZipFile::ReadEntry(entry, *zip, out)) << entry.name;
        contents.emplace_back(reinterpret_cast<const char*>(out.get()), entry.uncompressedSize);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"dir/", "dir/stored.txt", "dir/deflated.txt", "empty.txt"}));
    std::string deflated;
    for (int i = 0; i < 1000; ++i)
        deflated += "deflated ";
    // The outer parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(contents, (std::vector<std::string>{"", "stored by python", deflated, ""}));
    EXPECT_FALSE(entries[1].deflated);
    EXPECT_TRUE(entries[2].deflated);
}

// Each kind differs from the plain archive by one addition, which must be enough to refuse all of
// it, readable members included.
TEST_F(PythonZip, ArchiveCommentAndOtherMethodsAreRefused)
{
    for (const char* kind : {"comment", "bzip2"}) {
        auto zip = std::make_shared<ZipFile>();
        std::vector<ZipEntry> entries;
        EXPECT_FALSE(zip->ReadCentralDirectory(entries, std::make_shared<ZipFileSourceFopen>(Make(kind)))) << kind;
    }
}

} // namespace
} // namespace qrn
