/*
 * Checks how the credits text becomes rows on screen and how those rows scroll away. The tests
 * hand a credits text to FrontMenuContent or feed lines to AddLines, then read the menu's rows,
 * frame, scroll and timers directly. Directives at the start of a line change state that stays in
 * force for the lines after it, so the order of lines matters. Where time counts, HandleInput sets
 * the speed or the prompt, and Update then moves the scroll, drops the rows that have left and
 * asks to close.
 */
#include "Game/Hud/Menus/CreditsMenu.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Core/Alignment.h"
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Services/FrameParams.h"

#include "tests/Game/Hud/Menus/FrontMenuContent.h"

namespace qrn {
namespace credits_menu_test {

// Seconds per simulated frame. At the normal 80 units a second one step scrolls 8 units, at the
// fast 800 it scrolls 80; the expected scroll values below are built from these two numbers.
constexpr float kCreditsStep = 0.1f;

// The texts of the rows, one list per row.
std::vector<std::vector<std::string>> CreditsTexts(const CreditsMenu& menu)
{
    std::vector<std::vector<std::string>> texts;
    for (const CreditsRow& row : menu.rows) {
        texts.emplace_back();
        for (const boost::intrusive_ptr<TextLayout>& item : row.items)
            texts.back().push_back(item->text);
    }
    return texts;
}

// The middle of a centred text does not depend on how wide the font measures it, so the tests can
// compare it with the middle of the column.
float CreditsCentreX(const TextLayout& item)
{
    return item.bounds.x + item.bounds.width / 2.0f;
}

float RightEdge(const TextLayout& item)
{
    return item.bounds.x + item.bounds.width;
}

// The credits file is read from the current language's file; the frame is the label's columns
// over the whole view's height with the margins, and the text starts below it.
TEST(CreditsMenuTest, ReadsTheLanguagesFileIntoTheLabelsFrame)
{
    test::FrontMenuContent content("$f body First\nSecond\n");
    bool logoHidden = false;
    auto menu = std::make_shared<CreditsMenu>(&content.Components(), &logoHidden);
    EXPECT_EQ(CreditsTexts(*menu), (std::vector<std::vector<std::string>>{{"First"}, {"Second"}}));
    EXPECT_FLOAT_EQ(menu->frame.x, 240.0f);
    EXPECT_FLOAT_EQ(menu->frame.width, 800.0f);
    // The margins are 50 above and below a view 1080 high: the frame starts at -50 and is 1080 +
    // 100 = 1180 high. Scroll starts at minus that height, which puts the first row just under the
    // lower edge.
    EXPECT_FLOAT_EQ(menu->frame.y, -50.0f);
    EXPECT_FLOAT_EQ(menu->frame.height, 1180.0f);
    EXPECT_FLOAT_EQ(menu->scroll, -1180.0f);
    EXPECT_FLOAT_EQ(menu->rows[1].y, 20.0f);
    // One column: the text is centred in 8 .. 792.
    EXPECT_NEAR(CreditsCentreX(*menu->rows[0].items[0]), 400.0f, 1.5f);
}

// A layout without the label scrolls the credits over the whole view instead of failing.
TEST(CreditsMenuTest, WithoutTheLabelTheFrameIsTheView)
{
    test::FrontMenuContent content("$f body Only\n", false);
    // The null flag stands for an opener with no logo to hide; the Update at the end must run
    // without writing through it.
    auto menu = std::make_shared<CreditsMenu>(&content.Components(), nullptr);
    EXPECT_EQ(menu->label, nullptr);
    EXPECT_FLOAT_EQ(menu->frame.x, 0.0f);
    EXPECT_FLOAT_EQ(menu->frame.width, 1920.0f);
    EXPECT_FLOAT_EQ(menu->frame.height, 1180.0f);
    ASSERT_EQ(menu->rows.size(), 1u);
    EXPECT_NEAR(CreditsCentreX(*menu->rows[0].items[0]), 960.0f, 1.5f);
    menu->Update(FrameParams{kCreditsStep, kCreditsStep, false});
}

// Font, columns, alignment and platform are menu state that outlives a line, so every case gets a
// menu of its own and nothing leaks from one case to the next.
TEST(CreditsMenuTest, DirectivesSetFontColumnsAlignmentAndPlatformForTheLinesThatFollow)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::vector<std::string>> texts;
    };
    // In the case of the new count, "$c 2 A" opens a row for two, "$c 3 B" leaves its second
    // column unfilled and opens another row, and C joins B there. In the platform case "$p
    // console" drops B and also C, which has no directive of its own, until "$p any" lets lines
    // through again.
    const Case cases[] = {
        {"two columns beside the text", {"$f body $c 2 Left", "Right", "Next"}, {{"Left", "Right"}, {"Next"}}},
        {"the column directive alone is a blank first item",
         {"$f body Top", "$c 2", "Right"},
         {{"Top"}, {"", "Right"}}},
        {"a new count starts a new row", {"$f body $c 2 A", "$c 3 B", "C"}, {{"A"}, {"B", "C"}}},
        {"lines before a font are dropped", {"Dropped", "$f body Kept"}, {{"Kept"}}},
        {"directives only are a blank line", {"$f body", "$a n"}, {{""}, {""}}},
        {"other platforms drop their lines",
         {"$f body A", "$p console B", "C", "$p any D", "E", "$p desktop_linux F", "$p pc G"},
         {{"A"}, {"D"}, {"E"}, {"F"}}},
        {"unknown letters are skipped", {"$f body $x 1 Text"}, {{"Text"}}},
        {"a short tail is text", {"$f body $c"}, {{"$c"}}},
        {"a font change applies to the rest", {"$f body One", "$f title Two"}, {{"One"}, {"Two"}}},
    };
    for (const Case& c : cases) {
        test::FrontMenuContent content;
        auto menu = std::make_shared<CreditsMenu>(&content.Components(), nullptr);
        // The default content must bring no rows, or the texts compared below would include more
        // than the lines of the case.
        ASSERT_TRUE(menu->rows.empty());
        menu->AddLines(c.lines);
        EXPECT_EQ(CreditsTexts(*menu), c.texts) << c.name;
    }
}

