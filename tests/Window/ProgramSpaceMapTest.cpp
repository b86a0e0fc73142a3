// The space map in the real program's window: a new campaign's crew opens the map through the debug
// command that stands in for the ship's console. The map's line names the campaign's territory and
// the ship's node; the ship and the nodes in view are drawn where the dump says. The arrow key and
// clicks on reachable nodes move the ship, a click on a node it cannot reach does nothing, the exit
// taken at its node fades into the next sector, and a campaign continued after quitting has the ship where it was.
#include "tests/Window/SpaceMapWindow.h"

#include <algorithm>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace program_space_map_test {

using namespace qrn::test;
using namespace std::chrono_literals;

// Half the side, in window pixels, of the square looked at around a drawn point: a node's look or
// the ship is bigger than that.
constexpr int kLookRadius = 8;

class ProgramSpaceMapTest : public SpaceMapWindowFixture
{
protected:
    // Lit pixels of the screen around a point of the view.
    int LitAround(const ViewPoint& point) const
    {
        return LitPixels(kWindowRect[0] + point.x / kViewPerWindowPixel - kLookRadius,
                         kWindowRect[1] + point.y / kViewPerWindowPixel - kLookRadius, 2 * kLookRadius,
                         2 * kLookRadius);
    }

    size_t ShipMoveSounds() const
    {
        const std::string log = Log();
        const std::string cue = "Sound request ship_move";
        size_t count = 0;
        for (size_t at = log.find(cue); at != std::string::npos; at = log.find(cue, at + cue.size()))
            ++count;
        return count;
    }
};

