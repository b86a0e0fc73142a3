// The front end's extras in the real program: the cutscene replay of a fresh install, the contact
// channels and the credits, driven by clicks on the items of the UI dump.
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/Window/ProgramFixture.h"

// Last: Xlib's macros would clash with the headers above.
#include "tests/Window/DisplayPixels.h"

namespace {

using namespace qrn::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Screen pixels of the credits' text area: 1200 x 1080 design units at (360, 0), shown at half size
// in the window at (160, 90).
constexpr int kCreditsBox[4] = {340, 90, 600, 540};
// Where the skip prompt shows: centred, 15% of the height from the top.
constexpr int kPromptBox[4] = {520, 145, 240, 55};

class ProgramExtrasTest : public ProgramFixture
{
protected:
    const char* ProgramName() const override { return "BrevantineTolva"; }

    void SetUp() override
    {
        ProgramFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        screen = std::make_unique<DisplayReader>(display_);
        ASSERT_TRUE(*screen) << display_;
    }
    void TearDown() override
    {
        screen.reset();
        ProgramFixture::TearDown();
    }

    // The front end, from the main menu through the extras to one of theirs, by clicks.
    std::unique_ptr<Child> StartOnExtra(const std::string& item, std::string& window)
    {
        auto game = StartInMenus();
        window = FindWindow("Brevantine Tolva");
        std::string seen;
        EXPECT_FALSE(window.empty()) << Log();
        EXPECT_TRUE(ClickText(window, "Extras", seen) && ClickText(window, item, seen)) << seen << Log();
        return game;
    }

    // The processes the program has started: the children of each of its threads.
    std::string ChildrenOf(const std::string& window) const
    {
        const std::string pid = Tool("xdotool getwindowpid " + window);
        std::string children;
        const fs::path tasks = fs::path("/proc") / pid.substr(0, pid.find('\n')) / "task";
        std::error_code error;
        if (!fs::is_directory(tasks, error))
            return "(the program's process was not found)";
        for (const fs::directory_entry& task : fs::directory_iterator(tasks, error))
            children += ReadText(task.path() / "children");
        return children;
    }

    // The mean brightness of each pixel row of the screen box, from one capture.
    std::vector<int> RowBrightness(const int (&box)[4]) const
    {
        const std::string text =
            Tool("import -window root -depth 8 png:- | convert png:- -crop " + std::to_string(box[2]) + "x" +
                 std::to_string(box[3]) + "+" + std::to_string(box[0]) + "+" + std::to_string(box[1]) +
                 " +repage -colorspace gray -scale '1x" + std::to_string(box[3]) + "!' -depth 8 txt:-");
        static const std::regex row(R"(0,(\d+): \((\d+))");
        std::vector<int> rows(static_cast<size_t>(box[3]), -1);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it) {
            const int y = std::stoi((*it)[1]);
            if (y >= 0 && y < box[3])
                rows[static_cast<size_t>(y)] = std::stoi((*it)[2]);
        }
        return rows;
    }

    // How many pixel rows the picture of the rows moved up from `before` to `after`: the shift that
    // matches them best, 0 when none matches better than standing still, -1 when nothing is shown.
    static int RisenRows(const std::vector<int>& before, const std::vector<int>& after)
    {
        const auto lit = [](const std::vector<int>& rows) {
            return std::count_if(rows.begin(), rows.end(), [](int v) { return v > 8; });
        };
        if (before.size() != after.size() || lit(before) == 0 || lit(after) == 0)
            return -1;
        const int height = static_cast<int>(before.size());
        const auto mismatch = [&](int shift) {
            long sum = 0;
            for (int y = 0; y + shift < height; ++y)
                sum += std::abs(after[static_cast<size_t>(y)] - before[static_cast<size_t>(y + shift)]);
            return static_cast<double>(sum) / (height - shift);
        };
        int best = 0;
        for (int shift = 1; shift < height / 2; ++shift)
            if (mismatch(shift) < mismatch(best))
                best = shift;
        return best;
    }

    // Pixels of the screen box in the amber of the prompts' key frame (faded over black or white),
    // read straight from the display: a look takes milliseconds, so the prompt's few seconds on a
    // loaded machine still hold many.
    int AmberPixels(const int (&box)[4]) const
    {
        const DisplayRect image = screen->Read(box);
        if (!image)
            return 0;
        int amber = 0;
        for (int y = 0; y < box[3]; ++y)
            for (int x = 0; x < box[2]; ++x) {
                const std::array<int, 3> c = image.Rgb(x, y);
                if (c[0] - c[2] > 60 && c[0] - c[1] > 25)
                    ++amber;
            }
        return amber;
    }