// A row starts where the previous one ends: the title row is 30 high and the body row 20, so the
// three rows start at 0, 30 and 50.
TEST(CreditsMenuTest, RowsStackByTheirTallestItemAndColumnsSplitTheWidth)
{
    test::FrontMenuContent content;
    auto menu = std::make_shared<CreditsMenu>(&content.Components(), nullptr);
    menu->AddLines({"$f title $a e Big", "$f body $c 2 Left", "Right", "$c 1 $a w Last"});
    ASSERT_EQ(menu->rows.size(), 3u);
    EXPECT_FLOAT_EQ(menu->rows[0].height, 30.0f);
    EXPECT_EQ(menu->rows[0].items[0]->alignment, ToNumber(Alignment::E));
    EXPECT_FLOAT_EQ(menu->rows[1].y, 30.0f);
    EXPECT_FLOAT_EQ(menu->rows[1].height, 20.0f);
    // Two columns halve the 800 wide frame, and 8 units stay free on both sides of a column: 400 -
    // 16 = 384.
    EXPECT_EQ(menu->rows[1].columns, 2);
    // Columns of 384 at 8 and 408; the right alignment is still in force.
    EXPECT_NEAR(RightEdge(*menu->rows[1].items[0]), 392.0f, 2.5f);
    EXPECT_NEAR(RightEdge(*menu->rows[1].items[1]), 792.0f, 2.5f);
    EXPECT_FLOAT_EQ(menu->rows[2].y, 50.0f);
    // Right-aligned in 8 .. 792, then left-aligned from 8.
    EXPECT_NEAR(RightEdge(*menu->rows[0].items[0]), 792.0f, 2.5f);
    EXPECT_NEAR(menu->rows[2].items[0]->bounds.x, 8.0f, 1.5f);
}

