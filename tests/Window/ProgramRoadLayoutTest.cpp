// Screens of a mission's start laid out in the real program's window: nothing written against the
// window's edges.
#include "tests/Window/BattleWindow.h"

// Last: Xlib's macros would clash with the headers above.
#include "tests/Window/DisplayPixels.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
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
{};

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
