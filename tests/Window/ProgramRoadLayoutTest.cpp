// Screens of the road a player walks laid out in the real program's window: nothing written
// against the window's edges, over another screen's panel or on a face too light for its text, and
// one row lit at a time.
#include "tests/Window/SpaceMapWindow.h"

// Last: Xlib's macros would clash with the headers above.
#include "tests/Window/DisplayPixels.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace qrn::test;
using namespace std::chrono_literals;

// While the enemy ship docks, the encounter's name is written in the band at the top of the window:
// the band is about 70 window pixels high, so the top 80 rows hold the title and nothing else that
// is white (the stars are dimmer and bluish).
constexpr int kTopBandHeight = 80;
constexpr int kWhiteFloor = 200;
// A title clear of the edges keeps this far from the window's sides and its top.
constexpr int kEdgeMargin = 20;
// The top left corner of the window (pixels) the notices and the HUD's corner button share, and
// the button's faces, idle and focused.
constexpr int kCornerBox[2] = {160, 120};
constexpr int kCornerButtonRgb[2][3] = {{50, 56, 70}, {90, 120, 170}};
// Near-white pixels a short line of the small font leaves at half size.
constexpr int kShownText = 15;
// A centred title: the middle of its white pixels this near the window's middle.
constexpr int kCentreTolerance = 30;

// The extent of the near-white pixels of a window rectangle (window pixels), none when there are
// none.
struct Extent
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

std::optional<Extent> WhiteExtent(const DisplayReader& display, int x, int y, int width, int height)
{
    const DisplayRect rect = display.Read(kWindowRect[0] + x, kWindowRect[1] + y, width, height);
    if (!rect)
        return std::nullopt;
    std::optional<Extent> extent;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const std::array<int, 3> c = rect.Rgb(column, row);
            if (std::min({c[0], c[1], c[2]}) < kWhiteFloor)
                continue;
            if (!extent) {
                extent = Extent{x + column, y + row, x + column, y + row};
                continue;
            }
            extent->left = std::min(extent->left, x + column);
            extent->right = std::max(extent->right, x + column);
            extent->top = std::min(extent->top, y + row);
            extent->bottom = std::max(extent->bottom, y + row);
        }
    return extent;
}

// The turn banner's place: the middle of the top of the window, where its text starts about 140
// window pixels right of the middle's left edge.
constexpr int kTurnStrip[4] = {380, 0, 220, 140};
// The banners' panel (the evacuation's, the alarm's) starts this far down (window pixels).
constexpr int kBannerPanelTop = 70;

// The share of a window rectangle's pixels that are light (every channel at least this), most of a
// face a prompt's text cannot be read on.
constexpr int kLightFloor = 170;
double LightShare(const DisplayRect& rect)
{
    int light = 0;
    for (int y = 0; y < rect.Height(); ++y)
        for (int x = 0; x < rect.Width(); ++x) {
            const std::array<int, 3> c = rect.Rgb(x, y);
            if (std::min({c[0], c[1], c[2]}) >= kLightFloor)
                ++light;
        }
    return rect.Width() * rect.Height() > 0 ? static_cast<double>(light) / (rect.Width() * rect.Height()) : 0.0;
}

