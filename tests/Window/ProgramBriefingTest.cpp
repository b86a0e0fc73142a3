// The way from the space map into a mission in the real program's window: the ship's node shows its
// briefing beside it (title, description, the row of marks and the accept prompt); accepting opens
// the objectives with the campaign's difficulty, which the info prompt changes; accepting those
// opens the crew choice, whose weapon slot lists the roster's items with the ones it refuses, and
// whose confirmation boards the mission while backing out returns to the objectives. A bar's node
// offers its shop and shows no marks, and with the briefing made static by a definition extension
// the map shows the briefing's fixed layout under its title strip.
#include "tests/Window/SpaceMapWindow.h"

#include <algorithm>
#include <array>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace program_briefing_test {

using namespace qrn::test;
using namespace std::chrono_literals;

// The map's nodes of the two sample encounters the briefing shows, in the campaign's first sector.
constexpr const char* kSector = "sector_1";
constexpr const char* kMissionNode = "freighter_1";
constexpr const char* kBarNode = "tavern_1";
// The dump's briefing line names the layout it was built from.
constexpr const char* kDynamicLayout = "menu_mission_description_dynamic";
constexpr const char* kStaticLayout = "menu_mission_description";

// The sprites of the briefing's marks, in row order.
std::vector<std::string> MarksOf(const std::vector<std::string>& dump)
{
    static const std::regex line(R"(^briefingicon (\S+) \S+$)");
    std::vector<std::string> marks;
    for (const std::string& text : dump) {
        std::smatch m;
        if (std::regex_match(text, m, line))
            marks.push_back(m[1]);
    }
    return marks;
}

