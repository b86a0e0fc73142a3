// The real program's options menu from the main menu: its pictures drawn, its categories, a toggle
// stored in the settings file when the menu closes with the saved notice, and no save when nothing
// changed.
#include "tests/Window/ProgramFixture.h"

namespace {

using namespace qrn::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The options menu's flat colours (Content/Sources/SpriteSets/Menus/game_menus.xml): a category
// button's face focused and idle, a switch on and off, and the panel behind the rows, which lets
// this share of what lies behind it through.
constexpr int kCategoryFocusedRgb[3] = {90, 120, 170};
constexpr int kCategoryIdleRgb[3] = {40, 46, 60};
constexpr int kSwitchOnRgb[3] = {40, 150, 60};
constexpr int kSwitchOffRgb[3] = {60, 60, 66};
constexpr int kPanelRgb[3] = {18, 22, 36};
constexpr int kPanelAlpha = 220;
// Right of the panel, where only the shaded backdrop shows.
constexpr int kBackdropPoint[2] = {1700, 700};

struct DumpRect
{
    int x, y, width, height;
    bool toggled;
};

class ProgramOptionsTest : public ProgramFixture
{
protected:
    const char* ProgramName() const override { return "BrevantineTolva"; }

    // The header of the focused row of the options list; empty when no row has the focus.
    static std::string FocusedRow(const std::vector<std::string>& lines)
    {
        std::vector<std::string> rows;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(rows),
                     [](const std::string& line) { return line.find("/panel_options/") != std::string::npos; });
        return FocusedText(rows);
    }

    // The bundle's language table holds more than one language.
    static bool SeveralLanguages()
    {
        const std::string table = ReadText(fs::path(QRN_BINARY_DIR) / "Bundle/Definitions/languages.xml");
        size_t count = 0;
        for (size_t at = table.find("<Language>"); at != std::string::npos; at = table.find("<Language>", at + 1))
            ++count;
        return count > 1;
    }

    size_t LogCount(const std::string& text) const
    {
        const std::string log = Log();
        size_t count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }

    bool WaitForLogCount(const std::string& text, size_t count, std::chrono::milliseconds timeout) const
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (LogCount(text) < count) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }

    // The design rectangles of the last dump's items whose line matches the pattern, in order.
    std::vector<DumpRect> ItemRects(const std::string& pattern) const
    {
        static const std::regex placed(R"(^ui \S+ \S+ (\S+) (\S+) (\S+) (\S+))");
        const std::regex wanted(pattern);
        std::vector<DumpRect> rects;
        for (const std::string& line : LastDump()) {
            std::smatch m;
            if (std::regex_search(line, wanted) && std::regex_search(line, m, placed))
                rects.push_back({static_cast<int>(std::stof(m[1])), static_cast<int>(std::stof(m[2])),
                                 static_cast<int>(std::stof(m[3])), static_cast<int>(std::stof(m[4])),
                                 line.find(" toggled") != std::string::npos});
        }
        return rects;
    }

    // The pixel of a design point (the window shows the design screen at half size at (160, 90)).
    std::vector<int> DesignPixel(int x, int y) const { return Pixel(160 + x / 2, 90 + y / 2); }

    // From the front end's start to the options menu's category column.
    void OpenTheOptions(const std::string& window)
    {
        ASSERT_TRUE(WaitForLog("Menu menu_main shown", 40s)) << Log();
        std::string seen;
        ASSERT_TRUE(
            WaitForDump([](const std::vector<std::string>& lines) { return FocusedText(lines) == "Start"; }, 40s, seen))
            << seen << Log();
        PressOn(window, "Down");
        ASSERT_TRUE(WaitForDump([](const std::vector<std::string>& lines) { return FocusedText(lines) == "Options"; },
                                20s, seen))
            << seen << Log();
        PressOn(window, "Return");
        ASSERT_TRUE(WaitForLog("Menu menu_options shown", 20s)) << Log();
        std::vector<std::string> names = {"Game", "Video", "Sound", "Input"};
        if (SeveralLanguages())
            names.insert(names.begin() + 3, "Language");
        ASSERT_TRUE(WaitForDump(
            [&names](const std::vector<std::string>& lines) {
                for (const std::string& name : names)
                    if (CountText(lines, name) != 1)
                        return false;
                return FocusedText(lines) == "Game";
            },
            20s, seen))
            << seen << Log();
    }
};

