// After a won mission in the real program's window: the sample campaign's first mission, taken on
// the space map, is won with the battle's debug commands ("killAll" destroys the cowbots, "takeAll"
// takes the master chest) and left the way the player leaves it: the whole crew walks into the
// evacuation zone, and the offer at the end of the turn is taken. Then the loot menu slides in from
// the right, refuses back while a chest is still closed and offers "Continue" once everything is
// opened and looked at; the summary counts the mission's stars row by row; the experience screen
// counts the crew's experience, and each member's level-up, the gunner's and then the captain's,
// reveals the perk of the new level in the ability menu, whose flash turns the window white; back on
// the ship, the mission's node on the map no longer holds the ship and its briefing's marks are lit.
#include "tests/Window/LootWindow.h"

// Last but for the standard library: Xlib's macros would clash with the headers above.
#include "tests/Window/DisplayPixels.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace program_after_mission_test {

using namespace qrn::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kSector = "sector_1";
// The map's node of the sample encounter "mission_1", and the unplayed main mission beside the start.
constexpr const char* kMissionNode = "freighter_1";
constexpr const char* kOtherMissionNode = "mission_1";
constexpr const char* kLocation = "mission_1";
// Raised so that each of the crew of two, who start without "upgrades" experience, reaches the first
// threshold (100) with the share (103).
constexpr const char* kExperienceReward = "<ExpReward Base=\"200\"";

// The window's pixels read straight from the display: the slide and the flash are too quick for a
// capture tool. The loot menu's background (the sector's ember field, dimmed behind the menu), its
// item panel and its row's band, in window pixels.
constexpr int kCornerPoint[2] = {100, 100};
constexpr int kPanelPoint[2] = {700, 300};
constexpr int kBackgroundRgb[3] = {9, 3, 5};
constexpr int kPanelRgb[3] = {15, 19, 32};
constexpr int kBandTop = 380;
constexpr int kBandBottom = 460;
// The item rests in the middle of the row: its glow's left edge about here.
constexpr int kRestingLeft = 430;
// At most 1/40 s of the game per frame: however slowly a loaded machine draws, the slide, the
// summary's count and the flash each span enough frames for the looks and the dumps to see them.
constexpr const char* kMinFramesPerSecond = "40";
// The flash counts as white when this share of the window's samples is near white.
constexpr double kWhiteShare = 0.9;
constexpr int kNearWhite = 230;
// The crew's portrait pictures (the personas' icons), and the pixels a portrait covers at least at
// half size (96 by 96, drawn at half scale).
constexpr const char* kPortraits[] = {"piper", "ruby", "crew_gunner"};
constexpr int kPortraitPixels = 300;

std::optional<DumpUnit> UnitOf(const std::vector<std::string>& dump, const std::string& id)
{
    for (const DumpUnit& unit : DumpUnits(dump))
        if (unit.id == id)
            return unit;
    return std::nullopt;
}

// The tiles of the dump's evacuation zones ("zone <owner> 0 <x>,<y>...").
std::set<std::pair<int, int>> ZoneTilesOf(const std::vector<std::string>& dump)
{
    static const std::regex tile(R"((-?\d+),(-?\d+))");
    std::set<std::pair<int, int>> tiles;
    for (const std::string& text : dump) {
        if (!text.starts_with("zone ") || text.find(" 0 ") == std::string::npos)
            continue;
        const std::string route = text.substr(text.find(" 0 ") + 3);
        for (auto it = std::sregex_iterator(route.begin(), route.end(), tile); it != std::sregex_iterator(); ++it)
            tiles.insert({std::stoi((*it)[1]), std::stoi((*it)[2])});
    }
    return tiles;
}

std::optional<std::pair<int, int>> CursorOf(const std::vector<std::string>& dump)
{
    static const std::regex cursor(R"( cursor=(-?\d+),(-?\d+) )");
    const std::string world = WorldOf(dump);
    std::smatch m;
    if (!std::regex_search(world, m, cursor))
        return std::nullopt;
    return std::make_pair(std::stoi(m[1]), std::stoi(m[2]));
}