// The window rectangle of a design rectangle (the window shows the design screen at half size),
// shrunk by `inset` design units on every side.
std::array<int, 4> WindowRectOf(const std::array<float, 4>& design, float inset = 0.0f)
{
    const int left = static_cast<int>((design[0] + inset) / 2.0f);
    const int top = static_cast<int>((design[1] + inset) / 2.0f);
    const int right = static_cast<int>((design[0] + design[2] - inset) / 2.0f);
    const int bottom = static_cast<int>((design[1] + design[3] - inset) / 2.0f);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

class ProgramRoadLayoutTest : public ProgramFixture
{
protected:
    std::unique_ptr<Child> StartOnTheObjectives(std::string& window, std::string& seen)
    {
        auto game = Start({"-set", "Debug.Command", "state/game", "-set", "Debug.SetEncounter", "cowbot_outpost",
                           "-set", "World.DisableSaves", "1"});
        window = FindWindow("Brevantine Tolva");
        EXPECT_FALSE(window.empty()) << Log();
        EXPECT_TRUE(WaitForDumpLine("^menu objectives$", 90s, seen)) << seen << Log();
        return game;
    }
};

class ProgramRoadLayoutBattleTest : public BattleWindowFixture
{
protected:
    // A game started on the own ship, roaming there, with Escape's pause menu open; the window's id.
    void PauseOnTheOwnShip(std::string& window, std::string& seen)
    {
        game_ = Start({"-set", "Debug.Command", "state/game", "-set", "World.DisableSaves", "1"});
        window = FindWindow("Brevantine Tolva");
        ASSERT_FALSE(window.empty()) << Log();
        ASSERT_TRUE(WaitForLog("player ship built", 90s)) << Log();
        ASSERT_TRUE(
            WaitForDump([](const auto& lines) { return DumpField(WorldOf(lines), "state") == "roaming"; }, 60s, seen))
            << seen;
        ASSERT_TRUE(PressUntil(
            window, "Escape", [](const auto& lines) { return HasLine(lines, "menu pause"); }, seen))
            << seen;
    }
};

class ProgramRoadLayoutMapTest : public SpaceMapWindowFixture
{};

// Whether two design rectangles share any point.
bool Overlap(const std::array<float, 4>& a, const std::array<float, 4>& b)
{
    return a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
}

// Near-white pixels of a window rectangle (the labels' text; the map's nodes and routes are
// coloured).
int WhitePixels(const DisplayReader& display, const std::array<int, 4>& box)
{
    const DisplayRect rect = display.Read(kWindowRect[0] + box[0], kWindowRect[1] + box[1], box[2], box[3]);
    int white = 0;
    for (int y = 0; rect && y < rect.Height(); ++y)
        for (int x = 0; x < rect.Width(); ++x) {
            const std::array<int, 3> c = rect.Rgb(x, y);
            if (std::min({c[0], c[1], c[2]}) >= kWhiteFloor)
                ++white;
        }
    return white;
}

// The encounter's name shown while the enemy ship docks is centred in the top band, not written
// into the window's corner.
TEST_F(ProgramRoadLayoutTest, TheDockingTitleIsCentredInTheTopBand)
{
    auto game = Start({"-set", "Debug.Command", "state/game", "-set", "Debug.SetEncounter", "cowbot_outpost", "-set",
                       "World.DisableSaves", "1"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    ASSERT_TRUE(WaitForLog("State 5 entered", 90s)) << Log();
    std::string seen;
    ASSERT_TRUE(AcceptTheBriefing(window, seen)) << seen << Log();

    const DisplayReader display(display_);
    ASSERT_TRUE(display) << display_;
    std::optional<Extent> title;
    const auto giveUp = std::chrono::steady_clock::now() + 60s;
    while (!title && std::chrono::steady_clock::now() < giveUp) {
        title = WhiteExtent(display, 0, 0, kWindowRect[2], kTopBandHeight);
        if (!title)
            std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(title.has_value()) << "no title in the top band: " << Log();

    EXPECT_GE(title->left, kEdgeMargin) << "the title touches the left edge";
    EXPECT_LE(title->right, kWindowRect[2] - kEdgeMargin) << "the title touches the right edge";
    EXPECT_GE(title->top, kEdgeMargin / 2) << "the title touches the top edge";
    EXPECT_NEAR((title->left + title->right) / 2, kWindowRect[2] / 2, kCentreTolerance) << "the title is not centred";

    ASSERT_NO_FATAL_FAILURE(QuitWithAltF4(window, *game));
}

// The objectives screen's toggled prompt, the one that goes on to the crew choice, breathes behind
// its text: at every moment of the pulse the face stays dark enough for the light text on it.
TEST_F(ProgramRoadLayoutTest, TheObjectivesScreensToggledPromptKeepsADarkFaceBehindItsText)
{
    std::string window;
    std::string seen;
    auto game = StartOnTheObjectives(window, seen);
    ASSERT_FALSE(window.empty());
    const std::string prompt = R"(^ui \S+ IndicatorBarButton .* toggled .*prompt="menu_accept")";
    ASSERT_TRUE(WaitForDumpLine(prompt, 30s, seen)) << "no toggled prompt:\n" << seen;
    const std::optional<std::array<float, 4>> design = ItemRect(prompt);
    ASSERT_TRUE(design.has_value()) << seen;
    // The pulse's face is the button's rectangle inset by 26 design units; its text sits inside it.
    const std::array<int, 4> face = WindowRectOf(*design, 26.0f);
    ASSERT_GT(face[2] * face[3], 0) << seen;

    const DisplayReader display(display_);
    ASSERT_TRUE(display) << display_;
    // The pulse takes about 1.6 s and starts half a second after the prompt is toggled: four
    // seconds of looks see it at its brightest.
    double lightest = 0.0;
    const auto end = std::chrono::steady_clock::now() + 4s;
    while (std::chrono::steady_clock::now() < end) {
        const DisplayRect rect = display.Read(kWindowRect[0] + face[0], kWindowRect[1] + face[1], face[2], face[3]);
        if (rect)
            lightest = std::max(lightest, LightShare(rect));
        std::this_thread::sleep_for(20ms);
    }
    // The text alone is far less than half the face.
    EXPECT_LT(lightest, 0.4) << "the toggled prompt's face turns light behind its text";
    ASSERT_NO_FATAL_FAILURE(QuitWithAltF4(window, *game));
}

// On the map, with the objectives of the first mission shown, the status in the corner (the
// territory's name, its reputation) is drawn in full beside the objectives' panel, not under it.
TEST_F(ProgramRoadLayoutMapTest, TheMapsStatusIsDrawnBesideTheObjectivesPanelNotUnderIt)
{
    game_ = Start({"-set", "Debug.Command", "state/game", "-set", "World.DisableSaves", "1"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    std::string seen;
    ASSERT_NO_FATAL_FAILURE(OpenMap(seen));
    ASSERT_TRUE(ClickText(window, English("no"), seen)) << seen << Log();
    ASSERT_TRUE(WaitForDump(MapFree, kMapWait, seen)) << seen;
    ASSERT_TRUE(TravelTo(window, "sector_1", "mission_1", seen)) << seen << Log();
    ASSERT_TRUE(PressUntil(
        window, "Return", [](const auto& lines) { return HasLine(lines, "menu objectives"); }, seen))
        << seen << Log();
    const std::string panelLine = R"(^ui objectives/panel_background Panel \S+ \S+ [1-9])";
    const std::string territoryLine = R"(^ui status/label_territory .*text="[^"]+")";
    const std::string reputationLine = R"(^ui status/label_reputation .*text="\d+ / \d+")";
    ASSERT_TRUE(WaitForDump(
        [&](const auto& lines) {
            const auto has = [&lines](const std::string& pattern) {
                const std::regex wanted(pattern);
                return std::any_of(lines.begin(), lines.end(),
                                   [&](const std::string& line) { return std::regex_search(line, wanted); });
            };
            return has(panelLine) && has(territoryLine) && has(reputationLine);
        },
        30s, seen))
        << seen;
    const std::optional<std::array<float, 4>> panel = ItemRect(panelLine);
    const std::optional<std::array<float, 4>> territory = ItemRect(territoryLine);
    const std::optional<std::array<float, 4>> reputation = ItemRect(reputationLine);
    ASSERT_TRUE(panel && territory && reputation) << seen;
    EXPECT_FALSE(Overlap(*territory, *panel)) << "the territory's name lies under the objectives:\n" << seen;
    // It names this sector, a name no other territory of the bundle has.
    const std::string territories = ReadText(work_ / "Bundle" / "Definitions" / "territories.xml");
    static const std::regex entry(R"(<Name>(\w+)</Name>[\s\S]*?<LocalizedNameId>(\w+)</LocalizedNameId>)");
    static const std::regex text(R"re(^ui status/label_territory .*text="([^"]*)")re");
    std::string shown;
    for (const std::string& line : LastDump()) {
        std::smatch m;
        if (shown.empty() && std::regex_search(line, m, text))
            shown = m[1];
    }
    std::string own;
    std::vector<std::string> others;
    for (auto it = std::sregex_iterator(territories.begin(), territories.end(), entry); it != std::sregex_iterator();
         ++it) {
        if ((*it)[1] == "sector_1")
            own = English((*it)[2]);
        else
            others.push_back(English((*it)[2]));
    }
    ASSERT_FALSE(own.empty()) << territories;
    EXPECT_EQ(shown, own) << seen;
    EXPECT_EQ(std::count(others.begin(), others.end(), own), 0) << "\"" << own << "\" names another territory too";
    EXPECT_FALSE(Overlap(*reputation, *panel)) << "the reputation lies under the objectives:\n" << seen;

    // Both texts are drawn light where the dump places them once the screen has faded in.
    const DisplayReader display(display_);
    ASSERT_TRUE(display) << display_;
    int territoryWhite = 0;
    int reputationWhite = 0;
    const auto end = std::chrono::steady_clock::now() + 20s;
    while ((territoryWhite < kShownText || reputationWhite < kShownText) && std::chrono::steady_clock::now() < end) {
        territoryWhite = WhitePixels(display, WindowRectOf(*territory));
        reputationWhite = WhitePixels(display, WindowRectOf(*reputation));
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_GE(territoryWhite, kShownText) << "the territory's name is not drawn in full";
    EXPECT_GE(reputationWhite, kShownText) << "the reputation is not drawn in full";
    QuitWithAltF4(window);
}

// Closing the options with a change shows "Settings saved" in the top left corner for a moment; on
// the own ship the HUD's button in that corner (the minimap's) is not under it.
TEST_F(ProgramRoadLayoutBattleTest, TheSettingsSavedNoticeLeavesTheHudsCornerButtonClear)
{
    std::string window;
    std::string seen;
    ASSERT_NO_FATAL_FAILURE(PauseOnTheOwnShip(window, seen));
    ASSERT_TRUE(ClickText(window, English("menu_options"), seen)) << seen;
    ASSERT_TRUE(WaitForDumpLine("^menu options$", 20s, seen)) << seen;
    // Into the first category's rows, its first switch flipped, out of the rows and out of the menu;
    // each key once the menu has drawn a few frames since the last (a dump answers once a frame;
    // the paused battle counts no steps).
    for (const char* key : {"Return", "Return", "Escape", "Escape"}) {
        int frames = 0;
        ASSERT_TRUE(WaitForDump([&frames](const auto&) { return ++frames >= 10; }, 30s, seen)) << seen;
        PressOn(window, key);
    }
    ASSERT_TRUE(WaitForLog("Options menu: " + English("notification_settings_saved"), 20s)) << Log();
    ASSERT_TRUE(PressUntil(window, "Escape", Without("menu pause"), seen)) << seen;

    // While the notice shows, the corner holds its white text and the button's face.
    const DisplayReader display(display_);
    ASSERT_TRUE(display) << display_;
    int together = 0;
    int covered = 0;
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(20ms);
        const DisplayRect corner = display.Read(kWindowRect[0], kWindowRect[1], kCornerBox[0], kCornerBox[1]);
        if (!corner)
            continue;
        std::vector<std::pair<int, int>> text;
        std::array<int, 4> face = {kCornerBox[0], kCornerBox[1], -1, -1};
        for (int y = 0; y < corner.Height(); ++y)
            for (int x = 0; x < corner.Width(); ++x) {
                const std::array<int, 3> c = corner.Rgb(x, y);
                if (std::min({c[0], c[1], c[2]}) >= kWhiteFloor)
                    text.emplace_back(x, y);
                if (std::any_of(std::begin(kCornerButtonRgb), std::end(kCornerButtonRgb), [&c](const int(&rgb)[3]) {
                        return std::abs(c[0] - rgb[0]) <= 3 && std::abs(c[1] - rgb[1]) <= 3 &&
                               std::abs(c[2] - rgb[2]) <= 3;
                    }))
                    face = {std::min(face[0], x), std::min(face[1], y), std::max(face[2], x), std::max(face[3], y)};
            }
        if (text.size() < static_cast<size_t>(kShownText) || face[2] < 0)
            continue;
        ++together;
        if (std::any_of(text.begin(), text.end(), [&face](const std::pair<int, int>& p) {
                return p.first >= face[0] && p.first <= face[2] && p.second >= face[1] && p.second <= face[3];
            }))
            ++covered;
    }
    ASSERT_GT(together, 0) << "the notice and the button were never seen together";
    EXPECT_EQ(covered, 0) << "the notice was drawn over the button in " << covered << " of " << together << " looks";
    QuitWithAltF4(window);
}

// In the pause menu's column the pointer rests on one row while the keys move the focus to another:
// only the focused row is lit, the one under the pointer keeps the face of the other rows.
TEST_F(ProgramRoadLayoutBattleTest, ThePausesColumnLightsTheFocusedRowAloneWithThePointerOnAnother)
{
    std::string window;
    std::string seen;
    ASSERT_NO_FATAL_FAILURE(PauseOnTheOwnShip(window, seen));
    // The column's buttons, top to bottom: the first has the focus.
    static const std::regex button(R"(^ui pause/ CompoundButton (\S+) (\S+) (\S+) (\S+)( disabled)?( focused)?)");
    const auto buttons = [](const std::vector<std::string>& lines) {
        std::vector<std::array<float, 4>> rects;
        std::vector<bool> focused;
        for (const std::string& line : lines) {
            std::smatch m;
            if (std::regex_search(line, m, button)) {
                rects.push_back({std::stof(m[1]), std::stof(m[2]), std::stof(m[3]), std::stof(m[4])});
                focused.push_back(m[6].matched);
            }
        }
        return std::make_pair(rects, focused);
    };
    ASSERT_TRUE(WaitForDump([&](const auto& lines) { return buttons(lines).first.size() == 4; }, 20s, seen)) << seen;
    const std::vector<std::array<float, 4>> rects = buttons(LastDump()).first;
    // The pointer on the last row (Exit), then Down moves the focus from the first to the second.
    const std::array<int, 4> exit = WindowRectOf(rects[3]);
    Tool("xdotool mousemove --window " + window + " " + std::to_string(exit[0] + exit[2] / 2) + " " +
         std::to_string(exit[1] + exit[3] / 2));
    ASSERT_TRUE(PressUntil(
        window, "Down",
        [&](const auto& lines) {
            const std::vector<bool> focused = buttons(lines).second;
            return focused.size() == 4 && focused[1];
        },
        seen))
        << seen;

    // The faces at the rows' left ends, clear of their texts: the first row idle, the second
    // focused, the last under the pointer.
    const DisplayReader display(display_);
    ASSERT_TRUE(display) << display_;
    const auto face = [&](int row) {
        const std::array<int, 4> r = WindowRectOf(rects[static_cast<size_t>(row)]);
        const DisplayRect pixel = display.Read(kWindowRect[0] + r[0] + 3, kWindowRect[1] + r[1] + 3, 1, 1);
        return pixel ? pixel.Rgb(0, 0) : std::array<int, 3>{};
    };
    const auto near = [](const std::array<int, 3>& a, const std::array<int, 3>& b) {
        return std::abs(a[0] - b[0]) <= 3 && std::abs(a[1] - b[1]) <= 3 && std::abs(a[2] - b[2]) <= 3;
    };
    // The menu settles: the looks go on until the focused face stands apart from the first's.
    std::array<int, 3> idle{}, focused{}, pointed{};
    const auto end = std::chrono::steady_clock::now() + 10s;
    do {
        std::this_thread::sleep_for(100ms);
        idle = face(0);
        focused = face(1);
        pointed = face(3);
    } while (near(idle, focused) && std::chrono::steady_clock::now() < end);
    const auto text = [](const std::array<int, 3>& c) {
        return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
    };
    EXPECT_FALSE(near(idle, focused)) << "the focused row is not lit: " << text(focused);
    EXPECT_TRUE(near(pointed, idle)) << "the row under the pointer is lit too: " << text(pointed) << " beside "
                                     << text(idle);
    QuitWithAltF4(window);
}

// The turn banner names the faction above the banners' panel, so a banner shown at the same time
// (the evacuation's) does not write its text over it.
TEST_F(ProgramRoadLayoutBattleTest, TheTurnBannerSitsAboveTheBannersPanel)
{
    const std::string window = StartTheBattle();
    ASSERT_FALSE(window.empty());
    std::string seen;
    ASSERT_TRUE(WaitForDump(
        [&](const std::vector<std::string>& lines) {
            return std::any_of(lines.begin(), lines.end(),
                               [&](const std::string& line) { return line.starts_with("turn ") && line.size() > 5; });
        },
        60s, seen))
        << "the turn banner never named a faction:\n"
        << seen;

    const DisplayReader display(display_);
    ASSERT_TRUE(display) << display_;
    std::optional<Extent> text;
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    while (!text && std::chrono::steady_clock::now() < giveUp) {
        text = WhiteExtent(display, kTurnStrip[0], kTurnStrip[1], kTurnStrip[2], kTurnStrip[3]);
        if (!text)
            std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(text.has_value()) << "no turn text at the top of the window";
    EXPECT_LT(text->bottom, kBannerPanelTop) << "the turn text reaches into the banners' panel";
    EXPECT_GE(text->top, kEdgeMargin / 2) << "the turn text touches the top edge";

    QuitWithAltF4(window);
}

} // namespace
