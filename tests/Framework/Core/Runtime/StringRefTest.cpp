/*
 * Checks the string views that do not own their text, and the splitting and matching functions
 * built on them. const_string_ref wraps a zero-terminated text, while const_string_range carries a
 * pointer and a length, so many cases place extra characters after the end of a range to show that
 * the length is respected. Most tests are tables of input and expected result, with SCOPED_TRACE
 * naming the failing row. The split functions come in forms that return owned strings and, for
 * lines, ranges into the source text.
 */
#include "Framework/Code/Common/Core/StringRef.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace qrn {
namespace {

using Lines = std::vector<std::string>;

// Copies each range into an owned string so that range results can be compared with the same
// expected Lines as string results.
std::vector<std::string> Strings(const std::vector<const_string_range>& ranges)
{
    std::vector<std::string> out;
    for (const auto& r : ranges)
        out.push_back(r.str());
    return out;
}

TEST(ConstStringRef, EmptyIsOneSharedAddress)
{
    const_string_ref a;
    const_string_ref b(nullptr);
    const_string_ref c("");
    // A default reference and one made from null share an address; for a reference made from ""
    // only emptiness is checked.
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_TRUE(a.empty());
    EXPECT_STREQ(a.c_str(), "");
    EXPECT_TRUE(c.empty());
    EXPECT_EQ(a.length(), 0u);
}

TEST(ConstStringRef, ComparesTextNotAddress)
{
    char buffer[] = "name";
    const_string_ref ref(buffer);
    EXPECT_TRUE(ref == "name");
    EXPECT_FALSE(ref != "name");
    EXPECT_TRUE(ref != "names");
    EXPECT_TRUE(ref == const_string_ref("name"));
    EXPECT_TRUE(CStringEquals(buffer, "name"));
    EXPECT_FALSE(CStringEquals(buffer, "Name"));
    EXPECT_EQ(ref.str(), std::string("name"));
    std::ostringstream out;
    out << ref << '|' << const_string_ref();
    EXPECT_EQ(out.str(), "name|");
}

TEST(StringRange, Substr)
{
    const_string_range r("hello");
    EXPECT_EQ(r.substr(2, 100).str(), "llo");
    EXPECT_EQ(r.substr(2, 100).length(), 3u);
    EXPECT_EQ(r.substr(1, 2).str(), "el");
    // Starting exactly at the end is allowed and gives an empty range; 6 is one past the length of
    // "hello" and throws.
    EXPECT_TRUE(r.substr(5).empty());
    EXPECT_EQ(r.substr(0).str(), "hello");
    try {
        r.substr(6);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "string_range::substr");
    }
}

TEST(StringRange, Searches)
{
    // The range stops before "XYZ": searches must not look past its end.
    const char* buffer = "  ab, c  XYZ";
    const_string_range r(buffer, 9);
    // Positions in the range: spaces at 0 and 1, 'a' at 2, 'b' at 3, the comma at 4, a space at 5,
    // 'c' at 6, spaces at 7 and 8.
    EXPECT_EQ(r.find_first_not_of(" "), 2u);
    EXPECT_EQ(r.find_first_not_of(" ", 4), 4u);
    EXPECT_EQ(r.find_first_not_of(" abc,"), string_range::npos);
    EXPECT_EQ(r.find_first_not_of(" ", 20), string_range::npos);
    EXPECT_EQ(r.find_last_of("abc"), 6u);
    EXPECT_EQ(r.find_last_of("XYZ"), string_range::npos);
    EXPECT_EQ(r.find_last_not_of(" "), 6u);
    EXPECT_EQ(r.trim_left(" ").str(), "ab, c  ");
    EXPECT_TRUE(const_string_range("   ").trim_left(" ").empty());
    // The second argument is the length of the sought text. "c  " ends exactly at the range's end
    // and is found at 6, while "c  X" would need the byte after it.
    EXPECT_EQ(r.find("c  ", 3), 6u);
    EXPECT_EQ(r.find("c  X", 4), string_range::npos);
    // A sought length of zero matches at once, whatever the text.
    EXPECT_EQ(r.find("zz", 0), 0u);
    EXPECT_EQ(const_string_range().find("a", 1), string_range::npos);
}

TEST(StringRange, CompareFollowsStrcmpOrder)
{
    // The expected numbers are exact differences, not just signs. For "ab" against "abc" the
    // range's end counts as 0, giving 0 - 99 = -99, and "\xE9" against "a" gives -23 - 97 = -120.
    struct Case
    {
        const char* range;
        const char* text;
        int expected;
    } cases[] = {
        {"abc", "abc", 0},   {"abd", "abc", 1},        // 'd' - 'c'
        {"abc", "abe", -2},                            // 'c' - 'e'
        {"abcd", "abc", 1},                            // text ends first
        {"ab", "abc", -'c'},                           // range ends first
        {"", "", 0},         {"\xE9", "a", -23 - 'a'}, // bytes as signed values
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.range) + " vs " + c.text);
        EXPECT_EQ(const_string_range(c.range).compare(c.text), c.expected);
    }
}

TEST(StringRange, CompareRangeIsUnsignedThenLength)
{
    // Only the sign is checked here, and a text sorts before any longer text that begins with it.
    EXPECT_EQ(string_range::compare_range("abc", "abc"), 0);
    EXPECT_LT(string_range::compare_range("ab", "abc"), 0);
    EXPECT_GT(string_range::compare_range("abc", "ab"), 0);
    EXPECT_GT(string_range::compare_range("\xE9", "a"), 0); // 0xE9 above 'a' unsigned
    EXPECT_EQ(string_range::compare_range(const_string_range(), const_string_range("")), 0);
}

