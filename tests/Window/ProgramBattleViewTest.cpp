// The battle named on the command line drawn in the real program's window: once the enemy has
// docked, the screen shows the player's ship with its crew in the colours of the bundle's pictures,
// the star field around the ships, and the fog of war over the enemy's unexplored rooms.
#include "tests/Window/ProgramFixture.h"

namespace {

using namespace qrn::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The screen rectangle of the 960 x 540 window.
constexpr int kWindowRect[4] = {160, 90, 960, 540};
// A zoom at which the docked ships both fit the window.
constexpr const char* kShowBothShipsZoom = "0.4";
// Channels may differ this much from the picture's colour.
constexpr int kTolerance = 8;

class ProgramBattleViewTest : public ProgramFixture
{
protected:
    // Replaces the first occurrence of the text in a file of the bundle copy.
    void ReplaceInBundle(const std::string& file, const std::string& text, const std::string& by)
    {
        const fs::path path = work_ / "Bundle" / file;
        std::string content = ReadText(path);
        const size_t at = content.find(text);
        ASSERT_NE(at, std::string::npos) << path << ": " << text;
        content.replace(at, text.size(), by);
        std::ofstream(path, std::ios::binary) << content;
    }

    // The bundle copy's default menu definition opens battles at the given zoom.
    void SetDefaultZoom(const char* zoom)
    {
        const fs::path menus = work_ / "Bundle" / "Definitions" / "menus.xml";
        std::string text = ReadText(menus);
        const std::string name = "<Name>default</Name>";
        const size_t at = text.find(name);
        ASSERT_NE(at, std::string::npos) << menus;
        text.insert(at + name.size(), std::string("<DefaultZoom>") + zoom + "</DefaultZoom>");
        std::ofstream(menus, std::ios::binary) << text;
    }

