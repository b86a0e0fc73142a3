// The tutorial drill's card in the real program's window: the drill's script shows it as the battle
// begins, Return turns its three pages (previous disabled on the first, done on the last) and done
// closes it.
#include "tests/Window/BattleWindow.h"

#include <algorithm>
#include <string>
#include <vector>

namespace program_info_card_test {

using namespace qrn::test;
using namespace std::chrono_literals;

// The drill's deck is built and its script run after the crew boarded; a loaded machine runs the
// battle at a fraction of its speed.
constexpr auto kCardWait = 120s;

bool HasNoCard(const std::vector<std::string>& dump)
{
    return std::none_of(dump.begin(), dump.end(),
                        [](const std::string& line) { return line.starts_with("menu card "); });
}

class ProgramInfoCardTest : public BattleWindowFixture
{
protected:
    // The dump's card line on that page (1-based), as the bundle's English texts read.
    std::string CardLine(int page, bool last) const
    {
        return "^menu card card_tutorial title=\"" + English("card_tutorial_title") +
               "\" page=" + std::to_string(page) + "/3 next=\"" + English(last ? "done" : "next") +
               "\" enabled prev=\"" + English("previous") + (page == 1 ? "\" disabled$" : "\" enabled$");
    }
};

TEST_F(ProgramInfoCardTest, TheTutorialDrillsCardTurnsItsPagesAndClosesOnDone)
{
    auto game = Start({"-set", "Debug.SetEncounter", "cowbot_tutorial_drill", "-set", "World.DisableSaves", "1"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    game_ = std::move(game);
    std::string seen;
    ASSERT_TRUE(AcceptTheBriefing(window, seen)) << seen << Log();
    ASSERT_TRUE(WaitForDumpLine(CardLine(1, false), kCardWait, seen)) << seen << Log();
    // A key the card missed is pressed again.
    for (int page = 2; page <= 3; ++page) {
        bool turned = false;
        for (int attempt = 0; attempt < 5 && !turned; ++attempt) {
            PressOn(window, "Return");
            turned = WaitForDumpLine(CardLine(page, page == 3), 10s, seen);
        }
        ASSERT_TRUE(turned) << "page " << page << "\n" << seen;
    }
    bool closed = false;
    for (int attempt = 0; attempt < 5 && !closed; ++attempt) {
        PressOn(window, "Return");
        closed = WaitForDump(HasNoCard, 10s, seen);
    }
    EXPECT_TRUE(closed) << seen;

    QuitWithAltF4(window);
}

} // namespace program_info_card_test