// Numbers are clamped to 1 .. 8, and this holds for digits too long for an integer, where the sign
// decides which end is taken. An argument that is not a number as a whole, such as "2x", leaves
// the count alone.
TEST(CreditsMenuTest, ColumnCountsStayBetweenOneAndEightAndIgnoreNonNumbers)
{
    struct Case
    {
        const char* argument;
        int32_t columns;
    };
    const Case cases[] = {
        {"0", 1},
        {"1", 1},
        {"-3", 1},
        {"2", 2},
        {"8", 8},
        {"x", 3},
        {"2x", 3},
        {"1000000", 8},
        {"99999999999999999999", 8},
        {"-99999999999999999999", 1},
    };
    for (const Case& c : cases) {
        test::FrontMenuContent content;
        auto menu = std::make_shared<CreditsMenu>(&content.Components(), nullptr);
        // No valid argument in the table yields 3, so a 3 afterwards proves that the directive
        // changed nothing.
        menu->columns = 3;
        menu->ParseDirective('c', c.argument);
        EXPECT_EQ(menu->columns, c.columns) << c.argument;
        // Every column keeps some width, so the text has room to wrap into.
        EXPECT_GE(menu->ItemWidth(menu->columns), 1.0f) << c.argument;
    }
    test::FrontMenuContent content;
    auto menu = std::make_shared<CreditsMenu>(&content.Components(), nullptr);
    // An eighth of 10 is 1.25, less than the 16 units of side space, so the width would turn
    // negative without the lower bound of 1. AddLines must still be able to lay out a row in such
    // a frame.
    menu->frame.width = 10.0f;
    EXPECT_FLOAT_EQ(menu->ItemWidth(8), 1.0f);
    menu->AddLines({"$f body $c 8 Narrow"});
    ASSERT_EQ(menu->rows.size(), 1u);
}

// One accepted name in a comma separated list is enough, and the comparison is case sensitive:
// "any" passes where "Any" does not.
TEST(CreditsMenuTest, PlatformFilterKeepsAnyAndDesktop)
{
    EXPECT_TRUE(CreditsMenu::MatchesPlatform("any"));
    EXPECT_TRUE(CreditsMenu::MatchesPlatform("desktop"));
    EXPECT_TRUE(CreditsMenu::MatchesPlatform("console,desktop"));
    EXPECT_FALSE(CreditsMenu::MatchesPlatform("console"));
    EXPECT_FALSE(CreditsMenu::MatchesPlatform("Any"));
    EXPECT_FALSE(CreditsMenu::MatchesPlatform(""));
}

// A font the data names but the set lacks is the data's fault: the error names the file and font.
TEST(CreditsMenuTest, UnknownFontNamesTheFile)
{
    test::FrontMenuContent content("$f missing_font Text\n");
    try {
        // The file is parsed in the constructor, so the error has to come out of this line;
        // reaching FAIL means that the unknown font was accepted.
        CreditsMenu menu(&content.Components(), nullptr);
        FAIL() << "no error";
    } catch (const AssertReleaseError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("Language/credits.en"), std::string::npos) << message;
        EXPECT_NE(message.find("missing_font"), std::string::npos) << message;
    }
}

// Scrolls at 80 units a second, ten times faster while accept is held, hides the logo, and asks to
// close once when the last row has left the top.
TEST(CreditsMenuTest, ScrollsFasterWhileAcceptIsHeldAndClosesAfterTheLastRow)
{
    test::FrontMenuContent content("$f body One\nTwo\n");
    bool logoHidden = false;
    auto menu = std::make_shared<CreditsMenu>(&content.Components(), &logoHidden);
    int closes = 0;
    menu->onCloseCallback = [&closes] { ++closes; };
    UserInput idle;
    menu->HandleInput(idle);
    menu->Update(FrameParams{kCreditsStep, kCreditsStep, false});
    EXPECT_TRUE(logoHidden);
    EXPECT_FLOAT_EQ(menu->scroll, -1180.0f + 8.0f);
    UserInput held;
    // Down is the held state. The speed follows it at every HandleInput, so the idle input further
    // on brings it back to 80 without a separate release event.
    held.GetAction("menu_accept").bits = ActionState::Down;
    menu->HandleInput(held);
    EXPECT_FLOAT_EQ(menu->speed, 800.0f);
    EXPECT_FLOAT_EQ(menu->skipTimer, 0.0f) << "fast-forward shows no prompt";
    menu->Update(FrameParams{kCreditsStep, kCreditsStep, false});
    // 8 units from the idle step plus 80 from the fast one.
    EXPECT_FLOAT_EQ(menu->scroll, -1180.0f + 88.0f);
    menu->HandleInput(idle);
    EXPECT_FLOAT_EQ(menu->speed, 80.0f);
    // The second row (20 .. 40) leaves when the scroll passes 40.
    int steps = 0;
    // The scroll goes on from -1092 in steps of 80, so 15 steps bring it to 108, the first value
    // past 40. The limit of 1000 ends the loop should the rows never leave, and the check inside
    // it catches a close that comes too early.
    while (!menu->rows.empty() && steps < 1000) {
        EXPECT_EQ(closes, 0);
        UserInput again;
        again.GetAction("menu_accept").bits = ActionState::Down;
        menu->HandleInput(again);
        menu->Update(FrameParams{kCreditsStep, kCreditsStep, false});
        ++steps;
    }
    EXPECT_GT(menu->scroll, 40.0f);
    // The rows are tested once per step, so the scroll can pass 40 by no more than one fast step.
    EXPECT_LT(menu->scroll, 40.0f + 80.0f + 0.01f);
    EXPECT_EQ(closes, 1);
    menu->Update(FrameParams{kCreditsStep, kCreditsStep, false});
    EXPECT_EQ(closes, 1);
}

