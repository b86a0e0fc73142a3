// The space map in the real program's window: a new campaign's crew opens the map through the debug
// command that stands in for the ship's console; until then the dump has no map line, after it the
// map's line names the campaign's territory and the ship on the territory's start node.
#include "tests/Window/ProgramFixture.h"

#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace program_space_map_test {

using namespace qrn::test;
using namespace std::chrono_literals;

// The dump's "map <territory> <node> <ship x> <ship y> <cameraMotion>" line.
struct MapLine
{
    std::string territory;
    std::string node;
    double x = 0.0;
    double y = 0.0;
};

std::optional<MapLine> MapLineOf(const std::vector<std::string>& dump)
{
    static const std::regex line(R"(^map (\S+) (\S+) (-?[0-9.]+) (-?[0-9.]+) ([0-2])$)");
    for (const std::string& text : dump) {
        std::smatch m;
        if (std::regex_match(text, m, line))
            return MapLine{m[1], m[2], std::stod(m[3]), std::stod(m[4])};
    }
    return std::nullopt;
}

class ProgramSpaceMapTest : public ProgramFixture
{};

TEST_F(ProgramSpaceMapTest, TheOpenMapCommandOpensTheMapOnTheCampaignsStartNode)
{
    auto game = Start({"-set", "Debug.Command", "state/game", "-set", "World.DisableSaves", "1"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    ASSERT_TRUE(WaitForLog("player ship built", 90s)) << Log();
    std::string seen;
    ASSERT_TRUE(WaitForDump([](const auto& lines) { return !lines.empty(); }, 30s, seen)) << Log();
    EXPECT_FALSE(MapLineOf(LastDump()).has_value()) << "the map is closed until the console is used: " << seen;

    ASSERT_TRUE(SendToPipe({"-set", "Debug.Command", "space/openMap"}));
    ASSERT_TRUE(WaitForDump([](const auto& lines) { return MapLineOf(lines).has_value(); }, 60s, seen))
        << seen << Log();
    const MapLine opened = *MapLineOf(LastDump());
    EXPECT_EQ(opened.territory, "tolva_reach") << seen;
    EXPECT_EQ(opened.node, "tolva_reach") << "a new campaign starts on the territory's start node: " << seen;
    // The start node sits at the map's origin, where the ship is placed.
    EXPECT_EQ(opened.x, 0.0) << seen;
    EXPECT_EQ(opened.y, 0.0) << seen;
    ASSERT_NO_FATAL_FAILURE(QuitWithAltF4(window, *game));
}

} // namespace program_space_map_test
