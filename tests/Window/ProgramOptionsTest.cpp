// The real program's options menu from the main menu: its pictures drawn, its categories, a toggle
// stored in the settings file when the menu closes with the saved notice, no save when nothing
// changed, the language switch (popup, loading indicator, a switch cut short), key binding and the
// reset.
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

    // Whether the toggle row with this header shows its switch on; nothing when the dump has no
    // such row.
    static std::optional<bool> ToggleShownOn(const std::vector<std::string>& lines, const std::string& header)
    {
        static const std::regex label(R"(^ui (\S+)/[^/ ]+ )");
        const std::string text = " text=\"" + header + "\"";
        for (const std::string& line : lines) {
            std::smatch m;
            if (line.find(text) == std::string::npos || !std::regex_search(line, m, label))
                continue;
            const std::string button = "ui " + m[1].str() + "/button_item ";
            for (const std::string& sibling : lines)
                if (sibling.starts_with(button))
                    return sibling.find(" toggled") != std::string::npos;
        }
        return std::nullopt;
    }

    // The focused button's text of the popup on screen.
    static std::string PopupFocus(const std::vector<std::string>& lines)
    {
        std::vector<std::string> popup;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(popup),
                     [](const std::string& line) { return line.starts_with("ui popup"); });
        return FocusedText(popup);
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
        const size_t opened = LogCount("Menu menu_options shown");
        PressOn(window, "Return");
        ASSERT_TRUE(WaitForLogCount("Menu menu_options shown", opened + 1, 20s)) << Log();
        const std::vector<std::string> names = CategoryNames();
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

    void TearDown() override
    {
        game_.reset();
        ProgramFixture::TearDown();
    }

    // The real program straight to the front end, with its options menu open.
    void StartInTheOptions()
    {
        game_ = Start({"-set", "Debug.Command", "state/menu"});
        window_ = FindWindow("Brevantine Tolva");
        ASSERT_FALSE(window_.empty()) << Log();
        ASSERT_NO_FATAL_FAILURE(OpenTheOptions(window_));
    }

    // The categories of the column in their order, in English.
    static std::vector<std::string> CategoryNames()
    {
        std::vector<std::string> names = {"Game", "Video", "Sound", "Input"};
        if (SeveralLanguages())
            names.insert(names.begin() + 3, "Language");
        return names;
    }

    // From "Game" in the category column down to the category, one at a time.
    void GoDownTo(const std::string& window, const std::string& category)
    {
        const std::vector<std::string> names = CategoryNames();
        ASSERT_NE(std::find(names.begin(), names.end(), category), names.end()) << category;
        std::string seen;
        for (auto name = names.begin() + 1; name != names.end() && name[-1] != category; ++name) {
            PressOn(window, "Down");
            ASSERT_TRUE(WaitForDump(
                [&name](const std::vector<std::string>& lines) { return FocusedText(lines) == *name; }, 20s, seen))
                << *name << ": " << seen << Log();
        }
    }

    // Into the language rows (English first), down to the language's own name and Return on it:
    // the please-wait popup comes up.
    void ChooseLanguage(const std::string& window, const std::string& language)
    {
        ASSERT_TRUE(SeveralLanguages());
        ASSERT_NO_FATAL_FAILURE(GoDownTo(window, "Language"));
        std::string seen;
        PressOn(window, "Return");
        ASSERT_TRUE(WaitForDump([](const std::vector<std::string>& lines) { return FocusedRow(lines) == "English"; },
                                20s, seen))
            << seen << Log();
        for (const char* row : {"Deutsch", "Polski"}) {
            if (FocusedRow(LastDump()) == language)
                break;
            PressOn(window, "Down");
            ASSERT_TRUE(WaitForDump([row](const std::vector<std::string>& lines) { return FocusedRow(lines) == row; },
                                    20s, seen))
                << seen << Log();
        }
        ASSERT_EQ(FocusedRow(LastDump()), language);
        PressOn(window, "Return");
        ASSERT_TRUE(WaitForDumpLine(TextPattern("Please wait"), 20s, seen)) << seen << Log();
    }

    // From "Game" in the category column: "Move up"'s first slot asks for a key and I takes its
    // place; the list keeps the focus.
    void BindIToMoveUp(const std::string& window)
    {
        ASSERT_NO_FATAL_FAILURE(GoDownTo(window, "Input"));
        // Into the rows: the first row's first slot has the focus; activating it asks for a key.
        std::string seen;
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
    }

    // A language as the options menu shows it once chosen.
    struct ShownLanguage
    {
        const char* row;                       // its row in the language category
        const char* code;                      // as stored in "Language.Custom"
        std::array<const char*, 3> categories; // game, language, input
        const char* savedNotice;
    };
    static constexpr ShownLanguage kGerman{
        "Deutsch", "de", {"Spiel", "Sprache", "Steuerung"}, "Einstellungen gespeichert"};
    static constexpr ShownLanguage kPolish{"Polski", "pl", {"Gra", "Język", "Sterowanie"}, "Ustawienia zapisane"};

    // Until the category column reads in the language, without the English "Game".
    void WaitUntilTheMenuReadsIn(const ShownLanguage& language)
    {
        std::string seen;
        ASSERT_TRUE(WaitForDump(
            [&language](const std::vector<std::string>& lines) {
                return std::all_of(language.categories.begin(), language.categories.end(),
                                   [&lines](const char* name) { return CountText(lines, name) == 1; }) &&
                       CountText(lines, "Game") == 0;
            },
            40s, seen))
            << "the menu reads in " << language.row << ": " << seen << Log();
    }

    // Closing the menu from the language's rows stores the choice, and the notice says so in it.
    void CloseAndFindTheChoiceStored(const std::string& window, const ShownLanguage& language)
    {
        ASSERT_NO_FATAL_FAILURE(CloseTheOptions(window, language.savedNotice));
        EXPECT_TRUE(HasStoredValue(StoredSettings(), "Language.Custom", language.code)) << StoredSettings();
    }

    // Out of the list into the category column. A menu just rebuilt in another language can miss
    // the key: it is pressed again while a row keeps the focus.
    void LeaveTheList(const std::string& window)
    {
        std::string seen;
        ASSERT_TRUE(PressUntil(
            window, "Escape", [](const std::vector<std::string>& lines) { return FocusedRow(lines).empty(); }, seen))
            << seen << Log();
    }

    // Out of the list, then out of the menu, which says it saved with the notice's text.
    void CloseTheOptions(const std::string& window, const std::string& notice)
    {
        ASSERT_NO_FATAL_FAILURE(LeaveTheList(window));
        PressOn(window, "Escape");
        ASSERT_TRUE(WaitForLog("Options menu: " + notice, 20s)) << Log();
    }

    // The bindings of an action in a controls file, as written after its "= "; empty without the
    // action.
    static std::string BindingsOf(const fs::path& file, const std::string& action)
    {
        std::istringstream lines(ReadText(file));
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with(action + " = "))
                return line.substr(action.size() + 3);
        return {};
    }

    // The times of day, in milliseconds, of the log lines holding the text.
    std::vector<int64_t> LogTimes(const std::string& text) const
    {
        static const std::regex stamp(R"((\d\d):(\d\d):(\d\d)\.(\d{3}) \S+: )");
        std::vector<int64_t> times;
        std::istringstream lines(Log());
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            if (line.find(text) != std::string::npos && std::regex_search(line, m, stamp))
                times.push_back(((std::stoll(m[1]) * 60 + std::stoll(m[2])) * 60 + std::stoll(m[3])) * 1000 +
                                std::stoll(m[4]));
        }
        return times;
    }

    // Milliseconds from the first line holding `from` to the first holding `to` (across midnight
    // too); nothing when either is missing.
    std::optional<int64_t> LogMilliseconds(const std::string& from, const std::string& to) const
    {
        const std::vector<int64_t> start = LogTimes(from);
        const std::vector<int64_t> end = LogTimes(to);
        if (start.empty() || end.empty())
            return std::nullopt;
        constexpr int64_t kDay = 24 * 60 * 60 * 1000;
        return (end.front() - start.front() + kDay) % kDay;
    }

    // The please-wait popup of a language switch stayed on screen for its minimum time at least,
    // by the program's own clock.
    void ExpectThePleaseWaitPopupStayedUp() const
    {
        ASSERT_TRUE(WaitForLog("Popup taken down: Please wait", 20s)) << Log();
        const std::optional<int64_t> shown =
            LogMilliseconds("Popup shown: Please wait", "Popup taken down: Please wait");
        ASSERT_TRUE(shown.has_value()) << Log();
        EXPECT_GE(*shown, 580) << Log();
    }

    std::unique_ptr<Child> game_;
    std::string window_;
};