TEST_F(ProgramSpaceMapTest, TheOpenMapCommandOpensTheMapOnTheCampaignsStartNode)
{
    auto game = Start({"-set", "Debug.Command", "state/game", "-set", "World.DisableSaves", "1"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    ASSERT_TRUE(WaitForLog("player ship built", 90s)) << Log();
    std::string seen;
    ASSERT_TRUE(WaitForDump([](const auto& lines) { return !lines.empty(); }, 30s, seen)) << Log();
    EXPECT_FALSE(MapLineOf(LastDump()).has_value()) << "the map is closed until the console is used: " << seen;
    EXPECT_TRUE(NodesOf(LastDump()).empty()) << seen;

    ASSERT_TRUE(SendToPipe({"-set", "Debug.Command", "space/openMap"}));
    ASSERT_TRUE(WaitForDump([](const auto& lines) { return MapLineOf(lines).has_value(); }, kMapWait, seen))
        << seen << Log();
    const MapLine opened = *MapLineOf(LastDump());
    EXPECT_EQ(opened.territory, "sector_1") << seen;
    EXPECT_EQ(opened.node, "start") << "a new campaign starts on the territory's start node: " << seen;
    // The start node sits at the map's origin, where the ship is placed.
    EXPECT_EQ(opened.x, 0.0) << seen;
    EXPECT_EQ(opened.y, 0.0) << seen;
    ASSERT_NO_FATAL_FAILURE(QuitWithAltF4(window, *game));
}

TEST_F(ProgramSpaceMapTest, TheShipTravelsTakesTheExitAndAContinuedCampaignFindsItThere)
{
    std::string seen;
    {
        auto game = Start({"-set", "Debug.Command", "state/game"});
        const std::string window = FindWindow("Brevantine Tolva");
        ASSERT_FALSE(window.empty()) << Log();
        ASSERT_NO_FATAL_FAILURE(OpenMap(seen));

        // The campaign's first quest offers its supplies as the map opens; the player declines, and
        // the camera's tour to the quest's way out ends back on the ship.
        ASSERT_TRUE(ClickText(window, "No", seen)) << seen << Log();
        ASSERT_TRUE(WaitForDump(MapSettled, kMapWait, seen)) << seen;

        // The ship and every node it can reach are drawn where the dump puts them; the gate beyond
        // the unplayed mission is not.
        ASSERT_TRUE(
            WaitForDump([](const auto& lines) { return ShipAtNode(lines, "sector_1", "start"); }, kMapWait, seen))
            << seen;
        std::vector<std::string> dump = LastDump();
        // Kept beside the test binaries for a look when the pixels disagree.
        Screenshot(fs::path(QRN_BINARY_DIR) / "space_map_window.png");
        for (const char* name : {"start", "bar_1", "mission_1", "outpost_1", "briefing_1"}) {
            const std::optional<ViewPoint> node = NodeOf(dump, name);
            ASSERT_TRUE(node.has_value()) << name << " is in view: " << seen;
            EXPECT_TRUE(node->lit) << name << ": " << seen;
            EXPECT_GT(LitAround(*node), 0) << name << " is drawn at " << node->x << "," << node->y;
        }
        const std::optional<ViewPoint> gate = NodeOf(dump, "gate_1");
        ASSERT_TRUE(gate.has_value()) << seen;
        EXPECT_FALSE(gate->lit) << "the gate lies beyond the unplayed mission: " << seen;
        EXPECT_EQ(LitAround(*gate), 0) << "the dark where the gate is not drawn";
        const std::optional<ViewPoint> ship = ShipOf(dump);
        ASSERT_TRUE(ship.has_value()) << seen;
        EXPECT_GT(LitAround(*ship), 0) << "the ship is drawn at " << ship->x << "," << ship->y;

        // Right heads for the node on the right: the ship's node changes as it sets off.
        const size_t soundsBefore = ShipMoveSounds();
        PressOn(window, "Right");
        ASSERT_TRUE(WaitForDump([](const auto& lines) { return OnNode(lines, "sector_1", "bar_1"); }, 20s, seen))
            << seen;
        ASSERT_TRUE(WaitForLog("Sound request ship_move", 20s)) << Log();
        // The nodes are clicked where the dump draws them: the camera has caught up with the ship.
        ASSERT_TRUE(
            WaitForDump([](const auto& lines) { return ShipAtNode(lines, "sector_1", "bar_1") && MapSettled(lines); },
                        kMapWait, seen))
            << seen;
        EXPECT_EQ(ShipMoveSounds(), soundsBefore + 1);

        // A click on the gate, which the ship cannot reach, does nothing; the click on the start
        // after it travels there, so the first one has been handled by then.
        dump = LastDump();
        const std::optional<ViewPoint> closed = NodeOf(dump, "gate_1");
        const std::optional<ViewPoint> start = NodeOf(dump, "start");
        ASSERT_TRUE(closed && start) << seen;
        ASSERT_FALSE(closed->lit) << seen;
        ClickAt(window, *closed);
        ClickAt(window, *start);
        ASSERT_TRUE(WaitForDump([](const auto& lines) { return OnNode(lines, "sector_1", "start"); }, 20s, seen))
            << seen << Log();
        ASSERT_TRUE(
            WaitForDump([](const auto& lines) { return ShipAtNode(lines, "sector_1", "start"); }, kMapWait, seen))
            << seen;
        EXPECT_EQ(ShipMoveSounds(), soundsBefore + 2) << "only the reachable node was travelled to: " << Log();

        // With every node open the exit is in reach; arriving there fades into the next sector, at
        // the node the exit names.
        ASSERT_TRUE(SendToPipe({"-set", "Debug.Command", "space/mapFullAccess"}));
        ASSERT_TRUE(WaitForDump(
            [](const auto& lines) {
                const std::optional<ViewPoint> exit = NodeOf(lines, "exit_1");
                return exit && exit->lit;
            },
            20s, seen))
            << seen;
        ClickAt(window, *NodeOf(LastDump(), "exit_1"));
        ASSERT_TRUE(WaitForDump([](const auto& lines) { return OnNode(lines, "sector_1", "exit_1"); }, 20s, seen))
            << seen << Log();
        ASSERT_TRUE(
            WaitForDump([](const auto& lines) { return ShipAtNode(lines, "sector_1", "exit_1"); }, kMapWait, seen))
            << seen;
        // Arriving only stops there; the player takes the way out with the activate key, and the
        // ship sets off into the fade.
        PressOn(window, "Return");
        ASSERT_TRUE(WaitForDump([](const auto& lines) { return OnNode(lines, "sector_2", "entry"); }, kMapWait, seen))
            << seen << Log();
        EXPECT_EQ(ShipMoveSounds(), soundsBefore + 4) << "the exit's leaving is heard: " << Log();
        ASSERT_TRUE(
            WaitForDump([](const auto& lines) { return ShipAtNode(lines, "sector_2", "entry"); }, kMapWait, seen))
            << seen;

        // Closing the map keeps where the ship is; the save is on disk before the program quits.
        const fs::path save = SaveFolder() / "savegame_000.dat";
        const std::string before = ReadText(save);
        PressOn(window, "Escape");
        ASSERT_TRUE(
            WaitForDump([](const auto& lines) { return !lines.empty() && !MapLineOf(lines).has_value(); }, 20s, seen))
            << seen;
        // A new file, read the same twice in a row: written whole.
        const auto end = std::chrono::steady_clock::now() + 30s;
        std::string last = before;
        for (std::string now = ReadText(save); std::chrono::steady_clock::now() < end; now = ReadText(save)) {
            if (now != before && now == last)
                break;
            last = now;
            std::this_thread::sleep_for(300ms);
        }
        ASSERT_NE(last, before) << "closing the map saved nothing: " << Log();
        ASSERT_NO_FATAL_FAILURE(QuitWithAltF4(window, *game));
    }

    auto game = Start({"-set", "Game.LoadSaveGame", "1", "-set", "Debug.Command", "state/game"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    ASSERT_NO_FATAL_FAILURE(OpenMap(seen));
    EXPECT_TRUE(OnNode(LastDump(), "sector_2", "entry")) << "the continued campaign is where it was left: " << seen;
    ASSERT_NO_FATAL_FAILURE(QuitWithAltF4(window, *game));
}

} // namespace program_space_map_test