TEST(CreditsMenuTest, WithoutRowsItNeverClosesByItself)
{
    test::FrontMenuContent content("");
    auto menu = std::make_shared<CreditsMenu>(&content.Components(), nullptr);
    // 20 seconds at normal speed are worth 1600 units, more than the 1180 of the frame, so the
    // time alone must not close a menu that has no last row to wait for.
    for (int i = 0; i < 200; ++i)
        menu->Update(FrameParams{kCreditsStep, kCreditsStep, false});
    EXPECT_FALSE(menu->closed);
}

// An input at normal speed shows the prompt for 3 s, during which the skip action closes; after
// that the skip action only shows the prompt again.
TEST(CreditsMenuTest, SkipNeedsThePromptShown)
{
    test::FrontMenuContent content("$f body Line\n");
    auto menu = std::make_shared<CreditsMenu>(&content.Components(), nullptr);
    EXPECT_EQ(menu->skipAction, "menu_cancel");
    UserInput first = test::FrontMenuContent::Pressing("menu_cancel");
    EXPECT_EQ(menu->Dump(), "credits prompt=hidden");
    // The press is judged by the timer as it stood before, and then starts it; in the other order
    // the first press would close the menu at once.
    menu->HandleInput(first);
    EXPECT_FLOAT_EQ(menu->skipTimer, 3.0f);
    EXPECT_FALSE(menu->closed) << "the first press only shows the prompt";
    EXPECT_EQ(menu->Dump(), "credits prompt=shown");
    for (int i = 0; i < 29; ++i)
        menu->Update(FrameParams{kCreditsStep, kCreditsStep, false});
    EXPECT_EQ(menu->Dump(), "credits prompt=shown") << "still up at 2.9 s";
    // Two steps instead of one, because subtracting 0.1 thirty times in floating point can leave a
    // tiny rest. The timer stops at exactly 0 and does not go negative.
    for (int i = 0; i < 2; ++i)
        menu->Update(FrameParams{kCreditsStep, kCreditsStep, false});
    EXPECT_FLOAT_EQ(menu->skipTimer, 0.0f);
    EXPECT_EQ(menu->Dump(), "credits prompt=hidden");
    UserInput late = test::FrontMenuContent::Pressing("menu_cancel");
    menu->HandleInput(late);
    EXPECT_FALSE(menu->closed) << "the prompt had gone";
    // The late press has started the prompt anew, so the next press, one frame later, falls within
    // its 3 seconds. By now the scroll has moved about 256 units from -1180, far from the end of
    // the row, so the close can come from the skip alone.
    menu->Update(FrameParams{kCreditsStep, kCreditsStep, false});
    UserInput skip = test::FrontMenuContent::Pressing("menu_cancel");
    menu->HandleInput(skip);
    EXPECT_TRUE(menu->closed);
}

} // namespace credits_menu_test
} // namespace qrn
