// The real program's front end on a new save folder: the main menu with its follow bar, a new
// campaign through an empty profile slot, the default difficulty and the opening cutscene.
#include "tests/Window/ProgramFixture.h"

namespace {

using namespace qrn::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The front end's star field ("Backdrop/stars").
constexpr int kStarFieldRgb[3] = {10, 12, 32};

class ProgramMenusTest : public ProgramFixture
{
protected:
    const char* ProgramName() const override { return "BrevantineTolva"; }

    std::string Log() const { return ReadText(work_ / "err.txt"); }

    bool WaitForLog(const std::string& text, std::chrono::milliseconds timeout) const
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (Log().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }

    std::vector<int> EnteredStates() const
    {
        static const std::regex entered(R"(State (\d+) entered)");
        const std::string log = Log();
        std::vector<int> ids;
        for (auto it = std::sregex_iterator(log.begin(), log.end(), entered); it != std::sregex_iterator(); ++it)
            ids.push_back(std::stoi((*it)[1]));
        return ids;
    }

    // Lines showing exactly that text.
    static size_t CountText(const std::vector<std::string>& lines, const std::string& text)
    {
        const std::string wanted = "text=\"" + text + "\"";
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&wanted](const std::string& line) {
            return line.find(wanted) != std::string::npos;
        }));
    }

    // The first text shown inside the focused item's subtree, which the dump lists right after it;
    // empty when nothing is focused.
    static std::string FocusedText(const std::vector<std::string>& lines)
    {
        static const std::regex path(R"(^ui (\S+) )");
        static const std::regex text(R"(text="([^"]+)\")");
        for (size_t i = 0; i < lines.size(); ++i) {
            std::smatch focused;
            if (lines[i].find(" focused") == std::string::npos || !std::regex_search(lines[i], focused, path))
                continue;
            const std::string inside = "ui " + focused[1].str() + "/";
            for (size_t j = i + 1; j < lines.size() && lines[j].rfind(inside, 0) == 0; ++j) {
                std::smatch shown;
                if (std::regex_search(lines[j], shown, text))
                    return shown[1];
            }
        }
        return {};
    }

    static bool HasAcceptPrompt(const std::vector<std::string>& lines)
    {
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("IndicatorBarButton") != std::string::npos &&
                   line.find("prompt=\"menu_accept\"") != std::string::npos;
        });
    }

    fs::path SaveFolder() const { return work_ / "data" / "Brevantine Tolva"; }
};

TEST_F(ProgramMenusTest, ANewCampaignStartsFromTheMainMenuThroughAnEmptySlotAndTheDefaultDifficulty)
{
    auto game = Start({"-set", "Game.SkipIntroCutscene", "1"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    ASSERT_TRUE(WaitForLog("State 4 entered", 40s)) << Log();
    ASSERT_TRUE(WaitForLog("Menu menu_main shown", 20s)) << Log();

    std::string seen;
    ASSERT_TRUE(WaitForDump(
        [](const std::vector<std::string>& lines) {
            for (const char* text : {"Start", "Options", "Extras", "Exit"})
                if (CountText(lines, text) != 1)
                    return false;
            return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
                return line.find("socialmediabar_bot SocialMediaBar") != std::string::npos;
            });
        },
        20s, seen))
        << seen;
    // Behind the main menu: the star field of the front end's backdrop, top left where the shade
    // behind the menus is still clear.
    EXPECT_TRUE(WaitForDesignColour(40, 24, kStarFieldRgb)) << "no backdrop behind the main menu";

    PressOn(window, "Return");
    ASSERT_TRUE(WaitForDump(
        [](const std::vector<std::string>& lines) {
            return CountText(lines, "Empty slot") == 3 && CountText(lines, "No save") == 3;
        },
        20s, seen))
        << seen << Log();

    PressOn(window, "Return");
    ASSERT_TRUE(WaitForDump(
        [](const std::vector<std::string>& lines) {
            return CountText(lines, "Easy") == 1 && CountText(lines, "Regular") >= 1 && CountText(lines, "Hard") == 1 &&
                   CountText(lines, "Ironclad") == 0 && HasAcceptPrompt(lines) && FocusedText(lines) == "Regular";
        },
        20s, seen))
        << seen << Log();

    PressOn(window, "Return");
    ASSERT_TRUE(WaitForDumpLine(R"(text="Start game: Regular")", seen)) << seen << Log();

    PressOn(window, "Return");
    ASSERT_TRUE(WaitForLog("State 3 entered", 20s)) << Log();
    ASSERT_TRUE(WaitForLog("State 5 entered", 90s)) << Log();
    EXPECT_EQ(EnteredStates(), (std::vector<int>{0, 4, 3, 5})) << Log();
    const fs::path save = SaveFolder() / "savegame_000.dat";
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (!fs::exists(save) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(fs::exists(save)) << Log();
    PressOn(window, "alt+F4");
    const std::optional<int> status = game->Wait(30s);
    ASSERT_TRUE(status.has_value()) << "Alt+F4 did not end the program";
    EXPECT_EQ(*status, 0) << Log();
}

} // namespace
