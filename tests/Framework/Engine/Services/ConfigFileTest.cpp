#include "Framework/Code/Common/Services/ConfigFile.h"

#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

namespace qrn {
namespace {

class ConfigFileTest : public ::testing::Test
{
protected:
    void SetUp() override { FileHandler::Shutdown(); }
    void TearDown() override { FileHandler::Shutdown(); }

    // Writes content files, then starts the file layer over them.
    void Start(const std::vector<std::pair<std::string, std::string>>& contentFiles)
    {
        for (const auto& [path, text] : contentFiles)
            TempEnvironment::WriteFile(env.ContentDir() + "/" + path, text);
        FileHandler::Initialize(env.ContentDir());
    }
    void WriteUser(const std::string& name, const std::string& text)
    {
        TempEnvironment::WriteFile(env.SaveDir() + "/" + name, text);
    }
    std::string ReadUser(const std::string& name) { return TempEnvironment::ReadFile(env.SaveDir() + "/" + name); }

    TempEnvironment env;
};

TEST_F(ConfigFileTest, DefaultFilesAreReadInByteOrderEachFollowedByEmptyLine)
{
    Start({{"Config/default_controls_b.cfg", "B=2\n"},
           {"Config/default_controls.cfg", "version = 1.0\r\nA=1"},
           {"Config/default_other.cfg", "X=9\n"},
           {"Config/Sub/default_controls.cfg", "S=1\n"}});
    ConfigFile file("controls.cfg");
    file.ReadDefaults("Config");
    EXPECT_EQ(file.Lines(), (std::vector<std::string>{"version = 1.0", "A=1", "", "B=2", ""}));
}

TEST_F(ConfigFileTest, LineGrammar)
{
    Start({});
    ConfigFile file("x.cfg");
    file.Lines() = {"Jump = Space=1", "Jump=", " Fire  =  A, B ", "version=1.2", "no equals"};
    struct Case
    {
        int32_t index;
        bool ok;
        const char* key;
        const char* value;
    };
    const Case cases[] = {{0, false, "", ""}, {1, true, "Jump", ""}, {2, true, "Fire", "A, B"}, {3, false, "", ""},
                          {4, false, "", ""}, {-1, false, "", ""},   {5, false, "", ""}};
    for (const Case& c : cases) {
        std::string key = "", value = "";
        EXPECT_EQ(file.GetLine(c.index, value, key), c.ok) << c.index;
        if (c.ok) {
            EXPECT_EQ(key, c.key);
            EXPECT_EQ(value, c.value);
        }
    }
    std::string value = "untouched";
    EXPECT_EQ(file.FindKey("  Fire ", value), 2);
    EXPECT_EQ(value, "A, B");
    EXPECT_EQ(file.FindKey("Missing", value), -1);
    EXPECT_EQ(value, "A, B");

    file.SetValue("Fire", "C");
    EXPECT_EQ(file.Lines()[2], "Fire = C");
    file.SetValue("Missing", "1");
    EXPECT_EQ(file.Lines().size(), 5u);
}

TEST_F(ConfigFileTest, VersionParsing)
{
    Start({});
    const std::pair<const char*, std::pair<int32_t, int32_t>> cases[] = {
        {"version = 1.4", {1, 4}},           {"version=+2.-1", {2, -1}}, {"version = 1.2.3", {0, 0}},
        {"version = 1. 2", {0, 0}},          {"version = 1.x", {0, 0}},  {"other = 1.2", {0, 0}},
        {"version = 99999999999.1", {0, 0}},
    };
    for (const auto& [line, version] : cases) {
        ConfigFile file("x.cfg");
        file.Lines() = {line};
        EXPECT_EQ(file.GetVersion(), version) << line;
    }
}

TEST_F(ConfigFileTest, LoadMergesByVersion)
{
    struct Case
    {
        const char* name;
        const char* user;     // null: no user copy
        const char* expected; // the file in the save folder afterwards
        bool written;
    };
    const char* defaults = "version = 1.4\nJump = Space\nFire = Mouse1\n";
    const Case cases[] = {
        {"newer minor kept", "version = 1.5\nJump = W\n", "version = 1.5\nJump = W\n", false},
        {"same kept", "version = 1.4\nJump = W\n", "version = 1.4\nJump = W\n", false},
        {"older minor merged", "version = 1.3\nJump = W\nGone = 1\n", "version = 1.4\r\nJump = W\r\nFire = Mouse1\r\n",
         true},
        {"newer major, older minor merged", "version = 2.0\nFire = K\n",
         "version = 1.4\r\nJump = Space\r\nFire = K\r\n", true},
        {"older major dropped", "version = 0.9\nJump = W\n", "version = 1.4\r\nJump = Space\r\nFire = Mouse1\r\n",
         true},
        {"no user copy", nullptr, "version = 1.4\r\nJump = Space\r\nFire = Mouse1\r\n", true},
    };
    for (const Case& c : cases) {
        TempEnvironment local;
        FileHandler::Shutdown();
        TempEnvironment::WriteFile(local.ContentDir() + "/Config/default_controls.cfg", defaults);
        FileHandler::Initialize(local.ContentDir());
        if (c.user)
            TempEnvironment::WriteFile(local.SaveDir() + "/controls.cfg", c.user);
        std::shared_ptr<ConfigFile> file = ConfigFile::Load("controls.cfg", "Config");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(TempEnvironment::ReadFile(local.SaveDir() + "/controls.cfg"), c.expected) << c.name;
        std::string value;
        if (c.written) {
            EXPECT_EQ(file->FindKey("version", value), 0) << c.name;
        }
    }
}

TEST_F(ConfigFileTest, MergeKeepsUserValuesBeyondDefaultsLength)
{
    Start({{"Config/default_keys.cfg", "version = 1.1\nA = 1\nB = 2\n"}});
    WriteUser("keys.cfg", "version = 1.0\n\n\n\n\nB = 7\n");
    std::shared_ptr<ConfigFile> file = ConfigFile::Load("keys.cfg", "Config");
    std::string value;
    ASSERT_GE(file->FindKey("B", value), 0);
    EXPECT_EQ(value, "7");
}

TEST_F(ConfigFileTest, ReadLinesKeepsBlanksAndDropsOneTrailingEmptyLine)
{
    Start({{"a.txt", "a\n"}, {"b.txt", "a\n\n"}, {"c.txt", "\r\n"}, {"d.txt", " x \r\ny\n\rz"}});
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"a.txt", {"a"}}, {"b.txt", {"a", ""}}, {"c.txt", {""}}, {"d.txt", {" x ", "y", "z"}}};
    for (const auto& [path, lines] : cases) {
        std::vector<std::string> out{"old"};
        EXPECT_GT(FileHandler::ReadLines(path, out, FileHandler::ContentRoot, false), 0u);
        EXPECT_EQ(out, lines) << path;
    }
    std::vector<std::string> out{"old"};
    EXPECT_EQ(FileHandler::ReadLines("missing.txt", out, FileHandler::ContentRoot, false), 0u);
    EXPECT_EQ(out, std::vector<std::string>{"old"});
    std::string text = "old";
    EXPECT_EQ(FileHandler::ReadText("d.txt", text), 9u);
    EXPECT_EQ(text, " x \r\ny\n\rz");
}

TEST_F(ConfigFileTest, WithoutDefaultFilesUserCopyIsKeptAndEmptyFileWritten)
{
    Start({});
    WriteUser("kept.cfg", "version = 0.0\nA = 1\n");
    std::shared_ptr<ConfigFile> kept = ConfigFile::Load("kept.cfg", "Config");
    std::string value;
    EXPECT_GE(kept->FindKey("A", value), 0);
    EXPECT_EQ(ReadUser("kept.cfg"), "version = 0.0\nA = 1\n");

    std::shared_ptr<ConfigFile> fresh = ConfigFile::Load("fresh.cfg", "Config");
    EXPECT_TRUE(fresh->Lines().empty());
    EXPECT_TRUE(std::filesystem::exists(env.SaveDir() + "/fresh.cfg"));
    EXPECT_EQ(ReadUser("fresh.cfg"), "");
}

} // namespace
} // namespace qrn
