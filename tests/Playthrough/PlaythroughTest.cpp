// The main road played in the real program's window with the keys and clicks a new player has: the
// first start's logo, information screens and cutscene, the main menu, a new campaign in the first
// slot at the default difficulty and its intro, the crew's ship and the walk to its map console,
// the space map, the journey to the raid drill, its briefing, objectives and crew choice, the
// boarding; the battle on whatever deck the raid brings, where the crew walks, shoots along the
// sight line and punches until the cowbots are down and then takes the offer to leave; the loot,
// the mission's summary and experience, the own ship and its console again; a battle on the cowbot
// outpost lost by a crew that only guards, its defeat confirmed and paid for, and the crew home
// again; Alt+F4, and a second start whose campaign slot continues with the raid done, the defeat
// counted and the crew's experience kept. The dump and the log tell each step when to look and where; a step passes on
// the window's pixels and the save files, which the game's own reader reads. Every screen is kept as a picture in the
// build folder, and a failure names the step and keeps the last picture, the log and the dumps beside them. Neither
// run's log may tell of missing content.
#include "tests/Window/LootWindow.h"

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Persistence/AchievementDefinition.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/SaveGame.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace playthrough_test {

using namespace qrn::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kSector = "sector_1";
// The sample campaign's short fight: two worn-out cowbots on the evacuation drill's deck.
constexpr const char* kRaidNode = "raid_1";
// Where the campaign records the raid's progress.
constexpr const char* kRaidLocation = "raid_drill";
// The battle the crew loses: the cowbot outpost, whose garrison fights and calls for more.
constexpr const char* kOutpostNode = "outpost_1";
// The nearest a click comes to the window's edge, in view units.
constexpr int kEdge = 20;
// A tile's width and height in world units.
constexpr int kTileUnits = 120;
// The first start's screens: the logo on white; the information screens' pictures, above the
// middle of the window.
constexpr int kWhite[3] = {255, 255, 255};
constexpr int kPicture[2] = {480, 190};
constexpr int kControllerRgb[3] = {90, 160, 230};
constexpr int kSavingRgb[3] = {230, 170, 80};
// A find of the loot menu: a square of this many window pixels from the corner the dump gives.
constexpr int kFindSize = 100;
// A screen that fades in is read again this often before its mark counts as missing.
constexpr int kShotTries = 20;
// Near-white pixels a line of text leaves at half size, even in the small font.
constexpr int kTextWhite = 20;

// One "unit <id> <faction> <x>,<y> <hit points> at=<x>,<y>" line: a living unit, its tile and where
// its middle shows in view units.
struct UnitLine
{
    std::string id;
    std::string faction;
    int tileX = 0;
    int tileY = 0;
    int hitPoints = 0;
    int x = 0;
    int y = 0;
};

std::vector<UnitLine> UnitsOf(const std::vector<std::string>& dump)
{
    static const std::regex line(R"(^unit (\d+) (\S+) (-?\d+),(-?\d+) (-?\d+) at=(-?\d+),(-?\d+)$)");
    std::vector<UnitLine> units;
    for (const std::string& text : dump) {
        std::smatch m;
        if (std::regex_match(text, m, line))
            units.push_back(
                {m[1], m[2], std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6]), std::stoi(m[7])});
    }
    return units;
}

std::vector<UnitLine> EnemiesOf(const std::vector<std::string>& dump)
{
    std::vector<UnitLine> enemies;
    for (const UnitLine& unit : UnitsOf(dump))
        if (unit.faction != kPlayerFaction)
            enemies.push_back(unit);
    return enemies;
}

std::optional<UnitLine> UnitOf(const std::vector<std::string>& dump, const std::string& id)
{
    for (const UnitLine& unit : UnitsOf(dump))
        if (unit.id == id)
            return unit;
    return std::nullopt;
}

bool HasLine(const std::vector<std::string>& dump, const std::string& line)
{
    return std::find(dump.begin(), dump.end(), line) != dump.end();
}

// The dump's "campaign money=<n> experience=<n> items=<a,b> completed=<a,b>" line.
struct CampaignLine
{
    long long money = -1;
    long long experience = -1;
    std::vector<std::string> items;
    std::vector<std::string> completed;

    bool Completed(const std::string& location) const
    {
        return std::find(completed.begin(), completed.end(), location) != completed.end();
    }
};

std::optional<CampaignLine> CampaignOf(const std::vector<std::string>& dump)
{
    static const std::regex line(R"(^campaign money=(-?\d+) experience=(-?\d+) items=(\S+) completed=(\S+)$)");
    const auto names = [](const std::string& list) {
        std::vector<std::string> split;
        std::istringstream in(list);
        for (std::string name; std::getline(in, name, ',');)
            if (name != "-")
                split.push_back(name);
        return split;
    };
    for (const std::string& text : dump) {
        std::smatch m;
        if (std::regex_match(text, m, line))
            return CampaignLine{std::stoll(m[1]), std::stoll(m[2]), names(m[3]), names(m[4])};
    }
    return std::nullopt;
}

// A unit of the crew may be given its next order: nothing it does is under way.
bool CrewReady(const std::vector<std::string>& dump)
{
    const std::string world = WorldOf(dump);
    const std::vector<IconLine> icons = IconsOf(dump);
    return DumpField(world, "state") == "tactics" && DumpField(world, "faction") == kPlayerFaction &&
           DumpField(world, "action") == "walk" && DumpField(world, "phase") != "2" && !icons.empty() &&
           std::none_of(icons.begin(), icons.end(), [](const IconLine& icon) { return icon.selected; }) &&
           !HasLine(dump, "popup");
}

// The dump's "aim at=<x>,<y> placed=<0|1> dragging=<0|1> posewait=<0|1> clear=<0|1> pose=<name>" line:
// where the active unit's aim marker shows, in view units.
struct AimLine
{
    int x = 0;
    int y = 0;
    bool placed = false;
    bool poseWait = true;
    // What the sight line ends on: an entity id, "-" for nothing.
    std::string hits;
};

std::optional<AimLine> AimOf(const std::vector<std::string>& dump)
{
    static const std::regex line(
        R"(^aim at=(-?\d+),(-?\d+) placed=([01]) dragging=[01] posewait=([01]) clear=[01] pose=\S+ hits=(\S+)$)");
    for (const std::string& text : dump) {
        std::smatch m;
        if (std::regex_match(text, m, line))
            return AimLine{std::stoi(m[1]), std::stoi(m[2]), m[3] == "1", m[4] == "1", m[5]};
    }
    return std::nullopt;
}

// The tiles of the evacuation zones: the dump's "zone <owner> 0 <x>,<y>..." lines.
std::vector<std::pair<int, int>> EvacuationTilesOf(const std::vector<std::string>& dump)
{
    static const std::regex tile(R"((-?\d+),(-?\d+))");
    std::vector<std::pair<int, int>> tiles;
    for (const std::string& text : dump) {
        std::smatch head;
        if (!std::regex_search(text, head, std::regex(R"(^zone \d+ 0 )")))
            continue;
        const std::string rest = head.suffix();
        for (auto it = std::sregex_iterator(rest.begin(), rest.end(), tile); it != std::sregex_iterator(); ++it)
            tiles.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
    }
    return tiles;
}

bool InZone(const std::vector<std::pair<int, int>>& zone, const UnitLine& unit)
{
    return std::find(zone.begin(), zone.end(), std::pair{unit.tileX, unit.tileY}) != zone.end();
}

// The number key that picks the bar's action of that name (its place counted from 1), empty when
// the bar lacks it or shows it disabled.
std::string KeyOf(const std::vector<std::string>& dump, const std::string& action)
{
    for (const IconLine& icon : IconsOf(dump))
        if (icon.name == action && !icon.disabled)
            return std::to_string(icon.index + 1);
    return {};
}

