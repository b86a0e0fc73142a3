// The objectives that follow a briefing accepted on the space map, in the real program's window:
// their title, the encounter's name and the objective lines show over the zoomed map.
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

class ProgramObjectivesScreenTest : public SpaceMapWindowFixture
{};

TEST_F(ProgramObjectivesScreenTest, TheObjectivesAcceptedOnTheMapAreDrawnOverIt)
{
    game_ = Start({"-set", "Debug.Command", "state/game", "-set", "World.DisableSaves", "1"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    std::string seen;
    ASSERT_NO_FATAL_FAILURE(OpenMap(seen));
    ASSERT_TRUE(ClickText(window, "No", seen)) << seen << Log();
    ASSERT_TRUE(WaitForDump(MapFree, kMapWait, seen)) << seen;
    ASSERT_TRUE(TravelTo(window, kSector, kMissionNode, seen)) << seen << Log();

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
    EXPECT_GE(white[0], kLit) << "the title \"" << English("mission_objectives_title") << "\" is not drawn; see " << kept;
    EXPECT_GE(white[1], kLit) << "the encounter's name is not drawn; see " << kept;
    EXPECT_GE(white[2], kLit) << "the first objective is not drawn; see " << kept;
}

} // namespace program_objectives_screen_test
