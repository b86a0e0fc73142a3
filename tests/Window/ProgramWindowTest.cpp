// Starts the real program on a copy of the sample bundle under a private Xvfb display
// and drives it like a player: screenshots, Alt+Return, Alt+F4.
#include "tests/Window/ProgramFixture.h"

// Last: Xlib's macros would clash with the headers above.
#include "tests/Window/DisplayPixels.h"

namespace {

using namespace qrn::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

class ProgramWindowTest : public ProgramFixture
{};

TEST_F(ProgramWindowTest, RendersTogglesFullscreenAndQuitsWithAltF4)
{
    // Xvfb runs no window manager, so desktop fullscreen would stay a request; a fixed
    // fullscreen size makes the switch visible as a resize.
    auto game = Start({"-set", "Screen.FullscreenSize", "1280x720"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    EXPECT_TRUE(WaitForGeometry(window, "960x540"));

    // The screen is black apart from the window, which the first state clears to its colour.
    EXPECT_TRUE(WaitForClearColour(640, 360)) << "centre pixel never showed the state's colour";
    EXPECT_EQ(Pixel(1270, 715), (std::vector<int>{0, 0, 0})) << "outside the window the screen stays black";
    // The 960 x 540 window at (160, 90) shows the design screen at half size.
    // The first button has the focus.
    EXPECT_TRUE(WaitForButton(0, kSelectedRgb)) << "button_a";
    EXPECT_TRUE(WaitForButton(1, kIdleRgb)) << "button_b";
    EXPECT_TRUE(WaitForButton(2, kIdleRgb)) << "button_c";
    EXPECT_TRUE(WaitForText(kTitleBox)) << "the game's name";
    EXPECT_TRUE(WaitForText(kVersionBox)) << "the build version";
    // Nothing is written on the status line before a button is activated.
    EXPECT_EQ(LitPixels(160 + kStatusBox[0] / 2, 90 + kStatusBox[1] / 2, kStatusBox[2] / 2, kStatusBox[3] / 2), 0)
        << "the status line";
    const std::vector<int> card = Pixel(160 + kCardCentre[0] / 2, 90 + kCardCentre[1] / 2);
    EXPECT_TRUE(card == (std::vector<int>{255, 0, 0}) || card == (std::vector<int>{0, 0, 255})) << "the test card";
    PressOn(window, "alt+Return");
    EXPECT_TRUE(WaitForGeometry(window, "1280x720"));
    EXPECT_TRUE(WaitForClearColour(1270, 715)) << "the views must follow the new size";

    PressOn(window, "alt+Return");
    EXPECT_TRUE(WaitForGeometry(window, "960x540")) << "leaving fullscreen restores the windowed size";

    PressOn(window, "alt+Return");
    EXPECT_TRUE(WaitForGeometry(window, "1280x720"));
    ASSERT_NO_FATAL_FAILURE(QuitWithAltF4(window, *game));
    const std::string settings = StoredSettings();
    EXPECT_TRUE(HasStoredValue(settings, "Screen.Fullscreen", "1")) << settings;
    EXPECT_TRUE(HasStoredValue(settings, "Version", "2.5.2.1")) << settings;
    // Entering fullscreen does not count as a resize of the window.
    EXPECT_TRUE(HasStoredValue(settings, "Screen.WindowSize", "960;540")) << settings;
    // Start-up read the bundle's controls and gamepad mappings and wrote the player's copies of them.
    const fs::path saves = SaveFolder();
    EXPECT_NE(ReadText(saves / "controls.cfg").find("menu_accept = Key.Return"), std::string::npos);
    EXPECT_NE(ReadText(saves / "gamepads.cfg").find("ff00a96b091200000100000000007600,Test Pad,"), std::string::npos);
}

// A stored settings file that would stop the start: a window larger than the display falls back to
// the default size, a damaged file is kept beside the new one; each is named in a warning.
TEST_F(ProgramWindowTest, StoredSettingsThatCannotBeUsedGiveWayToDefaultsAndTheStartGoesOn)
{
    const struct
    {
        const char* name;
        std::string file;
        const char* geometry;
        std::string warning;
        const char* storedSize;
    } cases[] = {
        {"larger than the display", "<Settings><Setting Key=\"Screen.WindowSize\" Value=\"100000;100000\"/></Settings>",
         "960x540",
         "settings.xml: \"Screen.WindowSize\" 100000 x 100000 is larger than the display's 1280 x 720; the window "
         "takes the default 960;540",
         "960;540"},
        {"fits the display", "<Settings><Setting Key=\"Screen.WindowSize\" Value=\"1200;700\"/></Settings>", "1200x700",
         "", "1200;700"},
        {"damaged file", "<Settings><Setting Key=\"Screen.WindowSize\" Value=\"1000;600\"/><Setting Key=\"Scr",
         "1000x600", "settings.xml: damaged", "1000;600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(SaveFolder());
        fs::remove(SaveFolder() / "settings.xml.broken");
        std::ofstream(SaveFolder() / "settings.xml", std::ios::binary | std::ios::trunc) << c.file;
        auto game = Start({});
        const std::string window = FindWindow("Brevantine Tolva");
        ASSERT_FALSE(window.empty()) << Log();
        EXPECT_TRUE(WaitForGeometry(window, c.geometry)) << Geometry(window) << Log();
        if (c.warning.empty())
            EXPECT_EQ(Log().find("settings.xml:"), std::string::npos) << Log();
        else
            EXPECT_NE(Log().find(c.warning), std::string::npos) << Log();
        ASSERT_NO_FATAL_FAILURE(QuitWithAltF4(window, *game));
        EXPECT_TRUE(HasStoredValue(StoredSettings(), "Screen.WindowSize", c.storedSize)) << StoredSettings();
        EXPECT_EQ(fs::exists(SaveFolder() / "settings.xml.broken"), std::string(c.name) == "damaged file");
    }
    EXPECT_EQ(ReadText(SaveFolder() / "settings.xml.broken"), cases[2].file);
}

TEST_F(ProgramWindowTest, TheFirstMenuTakesKeysAndClosesThroughItsOutro)
{
    auto game = Start({});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    // After the intro the first button has the focus.
    EXPECT_TRUE(WaitForButton(0, kSelectedRgb)) << "button_a selected";
    EXPECT_TRUE(WaitForButton(1, kIdleRgb)) << "button_b idle";
    EXPECT_TRUE(WaitForButton(2, kIdleRgb)) << "button_c idle";

    PressOn(window, "Right");
    EXPECT_TRUE(WaitForButton(1, kSelectedRgb)) << "Right selects button_b";
    EXPECT_TRUE(WaitForButton(0, kIdleRgb));
    // Two presses in one go, often inside one frame: each one moves the focus.
    PressOn(window, "Right Right");
    EXPECT_TRUE(WaitForButton(0, kSelectedRgb)) << "Right Right wraps round to button_a";
    EXPECT_TRUE(WaitForButton(1, kIdleRgb));
    EXPECT_TRUE(WaitForButton(2, kIdleRgb));

    PressOn(window, "Return");
    std::string dump;
    EXPECT_TRUE(WaitForDumpLine(R"(^ui \S+/label_status Label .* text="activated button_a"$)", dump)) << dump;
    EXPECT_TRUE(WaitForDumpLine(R"(^ui \S+/bar_progress Bar .* value=0\.25( |$))", dump)) << dump;
    EXPECT_TRUE(WaitForText(kStatusBox)) << "the status line names button_a";
    EXPECT_TRUE(WaitForBar(0.25f)) << "the bar is drawn a quarter full";

    // A click on button_c, at its centre in window pixels.
    const auto [clickX, clickY] = DesignToWindow(kButtonCentres[2]);
    Tool("xdotool mousemove --window " + window + " " + std::to_string(clickX) + " " + std::to_string(clickY) +
         " click 1");
    EXPECT_TRUE(WaitForDumpLine(R"(^ui \S+/label_status Label .* text="activated button_c"$)", dump)) << dump;
    EXPECT_TRUE(WaitForDumpLine(R"(^ui \S+/bar_progress Bar .* value=0\.75( |$))", dump)) << dump;
    EXPECT_TRUE(WaitForBar(0.75f)) << "the bar is drawn three quarters full";
    // Escape closes the menu: while the outro fades it, the screen differs from idle; then
    // the program ends as it does for Alt+F4.
    const int x = 160 + kButtonCentres[0][0] / 2;
    const int y = 90 + kButtonCentres[0][1] / 2;
    std::vector<int> idle = Pixel(x, y);
    for (int i = 0; i < 20 && Pixel(x, y) != idle; ++i)
        idle = Pixel(x, y);
    ASSERT_EQ(idle.size(), 3u);
    PressOn(window, "Escape");
    bool fading = false;
    for (int i = 0; i < 40 && !fading; ++i) {
        const std::vector<int> p = Pixel(x, y);
        const bool running = !game->Wait(0ms, false).has_value();
        fading = running && p.size() == 3 && p != idle;
        if (!running)
            break;
    }
    EXPECT_TRUE(fading) << "no frame of the outro differed from idle";
    const std::optional<int> status = game->Wait(30s);
    ASSERT_TRUE(status.has_value()) << "closing the menu did not end the program";
    EXPECT_EQ(*status, 0) << Log();
}

// The prompt strip of the first menu: each keyboard prompt shows its key frame, and a click on the
// back prompt closes the menu, which ends the program.
TEST_F(ProgramWindowTest, ThePromptStripShowsKeyFramesAndItsBackPromptClosesTheMenu)
{
    auto game = Start({});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    EXPECT_TRUE(WaitForButton(0, kSelectedRgb)) << "the menu is up";
    std::string dump;
    const std::string number = R"((-?[0-9.e+-]+))";
    int backCentre[2] = {0, 0};
    for (const char* action : {"menu_accept", "menu_cancel"}) {
        const std::string pattern = "IndicatorBarButton " + number + " " + number + " " + number + " " + number +
                                    ".* prompt=\"" + action + "\" glyphs=" + number + "," + number + "," + number +
                                    "," + number;
        ASSERT_TRUE(WaitForDumpLine(pattern, dump)) << action << "\n" << dump;
        std::smatch m;
        const std::regex wanted(pattern);
        bool found = false;
        for (const std::string& line : LastDump()) {
            if (!std::regex_search(line, m, wanted))
                continue;
            found = true;
            const float glyphX = std::stof(m[5]);
            const float glyphY = std::stof(m[6]);
            const float glyphHeight = std::stof(m[8]);
            EXPECT_GT(std::stof(m[7]), 2.0f * kKeyFramePiece) << action << ": the key frame holds the key's name";
            // Just left of the key's name, on the frame's left edge, halfway down.
            const int x = static_cast<int>(glyphX) + kKeyFramePiece / 2;
            const int y = static_cast<int>(glyphY + glyphHeight / 2);
            EXPECT_TRUE(WaitForDesignColour(x, y, kKeyFrameRgb)) << action << " at " << x << "," << y;
            if (std::string(action) == "menu_cancel") {
                backCentre[0] = static_cast<int>(std::stof(m[1]) + std::stof(m[3]) / 2);
                backCentre[1] = static_cast<int>(std::stof(m[2]) + std::stof(m[4]) / 2);
            }
        }
        EXPECT_TRUE(found) << action;
    }
    const auto [clickX, clickY] = DesignToWindow(backCentre);
    Tool("xdotool mousemove --window " + window + " " + std::to_string(clickX) + " " + std::to_string(clickY) +
         " click 1");
    const std::optional<int> status = game->Wait(30s);
    ASSERT_TRUE(status.has_value()) << "the back prompt did not close the menu";
    EXPECT_EQ(*status, 0) << Log();
}

TEST_F(ProgramWindowTest, ButtonBShowsItsNotificationInTheCornerForItsLifeOnly)
{
    auto game = Start({});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    // The corner is read straight from the display: a look takes milliseconds, where a screenshot
    // tool on a loaded machine can take longer than the notification lives.
    const DisplayReader display(display_);
    ASSERT_TRUE(display) << display_;
    const auto cornerLit = [&display] {
        const int(&box)[4] = kNotificationBox;
        const DisplayRect image = display.Read(160 + box[0] / 2, 90 + box[1] / 2, box[2] / 2, box[3] / 2);
        if (!image)
            return 0;
        // Well brighter than the clear colour, as LitPixels counts them.
        int lit = 0;
        for (int y = 0; y < box[3] / 2; ++y)
            for (int x = 0; x < box[2] / 2; ++x) {
                const std::array<int, 3> c = image.Rgb(x, y);
                if (c[0] + c[1] + c[2] > 330)
                    ++lit;
            }
        return lit;
    };
    EXPECT_TRUE(WaitForButton(0, kSelectedRgb)) << "button_a selected";
    EXPECT_EQ(cornerLit(), 0) << "the corner is empty before";
    PressOn(window, "Right");
    EXPECT_TRUE(WaitForButton(1, kSelectedRgb)) << "Right selects button_b";

    PressOn(window, "Return");
    // A loaded machine may take a while to take the key and draw the notification: the corner is
    // watched until it lights. Its life is 1.7 s of game time, the last 0.8 s fading out; game
    // time runs no faster than the clock, so half a second after it was first seen it still shows.
    const auto pressed = std::chrono::steady_clock::now();
    int lit = cornerLit();
    while (lit == 0 && std::chrono::steady_clock::now() < pressed + 20s) {
        std::this_thread::sleep_for(10ms);
        lit = cornerLit();
    }
    ASSERT_GT(lit, 0) << "no notification in the corner after Return";
    const auto shown = std::chrono::steady_clock::now();
    std::this_thread::sleep_until(shown + 500ms);
    EXPECT_GT(cornerLit(), 0) << "the notification is gone half a second after it came";
    // Slow frames stretch its life in wall time, so the corner gets a few seconds more to clear,
    // but it must clear on its own.
    std::this_thread::sleep_until(shown + 2500ms);
    lit = cornerLit();
    while (lit != 0 && std::chrono::steady_clock::now() < shown + 8000ms) {
        std::this_thread::sleep_for(100ms);
        lit = cornerLit();
    }
    EXPECT_EQ(lit, 0) << "the notification is gone after its life";
    std::string dump;
    EXPECT_TRUE(WaitForDumpLine(R"(^ui \S+/label_status Label .* text="activated button_b"$)", dump)) << dump;

    PressOn(window, "Escape");
    const std::optional<int> status = game->Wait(30s);
    ASSERT_TRUE(status.has_value()) << "closing the menu did not end the program";
    EXPECT_EQ(*status, 0) << Log();
}

TEST_F(ProgramWindowTest, SetOnTheCommandLineChangesTheSetting)
{
    auto game = Start({"-set", "Screen.VSync", "0", "-set", "No.Such.Setting", "1"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    EXPECT_TRUE(WaitForClearColour(640, 360));
    ASSERT_NO_FATAL_FAILURE(QuitWithAltF4(window, *game));
    const std::string settings = StoredSettings();
    EXPECT_TRUE(HasStoredValue(settings, "Screen.VSync", "0")) << settings;
    EXPECT_EQ(settings.find("No.Such.Setting"), std::string::npos);
}

// The effect of "Effects/ui.pe" is a quality-2 node: it shows at the default quality, and a quality
// of 1 set on the command line stops it.
TEST_F(ProgramWindowTest, ThePlaceholderSparklesUnlessTheParticleQualityIsLow)
{
    for (const char* level : {"2", "1"}) {
        auto game = Start({"-set", "Game.ParticleEffectQualityLevel", level});
        const std::string window = FindWindow("Brevantine Tolva");
        ASSERT_FALSE(window.empty()) << Log();
        EXPECT_TRUE(WaitForClearColour(640, 360));
        // The menu is up, so the state has drawn a good number of frames.
        EXPECT_TRUE(WaitForText(kTitleBox)) << level;
        // Particles are out within a frame or two of the menu; a few looks are plenty.
        int lit = 0;
        for (int i = 0; i < 5 && lit == 0; ++i) {
            lit = LitPixels(160 + kSparkleBox[0] / 2, 90 + kSparkleBox[1] / 2, kSparkleBox[2] / 2, kSparkleBox[3] / 2);
            std::this_thread::sleep_for(100ms);
        }
        if (level[0] == '2')
            EXPECT_GT(lit, 0) << "no particles at the default quality";
        else
            EXPECT_EQ(lit, 0) << "quality 1 still drew the quality-2 effect";
        ASSERT_NO_FATAL_FAILURE(QuitWithAltF4(window, *game));
    }
}

TEST_F(ProgramWindowTest, ADebugEncounterIsBuiltAndDocksAndAltF4QuitsCleanly)
{
    auto game = Start({"-set", "Debug.SetEncounter", "cowbot_outpost", "-set", "World.DisableSaves", "1"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    std::string seen;
    ASSERT_TRUE(AcceptTheBriefing(window, seen)) << seen << Log();
    // Once the briefing is accepted the battle runs on its own: both ships are built at once and the
    // enemy's docks after its five-second approach.
    WaitForLog("enemy ship docked", 60s);
    const std::string log = Log();
    EXPECT_NE(log.find("player ship built"), std::string::npos) << log;
    EXPECT_NE(log.find("enemy ship built"), std::string::npos) << log;
    EXPECT_NE(log.find("enemy ship docked"), std::string::npos) << log;
    ASSERT_FALSE(game->Wait(0ms, false).has_value()) << "the program ended early: " << log;

    ASSERT_NO_FATAL_FAILURE(QuitWithAltF4(window, *game));
    // Saves were off: no profile save was written.
    EXPECT_FALSE(fs::exists(SaveFolder() / "savegame_000.dat"));
}

TEST_F(ProgramWindowTest, TheGameCommandOnTheCommandLineSwitchesToTheInGameStateOnce)
{
    auto game = Start({"-set", "Debug.Command", "state/game", "-set", "Debug.SetEncounter", "cowbot_outpost", "-set",
                       "World.DisableSaves", "1"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    // The first state is in place before the command is taken; the battle then starts over in the
    // in-game state, whose Game is built behind the loading indicator, once its briefing is accepted:
    // the first state's own briefing is left alone.
    ASSERT_TRUE(WaitForLog("State 5 entered", 90s)) << Log();
    std::string seen;
    ASSERT_TRUE(AcceptTheBriefing(window, seen)) << seen << Log();
    WaitForLog("enemy ship docked", 40s);
    const std::string log = Log();
    const size_t first = log.find("State 0 entered");
    const size_t second = log.find("State 5 entered");
    ASSERT_NE(first, std::string::npos) << log;
    ASSERT_NE(second, std::string::npos) << log;
    EXPECT_LT(first, second);
    // Taken once: no third state.
    EXPECT_EQ(log.find(" entered", second + std::string("State 5 entered").size()), std::string::npos) << log;
    EXPECT_NE(log.find("enemy ship docked", second), std::string::npos) << log;
    ASSERT_FALSE(game->Wait(0ms, false).has_value()) << "the program ended early: " << log;

    QuitWithAltF4(window, *game);
}

TEST_F(ProgramWindowTest, GlInfoPrintsTheReportAndExitsWithZero)
{
    auto report = Start({"-glinfo"});
    // The report also goes to a message box; when one shows, close it like a player would.
    // A loaded machine may take long to show the box: keep looking for a minute.
    std::optional<int> status = report->Wait(5s, false);
    const auto giveUp = std::chrono::steady_clock::now() + 60s;
    while (!status) {
        const std::string box = Tool("xdotool search --name '^OpenGL Info$'");
        if (!box.empty())
            PressOn(box.substr(0, box.find('\n')), "Return");
        status = report->Wait(3s, std::chrono::steady_clock::now() >= giveUp);
        if (std::chrono::steady_clock::now() >= giveUp)
            break;
    }
    ASSERT_TRUE(status.has_value()) << "the report box did not close";
    EXPECT_EQ(*status, 0);
    const std::string out = ReadText(work_ / "out.txt");
    for (const char* line :
         {"OpenGL vendor: ", "OpenGL renderer: ", "OpenGL version: ", "GLSL version: ", "Max texture size: ",
          "GL_ARB_framebuffer_object supported: ", "GL_EXT_framebuffer_object supported: "})
        EXPECT_NE(out.find(line), std::string::npos) << line << " missing from:\n" << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("Max texture size: [0-9]+\n")));
    EXPECT_FALSE(fs::exists(SaveFolder() / "settings.xml"));
}

TEST_F(ProgramWindowTest, BrokenSettingsDeclarationEndsWithItsTextAndStatus255)
{
    const fs::path file = work_ / "Bundle" / "Definitions" / "settings.xml";
    std::string xml = ReadText(file);
    const std::string attribute = " Visibility=\"internal\"";
    const size_t at = xml.find(attribute);
    ASSERT_NE(at, std::string::npos);
    xml.erase(at, attribute.size());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << xml;

    // Without a display the message box cannot block; the text still goes to stderr.
    auto game = Start({}, false);
    const std::optional<int> status = game->Wait(60s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 255);
    EXPECT_NE(Log().find("Unexpected runtime error: Could not read settings definition Definitions/settings.xml, "
                         "reason: Missing attribute: /Settings/Setting/@Visibility\n"),
              std::string::npos)
        << Log();
}

} // namespace
