// The own ship in the real program's window: a new campaign's captain stands on the ship beside the
// map console, which is drawn there. Holding a direction key walks the captain; at the console the
// use key opens the space map, and a click on the console walks there and opens it too. The map
// then shows its ship and nodes where the dump draws them.
#include "tests/Window/SpaceMapWindow.h"

#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace program_own_ship_test {

using namespace qrn::test;
using namespace std::chrono_literals;

// The lit screen of the console's drawing (Characters/Props/console_screen.png in the pictures).
const std::vector<int> kConsoleScreenRgb = {80, 220, 230};
// Half the side, in window pixels, of the square looked at around the console's middle: the
// console's screen lies inside it at any of the roaming camera's zooms.
constexpr int kConsoleLookRadius = 48;
// The console's screen covers more pixels than that at any of those zooms.
constexpr int kConsoleScreenPixels = 20;
constexpr int kNodeLookRadius = 8;
// Long enough for the captain to walk a few tiles on a loaded machine.
constexpr auto kWalkWait = 30s;

// One "usable <id> <definition> <tile x>,<tile y> at=<view x>,<view y>" line of the dump.
struct DumpUsable
{
    std::string name;
    int tileX = 0;
    int tileY = 0;
    int atX = 0;
    int atY = 0;
};

std::optional<DumpUsable> UsableOf(const std::vector<std::string>& dump, const std::string& name)
{
    static const std::regex line(R"(^usable \d+ (\S+) (-?\d+),(-?\d+) at=(-?\d+),(-?\d+)$)");
    for (const std::string& text : dump) {
        std::smatch m;
        if (std::regex_match(text, m, line) && m[1] == name)
            return DumpUsable{m[1], std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])};
    }
    return std::nullopt;
}

// The active unit's line: the captain while the crew roams its ship.
std::optional<DumpUnit> CaptainOf(const std::vector<std::string>& dump)
{
    const std::string active = DumpField(WorldOf(dump), "active");
    for (const DumpUnit& unit : DumpUnits(dump))
        if (unit.id == active)
            return unit;
    return std::nullopt;
}

// The captain roams with nothing held back, and the console is listed.
bool Roaming(const std::vector<std::string>& dump)
{
    const std::string world = WorldOf(dump);
    return DumpField(world, "state") == "roaming" && DumpField(world, "action") == "roam" &&
           DumpField(world, "input") == "free" && CaptainOf(dump).has_value() &&
           UsableOf(dump, "map_console").has_value() && !MapLineOf(dump).has_value();
}

class ProgramOwnShipTest : public SpaceMapWindowFixture
{
protected:
    const char* ProgramName() const override { return "BrevantineTolva"; }

    // From the logos through the menus into a new campaign, until its captain roams the own ship;
    // the window's id.
    std::string BoardTheOwnShip(std::string& seen)
    {
        game_ = Start({"-set", "Game.SkipIntroCutscene", "1"});
        const std::string window = FindWindow("Brevantine Tolva");
        EXPECT_FALSE(window.empty()) << Log();
        if (window.empty())
            return window;
        WalkToANewCampaign(window);
        if (HasFatalFailure())
            return {};
        EXPECT_TRUE(WaitForLog("player ship built", 90s)) << Log();
        EXPECT_TRUE(WaitForDump(Roaming, 90s, seen)) << seen << Log();
        return window;
    }

    // Pixels of the console's screen colour around its middle, as the window shows it now.
    int ConsoleScreenPixels(const DumpUsable& console, const std::string& kept) const
    {
        const std::vector<unsigned char> shot = Screenshot(fs::path(QRN_BINARY_DIR) / kept);
        const int cx = console.atX / kViewPerWindowPixel;
        const int cy = console.atY / kViewPerWindowPixel;
        int count = 0;
        for (int y = std::max(0, cy - kConsoleLookRadius); y < std::min(kWindowRect[3], cy + kConsoleLookRadius); ++y) {
            for (int x = std::max(0, cx - kConsoleLookRadius); x < std::min(kWindowRect[2], cx + kConsoleLookRadius);
                 ++x) {
                const size_t at = (static_cast<size_t>(y) * kWindowRect[2] + x) * 3;
                if (at + 2 < shot.size() && std::abs(shot[at] - kConsoleScreenRgb[0]) <= kTolerance &&
                    std::abs(shot[at + 1] - kConsoleScreenRgb[1]) <= kTolerance &&
                    std::abs(shot[at + 2] - kConsoleScreenRgb[2]) <= kTolerance)
                    ++count;
            }
        }
        return count;
    }

    // Waits until the window shows the console's screen around where the dump puts the console:
    // the ship fades in and the camera settles on the captain first. `console` gets the last place.
    bool WaitForTheConsoleDrawn(DumpUsable& console, const std::string& kept, std::string& seen)
    {
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < end) {
            if (!WaitForDump(Roaming, 20s, seen))
                return false;
            console = *UsableOf(LastDump(), "map_console");
            if (ConsoleScreenPixels(console, kept) > kConsoleScreenPixels)
                return true;
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }

    // Lit pixels of the screen around a point of the view.
    int LitAround(const ViewPoint& point) const
    {
        return LitPixels(kWindowRect[0] + point.x / kViewPerWindowPixel - kNodeLookRadius,
                         kWindowRect[1] + point.y / kViewPerWindowPixel - kNodeLookRadius, 2 * kNodeLookRadius,
                         2 * kNodeLookRadius);
    }

