#pragma once
// The open space map in the program's window, read from the dump's "map", "mapship" and "mapnode"
// lines: where the ship and the nodes are drawn, whether anything holds the map's keys back, and a
// fixture that opens a new campaign's map and clicks its nodes.
#include "tests/Window/BattleWindow.h"

#include <algorithm>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace qrn::test {

// The map is laid out on a 1920 x 1080 view; the window shows it at half size.
inline constexpr int kViewPerWindowPixel = 2;
// The first frames of a fresh program on a loaded machine are slow.
inline constexpr auto kMapWait = 60s;

// The dump's "map <territory> <node> <ship x> <ship y> <cameraMotion>" line.
struct MapLine
{
    std::string territory;
    std::string node;
    double x = 0.0;
    double y = 0.0;
};

inline std::optional<MapLine> MapLineOf(const std::vector<std::string>& dump)
{
    static const std::regex line(R"(^map (\S+) (\S+) (-?[0-9.]+) (-?[0-9.]+) ([0-2])$)");
    for (const std::string& text : dump) {
        std::smatch m;
        if (std::regex_match(text, m, line))
            return MapLine{m[1], m[2], std::stod(m[3]), std::stod(m[4])};
    }
    return std::nullopt;
}

// A "mapnode <name> <x> <y> <lit>[ blocking]" or "mapship <x> <y>" line: where it is drawn, in view
// units.
struct ViewPoint
{
    std::string name;
    int x = 0;
    int y = 0;
    bool lit = false;
    bool blocking = false;
};

inline std::vector<ViewPoint> NodesOf(const std::vector<std::string>& dump)
{
    static const std::regex line(R"(^mapnode (\S+) (-?\d+) (-?\d+) ([01])( blocking)?$)");
    std::vector<ViewPoint> nodes;
    for (const std::string& text : dump) {
        std::smatch m;
        if (std::regex_match(text, m, line))
            nodes.push_back({m[1], std::stoi(m[2]), std::stoi(m[3]), m[4] == "1", m[5].matched});
    }
    return nodes;
}

inline std::optional<ViewPoint> NodeOf(const std::vector<std::string>& dump, const std::string& name)
{
    for (const ViewPoint& node : NodesOf(dump))
        if (node.name == name)
            return node;
    return std::nullopt;
}

inline std::optional<ViewPoint> ShipOf(const std::vector<std::string>& dump)
{
    static const std::regex line(R"(^mapship (-?\d+) (-?\d+)$)");
    for (const std::string& text : dump) {
        std::smatch m;
        if (std::regex_match(text, m, line))
            return ViewPoint{"ship", std::stoi(m[1]), std::stoi(m[2]), true};
    }
    return std::nullopt;
}

inline bool OnNode(const std::vector<std::string>& dump, const std::string& territory, const std::string& node)
{
    const std::optional<MapLine> map = MapLineOf(dump);
    return map && map->territory == territory && map->node == node;
}

// The ship has arrived at its node: its drawn point is the node's.
inline bool ShipAtNode(const std::vector<std::string>& dump, const std::string& territory, const std::string& node)
{
    const std::optional<ViewPoint> ship = ShipOf(dump);
    const std::optional<ViewPoint> at = NodeOf(dump, node);
    return OnNode(dump, territory, node) && ship && at && std::abs(ship->x - at->x) <= 2 &&
           std::abs(ship->y - at->y) <= 2;
}

// The map is open and nothing holds its keys back: no popup, no dialogue line, no camera tour.
inline bool MapFree(const std::vector<std::string>& dump)
{
    const auto holding = [](const std::string& line) {
        return line == "popup" || line.starts_with("talk ") || line.starts_with("maptour ");
    };
    return MapLineOf(dump).has_value() && std::none_of(dump.begin(), dump.end(), holding);
}

// The map is free and the camera is back on the ship, in the middle of the view.
inline bool MapSettled(const std::vector<std::string>& dump)
{
    const std::optional<ViewPoint> ship = ShipOf(dump);
    return MapFree(dump) && ship && std::abs(ship->x - 960) <= 2 && std::abs(ship->y - 540) <= 2;
}

class SpaceMapWindowFixture : public BattleWindowFixture
{
protected:
    // The campaign's map, opened through the console's debug command once the crew's ship is built.
    void OpenMap(std::string& seen)
    {
        ASSERT_TRUE(WaitForLog("player ship built", 90s)) << Log();
        ASSERT_TRUE(WaitForDump([](const auto& lines) { return !lines.empty(); }, 30s, seen)) << Log();
        ASSERT_TRUE(SendToPipe({"-set", "Debug.Command", "space/openMap"}));
        ASSERT_TRUE(WaitForDump([](const auto& lines) { return MapLineOf(lines).has_value(); }, kMapWait, seen))
            << seen << Log();
    }

    // Clicks the node where the dump draws it and waits until the ship stands there with nothing
    // over the map; a click the map missed is made again.
    bool TravelTo(const std::string& window, const std::string& territory, const std::string& node, std::string& seen)
    {
        const auto arrived = [&](const auto& lines) { return ShipAtNode(lines, territory, node) && MapFree(lines); };
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!WaitForDump([&node](const auto& lines) { return NodeOf(lines, node).has_value(); }, 20s, seen))
                return false;
            ClickAt(window, *NodeOf(LastDump(), node));
            if (WaitForDump(arrived, kMapWait, seen))
                return true;
        }
        return false;
    }

    // A left click on a point of the view, with the window focused; the pointer then rests in the
    // middle of the view, where it neither scrolls the map nor hides a node.
    void ClickAt(const std::string& window, const ViewPoint& point) const
    {
        Tool("xdotool windowfocus --sync " + window);
        Tool("xdotool mousemove --window " + window + " " + std::to_string(point.x / kViewPerWindowPixel) + " " +
             std::to_string(point.y / kViewPerWindowPixel) + " click 1");
        Tool("xdotool mousemove --window " + window + " " + std::to_string(kWindowRect[2] / 2) + " " +
             std::to_string(kWindowRect[3] / 2 + 40));
    }
};

} // namespace qrn::test