// The menu's pictures come from the game's menu sprite set, which the front end loads only when
// the menu opens: the category buttons' faces, the rows' switches and the panel behind the rows
// show in their colours where the dump places them.
TEST_F(ProgramOptionsTest, TheCategoryButtonsSwitchesAndPanelAreDrawn)
{
    auto game = Start({"-set", "Debug.Command", "state/menu"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    ASSERT_NO_FATAL_FAILURE(OpenTheOptions(window));
    std::string seen;
    ASSERT_TRUE(WaitForDumpLine(R"(/button_item Button .* toggled)", seen)) << seen << Log();

    // Beside the labels, the faces show: the focused category and the next, idle one.
    const std::vector<DumpRect> buttons = ItemRects(R"(^ui menu_options/panel_categories/ CompoundButton )");
    ASSERT_GE(buttons.size(), 2u) << seen;
    const auto left = [](const DumpRect& r) { return std::pair{r.x + 8, r.y + r.height / 2}; };
    EXPECT_TRUE(WaitForDesignColour(left(buttons[0]).first, left(buttons[0]).second, kCategoryFocusedRgb))
        << "the focused category's face";
    EXPECT_TRUE(WaitForDesignColour(left(buttons[1]).first, left(buttons[1]).second, kCategoryIdleRgb))
        << "an idle category's face";

    // A switch that is on and one that is off (the bundle's defaults have both among the game rows).
    const std::vector<DumpRect> switches = ItemRects(R"(^ui menu_options/panel_options///button_item Button )");
    const auto on = std::find_if(switches.begin(), switches.end(), [](const DumpRect& r) { return r.toggled; });
    const auto off = std::find_if(switches.begin(), switches.end(), [](const DumpRect& r) { return !r.toggled; });
    ASSERT_NE(on, switches.end()) << seen;
    ASSERT_NE(off, switches.end()) << seen;
    EXPECT_TRUE(WaitForDesignColour(on->x + on->width / 2, on->y + on->height / 2, kSwitchOnRgb)) << "a switch on";
    EXPECT_TRUE(WaitForDesignColour(off->x + off->width / 2, off->y + off->height / 2, kSwitchOffRgb))
        << "a switch off";

    // The panel under the list's bottom right corner, below the last row: its colour laid over
    // the backdrop.
    const std::vector<DumpRect> list = ItemRects(R"(^ui menu_options/panel_options Panel )");
    ASSERT_EQ(list.size(), 1u) << seen;
    const std::vector<int> backdrop = DesignPixel(kBackdropPoint[0], kBackdropPoint[1]);
    const std::vector<int> panel = DesignPixel(list[0].x + list[0].width - 10, list[0].y + list[0].height - 10);
    ASSERT_EQ(backdrop.size(), 3u);
    ASSERT_EQ(panel.size(), 3u);
    for (int c = 0; c < 3; ++c) {
        const double expected =
            (kPanelRgb[c] * kPanelAlpha + backdrop[static_cast<size_t>(c)] * (255 - kPanelAlpha)) / 255.0;
        EXPECT_NEAR(panel[static_cast<size_t>(c)], expected, 3.0) << "channel " << c << " of the panel";
    }
    EXPECT_GT(panel[0] + panel[1] + panel[2], backdrop[0] + backdrop[1] + backdrop[2] + 30)
        << "the panel stands out from the backdrop";
    QuitWithAltF4(window, *game);
}

TEST_F(ProgramOptionsTest, ToggledSkipIntroIsSavedWithTheNoticeWhenTheMenuCloses)
{
    auto game = Start({"-set", "Debug.Command", "state/menu"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    ASSERT_NO_FATAL_FAILURE(OpenTheOptions(window));
    EXPECT_FALSE(HasStoredValue(StoredSettings(), "Game.SkipIntroCutscene", "1"));

    // Into the game category's rows and down to "Skip intro", one row at a time.
    std::string seen;
    PressOn(window, "Return");
    ASSERT_TRUE(WaitForDump([](const std::vector<std::string>& lines) { return FocusedRow(lines) == "Confirm guard"; },
                            20s, seen))
        << seen << Log();
    for (const char* row : {"Show damage", "Skip movement", "Minimap", "Skip intro"}) {
        PressOn(window, "Down");
        ASSERT_TRUE(
            WaitForDump([row](const std::vector<std::string>& lines) { return FocusedRow(lines) == row; }, 20s, seen))
            << row << ": " << seen << Log();
    }
    ASSERT_TRUE(WaitForDumpLine(R"(text="Start without the opening cutscene.")", seen)) << "the row's description";
    // The row's switch is on before the list is left.
    PressOn(window, "Return");
    ASSERT_TRUE(WaitForDumpLine(R"(/button_item Button .* focused toggled)", seen)) << seen << Log();
    // Out of the list, then out of the menu.
    PressOn(window, "Escape");
    ASSERT_TRUE(WaitForDump([](const std::vector<std::string>& lines) { return FocusedRow(lines).empty(); }, 20s, seen))
        << seen << Log();
    PressOn(window, "Escape");
    ASSERT_TRUE(WaitForLog("Options menu: Settings saved", 20s)) << Log();
    ASSERT_TRUE(WaitForLogCount("Menu menu_main shown", 2, 20s)) << Log();
    EXPECT_TRUE(HasStoredValue(StoredSettings(), "Game.SkipIntroCutscene", "1")) << StoredSettings();
    QuitWithAltF4(window, *game);
}

TEST_F(ProgramOptionsTest, ClosingWithoutAChangeLeavesTheSettingsFileAlone)
{
    auto game = Start({"-set", "Debug.Command", "state/menu"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    ASSERT_NO_FATAL_FAILURE(OpenTheOptions(window));
    const fs::path file = SaveFolder() / "settings.xml";
    const bool existed = fs::exists(file);
    const std::string before = existed ? ReadText(file) : std::string();
    const auto written = existed ? fs::last_write_time(file) : fs::file_time_type();

    PressOn(window, "Escape");
    ASSERT_TRUE(WaitForLogCount("Menu menu_main shown", 2, 20s)) << Log();
    EXPECT_EQ(fs::exists(file), existed);
    if (existed) {
        EXPECT_EQ(ReadText(file), before);
        EXPECT_EQ(fs::last_write_time(file), written);
    }
    EXPECT_EQ(LogCount("Options menu: Settings saved"), 0u) << Log();
    QuitWithAltF4(window, *game);
}

// Choosing German in the language category: the please-wait popup comes up, then the menu reads in
// German, and closing it stores the choice.
TEST_F(ProgramOptionsTest, ChoosingGermanShowsThePleaseWaitPopupThenGermanTextsAndStoresTheChoice)
{
    ASSERT_TRUE(SeveralLanguages());
    auto game = Start({"-set", "Debug.Command", "state/menu"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    ASSERT_NO_FATAL_FAILURE(OpenTheOptions(window));

    std::string seen;
    for (const char* category : {"Video", "Sound", "Language"}) {
        PressOn(window, "Down");
        ASSERT_TRUE(WaitForDump(
            [category](const std::vector<std::string>& lines) { return FocusedText(lines) == category; }, 20s, seen))
            << category << ": " << seen << Log();
    }
    PressOn(window, "Return");
    ASSERT_TRUE(
        WaitForDump([](const std::vector<std::string>& lines) { return FocusedRow(lines) == "English"; }, 20s, seen))
        << seen << Log();
    PressOn(window, "Down");
    ASSERT_TRUE(
        WaitForDump([](const std::vector<std::string>& lines) { return FocusedRow(lines) == "Deutsch"; }, 20s, seen))
        << seen << Log();
    PressOn(window, "Return");
    ASSERT_TRUE(WaitForDumpLine(TextPattern("Please wait"), 20s, seen)) << seen << Log();
    ASSERT_TRUE(WaitForDump(
        [](const std::vector<std::string>& lines) {
            return CountText(lines, "Spiel") == 1 && CountText(lines, "Sprache") == 1 &&
                   CountText(lines, "Steuerung") == 1 && CountText(lines, "Game") == 0;
        },
        40s, seen))
        << "the menu reads in German: " << seen << Log();

    // Out of the list, then out of the menu: the choice is stored, and the notice says so in German.
    PressOn(window, "Escape");
    ASSERT_TRUE(WaitForDump([](const std::vector<std::string>& lines) { return FocusedRow(lines).empty(); }, 20s, seen))
        << seen << Log();
    PressOn(window, "Escape");
    ASSERT_TRUE(WaitForLog("Options menu: Einstellungen gespeichert", 20s)) << Log();
    EXPECT_TRUE(HasStoredValue(StoredSettings(), "Language.Custom", "de")) << StoredSettings();
    QuitWithAltF4(window, *game);
}

// The input category: "Move up"'s first slot asks for a key, the key I takes its place, and closing
// the menu writes the controls with I among move_up's keys and W gone.
TEST_F(ProgramOptionsTest, AKeyPressedForMoveUpsFirstSlotTakesItsPlaceInTheSavedControls)
{
    auto game = Start({"-set", "Debug.Command", "state/menu"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    ASSERT_NO_FATAL_FAILURE(OpenTheOptions(window));

    std::string seen;
    std::vector<std::string> categories = {"Video", "Sound", "Input"};
    if (SeveralLanguages())
        categories.insert(categories.begin() + 2, "Language");
    for (const std::string& category : categories) {
        PressOn(window, "Down");
        ASSERT_TRUE(WaitForDump(
            [&category](const std::vector<std::string>& lines) { return FocusedText(lines) == category; }, 20s, seen))
            << category << ": " << seen << Log();
    }
    // Into the rows: the first row's first slot has the focus; activating it asks for a key.
    PressOn(window, "Return");
    ASSERT_TRUE(WaitForDump(
        [](const std::vector<std::string>& lines) {
            return !FocusedRow(lines).empty() || CountText(lines, "Move up") == 1;
        },
        20s, seen))
        << seen << Log();
    PressOn(window, "Return");
    ASSERT_TRUE(WaitForDumpLine("^ui key_capture.*" + TextPattern("Press a key"), 20s, seen)) << seen << Log();
    PressOn(window, "i");
    ASSERT_TRUE(WaitForDump(
        [](const std::vector<std::string>& lines) {
            return std::none_of(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.starts_with("ui key_capture"); });
        },
        20s, seen))
        << "the message closes once the key is taken: " << seen << Log();

    // Out of the list, then out of the menu: the controls are saved.
    PressOn(window, "Escape");
    ASSERT_TRUE(WaitForDump([](const std::vector<std::string>& lines) { return FocusedRow(lines).empty(); }, 20s, seen))
        << seen << Log();
    PressOn(window, "Escape");
    ASSERT_TRUE(WaitForLog("Options menu: Settings saved", 20s)) << Log();
    const fs::path controls = SaveFolder() / "controls.cfg";
    ASSERT_TRUE(fs::exists(controls)) << controls;
    std::string moveUp;
    std::istringstream lines(ReadText(controls));
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("move_up ="))
            moveUp = line;
    EXPECT_NE(moveUp.find("Key.I"), std::string::npos) << moveUp;
    EXPECT_EQ(moveUp.find("Key.W"), std::string::npos) << moveUp;
    EXPECT_NE(moveUp.find("Key.Up"), std::string::npos) << "the second slot keeps its key: " << moveUp;
    QuitWithAltF4(window, *game);
}

} // namespace