// The text of the first tree line whose path ends with that item's name.
std::string TextOf(const std::vector<std::string>& dump, const std::string& item)
{
    static const std::regex text(R"re( text="([^"]*)")re");
    for (const std::string& line : dump) {
        if (!line.starts_with("ui ") || line.find("/" + item + " ") == std::string::npos)
            continue;
        std::smatch m;
        if (std::regex_search(line, m, text))
            return m[1];
    }
    return {};
}

// The "briefingicon <sprite> <label>" marks of the map's briefing.
std::vector<std::pair<std::string, std::string>> MarksOf(const std::vector<std::string>& dump)
{
    static const std::regex line(R"(^briefingicon (\S+) (\S+)$)");
    std::vector<std::pair<std::string, std::string>> marks;
    for (const std::string& text : dump) {
        std::smatch m;
        if (std::regex_match(text, m, line))
            marks.push_back({m[1], m[2]});
    }
    return marks;
}

// One look at the window's pixels.
struct Look
{
    double seconds = 0.0;        // since the looking started
    std::array<int, 3> corner{}; // where the loot menu shows only its background, top left
    std::array<int, 3> panel{};  // where it shows its item panel, right
    int lit = 0;                 // pixels of the loot row's band that are neither background nor panel
    int litLeft = 0;             // the leftmost of them (window pixels)
    double whiteShare = 0.0;     // of the samples over the whole window, the near-white ones (if read)
};

class ProgramAfterMissionTest : public LootWindowFixture
{
protected:
    void SetUp() override
    {
        LootWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ReplaceInBundle("Definitions/encounters.xml",
                        "<SharedLocationName>mission_1</SharedLocationName>\n    <Evac Mode=\"deepest\" "
                        "Amount=\"0.5\"/>\n    <ExpReward Base=\"20\"",
                        std::string("<SharedLocationName>mission_1</SharedLocationName>\n    <Evac Mode=\"deepest\" "
                                    "Amount=\"0.5\"/>\n    ") +
                            kExperienceReward);
        display = std::make_unique<DisplayReader>(display_);
        ASSERT_TRUE(*display) << display_;
    }
    void TearDown() override
    {
        display.reset();
        LootWindowFixture::TearDown();
    }

    // A rectangle of the window's pixels, straight from the display.
    DisplayRect Grab(int x, int y, int width, int height) const
    {
        return display->Read(kWindowRect[0] + x, kWindowRect[1] + y, width, height);
    }
    std::array<int, 3> PixelNow(const int (&point)[2]) const
    {
        const DisplayRect rect = Grab(point[0], point[1], 1, 1);
        return rect ? rect.Rgb(0, 0) : std::array<int, 3>{};
    }

    // One look at the corner only: a single pixel, so the looks follow each other faster than the
    // frames.
    Look LookAtCorner(std::chrono::steady_clock::time_point start) const
    {
        Look look;
        look.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        look.corner = PixelNow(kCornerPoint);
        return look;
    }

    // One look at the loot menu: the corner, the panel and the row's band, read apart so that each
    // look is quick.
    Look LookAtLoot(std::chrono::steady_clock::time_point start) const
    {
        Look look = LookAtCorner(start);
        look.panel = PixelNow(kPanelPoint);
        const DisplayRect band = Grab(0, kBandTop, kWindowRect[2], kBandBottom - kBandTop);
        if (!band)
            return look;
        const auto near = [](const std::array<int, 3>& c, const int(&rgb)[3], int tolerance) {
            return std::abs(c[0] - rgb[0]) + std::abs(c[1] - rgb[1]) + std::abs(c[2] - rgb[2]) <= tolerance;
        };
        look.litLeft = kWindowRect[2];
        for (int y = 0; y < kBandBottom - kBandTop; y += 2)
            for (int x = 0; x < kWindowRect[2]; x += 2) {
                const std::array<int, 3> c = band.Rgb(x, y);
                if (!near(c, kBackgroundRgb, 40) && !near(c, kPanelRgb, 40)) {
                    ++look.lit;
                    look.litLeft = std::min(look.litLeft, x);
                }
            }
        return look;
    }

    // Of the samples over the whole window, the share that is near white.
    double WhiteShareNow() const
    {
        const DisplayRect image = Grab(0, 0, kWindowRect[2], kWindowRect[3]);
        if (!image)
            return 0.0;
        int white = 0;
        int samples = 0;
        for (int y = 2; y < kWindowRect[3]; y += 8)
            for (int x = 2; x < kWindowRect[2]; x += 8) {
                const std::array<int, 3> c = image.Rgb(x, y);
                ++samples;
                if (c[0] >= kNearWhite && c[1] >= kNearWhite && c[2] >= kNearWhite)
                    ++white;
            }
        return samples > 0 ? static_cast<double>(white) / samples : 0.0;
    }

    // Keeps the window's picture beside the test binaries, as a PPM file.
    void KeepPicture(const fs::path& path) const
    {
        const DisplayRect image = Grab(0, 0, kWindowRect[2], kWindowRect[3]);
        if (!image)
            return;
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << kWindowRect[2] << " " << kWindowRect[3] << "\n255\n";
        for (int y = 0; y < kWindowRect[3]; ++y)
            for (int x = 0; x < kWindowRect[2]; ++x) {
                const std::array<int, 3> c = image.Rgb(x, y);
                const char bytes[3] = {static_cast<char>(c[0]), static_cast<char>(c[1]), static_cast<char>(c[2])};
                out.write(bytes, 3);
            }
    }

    static std::string Describe(const std::vector<Look>& looks)
    {
        const auto colour = [](const std::array<int, 3>& c) {
            return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
        };
        std::string text;
        const auto same = [](const Look& a, const Look& b) {
            return a.corner == b.corner && a.panel == b.panel && a.lit == b.lit && a.litLeft == b.litLeft &&
                   a.whiteShare == b.whiteShare;
        };
        for (size_t i = 0; i < looks.size(); ++i) {
            const Look& look = looks[i];
            if (i > 0 && i + 1 < looks.size() && same(look, looks[i - 1]))
                continue;
            text += std::to_string(look.seconds) + "s corner=" + colour(look.corner) + " panel=" + colour(look.panel) +
                    " lit=" + std::to_string(look.lit) + " left=" + std::to_string(look.litLeft) +
                    " white=" + std::to_string(look.whiteShare) + "\n";
        }
        return text;
    }

    // The loot menu is on screen: its background and its item panel where they belong.
    static bool LootScreen(const Look& look)
    {
        const auto same = [](const std::array<int, 3>& c, const int(&rgb)[3]) {
            return std::abs(c[0] - rgb[0]) <= 2 && std::abs(c[1] - rgb[1]) <= 2 && std::abs(c[2] - rgb[2]) <= 2;
        };
        return same(look.corner, kBackgroundRgb) && same(look.panel, kPanelRgb);
    }

    // The player's turn with the active unit free for its next order (nothing it does under way), or
    // the evacuation's question.
    bool Ready(const std::vector<std::string>& dump) const
    {
        const std::string world = WorldOf(dump);
        return Asked(dump) || (PlayersTurn(dump) && DumpField(world, "phase") != "2" && !HasLine(dump, "popup"));
    }
    bool Asked(const std::vector<std::string>& dump) const
    {
        return HasLine(dump, "popup") && AnyLineHas(dump, Shows(English("evacuation_confirm_title")));
    }

    // Walks the active unit onto a free tile of the zone, or ends its turn when it stands in it;
    // returns once the next unit may act or the evacuation is offered.
    void MoveActiveUnit(const std::set<std::pair<int, int>>& zone, std::string& seen)
    {
        const std::vector<std::string> dump = LastDump();
        const std::string active = DumpField(WorldOf(dump), "active");
        const std::optional<DumpUnit> unit = UnitOf(dump, active);
        ASSERT_TRUE(unit.has_value()) << seen;
        // Done: the question, or the next unit's turn, or this unit free again on another tile.
        const auto changed = [&, this](const std::vector<std::string>& lines) {
            const std::optional<DumpUnit> now = UnitOf(lines, active);
            return Asked(lines) ||
                   (Ready(lines) && (DumpField(WorldOf(lines), "active") != active ||
                                     (now && (now->tileX != unit->tileX || now->tileY != unit->tileY))));
        };
        if (zone.count({unit->tileX, unit->tileY}) != 0) {
            ASSERT_TRUE(PressUntil(window, "Return", changed, seen)) << "the unit's turn did not end:\n" << seen;
            return;
        }
        // The nearest tile of the zone that no other unit of the crew stands on.
        std::optional<std::pair<int, int>> goal;
        for (const std::pair<int, int>& tile : zone) {
            bool taken = false;
            for (const DumpUnit& other : DumpUnits(dump))
                taken = taken || (other.id != active && other.tileX == tile.first && other.tileY == tile.second);
            const auto distance = [&unit](const std::pair<int, int>& t) {
                return std::abs(t.first - unit->tileX) + 4 * std::abs(t.second - unit->tileY);
            };
            if (!taken && (!goal || distance(tile) < distance(*goal)))
                goal = tile;
        }
        ASSERT_TRUE(goal.has_value()) << seen;
        // The cursor goes along its floor first, then from floor to floor (a step sideways from a
        // floor's edge can land on the row above a unit standing there).
        std::string trace;
        for (int step = 0; step < 30; ++step) {
            const std::optional<std::pair<int, int>> cursor = CursorOf(LastDump());
            ASSERT_TRUE(cursor.has_value()) << seen;
            trace += " " + std::to_string(cursor->first) + "," + std::to_string(cursor->second);
            if (*cursor == *goal)
                break;
            const char* key = cursor->first < goal->first     ? "Right"
                              : cursor->first > goal->first   ? "Left"
                              : cursor->second > goal->second ? "Up"
                                                              : "Down";
            const std::pair<int, int> from = *cursor;
            ASSERT_TRUE(PressUntil(
                window, key,
                [&from](const std::vector<std::string>& lines) {
                    const std::optional<std::pair<int, int>> now = CursorOf(lines);
                    return now && *now != from;
                },
                seen))
                << key << " did not move the cursor from" << trace << ":\n"
                << seen;
        }
        ASSERT_EQ(CursorOf(LastDump()), goal) << "the cursor went" << trace << ":\n" << seen;
        // A walk is over once the unit stands on its goal, or its turn has passed on.
        const std::pair<int, int> target = *goal;
        ASSERT_TRUE(PressUntil(
            window, "e",
            [&, this](const std::vector<std::string>& lines) {
                const std::optional<DumpUnit> now = UnitOf(lines, active);
                return Asked(lines) ||
                       (Ready(lines) && (DumpField(WorldOf(lines), "active") != active ||
                                         (now && now->tileX == target.first && now->tileY == target.second)));
            },
            seen))
            << "the unit did not walk to " << target.first << "," << target.second << ":\n"
            << seen;
    }

    // Each crew member's portrait, found on the display by its picture's colour, lies inside the
    // panel of one experience row, not across its edge.
    void ExpectPortraitsInsideTheirRows(const std::vector<std::string>& dump)
    {
        static const std::regex row(R"(^ui experience_sub/\S* ExperienceRow (\S+) (\S+) (\S+) (\S+))");
        std::vector<std::array<int, 4>> rows;
        for (const std::string& line : dump) {
            std::smatch m;
            if (std::regex_search(line, m, row))
                rows.push_back({static_cast<int>(std::stof(m[1]) / 2), static_cast<int>(std::stof(m[2]) / 2),
                                static_cast<int>(std::stof(m[3]) / 2), static_cast<int>(std::stof(m[4]) / 2)});
        }
        ASSERT_EQ(rows.size(), 2u) << "no rows in the dump";
        const DisplayRect screen = Grab(0, 0, kWindowRect[2], kWindowRect[3]);
        ASSERT_TRUE(screen);
        int portraits = 0;
        for (const char* picture : kPortraits) {
            const std::vector<int> rgb = PictureColour(std::string("Icons/Portraits/") + picture + ".png");
            ASSERT_EQ(rgb.size(), 3u) << picture;
            int inside = 0;
            int outside = 0;
            for (int y = 0; y < screen.Height(); ++y)
                for (int x = 0; x < screen.Width(); ++x) {
                    const std::array<int, 3> c = screen.Rgb(x, y);
                    if (std::abs(c[0] - rgb[0]) > kTolerance || std::abs(c[1] - rgb[1]) > kTolerance ||
                        std::abs(c[2] - rgb[2]) > kTolerance)
                        continue;
                    const bool inRow = std::any_of(rows.begin(), rows.end(), [x, y](const std::array<int, 4>& r) {
                        return x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3];
                    });
                    ++(inRow ? inside : outside);
                }
            if (inside + outside < kPortraitPixels)
                continue;
            ++portraits;
            EXPECT_EQ(outside, 0) << picture << "'s portrait reaches " << outside << " pixels out of its row";
        }
        EXPECT_EQ(portraits, 2) << "not both crew members' portraits are drawn";
    }

    std::unique_ptr<DisplayReader> display;
    std::string window;
};

TEST_F(ProgramAfterMissionTest, TheWonMissionsLootSummaryAndExperienceLeadBackToTheShipWithTheMissionDone)
{
    std::string seen;
    // A new campaign on its ship; the map opened and its first quest declined.
    // No frame advances the game by more than 0.025 s, so the first frame drawn after the unlock
    // shows the flash less than 0.025 s after it began, however slowly this machine draws.
    game_ = Start({"-set", "Debug.Command", "state/game", "-set", "World.DisableSaves", "1", "-set",
                   "System.MinFramesPerSecond", kMinFramesPerSecond});
    window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    ASSERT_NO_FATAL_FAILURE(OpenMap(seen));
    ASSERT_TRUE(ClickText(window, English("no"), seen)) << seen << Log();
    ASSERT_TRUE(WaitForDump(MapFree, kMapWait, seen)) << seen;

    // Before the mission its node holds the ship, and its briefing's marks are dark.
    ASSERT_TRUE(WaitForDump([](const auto& lines) { return NodeOf(lines, kMissionNode).has_value(); }, 20s, seen))
        << seen;
    EXPECT_TRUE(NodeOf(LastDump(), kMissionNode)->blocking) << seen;
    ASSERT_TRUE(TravelTo(window, kSector, kMissionNode, seen)) << seen << Log();
    const std::string title = English("encounter_mission_1_name");
    ASSERT_TRUE(WaitForDump([&title](const auto& lines) { return !MarksOf(lines).empty() && AnyLineHas(lines, title); },
                            20s, seen))
        << seen;
    const std::vector<std::pair<std::string, std::string>> marksBefore = MarksOf(LastDump());
    for (const auto& [sprite, label] : marksBefore) {
        if (sprite == "mission_stars" || sprite == "summary_chest") {
            EXPECT_EQ(label, "frozen") << sprite << ": " << seen;
        }
    }

    // The briefing, the objectives and the crew choice lead into the battle.
    ASSERT_TRUE(PressUntil(
        window, "Return", [](const auto& lines) { return !AnyLineHas(lines, "briefingprompt "); }, seen))
        << seen << Log();
    ASSERT_TRUE(AcceptTheBriefing(window, seen)) << seen << Log();
    ASSERT_TRUE(WaitForDump(PlayersTurn, 180s, seen)) << "no player's turn:\n" << seen << Log();

    // The debug commands win the fight and take the chest; the mission goes on, with the crew to
    // evacuate.
    ASSERT_TRUE(SendToPipe({"-set", "Debug.Command", "game debug/killAll"}));
    ASSERT_TRUE(WaitForDump(
        [](const auto& lines) {
            const std::vector<DumpUnit> units = DumpUnits(lines);
            return !units.empty() && std::all_of(units.begin(), units.end(),
                                                 [](const DumpUnit& unit) { return unit.faction == kPlayerFaction; });
        },
        30s, seen))
        << "the cowbots are still there:\n"
        << seen;
    ASSERT_TRUE(WaitForDumpLine("^objective mission_1_defeat_cowbots 3 ", 30s, seen)) << seen;
    ASSERT_TRUE(SendToPipe({"-set", "Debug.Command", "game debug/takeAll"}));
    ASSERT_TRUE(WaitForDumpLine("^objective mission_1_evacuate 1 ", 10s, seen)) << seen;
    const std::set<std::pair<int, int>> zone = ZoneTilesOf(LastDump());
    ASSERT_GE(zone.size(), 2u) << seen;
    EXPECT_FALSE(HasLine(LastDump(), "menu loot")) << seen;

    // The crew walks into the zone, unit by unit; at the end of the turn the evacuation is offered.
    for (int move = 0; move < 12 && !Asked(LastDump()); ++move) {
        ASSERT_TRUE(WaitForDump([this](const auto& lines) { return Ready(lines); }, 60s, seen)) << seen << Log();
        if (Asked(LastDump()))
            break;
        ASSERT_NO_FATAL_FAILURE(MoveActiveUnit(zone, seen));
    }
    ASSERT_TRUE(Asked(LastDump())) << "no evacuation offered:\n" << seen;
    // The question names the loot: the chest was the only loot, and it was taken.
    std::string taken = English("evacuation_loot_collected");
    ASSERT_NE(taken.find("%1%"), std::string::npos);
    taken.replace(taken.find("%1%"), 3, "100");
    EXPECT_TRUE(AnyLineHas(LastDump(), taken)) << seen;

    // Yes: the crew leaves, and after the mission-complete banner the loot menu slides in from the
    // right, watched straight on the display.
    ASSERT_TRUE(ClickText(window, English("yes"), seen)) << seen;
    std::vector<Look> looks;
    const auto start = std::chrono::steady_clock::now();
    bool lootShown = false;
    std::chrono::steady_clock::time_point shownAt;
    size_t dumpsAsked = 0;
    while (std::chrono::steady_clock::now() - start < 120s) {
        looks.push_back(LookAtLoot(start));
        // Every few looks the last dump is read, and another asked for once the last one came;
        // once the menu is there, the looks go on until its item has been at rest a while.
        if (!lootShown && looks.size() % 20 == 0) {
            size_t dumps = 0;
            if (HasLine(LastDump(&dumps), "menu loot")) {
                lootShown = true;
                shownAt = std::chrono::steady_clock::now();
            } else if (dumps != dumpsAsked || looks.size() % 400 == 0) {
                dumpsAsked = dumps;
                SendToPipe({"-set", "Debug.DumpUi", "1"});
            }
        }
        if (lootShown && std::chrono::steady_clock::now() - shownAt > 2s)
            break;
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(lootShown) << "no loot menu:\n" << seen << Log();
    KeepPicture(fs::path(QRN_BINARY_DIR) / "after_mission_loot.ppm");
    {
        // The looks of the loot screen with its item in the row: the item's glow comes in from the
        // right (the glow's trail stays behind it a while) and stops in the middle.
        std::vector<Look> loot;
        for (const Look& look : looks)
            if (LootScreen(look) && look.lit > 0)
                loot.push_back(look);
        ASSERT_GE(loot.size(), 3u) << Describe(looks);
        EXPECT_NEAR(loot.back().litLeft, kRestingLeft, 40) << Describe(loot);
        EXPECT_GT(loot.front().litLeft, loot.back().litLeft + 100) << "the item did not come from the right:\n"
                                                                   << Describe(loot);
        // On its way in it only goes left (at rest the spring may settle a few pixels either way).
        const auto leftmost = std::min_element(loot.begin(), loot.end(),
                                               [](const Look& a, const Look& b) { return a.litLeft < b.litLeft; });
        for (auto look = std::next(loot.begin()); look <= leftmost; ++look)
            EXPECT_LE(look->litLeft, std::prev(look)->litLeft) << "the item went back to the right:\n"
                                                               << Describe(loot);
    }

    // Back before anything is opened: the closed text.
    ASSERT_TRUE(WaitForDump([](const auto& lines) { return !LootItemsOf(lines).empty(); }, 20s, seen)) << seen;
    EXPECT_EQ(LootItemsOf(LastDump()).front().name, "loot_master") << seen;
    PressOn(window, "Escape");
    ASSERT_TRUE(WaitForDump(
        [this](const auto& lines) { return TextOf(lines, "label_info") == English("loot_blocked_closed"); }, 20s, seen))
        << seen;
    EXPECT_TRUE(HasLine(LastDump(), "menu loot")) << "back closed the menu with the chest still closed";
    EXPECT_TRUE(HasLine(LastDump(), "lootprompt menu_accept " + English("loot_open"))) << seen;

    // Everything opened and looked at: the prompt becomes "Continue".
    ASSERT_NO_FATAL_FAILURE(OpenAndExamineEveryFind(window, seen));
    EXPECT_EQ(TextOf(LastDump(), "label_info"), "") << seen;

    // The summary counts its rows one by one: both objectives, the chest, no casualties, three stars.
    ASSERT_TRUE(PressUntil(
        window, "Return", [](const auto& lines) { return HasLine(lines, "menu mission_summary"); }, seen))
        << seen << Log();
    std::set<size_t> rowCounts;
    const std::string summaryDone = "mission_summaryprompt menu_accept " + English("continue");
    std::string digitBefore;
    ASSERT_TRUE(WaitForDump(
        [&](const auto& lines) {
            rowCounts.insert(LinesStarting(lines, "summaryrow ").size());
            if (digitBefore.empty() && AnyLineHas(lines, "label_territory_sum_digit"))
                digitBefore = TextOf(lines, "label_territory_sum_digit");
            return HasLine(lines, summaryDone);
        },
        60s, seen))
        << seen;
    EXPECT_GE(rowCounts.size(), 4u) << "the rows did not come one by one";
    const std::vector<std::string> summary = LastDump();
    EXPECT_EQ(LinesStarting(summary, "summaryrow "),
              (std::vector<std::string>{"summaryrow objectives idle,idle", "summaryrow master_loot idle",
                                        "summaryrow casualties -", "summaryrow total idle,idle,idle"}))
        << seen;
    EXPECT_TRUE(HasLine(summary, "summarystars idle,idle,idle")) << seen;
    EXPECT_EQ(digitBefore, "0") << seen;
    EXPECT_EQ(TextOf(summary, "label_territory_sum_digit"), "3") << seen;

    // The experience screen counts the shares up; the gunner's bar, the first row, stops at the
    // threshold, where the ability menu opens on the new level's perk beside the gunner's own.
    ASSERT_TRUE(PressUntil(
        window, "Return", [](const auto& lines) { return HasLine(lines, "menu experience"); }, seen))
        << seen << Log();
    std::set<std::string> counted;
    ASSERT_TRUE(WaitForDump(
        [&](const auto& lines) {
            for (const std::string& line : lines)
                if (line.starts_with("ui experience_sub/") && line.find("/label_exp ") != std::string::npos)
                    counted.insert(line.substr(line.find(" text=")));
            return HasLine(lines, "menu ability");
        },
        60s, seen))
        << seen << Log();
    EXPECT_GE(counted.size(), 3u) << "the experience did not count up";
    EXPECT_TRUE(counted.count(" text=\"0 / 100\"") != 0) << seen;
    const std::string pending = English("perk_new");
    // The ability menu of the member whose list shows that perk, its new level's perk still to unlock.
    const auto abilitiesOf = [&](const std::string& perk) {
        return [&, perk](const std::vector<std::string>& lines) {
            return AnyLineHas(lines, "/panel_ability_focus ") && AnyLineHas(lines, Shows(pending)) &&
                   AnyLineHas(lines, Shows(English(perk))) &&
                   HasLine(lines, "abilityprompt menu_accept " + English("ability_unlock"));
        };
    };
    ASSERT_TRUE(WaitForDump(abilitiesOf("perk_gunner_drill"), 30s, seen)) << seen;

    // The unlock: the window turns white at once and fades back, watched straight on the display.
    // The flash is full white for its first 0.06 s, then fades over 0.24 s. The first frame drawn
    // after the unlock is at most 0.025 s of the game into it (the pacing set at the start), so it is
    // full white, and it stays on screen until the next frame, where the looks, taken one after
    // the other, find it: the first look of the flash is that frame, and the later ones fade.
    looks.clear();
    Look dark = LookAtCorner(std::chrono::steady_clock::now());
    dark.whiteShare = WhiteShareNow();
    EXPECT_LT(dark.whiteShare, kWhiteShare) << "white before the flash";
    // The looks read the corner alone, so that they follow each other faster than the frames; the
    // first that sees the flash there is followed at once by a look over the whole window.
    const auto flashed = [&dark](const Look& look) { return look.corner[0] > dark.corner[0] + 20; };
    PressOn(window, "Return");
    const auto pressed = std::chrono::steady_clock::now();
    bool seenFlash = false;
    while (std::chrono::steady_clock::now() - pressed < 3s) {
        looks.push_back(LookAtCorner(pressed));
        if (!seenFlash && flashed(looks.back())) {
            looks.back().whiteShare = WhiteShareNow();
            seenFlash = true;
        }
        std::this_thread::sleep_for(1ms);
    }
    const double whiteAfter = WhiteShareNow();
    const auto firstWhite = std::find_if(looks.begin(), looks.end(), flashed);
    ASSERT_NE(firstWhite, looks.end()) << "no white flash:\n" << Describe(looks);
    // The first look that saw any of the flash sees the whole window white; then the white fades
    // frame by frame back to the menu.
    EXPECT_GE(firstWhite->whiteShare, kWhiteShare) << "the window was not white:\n" << Describe(looks);
    EXPECT_EQ(firstWhite->corner, (std::array<int, 3>{255, 255, 255})) << Describe(looks);
    // Once back to the menu's own colours (which may shimmer a little), the flash stays gone.
    const auto settled = std::find_if(std::next(firstWhite), looks.end(), std::not_fn(flashed));
    for (auto look = std::next(firstWhite); look != settled; ++look)
        EXPECT_LE(look->corner[0], std::prev(look)->corner[0]) << "the flash came back:\n" << Describe(looks);
    EXPECT_TRUE(std::none_of(settled, looks.end(), flashed)) << "the flash came back:\n" << Describe(looks);
    EXPECT_LT(whiteAfter, 0.5) << "the flash did not fade:\n" << Describe(looks);
    for (size_t c = 0; c < dark.corner.size(); ++c)
        EXPECT_NEAR(looks.back().corner[c], dark.corner[c], 20) << "channel " << c << ":\n" << Describe(looks);
    KeepPicture(fs::path(QRN_BINARY_DIR) / "after_mission_ability.ppm");
    ASSERT_TRUE(WaitForDump(
        [&](const auto& lines) {
            return HasLine(lines, "menu ability") && !AnyLineHas(lines, Shows(pending)) &&
                   HasLine(lines, "abilityprompt menu_accept " + English("continue"));
        },
        30s, seen))
        << "the perk was not revealed:\n"
        << seen;

    // Continue closes the ability menu, and the count goes on to the captain, whose level-up opens
    // it again; unlocked and closed the same way, the count ends and its own "Continue" closes the
    // screen.
    ASSERT_TRUE(PressUntil(
        window, "Return", [](const auto& lines) { return !HasLine(lines, "menu ability"); }, seen))
        << seen;
    ASSERT_TRUE(WaitForDump(abilitiesOf("perk_piper_steady_hands"), 60s, seen)) << "the captain did not level:\n"
                                                                                << seen;
    PressOn(window, "Return");
    ASSERT_TRUE(WaitForDump(
        [&](const auto& lines) {
            return !AnyLineHas(lines, Shows(pending)) &&
                   HasLine(lines, "abilityprompt menu_accept " + English("continue"));
        },
        30s, seen))
        << "the captain's perk was not revealed:\n"
        << seen;
    ASSERT_TRUE(PressUntil(
        window, "Return", [](const auto& lines) { return !HasLine(lines, "menu ability"); }, seen))
        << seen;
    const std::string experienceDone = "experienceprompt menu_accept " + English("continue");
    ASSERT_TRUE(WaitForDumpLine("^" + experienceDone + "$", 60s, seen)) << seen;
    const std::vector<std::string> experience = LastDump();
    ASSERT_NO_FATAL_FAILURE(ExpectPortraitsInsideTheirRows(experience));
    std::string levelOne = English("menu_experience_level");
    ASSERT_NE(levelOne.find("%1%"), std::string::npos);
    levelOne.replace(levelOne.find("%1%"), 3, "1");
    EXPECT_EQ(std::count_if(experience.begin(), experience.end(),
                            [&levelOne](const std::string& line) {
                                return line.starts_with("ui experience_sub/") &&
                                       line.find("/label_level ") != std::string::npos &&
                                       line.ends_with(Shows(levelOne));
                            }),
              2)
        << "not both rows at the new level:\n"
        << seen;
    ASSERT_TRUE(PressUntil(
        window, "Return", [](const auto& lines) { return !HasLine(lines, "menu experience"); }, seen))
        << seen;

    // Back on the ship the campaign has the mission done; on the map its node no longer holds the
    // ship, while the unplayed main mission's still does, and its briefing's marks are lit.
    ASSERT_TRUE(WaitForDump(
        [](const auto& lines) {
            return AnyLineHas(lines, std::string("completed=") + kLocation) &&
                   DumpField(WorldOf(lines), "state") == "roaming" && !AnyLineHas(lines, "menu ");
        },
        120s, seen))
        << seen << Log();
    ASSERT_TRUE(WaitForLog("Sound request undocking_ambience_small", 60s)) << Log();
    ASSERT_TRUE(SendToPipe({"-set", "Debug.Command", "space/openMap"}));
    ASSERT_TRUE(WaitForDump([](const auto& lines) { return MapLineOf(lines).has_value(); }, kMapWait, seen))
        << seen << Log();
    if (HasLine(LastDump(), "popup"))
        ClickText(window, English("no"), seen);
    ASSERT_TRUE(WaitForDump(
        [](const auto& lines) {
            return MapFree(lines) && NodeOf(lines, kMissionNode).has_value() &&
                   NodeOf(lines, kOtherMissionNode).has_value();
        },
        kMapWait, seen))
        << seen;
    // The briefing follows the pointer after a hover: it rests on the ship's node.
    const ViewPoint node = *NodeOf(LastDump(), kMissionNode);
    Tool("xdotool mousemove --window " + window + " " + std::to_string(node.x / kViewPerWindowPixel) + " " +
         std::to_string(node.y / kViewPerWindowPixel));
    EXPECT_TRUE(OnNode(LastDump(), kSector, kMissionNode)) << seen;
    EXPECT_FALSE(NodeOf(LastDump(), kMissionNode)->blocking) << seen;
    EXPECT_TRUE(NodeOf(LastDump(), kOtherMissionNode)->blocking) << seen;
    ASSERT_TRUE(WaitForDump(
        [&title](const auto& lines) {
            const auto marks = MarksOf(lines);
            return !marks.empty() && AnyLineHas(lines, title) &&
                   std::none_of(marks.begin(), marks.end(), [](const auto& mark) {
                       return (mark.first == "mission_stars" || mark.first == "summary_chest") && mark.second != "idle";
                   });
        },
        30s, seen))
        << "the mission's marks are not lit:\n"
        << seen;
    const std::vector<std::pair<std::string, std::string>> marksAfter = MarksOf(LastDump());
    EXPECT_EQ(marksAfter.size(), marksBefore.size()) << seen;
    EXPECT_EQ(std::count_if(marksAfter.begin(), marksAfter.end(),
                            [](const auto& mark) { return mark.first == "mission_stars"; }),
              3)
        << seen;
    QuitWithAltF4(window);
}

} // namespace program_after_mission_test