TEST(StringRange, EqualityWithOwnedString)
{
    const std::string s = "abc";
    EXPECT_TRUE(const_string_range("abcdef", 3) == s);
    EXPECT_TRUE(const_string_range("abcdef", 4) != s);
    EXPECT_TRUE(const_string_range("abd") != s);
    EXPECT_TRUE(string_range::FromString(s) == s);
    EXPECT_TRUE(const_string_range("abcdef", 3) == "abc");
    EXPECT_TRUE(const_string_range("abcdef", 3) != "abcd");
    // Both ranges stop after "ab", so the differing third characters do not count.
    EXPECT_TRUE(const_string_range("abcdef", 2) == const_string_range("abz", 2));
    EXPECT_TRUE(const_string_range(nullptr).empty());
}

TEST(StringRange, TakeToken)
{
    struct Case
    {
        const char* text;
        const char* separators;
        const char* trim;
        const char* token;
        const char* rest;
    } cases[] = {
        {"a,,b", ",", "", "a", "b"},     {" x , y", ",", " ", "x", " y"}, {"abc", ",", "", "abc", ""},
        {"", ",", "", "", ""},           {",a", ",", "", "", "a"},        {"  ,b", ",", " ", "", "b"},
        {"a; b;", ";", " ", "a", " b;"}, {"a,", ",", "", "a", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const_string_range range(c.text);
        // TakeToken shortens range in place. It cuts at the first separator, skips the separators
        // that follow directly, and trims only the token: " x , y" gives "x" and leaves " y" with
        // its space.
        const_string_range token = string_range::TakeToken(range, c.separators, c.trim);
        EXPECT_EQ(token.str(), c.token);
        EXPECT_EQ(range.str(), c.rest);
    }

    // Taking tokens until the range is empty walks a whole list.
    const_string_range list("1, 2 ,3,, 4");
    std::vector<std::string> tokens;
    // The ",," after 3 is skipped as one run, so no empty token appears between "3" and "4".
    while (!list.empty())
        tokens.push_back(string_range::TakeToken(list, ",", " ").str());
    EXPECT_EQ(tokens, (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST(Split, List)
{
    // Each character of the second argument is a separator, and empty pieces are dropped.
    EXPECT_EQ(SplitList("a,,b", ","), (Lines{"a", "b"}));
    EXPECT_EQ(SplitList(" a; b ,c ", " ;,"), (Lines{"a", "b", "c"}));
    EXPECT_EQ(SplitList("", ","), Lines{});
    EXPECT_EQ(SplitList(",,,", ","), Lines{});
    EXPECT_EQ(SplitList("abc", ","), Lines{"abc"});
}

TEST(Split, String)
{
    // Here the separator is matched as a whole and empty pieces are kept, so a trailing one adds
    // "". An empty separator leaves the text in one piece.
    EXPECT_EQ(SplitString("a - b - ", " - "), (Lines{"a", "b", ""}));
    EXPECT_EQ(SplitString("", " - "), Lines{""});
    EXPECT_EQ(SplitString("a--b", "-"), (Lines{"a", "", "b"}));
    EXPECT_EQ(SplitString("abc", "x"), Lines{"abc"});
    EXPECT_EQ(SplitString("abc", ""), Lines{"abc"});
}

TEST(Split, Lines)
{
    // "\r\n" and "\n\r" each count as one line break, while "\r\r" and "\n\n" count as two and
    // leave an empty line between them. A break at the end adds a last empty line, and an empty
    // text is one empty line.
    struct Case
    {
        std::string text;
        Lines lines;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\n", {"a", ""}},
        {"a\r\nb\n\nc", {"a", "b", "", "c"}},
        {"a\n\rb", {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"\n", {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitLines(c.text), c.lines);
        EXPECT_EQ(Strings(SplitLines(const_string_range::FromString(c.text))), c.lines);
    }
    // Ranges point into the text; nothing is copied.
    const std::string text = "one\ntwo";
    // text must stay alive and unchanged as long as these ranges are used.
    auto ranges = SplitLines(const_string_range::FromString(text));
    ASSERT_EQ(ranges.size(), 2u);
    // The second line begins after "one" and its line break, at offset 4.
    EXPECT_EQ(ranges[1].data(), text.data() + 4);
}

TEST(WildcardMatch, Patterns)
{
    // '*' stands for any run, even an empty one, and '?' for exactly one character. In "abcbc"
    // against "a*bc" the first "bc" leaves text over, so the star has to widen to take "bc" and
    // match the last one.
    struct Case
    {
        const char* text;
        const char* pattern;
        bool match;
    } cases[] = {
        {"file.png", "*.png", true},
        {"file.png", "f?le*", true},
        {"file.png", "*.jpg", false},
        {"", "", true},
        {"a", "", false},
        {"", "*", true},
        {"anything", "*", true},
        {"", "?", false},
        {"abc", "a*c", true},
        {"abc", "a*b", false},
        {"abcbc", "a*bc", true},
        {"ab", "*b", true},
        {"a", "*b", false},
        {"a.png.png", "*.png", true},
        {"File.png", "file*", false},
        {"abc", "***c", true},
        {"abc", "abc**", true},
        {"abcd", "a?c", false},
        {"mississippi", "m*iss*ppi", true},
        {"mississippi", "m*iss*x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " ~ " + c.pattern);
        EXPECT_EQ(WildcardMatch(c.text, std::strlen(c.text), c.pattern), c.match);
    }
    // The length bounds the text, not its terminator.
    EXPECT_TRUE(WildcardMatch("file.pngXYZ", 8, "*.png"));
}

} // namespace
} // namespace qrn