    // The colour of a flat-colour picture of the bundle.
    std::vector<int> PictureColour(const std::string& path) const
    {
        const std::string text =
            Tool("convert " + (work_ / "Bundle" / path).string() + " -crop 1x1+0+0 -depth 8 txt:-");
        std::smatch m;
        static const std::regex rgb(R"(0,0: \((\d+),(\d+),(\d+))");
        if (!std::regex_search(text, m, rgb))
            return {};
        return {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
    }

    // The window's pixels, RGB rows top to bottom; the picture is kept beside the test binaries.
    std::vector<unsigned char> Screenshot(const fs::path& kept) const
    {
        const fs::path raw = work_ / "screen.rgb";
        const std::string crop = std::to_string(kWindowRect[2]) + "x" + std::to_string(kWindowRect[3]) + "+" +
                                 std::to_string(kWindowRect[0]) + "+" + std::to_string(kWindowRect[1]);
        Tool("import -window root -crop " + crop + " +repage " + kept.string());
        Tool("convert " + kept.string() + " -depth 8 rgb:" + raw.string());
        const std::string bytes = ReadText(raw);
        return std::vector<unsigned char>(bytes.begin(), bytes.end());
    }

    // Pixels of the colour in the columns from firstColumn on.
    static int CountColour(const std::vector<unsigned char>& pixels, const std::vector<int>& rgb, int firstColumn = 0)
    {
        int count = 0;
        for (size_t i = 0; i + 2 < pixels.size(); i += 3)
            if (static_cast<int>(i / 3 % kWindowRect[2]) >= firstColumn && std::abs(pixels[i] - rgb[0]) <= kTolerance &&
                std::abs(pixels[i + 1] - rgb[1]) <= kTolerance && std::abs(pixels[i + 2] - rgb[2]) <= kTolerance)
                ++count;
        return count;
    }
};

TEST_F(ProgramBattleViewTest, TheDockedShipsShowTheCrewsRoomsTheStarsAndFogOverTheEnemysRooms)
{
    SetDefaultZoom(kShowBothShipsZoom);
    // Units without actions left are drawn greyed out; here none is, so every unit shows its colours.
    ReplaceInBundle("Definitions/constants.xml", "AmountNoActions=\"0.4\"", "AmountNoActions=\"0\"");
    auto game = Start({"-set", "Debug.SetEncounter", "cowbot_outpost", "-set", "World.DisableSaves", "1"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << ReadText(work_ / "err.txt");
    const auto end = std::chrono::steady_clock::now() + 40s;
    while (ReadText(work_ / "err.txt").find("enemy ship docked") == std::string::npos &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(200ms);
    const std::string log = ReadText(work_ / "err.txt");
    ASSERT_NE(log.find("enemy ship docked"), std::string::npos) << log;
    // A few frames for the last docking step to reach the screen.
    std::this_thread::sleep_for(2s);
    ASSERT_FALSE(game->Wait(0ms, false).has_value()) << "the program ended early: " << log;

    const char* binary = std::getenv("QRN_BINARY_DIR");
    const fs::path kept = fs::path(binary != nullptr ? binary : QRN_BINARY_DIR) / "battle_view.png";
    const std::vector<unsigned char> pixels = Screenshot(kept);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWindowRect[2] * kWindowRect[3] * 3)) << kept;

    // Both sample ships are built from the cowbot tiles; the player's rooms are explored, so its floor
    // and walls cover a region of the window.
    int tiles = 0;
    for (const char* tile : {"Tiles/cowbot/floor_01.png", "Tiles/cowbot/wall_01.png", "Tiles/cowbot/back_wall.png"}) {
        const std::vector<int> colour = PictureColour(tile);
        ASSERT_EQ(colour.size(), 3u) << tile;
        tiles += CountColour(pixels, colour);
    }
    EXPECT_GT(tiles, kWindowRect[2] * kWindowRect[3] / 60) << "the player's ship's tiles, see " << kept;
    // The enemy's rooms are not explored yet: the fog covers the other ship in black.
    EXPECT_GT(CountColour(pixels, {0, 0, 0}), kWindowRect[2] * kWindowRect[3] / 30) << "the fog, see " << kept;
    // Around the ships, the backdrop's star field.
    const std::vector<int> stars = PictureColour("Backdrop/stars.png");
    ASSERT_EQ(stars.size(), 3u);
    EXPECT_GT(CountColour(pixels, stars), kWindowRect[2] * kWindowRect[3] / 20) << "the star field, see " << kept;
    // The player's crew stands on its floor, small at this zoom: its parts show; the enemy's robots
    // wait in the unexplored rooms, hidden by the fog.
    const auto partPixels = [&](std::initializer_list<const char*> parts, int firstColumn) {
        int count = 0;
        for (const char* part : parts) {
            const std::vector<int> colour = PictureColour(part);
            EXPECT_EQ(colour.size(), 3u) << part;
            if (colour.size() == 3u)
                count += CountColour(pixels, colour, firstColumn);
        }
        return count;
    };
    // The enemy docks on the right: its ship takes the window's right part (the crew's health bars
    // share a colour with the robots, so only that part is searched).
    EXPECT_EQ(partPixels({"Characters/Cowbots/grunt_body.png", "Characters/Cowbots/grunt_head.png",
                          "Characters/Cowbots/grunt_limb.png"},
                         kWindowRect[2] * 3 / 5),
              0)
        << "the robots, see " << kept;
    EXPECT_GT(partPixels({"Characters/Royalists/gunner_torso.png", "Characters/Royalists/gunner_head.png",
                          "Characters/Royalists/gunner_limb.png"},
                         0),
              8)
        << "the crew, see " << kept;

    PressOn(window, "alt+F4");
    const std::optional<int> status = game->Wait(30s);
    ASSERT_TRUE(status.has_value()) << "Alt+F4 did not end the program";
    EXPECT_EQ(*status, 0) << ReadText(work_ / "err.txt");
}

} // namespace