    // The map has opened on the campaign's start node: its first quest's offer is declined, and once
    // the camera is back on the ship the ship and the start node are drawn where the dump says.
    void ExpectTheMapShows(const std::string& window, std::string& seen)
    {
        ASSERT_TRUE(WaitForDump([](const auto& lines) { return MapLineOf(lines).has_value(); }, kMapWait, seen))
            << seen << Log();
        EXPECT_TRUE(OnNode(LastDump(), "sector_1", "start")) << seen;
        ASSERT_TRUE(ClickText(window, "No", seen)) << seen << Log();
        ASSERT_TRUE(
            WaitForDump([](const auto& lines) { return MapSettled(lines) && ShipAtNode(lines, "sector_1", "start"); },
                        kMapWait, seen))
            << seen;
        const std::vector<std::string> dump = LastDump();
        Screenshot(fs::path(QRN_BINARY_DIR) / "own_ship_map.png");
        const std::optional<ViewPoint> ship = ShipOf(dump);
        ASSERT_TRUE(ship.has_value()) << seen;
        EXPECT_GT(LitAround(*ship), 0) << "the ship is drawn at " << ship->x << "," << ship->y;
        for (const char* name : {"bar_1", "mission_1"}) {
            const std::optional<ViewPoint> node = NodeOf(dump, name);
            ASSERT_TRUE(node.has_value()) << name << " is in view: " << seen;
            EXPECT_GT(LitAround(*node), 0) << name << " is drawn at " << node->x << "," << node->y;
        }
    }

    // The captain stands on the tile and no longer walks: two dumps in a row show it at the same
    // point.
    bool StandsOn(int tileX, int tileY, std::string& seen) const
    {
        std::optional<DumpUnit> last;
        return WaitForDump(
            [&](const auto& lines) {
                const std::optional<DumpUnit> captain = CaptainOf(lines);
                const bool still = captain && last && captain->atX == last->atX && captain->atY == last->atY;
                last = captain;
                return still && captain->tileX == tileX && captain->tileY == tileY;
            },
            kWalkWait, seen);
    }
};

TEST_F(ProgramOwnShipTest, TheDirectionKeysWalkTheCaptainToTheDrawnConsoleAndTheUseKeyOpensTheMap)
{
    std::string seen;
    const std::string window = BoardTheOwnShip(seen);
    ASSERT_FALSE(window.empty());
    ASSERT_FALSE(HasFailure());
    DumpUsable console;
    EXPECT_TRUE(WaitForTheConsoleDrawn(console, "own_ship_console.png", seen))
        << "the console is not drawn around " << console.atX << "," << console.atY << " (view units): " << seen;
    const DumpUnit start = *CaptainOf(LastDump());
    ASSERT_EQ(start.tileY, console.tileY) << "the console stands on the captain's floor: " << seen;
    ASSERT_LT(console.tileX, start.tileX) << "the console stands left of the captain: " << seen;

    // Not yet at the console: the use key does nothing.
    PressOn(window, "e");
    EXPECT_FALSE(WaitForDump([](const auto& lines) { return MapLineOf(lines).has_value(); }, 3s, seen))
        << "the map opened away from the console: " << seen;

    // Left held walks the captain left along the floor to the console, which stands against the
    // room's end wall: the key is held until the captain stops there.
    Tool("xdotool windowfocus --sync " + window);
    Tool("xdotool keydown --window " + window + " Left");
    const bool reached = StandsOn(console.tileX, console.tileY, seen);
    Tool("xdotool keyup --window " + window + " Left");
    ASSERT_TRUE(reached) << "holding Left did not walk the captain to the console's tile " << console.tileX << ": "
                         << seen;
    ASSERT_TRUE(StandsOn(console.tileX, console.tileY, seen)) << seen;

    // At the console the use key opens the map; a press the loaded program missed is made again.
    const auto mapOpen = [](const auto& lines) { return MapLineOf(lines).has_value(); };
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        PressOn(window, "e");
        opened = WaitForDump(mapOpen, 20s, seen);
    }
    ASSERT_TRUE(opened) << "the use key at the console did not open the map: " << seen;
    ASSERT_NO_FATAL_FAILURE(ExpectTheMapShows(window, seen));
    ASSERT_NO_FATAL_FAILURE(QuitWithAltF4(window));
}

TEST_F(ProgramOwnShipTest, AClickOnTheConsoleWalksTheCaptainThereAndOpensTheMap)
{
    std::string seen;
    const std::string window = BoardTheOwnShip(seen);
    ASSERT_FALSE(window.empty());
    ASSERT_FALSE(HasFailure());
    DumpUsable console;
    EXPECT_TRUE(WaitForTheConsoleDrawn(console, "own_ship_console_click.png", seen))
        << "the console is not drawn around " << console.atX << "," << console.atY << " (view units): " << seen;

    // A left click where the console is drawn: the captain walks there and uses it. A click the
    // loaded program missed is made again.
    const auto mapOpen = [](const auto& lines) { return MapLineOf(lines).has_value(); };
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        // Where the console shows now: the camera follows the walking captain.
        if (const std::optional<DumpUsable> now = UsableOf(LastDump(), "map_console"))
            console = *now;
        Tool("xdotool windowfocus --sync " + window);
        Tool("xdotool mousemove --window " + window + " " + std::to_string(console.atX / kViewPerWindowPixel) + " " +
             std::to_string(console.atY / kViewPerWindowPixel) + " click 1");
        opened = WaitForDump(mapOpen, 20s, seen);
    }
    ASSERT_TRUE(opened) << "a click on the console did not open the map: " << seen;
    ASSERT_NO_FATAL_FAILURE(ExpectTheMapShows(window, seen));
    const std::optional<DumpUnit> captain = CaptainOf(LastDump());
    if (captain.has_value()) {
        EXPECT_EQ(captain->tileX, console.tileX) << "the map opened before the captain reached the console: " << seen;
    }
    ASSERT_NO_FATAL_FAILURE(QuitWithAltF4(window));
}

} // namespace program_own_ship_test
