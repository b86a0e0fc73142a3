// The pause menu of a battle in the real program's window: Escape on the player's turn opens its
// column (items, options, the mission button, exit); exit asks first and a yes leaves for the main
// menu, while the mission button asks first and a yes asks the battle to end the mission.
#include "tests/Window/BattleWindow.h"

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace program_pause_menu_test {

using namespace qrn::test;
using namespace std::chrono_literals;

// The column's buttons from the top, by their string keys.
constexpr const char* kColumn[] = {"menu_loadout", "menu_options", "menu_abort", "menu_exit"};

class ProgramPauseMenuTest : public BattleWindowFixture
{
protected:
    // The texts shown under the pause menu, in the dump's order.
    static std::vector<std::string> PauseTexts(const std::vector<std::string>& dump)
    {
        static const std::regex text(R"re(^ui pause/\S+ .* text="(.*)"$)re");
        std::vector<std::string> texts;
        for (const std::string& line : dump) {
            std::smatch m;
            if (std::regex_match(line, m, text) && !m[1].str().empty())
                texts.push_back(m[1]);
        }
        return texts;
    }

    static bool PlayersTurn(const std::vector<std::string>& dump)
    {
        static const std::regex tactics(R"(^world .* state=tactics( |$))");
        static const std::regex player(std::string(R"(^world .* faction=)") + kPlayerFaction + "( |$)");
        return std::any_of(dump.begin(), dump.end(), [](const std::string& line) {
            return std::regex_search(line, tactics) && std::regex_search(line, player);
        });
    }

    // The battle on the player's turn with the pause menu open, once its mission button may be used
    // (the crew has boarded); the window's id. A menu opened too early is closed and opened again.
    std::string PauseTheBattle(std::string& seen)
    {
        const std::string window = StartTheBattle();
        if (window.empty())
            return window;
        EXPECT_TRUE(WaitForDump(PlayersTurn, 120s, seen)) << "no player's turn:\n" << seen << Log();
        const std::string abort = TextPattern(English("menu_abort"));
        // The button's own line, the last one above its label's, carries the disabled flag.
        const auto usable = [&abort](const std::vector<std::string>& lines) {
            for (size_t i = 0; i < lines.size(); ++i) {
                if (lines[i].find(abort) == std::string::npos)
                    continue;
                for (size_t j = i; j-- > 0;)
                    if (lines[j].starts_with("ui pause/") && lines[j].find(" CompoundButton ") != std::string::npos)
                        return lines[j].find(" disabled") == std::string::npos;
            }
            return false;
        };
        bool ready = false;
        for (int attempt = 0; attempt < 20 && !ready; ++attempt) {
            if (!HasLine(LastDump(), "menu pause")) {
                PressOn(window, "Escape");
                if (!WaitForDumpLine("^menu pause$", 10s, seen))
                    continue;
            }
            ready = WaitForDump(usable, 2s, seen);
            if (!ready) {
                PressOn(window, "Escape");
                WaitForDump(Without("menu pause"), 10s, seen);
                std::this_thread::sleep_for(2s);
            }
        }
        EXPECT_TRUE(ready) << "the mission button never became usable:\n" << seen << Log();
        return window;
    }

    static bool HasLine(const std::vector<std::string>& dump, const std::string& line)
    {
        return std::find(dump.begin(), dump.end(), line) != dump.end();
    }

    // Clicks the column's button of that key, then the popup's answer.
    void AnswerButton(const std::string& window, const char* key, const std::string& titleKey, const char* answer,
                      std::string& seen)
    {
        ASSERT_TRUE(ClickText(window, English(key), seen)) << seen;
        ASSERT_TRUE(WaitForDumpLine(TextPattern(English(titleKey)), 20s, seen)) << "no question:\n" << seen;
        ASSERT_TRUE(ClickText(window, English(answer), seen)) << seen;
    }
};

TEST_F(ProgramPauseMenuTest, EscapeShowsTheColumnAndExitWithYesLeavesForTheMainMenu)
{
    std::string seen;
    const std::string window = PauseTheBattle(seen);
    ASSERT_FALSE(window.empty());
    ASSERT_FALSE(HasFatalFailure());

    // Each button once, from the top in this order.
    std::vector<std::string> column;
    for (const char* key : kColumn)
        column.push_back(English(key));
    ASSERT_TRUE(WaitForDump(
        [&column](const auto& lines) {
            const std::vector<std::string> texts = PauseTexts(lines);
            std::vector<std::string> shown;
            for (const std::string& text : texts)
                if (std::find(column.begin(), column.end(), text) != column.end())
                    shown.push_back(text);
            return shown == column;
        },
        20s, seen))
        << "the column is not Items, Options, Abort mission, Exit:\n"
        << seen;

    ASSERT_NO_FATAL_FAILURE(AnswerButton(window, "menu_exit", "popup_confirm_exit_to_menu_title", "yes", seen));
    EXPECT_TRUE(WaitForLog("State 4 entered", 60s)) << Log();
    const std::vector<int> states = EnteredStates();
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), 4) << Log();
    QuitWithAltF4(window);
}

TEST_F(ProgramPauseMenuTest, TheMissionButtonWithYesRequestsTheMissionsEnd)
{
    std::string seen;
    const std::string window = PauseTheBattle(seen);
    ASSERT_FALSE(window.empty());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Log().find("Pause menu: end-mission request"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(AnswerButton(window, "menu_abort", "popup_confirm_abort_mission_title", "yes", seen));
    EXPECT_TRUE(WaitForLog("Pause menu: end-mission request", 30s)) << Log();
    EXPECT_EQ(Log().find("State 4 entered"), std::string::npos) << "the battle left for the main menu";
    QuitWithAltF4(window);
}

} // namespace program_pause_menu_test