    // How often the log says the menu was shown.
    size_t TimesShown(const std::string& menu) const
    {
        const std::string log = Log();
        const std::string line = "Menu " + menu + " shown";
        size_t count = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + line.size()))
            ++count;
        return count;
    }

    // The texts of the last dump's labels, in dump order.
    std::vector<std::string> Texts() const
    {
        static const std::regex text(R"re( text="(.*)"$)re");
        std::vector<std::string> texts;
        for (const std::string& entry : LastDump()) {
            std::smatch m;
            if (std::regex_search(entry, m, text))
                texts.push_back(m[1]);
        }
        return texts;
    }

    std::unique_ptr<DisplayReader> screen;
};

TEST_F(ProgramExtrasTest, AFreshInstallReplaysTheOneCutsceneAndComesBackToTheList)
{
    std::string window;
    auto game = StartOnExtra("Cutscenes", window);
    ASSERT_FALSE(HasFailure());
    std::string seen;
    ASSERT_TRUE(WaitForDumpLine(" text=\"Intro\"$", 20s, seen)) << seen << Log();
    EXPECT_EQ(CountText(LastDump(), "Intro"), 1u) << seen;
    EXPECT_EQ(CountText(LastDump(), "Scrapper"), 0u) << seen;
    EXPECT_EQ(CountText(LastDump(), "Finale"), 0u) << seen;
    ASSERT_TRUE(ClickText(window, "Intro", seen)) << seen;
    // The cutscene plays in the intro state; the first Escape shows the skip prompt, the second skips.
    // Each is pressed once the dump says the cutscene takes it, and again when the dump shows it
    // was missed (the prompt still hidden, or gone before the second came).
    ASSERT_TRUE(WaitForLog("State 3 entered", 30s)) << Log();
    const auto leftTheIntro = [this] {
        const std::string text = Log();
        return text.find("State 4 entered", text.find("State 3 entered")) != std::string::npos;
    };
    bool skipped = false;
    for (int press = 0; press < 8 && !skipped && !leftTheIntro(); ++press) {
        if (!WaitForDumpLine("^cutscene Intro playing ", 60s, seen))
            break;
        const bool shown = HasLine(LastDump(), "cutscene Intro playing prompt=shown");
        PressOn(window, "Escape");
        if (shown)
            skipped = WaitForDump(Without("cutscene Intro playing prompt=shown"), 10s, seen) &&
                      !AnyLineHas(LastDump(), "cutscene Intro playing");
        else
            WaitForDumpLine("^cutscene Intro playing prompt=shown$", 10s, seen);
    }
    // Back in the front end, on the cutscene list again.
    const std::string log = [&] {
        const auto until = std::chrono::steady_clock::now() + 30s;
        std::string text = Log();
        while (text.find("State 4 entered", text.find("State 3 entered")) == std::string::npos &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(200ms);
            text = Log();
        }
        return text;
    }();
    ASSERT_NE(log.find("State 4 entered", log.find("State 3 entered")), std::string::npos) << log;
    ASSERT_TRUE(WaitForDumpLine(" text=\"Intro\"$", 30s, seen)) << seen << Log();
    EXPECT_EQ(CountText(LastDump(), "Cutscenes"), 0u) << "the list, not the extras: " << seen;
    EXPECT_EQ(CountText(LastDump(), "Start"), 0u) << "the list, not the main menu: " << seen;

    QuitWithAltF4(window, *game);
}

TEST_F(ProgramExtrasTest, EachContactButtonLeavesTheMenuAsItWasAndStartsNoProcess)
{
    std::string window;
    auto game = StartOnExtra("Contact", window);
    ASSERT_FALSE(HasFailure());
    std::string seen;
    ASSERT_TRUE(WaitForDumpLine(" text=\"Mail\"$", 20s, seen)) << seen << Log();
    const std::vector<std::string> before = Texts();
    for (const char* channel : {"Twitter", "Facebook", "Youtube", "Website", "Mail"}) {
        ASSERT_TRUE(ClickText(window, channel, seen)) << channel << " " << seen;
        std::this_thread::sleep_for(500ms);
        ASSERT_TRUE(WaitForDumpLine(" text=\"Mail\"$", 10s, seen)) << channel << " " << seen;
        EXPECT_EQ(Texts(), before) << channel << " changed the contact menu";
        EXPECT_EQ(ChildrenOf(window), "") << channel << " started a process";
    }
    EXPECT_FALSE(game->Wait(0ms, false).has_value()) << Log();
    PressOn(window, "Escape");
    EXPECT_TRUE(WaitForDumpLine(" text=\"Cutscenes\"$", 20s, seen)) << "back to the extras: " << seen;

    QuitWithAltF4(window, *game);
}