// The menu's pictures come from the game's menu sprite set, which the front end loads only when
// the menu opens: the category buttons' faces, the rows' switches and the panel behind the rows
// show in their colours where the dump places them.
TEST_F(ProgramOptionsTest, TheCategoryButtonsSwitchesAndPanelAreDrawn)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheOptions());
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
    QuitWithAltF4(window_, *game_);
}

TEST_F(ProgramOptionsTest, ToggledSkipIntroIsSavedWithTheNoticeWhenTheMenuCloses)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheOptions());
    EXPECT_FALSE(HasStoredValue(StoredSettings(), "Game.SkipIntroCutscene", "1"));

    // Into the game category's rows and down to "Skip intro", one row at a time.
    std::string seen;
    PressOn(window_, "Return");
    ASSERT_TRUE(WaitForDump([](const std::vector<std::string>& lines) { return FocusedRow(lines) == "Confirm guard"; },
                            20s, seen))
        << seen << Log();
    for (const char* row : {"Show damage", "Skip movement", "Minimap", "Skip intro"}) {
        PressOn(window_, "Down");
        ASSERT_TRUE(
            WaitForDump([row](const std::vector<std::string>& lines) { return FocusedRow(lines) == row; }, 20s, seen))
            << row << ": " << seen << Log();
    }
    ASSERT_TRUE(WaitForDumpLine(R"(text="Start without the opening cutscene.")", seen)) << "the row's description";
    // The row's switch is on before the list is left.
    PressOn(window_, "Return");
    ASSERT_TRUE(WaitForDumpLine(R"(/button_item Button .* focused toggled)", seen)) << seen << Log();
    ASSERT_NO_FATAL_FAILURE(CloseTheOptions(window_, "Settings saved"));
    ASSERT_TRUE(WaitForLogCount("Menu menu_main shown", 2, 20s)) << Log();
    EXPECT_TRUE(HasStoredValue(StoredSettings(), "Game.SkipIntroCutscene", "1")) << StoredSettings();
    QuitWithAltF4(window_, *game_);
}