// A unit next to another, diagonals too: the one stands within the other's reach of a punch.
bool Adjacent(const UnitLine& a, const UnitLine& b)
{
    return std::abs(a.tileX - b.tileX) <= 1 && std::abs(a.tileY - b.tileY) <= 1;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class PlaythroughTest : public LootWindowFixture
{
protected:
    const char* ProgramName() const override { return "BrevantineTolva"; }

    void TearDown() override
    {
        if (HasFailure() && !work_.empty()) {
            // The last picture and the log stay beside the step's pictures.
            std::error_code error;
            if (game_ != nullptr && !lastShot_.empty())
                Screenshot(lastShot_ = Folder() / "failed_screen.png");
            if (!lastShot_.empty())
                fs::copy_file(lastShot_, Folder() / "failed_last_screen.png", fs::copy_options::overwrite_existing,
                              error);
            std::ofstream(Folder() / "failed_log.txt") << Log();
            // The dumps the road read, the last ones last.
            fs::copy_file(work_ / "out.txt", Folder() / "failed_dumps.txt", fs::copy_options::overwrite_existing,
                          error);
            std::cout << "The playthrough failed at the step \"" << step_ << "\"; see " << Folder() << "\n";
        }
        SpaceMapWindowFixture::TearDown();
    }

    // Where the road is: every failure message begins with it.
    void Step(const std::string& name) { step_ = name; }
    std::string At() const { return "at the step \"" + step_ + "\": "; }

    // The pictures of the road and what a failure leaves.
    static fs::path Folder()
    {
        const char* binary = std::getenv("QRN_BINARY_DIR");
        const fs::path folder = fs::path(binary != nullptr ? binary : QRN_BINARY_DIR) / "playthrough";
        fs::create_directories(folder);
        return folder;
    }

    // Keeps the window's picture as "<nn>_<name>.png" until `mark` sees its mark on it, reading the
    // screen again while it fades in; false when the mark never showed.
    bool Shot(const std::string& name, const std::function<bool(const std::vector<unsigned char>&)>& mark,
              int tries = kShotTries)
    {
        char number[8];
        std::snprintf(number, sizeof number, "%02d_", ++shots_);
        lastShot_ = Folder() / (number + name + ".png");
        for (int read = 0; read < tries; ++read) {
            if (read > 0)
                std::this_thread::sleep_for(250ms);
            const std::vector<unsigned char> pixels = Screenshot(lastShot_);
            if (pixels.size() == static_cast<size_t>(kWindowRect[2] * kWindowRect[3] * 3) && mark(pixels))
                return true;
        }
        return false;
    }

    // Lit pixels (text, pictures) of the picture inside a rectangle of window pixels.
    static int LitIn(const std::vector<unsigned char>& pixels, int x, int y, int w, int h)
    {
        int lit = 0;
        for (int row = std::max(0, y); row < std::min(kWindowRect[3], y + h); ++row)
            for (int column = std::max(0, x); column < std::min(kWindowRect[2], x + w); ++column) {
                const size_t at = (static_cast<size_t>(row) * kWindowRect[2] + static_cast<size_t>(column)) * 3;
                if (pixels[at] + pixels[at + 1] + pixels[at + 2] > 330)
                    ++lit;
            }
        return lit;
    }

    // The mark of a menu: the label showing exactly that text, in the last dump, is lit on screen.
    std::function<bool(const std::vector<unsigned char>&)> TextMark(const std::string& text) const
    {
        return ItemMark(TextPattern(text) + "$");
    }
    // The same for the first item whose dump line matches the pattern.
    std::function<bool(const std::vector<unsigned char>&)> ItemMark(const std::string& pattern) const
    {
        const std::optional<std::array<float, 4>> rect = ItemRect(pattern);
        return [rect](const std::vector<unsigned char>& pixels) {
            return rect.has_value() &&
                   LitIn(pixels, static_cast<int>((*rect)[0] / 2), static_cast<int>((*rect)[1] / 2),
                         static_cast<int>((*rect)[2] / 2) + 1, static_cast<int>((*rect)[3] / 2) + 1) > 0;
        };
    }

    // The mark of a screen drawn over the map: near-white text in the rectangle of the label showing
    // exactly that text. The map under it has no such pixels: its nodes and routes are coloured.
    std::function<bool(const std::vector<unsigned char>&)> WhiteTextMark(const std::string& text) const
    {
        const std::optional<std::array<float, 4>> rect = ItemRect(TextPattern(text) + "$");
        return [rect](const std::vector<unsigned char>& pixels) {
            if (!rect)
                return false;
            const int left = std::max(0, static_cast<int>((*rect)[0]) / kViewPerWindowPixel);
            const int top = std::max(0, static_cast<int>((*rect)[1]) / kViewPerWindowPixel);
            const int right =
                std::min(kWindowRect[2], static_cast<int>((*rect)[0] + (*rect)[2]) / kViewPerWindowPixel + 1);
            const int bottom =
                std::min(kWindowRect[3], static_cast<int>((*rect)[1] + (*rect)[3]) / kViewPerWindowPixel + 1);
            int white = 0;
            for (int row = top; row < bottom; ++row)
                for (int column = left; column < right; ++column) {
                    const size_t at = (static_cast<size_t>(row) * kWindowRect[2] + static_cast<size_t>(column)) * 3;
                    if (pixels[at] >= 200 && pixels[at + 1] >= 200 && pixels[at + 2] >= 200)
                        ++white;
                }
            return white >= kTextWhite;
        };
    }

    // The mark of a screen without a label in the dump: something lit in the middle of the window.
    static bool MiddleLit(const std::vector<unsigned char>& pixels)
    {
        return LitIn(pixels, kWindowRect[2] / 4, kWindowRect[3] / 4, kWindowRect[2] / 2, kWindowRect[3] / 2) > 0;
    }

    // Presses the key until the dump shows `wanted`, as PressUntil, naming what it waited for.
    void Press(const std::string& key, const std::function<bool(const std::vector<std::string>&)>& wanted,
               const std::string& what)
    {
        std::string seen;
        ASSERT_TRUE(PressUntil(window_, key, wanted, seen)) << At() << key << " did not lead to " << what << ":\n"
                                                            << seen << Log();
    }

    // One walk of the active unit: a step of the cursor along the floor toward `towards`, confirmed
    // with the move prompt's key; returns once the unit stands on another tile.
    void Walk(const UnitLine& unit, int towards)
    {
        std::string seen;
        const std::string key = towards > unit.tileX ? "Right" : "Left";
        // A walk may spend the unit's activation: then the next order is another unit's, or the
        // offer to leave that ends the crew's turn.
        const auto moved = [&unit](const std::vector<std::string>& lines) {
            const std::optional<UnitLine> now = UnitOf(lines, unit.id);
            return now && (now->tileX != unit.tileX || now->tileY != unit.tileY) &&
                   (CrewReady(lines) || HasLine(lines, "popup"));
        };
        for (int attempt = 0; attempt < 3; ++attempt) {
            PressOn(window_, key);
            const std::string unitTile = std::to_string(unit.tileX) + "," + std::to_string(unit.tileY);
            if (!WaitForDump(
                    [&unitTile](const std::vector<std::string>& lines) {
                        const std::string cursor = DumpField(WorldOf(lines), "cursor");
                        return !cursor.empty() && cursor != unitTile;
                    },
                    10s, seen))
                continue;
            PressOn(window_, "e");
            if (WaitForDump(moved, 30s, seen))
                return;
        }
        FAIL() << At() << "unit " << unit.id << " did not walk " << key << ":\n" << seen << Log();
    }

    // A left click on a point of the view (the window shows it at half size); the pointer stays
    // there, as an aim that follows it would.
    void ClickView(int x, int y) const
    {
        Tool("xdotool windowfocus --sync " + window_);
        Tool("xdotool mousemove --window " + window_ + " " + std::to_string(x / kViewPerWindowPixel) + " " +
             std::to_string(y / kViewPerWindowPixel) + " click 1");
    }

    // The active unit shoots at the target: its number key picks the attack, a click on the target
    // puts the aim marker there and a click on the marker fires. Returns once the shot has landed
    // (or missed) and the unit's attack is put down.
    void Shoot(const UnitLine& unit, const UnitLine& target)
    {
        std::string seen;
        const std::string key = KeyOf(LastDump(), "attack");
        ASSERT_FALSE(key.empty()) << At() << "no attack on the bar:\n" << Joined(LastDump());
        Press(
            key,
            [](const auto& lines) {
                const std::optional<AimLine> aim = AimOf(lines);
                return aim && !aim->poseWait && DumpField(WorldOf(lines), "action") == "attack";
            },
            "the attack's aim");
        ASSERT_FALSE(HasFatalFailure());
        // The view follows the camera: the target is looked for where it shows once the camera rests,
        // and again before each aim.
        WaitForCameraAtRest(seen);
        // The shot falls on its way: as a player follows the sight line, the aim goes up from the
        // target's middle until the line ends on the target. A click near the marker would fire, so
        // each new aim is taken from a point well above first, or well below near the window's top.
        bool aimed = false;
        for (int lift = 0; lift <= 160 && !aimed; lift += 20) {
            const std::optional<UnitLine> shown = UnitOf(LastDump(), target.id);
            ASSERT_TRUE(shown.has_value()) << At() << "unit " << target.id << " is gone before the shot:\n" << seen;
            const int x = shown->x;
            const int away = shown->y - 400 >= kEdge ? shown->y - 400 : shown->y + 400;
            for (const int y : {away, shown->y - lift}) {
                const auto placed = [x, y](const auto& lines) {
                    const std::optional<AimLine> aim = AimOf(lines);
                    return aim && aim->placed && std::abs(aim->x - x) <= 8 && std::abs(aim->y - y) <= 8;
                };
                bool there = false;
                for (int attempt = 0; attempt < 3 && !there; ++attempt) {
                    ClickView(x, y);
                    there = WaitForDump(placed, 10s, seen);
                }
                ASSERT_TRUE(there) << At() << "a click did not put the aim at " << x << "," << y << ":\n" << seen;
            }
            // The forecast follows the aim within a few frames.
            aimed = WaitForDump(
                [&target](const auto& lines) { return AimOf(lines) && AimOf(lines)->hits == target.id; }, 2s, seen);
        }
        ASSERT_TRUE(aimed) << At() << "no aim above unit " << target.id << " has its sight line end on it:\n" << seen;
        const AimLine marker = *AimOf(LastDump());
        const auto fired = [&unit](const auto& lines) {
            const std::string world = WorldOf(lines);
            return DumpField(world, "acted") == "1" || DumpField(world, "active") != unit.id;
        };
        bool shot = false;
        for (int attempt = 0; attempt < 3 && !shot; ++attempt) {
            ClickView(marker.x, marker.y);
            shot = WaitForDump(fired, 10s, seen);
        }
        ASSERT_TRUE(shot) << At() << "a click on the aim marker did not fire:\n" << seen << Log();
        // The shot's flight: the target is hurt or gone, or the shot missed.
        WaitForDump(
            [&target](const auto& lines) {
                const std::optional<UnitLine> now = UnitOf(lines, target.id);
                return !now || now->hitPoints < target.hitPoints;
            },
            15s, seen);
        // The first shot spends the activation; the free shots after it keep the attack picked,
        // and Escape puts it down.
        const auto done = [&unit](const auto& lines) {
            const std::string world = WorldOf(lines);
            return DumpField(world, "active") != unit.id || DumpField(world, "action") != "attack";
        };
        if (!WaitForDump(done, 5s, seen))
            Press("Escape", done, "the attack put down");
    }

    // The active unit punches the enemy beside it: the melee's number key, then the prompt's key.
    void Punch(const UnitLine& unit)
    {
        // The bar lists the melee once the battle has seen the enemy beside the unit, a frame or
        // more after the dump shows them side by side.
        std::string seen;
        WaitForDump([](const auto& lines) { return !KeyOf(lines, "melee").empty(); }, 10s, seen);
        const std::string key = KeyOf(LastDump(), "melee");
        ASSERT_FALSE(key.empty()) << At() << "no punch on the bar:\n" << Joined(LastDump());
        Press(
            key, [](const auto& lines) { return DumpField(WorldOf(lines), "action") == "melee"; }, "the punch picked");
        ASSERT_FALSE(HasFatalFailure());
        // The punch is over once the melee is put down again.
        Press(
            "e",
            [&unit](const auto& lines) {
                const std::string world = WorldOf(lines);
                return DumpField(world, "action") != "melee" || DumpField(world, "active") != unit.id;
            },
            "the punch");
    }

    // How many lines of the log hold the text.
    size_t LogCount(const std::string& text) const
    {
        const std::string log = Log();
        size_t count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
            ++count;
        return count;
    }

    // Asks until the condition holds or the time is up.
    static bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }

    // Pixels of the picture inside a rectangle of window pixels that stand out from the dark of
    // space behind the ship: a sprite, a floor, a panel.
    static int ShownIn(const std::vector<unsigned char>& pixels, int x, int y, int w, int h)
    {
        int shown = 0;
        for (int row = std::max(0, y); row < std::min(kWindowRect[3], y + h); ++row)
            for (int column = std::max(0, x); column < std::min(kWindowRect[2], x + w); ++column) {
                const size_t at = (static_cast<size_t>(row) * kWindowRect[2] + static_cast<size_t>(column)) * 3;
                if (pixels[at] + pixels[at + 1] + pixels[at + 2] > 150)
                    ++shown;
            }
        return shown;
    }

    // The pixel of the window shows the colour, each channel within the tolerance.
    static bool ColourAt(const std::vector<unsigned char>& pixels, int x, int y, const int (&rgb)[3])
    {
        const size_t at = (static_cast<size_t>(y) * kWindowRect[2] + static_cast<size_t>(x)) * 3;
        for (int c = 0; c < 3; ++c)
            if (std::abs(pixels[at + c] - rgb[c]) > kTolerance)
                return false;
        return true;
    }

    // Lines of the run's log that tell of content the bundle lacks: a text not shown or shown empty,
    // a cue no bank plays, a name not found, a file left out, a content reader's warning.
    std::vector<std::string> MissingContentLines() const
    {
        std::vector<std::string> found;
        std::istringstream lines(Log());
        for (std::string line; std::getline(lines, line);)
            for (const char* sign : {"not shown", "shows empty", "is not played", "no sound bank holds", "is not found",
                                     "is left out", "ContentWarning"})
                if (line.find(sign) != std::string::npos) {
                    found.push_back(line);
                    break;
                }
        return found;
    }
    // The run's log, kept beside the pictures as "<name>_log.txt", tells of no missing content.
    void ExpectNoMissingContent(const std::string& name) const
    {
        std::ofstream(Folder() / (name + "_log.txt")) << Log();
        const std::vector<std::string> missing = MissingContentLines();
        EXPECT_TRUE(missing.empty()) << "the run's log tells of missing content:\n" << Joined(missing);
    }

    // The program's first start on an empty save folder: the logo on white, the two information
    // screens with their pictures and the opening cutscene, each of which goes on by itself, up to
    // the front end. The pictures' names begin with the prefix.
    void FirstStart(const std::string& prefix)
    {
        game_ = Start({"-set", qrn::kLogLevelSetting, "notice"});
        window_ = FindWindow("Brevantine Tolva");
        ASSERT_FALSE(window_.empty()) << At() << Log();
        ASSERT_FALSE(fs::exists(SaveFolder() / "savegame_000.dat")) << At() << "the save folder starts empty";
        Step("logo");
        ASSERT_TRUE(WaitForLog("State 0 entered", 40s)) << At() << Log();
        EXPECT_TRUE(Shot(prefix + "logo", [](const auto& pixels) { return ColourAt(pixels, 20, 20, kWhite); }))
            << At() << "the logo on white, see " << lastShot_;
        Step("information: controller");
        ASSERT_TRUE(WaitForLog("State 1 entered", 40s)) << At() << Log();
        EXPECT_TRUE(Shot(prefix + "information_controller",
                         [](const auto& pixels) { return ColourAt(pixels, kPicture[0], kPicture[1], kControllerRgb); }))
            << At() << "the controller's picture, see " << lastShot_;
        Step("information: saving");
        ASSERT_TRUE(WaitForLog("State 2 entered", 40s)) << At() << Log();
        EXPECT_TRUE(Shot(prefix + "information_saving",
                         [](const auto& pixels) {
                             return ColourAt(pixels, kPicture[0], kPicture[1], kSavingRgb) &&
                                    LitIn(pixels, 160, 300, 640, 50) > 0;
                         }))
            << At() << "the saving notice's picture and text, see " << lastShot_;
        Step("opening cutscene");
        ASSERT_TRUE(WaitForLog("State 3 entered", 40s)) << At() << Log();
        EXPECT_TRUE(Shot(prefix + "opening_cutscene", CutsceneShown))
            << At() << "the cutscene's lit middle, see " << lastShot_;
        ASSERT_TRUE(WaitForLog("State 4 entered", 60s)) << At() << Log();
        ASSERT_TRUE(WaitForLog("Menu menu_main shown", 30s)) << At() << Log();
    }

    // The cutscene's bright layer in the middle of the window.
    static bool CutsceneShown(const std::vector<unsigned char>& pixels)
    {
        const size_t at = (static_cast<size_t>(kWindowRect[3] / 2) * kWindowRect[2] + kWindowRect[2] / 2) * 3;
        return pixels[at] + pixels[at + 1] + pixels[at + 2] > 500;
    }

    // From the main menu to the crew's own ship in a new campaign: "Start", the first empty slot,
    // the default difficulty, the question that starts it, and the campaign's intro, watched to its
    // end. Every screen's text is lit where the dump puts it, in the language the menus read in.
    void NewCampaign(const std::string& language, const std::string& prefix)
    {
        std::string seen;
        Step(prefix + "main menu");
        const std::string start = Localized(language, "menu_start");
        // After the options menu the focus may rest on its entry: Up goes back to "Start".
        ASSERT_TRUE(WaitForDump([&](const auto& lines) { return CountText(lines, start) == 1; }, 30s, seen))
            << At() << seen;
        if (FocusedText(LastDump()) != start)
            Press(
                "Up", [&](const auto& lines) { return FocusedText(lines) == start; }, "\"" + start + "\"");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(Shot(prefix + "main_menu", TextMark(start))) << At() << lastShot_;

        Step(prefix + "profiles");
        const std::string empty = Localized(language, "menu_profile_slot_empty_header");
        Press(
            "Return", [&](const auto& lines) { return CountText(lines, empty) == 3; }, "the three empty slots");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(Shot(prefix + "profiles", TextMark(empty))) << At() << lastShot_;

        Step(prefix + "difficulty");
        const std::string regular = Localized(language, "difficulty_regular_name");
        Press(
            "Return", [&](const auto& lines) { return FocusedText(lines) == regular; }, "the difficulties");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(Shot(prefix + "difficulty", TextMark(regular))) << At() << lastShot_;

        Step(prefix + "start popup");
        const std::string question = Localized(language, "menu_difficulty_start_popup_header") + regular;
        Press(
            "Return", [&](const auto& lines) { return CountText(lines, question) == 1; }, "the question");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(Shot(prefix + "start_popup", TextMark(question))) << At() << lastShot_;

        Step(prefix + "intro");
        const size_t cutscenes = LogCount("State 3 entered");
        PressOn(window_, "Return");
        ASSERT_TRUE(WaitFor([&] { return LogCount("State 3 entered") > cutscenes; }, 30s)) << At() << Log();
        EXPECT_TRUE(Shot(prefix + "intro", CutsceneShown)) << At() << "the intro's lit middle, see " << lastShot_;
        ASSERT_TRUE(WaitForLog("State 5 entered", 90s)) << At() << Log();
    }

    // The crew's own ship once it is built and nothing covers it: the captain, drawn where the dump
    // puts him, with the camera at rest.
    UnitLine OnTheOwnShip(const std::string& name)
    {
        std::string seen;
        EXPECT_TRUE(WaitForLog("player ship built", 90s)) << At() << Log();
        std::string camera;
        const auto settled = [&camera](const std::vector<std::string>& lines) {
            const std::string world = WorldOf(lines);
            const auto at = std::find_if(lines.begin(), lines.end(),
                                         [](const std::string& line) { return line.starts_with("camera "); });
            const std::string now = at != lines.end() ? *at : std::string();
            const bool still = !now.empty() && now == camera;
            camera = now;
            return still && DumpField(world, "state") == "roaming" && DumpField(world, "active") != "0" &&
                   !AnyLineHas(lines, "menu ") && !HasLine(lines, "popup") && !MapLineOf(lines).has_value() &&
                   UnitOf(lines, DumpField(world, "active")).has_value();
        };
        EXPECT_TRUE(WaitForDump(settled, 120s, seen)) << At() << "the crew's ship at rest:\n" << seen << Log();
        const std::vector<std::string> dump = LastDump();
        const std::optional<UnitLine> captain = UnitOf(dump, DumpField(WorldOf(dump), "active"));
        if (!captain) {
            ADD_FAILURE() << At() << "no active unit:\n" << seen;
            return {};
        }
        const int x = captain->x / kViewPerWindowPixel;
        const int y = captain->y / kViewPerWindowPixel;
        EXPECT_TRUE(Shot(name, [&](const auto& pixels) { return ShownIn(pixels, x - 20, y - 30, 40, 60) > 100; }))
            << At() << "the captain and his deck where the dump puts him, see " << lastShot_;
        return *captain;
    }

    // The tile of the own ship's map console, from where the crew starts: the sample ship places it
    // a few steps from the start, on the same deck.
    std::pair<int, int> ConsoleTile(const UnitLine& start) const
    {
        const std::string ship = ReadText(work_ / "Bundle" / "Patchsets" / "player_ships.le");
        const auto position = [&ship](const std::string& definition) {
            const std::regex placed("<Definition>" + definition + R"(</Definition>\s*<Position>(-?\d+) (-?\d+)<)");
            std::smatch m;
            return std::regex_search(ship, m, placed)
                       ? std::optional<std::pair<int, int>>({std::stoi(m[1]), std::stoi(m[2])})
                       : std::nullopt;
        };
        const auto console = position("map_console");
        const auto begin = position("player_start");
        if (!console || !begin)
            return {start.tileX, start.tileY};
        return {start.tileX + (console->first - begin->first) / kTileUnits,
                start.tileY + (console->second - begin->second) / kTileUnits};
    }

    // The captain walks to the console with a click on it, where it stands on the deck beside him,
    // and uses it: the space map opens.
    void UseTheConsole(const UnitLine& captain, std::pair<int, int> console)
    {
        std::string seen;
        // The own ship is shown at its natural size: a tile is as many view units wide as world units.
        const int x = captain.x + (console.first - captain.tileX) * kTileUnits;
        const int y = captain.y + (console.second - captain.tileY) * kTileUnits;
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            ClickView(x, y);
            Tool("xdotool mousemove --window " + window_ + " " + std::to_string(kWindowRect[2] / 2) + " " +
                 std::to_string(kWindowRect[3] / 2 + 40));
            opened = WaitForDump([](const auto& lines) { return MapLineOf(lines).has_value(); }, kMapWait, seen);
        }
        ASSERT_TRUE(opened) << At() << "a click on the console at " << x << "," << y << " opened no map:\n"
                            << seen << Log();
        const std::optional<UnitLine> there = UnitOf(LastDump(), captain.id);
        EXPECT_TRUE(there && there->tileX == console.first && there->tileY == console.second)
            << At() << "the captain stands at the console: " << seen;
    }

    // The map opened at the console shows the ship at the node of the last mission.
    void ExpectTheMapAt(const std::string& node, const UnitLine& captain, std::pair<int, int> console,
                        const std::string& name)
    {
        std::string seen;
        ASSERT_NO_FATAL_FAILURE(UseTheConsole(captain, console));
        ASSERT_TRUE(WaitForDump(MapSettled, kMapWait, seen)) << At() << seen << Log();
        EXPECT_TRUE(OnNode(LastDump(), kSector, node)) << At() << seen;
        const std::optional<ViewPoint> ship = ShipOf(LastDump());
        ASSERT_TRUE(ship.has_value()) << At() << seen;
        EXPECT_TRUE(
            Shot(name, [&](const auto& pixels) { return LitIn(pixels, ship->x / 2 - 8, ship->y / 2 - 8, 16, 16) > 0; }))
            << At() << "the ship on the map, see " << lastShot_;
    }

    // The row of the options menu's list that has the focus; empty in the category column.
    static std::string FocusedRow(const std::vector<std::string>& lines)
    {
        std::vector<std::string> rows;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(rows),
                     [](const std::string& line) { return line.find("/panel_options/") != std::string::npos; });
        return FocusedText(rows);
    }

    // From the main menu into the options, down to the language category and its "Polski" row,
    // chosen with Return; once the menu reads in Polish, Escape leaves the rows and the menu, which
    // stores the choice.
    void ChoosePolish()
    {
        std::string seen;
        ASSERT_TRUE(WaitForDump([](const auto& lines) { return FocusedText(lines) == "Start"; }, 30s, seen))
            << At() << seen;
        Press(
            "Down", [](const auto& lines) { return FocusedText(lines) == "Options"; }, "\"Options\"");
        ASSERT_FALSE(HasFatalFailure());
        Press(
            "Return", [](const auto& lines) { return FocusedText(lines) == "Game"; }, "the options menu");
        ASSERT_FALSE(HasFatalFailure());
        for (const char* category : {"Video", "Sound", "Language"}) {
            Press(
                "Down", [category](const auto& lines) { return FocusedText(lines) == category; }, category);
            ASSERT_FALSE(HasFatalFailure());
        }
        Press(
            "Return", [](const auto& lines) { return FocusedRow(lines) == "English"; }, "the language rows");
        ASSERT_FALSE(HasFatalFailure());
        for (const char* row : {"Deutsch", "Polski"}) {
            if (FocusedRow(LastDump()) == "Polski")
                break;
            Press(
                "Down", [row](const auto& lines) { return FocusedRow(lines) == row; }, row);
            ASSERT_FALSE(HasFatalFailure());
        }
        EXPECT_TRUE(Shot("pl_options_language", TextMark("Polski"))) << At() << lastShot_;
        PressOn(window_, "Return");
        ASSERT_TRUE(WaitForDump(
            [](const auto& lines) {
                return CountText(lines, "Gra") == 1 && CountText(lines, "Język") == 1 && !HasLine(lines, "popup");
            },
            90s, seen))
            << At() << "the menu reads in Polish: " << seen << Log();
        EXPECT_TRUE(Shot("pl_options", TextMark("Język"))) << At() << lastShot_;
        Press(
            "Escape", [](const auto& lines) { return FocusedRow(lines).empty(); }, "the category column");
        ASSERT_FALSE(HasFatalFailure());
        PressOn(window_, "Escape");
        ASSERT_TRUE(WaitForLog("Options menu: Ustawienia zapisane", 30s)) << At() << Log();
        EXPECT_TRUE(HasStoredValue(StoredSettings(), "Language.Custom", "pl")) << At() << StoredSettings();
    }

    // From the map to the mission's first turn: the ship flies to the node, whose briefing names the
    // mission; the objectives, the crew choice and the boarding follow.
    void BoardTheMission(const std::string& node, const std::string& nameKey, const std::string& objectiveKey)
    {
        std::string seen;
        Step("travel");
        // What the log held before: each mission's boarding is told anew.
        const size_t docked = LogCount("enemy ship docked");
        const size_t turns = LogCount(std::string("Turn of ") + kPlayerFaction + " begun");
        bool talkKept = false;
        ASSERT_TRUE(TravelTo(window_, kSector, node, seen)) << At() << seen << Log();
        const std::string title = English(nameKey);
        ASSERT_FALSE(title.empty());
        // The briefing names the raid in its header, after the bundle's mark; the map behind it shows
        // the ship at the mission's node.
        const std::string header = "^ui briefing/.*" + title + "\"$";
        ASSERT_TRUE(WaitForDumpLine(header, 20s, seen)) << At() << seen;
        ASSERT_TRUE(WaitForDump(MapSettled, kMapWait, seen)) << At() << seen;
        {
            const std::optional<ViewPoint> ship = ShipOf(LastDump());
            ASSERT_TRUE(ship.has_value()) << At() << seen;
            EXPECT_TRUE(
                Shot("arrived",
                     [&](const auto& pixels) { return LitIn(pixels, ship->x / 2 - 8, ship->y / 2 - 8, 16, 16) > 0; }))
                << At() << "the ship at the mission's node, see " << lastShot_;
        }

        Step("objectives");
        // The briefing leaves the map as soon as the mission is asked for: a key is pressed again only
        // while it is still there.
        Press(
            "Return",
            [](const auto& lines) {
                return std::none_of(lines.begin(), lines.end(),
                                    [](const std::string& line) { return line.starts_with("briefingprompt "); });
            },
            "the briefing's end");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitForDumpLine("^menu objectives$", kMapWait, seen)) << At() << seen << Log();
        ASSERT_TRUE(WaitForDumpLine(TextPattern(English(objectiveKey)) + "$", 20s, seen)) << At() << seen;
        EXPECT_TRUE(Shot("objectives", WhiteTextMark(English(objectiveKey))))
            << At() << "the objective's line in near-white text, see " << lastShot_;

        Step("loadout");
        Press(
            "Return", [](const auto& lines) { return !HasLine(lines, "menu objectives"); }, "the objectives' end");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitForDumpLine("^menu loadout$", 20s, seen)) << At() << seen;
        EXPECT_TRUE(Shot("loadout", MiddleLit)) << At() << lastShot_;
        ASSERT_TRUE(AcceptTheLoadout(window_, seen)) << At() << seen << Log();

        Step("boarding");
        // The program tells of the first docking alone.
        if (docked == 0) {
            ASSERT_TRUE(WaitForLog("enemy ship docked", 120s)) << At() << Log();
        }
        // A crew met with words on boarding reads them line by line: Return finishes a line's reveal,
        // the next one goes on, until the box is gone.
        for (int press = 0; press < 40; ++press) {
            ASSERT_TRUE(WaitForDump([](const auto& lines) { return CrewReady(lines) || Talking(lines); }, 180s, seen))
                << At() << "neither the crew's turn nor a conversation:\n"
                << seen << Log();
            if (!Talking(LastDump()))
                break;
            const std::string line = TalkOf(LastDump());
            if (!talkKept)
                talkKept = Shot("boarding_talk", MiddleLit);
            PressOn(window_, "Return");
            WaitForDump([&line](const auto& lines) { return TalkOf(lines) != line; }, 5s, seen);
        }
        ASSERT_TRUE(
            WaitFor([&] { return LogCount(std::string("Turn of ") + kPlayerFaction + " begun") > turns; }, 120s))
            << At() << Log();
        ASSERT_TRUE(WaitForDump(CrewReady, 120s, seen)) << At() << seen << Log();
    }

    // The dialogue box's "talk <name> | <text>" line, empty while it is hidden.
    static std::string TalkOf(const std::vector<std::string>& lines)
    {
        const auto at =
            std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("talk "); });
        return at != lines.end() ? *at : std::string();
    }
    static bool Talking(const std::vector<std::string>& lines) { return !TalkOf(lines).empty(); }

    // The battle on whatever deck the mission brings: the crew walks and shoots until no enemy
    // stands, gathers in the evacuation zone and takes the offer to leave.
    void WinTheBattle()
    {
        std::string seen;
        // The HUD's action bar: each icon shows its picture's colour where the dump puts it.
        Step("battle");
        {
            const std::map<std::string, ActionData> actions = ReadActions();
            ASSERT_FALSE(IconsOf(LastDump()).empty()) << At() << seen;
            // The bar lays itself out again as the turn begins: each picture is held against the dump
            // that follows it.
            EXPECT_TRUE(Shot("battle",
                             [&](const std::vector<unsigned char>& pixels) {
                                 std::string read;
                                 WaitForDump([](const auto&) { return true; }, 5s, read);
                                 const std::vector<IconLine> icons = IconsOf(LastDump());
                                 if (icons.empty())
                                     return false;
                                 for (const IconLine& icon : icons) {
                                     if (!actions.contains(icon.name))
                                         return false;
                                     const std::vector<int> colour = PictureColour(actions.at(icon.name).icon + ".png");
                                     const int x = (icon.rect[0] + icon.rect[2] / 2) / 2;
                                     const int y = (icon.rect[1] + icon.rect[3] / 2) / 2;
                                     const size_t at =
                                         (static_cast<size_t>(y) * kWindowRect[2] + static_cast<size_t>(x)) * 3;
                                     for (int c = 0; c < 3; ++c)
                                         if (colour.size() != 3 || std::abs(pixels[at + c] - colour[c]) > kTolerance)
                                             return false;
                                 }
                                 return true;
                             }))
                << At() << "the action bar's icons, see " << lastShot_;
        }

        // The crew's first unit walks a step along the floor toward the nearest enemy.
        Step("battle: walk");
        {
            const std::vector<std::string> dump = LastDump();
            const std::vector<UnitLine> enemies = EnemiesOf(dump);
            const std::optional<UnitLine> unit = UnitOf(dump, DumpField(WorldOf(dump), "active"));
            ASSERT_TRUE(unit.has_value() && !enemies.empty()) << At() << seen;
            const UnitLine enemy = *std::min_element(enemies.begin(), enemies.end(), [&](const auto& a, const auto& b) {
                return std::abs(a.tileX - unit->tileX) < std::abs(b.tileX - unit->tileX);
            });
            ASSERT_NO_FATAL_FAILURE(Walk(*unit, enemy.tileX));
        }

        // Turn by turn the crew shoots the nearest cowbot, or punches the one beside it, until none is
        // left; then it ends its turn in the evacuation zone, where it is offered to leave. An offer
        // while cowbots stand is declined.
        const std::string leaveTitle = English("evacuation_confirm_title");
        const auto offered = [&leaveTitle](const std::vector<std::string>& lines) {
            return HasLine(lines, "popup") && CountText(lines, leaveTitle) > 0;
        };
        bool leaving = false;
        bool shotKept = false;
        for (int order = 0; order < 40 && !leaving; ++order) {
            Step("battle: order " + std::to_string(order + 1));
            ASSERT_TRUE(WaitForDump([&](const auto& lines) { return CrewReady(lines) || offered(lines); }, 180s, seen))
                << At() << "neither the crew's turn nor the offer to leave:\n"
                << seen << Log();
            const std::vector<std::string> dump = LastDump();
            const std::vector<UnitLine> enemies = EnemiesOf(dump);
            if (offered(dump)) {
                const bool stay = !enemies.empty();
                Step(stay ? "battle: stay while cowbots stand" : "battle: leave");
                if (!stay)
                    EXPECT_TRUE(Shot("leave", TextMark(leaveTitle))) << At() << "the offer's title, see " << lastShot_;
                ASSERT_TRUE(ClickText(window_, English(stay ? "no" : "yes"), seen)) << At() << seen;
                ASSERT_TRUE(WaitForDump([&](const auto& lines) { return !offered(lines); }, 20s, seen)) << At() << seen;
                leaving = !stay;
                continue;
            }
            const std::optional<UnitLine> unit = UnitOf(dump, DumpField(WorldOf(dump), "active"));
            ASSERT_TRUE(unit.has_value()) << At() << Joined(dump);
            if (enemies.empty()) {
                // The cowbots are down: the crew gathers in the evacuation zone and ends its turn.
                const std::vector<std::pair<int, int>> zone = EvacuationTilesOf(dump);
                ASSERT_FALSE(zone.empty()) << At() << "no evacuation zone:\n" << Joined(dump);
                if (InZone(zone, *unit)) {
                    Step("battle: wait in the zone");
                    Press(
                        "Return",
                        [&](const auto& lines) {
                            return DumpField(WorldOf(lines), "active") != unit->id || offered(lines) ||
                                   DumpField(WorldOf(lines), "faction") != kPlayerFaction;
                        },
                        "the unit's turn ended");
                } else {
                    Step("battle: back to the zone");
                    ASSERT_NO_FATAL_FAILURE(Walk(*unit, zone.front().first));
                }
                ASSERT_FALSE(HasFatalFailure());
                continue;
            }
            const UnitLine enemy = *std::min_element(enemies.begin(), enemies.end(), [&](const auto& a, const auto& b) {
                return std::abs(a.tileX - unit->tileX) + std::abs(a.tileY - unit->tileY) <
                       std::abs(b.tileX - unit->tileX) + std::abs(b.tileY - unit->tileY);
            });
            if (Adjacent(*unit, enemy)) {
                Step("battle: punch " + enemy.id);
                ASSERT_NO_FATAL_FAILURE(Punch(*unit));
            } else if (KeyOf(dump, "attack").empty()) {
                // The attack cools down after a shot: the unit guards, which ends its activation.
                Step("battle: guard");
                Press(
                    "Return",
                    [&](const auto& lines) {
                        return DumpField(WorldOf(lines), "active") != unit->id || offered(lines) ||
                               DumpField(WorldOf(lines), "faction") != kPlayerFaction;
                    },
                    "the unit's guard");
                ASSERT_FALSE(HasFatalFailure());
            } else {
                Step("battle: shoot " + enemy.id);
                ASSERT_NO_FATAL_FAILURE(Shoot(*unit, enemy));
                if (!shotKept)
                    shotKept = Shot("battle_shot", MiddleLit);
            }
        }
        ASSERT_TRUE(leaving) << At() << "the crew never left:\n" << Joined(LastDump()) << Log();
    }

    // A battle lost as a careless player loses it: every unit of the crew guards through its turn,
    // an offer to leave is declined, until the cowbots have brought the whole crew down and the
    // defeat asks to be confirmed.
    void LoseTheBattle()
    {
        std::string seen;
        const std::string leaveTitle = English("evacuation_confirm_title");
        const std::string defeatTitle = English("popup_confirm_defeat_title");
        ASSERT_FALSE(defeatTitle.empty());
        const auto offered = [&leaveTitle](const std::vector<std::string>& lines) {
            return HasLine(lines, "popup") && CountText(lines, leaveTitle) > 0;
        };
        const auto defeated = [&defeatTitle](const std::vector<std::string>& lines) {
            return HasLine(lines, "popup") && CountText(lines, defeatTitle) > 0;
        };
        const std::string turn = std::string("Turn of ") + kPlayerFaction + " begun";
        const size_t turns = LogCount(turn);
        bool kept = false;
        for (int order = 0; order < 300; ++order) {
            Step("lost battle: order " + std::to_string(order + 1));
            ASSERT_TRUE(WaitForDump(
                [&](const auto& lines) { return CrewReady(lines) || offered(lines) || defeated(lines); }, 300s, seen))
                << At() << "neither the crew's turn, the offer to leave nor the defeat:\n"
                << seen << Log();
            const std::vector<std::string> dump = LastDump();
            if (defeated(dump))
                return;
            if (offered(dump)) {
                ASSERT_TRUE(ClickText(window_, English("no"), seen)) << At() << seen;
                ASSERT_TRUE(WaitForDump([&](const auto& lines) { return !offered(lines); }, 20s, seen)) << At() << seen;
                continue;
            }
            const std::optional<UnitLine> unit = UnitOf(dump, DumpField(WorldOf(dump), "active"));
            ASSERT_TRUE(unit.has_value()) << At() << Joined(dump);
            // The battle once the cowbots have had their first turn, kept as a picture.
            if (!kept && LogCount(turn) > turns) {
                Shot("lost_battle", MiddleLit, 1);
                kept = true;
            }
            Press(
                "Return",
                [&](const auto& lines) {
                    return DumpField(WorldOf(lines), "active") != unit->id || offered(lines) || defeated(lines) ||
                           DumpField(WorldOf(lines), "faction") != kPlayerFaction;
                },
                "the unit's guard");
            ASSERT_FALSE(HasFatalFailure());
        }
        FAIL() << At() << "the crew still stands after every order:\n" << Joined(LastDump()) << Log();
    }

    // What the first slot's save holds, read by the game's own reader over the bundle copy's
    // definitions; nullopt when the file is missing or does not read.
    struct SavedCampaign
    {
        std::int32_t money = 0;
        std::int32_t defeats = 0;
        std::vector<std::string> completed;

        bool Completed(const std::string& location) const
        {
            return std::find(completed.begin(), completed.end(), location) != completed.end();
        }
    };
    std::optional<SavedCampaign> ReadSave() const
    {
        const std::string bytes = ReadText(SaveFolder() / "savegame_000.dat");
        if (bytes.empty())
            return std::nullopt;
        qrn::FileHandler::Initialize((work_ / "Bundle").string());
        qrn::DefinitionTableBase::ResetRegistry();
        qrn::BindPersistenceTables();
        qrn::RegisterDefinitionCatalogue();
        for (int group = 0; group <= 3; ++group)
            qrn::DefinitionLoader::LoadRegistered(group);
        std::optional<SavedCampaign> saved;
        try {
            std::shared_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes.size()]);
            std::copy(bytes.begin(), bytes.end(), copy.get());
            std::shared_ptr<qrn::InputArchive> archive;
            qrn::OpenSaveBytes(archive, copy, bytes.size());
            qrn::Persistent campaign;
            campaign.Read(*archive);
            saved = SavedCampaign{campaign.Stash.Money, campaign.Summary.Defeats, {}};
            for (const auto& [location, progress] : campaign.Encounters)
                if (progress.Completed)
                    saved->completed.push_back(location);
        } catch (const std::exception& error) {
            std::cout << "the save does not read: " << error.what() << "\n";
        }
        qrn::DefinitionTableBase::ResetRegistry();
        qrn::FileHandler::Shutdown();
        return saved;
    }

    // After the mission: the loot with every find opened, the summary and the experience.
    void AfterTheMission()
    {
        std::string seen;
        // The chest the crew took on its way opens in the loot menu: Return opens a find, the arrows move
        // to the next one, and once every find has been looked at Return goes on.
        Step("loot");
        ASSERT_TRUE(WaitForDump(
            [](const auto& lines) { return HasLine(lines, "menu loot") || HasLine(lines, "menu mission_summary"); },
            180s, seen))
            << At() << seen << Log();
        ASSERT_TRUE(HasLine(LastDump(), "menu loot")) << At() << "no loot menu:\n" << seen;
        EXPECT_TRUE(Shot("loot", MiddleLit)) << At() << lastShot_;
        ASSERT_NO_FATAL_FAILURE(OpenAndExamineEveryFind(window_, seen)) << At();
        if (HasLine(LastDump(), "menu loot")) {
            // Every find, opened, shows its picture where the dump puts it.
            static const std::regex placed(R"(^lootitem \d+ \S+ opened.* at=(-?\d+),(-?\d+)$)");
            std::vector<std::pair<int, int>> finds;
            for (const std::string& line : LastDump()) {
                std::smatch m;
                if (std::regex_match(line, m, placed))
                    finds.emplace_back(std::stoi(m[1]) / kViewPerWindowPixel, std::stoi(m[2]) / kViewPerWindowPixel);
            }
            EXPECT_FALSE(finds.empty()) << At() << Joined(LastDump());
            EXPECT_TRUE(Shot("loot_opened",
                             [&finds](const auto& pixels) {
                                 return std::all_of(finds.begin(), finds.end(), [&pixels](const auto& at) {
                                     return ShownIn(pixels, at.first, at.second, kFindSize, kFindSize) > 0;
                                 });
                             }))
                << At() << "the opened finds, see " << lastShot_;
        }
        if (HasLine(LastDump(), "menu loot"))
            ASSERT_TRUE(PressUntil(
                window_, "Return", [](const auto& lines) { return !HasLine(lines, "menu loot"); }, seen))
                << At() << seen;

        Step("mission summary");
        ASSERT_TRUE(WaitForDumpLine("^menu mission_summary$", 180s, seen)) << At() << seen << Log();
        const std::string total = English("mission_summary_total");
        ASSERT_TRUE(WaitForDumpLine(TextPattern(total) + "$", 20s, seen)) << At() << seen;
        // The summary counts its rows up and then shows its prompt to go on, in the bar at the bottom.
        const auto totalMark = TextMark(total);
        EXPECT_TRUE(Shot(
            "summary", [&](const auto& pixels) { return totalMark(pixels) && LitIn(pixels, 380, 505, 200, 25) > 0; },
            120))
            << At() << "the summary's total and its prompt, see " << lastShot_;
        Press(
            "Return", [](const auto& lines) { return HasLine(lines, "menu experience"); }, "the experience screen");
        ASSERT_FALSE(HasFatalFailure());

        // The experience the crew shares.
        Step("experience");
        const std::string share = English("menu_experience_share");
        ASSERT_TRUE(WaitForDumpLine(TextPattern(share) + "$", 20s, seen)) << At() << seen;
        EXPECT_TRUE(Shot("experience", TextMark(share))) << At() << "the crew's share, see " << lastShot_;
        Press("Return", Without("menu experience"), "the experience screen's end");
        ASSERT_FALSE(HasFatalFailure());
    }

    std::string window_;
    std::string step_;
    fs::path lastShot_;
    int shots_ = 0;
};

