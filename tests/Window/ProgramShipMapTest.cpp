// The map of the own ship (M) in the real program's window: it draws the hull across a good part of
// its frame, and Escape over it closes it without opening the pause menu.
#include "tests/Window/BattleWindow.h"

#include <algorithm>
#include <string>
#include <vector>

namespace program_ship_map_test {

using namespace qrn::test;
using namespace std::chrono_literals;

// The expanded map's area ("panel_big_maparea", view units) and the colour it draws the own ship's
// floor cells in.
constexpr int kBigArea[4] = {360, 140, 1200, 800};
constexpr int kFloorRgb[3] = {68, 85, 102};
// The pause menu's first entry, where its label shows.
constexpr int kPauseEntry[4] = {280, 385, 360, 64};

// Window columns of the view rectangle that hold a pixel of the colour.
int ColumnsWith(const std::vector<unsigned char>& pixels, const int (&viewRect)[4], const int (&rgb)[3])
{
    int columns = 0;
    for (int column = viewRect[0] / 2; column < (viewRect[0] + viewRect[2]) / 2 && column < kWindowRect[2]; ++column)
        for (int row = viewRect[1] / 2; row < (viewRect[1] + viewRect[3]) / 2 && row < kWindowRect[3]; ++row) {
            const size_t at = (static_cast<size_t>(row) * kWindowRect[2] + static_cast<size_t>(column)) * 3;
            if (std::abs(pixels[at] - rgb[0]) <= 2 && std::abs(pixels[at + 1] - rgb[1]) <= 2 &&
                std::abs(pixels[at + 2] - rgb[2]) <= 2) {
                ++columns;
                break;
            }
        }
    return columns;
}

// Near-white pixels of the view rectangle.
int WhiteIn(const std::vector<unsigned char>& pixels, const int (&viewRect)[4])
{
    int white = 0;
    for (int row = viewRect[1] / 2; row < (viewRect[1] + viewRect[3]) / 2; ++row)
        for (int column = viewRect[0] / 2; column < (viewRect[0] + viewRect[2]) / 2; ++column) {
            const size_t at = (static_cast<size_t>(row) * kWindowRect[2] + static_cast<size_t>(column)) * 3;
            if (pixels[at] >= 200 && pixels[at + 1] >= 200 && pixels[at + 2] >= 200)
                ++white;
        }
    return white;
}

class ProgramShipMapTest : public BattleWindowFixture
{};

TEST_F(ProgramShipMapTest, TheShipsMapIsReadableAndEscapeClosesItWithoutPausing)
{
    game_ = Start({"-set", "Debug.Command", "state/game", "-set", "World.DisableSaves", "1"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    ASSERT_TRUE(WaitForLog("player ship built", 90s)) << Log();
    std::string seen;
    ASSERT_TRUE(WaitForDump([](const auto& lines) { return HasLine(lines, "minimap compact"); }, 60s, seen))
        << seen << Log();

    ASSERT_TRUE(PressUntil(
        window, "m", [](const auto& lines) { return HasLine(lines, "minimap expanded"); }, seen))
        << seen;
    const fs::path kept = fs::path(QRN_BINARY_DIR) / "ship_map.png";
    // The hull, 216 view units wide on the ship's own scale, spans at least a quarter of the area.
    const int wanted = kBigArea[2] / 2 / 4;
    int columns = 0;
    for (const auto end = std::chrono::steady_clock::now() + 20s;
         columns < wanted && std::chrono::steady_clock::now() < end;) {
        const std::vector<unsigned char> pixels = Screenshot(kept);
        if (pixels.size() >= static_cast<size_t>(kWindowRect[2]) * kWindowRect[3] * 3)
            columns = ColumnsWith(pixels, kBigArea, kFloorRgb);
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_GE(columns, wanted) << "the ship's map is drawn too small in its frame; see " << kept;

    ASSERT_TRUE(PressUntil(
        window, "Escape", [](const auto& lines) { return HasLine(lines, "minimap compact"); }, seen))
        << seen;
    // A second look, once the menus have had their frames: no pause menu came up over the ship.
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(WaitForDump([](const auto& lines) { return !lines.empty(); }, 20s, seen)) << seen;
    EXPECT_FALSE(HasLine(LastDump(), "menu pause")) << seen;
    const fs::path closed = fs::path(QRN_BINARY_DIR) / "ship_map_closed.png";
    const std::vector<unsigned char> pixels = Screenshot(closed);
    ASSERT_GE(pixels.size(), static_cast<size_t>(kWindowRect[2]) * kWindowRect[3] * 3);
    EXPECT_LT(ColumnsWith(pixels, kBigArea, kFloorRgb), wanted) << "the ship's map stayed open; see " << closed;
    EXPECT_EQ(WhiteIn(pixels, kPauseEntry), 0) << "the pause menu opened over the ship; see " << closed;
}

} // namespace program_ship_map_test
