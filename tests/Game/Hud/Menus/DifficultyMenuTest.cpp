/*
 * Checks the difficulty list, the details beside it and what the menu reports to its opener. The
 * fixture fills the definition table, Open builds a menu on it and records the chosen and back
 * callbacks, and the tests then press actions and run frames. The details are refreshed by a
 * frame, so a test runs one after moving the focus and before reading them. Two indices are in
 * play: the row in the visible list and the position in the table, which drift apart once a hidden
 * difficulty stands between visible ones.
 */
#include "Game/Hud/Menus/DifficultyMenu.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Game/Hud/Menus/DifficultyBar.h"
#include "Game/Hud/Menus/DifficultyMenuSub.h"
#include "Game/Hud/Menus/ProfileScrollArea.h"
#include "Game/Hud/Menus/ProfileSlot.h"

#include "tests/Game/Hud/Menus/FrontMenusFixture.h"

namespace qrn {
namespace difficulty_menu_test {

// Easy, Regular, Hard and a hidden one last, as the game ships them.
class DifficultyMenuTest : public test::FrontMenusFixture
{
protected:
    // The order of definition is the table position, which picks the levels of the bars: Easy 0,
    // Regular 1, Hard 2, Secret 3. The factors set here return in the expected texts, for example
    // 0.5 as "Penalty (50%)" and 1.25 as "XP 25%".
    DifficultyMenuTest()
    {
        test::DefineDifficulty("Easy", "easy");
        DifficultyDefinition& regular = test::DefineDifficulty("Regular", "regular");
        regular.MissionFailMoneyFactor = 0.9f;
        DifficultyDefinition& hard = test::DefineDifficulty("Hard", "hard");
        hard.ExperienceMultiplier = 1.25f;
        hard.MoneyMultiplier = 0.9f;
        hard.MissionFailMoneyFactor = 0.5f;
        test::DefineDifficulty("Secret", "secret", true);
    }

    // The callbacks are set after construction and capture the fixture, which outlives the menus
    // as they are locals of the tests. chosen_ and backs_ add up over all menus opened in one
    // test.
    std::shared_ptr<DifficultyMenu> Open(const std::string& current, bool canGoBack = true)
    {
        auto menu = std::make_shared<DifficultyMenu>(&content_.components, canGoBack, 0, current);
        menu->chosen = [this](const std::string& name) { chosen_.push_back(name); };
        menu->back = [this] { ++backs_; };
        return menu;
    }
    // Reads the labels the slots really show, so that the list on screen is checked apart from the
    // menu's own names.
    static std::vector<std::string> Headers(const DifficultyMenu& menu)
    {
        std::vector<std::string> headers;
        for (const std::shared_ptr<MenuItem>& slot : menu.list->children)
            headers.push_back(TextOf(slot->FindChild("label_header")));
        return headers;
    }
    static int32_t Focused(const DifficultyMenu& menu) { return menu.list->GetNavigator().GetFocusedIndex(); }
    // The level of a bar is the frame its sprite shows, in the order penalty, numbers, damage,
    // health.
    static std::array<uint32_t, 4> BarFrames(const DifficultyMenu& menu)
    {
        std::array<uint32_t, 4> frames{};
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] = menu.details->bars[i]->sprite.sprite->frame;
        return frames;
    }

