// Screens of a mission's start laid out in the real program's window: nothing written against the
// window's edges.
#include "tests/Window/BattleWindow.h"

// Last: its macros would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <optional>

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

std::optional<Extent> WhiteExtent(Display* display, int x, int y, int width, int height)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), kWindowRect[0] + x, kWindowRect[1] + y,
                              static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return std::nullopt;
    std::optional<Extent> extent;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const unsigned long p = XGetPixel(image, column, row);
            const auto r = static_cast<int>((p >> 16) & 0xff);
            const auto g = static_cast<int>((p >> 8) & 0xff);
            const auto b = static_cast<int>(p & 0xff);
            if (std::min({r, g, b}) < kWhiteFloor)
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
    XDestroyImage(image);
    return extent;
}

// The turn banner's place: the middle of the top of the window, where its text starts about 140
// window pixels right of the middle's left edge.
constexpr int kTurnStrip[4] = {380, 0, 220, 140};
// The banners' panel (the evacuation's, the alarm's) starts this far down (window pixels).
constexpr int kBannerPanelTop = 70;

class ProgramRoadLayoutTest : public ProgramFixture
{};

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

    Display* display = XOpenDisplay(display_.c_str());
    ASSERT_NE(display, nullptr) << display_;
    std::optional<Extent> title;
    const auto giveUp = std::chrono::steady_clock::now() + 60s;
    while (!title && std::chrono::steady_clock::now() < giveUp) {
        title = WhiteExtent(display, 0, 0, kWindowRect[2], kTopBandHeight);
        if (!title)
            std::this_thread::sleep_for(50ms);
    }
    XCloseDisplay(display);
    ASSERT_TRUE(title.has_value()) << "no title in the top band: " << Log();

    EXPECT_GE(title->left, kEdgeMargin) << "the title touches the left edge";
    EXPECT_LE(title->right, kWindowRect[2] - kEdgeMargin) << "the title touches the right edge";
    EXPECT_GE(title->top, kEdgeMargin / 2) << "the title touches the top edge";
    EXPECT_NEAR((title->left + title->right) / 2, kWindowRect[2] / 2, kCentreTolerance) << "the title is not centred";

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

    Display* display = XOpenDisplay(display_.c_str());
    ASSERT_NE(display, nullptr) << display_;
    std::optional<Extent> text;
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    while (!text && std::chrono::steady_clock::now() < giveUp) {
        text = WhiteExtent(display, kTurnStrip[0], kTurnStrip[1], kTurnStrip[2], kTurnStrip[3]);
        if (!text)
            std::this_thread::sleep_for(50ms);
    }
    XCloseDisplay(display);
    ASSERT_TRUE(text.has_value()) << "no turn text at the top of the window";
    EXPECT_LT(text->bottom, kBannerPanelTop) << "the turn text reaches into the banners' panel";
    EXPECT_GE(text->top, kEdgeMargin / 2) << "the turn text touches the top edge";

    QuitWithAltF4(window);
}

} // namespace