TEST_F(ProgramOptionsTest, ClosingWithoutAChangeLeavesTheSettingsFileAlone)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheOptions());
    const fs::path file = SaveFolder() / "settings.xml";
    const bool existed = fs::exists(file);
    const std::string before = existed ? ReadText(file) : std::string();
    const auto written = existed ? fs::last_write_time(file) : fs::file_time_type();

    PressOn(window_, "Escape");
    ASSERT_TRUE(WaitForLogCount("Menu menu_main shown", 2, 20s)) << Log();
    EXPECT_EQ(fs::exists(file), existed);
    if (existed) {
        EXPECT_EQ(ReadText(file), before);
        EXPECT_EQ(fs::last_write_time(file), written);
    }
    EXPECT_EQ(LogCount("Options menu: Settings saved"), 0u) << Log();
    QuitWithAltF4(window_, *game_);
}

// Choosing German in the language category: the please-wait popup comes up for its minimum time
// at least, then the menu reads in German, and closing it stores the choice.
TEST_F(ProgramOptionsTest, ChoosingGermanShowsThePleaseWaitPopupThenGermanTextsAndStoresTheChoice)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheOptions());
    ASSERT_NO_FATAL_FAILURE(ChooseLanguage(window_, kGerman.row));
    ASSERT_NO_FATAL_FAILURE(WaitUntilTheMenuReadsIn(kGerman));
    ExpectThePleaseWaitPopupStayedUp();
    EXPECT_EQ(LogCount("Loading indicator shown"), 0u) << "German keeps the fonts: " << Log();
    ASSERT_NO_FATAL_FAILURE(CloseAndFindTheChoiceStored(window_, kGerman));
    QuitWithAltF4(window_, *game_);
}