TEST_F(ProgramExtrasTest, TheCreditsRiseTheFirstEscapeShowsTheSkipPromptAndTheSecondClosesThem)
{
    // The bundle's credits run out in about 20 s; the copy's run for minutes, so a loaded machine's
    // slow looks still find them open.
    {
        const fs::path credits = work_ / "Bundle" / "Language" / "credits.en";
        const std::string text = ReadText(credits);
        std::ofstream out(credits, std::ios::app);
        for (int copy = 0; copy < 8; ++copy)
            out << "\n" << text;
    }
    std::string window;
    auto game = StartOnExtra("Credits", window);
    ASSERT_FALSE(HasFailure());
    std::string seen;
    ASSERT_TRUE(WaitForLog("Menu menu_credits shown", 30s)) << Log();
    ASSERT_EQ(TimesShown("menu_extras"), 1u) << Log();
    ASSERT_TRUE(WaitForDumpLine("^credits prompt=hidden$", 30s, seen)) << seen << Log();

    // Two looks a second apart: the text has risen. The first lines need a moment to come up from
    // below the screen.
    int risen = -1;
    for (int i = 0; i < 30 && risen <= 0; ++i) {
        const std::vector<int> before = RowBrightness(kCreditsBox);
        std::this_thread::sleep_for(1s);
        risen = RisenRows(before, RowBrightness(kCreditsBox));
    }
    EXPECT_GT(risen, 0) << "the credits never moved up";

    // The first Escape only shows the prompt, whose amber key frame fades in and out again.
    EXPECT_EQ(AmberPixels(kPromptBox), 0) << "a prompt before any key";
    const auto promptShown = [&seen, this] { return WaitForDumpLine("^credits prompt=shown$", 20s, seen); };
    const auto stillOpen = [this] { return TimesShown("menu_extras") == 1u; };
    // Escape while the credits say the prompt is hidden, until they say it shows: a key the window
    // missed is pressed again.
    const auto showThePrompt = [&] {
        for (int press = 0; press < 5 && stillOpen(); ++press) {
            if (!WaitForDumpLine("^credits prompt=", 20s, seen))
                return false;
            if (HasLine(LastDump(), "credits prompt=shown"))
                return true;
            PressOn(window, "Escape");
            if (promptShown())
                return true;
        }
        return false;
    };
    // The screen is looked at while the credits say the prompt shows; a prompt that faded before a
    // look caught it is shown again by another Escape.
    bool prompted = false;
    for (int round = 0; round < 5 && !prompted && stillOpen(); ++round) {
        ASSERT_TRUE(showThePrompt()) << "the credits never showed the prompt: " << seen << Log();
        ASSERT_TRUE(stillOpen()) << "the first Escape closed the credits: " << Log();
        do
            prompted = AmberPixels(kPromptBox) > 0;
        while (!prompted && WaitForDumpLine("^credits prompt=shown$", 1s, seen));
    }
    ASSERT_TRUE(prompted) << "the \"Skip\" prompt never showed: " << Log();
    EXPECT_EQ(TimesShown("menu_extras"), 1u) << "the first Escape closed the credits: " << Log();

    // The second Escape, while the prompt shows, closes them. One that came after the prompt had
    // gone shows it again, and is followed by another.
    bool closed = false;
    for (int press = 0; press < 5 && !closed && stillOpen(); ++press) {
        ASSERT_TRUE(showThePrompt()) << "the credits never showed the prompt again: " << seen << Log();
        PressOn(window, "Escape");
        closed = WaitForDumpLine(TextPattern("Cutscenes") + "$", 20s, seen);
    }
    EXPECT_TRUE(closed) << "back to the extras: " << seen;
    EXPECT_EQ(TimesShown("menu_extras"), 2u) << Log();

    QuitWithAltF4(window, *game);
}

} // namespace
