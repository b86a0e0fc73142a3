// The real program's start on a new save folder: the logo, the two information screens, the
// opening cutscene and the front end, their shortcuts, and a game asked for from the first state.
#include "tests/Window/ProgramFixture.h"

namespace {

using namespace qrn::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Window pixels of the 960 x 540 window at (160, 90), which shows the design screen at half size.
constexpr int kWindowCorner[2] = {180, 110};
constexpr int kWhiteRgb[3] = {255, 255, 255};
constexpr int kBlackRgb[3] = {0, 0, 0};
// The information screens' pictures: 400 x 200 design units just above the centre.
constexpr int kPictureCentre[2] = {640, 280};
constexpr int kGamepadPictureRgb[3] = {90, 160, 230};
constexpr int kSavePictureRgb[3] = {230, 170, 80};
// The cutscene's bright layer covers the centre; its subtitle bar is black across the bottom, over
// the backdrop, whose dim colour shows near the top.
constexpr int kScreenCentre[2] = {640, 360};
constexpr int kSubtitleBarLeft[2] = {180, 600};
constexpr int kBackdropTop[2] = {180, 120};
// Where the skip prompt shows: centred, 15% of the height from the top.
constexpr int kPromptBox[4] = {520, 145, 240, 55};
// The loading spinner turns round the centre.
constexpr int kSpinnerBox[4] = {590, 310, 100, 100};

class ProgramStartupTest : public ProgramFixture
{
protected:
    const char* ProgramName() const override { return "BrevantineTolva"; }

    std::string Log() const { return ReadText(work_ / "err.txt"); }

    bool WaitForLog(const std::string& text, std::chrono::milliseconds timeout) const
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (Log().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }

    // The ids of the "State <id> entered" lines, in order.
    std::vector<int> EnteredStates() const
    {
        static const std::regex entered(R"(State (\d+) entered)");
        const std::string log = Log();
        std::vector<int> ids;
        for (auto it = std::sregex_iterator(log.begin(), log.end(), entered); it != std::sregex_iterator(); ++it)
            ids.push_back(std::stoi((*it)[1]));
        return ids;
    }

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

    int LitIn(const int (&box)[4]) const { return LitPixels(box[0], box[1], box[2], box[3]); }

    // From one capture of the box: pixels well lit inside it while its four corners are black.
    bool LitOnBlack(const int (&box)[4]) const
    {
        const std::string text = Tool("import -window root -crop " + std::to_string(box[2]) + "x" +
                                      std::to_string(box[3]) + "+" + std::to_string(box[0]) + "+" +
                                      std::to_string(box[1]) + " -depth 8 txt:-");
        static const std::regex rgb(R"((\d+),(\d+): \((\d+),(\d+),(\d+))");
        int lit = 0;
        int blackCorners = 0;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), rgb); it != std::sregex_iterator(); ++it) {
            const int x = std::stoi((*it)[1]);
            const int y = std::stoi((*it)[2]);
            const int sum = std::stoi((*it)[3]) + std::stoi((*it)[4]) + std::stoi((*it)[5]);
            if (sum > 330)
                ++lit;
            if ((x == 0 || x == box[2] - 1) && (y == 0 || y == box[3] - 1) && sum == 0)
                ++blackCorners;
        }
        return lit > 0 && blackCorners == 4;
    }

    void QuitWithAltF4(const std::string& window, Child& game)
    {
        PressOn(window, "alt+F4");
        const std::optional<int> status = game.Wait(30s);
        ASSERT_TRUE(status.has_value()) << "Alt+F4 did not end the program";
        EXPECT_EQ(*status, 0) << Log();
    }

    fs::path SaveFolder() const { return work_ / "data" / "Brevantine Tolva"; }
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
    // The cutscene loads behind the indicator, then fades in.
    EXPECT_TRUE(WaitForBrightness(kScreenCentre, [](int sum) { return sum > 500; })) << "the lit centre";
    EXPECT_TRUE(WaitForBrightness(kBackdropTop, [](int sum) { return sum > 60; })) << "the backdrop";
    EXPECT_EQ(Pixel(kSubtitleBarLeft[0], kSubtitleBarLeft[1]), (std::vector<int>{0, 0, 0})) << "the subtitle bar";
    EXPECT_EQ(LitIn(kPromptBox), 0) << "no prompt before any input";

    // The first press only shows the prompt; the cutscene goes on.
    PressOn(window, "Escape");
    bool prompted = false;
    for (int i = 0; i < 40 && !prompted; ++i)
        prompted = LitIn(kPromptBox) > 0;
    EXPECT_TRUE(prompted) << "the \"Skip\" prompt never showed";
    EXPECT_EQ(Log().find("State 4 entered"), std::string::npos) << "the first Escape skipped";
    PressOn(window, "Escape");
    ASSERT_TRUE(WaitForLog("State 4 entered", 20s)) << Log();
    EXPECT_EQ(EnteredStates(), (std::vector<int>{0, 1, 2, 3, 4})) << Log();
    // The front end's stand-in is black.
    EXPECT_TRUE(WaitForColour(kScreenCentre[0], kScreenCentre[1], kBlackRgb));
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
    QuitWithAltF4(window, *game);
}

TEST_F(ProgramStartupTest, TheGameCommandFromTheLogoShowsTheSpinnerOnBlackThenTheBattle)
{
    auto game = Start({"-set", "Debug.Command", "state/game", "-set", "Debug.SetEncounter", "cowbot_outpost", "-set",
                       "World.DisableSaves", "1"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    ASSERT_TRUE(WaitForLog("State 5 entered", 40s)) << Log();
    // The Game is built on the worker behind the spinner.
    bool spinner = false;
    for (int i = 0; i < 100 && !spinner && Log().find("player ship built") == std::string::npos; ++i)
        spinner = LitOnBlack(kSpinnerBox);
    EXPECT_TRUE(spinner) << "no spinner on black while the game loaded";
    ASSERT_TRUE(WaitForLog("player ship built", 60s)) << Log();
    EXPECT_TRUE(WaitForLog("enemy ship built", 20s)) << Log();
    // The battle is drawn: the view is no longer black.
    EXPECT_TRUE(WaitForBrightness(kWindowCorner, [](int sum) { return sum > 0; }) ||
                WaitForBrightness(kScreenCentre, [](int sum) { return sum > 0; }))
        << "the battle was never drawn";
    EXPECT_EQ(EnteredStates(), (std::vector<int>{0, 5})) << Log();
    QuitWithAltF4(window, *game);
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
        ASSERT_TRUE(WaitForLog("player ship built", 60s)) << Log();
        QuitWithAltF4(window, *game);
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
    ASSERT_FALSE(game->Wait(0ms, false).has_value()) << "the program ended: " << Log();
    QuitWithAltF4(window, *game);
}

} // namespace