// Polish brings fonts of its own: after the please-wait popup the loading indicator covers the
// menu until the language is in, then the menu reads in Polish and closing it stores the choice.
TEST_F(ProgramOptionsTest, ChoosingPolishShowsTheLoadingIndicatorThenPolishTextsAndStoresTheChoice)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheOptions());
    ASSERT_NO_FATAL_FAILURE(ChooseLanguage(window_, kPolish.row));
    ASSERT_TRUE(WaitForLog("Loading indicator shown", 20s)) << Log();
    ASSERT_TRUE(WaitForLog("Loading indicator closing", 40s)) << Log();
    ASSERT_NO_FATAL_FAILURE(WaitUntilTheMenuReadsIn(kPolish));
    // The indicator takes over from the popup once its countdown has run out.
    const std::optional<int64_t> popupToIndicator =
        LogMilliseconds("Popup shown: Please wait", "Loading indicator shown");
    ASSERT_TRUE(popupToIndicator.has_value()) << Log();
    EXPECT_GE(*popupToIndicator, 580) << Log();
    ExpectThePleaseWaitPopupStayedUp();
    ASSERT_NO_FATAL_FAILURE(CloseAndFindTheChoiceStored(window_, kPolish));
    QuitWithAltF4(window_, *game_);
}

// The front end starting again closes the options menu inside the countdown of a switch to Polish:
// nothing is loaded, and the menu opened again switches to German.
TEST_F(ProgramOptionsTest, ASwitchCutShortByClosingTheMenuLeavesTheNextSwitchFree)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheOptions());
    ASSERT_NO_FATAL_FAILURE(ChooseLanguage(window_, kPolish.row));
    const size_t entered = LogCount("State 4 entered");
    ASSERT_TRUE(SendToPipe({"-set", "Debug.Command", "state/menu"}));
    ASSERT_TRUE(WaitForLogCount("State 4 entered", entered + 1, 20s)) << Log();
    const std::optional<int64_t> closedAfter = LogMilliseconds("Popup shown: Please wait", "Options menu closed");
    ASSERT_TRUE(closedAfter.has_value()) << Log();
    ASSERT_LT(*closedAfter, 1500) << "the menu has to close inside the countdown: " << Log();

    // In English still (the categories say so), the menu opened again takes the next choice.
    ASSERT_NO_FATAL_FAILURE(OpenTheOptions(window_));
    EXPECT_EQ(LogCount("Loading indicator shown"), 0u) << Log();
    EXPECT_EQ(LogCount("Popup shown: Please wait"), 1u) << "the cancelled switch's popup came up again: " << Log();
    ASSERT_NO_FATAL_FAILURE(ChooseLanguage(window_, kGerman.row));
    ASSERT_NO_FATAL_FAILURE(WaitUntilTheMenuReadsIn(kGerman));
    ASSERT_NO_FATAL_FAILURE(CloseAndFindTheChoiceStored(window_, kGerman));
    QuitWithAltF4(window_, *game_);
}

