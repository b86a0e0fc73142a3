// The minimap in the real program's window on the sample battle: on the player's turn the compact
// map shows the ships in its corner area, the "minimap" key expands it in its frame, a press on the
// expanded map moves the battle camera to the world point under the pointer, holding the pointer
// past the map's inner edge pans on, and Escape brings the compact map back.
#include "tests/Window/BattleWindow.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace program_minimap_test {

using namespace qrn::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The first player turn comes after the enemy docked and the crew boarded.
constexpr auto kMinimapTurnWait = 60s;
// The HUD is laid out on a 1920 x 1080 view; the window shows it at half size.
constexpr int kMinimapViewPerWindowPixel = 2;
// Map pixels per world unit at scale 1.
constexpr double kMinimapPixelsPerUnit = 0.15;
// The pointer is held this far (view units) inside the expanded map's right edge to pan.
constexpr int kMinimapEdgeInset = 4;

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
{
protected:
    // The scale of the expanded map in the bundle copy's default menu definition.
    double ExpandedScale() const
    {
        const std::string text = ReadText(work_ / "Bundle" / "Definitions" / "menus.xml");
        std::smatch m;
        static const std::regex scale(R"(<MiniMapScale>([0-9.]+)</MiniMapScale>)");
        return std::regex_search(text, m, scale) ? std::stod(m[1]) : 1.0;
    }
    void Mouse(const std::string& window, int viewX, int viewY, const std::string& action) const
    {
        Tool("xdotool windowfocus --sync " + window);
        Tool("xdotool mousemove --window " + window + " " + std::to_string(viewX / kMinimapViewPerWindowPixel) + " " +
             std::to_string(viewY / kMinimapViewPerWindowPixel) + (action.empty() ? "" : " " + action));
    }
};

TEST_F(ProgramMinimapTest, TheMapExpandsSteersTheCameraPansAtItsEdgeAndCollapsesOnEscape)
{
    const std::string window = StartTheBattle();
    ASSERT_FALSE(window.empty());
    std::string seen;
    ASSERT_TRUE(WaitForDump(MinimapPlayersTurn, kMinimapTurnWait, seen)) << seen << ReadText(work_ / "err.txt");

    // The compact map sits in its corner area and shows the ships: its backdrop is covered by
    // more than the backdrop's colour.
    ASSERT_TRUE(WaitForDump([](const auto& lines) { return HasMinimapForm(lines, "compact"); }, 10s, seen)) << seen;
    std::vector<std::string> dump = LastDump();
    const std::optional<PlacedLine> small = MinimapArea(dump, "panel_small_maparea");
    const std::optional<PlacedLine> shownMap = MinimapArea(dump, "mapui_maparea");
    ASSERT_TRUE(small.has_value() && shownMap.has_value()) << seen;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(shownMap->rect[i], small->rect[i]) << i;
    EXPECT_GT(small->rect[0], 960) << "the compact map belongs in the right half";
    {
        const std::vector<unsigned char> pixels = Screenshot(fs::path(QRN_BINARY_DIR) / "minimap_compact.png");
        const int x0 = small->rect[0] / kMinimapViewPerWindowPixel, y0 = small->rect[1] / kMinimapViewPerWindowPixel;
        const int w = small->rect[2] / kMinimapViewPerWindowPixel, h = small->rect[3] / kMinimapViewPerWindowPixel;
        int differing = 0;
        const std::vector<int> backdrop = {16, 20, 28};
        const std::vector<int> clear = {0, 0, 0};
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const size_t at = (static_cast<size_t>(y) * kWindowRect[2] + x) * 3;
                const auto near = [&](const std::vector<int>& rgb) {
                    return std::abs(pixels[at] - rgb[0]) <= kTolerance &&
                           std::abs(pixels[at + 1] - rgb[1]) <= kTolerance &&
                           std::abs(pixels[at + 2] - rgb[2]) <= kTolerance;
                };
                if (!near(backdrop) && !near(clear))
                    ++differing;
            }
        EXPECT_GT(differing, w * h / 20) << "the compact map shows no ships";
    }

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
    const std::optional<std::pair<double, double>> before = CameraOf(dump);
    ASSERT_TRUE(before.has_value()) << seen;

    // A press off the map's centre: the map detaches at the camera's centre, so the camera moves by
    // the offset in map pixels over the map's pixels per unit.
    const int centreX = big->rect[0] + big->rect[2] / 2, centreY = big->rect[1] + big->rect[3] / 2;
    const int pressX = centreX + 60, pressY = centreY - 40;
    const double perUnit = kMinimapPixelsPerUnit * ExpandedScale();
    const double wantX = before->first + (pressX - centreX) / perUnit;
    const double wantY = before->second + (pressY - centreY) / perUnit;
    Mouse(window, pressX, pressY, "mousedown 1");
    std::optional<std::pair<double, double>> pressed;
    const bool moved = WaitForDump(
        [&](const auto& lines) {
            pressed = CameraOf(lines);
            return pressed && std::abs(pressed->first - wantX) <= 1.0 && std::abs(pressed->second - wantY) <= 1.0;
        },
        10s, seen);
    EXPECT_TRUE(moved) << "camera not at " << wantX << " " << wantY << " from " << before->first << " "
                       << before->second << ":\n"
                       << seen;

    // Held past the inner edge, the view pans on and the camera with it until the allowed range
    // ends. Held at the right edge first, then at the left one: whether or not the right pan reached
    // the end of the range, the left one has room.
    const int rightX = big->rect[0] + big->rect[2] - kMinimapEdgeInset;
    const int leftX = big->rect[0] + kMinimapEdgeInset;
    Mouse(window, rightX, pressY, "");
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(WaitForDump([](const auto& lines) { return CameraOf(lines).has_value(); }, 5s, seen)) << seen;
    const double right = CameraOf(LastDump())->first;
    EXPECT_GE(right, wantX - 1.0) << "the camera went left while the pointer went right";
    Mouse(window, leftX, pressY, "");
    const bool panned = WaitForDump(
        [&](const auto& lines) {
            const std::optional<std::pair<double, double>> now = CameraOf(lines);
            return now && now->first < right - 20.0;
        },
        10s, seen);
    EXPECT_TRUE(panned) << "no pan to the left of " << right << ":\n" << seen;
    Mouse(window, leftX, pressY, "mouseup 1");

    // Escape collapses it; it is not taken as the pause.
    PressOn(window, "Escape");
    ASSERT_TRUE(WaitForDump([](const auto& lines) { return HasMinimapForm(lines, "compact"); }, 10s, seen)) << seen;
    dump = LastDump();
    EXPECT_EQ(std::find(dump.begin(), dump.end(), "menu pause"), dump.end()) << seen;

    QuitWithAltF4(window);
}

} // namespace program_minimap_test
