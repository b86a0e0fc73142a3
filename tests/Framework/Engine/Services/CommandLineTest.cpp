#include "Framework/Code/Common/Services/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qrn {
namespace {

using Tokens = std::vector<std::string>;

class CommandLineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CommandLine::ClearOptions();
        CommandLine::RegisterOption({"set", 2, [this](const Tokens& args) { calls.push_back(args); }});
        CommandLine::RegisterOption({"flag", 0, [this](const Tokens&) { calls.push_back({"<flag>"}); }});
    }
    void TearDown() override { CommandLine::ClearOptions(); }

    std::vector<Tokens> calls;
};

TEST_F(CommandLineTest, DispatchHandsEachOptionItsFollowingTokens)
{
    struct Case
    {
        const char* name;
        Tokens tokens;
        std::vector<Tokens> expected;
    };
    const Case cases[] = {
        {"plain", {"-set", "Screen.Fullscreen", "1"}, {{"Screen.Fullscreen", "1"}}},
        {"one short", {"-set", "Screen.Fullscreen"}, {}},
        {"option as argument", {"-set", "-set", "a", "b"}, {{"-set", "a"}}},
        {"unknown and lone dash", {"-", "-unknown", "x", "-flag"}, {{"<flag>"}}},
        {"two options", {"junk", "-set", "a", "1", "-flag", "-set", "b", "2"}, {{"a", "1"}, {"<flag>"}, {"b", "2"}}},
        {"short option rescans its tokens", {"-set", "-flag"}, {{"<flag>"}}},
    };
    for (const Case& c : cases) {
        calls.clear();
        CommandLine::Dispatch(c.tokens);
        EXPECT_EQ(calls, c.expected) << c.name;
    }
}

TEST_F(CommandLineTest, ParseArgumentsSkipsProgramPath)
{
    const char* argv[] = {"-flag", "-set", "Game.DirectAim", "1"};
    CommandLine::ParseArguments(4, argv);
    EXPECT_EQ(calls, (std::vector<Tokens>{{"Game.DirectAim", "1"}}));
}

TEST_F(CommandLineTest, TokenizeSplitsAtQuotesAndTrims)
{
    struct Case
    {
        std::string text;
        Tokens tokens;
    };
    const Case cases[] = {
        {"\"-set\" \"Screen.VSync\" \"0\"", {"-set", "Screen.VSync", "0"}},
        {"\"-set\" \"Name\" \"a value with blanks\"", {"-set", "Name", "a value with blanks"}},
        {"-set Screen.VSync 0", {"-set Screen.VSync 0"}},
        {"  \"  padded \"  ", {"padded"}},
        {"", {}},
        {"\"\"\"\"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandLine::Tokenize(c.text), c.tokens) << c.text;
}

TEST_F(CommandLineTest, LaterRegistrationReplacesEarlier)
{
    int replaced = 0;
    CommandLine::RegisterOption({"set", 1, [&](const Tokens&) { ++replaced; }});
    CommandLine::ParseText("\"-set\" \"a\" \"b\"");
    EXPECT_EQ(replaced, 1);
    EXPECT_TRUE(calls.empty());
}

} // namespace
} // namespace qrn