// A "loadoutrow <i> <crew> <weapon> <utility> <utility> <hat>" line split at its spaces.
std::vector<std::vector<std::string>> LoadoutRowsOf(const std::vector<std::string>& dump)
{
    std::vector<std::vector<std::string>> rows;
    for (const std::string& text : dump) {
        if (!text.starts_with("loadoutrow "))
            continue;
        std::istringstream fields(text.substr(11));
        std::vector<std::string> row;
        for (std::string field; fields >> field;)
            row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

// An "inventorycell <i> <name>[ refused=<key>][ current][ equipped][ focused]" line.
struct Cell
{
    std::string name;
    std::string refusal;
    bool focused = false;
};

std::vector<Cell> CellsOf(const std::vector<std::string>& dump)
{
    static const std::regex line(R"(^inventorycell \d+ (\S+)(?: refused=(\S+))?((?: [a-z]+)*)$)");
    std::vector<Cell> cells;
    for (const std::string& text : dump) {
        std::smatch m;
        if (std::regex_match(text, m, line))
            cells.push_back(Cell{m[1], m[2], m[3].str().find(" focused") != std::string::npos});
    }
    return cells;
}

// Near-white pixels (the briefing's title and prompts) of the screenshot inside a rectangle of the
// view, which the window shows at half size. The map has few: its nodes, edges and ship are
// coloured.
int WhiteIn(const std::vector<unsigned char>& pixels, const std::array<float, 4>& viewRect)
{
    const int left = std::max(0, static_cast<int>(viewRect[0]) / kViewPerWindowPixel);
    const int top = std::max(0, static_cast<int>(viewRect[1]) / kViewPerWindowPixel);
    const int right = std::min(kWindowRect[2], static_cast<int>(viewRect[0] + viewRect[2]) / kViewPerWindowPixel);
    const int bottom = std::min(kWindowRect[3], static_cast<int>(viewRect[1] + viewRect[3]) / kViewPerWindowPixel);
    int white = 0;
    for (int row = top; row < bottom; ++row)
        for (int column = left; column < right; ++column) {
            const size_t at = (static_cast<size_t>(row) * kWindowRect[2] + static_cast<size_t>(column)) * 3;
            if (pixels[at] >= 200 && pixels[at + 1] >= 200 && pixels[at + 2] >= 200)
                ++white;
        }
    return white;
}

class ProgramBriefingTest : public SpaceMapWindowFixture
{
protected:
    // A new campaign whose crew carries a weapon of its class, one of another class and a utility;
    // the map opened, its first quest's offer declined and nothing left over the map.
    void OpenTheMap(std::string& window, std::string& seen)
    {
        ReplaceInBundle("Definitions/outsets.xml", "<InventorySize>8</InventorySize>",
                        "<InventorySize>8</InventorySize><Items><Item>pistol</Item><Item>scattergun</Item>"
                        "<Item>armor_vest</Item></Items>");
        game_ = Start({"-set", "Debug.Command", "state/game", "-set", "World.DisableSaves", "1"});
        window = FindWindow("Brevantine Tolva");
        ASSERT_FALSE(window.empty()) << Log();
        ASSERT_NO_FATAL_FAILURE(OpenMap(seen));
        ASSERT_TRUE(ClickText(window, "No", seen)) << seen << Log();
        ASSERT_TRUE(WaitForDump(MapFree, kMapWait, seen)) << seen;
    }

    // The briefing's line of the layout and its marks, once it describes the encounter titled so.
    bool WaitForBriefingOf(const std::string& title, std::string& seen)
    {
        return WaitForDump(
            [&title](const auto& lines) {
                return std::any_of(lines.begin(), lines.end(),
                                   [](const std::string& line) { return line.starts_with("briefing "); }) &&
                       AnyLineHas(lines, title + "\"");
            },
            20s, seen);
    }

    // Clicks the middle of a loadout slot where the dump places it.
    bool ClickSlot(const std::string& window, int row, int slot, std::string& seen)
    {
        const std::string pattern = "^loadoutslot " + std::to_string(row) + " " + std::to_string(slot) + " ";
        if (!WaitForDumpLine(pattern, 20s, seen))
            return false;
        static const std::regex rect(R"(^loadoutslot \d+ \d+ (-?\d+) (-?\d+) (\d+) (\d+))");
        for (const std::string& line : LastDump()) {
            std::smatch m;
            if (!line.starts_with(pattern.substr(1)) || !std::regex_search(line, m, rect))
                continue;
            const int x = (std::stoi(m[1]) + std::stoi(m[3]) / 2) / 2;
            const int y = (std::stoi(m[2]) + std::stoi(m[4]) / 2) / 2;
            Tool("xdotool windowfocus --sync " + window);
            Tool("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
                 " click 1");
            return true;
        }
        return false;
    }

    std::string Difficulty(const std::string& nameKey) const
    {
        std::string line = English("mission_objectives_difficulty");
        const size_t at = line.find("%1%");
        if (at != std::string::npos)
            line.replace(at, 3, English(nameKey));
        return "objectives " + line;
    }
};

TEST_F(ProgramBriefingTest, TheMissionsBriefingLeadsThroughItsObjectivesAndTheCrewChoiceToTheBoarding)
{
    std::string window;
    std::string seen;
    ASSERT_NO_FATAL_FAILURE(OpenTheMap(window, seen));

    // A bar: its shop is offered, and no marks show.
    ASSERT_TRUE(TravelTo(window, kSector, kBarNode, seen)) << seen << Log();
    ASSERT_TRUE(WaitForBriefingOf(English("encounter_bar_1_name"), seen)) << seen;
    std::vector<std::string> dump = LastDump();
    EXPECT_TRUE(HasLine(dump, std::string("briefing ") + kDynamicLayout)) << seen;
    EXPECT_TRUE(HasLine(dump, "briefingprompt menu_accept " + English("menu_mission_description_accept_shop"))) << seen;
    EXPECT_FALSE(AnyLineHas(dump, English("menu_mission_description_accept_mission"))) << seen;
    EXPECT_TRUE(MarksOf(dump).empty()) << seen;

    // The mission: its title, description, the stars of its record, two crew places, one chest
    // and the prompt that starts it. The campaign counts a star for each of its two objectives
    // worth reputation and one for its master loot: three.
    ASSERT_TRUE(TravelTo(window, kSector, kMissionNode, seen)) << seen << Log();
    const std::string title = English("encounter_mission_1_name");
    ASSERT_TRUE(WaitForBriefingOf(title, seen)) << seen;
    dump = LastDump();
    EXPECT_TRUE(HasLine(dump, std::string("briefing ") + kDynamicLayout)) << seen;
    EXPECT_TRUE(AnyLineHas(dump, Shows(English("encounter_mission_1_desc")))) << seen;
    EXPECT_TRUE(HasLine(dump, "briefingprompt menu_accept " + English("menu_mission_description_accept_mission")))
        << seen;
    EXPECT_EQ(MarksOf(dump), (std::vector<std::string>{"mission_stars", "mission_stars", "mission_stars",
                                                       "summary_crew", "summary_crew", "summary_chest"}))
        << seen;

    // Return starts it: the objectives open with the campaign's difficulty and both objectives.
    // The briefing leaves the map as soon as the mission is asked for: a key is pressed again only
    // while it is still there.
    ASSERT_TRUE(PressUntil(
        window, "Return", [](const auto& lines) { return !AnyLineHas(lines, "briefingprompt "); }, seen))
        << seen << Log();
    ASSERT_TRUE(WaitForDumpLine("^menu objectives$", kMapWait, seen)) << seen << Log();
    ASSERT_TRUE(WaitForDumpLine("^" + Difficulty("difficulty_regular_name") + "$", 20s, seen)) << seen;
    dump = LastDump();
    for (const char* objective : {"objective_defeat_cowbots", "objective_evacuate"})
        EXPECT_TRUE(AnyLineHas(dump, English(objective))) << objective << ": " << seen;
    EXPECT_TRUE(AnyLineHas(dump, title + "\"")) << "the header names the mission: " << seen;
    EXPECT_TRUE(std::any_of(dump.begin(), dump.end(),
                            [this](const std::string& line) {
                                return line.starts_with("ui mission/") &&
                                       line.ends_with(Shows(English("encounter_mission_1_desc")));
                            }))
        << "the description column describes the mission: " << seen;

    // The info prompt opens the difficulty list on the campaign's difficulty; the one above is
    // Easy, and choosing it rewrites the objectives' line.
    ASSERT_TRUE(PressUntil(
        window, "i", [](const auto& lines) { return HasLine(lines, "menu difficulty"); }, seen))
        << seen;
    EXPECT_TRUE(WaitForDumpLine("^difficulty Regular$", 20s, seen)) << seen;
    ASSERT_TRUE(PressUntil(
        window, "Up", [](const auto& lines) { return HasLine(lines, "difficulty Easy"); }, seen))
        << seen;
    ASSERT_TRUE(PressUntil(
        window, "Return", [](const auto& lines) { return !HasLine(lines, "menu difficulty"); }, seen))
        << seen;
    EXPECT_TRUE(WaitForDumpLine("^" + Difficulty("difficulty_easy_name") + "$", 20s, seen)) << seen;

    // Return goes on to the crew choice: one row per crew place, each filled from the head of the
    // crew order.
    ASSERT_TRUE(PressUntil(
        window, "Return", [](const auto& lines) { return !HasLine(lines, "menu objectives"); }, seen))
        << seen;
    ASSERT_TRUE(WaitForDumpLine("^menu loadout$", 20s, seen)) << seen;
    EXPECT_FALSE(HasLine(LastDump(), "menu objectives")) << seen;
    std::vector<std::vector<std::string>> rows = LoadoutRowsOf(LastDump());
    ASSERT_EQ(rows.size(), 2u) << seen;
    EXPECT_EQ(rows[0][1], "crew_gunner") << seen;
    EXPECT_NE(rows[1][1], "-") << seen;
    EXPECT_NE(rows[1][1], rows[0][1]) << seen;

    // The weapon slot: the first click selects it, the second opens the inventory for it, where
    // the weapon of another class and the utility are refused.
    ASSERT_TRUE(ClickSlot(window, 0, 1, seen)) << seen;
    ASSERT_TRUE(WaitForDumpLine(R"(^loadoutslot 0 1 .* selected$)", 20s, seen)) << seen;
    EXPECT_FALSE(HasLine(LastDump(), "inventory")) << seen;
    ASSERT_TRUE(ClickSlot(window, 0, 1, seen)) << seen;
    ASSERT_TRUE(WaitForDumpLine("^inventory$", 20s, seen)) << seen;
    std::vector<Cell> cells = CellsOf(LastDump());
    const auto cell = [&cells](const std::string& name) {
        return std::find_if(cells.begin(), cells.end(), [&name](const Cell& c) { return c.name == name; });
    };
    ASSERT_NE(cell("pistol"), cells.end()) << seen;
    ASSERT_NE(cell("scattergun"), cells.end()) << seen;
    ASSERT_NE(cell("armor_vest"), cells.end()) << seen;
    EXPECT_EQ(cell("pistol")->refusal, "") << seen;
    EXPECT_EQ(cell("scattergun")->refusal, "info_error_wrong_weapon_class") << seen;
    EXPECT_EQ(cell("armor_vest")->refusal, "info_error_not_a_weapon") << seen;

    // The focus walks onto a refused cell, whose reason the status strip reads, and back to the
    // pistol, which Return chooses: the inventory closes and the row carries it.
    const std::string refusedStatus = "inventorystatus " + English("info_error_wrong_weapon_class");
    for (int step = 0; step < 8 && !HasLine(LastDump(), refusedStatus); ++step)
        PressUntil(
            window, "Right", [](const auto& lines) { return HasLine(lines, "inventory"); }, seen);
    EXPECT_TRUE(HasLine(LastDump(), refusedStatus)) << seen;
    cells = CellsOf(LastDump());
    for (int step = 0; step < 8 && !(cell("pistol") != cells.end() && cell("pistol")->focused); ++step) {
        PressUntil(
            window, "Left", [](const auto& lines) { return HasLine(lines, "inventory"); }, seen);
        cells = CellsOf(LastDump());
    }
    ASSERT_TRUE(cell("pistol") != cells.end() && cell("pistol")->focused) << seen;
    ASSERT_TRUE(PressUntil(
        window, "Return", [](const auto& lines) { return !HasLine(lines, "inventory"); }, seen))
        << seen;
    rows = LoadoutRowsOf(LastDump());
    ASSERT_EQ(rows.size(), 2u) << seen;
    EXPECT_EQ(rows[0][1], "crew_gunner") << seen;
    EXPECT_EQ(rows[0][2], "pistol") << seen;

    // "loadout_done" asks for confirmation, warning of the utility left unused beside a free
    // utility slot; its cancel leaves the choice open, and backing out of the choice returns to the
    // objectives.
    ASSERT_TRUE(PressUntil(
        window, "i", [](const auto& lines) { return HasLine(lines, "popup"); }, seen))
        << seen;
    dump = LastDump();
    EXPECT_TRUE(AnyLineHas(dump, English("popup_confirm_loadout_title"))) << seen;
    const std::string unusedUtility = English("popup_confirm_loadout_missing_utility");
    ASSERT_NE(unusedUtility.find("%1%"), std::string::npos);
    EXPECT_TRUE(AnyLineHas(dump, unusedUtility.substr(unusedUtility.find("%1%") + 3))) << seen;
    ASSERT_TRUE(ClickText(window, English("loadout_cancel"), seen)) << seen;
    ASSERT_TRUE(WaitForDump([](const auto& lines) { return !HasLine(lines, "popup"); }, 20s, seen)) << seen;
    EXPECT_TRUE(HasLine(LastDump(), "menu loadout")) << seen;
    ASSERT_TRUE(PressUntil(
        window, "Escape", [](const auto& lines) { return !HasLine(lines, "menu loadout"); }, seen))
        << seen;
    ASSERT_TRUE(WaitForDumpLine("^menu objectives$", 20s, seen)) << seen;
    EXPECT_FALSE(HasLine(LastDump(), "menu loadout")) << seen;
    EXPECT_TRUE(HasLine(LastDump(), Difficulty("difficulty_easy_name"))) << seen;

    // Accepted again, the choice still carries the pistol; confirmed, the crew boards.
    ASSERT_TRUE(PressUntil(
        window, "Return", [](const auto& lines) { return !HasLine(lines, "menu objectives"); }, seen))
        << seen;
    ASSERT_TRUE(WaitForDumpLine("^menu loadout$", 20s, seen)) << seen;
    rows = LoadoutRowsOf(LastDump());
    ASSERT_FALSE(rows.empty()) << seen;
    EXPECT_EQ(rows[0][2], "pistol") << seen;
    ASSERT_TRUE(AcceptTheLoadout(window, seen)) << seen << Log();
    EXPECT_TRUE(WaitForLog("enemy ship docked", 120s)) << Log();
    ASSERT_NO_FATAL_FAILURE(QuitWithAltF4(window));
}

// With the map briefing made static by an extension of the menu definitions, the ship's node shows
// the fixed layout under its title strip, which names the mission, and no row of marks.
TEST_F(ProgramBriefingTest, AnExtensionFileMakesTheMapsBriefingStaticUnderItsTitleStrip)
{
    fs::copy_file(fs::path(QRN_SOURCE_DIR) / "tests" / "Window" / "Fixtures" / "menus_static_briefing.xml",
                  work_ / "Bundle" / "Definitions" / "menus_static_briefing.xml");
    std::string window;
    std::string seen;
    ASSERT_NO_FATAL_FAILURE(OpenTheMap(window, seen));
    ASSERT_TRUE(TravelTo(window, kSector, kMissionNode, seen)) << seen << Log();
    const std::string title = English("encounter_mission_1_name");
    ASSERT_TRUE(WaitForBriefingOf(title, seen)) << seen;
    const std::vector<std::string> dump = LastDump();
    EXPECT_TRUE(HasLine(dump, std::string("briefing ") + kStaticLayout)) << seen;
    EXPECT_TRUE(std::any_of(dump.begin(), dump.end(),
                            [&title](const std::string& line) {
                                return line.starts_with("ui briefingheader") &&
                                       line.find(title + "\"") != std::string::npos;
                            }))
        << "the title strip names the mission: " << seen;
    EXPECT_TRUE(AnyLineHas(dump, Shows(English("encounter_mission_1_desc")))) << seen;
    EXPECT_TRUE(HasLine(dump, "briefingprompt menu_accept " + English("menu_mission_description_accept_mission")))
        << seen;
    EXPECT_TRUE(MarksOf(dump).empty()) << seen;
    ASSERT_NO_FATAL_FAILURE(QuitWithAltF4(window));
}

// The bubble of the ship's node is drawn where the dump places it: its title (after the bundle's
// mark) is lit inside its rectangle, and so is the bar's accept prompt.
TEST_F(ProgramBriefingTest, TheMapsBriefingIsDrawnWhereTheDumpPlacesIt)
{
    std::string window;
    std::string seen;
    ASSERT_NO_FATAL_FAILURE(OpenTheMap(window, seen));
    ASSERT_TRUE(TravelTo(window, kSector, kMissionNode, seen)) << seen << Log();
    const std::string title = English("encounter_mission_1_name");
    ASSERT_TRUE(WaitForBriefingOf(title, seen)) << seen;
    const std::string header = "^ui briefing/panel_mission_menu/label_header .*" + title + "\"$";
    const std::string prompt = "^ui briefing/indicatorbar_bot/ .* prompt=\"menu_accept\"";
    // The bubble fades in: the picture is taken again, with a fresh dump, until it has settled.
    const fs::path kept = fs::path(testing::TempDir()) / "briefing_drawn.png";
    int titleWhite = 0;
    int promptWhite = 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(250ms);
        if (!WaitForDumpLine(header, 20s, seen))
            continue;
        const std::optional<std::array<float, 4>> titleRect = ItemRect(header);
        const std::optional<std::array<float, 4>> promptRect = ItemRect(prompt);
        if (!titleRect || !promptRect)
            continue;
        const std::vector<unsigned char> pixels = Screenshot(kept);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kWindowRect[2] * kWindowRect[3] * 3));
        titleWhite = WhiteIn(pixels, *titleRect);
        promptWhite = WhiteIn(pixels, *promptRect);
        if (titleWhite >= 100 && promptWhite >= 20)
            break;
    }
    EXPECT_GE(titleWhite, 100) << "the title is lit where the dump puts it, see " << kept << "\n" << seen;
    EXPECT_GE(promptWhite, 20) << "the accept prompt is lit where the dump puts it, see " << kept << "\n" << seen;
    ASSERT_NO_FATAL_FAILURE(QuitWithAltF4(window));
}

} // namespace program_briefing_test
