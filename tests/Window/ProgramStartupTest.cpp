// The real program's start on a new save folder: the logo, the two information screens, the
// opening cutscene and the front end, their shortcuts, and a game asked for from the first state.
#include "tests/Window/ProgramFixture.h"

// Last: Xlib's macros would clash with the headers above.
#include "tests/Window/DisplayPixels.h"

#include <optional>

namespace {

using namespace qrn::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Window pixels of the 960 x 540 window at (160, 90), which shows the design screen at half size.
constexpr int kWindowCorner[2] = {180, 110};
constexpr int kWhiteRgb[3] = {255, 255, 255};
// The information screens' pictures: 400 x 200 design units just above the centre.
constexpr int kPictureCentre[2] = {640, 280};
constexpr int kGamepadPictureRgb[3] = {90, 160, 230};
constexpr int kSavePictureRgb[3] = {230, 170, 80};
// The cutscene's bright layer covers the centre; its subtitle bar is black across the bottom, over
// the backdrop, whose dim colour shows near the top.
constexpr int kScreenCentre[2] = {640, 360};
constexpr int kBackdropTop[2] = {180, 120};
constexpr int kSubtitleBarLeft[2] = {180, 600};
// Where the skip prompt shows: centred, 15% of the height from the top. Its white text and amber
// key frame are far redder than the backdrop.
constexpr int kPromptBox[4] = {520, 145, 240, 55};
constexpr int kPromptRed = 150;
// The front end's logo: the middle of its 480 x 240 panel, centred a third of the half width left
// of the screen's centre.
constexpr int kLogoCentre[2] = {481, 360};
// The front end's logo (40, 150, 170) under the shade: green and blue stay this far above red.
constexpr int kLogoHueMargin = 20;
// The loading spinner turns round the centre: a 24-pixel grey square on screen.
constexpr int kSpinnerBox[4] = {590, 310, 100, 100};
constexpr int kSpinnerGreyFloor = 20;
constexpr int kSpinnerGreyPixels = 100;

class ProgramStartupTest : public ProgramFixture
{
protected:
    const char* ProgramName() const override { return "BrevantineTolva"; }

    static int Brightness(const std::vector<int>& rgb) { return rgb.size() == 3 ? rgb[0] + rgb[1] + rgb[2] : -1; }

