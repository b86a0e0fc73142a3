// The minimap in the real program's window on the sample battle: on the player's turn the compact
// map sits in its corner area, the "minimap" key expands it into its big area inside its frame, and
// Escape brings the compact map back without pausing; the dump carries the camera's centre. A press
// on the expanded map moves the camera under the pointer, a press held past its inner edge pans it to
// the end of its range, and Escape still collapses the map after that. On the survey drill the cells
// of the zone the crew must hold show on the map where the crew boarded.
#include "tests/Window/BattleWindow.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace program_minimap_test {

using namespace qrn::test;
using namespace std::chrono_literals;

// The first player turn comes after the enemy docked and the crew boarded; a loaded machine runs the
// battle at a fraction of its speed.
constexpr auto kMinimapTurnWait = 120s;
// The HUD is laid out on a 1920 x 1080 view; the window shows it at half size.
constexpr int kMinimapViewPerWindowPixel = 2;
// The expanded map's scale the test sets: at the sample's scale of 1 a whole view unit of pointer is
// more than six world units, and the inner rectangle wider than the ships' range.
constexpr const char* kMinimapTestScale = "3";
// Map pixels per world unit of the expanded map: 0.15 per unit of scale.
constexpr double kMinimapPixelsPerUnit = 0.15 * 3;
// The camera's look point is set straight from the pointer; what the dump shows of it is rounded to
// hundredths, and the pointer, the dumped map rectangle and the view's half-size window pixels are
// all whole view units, so the world point under the pointer is known exactly.
constexpr double kMinimapCameraTolerance = 1.0;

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

