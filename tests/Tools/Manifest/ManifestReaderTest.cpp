#include "Tools/Manifest/ManifestReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qrn {
namespace {

// Each line handed out as "<where>[<first word>] <rest word>...".
std::vector<std::string> Drain(ManifestReader& reader)
{
    std::vector<std::string> out;
    while (reader.Next()) {
        std::string line = reader.Where() + "[" + reader.FirstWord() + "]";
        std::string word;
        while (reader.Rest() >> word)
            line += " " + word;
        out.push_back(line);
    }
    return out;
}

TEST(ManifestReader, SkipsBlankAndCommentLinesButCountsThem)
{
    const struct
    {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"# only a comment\n\n   \n\t\n", {}},
        {"a.wav tone 1", {"m.txt:1: [a.wav] tone 1"}},
        {"\n# note\n  a.png  solid 3 2\n\n   # indented note\nb.png arrow 6\n",
         {"m.txt:3: [a.png] solid 3 2", "m.txt:6: [b.png] arrow 6"}},
        // A '#' further on is part of the line; only a first word starting with one makes a comment.
        {"a#b.png arrow 1 # not a comment\n#c.png arrow 1\n", {"m.txt:1: [a#b.png] arrow 1 # not a comment"}},
        // Files written on Windows: the carriage return is white space like any other.
        {"a.wav noise 1 2\r\n\r\nb.wav tone 1 1 440\r\n",
         {"m.txt:1: [a.wav] noise 1 2", "m.txt:3: [b.wav] tone 1 1 440"}},
    };
    for (const auto& c : cases) {
        ManifestReader reader(c.text, "m.txt");
        EXPECT_EQ(Drain(reader), c.lines) << c.text;
        EXPECT_FALSE(reader.Next()) << "past the end: " << c.text;
    }
}

TEST(ManifestReader, EachLineStartsWithAFreshStreamOfItsOwnWords)
{
    // A line whose words a parser left half read, or read past into a failed number, must not
    // spill into the next one.
    ManifestReader reader("a.png solid x 7\nb.png arrow 6\n", "r");
    ASSERT_TRUE(reader.Next());
    int number = 0;
    EXPECT_FALSE(reader.Rest() >> number);
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.FirstWord(), "b.png");
    std::string kind;
    ASSERT_TRUE(reader.Rest() >> kind >> number);
    EXPECT_EQ(kind, "arrow");
    EXPECT_EQ(number, 6);
    EXPECT_EQ(reader.Where(), "r:2: ");
}

} // namespace
} // namespace qrn
