// The front end's extras in the real program: the cutscene replay of a fresh install and the contact
// channels, driven by clicks on the items of the UI dump.
#include <array>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/Window/ProgramFixture.h"

namespace {

using namespace qrn::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

class ProgramExtrasTest : public ProgramFixture
{
protected:
    const char* ProgramName() const override { return "BrevantineTolva"; }

    // Straight to the front end, without the opening cutscene.
    std::unique_ptr<Child> StartInMenus()
    {
        return Start({"-set", "Game.SkipIntroCutscene", "1", "-set", "Debug.Command", "state/menu"});
    }

    // The design rectangle of the label showing exactly this text in the last dump.
    std::optional<std::array<float, 4>> TextRect(const std::string& text) const
    {
        const std::regex line("^ui \\S+ \\S+ (\\S+) (\\S+) (\\S+) (\\S+).* text=\"" + text + "\"$");
        for (const std::string& entry : LastDump()) {
            std::smatch m;
            if (std::regex_match(entry, m, line))
                return std::array<float, 4>{std::stof(m[1]), std::stof(m[2]), std::stof(m[3]), std::stof(m[4])};
        }
        return std::nullopt;
    }

    // Waits for the text in a dump, then clicks the middle of its label (the window shows the design
    // screen at half size).
    bool ClickText(const std::string& window, const std::string& text, std::string& seen)
    {
        if (!WaitForDumpLine(" text=\"" + text + "\"$", 20s, seen))
            return false;
        const std::optional<std::array<float, 4>> rect = TextRect(text);
        if (!rect)
            return false;
        const int x = static_cast<int>(((*rect)[0] + (*rect)[2] / 2.0f) / 2.0f);
        const int y = static_cast<int>(((*rect)[1] + (*rect)[3] / 2.0f) / 2.0f);
        Tool("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
        return true;
    }

    // How many labels of the last dump show exactly this text.
    size_t CountText(const std::string& text) const
    {
        size_t count = 0;
        for (const std::string& entry : LastDump())
            if (entry.size() > text.size() + 8 &&
                entry.rfind(" text=\"" + text + "\"") == entry.size() - text.size() - 8)
                ++count;
        return count;
    }

    // The processes the program has started: the children of each of its threads.
    std::string ChildrenOf(const std::string& window) const
    {
        const std::string pid = Tool("xdotool getwindowpid " + window);
        std::string children;
        const fs::path tasks = fs::path("/proc") / pid.substr(0, pid.find('\n')) / "task";
        std::error_code error;
        if (!fs::is_directory(tasks, error))
            return "(the program's process was not found)";
        for (const fs::directory_entry& task : fs::directory_iterator(tasks, error))
            children += ReadText(task.path() / "children");
        return children;
    }

    // The texts of the last dump's labels, in dump order.
    std::vector<std::string> Texts() const
    {
        static const std::regex text(R"re( text="(.*)"$)re");
        std::vector<std::string> texts;
        for (const std::string& entry : LastDump()) {
            std::smatch m;
            if (std::regex_search(entry, m, text))
                texts.push_back(m[1]);
        }
        return texts;
    }

    std::string Log() const { return ReadText(work_ / "err.txt"); }
};

TEST_F(ProgramExtrasTest, AFreshInstallReplaysTheOneCutsceneAndComesBackToTheList)
{
    auto game = StartInMenus();
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    std::string seen;
    ASSERT_TRUE(ClickText(window, "Extras", seen)) << seen << Log();
    ASSERT_TRUE(ClickText(window, "Cutscenes", seen)) << seen << Log();
    ASSERT_TRUE(WaitForDumpLine(" text=\"Intro\"$", 20s, seen)) << seen << Log();
    EXPECT_EQ(CountText("Intro"), 1u) << seen;
    EXPECT_EQ(CountText("Scrapper"), 0u) << seen;
    EXPECT_EQ(CountText("Finale"), 0u) << seen;
    ASSERT_TRUE(ClickText(window, "Intro", seen)) << seen;
    // The cutscene plays in the intro state; the first Escape shows the skip prompt, the second skips.
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (Log().find("State 3 entered") == std::string::npos && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(200ms);
    ASSERT_NE(Log().find("State 3 entered"), std::string::npos) << Log();
    std::this_thread::sleep_for(2s);
    PressOn(window, "Escape");
    std::this_thread::sleep_for(500ms);
    PressOn(window, "Escape");
    // Back in the front end, on the cutscene list again.
    const std::string log = [&] {
        const auto until = std::chrono::steady_clock::now() + 30s;
        std::string text = Log();
        while (text.find("State 4 entered", text.find("State 3 entered")) == std::string::npos &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(200ms);
            text = Log();
        }
        return text;
    }();
    ASSERT_NE(log.find("State 4 entered", log.find("State 3 entered")), std::string::npos) << log;
    ASSERT_TRUE(WaitForDumpLine(" text=\"Intro\"$", 30s, seen)) << seen << Log();
    EXPECT_EQ(CountText("Cutscenes"), 0u) << "the list, not the extras: " << seen;
    EXPECT_EQ(CountText("Start"), 0u) << "the list, not the main menu: " << seen;

    PressOn(window, "alt+F4");
    const std::optional<int> status = game->Wait(30s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0) << Log();
}

TEST_F(ProgramExtrasTest, EachContactButtonLeavesTheMenuAsItWasAndStartsNoProcess)
{
    auto game = StartInMenus();
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    std::string seen;
    ASSERT_TRUE(ClickText(window, "Extras", seen)) << seen << Log();
    ASSERT_TRUE(ClickText(window, "Contact", seen)) << seen << Log();
    ASSERT_TRUE(WaitForDumpLine(" text=\"Mail\"$", 20s, seen)) << seen << Log();
    const std::vector<std::string> before = Texts();
    for (const char* channel : {"Twitter", "Facebook", "Youtube", "Website", "Mail"}) {
        ASSERT_TRUE(ClickText(window, channel, seen)) << channel << " " << seen;
        std::this_thread::sleep_for(500ms);
        ASSERT_TRUE(WaitForDumpLine(" text=\"Mail\"$", 10s, seen)) << channel << " " << seen;
        EXPECT_EQ(Texts(), before) << channel << " changed the contact menu";
        EXPECT_EQ(ChildrenOf(window), "") << channel << " started a process";
    }
    EXPECT_FALSE(game->Wait(0ms, false).has_value()) << Log();
    PressOn(window, "Escape");
    EXPECT_TRUE(WaitForDumpLine(" text=\"Cutscenes\"$", 20s, seen)) << "back to the extras: " << seen;

    PressOn(window, "alt+F4");
    const std::optional<int> status = game->Wait(30s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0) << Log();
}

} // namespace