TEST_F(PlaythroughTest, TheMainRoadFromTheLogosToTheContinuedCampaign)
{
    std::string seen;
    ASSERT_NO_FATAL_FAILURE(FirstStart(""));
    ASSERT_NO_FATAL_FAILURE(NewCampaign("en", ""));

    Step("own ship");
    const UnitLine start = OnTheOwnShip("own_ship");
    ASSERT_FALSE(HasFatalFailure());
    // A new campaign: nothing completed yet.
    ASSERT_TRUE(WaitForDump([](const auto& lines) { return CampaignOf(lines).has_value(); }, 30s, seen))
        << At() << seen;
    const CampaignLine before = *CampaignOf(LastDump());
    EXPECT_FALSE(before.Completed(kRaidLocation)) << At() << seen;
    // The new campaign is saved in the first slot as it begins.
    ASSERT_TRUE(WaitFor([this] { return fs::exists(SaveFolder() / "savegame_000.dat"); }, 30s))
        << At() << "no save in the first slot:\n"
        << Log();

    Step("walk to the console");
    const std::pair<int, int> console = ConsoleTile(start);
    ASSERT_NO_FATAL_FAILURE(UseTheConsole(start, console));

    // The campaign's first quest offers its supplies as the map opens: declined.
    Step("space map");
    ASSERT_TRUE(ClickText(window_, "No", seen)) << At() << seen << Log();
    ASSERT_TRUE(WaitForDump(MapSettled, kMapWait, seen)) << At() << seen;
    {
        const std::vector<std::string> dump = LastDump();
        const std::optional<ViewPoint> ship = ShipOf(dump);
        const std::optional<ViewPoint> raid = NodeOf(dump, kRaidNode);
        ASSERT_TRUE(ship && raid && raid->lit) << At() << "the raid's node is in reach: " << seen;
        const auto around = [](const std::vector<unsigned char>& pixels, const ViewPoint& point) {
            return LitIn(pixels, point.x / 2 - 8, point.y / 2 - 8, 16, 16) > 0;
        };
        EXPECT_TRUE(
            Shot("space_map", [&](const auto& pixels) { return around(pixels, *ship) && around(pixels, *raid); }))
            << At() << "the ship and the raid's node are drawn where the dump puts them, see " << lastShot_;
    }

    ASSERT_NO_FATAL_FAILURE(BoardTheMission(kRaidNode, "encounter_raid_drill_name", "objective_defeat_cowbots"));
    ASSERT_NO_FATAL_FAILURE(WinTheBattle());
    // The departure runs its stages, then the mission's summary shows what the raid brought.
    const size_t savesBefore = LogCount("Save written");
    ASSERT_NO_FATAL_FAILURE(AfterTheMission());

    // Back on the own ship, the campaign records the raid as done and the crew's experience.
    Step("own ship again");
    const auto recorded = [](const auto& lines) {
        const std::optional<CampaignLine> campaign = CampaignOf(lines);
        return DumpField(WorldOf(lines), "state") == "roaming" && campaign && campaign->Completed(kRaidLocation);
    };
    ASSERT_TRUE(WaitForDump(recorded, 120s, seen)) << At() << seen << Log();
    const CampaignLine won = *CampaignOf(LastDump());
    EXPECT_GT(won.experience, before.experience) << At() << seen;
    EXPECT_GT(won.items.size() + static_cast<size_t>(won.money > before.money), before.items.size())
        << At() << "the chest's loot is the campaign's: " << seen;
    // The game saves on its own once the crew is home.
    ASSERT_TRUE(WaitFor([&] { return LogCount("Save written") > savesBefore; }, 60s))
        << At() << "no save written since the crew left:\n"
        << Log();
    // The road's log level leaves the debug lines out: the request before each save is one.
    EXPECT_EQ(LogCount("Save requested"), 0u) << At() << Log();

    const UnitLine home = OnTheOwnShip("own_ship_again");
    ASSERT_FALSE(HasFatalFailure());
    {
        const std::optional<SavedCampaign> saved = ReadSave();
        ASSERT_TRUE(saved.has_value()) << At() << "the save reads";
        EXPECT_TRUE(saved->Completed(kRaidLocation)) << At() << "the save records the raid";
        EXPECT_EQ(saved->money, won.money) << At();
    }
    Step("space map again");
    ASSERT_NO_FATAL_FAILURE(ExpectTheMapAt(kRaidNode, home, console, "space_map_again"));

    // The lost battle: the outpost, reached from the raid's node by way of the start, where the crew
    // only guards until it has fallen.
    Step("lost battle");
    ASSERT_NO_FATAL_FAILURE(BoardTheMission(kOutpostNode, "encounter_cowbot_outpost_name", "objective_defeat_cowbots"));
    ASSERT_NO_FATAL_FAILURE(LoseTheBattle());

    // The defeat names its cost, which the campaign pays, and is confirmed with its button.
    Step("defeat");
    const std::string defeatTitle = English("popup_confirm_defeat_title");
    const std::string defeatText = English("popup_confirm_defeat_text");
    ASSERT_FALSE(defeatText.empty());
    long long cost = 0;
    {
        const std::string costText = English("popup_confirm_defeat_text_cost");
        const size_t hole = costText.find("%1%");
        ASSERT_NE(hole, std::string::npos) << costText;
        const std::regex costLine(
            std::regex_replace(costText.substr(0, hole), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") + "(\\d+)");
        const std::string popup = Joined(LastDump());
        ASSERT_NE(popup.find(defeatText), std::string::npos) << At() << "the defeat's text: " << popup;
        std::smatch m;
        if (std::regex_search(popup, m, costLine))
            cost = std::stoll(m[1]);
        EXPECT_GT(cost, 0) << At() << "the defeat names what it costs the crew's coins: " << popup;
    }
    EXPECT_TRUE(Shot("defeat", TextMark(defeatTitle))) << At() << "the defeat's title, see " << lastShot_;
    ASSERT_TRUE(ClickText(window_, English("ok"), seen)) << At() << seen;

    // The campaign goes on: the crew stands on its own ship again, the raid still done, the defeat
    // counted and paid for in the save.
    Step("after the defeat");
    // The battle's world is rebuilt as the own ship's, its crew roaming there again.
    ASSERT_TRUE(WaitForDump(
        [](const auto& lines) {
            return DumpField(WorldOf(lines), "state") == "roaming" && CampaignOf(lines).has_value() &&
                   !HasLine(lines, "popup");
        },
        180s, seen))
        << At() << seen << Log();
    const CampaignLine lost = *CampaignOf(LastDump());
    EXPECT_EQ(lost.money, won.money - cost) << At() << seen;
    EXPECT_EQ(lost.experience, won.experience) << At() << seen;
    EXPECT_TRUE(lost.Completed(kRaidLocation)) << At() << seen;
    std::optional<SavedCampaign> saved;
    EXPECT_TRUE(WaitFor(
        [&] {
            saved = ReadSave();
            return saved && saved->defeats == 1;
        },
        60s))
        << At() << "the save counts the defeat:\n"
        << Log();
    if (saved) {
        EXPECT_EQ(saved->money, lost.money) << At();
        EXPECT_TRUE(saved->Completed(kRaidLocation)) << At();
    }
    const UnitLine afterDefeat = OnTheOwnShip("own_ship_after_defeat");
    ASSERT_FALSE(HasFatalFailure());
    const std::string homeSave = ReadText(SaveFolder() / "savegame_000.dat");
    Step("space map after the defeat");
    ASSERT_NO_FATAL_FAILURE(ExpectTheMapAt(kOutpostNode, afterDefeat, console, "space_map_after_defeat"));

    Step("quit");
    ASSERT_NO_FATAL_FAILURE(QuitWithAltF4(window_)) << At();
    // The next start writes a log of its own.
    ExpectNoMissingContent("first_run");
    EXPECT_EQ(ReadText(SaveFolder() / "savegame_000.dat"), homeSave) << At() << "the save left on quitting";

    // The program again on the same save folder: the campaign's slot continues it where it was left.
    Step("start again");
    game_ = Start({"-set", qrn::kLogLevelSetting, "notice"});
    window_ = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window_.empty()) << At() << Log();
    ASSERT_TRUE(WaitForLog("Menu menu_main shown", 90s)) << At() << Log();
    ASSERT_TRUE(WaitForDump([](const auto& lines) { return FocusedText(lines) == "Start"; }, 30s, seen))
        << At() << seen;
    const std::string empty = English("menu_profile_slot_empty_header");
    Press(
        "Return", [&](const auto& lines) { return CountText(lines, empty) == 2 && !FocusedText(lines).empty(); },
        "the profiles, one taken");
    ASSERT_FALSE(HasFatalFailure());
    {
        // The focus rests on the taken slot, which shows the campaign's difficulty.
        const std::string taken = FocusedText(LastDump());
        EXPECT_NE(taken, empty) << At() << seen;
        EXPECT_TRUE(Shot("profiles_again", TextMark(taken))) << At() << lastShot_;
    }
    Step("continue");
    PressOn(window_, "Return");
    ASSERT_TRUE(WaitForLog("State 5 entered", 90s)) << At() << Log();
    const UnitLine continued = OnTheOwnShip("continued");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitForDump([](const auto& lines) { return CampaignOf(lines).has_value(); }, 30s, seen))
        << At() << seen;
    {
        const CampaignLine campaign = *CampaignOf(LastDump());
        EXPECT_EQ(campaign.money, lost.money) << At() << seen;
        EXPECT_EQ(campaign.experience, lost.experience) << At() << seen;
        EXPECT_EQ(campaign.items, lost.items) << At() << seen;
        EXPECT_TRUE(campaign.Completed(kRaidLocation)) << At() << seen;
    }
    Step("space map continued");
    ASSERT_NO_FATAL_FAILURE(ExpectTheMapAt(kOutpostNode, continued, console, "space_map_continued"));

    Step("quit again");
    QuitWithAltF4(window_);
    ExpectNoMissingContent("second_run");
}

