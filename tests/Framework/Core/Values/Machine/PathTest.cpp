/*
 * Runs the path helpers over tables of inputs and expected texts. The cutting functions take a
 * range and return part of it without copying, while joining, slash conversion and normalizing
 * produce new strings or edit one in place. Both kinds of slash are accepted as separators in the
 * input.
 */
#include "Framework/Code/Common/Core/Path.h"

#include <gtest/gtest.h>

#include <string>

namespace qrn {
namespace {

TEST(Path, CuttingHelpers)
{
    const struct
    {
        // The folder keeps its last separator, so folder plus name gives the path back. A dot at
        // the very start counts as an extension dot, which leaves .hidden with an empty stem.
        // GetFileExtension goes by the last dot of the whole path, while RemoveExtension ignores a
        // dot that lies in a folder name, as old.dir/file shows.
        const char* path;
        const char* name;
        const char* stem;
        const char* folder;
        const char* noExtension;
        const char* extension;
    } cases[] = {
        {"Definitions/actions.xml", "actions.xml", "actions", "Definitions/", "Definitions/actions", "xml"},
        {"old.dir/file", "file", "file", "old.dir/", "old.dir/file", "dir/file"},
        {".hidden", ".hidden", "", "", "", "hidden"},
        {"a/b/c.txt", "c.txt", "c", "a/b/", "a/b/c", "txt"},
        {"c.txt", "c.txt", "c", "", "c", "txt"},
        {"file", "file", "file", "", "file", ""},
        {"a.b.c", "a.b.c", "a.b", "", "a.b", "c"},
        {"dir\\sub\\x.png", "x.png", "x", "dir\\sub\\", "dir\\sub\\x", "png"},
        {"trailing.", "trailing.", "trailing", "", "trailing", ""},
        {"folder/", "", "", "folder/", "folder/", ""},
        {"", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const const_string_range path(c.path);
        EXPECT_EQ(GetFileName(path).str(), c.name);
        EXPECT_EQ(GetFileStem(path).str(), c.stem);
        EXPECT_EQ(GetFolderPath(path).str(), c.folder);
        EXPECT_EQ(RemoveExtension(path).str(), c.noExtension);
        EXPECT_EQ(GetFileExtension(path).str(), c.extension);
        std::string owned = c.path;
        RemoveFileExtension(owned);
        EXPECT_EQ(owned, c.noExtension);
    }
    // Cut results point into the caller's text.
    const char* text = "x/y.z";
    EXPECT_EQ(GetFileName(const_string_range(text)).data(), text + 2);
}

TEST(Path, JoinAndSlashes)
{
    const struct
    {
        // Spaces and slashes at the joint are trimmed from both sides before one forward slash is
        // put between them. An empty left side, even one that becomes empty by trimming as " /"
        // does, adds no slash; an empty right side still leaves "a/".
        const char* a;
        const char* b;
        const char* joined;
    } cases[] = {
        {"Bundle/ ", "/Definitions", "Bundle/Definitions"},
        {"", "x", "x"},
        {"a", "", "a/"},
        {"", "", ""},
        {"a\\", "\\ b", "a/b"},
        {" /", "c", "c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinPath(c.a, c.b), c.joined) << c.a << " + " << c.b;

    EXPECT_EQ(ToForwardSlashes("a\\b\\c"), "a/b/c");
    std::string s = "x\\y/z";
    ToForwardSlashes(s);
    EXPECT_EQ(s, "x/y/z");
}

TEST(Path, Normalize)
{
    const struct
    {
        // In the first row "hero" is dropped by the ".." that follows the doubled slash. A ".."
        // with nothing before it vanishes, a leading slash is lost, and "." survives only at the
        // very start.
        const char* text;
        const char* normal;
    } cases[] = {
        {"Characters\\.\\hero//..\\villain.irc", "Characters/villain.irc"},
        {"../x", "x"},
        {"a//b", "a/b"},
        {"./a", "./a"},
        {"a/b/../c", "a/c"},
        {"a/../b", "b"},
        {"a/./././b", "a/b"},
        {"a////b", "a/b"},
        {"/lead/x", "lead/x"},
        {"a/b/c/../../d", "a/d"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizePath(c.text), c.normal) << c.text;
}

} // namespace
} // namespace qrn