    // Waits until the pixel's channel sum passes the test.
    bool WaitForBrightness(const int (&point)[2], const std::function<bool(int)>& wanted)
    {
        for (int i = 0; i < 100; ++i) {
            if (wanted(Brightness(Pixel(point[0], point[1]))))
                return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // From one capture of the screen, so that a few looks fit into a short scene: the channel sums of
    // the points, then the largest red value (0-255) inside the box.
    std::vector<int> LookOnce(const std::vector<std::pair<int, int>>& points, const int (&box)[4]) const
    {
        std::string format;
        for (const auto& [x, y] : points) {
            const std::string at = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
            format += "%[fx:round(255*(" + at + ".r+" + at + ".g+" + at + ".b))] ";
        }
        const std::string crop = std::to_string(box[2]) + "x" + std::to_string(box[3]) + "+" + std::to_string(box[0]) +
                                 "+" + std::to_string(box[1]);
        std::istringstream text(Tool("import -window root -depth 8 png:- | convert png:- -format '" + format +
                                     "\\n' -write info:- \\( +clone -crop " + crop +
                                     " +repage -format '%[fx:round(255*maxima.r)]\\n' -write info:- \\) null:"));
        std::vector<int> values;
        for (int value = 0; text >> value;)
            values.push_back(value);
        return values;
    }

    // The spinner's grey square, however faded, inside the box while its four corners are black,
    // read straight from the display: on a quick machine it shows only for the fades around the
    // load, far too briefly for a capture tool. Stars or a ship are never that many grey pixels.
    static bool SpinnerOnBlack(const DisplayReader& display, const int (&box)[4])
    {
        const DisplayRect image = display.Read(box);
        if (!image)
            return false;
        int grey = 0;
        int blackCorners = 0;
        for (int y = 0; y < box[3]; ++y) {
            for (int x = 0; x < box[2]; ++x) {
                const std::array<int, 3> c = image.Rgb(x, y);
                if (c[0] >= kSpinnerGreyFloor && c[0] == c[1] && c[0] == c[2])
                    ++grey;
                if ((x == 0 || x == box[2] - 1) && (y == 0 || y == box[3] - 1) && c == std::array<int, 3>{})
                    ++blackCorners;
            }
        }
        return grey >= kSpinnerGreyPixels && blackCorners == 4;
    }
};

TEST_F(ProgramStartupTest, ReturnWalksFromTheLogoThroughTheScreensToTheCutsceneWhichEscapeSkips)
{
    auto game = Start({});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    EXPECT_FALSE(fs::exists(SaveFolder() / "savegame_000.dat")) << "the save folder starts empty";

    ASSERT_TRUE(WaitForColour(kWindowCorner[0], kWindowCorner[1], kWhiteRgb)) << "the logo is shown on white";
    PressOn(window, "Return");
    ASSERT_TRUE(WaitForLog("State 1 entered", 20s)) << Log();
    EXPECT_TRUE(WaitForColour(kPictureCentre[0], kPictureCentre[1], kGamepadPictureRgb)) << "the controller picture";
    EXPECT_EQ(Pixel(kWindowCorner[0], kWindowCorner[1]), (std::vector<int>{0, 0, 0})) << "on black";

    PressOn(window, "Return");
    ASSERT_TRUE(WaitForLog("State 2 entered", 20s)) << Log();
    EXPECT_TRUE(WaitForColour(kPictureCentre[0], kPictureCentre[1], kSavePictureRgb)) << "the saving picture";

    PressOn(window, "Return");
    ASSERT_TRUE(WaitForLog("State 3 entered", 20s)) << Log();
    // The cutscene loads behind the indicator, then fades in; it lasts six seconds, so the looks
    // before the skip are few.
    EXPECT_TRUE(WaitForBrightness(kScreenCentre, [](int sum) { return sum > 500; })) << "the lit centre";
    const std::vector<int> look =
        LookOnce({{kBackdropTop[0], kBackdropTop[1]}, {kSubtitleBarLeft[0], kSubtitleBarLeft[1]}}, kPromptBox);
    ASSERT_EQ(look.size(), 3u);
    EXPECT_GT(look[0], 60) << "the backdrop";
    EXPECT_EQ(look[1], 0) << "the subtitle bar";
    EXPECT_LT(look[2], kPromptRed) << "no prompt before any input";

    // The first press only shows the prompt; the cutscene goes on.
    PressOn(window, "Escape");
    bool prompted = false;
    for (int i = 0; i < 40 && !prompted; ++i) {
        const std::vector<int> prompt = LookOnce({}, kPromptBox);
        prompted = prompt.size() == 1 && prompt[0] >= kPromptRed;
    }
    EXPECT_TRUE(prompted) << "the \"Skip\" prompt never showed";
    EXPECT_EQ(Log().find("State 4 entered"), std::string::npos) << "the first Escape skipped";
    PressOn(window, "Escape");
    ASSERT_TRUE(WaitForLog("State 4 entered", 20s)) << Log();
    EXPECT_EQ(EnteredStates(), (std::vector<int>{0, 1, 2, 3, 4})) << Log();
    // The front end has replaced the cutscene with its own scenery.
    EXPECT_TRUE(WaitForColour(kWindowCorner[0], kWindowCorner[1], kStarFieldRgb));
    QuitWithAltF4(window, *game);
}

TEST_F(ProgramStartupTest, SkippingTheIntroCutsceneGoesFromTheLogoStraightToTheFrontEnd)
{
    auto game = Start({"-set", "Game.SkipIntroCutscene", "1"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    EXPECT_TRUE(WaitForColour(kWindowCorner[0], kWindowCorner[1], kWhiteRgb)) << "the logo is shown on white";
    // The logo ends on its own.
    ASSERT_TRUE(WaitForLog("State 4 entered", 40s)) << Log();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(EnteredStates(), (std::vector<int>{0, 4})) << Log();
    // The shade behind the menus darkens the logo, so its teal is told by its hue: green and blue
    // well above red, which neither the star field nor the shade has.
    const auto teal = [this] {
        const std::vector<int> p = Pixel(kLogoCentre[0], kLogoCentre[1]);
        return p.size() == 3 && p[1] - p[0] >= kLogoHueMargin && p[2] - p[0] >= kLogoHueMargin;
    };
    bool logo = teal();
    for (int i = 0; i < 100 && !logo; ++i) {
        std::this_thread::sleep_for(100ms);
        logo = teal();
    }
    EXPECT_TRUE(logo) << "the front end's logo";
    QuitWithAltF4(window, *game);
}

TEST_F(ProgramStartupTest, TheGameCommandFromTheLogoShowsTheSpinnerOnBlackThenTheBattle)
{
    auto game = Start({"-set", "Debug.Command", "state/game", "-set", "Debug.SetEncounter", "cowbot_outpost", "-set",
                       "World.DisableSaves", "1"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    // The Game is built on the worker behind the spinner, which may show only briefly: the looks
    // start at once (the white logo and the black of the fades are no spinner on black).
    std::optional<DisplayReader> display(std::in_place, display_);
    ASSERT_TRUE(*display) << display_;
    bool spinner = false;
    const auto giveUp = std::chrono::steady_clock::now() + 60s;
    while (!spinner && Log().find("player ship built") == std::string::npos &&
           std::chrono::steady_clock::now() < giveUp) {
        spinner = SpinnerOnBlack(*display, kSpinnerBox);
        std::this_thread::sleep_for(10ms);
    }
    display.reset();
    ASSERT_TRUE(WaitForLog("State 5 entered", 40s)) << Log();
    EXPECT_TRUE(spinner) << "no spinner on black while the game loaded";
    std::string seen;
    ASSERT_TRUE(AcceptTheBriefing(window, seen)) << seen << Log();
    ASSERT_TRUE(WaitForLog("player ship built", 60s)) << Log();
    EXPECT_TRUE(WaitForLog("enemy ship built", 20s)) << Log();
    // The battle is drawn: the view is no longer black.
    EXPECT_TRUE(WaitForBrightness(kWindowCorner, [](int sum) { return sum > 0; }) ||
                WaitForBrightness(kScreenCentre, [](int sum) { return sum > 0; }))
        << "the battle was never drawn";
    EXPECT_EQ(EnteredStates(), (std::vector<int>{0, 5})) << Log();
    ASSERT_NO_FATAL_FAILURE(QuitWithAltF4(window, *game));
    EXPECT_FALSE(fs::exists(SaveFolder() / "savegame_000.dat")) << "saves were off";
}

TEST_F(ProgramStartupTest, ABrokenSaveSendsTheGameBackToTheFrontEnd)
{
    // A first run writes the profile's save, which is then damaged by one flipped byte.
    {
        auto game = Start({"-set", "Debug.Command", "state/game", "-set", "Debug.SetEncounter", "cowbot_outpost"});
        const std::string window = FindWindow("Brevantine Tolva");
        ASSERT_FALSE(window.empty()) << Log();
        const fs::path save = SaveFolder() / "savegame_000.dat";
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (!fs::exists(save) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(200ms);
        ASSERT_TRUE(fs::exists(save)) << Log();
        // The file is complete once the battle runs on.
        std::string seen;
        ASSERT_TRUE(AcceptTheBriefing(window, seen)) << seen << Log();
        ASSERT_TRUE(WaitForLog("player ship built", 60s)) << Log();
        ASSERT_NO_FATAL_FAILURE(QuitWithAltF4(window, *game));
    }
    const fs::path save = SaveFolder() / "savegame_000.dat";
    std::string bytes = ReadText(save);
    ASSERT_GT(bytes.size(), 64u);
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0xff);
    std::ofstream(save, std::ios::binary | std::ios::trunc) << bytes;

    auto game = Start({"-set", "Game.LoadSaveGame", "1", "-set", "Debug.Command", "state/game"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    ASSERT_TRUE(WaitForLog("State 4 entered", 60s)) << Log();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(EnteredStates(), (std::vector<int>{0, 5, 4})) << Log();
    EXPECT_EQ(Log().find("player ship built"), std::string::npos) << "the broken save was played";
    // The front end opens on the profiles with the message in the player's language.
    EXPECT_TRUE(WaitForLog("Menu menu_profile shown", 20s)) << Log();
    std::string seen;
    EXPECT_TRUE(WaitForDumpLine(R"(text="Profile broken")", seen)) << seen << Log();
    EXPECT_TRUE(WaitForDumpLine(R"(text="The profile could not be read\.")", seen)) << seen << Log();
    ASSERT_FALSE(game->Wait(0ms, false).has_value()) << "the program ended: " << Log();
    QuitWithAltF4(window, *game);
}

// CRC-32 of zlib, as the save file's head holds it.
std::uint32_t SaveChecksum(const std::string& bytes, size_t from)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i) {
        crc ^= static_cast<std::uint8_t>(bytes[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A save whose head and checksum hold but whose body is cut short is played from its whole backup,
// as a save with a damaged head is, instead of sending the player to "Profile broken".
TEST_F(ProgramStartupTest, ASaveWhoseBodyFailsToLoadIsPlayedFromItsBackup)
{
    {
        auto game = Start({"-set", "Debug.Command", "state/game", "-set", "Debug.SetEncounter", "cowbot_outpost"});
        const std::string window = FindWindow("Brevantine Tolva");
        ASSERT_FALSE(window.empty()) << Log();
        std::string seen;
        ASSERT_TRUE(AcceptTheBriefing(window, seen)) << seen << Log();
        ASSERT_TRUE(WaitForLog("player ship built", 60s)) << Log();
        ASSERT_NO_FATAL_FAILURE(QuitWithAltF4(window, *game));
    }
    const fs::path save = SaveFolder() / "savegame_000.dat";
    const fs::path backup = SaveFolder() / "savegame_000.dat.backup";
    const std::string whole = ReadText(save);
    ASSERT_GT(whole.size(), 64u);
    std::ofstream(backup, std::ios::binary | std::ios::trunc) << whole;
    // The version byte, then the checksum of everything after it.
    std::string cut = whole.substr(0, whole.size() * 3 / 4);
    const std::uint32_t crc = SaveChecksum(cut, 5);
    for (int i = 0; i < 4; ++i)
        cut[static_cast<size_t>(1 + i)] = static_cast<char>((crc >> (8 * i)) & 0xFFu);
    std::ofstream(save, std::ios::binary | std::ios::trunc) << cut;
    fs::remove(work_ / "err.txt");

    auto game = Start({"-set", "Game.LoadSaveGame", "1", "-set", "Debug.Command", "state/game"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    ASSERT_TRUE(WaitForLog("The save in slot 1 could not be loaded; its backup savegame_000.dat.backup is loaded "
                           "instead",
                           60s))
        << Log();
    ASSERT_TRUE(WaitForLog("player ship built", 60s)) << Log();
    EXPECT_EQ(EnteredStates(), (std::vector<int>{0, 5})) << Log();
    std::string seen;
    EXPECT_FALSE(WaitForDumpLine(R"(text="Profile broken")", 2s, seen)) << seen;
    ASSERT_FALSE(game->Wait(0ms, false).has_value()) << "the program ended: " << Log();
    ASSERT_NO_FATAL_FAILURE(QuitWithAltF4(window, *game));
    // The whole backup stands under the main name, and stays the backup of any later save.
    EXPECT_NE(ReadText(save), cut);
    EXPECT_EQ(ReadText(backup), whole);
}

// A load error on the enemy's side of a battle the player has boarded ends with the error exit and
// its text, whatever the damage of the enemy's patch file: the battle built so far is taken down
// before the program returns.
TEST_F(ProgramStartupTest, ADamagedEnemyPatchSetEndsTheBoardedBattleWithTheErrorExit)
{
    const fs::path patches = work_ / "Bundle" / "Patchsets" / "outposts.le";
    const std::string whole = ReadText(patches);
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = whole;
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    const struct
    {
        const char* what;
        std::optional<std::string> file; // none: the file is removed
        std::string said;                // a piece of the error, beside the file's name
    } cases[] = {
        {"a missing patch file", std::nullopt, "outposts.le"},
        {"a patch file cut short", whole.substr(0, whole.size() / 2), "outposts.le"},
        {"a tile map of 100000 x 100000",
         replaced("<TileMapSize>10 13</TileMapSize>", "<TileMapSize>100000 100000</TileMapSize>"),
         "TileMapSize 100000 100000"},
        {"a tile map of -10 x -13", replaced("<TileMapSize>10 13</TileMapSize>", "<TileMapSize>-10 -13</TileMapSize>"),
         "TileMapSize -10 -13"},
        {"a layer of a tileset there is not", replaced("Tilesets/cowbot.xml", "Tilesets/no_such_tileset.xml"),
         "no_such_tileset"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.file)
            std::ofstream(patches, std::ios::binary | std::ios::trunc) << *c.file;
        else
            ASSERT_TRUE(fs::remove(patches));
        fs::remove(work_ / "err.txt");
        auto game = Start({"-set", "Debug.Command", "state/game", "-set", "Debug.SetEncounter", "cowbot_outpost",
                           "-set", "World.DisableSaves", "1"});
        const std::string window = FindWindow("Brevantine Tolva");
        ASSERT_FALSE(window.empty()) << Log();
        // The enemy's ship is read once the crew boards, and the program ends there: the choice's
        // closing is never seen.
        std::string seen;
        AcceptTheBriefing(window, seen);
        // The error also goes to a message box once the game's window is gone: it is closed like a
        // player would.
        std::optional<int> status;
        const auto giveUp = std::chrono::steady_clock::now() + 90s;
        while (!status && std::chrono::steady_clock::now() < giveUp) {
            status = game->Wait(3s, false);
            if (!status && Log().find(c.said) != std::string::npos) {
                const std::string box = Tool("xdotool search --name '^Brevantine Tolva$'");
                if (!box.empty() && box.substr(0, box.find('\n')) != window)
                    PressOn(box.substr(0, box.find('\n')), "Return");
            }
        }
        ASSERT_TRUE(status.has_value()) << "the program did not end: " << Log();
        EXPECT_EQ(*status, 255) << Log();
        EXPECT_NE(Log().find("outposts.le"), std::string::npos) << Log();
        EXPECT_NE(Log().find(c.said), std::string::npos) << Log();
        EXPECT_EQ(Log().find("Assertion failed"), std::string::npos) << Log();
        EXPECT_EQ(Log().find("AddressSanitizer"), std::string::npos) << Log();
    }
}

} // namespace