// The same road's first part with Polish chosen in the options menu at the first start: every
// screen reads in Polish, on the extended fonts that hold its letters (the main menu's "Wyjście"
// and the start popup's "Rozpocznij grę" are lit where the dump puts them), as far as the raid's
// briefing, whose name is the Polish one.
TEST_F(PlaythroughTest, ThePolishRoadReadsInPolishAsFarAsTheBriefing)
{
    std::string seen;
    const std::string language = "pl";
    ASSERT_NO_FATAL_FAILURE(FirstStart("pl_"));

    Step("pl: options");
    ASSERT_NO_FATAL_FAILURE(ChoosePolish());

    Step("pl: main menu");
    std::vector<std::string> menu;
    for (const char* key : {"menu_start", "menu_options", "menu_extras", "menu_exit"}) {
        menu.push_back(Localized(language, key));
        ASSERT_FALSE(menu.back().empty()) << At() << key;
    }
    ASSERT_NE(menu.back(), English("menu_exit")) << At() << "Polish has a word of its own for the exit";
    ASSERT_TRUE(WaitForDump(
        [&menu](const auto& lines) {
            return std::all_of(menu.begin(), menu.end(),
                               [&lines](const std::string& text) { return CountText(lines, text) == 1; });
        },
        20s, seen))
        << At() << seen;
    EXPECT_TRUE(Shot("pl_main_menu_exit", TextMark(menu.back()))) << At() << lastShot_;
    ASSERT_NO_FATAL_FAILURE(NewCampaign(language, "pl_"));

    Step("pl: own ship");
    const UnitLine start = OnTheOwnShip("pl_own_ship");
    ASSERT_FALSE(HasFatalFailure());
    Step("pl: walk to the console");
    ASSERT_NO_FATAL_FAILURE(UseTheConsole(start, ConsoleTile(start)));

    Step("pl: space map");
    ASSERT_TRUE(ClickText(window_, Localized(language, "no"), seen)) << At() << seen << Log();
    ASSERT_TRUE(WaitForDump(MapSettled, kMapWait, seen)) << At() << seen;

    // The briefing's header names the raid in Polish, lit where the dump puts it.
    Step("pl: briefing");
    ASSERT_TRUE(TravelTo(window_, kSector, kRaidNode, seen)) << At() << seen << Log();
    const std::string title = Localized(language, "encounter_raid_drill_name");
    ASSERT_NE(title, English("encounter_raid_drill_name")) << At();
    const std::string header = "^ui briefing/panel_mission_menu/label_header .*" + title + "\"$";
    ASSERT_TRUE(WaitForDumpLine(header, 20s, seen)) << At() << seen;
    ASSERT_TRUE(WaitForDump(MapSettled, kMapWait, seen)) << At() << seen;
    ASSERT_TRUE(WaitForDumpLine(header, 20s, seen)) << At() << seen;
    EXPECT_TRUE(Shot("pl_briefing", ItemMark(header))) << At() << "the briefing's title, see " << lastShot_;

    Step("pl: quit");
    QuitWithAltF4(window_);
    ExpectNoMissingContent("pl_run");
}

} // namespace playthrough_test
