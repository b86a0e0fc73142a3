// The first mission's node on the space map and the objectives that follow its briefing, in the
// real program's window: the briefing's title shows the bundle's mark before the derelict's own
// name, and the objectives' title, the encounter's name and the objective lines show over the
// zoomed map.
#include "tests/Window/SpaceMapWindow.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace program_objectives_screen_test {

using namespace qrn::test;
using namespace std::chrono_literals;

constexpr const char* kSector = "sector_1";
constexpr const char* kMissionNode = "mission_1";
// Near-white pixels a line of text leaves at half size, even in the small font.
constexpr int kLit = 20;

// Near-white pixels (the screen's labels) of the screenshot inside a rectangle of the view, which
// the window shows at half size. The map under it has none: its nodes and routes are coloured.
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

// The base bundle's mark (Icons/Symbols/bundle_base.png), a disc of this colour.
constexpr int kBundleMarkRgb[3] = {229, 175, 103};

class ProgramObjectivesScreenTest : public SpaceMapWindowFixture
{
protected:
    // A new campaign's map, its first offer declined, and the ship flown to the first mission.
    void FlyToTheFirstMission(std::string& window, std::string& seen)
    {
        game_ = Start({"-set", "Debug.Command", "state/game", "-set", "World.DisableSaves", "1"});
        window = FindWindow("Brevantine Tolva");
        ASSERT_FALSE(window.empty()) << Log();
        ASSERT_NO_FATAL_FAILURE(OpenMap(seen));
        ASSERT_TRUE(ClickText(window, "No", seen)) << seen << Log();
        ASSERT_TRUE(WaitForDump(MapFree, kMapWait, seen)) << seen;
        ASSERT_TRUE(TravelTo(window, kSector, kMissionNode, seen)) << seen << Log();
    }
};

TEST_F(ProgramObjectivesScreenTest, TheFirstMissionsBriefingShowsTheBundlesMarkBeforeItsOwnName)
{
    std::string window;
    std::string seen;
    ASSERT_NO_FATAL_FAILURE(FlyToTheFirstMission(window, seen));
    const std::string title = English("encounter_cowbot_derelict_name");
    ASSERT_FALSE(title.empty());
    const std::string header =
        "^ui briefing/panel_mission_menu/label_header .*" + TextPattern("{image icon_bundle_base}" + title);
    ASSERT_TRUE(WaitForDumpLine(header, seen)) << seen;
    const std::optional<std::array<float, 4>> rect = ItemRect(header);
    ASSERT_TRUE(rect.has_value()) << seen;
    const fs::path kept = fs::path(QRN_BINARY_DIR) / "first_mission_briefing.png";
    int mark = 0;
    int white = 0;
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < end && (mark < kLit || white < kLit)) {
        const std::vector<unsigned char> pixels = Screenshot(kept);
        if (pixels.size() < static_cast<size_t>(kWindowRect[2]) * kWindowRect[3] * 3)
            continue;
        // Only the title's own columns and rows, where the map shows nothing of that colour.
        const int left = static_cast<int>((*rect)[0]) / kViewPerWindowPixel;
        const int top = static_cast<int>((*rect)[1]) / kViewPerWindowPixel;
        const int right = static_cast<int>((*rect)[0] + (*rect)[2]) / kViewPerWindowPixel;
        const int bottom = static_cast<int>((*rect)[1] + (*rect)[3]) / kViewPerWindowPixel;
        mark = 0;
        for (int row = std::max(0, top); row < std::min(kWindowRect[3], bottom); ++row)
            for (int column = std::max(0, left); column < std::min(kWindowRect[2], right); ++column) {
                const size_t at = (static_cast<size_t>(row) * kWindowRect[2] + static_cast<size_t>(column)) * 3;
                if (std::abs(pixels[at] - kBundleMarkRgb[0]) <= kTolerance &&
                    std::abs(pixels[at + 1] - kBundleMarkRgb[1]) <= kTolerance &&
                    std::abs(pixels[at + 2] - kBundleMarkRgb[2]) <= kTolerance)
                    ++mark;
            }
        white = WhiteIn(pixels, *rect);
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_GE(mark, kLit) << "the bundle's mark is not drawn before the title; see " << kept;
    EXPECT_GE(white, kLit) << "the title \"" << title << "\" is not drawn; see " << kept;
}

TEST_F(ProgramObjectivesScreenTest, TheObjectivesAcceptedOnTheMapAreDrawnOverIt)
{
    std::string window;
    std::string seen;
    ASSERT_NO_FATAL_FAILURE(FlyToTheFirstMission(window, seen));

    ASSERT_TRUE(PressUntil(
        window, "Return", [](const auto& lines) { return HasLine(lines, "menu objectives"); }, seen))
        << seen << Log();
    ASSERT_TRUE(WaitForDumpLine(TextPattern(English("mission_objectives_title")), seen)) << seen;
    // The title, the encounter's name and the first objective line, where the dump lays them out.
    std::vector<std::array<float, 4>> rects;
    for (const char* child : {"objectives/label_title ", "objectives/label_header ",
                              "objectives/panel_objectivelist/mission_objective_item/label_objective "}) {
        const std::optional<std::array<float, 4>> rect = ItemRect(std::string("^ui ") + child);
        ASSERT_TRUE(rect.has_value()) << child << "\n" << seen;
        rects.push_back(*rect);
    }
    const fs::path kept = fs::path(QRN_BINARY_DIR) / "objectives_screen.png";
    std::vector<int> white(rects.size(), 0);
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < end) {
        const std::vector<unsigned char> pixels = Screenshot(kept);
        if (pixels.size() < static_cast<size_t>(kWindowRect[2]) * kWindowRect[3] * 3)
            continue;
        for (size_t i = 0; i < rects.size(); ++i)
            white[i] = WhiteIn(pixels, rects[i]);
        if (std::all_of(white.begin(), white.end(), [](int count) { return count >= kLit; }))
            break;
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_GE(white[0], kLit) << "the title \"" << English("mission_objectives_title") << "\" is not drawn; see "
                              << kept;
    EXPECT_GE(white[1], kLit) << "the encounter's name is not drawn; see " << kept;
    EXPECT_GE(white[2], kLit) << "the first objective is not drawn; see " << kept;
}

} // namespace program_objectives_screen_test
