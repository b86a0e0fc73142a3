// The battle named on the command line drawn in the real program's window: once the enemy has
// docked, the screen shows the player's ship with its crew in the colours of the bundle's pictures,
// the sector's scenery around the ships, and the fog of war over the enemy's unexplored rooms.
#include <algorithm>
#include <cmath>

#include "tests/Window/BattleWindow.h"

namespace {

using namespace qrn::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A zoom at which the docked ships both fit the window.
constexpr const char* kShowBothShipsZoom = "0.4";
// The goal markers of the bundle's UI sprites: one flat colour per kind (move, run, forbidden, cover,
// cover and run, interact, interact and run, melee, melee and run), 24 world units square.
constexpr int kGoalMarkerColours[9][3] = {{60, 230, 90},   {255, 170, 40},  {230, 40, 40},
                                          {60, 140, 255},  {150, 110, 255}, {255, 240, 60},
                                          {255, 200, 120}, {255, 60, 220},  {255, 120, 160}};
constexpr double kGoalMarkerUnits = 24.0;
constexpr int kTileUnits = 120;
// The view counts as holding still while it moves less than this between two dumps (world units).
constexpr int kSteadyUnits = 3;

class ProgramBattleViewTest : public BattleWindowFixture
{
protected:
    // The box (left, top, right, bottom) of the goal marker: a filled square of one marker colour;
    // empty when none shows.
    static std::vector<int> GoalMarkerBox(const std::vector<unsigned char>& pixels)
    {
        for (const auto& rgb : kGoalMarkerColours) {
            std::vector<int> box;
            int count = 0;
            for (size_t i = 0; i + 2 < pixels.size(); i += 3) {
                if (std::abs(pixels[i] - rgb[0]) > kTolerance || std::abs(pixels[i + 1] - rgb[1]) > kTolerance ||
                    std::abs(pixels[i + 2] - rgb[2]) > kTolerance)
                    continue;
                const int x = static_cast<int>(i / 3 % kWindowRect[2]);
                const int y = static_cast<int>(i / 3 / kWindowRect[2]);
                box = box.empty() ? std::vector<int>{x, y, x, y}
                                  : std::vector<int>{std::min(box[0], x), std::min(box[1], y), std::max(box[2], x),
                                                     std::max(box[3], y)};
                ++count;
            }
            if (box.empty())
                continue;
            const int width = box[2] - box[0] + 1;
            const int height = box[3] - box[1] + 1;
            if (count >= 16 && std::abs(width - height) <= 2 && count * 5 >= width * height * 4)
                return box;
        }
        return {};
    }
};

TEST_F(ProgramBattleViewTest, TheDockedShipsShowTheCrewsRoomsTheSectorsSceneryAndFogOverTheEnemysRooms)
{
    SetDefaultZoom(kShowBothShipsZoom);
    // Units without actions left are drawn greyed out; here none is, so every unit shows its colours.
    ReplaceInBundle("Definitions/constants.xml", "AmountNoActions=\"0.4\"", "AmountNoActions=\"0\"");
    auto game = Start({"-set", "Debug.SetEncounter", "cowbot_outpost", "-set", "World.DisableSaves", "1"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    std::string seen;
    ASSERT_TRUE(AcceptTheBriefing(window, seen)) << seen << Log();
    WaitForLog("enemy ship docked", 40s);
    const std::string log = Log();
    ASSERT_NE(log.find("enemy ship docked"), std::string::npos) << log;
    ASSERT_FALSE(game->Wait(0ms, false).has_value()) << "the program ended early: " << log;

    const char* binary = std::getenv("QRN_BINARY_DIR");
    const fs::path kept = fs::path(binary != nullptr ? binary : QRN_BINARY_DIR) / "battle_view.png";
    const auto colourOf = [&](const char* picture) {
        const std::vector<int> colour = PictureColour(picture);
        EXPECT_EQ(colour.size(), 3u) << picture;
        return colour;
    };
    const auto pixelsOf = [&](const std::vector<unsigned char>& pixels, const std::vector<std::vector<int>>& colours,
                              int firstColumn) {
        int count = 0;
        for (const std::vector<int>& colour : colours)
            if (colour.size() == 3u)
                count += CountColour(pixels, colour, firstColumn);
        return count;
    };
    const std::vector<std::vector<int>> tiles = {colourOf("Tiles/cowbot/floor_01.png"),
                                                 colourOf("Tiles/cowbot/wall_01.png"),
                                                 colourOf("Tiles/cowbot/back_wall.png")};
    const std::vector<int> embers = colourOf("Backdrop/ember_stars.png");
    const std::vector<int> stars = colourOf("Backdrop/stars.png");
    const std::vector<std::vector<int>> robots = {colourOf("Characters/Cowbots/grunt_body.png"),
                                                  colourOf("Characters/Cowbots/grunt_head.png"),
                                                  colourOf("Characters/Cowbots/grunt_limb.png")};
    const std::vector<std::vector<int>> crew = {colourOf("Characters/Royalists/gunner_torso.png"),
                                                colourOf("Characters/Royalists/gunner_head.png"),
                                                colourOf("Characters/Royalists/gunner_limb.png")};
    ASSERT_FALSE(HasFailure());
    constexpr int kArea = kWindowRect[2] * kWindowRect[3];

    // The last docking steps take a few frames to reach the screen: it is read again until it
    // shows all of the below, or for half a minute.
    std::vector<std::string> missing;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    do {
        const std::vector<unsigned char> pixels = Screenshot(kept);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kArea * 3)) << kept;
        missing.clear();
        const auto expect = [&missing](bool held, const std::string& what, int count) {
            if (!held)
                missing.push_back(what + " (" + std::to_string(count) + " pixels)");
        };
        // Both sample ships are built from the cowbot tiles; the player's rooms are explored, so its
        // floor and walls cover a region of the window.
        const int tilePixels = pixelsOf(pixels, tiles, 0);
        expect(tilePixels > kArea / 60, "the player's ship's tiles", tilePixels);
        // The enemy's rooms are not explored yet: the fog covers the other ship in black.
        const int fog = CountColour(pixels, {0, 0, 0});
        expect(fog > kArea / 30, "the fog", fog);
        // Around the ships, the start sector's own scenery: its ember field, repeated over the
        // view, and not the menus' star field.
        const int emberPixels = CountColour(pixels, embers);
        expect(emberPixels > kArea / 20, "the ember field", emberPixels);
        const int starPixels = CountColour(pixels, stars);
        expect(starPixels < kArea / 100, "not the menus' star field", starPixels);
        // The player's crew stands on its floor, small at this zoom: its parts show; the enemy's
        // robots wait in the unexplored rooms, hidden by the fog. The enemy docks on the right: its
        // ship takes the window's right part (the crew's health bars share a colour with the
        // robots, so only that part is searched).
        const int robotPixels = pixelsOf(pixels, robots, kWindowRect[2] * 3 / 5);
        expect(robotPixels == 0, "the robots hidden", robotPixels);
        const int crewPixels = pixelsOf(pixels, crew, 0);
        expect(crewPixels > 8, "the crew", crewPixels);
        if (!missing.empty())
            std::this_thread::sleep_for(250ms);
    } while (!missing.empty() && std::chrono::steady_clock::now() < deadline);
    for (const std::string& what : missing)
        ADD_FAILURE() << "not shown: " << what << ", see " << kept;

    QuitWithAltF4(window, *game);
}

// A campaign begun in another territory fights the same battle before that territory's scenery:
// the picture its backdrop draws last fills the window around the ships, the start sector's does not,
// and the bodies it places show where it places them.
TEST_F(ProgramBattleViewTest, TheOtherTerritoriesBattlesShowTheirOwnScenery)
{
    // A body's disc in the window: its centre and radius, and the last row clear of the ships. The
    // 1920 x 1080 view shows on 960 x 540 pixels; a body at depth z shows at (1000 + 1920) / (z + 1920)
    // times its size and its place from the view's centre, a depthless one as on the plane at 1000.
    struct Body
    {
        const char* picture;
        int middle; // the picture's middle texel, across and down
        int x, y;
        double radius;
        int lastRow;
    };
    struct Case
    {
        const char* territory;
        const char* picture;
        std::vector<Body> bodies;
    };
    const Case cases[] = {
        // The planet at (300, -120), depth 950: x 1.017; the moon at (-520, -260), 0.6 of 64.
        {"tolva_reach",
         "Backdrop/reach_haze.png",
         {{"Characters/Backdrop/planet_large.png", 128, 633, 209, 65.0, 232},
          {"Characters/Backdrop/moon_small.png", 32, 220, 140, 9.6, 540}}},
        // The planet at (-300, -200), depth 900: x 1.035.
        {"sector_2",
         "Backdrop/verdant_field.png",
         {{"Characters/Backdrop/planet_large.png", 128, 325, 166, 66.0, 540}}},
    };
    SetDefaultZoom(kShowBothShipsZoom);
    const std::vector<int> startSector = PictureColour("Backdrop/ember_stars.png");
    ASSERT_EQ(startSector.size(), 3u);
    std::string territory = "sector_1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.territory);
        ReplaceInBundle("Definitions/outsets.xml", "<Territory>" + territory + "</Territory>",
                        std::string("<Territory>") + c.territory + "</Territory>");
        territory = c.territory;
        auto game = Start({"-set", "Debug.SetEncounter", "cowbot_outpost", "-set", "World.DisableSaves", "1"});
        const std::string window = FindWindow("Brevantine Tolva");
        ASSERT_FALSE(window.empty()) << Log();
        std::string seen;
        ASSERT_TRUE(AcceptTheBriefing(window, seen)) << seen << Log();
        WaitForLog("enemy ship docked", 40s);
        ASSERT_NE(Log().find("enemy ship docked"), std::string::npos) << Log();
        // A few frames for the last docking step to reach the screen.
        std::this_thread::sleep_for(2s);
        const fs::path kept = fs::path(QRN_BINARY_DIR) / (std::string("battle_view_") + c.territory + ".png");
        const std::vector<unsigned char> pixels = Screenshot(kept);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kWindowRect[2] * kWindowRect[3] * 3)) << kept;
        const std::vector<int> scenery = PictureColour(c.picture);
        ASSERT_EQ(scenery.size(), 3u) << c.picture;
        EXPECT_GT(CountColour(pixels, scenery), kWindowRect[2] * kWindowRect[3] / 20) << c.picture << ", see " << kept;
        EXPECT_LT(CountColour(pixels, startSector), kWindowRect[2] * kWindowRect[3] / 100) << "see " << kept;
        for (const Body& body : c.bodies) {
            SCOPED_TRACE(body.picture);
            // The middle of the body's disc.
            const std::vector<int> colour = PictureColour(body.picture, body.middle, body.middle);
            ASSERT_EQ(colour.size(), 3u);
            // Inside the disc (clear of the ships) nearly every pixel is the body's, the drifting
            // motes aside; in a ring around it almost none is.
            int inside = 0, insideBody = 0, ring = 0, ringBody = 0;
            for (int y = 0; y <= std::min(body.lastRow, kWindowRect[3] - 1); ++y) {
                for (int x = 0; x < kWindowRect[2]; ++x) {
                    const double d = std::hypot(x + 0.5 - body.x, y + 0.5 - body.y);
                    const unsigned char* p = &pixels[(static_cast<size_t>(y) * kWindowRect[2] + x) * 3];
                    const bool shown = std::abs(p[0] - colour[0]) <= kTolerance &&
                                       std::abs(p[1] - colour[1]) <= kTolerance &&
                                       std::abs(p[2] - colour[2]) <= kTolerance;
                    if (d <= body.radius * 0.8) {
                        ++inside;
                        insideBody += shown ? 1 : 0;
                    } else if (d >= body.radius * 1.2 && d <= body.radius * 1.6) {
                        ++ring;
                        ringBody += shown ? 1 : 0;
                    }
                }
            }
            EXPECT_GT(insideBody, inside * 7 / 10) << "the disc at (" << body.x << ", " << body.y << "), see " << kept;
            EXPECT_LE(ringBody, ring / 50) << "no larger than its disc, see " << kept;
        }
        QuitWithAltF4(window, *game);
    }
}