// The dump's "minimaprange <left> <top> <right> <bottom>": where the expanded map lets the camera go.
std::optional<std::vector<double>> RangeOf(const std::vector<std::string>& dump)
{
    static const std::regex line(R"(^minimaprange (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+)$)");
    for (const std::string& text : dump) {
        std::smatch m;
        if (std::regex_match(text, m, line))
            return std::vector<double>{std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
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

// The player's unit has not acted on the player's turn; which of its actions is picked may change
// while the test waits (an alerted enemy in reach brings up its shot).
bool MinimapPlayerHasNotActed(const std::vector<std::string>& dump)
{
    return MinimapWorldField(dump, "state") == "tactics" && MinimapWorldField(dump, "faction") == kPlayerFaction &&
           MinimapWorldField(dump, "acted") == "0";
}

// The expanded map on the player's turn, shown fully (while something in the battle moves it fades
// and takes no input), once the player's ship has undocked and left: only the enemy ship stays, so
// the range the map lets the camera go no longer shrinks under a drag (which would block it until the
// next press).
bool MinimapReadyToSteer(const std::vector<std::string>& dump)
{
    const auto faded = [](const std::string& line) { return line.starts_with("minimapalpha "); };
    return MinimapPlayerHasNotActed(dump) && HasMinimapForm(dump, "expanded") &&
           std::none_of(dump.begin(), dump.end(), faded) &&
           std::find(dump.begin(), dump.end(), "minimapships 1") != dump.end() && RangeOf(dump).has_value();
}

// The dump's "minimapzones <objective> <other>": the zone cells the map shows; nothing without one.
std::optional<std::pair<int, int>> ZoneCellsOf(const std::vector<std::string>& dump)
{
    static const std::regex line(R"(^minimapzones ([0-9]+) ([0-9]+)$)");
    for (const std::string& text : dump) {
        std::smatch m;
        if (std::regex_match(text, m, line))
            return std::make_pair(std::stoi(m[1]), std::stoi(m[2]));
    }
    return std::nullopt;
}

// Pixels of the colour inside a rectangle of view units, read from the window's pixels.
int MinimapColourIn(const std::vector<unsigned char>& pixels, const std::vector<int>& rgb, const int (&rect)[4])
{
    int count = 0;
    const int left = rect[0] / kMinimapViewPerWindowPixel, top = rect[1] / kMinimapViewPerWindowPixel;
    const int right = (rect[0] + rect[2]) / kMinimapViewPerWindowPixel;
    const int bottom = (rect[1] + rect[3]) / kMinimapViewPerWindowPixel;
    for (int y = std::max(top, 0); y < std::min(bottom, kWindowRect[3]); ++y)
        for (int x = std::max(left, 0); x < std::min(right, kWindowRect[2]); ++x) {
            const size_t i = (static_cast<size_t>(y) * kWindowRect[2] + x) * 3;
            if (i + 2 < pixels.size() && std::abs(pixels[i] - rgb[0]) <= kTolerance &&
                std::abs(pixels[i + 1] - rgb[1]) <= kTolerance && std::abs(pixels[i + 2] - rgb[2]) <= kTolerance)
                ++count;
        }
    return count;
}

class ProgramMinimapTest : public BattleWindowFixture
{
protected:
    // The pointer over a point of the view, in the window's pixels.
    void MovePointerTo(const std::string& window, int viewX, int viewY)
    {
        Tool("xdotool mousemove --window " + window + " " + std::to_string(viewX / kMinimapViewPerWindowPixel) + " " +
             std::to_string(viewY / kMinimapViewPerWindowPixel));
    }

    // Presses the left button with the pointer over a point of the view. The window takes the focus
    // first: without it the program does not see the button held, and a drag would end at once.
    void HoldPointerAt(const std::string& window, int viewX, int viewY)
    {
        Tool("xdotool windowfocus --sync " + window);
        MovePointerTo(window, viewX, viewY);
        Tool("xdotool mousedown 1");
    }

    // Waits until the map may be steered and two dumps in a row agree on the camera's range; the
    // range then.
    std::optional<std::vector<double>> SettledRange(std::string& seen)
    {
        std::optional<std::vector<double>> last;
        for (int i = 0; i < 50; ++i) {
            if (!WaitForDump(MinimapReadyToSteer, kMinimapTurnWait, seen))
                return std::nullopt;
            const auto now = RangeOf(LastDump());
            if (last && now == last)
                return now;
            last = now;
            std::this_thread::sleep_for(200ms);
        }
        return std::nullopt;
    }

    // The camera's centre once two dumps in a row agree on it.
    std::optional<std::pair<double, double>> SettledCamera()
    {
        std::optional<std::pair<double, double>> last;
        std::string seen;
        for (int i = 0; i < 50; ++i) {
            if (!WaitForDump([](const auto& lines) { return CameraOf(lines).has_value(); }, 5s, seen))
                return std::nullopt;
            const auto now = CameraOf(LastDump());
            if (last && now && std::abs(now->first - last->first) < 0.01 && std::abs(now->second - last->second) < 0.01)
                return now;
            last = now;
            std::this_thread::sleep_for(100ms);
        }
        return std::nullopt;
    }
};

TEST_F(ProgramMinimapTest, TheMapExpandsIntoItsFrameAndCollapsesOnEscape)
{
    ReplaceInBundle("Definitions/menus.xml", "<MiniMapScale>3</MiniMapScale>",
                    std::string("<MiniMapScale>") + kMinimapTestScale + "</MiniMapScale>");
    const std::string window = StartTheBattle();
    ASSERT_FALSE(window.empty());
    std::string seen;
    ASSERT_TRUE(WaitForDump(MinimapPlayersTurn, kMinimapTurnWait, seen)) << seen << Log();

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

    // The ships' pictures show inside the compact rectangle: the unexplored silhouette and the
    // uncovered rooms the crew boarded into; the units' icons stay inside it too.
    const std::vector<int> filled = PictureColour("Textures/Minimap/filled.png");
    const std::vector<int> inner = PictureColour("Textures/Minimap/inner.png");
    const std::vector<int> unitIcon = PictureColour("Textures/Minimap/icon_unit.png");
    ASSERT_TRUE(filled.size() == 3 && inner.size() == 3 && unitIcon.size() == 3);
    std::vector<unsigned char> pixels;
    for (int i = 0; i < 50 && (MinimapColourIn(pixels, filled, small->rect) == 0 ||
                               MinimapColourIn(pixels, inner, small->rect) == 0);
         ++i) {
        std::this_thread::sleep_for(100ms);
        pixels = Screenshot(fs::path(QRN_BINARY_DIR) / "minimap_compact.png");
    }
    EXPECT_GT(MinimapColourIn(pixels, filled, small->rect), 0) << "no unexplored ship cells in the compact map";
    EXPECT_GT(MinimapColourIn(pixels, inner, small->rect), 0) << "no uncovered ship cells in the compact map";
    const int whole[4] = {0, 0, 1920, 1080};
    EXPECT_EQ(MinimapColourIn(pixels, unitIcon, whole), MinimapColourIn(pixels, unitIcon, small->rect))
        << "map icons drawn outside the compact map";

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

    // Expanded again, a press inside the map steers the camera.
    PressOn(window, "m");
    ASSERT_TRUE(WaitForDump([](const auto& lines) { return HasMinimapForm(lines, "expanded"); }, 10s, seen)) << seen;

    // The pointer waits over the map's centre, off the battle, while the player's ship leaves.
    const int centreX = big->rect[0] + big->rect[2] / 2, centreY = big->rect[1] + big->rect[3] / 2;
    MovePointerTo(window, centreX, centreY);
    ASSERT_TRUE(SettledRange(seen).has_value()) << seen;
    // A press inside the expanded map, well inside its inner rectangle, moves the camera to the
    // world point under the pointer: the camera's centre plus the pointer's offset from the map's
    // centre in map pixels.
    const std::optional<std::pair<double, double>> before = SettledCamera();
    ASSERT_TRUE(before.has_value());
    const std::string actionBefore = MinimapWorldField(LastDump(), "action");
    const int pressX = centreX + 40, pressY = centreY + 20;
    HoldPointerAt(window, pressX, pressY);
    const std::optional<std::pair<double, double>> steered = SettledCamera();
    Tool("xdotool mouseup 1");
    ASSERT_TRUE(steered.has_value());
    EXPECT_NEAR(steered->first, before->first + (pressX - centreX) / kMinimapPixelsPerUnit, kMinimapCameraTolerance);
    EXPECT_NEAR(steered->second, before->second + (pressY - centreY) / kMinimapPixelsPerUnit, kMinimapCameraTolerance);
    dump = LastDump();
    EXPECT_TRUE(MinimapPlayerHasNotActed(dump) && HasMinimapForm(dump, "expanded")) << "the press reached the battle\n"
                                                                                    << seen;

    // Held past the inner rectangle's left edge (half the camera's width in map pixels inside the
    // map's edge), the camera pans left until the allowed range ends and stays there while the
    // pointer is held.
    const std::optional<std::vector<double>> range = SettledRange(seen);
    ASSERT_TRUE(range.has_value()) << seen;
    // The release that ended the drag was the map's: the action bar, which picks the shot when the
    // pointer's button is let go, did not see it.
    EXPECT_EQ(MinimapWorldField(LastDump(), "action"), actionBefore) << seen;
    HoldPointerAt(window, big->rect[0] + 6, centreY);
    const std::optional<std::pair<double, double>> panned = SettledCamera();
    Tool("xdotool mouseup 1");
    ASSERT_TRUE(panned.has_value());
    EXPECT_NEAR(panned->first, (*range)[0], kMinimapCameraTolerance) << "the pan stopped short of the range's end";

    // Escape collapses the map after the drag; it is not taken as the pause.
    ASSERT_TRUE(SettledRange(seen).has_value()) << seen;
    PressOn(window, "Escape");
    ASSERT_TRUE(WaitForDump([](const auto& lines) { return HasMinimapForm(lines, "compact"); }, 10s, seen)) << seen;
    dump = LastDump();
    EXPECT_EQ(std::find(dump.begin(), dump.end(), "menu pause"), dump.end()) << seen;

    QuitWithAltF4(window);
}

// The survey drill's zone to hold lies on the deck the crew boards into: its cells show on the map
// in the objective zone's colour, and the map reports them as objective zone cells.
TEST_F(ProgramMinimapTest, TheZoneToHoldShowsOnTheMapWhereTheCrewBoarded)
{
    ReplaceInBundle("Definitions/menus.xml", "<MiniMapScale>3</MiniMapScale>",
                    std::string("<MiniMapScale>") + kMinimapTestScale + "</MiniMapScale>");
    auto game = Start({"-set", "Debug.SetEncounter", "cowbot_survey_drill", "-set", "World.DisableSaves", "1"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    game_ = std::move(game);
    std::string seen;
    ASSERT_TRUE(AcceptTheBriefing(window, seen)) << seen << Log();
    ASSERT_TRUE(WaitForDump(MinimapPlayersTurn, kMinimapTurnWait, seen)) << seen << Log();
    // The zone is the encounter's first objective: it is laid out when the battle starts, along the
    // floor the crew stands on (the drill's evacuation zone shows beside it).
    const auto objectiveCells = [](const auto& lines) {
        const std::optional<std::pair<int, int>> cells = ZoneCellsOf(lines);
        return cells.has_value() && cells->first > 0;
    };
    EXPECT_TRUE(WaitForDump(objectiveCells, 10s, seen)) << seen;

    // Expanded and shown fully, the map draws them in the objective zone's colour inside its area.
    PressOn(window, "m");
    const auto shown = [](const auto& lines) {
        const auto faded = [](const std::string& line) { return line.starts_with("minimapalpha "); };
        return HasMinimapForm(lines, "expanded") && std::none_of(lines.begin(), lines.end(), faded);
    };
    ASSERT_TRUE(WaitForDump(shown, 10s, seen)) << seen;
    const std::optional<PlacedLine> big = MinimapArea(LastDump(), "panel_big_maparea");
    ASSERT_TRUE(big.has_value()) << seen;
    const std::vector<int> zoneColour = PictureColour("Textures/Minimap/icon_objective_zone.png");
    ASSERT_EQ(zoneColour.size(), 3u);
    std::vector<unsigned char> pixels;
    for (int i = 0; i < 50 && MinimapColourIn(pixels, zoneColour, big->rect) == 0; ++i) {
        std::this_thread::sleep_for(100ms);
        pixels = Screenshot(fs::path(QRN_BINARY_DIR) / "minimap_zone.png");
    }
    EXPECT_GT(MinimapColourIn(pixels, zoneColour, big->rect), 0) << "no zone cells on the expanded map\n" << seen;

    QuitWithAltF4(window);
}

} // namespace program_minimap_test