// The input category: "Move up"'s first slot asks for a key, the key I takes its place, and closing
// the menu writes the controls with I among move_up's keys and W gone.
TEST_F(ProgramOptionsTest, AKeyPressedForMoveUpsFirstSlotTakesItsPlaceInTheSavedControls)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheOptions());
    ASSERT_NO_FATAL_FAILURE(BindIToMoveUp(window_));

    // Out of the list, then out of the menu: the controls are saved.
    ASSERT_NO_FATAL_FAILURE(CloseTheOptions(window_, "Settings saved"));
    const fs::path controls = SaveFolder() / "controls.cfg";
    ASSERT_TRUE(fs::exists(controls)) << controls;
    const std::string moveUp = BindingsOf(controls, "move_up");
    EXPECT_NE(moveUp.find("Key.I"), std::string::npos) << moveUp;
    EXPECT_EQ(moveUp.find("Key.W"), std::string::npos) << moveUp;
    EXPECT_NE(moveUp.find("Key.Up"), std::string::npos) << "the second slot keeps its key: " << moveUp;
    QuitWithAltF4(window_, *game_);
}

// "Confirm guard" switched off and I bound to move up, then the reset answered with yes: the
// switch is on again at once, and closing the menu saves the shipped controls and the default.
TEST_F(ProgramOptionsTest, TheResetPutsTheOptionsAndTheControlsBackToTheShippedOnes)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheOptions());

    std::string seen;
    PressOn(window_, "Return");
    ASSERT_TRUE(WaitForDump(
        [](const std::vector<std::string>& lines) {
            return FocusedRow(lines) == "Confirm guard" && ToggleShownOn(lines, "Confirm guard") == true;
        },
        20s, seen))
        << seen << Log();
    PressOn(window_, "Return");
    ASSERT_TRUE(WaitForDump(
        [](const std::vector<std::string>& lines) { return ToggleShownOn(lines, "Confirm guard") == false; }, 20s,
        seen))
        << seen << Log();
    ASSERT_NO_FATAL_FAILURE(LeaveTheList(window_));
    ASSERT_NO_FATAL_FAILURE(BindIToMoveUp(window_));
    ASSERT_NO_FATAL_FAILURE(LeaveTheList(window_));

    // The reset prompt asks first; yes has the focus.
    PressOn(window_, "Delete");
    ASSERT_TRUE(WaitForDump(
        [](const std::vector<std::string>& lines) {
            return CountText(lines, "Reset the options") == 1 && PopupFocus(lines) == "Yes";
        },
        20s, seen))
        << seen << Log();
    PressOn(window_, "Return");
    ASSERT_TRUE(WaitForDump(Without("popup"), 20s, seen)) << seen << Log();
    // Down from the last category comes round to the game's rows, shown with their defaults.
    PressOn(window_, "Down");
    ASSERT_TRUE(WaitForDump(
        [](const std::vector<std::string>& lines) {
            return FocusedText(lines) == "Game" && ToggleShownOn(lines, "Confirm guard") == true;
        },
        20s, seen))
        << "the row shows the default again: " << seen << Log();

    PressOn(window_, "Escape");
    ASSERT_TRUE(WaitForLog("Options menu: Settings saved", 20s)) << Log();
    EXPECT_TRUE(HasStoredValue(StoredSettings(), "Game.ConfirmGuard", "1")) << StoredSettings();
    const fs::path controls = SaveFolder() / "controls.cfg";
    const fs::path shipped = work_ / "Bundle" / "Config" / "default_controls.cfg";
    ASSERT_FALSE(BindingsOf(shipped, "move_up").empty()) << ReadText(shipped);
    EXPECT_EQ(BindingsOf(controls, "move_up"), BindingsOf(shipped, "move_up")) << ReadText(controls);
    QuitWithAltF4(window_, *game_);
}

} // namespace