// On the player's turn the overlay shows the walk's goal marker where the cursor is; the move keys
// step the cursor, and with it the marker, along the floor; the camera keys pan the view.
TEST_F(ProgramBattleViewTest, OnThePlayersTurnTheMoveKeysStepTheGoalMarkerAndTheCameraKeysPanTheView)
{
    const std::string window = StartTheBattle({"-set", "Game.RandomSeed", "1"});
    ASSERT_FALSE(window.empty());
    const char* binary = std::getenv("QRN_BINARY_DIR");
    const fs::path folder = fs::path(binary != nullptr ? binary : QRN_BINARY_DIR);

    // The seed fixes the outpost's layout and the crew's places, so the cursor has floor to step on.
    // The player's turn comes once the enemy has docked, been introduced and the crew has boarded;
    // before it the move keys would steer the roaming crew. The dump tells when the turn has come:
    // tactics, a unit of the player's faction active with the walk selected.
    std::string seen;
    ASSERT_TRUE(
        WaitForDumpLine(R"(^world steps=\d+ state=tactics active=[1-9]\d* action=walk phase=1 acted=0 faction=)" +
                            std::string(kPlayerFaction) + " ",
                        60s, seen))
        << seen << Log();

    // What the dump and the window show at one moment: the cursor's tile, the view's centre (world
    // units) and the goal marker's box; the view must hold still across the screenshot.
    struct Sample
    {
        int unitY = 0;
        int cursorX = 0;
        int cursorY = 0;
        int viewX = 0;
        int viewY = 0;
        std::vector<int> marker;
        std::string line;
        fs::path kept;
    };
    const auto readDump = [&](Sample& sample) {
        std::string dump;
        if (!WaitForDumpLine(R"(^world .* action=walk .* cursor=-?\d+,-?\d+ view=-?\d+,-?\d+ input=\w+$)", dump)) {
            ADD_FAILURE() << "no walk in the dump:\n" << dump;
            return false;
        }
        static const std::regex fields(R"( unit=-?\d+,(-?\d+) cursor=(-?\d+),(-?\d+) view=(-?\d+),(-?\d+) input=\w+$)");
        for (const std::string& line : LastDump()) {
            std::smatch m;
            if (line.starts_with("world ") && std::regex_search(line, m, fields)) {
                sample.unitY = std::stoi(m[1]);
                sample.cursorX = std::stoi(m[2]);
                sample.cursorY = std::stoi(m[3]);
                sample.viewX = std::stoi(m[4]);
                sample.viewY = std::stoi(m[5]);
                sample.line = line;
                return true;
            }
        }
        return false;
    };
    int shots = 0;
    const auto take = [&](Sample& sample) {
        sample.kept = folder / ("battle_cursor_" + std::to_string(++shots) + ".png");
        for (int tries = 0; tries < 10; ++tries) {
            Sample before;
            if (!readDump(before))
                return false;
            const std::vector<unsigned char> shot = Screenshot(sample.kept);
            if (!readDump(sample))
                return false;
            // The view settles slowly; a few units are below a pixel at this zoom.
            if (std::abs(before.viewX - sample.viewX) <= kSteadyUnits &&
                std::abs(before.viewY - sample.viewY) <= kSteadyUnits && before.cursorX == sample.cursorX &&
                before.cursorY == sample.cursorY) {
                sample.marker = GoalMarkerBox(shot);
                return true;
            }
            std::this_thread::sleep_for(300ms);
        }
        return false;
    };
    // A few of the battle's steps after the key it has been taken, and the cursor has moved unless
    // there is no tile for it that way.
    const auto press = [&](const char* key) {
        Tool("xdotool windowfocus --sync " + window);
        Tool(std::string("xdotool key --window ") + window + " " + key);
        std::string dump;
        EXPECT_TRUE(WaitForSteps(5, dump)) << "the battle stood still after " << key << ":\n" << dump;
    };
    // The marker is 24 world units wide; a tile is 120.
    const auto pixelsPerUnit = [](const Sample& sample) {
        return static_cast<double>(sample.marker[2] - sample.marker[0] + 1) / kGoalMarkerUnits;
    };
    const auto centreX = [](const Sample& sample) { return (sample.marker[0] + sample.marker[2]) / 2.0; };

    // The keys step the cursor; where the unit cannot go there is no goal and no marker. Between two
    // steps that both show one, the marker moves on screen by the cursor's move less the view's, so
    // it stands on the cursor's tile wherever the camera goes. Steps go right, then left where the
    // unit has too little room on its right. Only steps along the unit's own floor row are
    // measured: where a unit stands in the way the cursor steps up onto the row above, whose goal
    // shows where the unit gets there from, and a Down key brings it back to the floor.
    Sample last;
    ASSERT_TRUE(take(last)) << "no steady dump";
    int checks = 0;
    for (const auto& [key, steps] : {std::pair{"Right", 6}, std::pair{"Left", 12}}) {
        for (int step = 0; step < steps && checks < 2; ++step) {
            press(key);
            Sample sample;
            ASSERT_TRUE(take(sample)) << "the walk is no longer selected after stepping " << key;
            const bool onTheFloor = sample.cursorY == sample.unitY && last.cursorY == last.unitY;
            if (onTheFloor && !sample.marker.empty() && !last.marker.empty() && sample.cursorX != last.cursorX) {
                const double scale = pixelsPerUnit(sample);
                ASSERT_GT(scale * kTileUnits, 10.0) << "the marker is too small to measure, see " << sample.kept;
                const double expected =
                    ((sample.cursorX - last.cursorX) * kTileUnits - (sample.viewX - last.viewX)) * scale;
                EXPECT_NEAR(centreX(sample) - centreX(last), expected, scale * kTileUnits / 3)
                    << "see " << last.kept << " and " << sample.kept << "\n"
                    << last.line << "\n"
                    << sample.line;
                ++checks;
            }
            last = sample;
            if (sample.cursorY != sample.unitY) {
                press(sample.cursorY < sample.unitY ? "Down" : "Up");
                ASSERT_TRUE(take(last)) << "the walk is no longer selected after stepping back to the floor";
            }
        }
    }
    ASSERT_EQ(checks, 2) << "the goal marker showed on too few tiles in a row, see " << folder / "battle_cursor_1.png";

    // Holding the camera's right key pans the view right: the scene moves left on screen, the goal
    // marker with the floor it stands on.
    Tool("xdotool windowfocus --sync " + window);
    Tool("xdotool keydown --window " + window + " l");
    // Held until the view has moved half a tile: under load a frame can take longer than a short
    // press, which then moves the view by a unit or two.
    std::this_thread::sleep_for(250ms);
    Sample moving;
    const auto holdEnd = std::chrono::steady_clock::now() + 10s;
    while (readDump(moving) && moving.viewX - last.viewX <= kTileUnits / 2 &&
           std::chrono::steady_clock::now() < holdEnd)
        std::this_thread::sleep_for(50ms);
    Tool("xdotool keyup --window " + window + " l");
    std::this_thread::sleep_for(300ms);
    Sample panned;
    ASSERT_TRUE(take(panned)) << "no steady dump after the pan";
    EXPECT_EQ(panned.cursorX, last.cursorX);
    EXPECT_GT(panned.viewX - last.viewX, kTileUnits / 2) << last.line << "\n" << panned.line;
    ASSERT_FALSE(panned.marker.empty()) << "the marker left the window, see " << panned.kept;
    // The scale comes from a marker a dozen pixels wide, so each edge's pixel of rounding is a few
    // percent of the whole pan; the allowance grows with the pan by that much.
    const double panPixels = (panned.viewX - last.viewX) * pixelsPerUnit(last);
    const double widthPixels = last.marker[2] - last.marker[0] + 1;
    EXPECT_NEAR(centreX(panned) - centreX(last), -panPixels,
                pixelsPerUnit(last) * kTileUnits / 3 + std::abs(panPixels) * 2 / widthPixels)
        << "see " << last.kept << " and " << panned.kept;

    QuitWithAltF4(window);
}

} // namespace