    std::vector<std::string> chosen_;
    int backs_ = 0;
};

TEST_F(DifficultyMenuTest, ListsTheVisibleDifficultiesAndFocusesTheCurrentOne)
{
    // A name that is unknown or belongs to a hidden difficulty has no row to focus, so the first
    // row is taken.
    const struct
    {
        const char* current;
        int32_t focused;
    } cases[] = {{"Regular", 1}, {"Hard", 2}, {"Easy", 0}, {"Unknown", 0}, {"Secret", 0}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        const std::shared_ptr<DifficultyMenu> menu = Open(c.current);
        EXPECT_EQ(Headers(*menu), (std::vector<std::string>{"Easy", "Regular", "Hard"}));
        EXPECT_EQ(menu->names, (std::vector<std::string>{"Easy", "Regular", "Hard"}));
        EXPECT_EQ(Focused(*menu), c.focused);
        // The details follow the focus from the first frame.
        Frames(*menu, 1);
        EXPECT_EQ(TextOf(menu->details->descriptionHeader), menu->names[static_cast<size_t>(c.focused)]);
    }
}

TEST_F(DifficultyMenuTest, SlotsStandOneBelowTheOtherCentredInTheList)
{
    const std::shared_ptr<DifficultyMenu> menu = Open("Regular");
    const fpRect& list = menu->list->screenRect;
    ASSERT_EQ(menu->list->children.size(), 3u);
    for (size_t row = 0; row < 3; ++row) {
        const fpRect& slot = menu->list->children[row]->screenRect;
        EXPECT_FLOAT_EQ(slot.x - list.x, 50.0f);
        // Rows are 90 apart, so they stand at 45, 135 and 225 below kListTop. The content offset
        // is taken out first, which keeps the expected values independent of how far the list has
        // scrolled.
        EXPECT_FLOAT_EQ(slot.y - list.y - menu->list->contentOffset.y,
                        static_cast<float>(row) * 90.0f + 45.0f + DifficultyMenu::kListTop);
    }
}

TEST_F(DifficultyMenuTest, DetailsShowTheLevelsPenaltyAndBonusOfTheFocusedDifficulty)
{
    const std::shared_ptr<DifficultyMenu> menu = Open("Hard");
    Frames(*menu, 1);
    const DifficultyMenuSub& details = *menu->details;
    EXPECT_EQ(TextOf(details.header), "Difficulty");
    EXPECT_EQ(BarFrames(*menu), (std::array<uint32_t, 4>{3, 3, 3, 2}));
    EXPECT_EQ(TextOf(details.bars[0]->description), "Penalty (50%)");
    EXPECT_EQ(TextOf(details.bars[1]->description), "Numbers");
    EXPECT_EQ(TextOf(details.bars[2]->description), "Damage");
    // The health bar's layout has no text label: it still shows its level.
    EXPECT_EQ(details.bars[3]->description, nullptr);
    EXPECT_EQ(TextOf(details.bonus), "XP 25%, money -9%");

    // Moves from row 2 to row 1. Regular leaves both multipliers at their defaults, which must
    // read as a bonus of 0%.
    EXPECT_TRUE(Press(*menu, "menu_up"));
    Frames(*menu, 1);
    EXPECT_EQ(TextOf(details.descriptionHeader), "Regular");
    EXPECT_EQ(TextOf(details.description), "The reach as it is.");
    EXPECT_EQ(BarFrames(*menu), (std::array<uint32_t, 4>{1, 2, 2, 2}));
    EXPECT_EQ(TextOf(details.bars[0]->description), "Penalty (10%)");
    EXPECT_EQ(TextOf(details.bonus), "XP 0%, money 0%");
}

TEST_F(DifficultyMenuTest, LevelRowsPenaltiesAndBonusesByValue)
{
    const struct
    {
        // Signed, so that a position of -1 can be asked for; it gets the first row of levels, and
        // positions past 4 get the last.
        std::ptrdiff_t position;
        std::array<int32_t, 4> levels;
    } rows[] = {{0, {0, 1, 1, 1}}, {1, {1, 2, 2, 2}}, {2, {3, 3, 3, 2}}, {3, {3, 3, 4, 3}},
                {4, {3, 4, 5, 4}}, {5, {3, 4, 5, 4}}, {40, {3, 4, 5, 4}}, {-1, {0, 1, 1, 1}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.position);
        EXPECT_EQ(DifficultyBarLevels(row.position), row.levels);
    }
    // The suffix is the share that is lost, not the factor itself: 0.25 kept means 75% lost.
    const struct
    {
        float factor;
        const char* suffix;
    } penalties[] = {{0.5f, " (50%)"}, {1.0f, " (0%)"}, {0.9f, " (10%)"}, {0.0f, " (100%)"}, {0.25f, " (75%)"}};
    for (const auto& p : penalties)
        EXPECT_EQ(MissionPenaltySuffix(p.factor), p.suffix) << p.factor;
    // These values are what adding a half and then cutting toward zero gives: 0.9 makes -10 + 0.5
    // = -9.5 and so -9, and 1.006 makes 0.6 + 0.5 = 1.1 and so 1. Rounding to the nearest number
    // would change the texts of the negative bonuses.
    const struct
    {
        float multiplier;
        int32_t percent;
    } bonuses[] = {{1.25f, 25}, {0.9f, -9}, {1.0f, 0}, {2.0f, 100}, {0.5f, -49}, {1.006f, 1}};
    for (const auto& b : bonuses)
        EXPECT_EQ(BonusPercent(b.multiplier), b.percent) << b.multiplier;
}

TEST_F(DifficultyMenuTest, AcceptConfirmsTheFocusedDifficultyAndAPressOnAnotherSlotOnlyFocusesIt)
{
    const std::shared_ptr<DifficultyMenu> menu = Open("Regular");
    Frames(*menu, 1);
    // A press on the slot below moves the focus there and reports nothing.
    auto& below = dynamic_cast<ProfileSlot&>(*menu->list->children[2]);
    // Called on its own, Activate leaves the focus on Regular and reports nothing. The test then
    // moves the focus by hand, and the same call on the now focused slot confirms it.
    below.Activate();
    EXPECT_TRUE(chosen_.empty());
    EXPECT_EQ(menu->FocusedName(), "Regular");
    menu->list->FocusIndex(2);
    below.Activate();
    EXPECT_EQ(chosen_, std::vector<std::string>{"Hard"});

    EXPECT_TRUE(Press(*menu, "menu_up"));
    EXPECT_TRUE(Press(*menu, "menu_accept"));
    // The accept goes through the menu's input and the choice is read after some frames, so it
    // must be reported exactly once over all of them.
    Frames(*menu);
    EXPECT_EQ(chosen_, (std::vector<std::string>{"Hard", "Regular"}));
    // The menu never closes itself.
    EXPECT_FALSE(menu->closed);
}

TEST_F(DifficultyMenuTest, WithoutAFocusedRowConfirmingAndTheDetailsDoNothing)
{
    const std::shared_ptr<DifficultyMenu> menu = Open("Hard");
    Frames(*menu, 1);
    menu->list->GetNavigator().ClearFocus();
    // The focus navigator would bring it back; the menu must cope with the frame before.
    menu->Confirm();
    EXPECT_TRUE(chosen_.empty());
    // 7 is no row of this list, so the next frame finds its remembered index out of date and
    // cannot skip the refresh as unchanged. Whether or not the focus is back by then, the details
    // must still show Hard.
    menu->lastShownIndex = 7;
    Frames(*menu, 1);
    EXPECT_EQ(TextOf(menu->details->descriptionHeader), "Hard");
}

TEST_F(DifficultyMenuTest, AHiddenDifficultyOutOfPlaceIsNeverPickedAndASixthShowsTheLastRow)
{
    // The fixture's constructor has already filled the table, so it is emptied before the new
    // order is defined. Secret at position 1 pushes the visible ones after it down by one: Regular
    // is row 1 but position 2.
    TableOf<DifficultyDefinition>().Clear();
    test::DefineDifficulty("Easy", "easy");
    test::DefineDifficulty("Secret", "secret", true);
    test::DefineDifficulty("Regular", "regular");
    test::DefineDifficulty("Hard", "hard");
    test::DefineDifficulty("Brutal", "brutal");
    test::DefineDifficulty("Brutal2", "brutal");
    test::DefineDifficulty("Brutal3", "brutal");
    const std::shared_ptr<DifficultyMenu> menu = Open("Regular");
    EXPECT_EQ(menu->names, (std::vector<std::string>{"Easy", "Regular", "Hard", "Brutal", "Brutal2", "Brutal3"}));
    ASSERT_EQ(Focused(*menu), 1);
    menu->Confirm();
    EXPECT_EQ(chosen_, std::vector<std::string>{"Regular"});
    // Regular sits at table position 2: its levels are that row's, not its list row's.
    Frames(*menu, 1);
    EXPECT_EQ(BarFrames(*menu), (std::array<uint32_t, 4>{3, 3, 3, 2}));
    // Row 5 is position 6, past the last row of levels, so the last one is used. The header reads
    // "Brutal" because three definitions share that text, while Confirm reports the unique name
    // Brutal3.
    menu->list->FocusIndex(5);
    Frames(*menu, 1);
    EXPECT_EQ(TextOf(menu->details->descriptionHeader), "Brutal");
    EXPECT_EQ(BarFrames(*menu), (std::array<uint32_t, 4>{3, 4, 5, 4}));
    menu->Confirm();
    EXPECT_EQ(chosen_, (std::vector<std::string>{"Regular", "Brutal3"}));
}

TEST_F(DifficultyMenuTest, CancelGoesBackOnlyWhenTheOpenerAllowsIt)
{
    for (const bool canGoBack : {true, false}) {
        SCOPED_TRACE(canGoBack);
        // Both passes share one fixture, so the sounds and the count of the first must be cleared
        // before the second. chosen_ needs no reset, as cancel must not choose anything.
        sound_.calls.clear();
        backs_ = 0;
        const std::shared_ptr<DifficultyMenu> menu = Open("Regular", canGoBack);
        ASSERT_NE(menu->FindChild("indicatorbar_bot"), nullptr);
        const auto& bar = dynamic_cast<IndicatorBar&>(*menu->FindChild("indicatorbar_bot"));
        std::vector<std::string> actions;
        for (const IndicatorBarEntry& entry : bar.entries)
            actions.push_back(entry.actionName);
        // The result of Press is not compared; the callback count and the cues tell the two cases
        // apart. Where going back is not allowed, the press must stay silent too.
        Press(*menu, "menu_cancel");
        if (canGoBack) {
            EXPECT_EQ(actions, (std::vector<std::string>{"menu_cancel", "menu_accept"}));
            EXPECT_EQ(backs_, 1);
            EXPECT_EQ(CuesPlayed(), std::vector<std::string>{"menu_cancel"});
        } else {
            EXPECT_EQ(actions, std::vector<std::string>{"menu_accept"});
            EXPECT_EQ(backs_, 0);
            EXPECT_TRUE(CuesPlayed().empty());
        }
        // The accept entry comes last in both cases, so back() finds it with or without the cancel
        // entry before it.
        EXPECT_STREQ(bar.entries.back().textKey, "menu_difficulty_select");
        EXPECT_TRUE(chosen_.empty());
    }
}

} // namespace difficulty_menu_test
} // namespace qrn
