// The minimap in the real program's window on the sample battle: on the player's turn the compact
// map sits in its corner area, the "minimap" key expands it into its big area inside its frame, and
// Escape brings the compact map back without pausing; the dump carries the camera's centre.
#include "tests/Window/BattleWindow.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace program_minimap_test {

using namespace qrn::test;
using namespace std::chrono_literals;

// The first player turn comes after the enemy docked and the crew boarded.
constexpr auto kMinimapTurnWait = 60s;
// The HUD is laid out on a 1920 x 1080 view; the window shows it at half size.
constexpr int kMinimapViewPerWindowPixel = 2;

std::string MinimapWorldField(const std::vector<std::string>& dump, const std::string& name)
{
    const std::regex field(" " + name + "=(\\S+)");
    for (const std::string& line : dump) {
        std::smatch m;
        if (line.starts_with("world ") && std::regex_search(line, m, field))
            return m[1];
    }
    return {};
}

// The dump's "camera <x> <y>" line.
std::optional<std::pair<double, double>> CameraOf(const std::vector<std::string>& dump)
{
    static const std::regex line(R"(^camera (-?[0-9.]+) (-?[0-9.]+)$)");
    for (const std::string& text : dump) {
        std::smatch m;
        if (std::regex_match(text, m, line))
            return std::make_pair(std::stod(m[1]), std::stod(m[2]));
    }
    return std::nullopt;
}

bool HasMinimapForm(const std::vector<std::string>& dump, const std::string& form)
{
    return std::find(dump.begin(), dump.end(), "minimap " + form) != dump.end();
}

std::optional<PlacedLine> MinimapArea(const std::vector<std::string>& dump, const std::string& name)
{
    for (const PlacedLine& line : PlacedLinesOf(dump, "minimaparea"))
        if (line.name == name)
            return line;
    return std::nullopt;
}

// The player's unit may act and nothing is picked.
bool MinimapPlayersTurn(const std::vector<std::string>& dump)
{
    return MinimapWorldField(dump, "state") == "tactics" && MinimapWorldField(dump, "faction") == kPlayerFaction &&
           MinimapWorldField(dump, "action") == "walk" && MinimapWorldField(dump, "acted") == "0";
}

class ProgramMinimapTest : public BattleWindowFixture
{};

TEST_F(ProgramMinimapTest, TheMapExpandsIntoItsFrameAndCollapsesOnEscape)
{
    const std::string window = StartTheBattle();
    ASSERT_FALSE(window.empty());
    std::string seen;
    ASSERT_TRUE(WaitForDump(MinimapPlayersTurn, kMinimapTurnWait, seen)) << seen << ReadText(work_ / "err.txt");

    // The compact map sits in its corner area; the camera's centre is dumped beside it.
    ASSERT_TRUE(WaitForDump([](const auto& lines) { return HasMinimapForm(lines, "compact"); }, 10s, seen)) << seen;
    std::vector<std::string> dump = LastDump();
    EXPECT_TRUE(CameraOf(dump).has_value()) << seen;
    const std::optional<PlacedLine> small = MinimapArea(dump, "panel_small_maparea");
    const std::optional<PlacedLine> shownMap = MinimapArea(dump, "mapui_maparea");
    ASSERT_TRUE(small.has_value() && shownMap.has_value()) << seen;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(shownMap->rect[i], small->rect[i]) << i;
    EXPECT_GT(small->rect[0], 960) << "the compact map belongs in the right half";

    // The "minimap" key expands it into its big area.
    PressOn(window, "m");
    ASSERT_TRUE(WaitForDump([](const auto& lines) { return HasMinimapForm(lines, "expanded"); }, 10s, seen)) << seen;
    dump = LastDump();
    const std::optional<PlacedLine> big = MinimapArea(dump, "panel_big_maparea");
    const std::optional<PlacedLine> bigMap = MinimapArea(dump, "mapui_maparea");
    ASSERT_TRUE(big.has_value() && bigMap.has_value()) << seen;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bigMap->rect[i], big->rect[i]) << i;
    // The frame's centre piece shows in the margin the frame is grown by around the big area.
    const int frameRgb[3] = {90, 110, 140};
    EXPECT_TRUE(WaitForDesignColour(big->rect[0] - 4, big->rect[1] + big->rect[3] / 2, frameRgb)) << "no map frame";

    // Escape collapses it; it is not taken as the pause.
    PressOn(window, "Escape");
    ASSERT_TRUE(WaitForDump([](const auto& lines) { return HasMinimapForm(lines, "compact"); }, 10s, seen)) << seen;
    dump = LastDump();
    EXPECT_EQ(std::find(dump.begin(), dump.end(), "menu pause"), dump.end()) << seen;

    QuitWithAltF4(window);
}

} // namespace program_minimap_test
