// The mission summary over test layouts: the rows, the territory, the gain and the prompt on their
// schedule; skipping; the total's stars; the change labels; closing through the prompt.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Hud/Menus/AfterMissionDump.h"
#include "Game/Hud/Menus/ContinuePrompt.h"
#include "Game/Hud/Menus/MissionInfoIcon.h"
#include "Game/Hud/Menus/MissionSummaryMenu.h"
#include "Game/Hud/Menus/MissionSummaryMenuSub.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/World.h"

#include "tests/Game/DefineSupport.h"
#include "tests/Game/Hud/Menus/AfterMissionLayouts.h"
#include "tests/Support/DesignView.h"
#include "tests/Support/PromptContent.h"

namespace qrn::test {
namespace mission_summary_test {

// A power of two, so that the step timer counts exactly.
constexpr float kStep = 1.0f / 64.0f;
// The tests count this name in the session's sound requests through Sounds(); a skip is heard as
// one request of the same name.
constexpr const char* kShowSound = "mission_summary_show";

// Opens one menu at a time over hand-made values and drives it with fixed steps. The session, the
// components, the clock and the press helper come from AfterMissionServices, so they live on when
// a test opens a second menu.
class MissionSummaryMenuTest : public ::testing::Test, protected AfterMissionServices
{
protected:
    MissionSummaryMenuTest()
    {
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
    }

    // Two of three objective stars, one of one chest, one casualty, three stars at most.
    MissionSummaryView Values()
    {
        // The difficulty, the stars and the casualties are set on each call, but record_.Completed
        // is not; a test that needs it sets it itself.
        MissionSummaryView view;
        // The view holds a pointer to the fixture's record_, not a copy of it. Whatever a test
        // writes to record_ after opening is what a later read through the view finds, which the
        // territory test relies on.
        view.record = &record_;
        view.previousReputation = 0;
        view.earnedReputation = 2;
        view.possibleReputation = 3;
        view.masterLootCount = 1;
        view.collected = 1;
        view.fallenCrew = 1;
        record_.ReputationAvailable = 3;
        record_.ReputationEarned = 2;
        return view;
    }

    // Replaces the menu of an earlier call, so a reference returned before must not be used after
    // the next Open().
    MissionSummaryMenu& Open(const MissionSummaryView& view)
    {
        menu_ = std::make_shared<MissionSummaryMenu>(&components_, view);
        // The count runs on over all menus of a test: closing a second one brings it to 2.
        menu_->onCloseCallback = [this] { ++closes_; };
        return *menu_;
    }

    void Frame()
    {
        // The clock moves before the update, so the menu sees the time at the end of its step.
        // Open() does not set it back; time limits in tests with several menus count from the
        // start of the test.
        time_ += kStep;
        menu_->Update(FrameParams{kStep, time_, false});
    }

    void Press(const char* action) { PressOn(*menu_, action); }

    std::vector<std::string> Labels(const std::vector<std::shared_ptr<MissionInfoIcon>>& icons) const
    {
        // Keeps the order of the icons, which is the highest star first in the rows.
        std::vector<std::string> labels;
        for (const std::shared_ptr<MissionInfoIcon>& icon : icons)
            labels.push_back(icon->GetLabel());
        return labels;
    }

    // Looks at the item's own flag only, not at its parents'; a missing item counts as not shown.
    bool Shown(const MenuItem* item) const { return item != nullptr && !item->hidden; }
    bool ContinueShown() const
    {
        // The bar belongs to the lower part of the menu and may be missing, which counts as no
        // prompt.
        const IndicatorBar* bar = menu_->sub->bar;
        return bar != nullptr && !bar->entries[kContinuePromptEntry].hidden;
    }

    // Declared before menu_, so it is destroyed after it and the view's pointer stays valid for
    // the menu's whole life.
    EncounterProgress record_;
    std::shared_ptr<MissionSummaryMenu> menu_;
    int closes_ = 0;
};

TEST_F(MissionSummaryMenuTest, RowsTerritoryGainAndPromptFollowEachOtherEveryStep)
{
    MissionSummaryMenu& menu = Open(Values());
    using Row = MissionSummaryMenu::Row;
    // One thing to wait for: the time it is due, the test for it, and the time of the first update
    // that showed it.
    struct Event
    {
        const char* name;
        double expected;
        std::function<bool()> happened;
        // Negative means not seen yet. An event that never comes keeps -1 and fails the lower
        // bound below.
        double at = -1.0;
    };
    // Everything is 0.4 s after the one before, except the gain, which comes 0.8 s after the
    // territory. With an old best of 0 and a new one of 2, stars 0 and 1 light up, so the second
    // star leaving its frozen label shows the gain.
    std::vector<Event> events = {
        {"objectives", 0.4, [&] { return Shown(menu.rows[Row::Objectives].label); }},
        {"master loot", 0.8, [&] { return Shown(menu.rows[Row::MasterLoot].label); }},
        {"casualties", 1.2, [&] { return Shown(menu.rows[Row::Casualties].label); }},
        {"total", 1.6, [&] { return Shown(menu.rows[Row::Total].label) && Shown(menu.totalLine); }},
        {"territory", 2.0, [&] { return Shown(menu.sub->missionLabel) && Shown(menu.sub->territoryDigit); }},
        {"gain", 2.8, [&] { return menu.sub->stars[1]->GetLabel() != MissionInfoIcon::kFrozen; }},
        {"prompt", 3.2, [&] { return ContinueShown(); }},
    };
    // Runs past the latest time allowed for the prompt, 3.2 + 8/64 = 3.325 s, so a late event is
    // measured and not just missed.
    while (time_ < 3.6) {
        Frame();
        for (Event& event : events)
            if (event.at < 0.0 && event.happened())
                event.at = time_;
    }
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(events[i].name);
        // Each step runs in the update after its wait, so every step may come one update later.
        EXPECT_GE(events[i].at, events[i].expected);
        // The allowance grows with the index: the first event may come 2 steps late, at 0.43125 s
        // at most, the last one 8 steps late.
        EXPECT_LE(events[i].at, events[i].expected + static_cast<double>(i + 2) * kStep);
    }
    // Each row, the territory and the gain make their sound; the prompt none.
    EXPECT_EQ(Sounds(kShowSound), 6);
    // Once the prompt is up the menu has nothing left to reveal and rests until it is closed.
    EXPECT_EQ(menu.step, MissionSummaryMenu::Step::Waiting);
}

// The UI dump's lines of the summary: a line per row whose panel shows with its icons' labels, the
// lower part's tree, its stars once they show and its prompts once shown.
TEST_F(MissionSummaryMenuTest, TheDumpFollowsTheRowsTheStarsAndThePrompt)
{
    MissionSummaryMenu& menu = Open(Values());
    // Dumps the menu afresh on each call, so the same prefix can be asked for again after more
    // frames. "summary" matches the row and star lines but not the prompt lines, which begin with
    // "mission_".
    const auto lines = [&menu](const char* prefix) {
        std::vector<std::string> kept;
        for (const std::string& line : DumpAfterMissionScreen(menu, "mission_summary"))
            if (line.starts_with(prefix))
                kept.push_back(line);
        return kept;
    };
    // Before the first update no row and no prompt is listed, while the lower part's tree is there
    // already.
    EXPECT_TRUE(lines("summary").empty());
    EXPECT_TRUE(lines("mission_summaryprompt").empty());
    EXPECT_FALSE(lines("ui mission_summary_sub MissionSummaryMenuSub ").empty());
    // Stops between the objectives at 0.4 s and the master loot at 0.8 s, so exactly one row line
    // is due.
    while (time_ < 0.5)
        Frame();
    const std::vector<std::string> first = lines("summary");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0].starts_with("summaryrow objectives ")) << first[0];
    while (time_ < 3.6)
        Frame();
    // The icons of a row list from the highest index down: of three objective stars the lower two
    // were earned; the chest was found; the casualty's star is lost; one of three stars in total.
    const auto labels = [this](const std::vector<std::shared_ptr<MissionInfoIcon>>& icons) {
        // Joins the labels with commas in icon order, the form the dump is expected to use.
        std::string text;
        for (const std::string& label : Labels(icons))
            text += (text.empty() ? "" : ",") + label;
        return text;
    };
    using Row = MissionSummaryMenu::Row;
    // The expected labels are read from the menu itself, so this checks which lines there are,
    // their order and their format. The check after it pins one actual value: the first objective
    // icon is the unearned third star.
    EXPECT_EQ(lines("summary"), (std::vector<std::string>{
                                    "summaryrow objectives " + labels(menu.rows[Row::Objectives].icons),
                                    "summaryrow master_loot " + labels(menu.rows[Row::MasterLoot].icons),
                                    "summaryrow casualties " + labels(menu.rows[Row::Casualties].icons),
                                    "summaryrow total " + labels(menu.rows[Row::Total].icons),
                                    "summarystars " + labels(menu.sub->stars),
                                }));
    EXPECT_EQ(labels(menu.rows[Row::Objectives].icons).find(MissionInfoIcon::kFrozen), 0u);
    // The back entry stays hidden; the prompt is the continue entry.
    EXPECT_EQ(lines("mission_summaryprompt"), (std::vector<std::string>{"mission_summaryprompt menu_accept Continue"}));
}

// A skip does not show everything at once. Each update takes one step without its wait: four rows,
// then the territory, then the gain, and the prompt in the seventh update.
TEST_F(MissionSummaryMenuTest, SkippingRevealsARowPerUpdateWithoutTheirSounds)
{
    using Row = MissionSummaryMenu::Row;
    for (const char* action : {"menu_accept", "menu_cancel", "skip"}) {
        SCOPED_TRACE(action);
        // The session is shared by the three turns, so the sounds of the turn before have to go or
        // the counts below would add up.
        session_.soundRequests.clear();
        MissionSummaryMenu& menu = Open(Values());
        Frame();
        Press(action);
        EXPECT_TRUE(menu.skipping);
        // This one request comes from the press; the rows revealed below must not add to it.
        EXPECT_EQ(Sounds(kShowSound), 1);
        for (size_t row = 0; row < Row::RowCount; ++row) {
            Frame();
            // Checks all the rows after each update: those up to the current one show and the
            // later ones are still hidden. After the second update, for example, only rows 0 and 1
            // show.
            for (size_t other = 0; other < Row::RowCount; ++other)
                EXPECT_EQ(Shown(menu.rows[other].label), other <= row) << row << " " << other;
        }
        Frame();
        EXPECT_TRUE(Shown(menu.sub->territoryLabel));
        Frame();
        // The sixth update has dealt with the gain and only moves on to the prompt step; the entry
        // itself shows in the update after it.
        EXPECT_EQ(menu.step, MissionSummaryMenu::Step::Prompt);
        Frame();
        EXPECT_TRUE(ContinueShown());
        // Only the skip itself was heard.
        EXPECT_EQ(Sounds(kShowSound), 1);
        // A second press while skipping plays nothing more.
        Press(action);
        EXPECT_EQ(Sounds(kShowSound), 1);
    }
}

TEST_F(MissionSummaryMenuTest, EachRowLightsItsEarnedStarsAndTheTotalNoneBelowZero)
{
    struct Case
    {
        const char* name;
        int32_t earned;
        int32_t collected;
        int32_t fallen;
        std::vector<std::string> total;
    };
    const std::string frozen = MissionInfoIcon::kFrozen;
    const std::string intro = MissionInfoIcon::kIntro;
    // The lit total is earned plus collected less fallen, not below zero: 1 + 0 - 3 gives none, 2
    // + 0 - 2 none, 2 + 1 - 1 two and 2 + 1 - 0 three.
    const std::vector<Case> cases = {
        {"casualties above the stars", 1, 0, 3, {frozen, frozen, frozen}},
        {"as many casualties as stars", 2, 0, 2, {frozen, frozen, frozen}},
        {"two stars less one casualty", 2, 1, 1, {frozen, intro, intro}},
        {"every star", 2, 1, 0, {intro, intro, intro}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissionSummaryView view = Values();
        view.earnedReputation = c.earned;
        view.collected = c.collected;
        view.fallenCrew = c.fallen;
        MissionSummaryMenu& menu = Open(view);
        EXPECT_EQ(Labels(menu.rows[MissionSummaryMenu::Total].icons), c.total);
        // The highest index first: the lit stars are the last ones of the row.
        std::vector<std::string> objectives(3, frozen);
        // Fills from the back, as index 0 is the highest star: two earned stars light indices 2
        // and 1 and leave 0 frozen.
        for (int32_t i = 0; i < c.earned; ++i)
            objectives[static_cast<size_t>(2 - i)] = intro;
        EXPECT_EQ(Labels(menu.rows[MissionSummaryMenu::Objectives].icons), objectives);
        // The row has one icon per casualty, each with the outro label, and no icons at all when
        // nobody fell.
        EXPECT_EQ(Labels(menu.rows[MissionSummaryMenu::Casualties].icons),
                  std::vector<std::string>(static_cast<size_t>(c.fallen), MissionInfoIcon::kOutro));
        // With a single chest in the mission there is a single icon, lit or frozen by whether it
        // was collected.
        EXPECT_EQ(Labels(menu.rows[MissionSummaryMenu::MasterLoot].icons),
                  std::vector<std::string>{c.collected > 0 ? intro : frozen});
    }
}

TEST_F(MissionSummaryMenuTest, ARowWithoutStarsIsDimmedAndStillTakesItsTurn)
{
    MissionSummaryView view = Values();
    // Without casualties this row gets no icons, which is what makes it an empty one.
    view.fallenCrew = 0;
    MissionSummaryMenu& menu = Open(view);
    const MenuItem* casualties = menu.rows[MissionSummaryMenu::Casualties].label;
    ASSERT_NE(casualties, nullptr);
    // The dimming is set on opening, before the row is revealed.
    EXPECT_FLOAT_EQ(casualties->sprite.sprite->color.a, MissionSummaryMenu::kEmptyRowAlpha);
    EXPECT_FLOAT_EQ(menu.rows[MissionSummaryMenu::Objectives].label->sprite.sprite->color.a, 1.0f);
    // The stars lie as far apart as the star's "bounds" child is wide, right-aligned in the panel.
    EXPECT_FLOAT_EQ(menu.iconSpacing.x, kStarSpacing);
    Press("skip");
    // Three updates reveal the objectives, the master loot and the casualties. If the empty row
    // were passed over, the total would show here already.
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_TRUE(Shown(casualties));
    EXPECT_FALSE(Shown(menu.rows[MissionSummaryMenu::Total].label));
    Frame();
    const MenuItem* panel = menu.rows[MissionSummaryMenu::Objectives].panel;
    const fpRect& area = panel->screenRect;
    const std::vector<std::shared_ptr<MissionInfoIcon>>& icons = menu.rows[MissionSummaryMenu::Objectives].icons;
    // Icon 0 stands at the panel's right edge and each further one a spacing to its left. As the
    // lit stars are the last indices, they end up on the left of the row.
    for (size_t k = 0; k < icons.size(); ++k) {
        const Sprite* star = icons[k]->GetSprite();
        EXPECT_FLOAT_EQ(star->position.x, area.x + area.width - static_cast<float>(k) * kStarSpacing) << k;
        EXPECT_FLOAT_EQ(star->position.y, area.y + area.height * 0.5f) << k;
    }
}

TEST_F(MissionSummaryMenuTest, TheTerritoryShowsTheGainOrThatThereWasNone)
{
    struct Case
    {
        const char* name;
        int32_t oldBest;
        int32_t newBest;
        bool completed;
        std::string digit;
        bool yes;
        bool no;
        std::vector<std::string> stars;
    };
    const std::string frozen = MissionInfoIcon::kFrozen;
    const std::string lit = MissionInfoIcon::kIntro;
    // The digit is the territory's 5 plus the gain, so going from 1 to 3 shows 7. The yes and no
    // labels appear only when the mission had been completed before; a first completion shows
    // neither. The stars follow the new best.
    const std::vector<Case> cases = {
        {"no improvement on a completed mission", 2, 2, true, "5", false, true, {lit, lit, frozen}},
        {"no improvement on a first completion", 2, 2, false, "5", false, false, {lit, lit, frozen}},
        {"two more stars on a completed mission", 1, 3, true, "7", true, false, {lit, lit, lit}},
        {"two more stars on a first completion", 1, 3, false, "7", false, false, {lit, lit, lit}},
    };
    // The territory's count from before this mission; the menu adds the gain to it for display.
    session_.territoryReputation = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissionSummaryView view = Values();
        view.previousReputation = c.oldBest;
        // Set in every turn because record_ is shared and Values() leaves this field as the last
        // case had it.
        record_.Completed = c.completed;
        MissionSummaryMenu& menu = Open(view);
        // The battle stores the new best right after opening the summary.
        record_.ReputationEarned = c.newBest;
        ASSERT_NE(menu.sub->territoryDigit, nullptr);
        // Whatever the case, the digit starts at the old count; the gain is added only when its
        // step runs.
        EXPECT_EQ(menu.sub->territoryDigit->BuildText(), "5");
        Press("skip");
        // Six updates: four rows, the territory and the gain.
        for (int i = 0; i < 6; ++i)
            Frame();
        ASSERT_GE(menu.step, MissionSummaryMenu::Step::Prompt);
        EXPECT_EQ(menu.sub->territoryDigit->BuildText(), c.digit);
        EXPECT_EQ(Shown(menu.sub->changeYes), c.yes);
        EXPECT_EQ(Shown(menu.sub->changeNo), c.no);
        if (c.yes) {
            // The gain is the new best less the old one, 3 - 1.
            EXPECT_EQ(menu.sub->changeYes->BuildText(), "New best: +2");
        }
        EXPECT_EQ(Labels(menu.sub->stars), c.stars);
    }
}

TEST_F(MissionSummaryMenuTest, AcceptSkipsUntilThePromptShowsThenCloses)
{
    MissionSummaryMenu& menu = Open(Values());
    Frame();
    Press("menu_accept");
    Frame();
    EXPECT_FALSE(menu.closed);
    // The limit ends the loop if the prompt never comes. It also lies well before 3.2 s, when the
    // prompt would show without a skip, so it proves that the press sped things up.
    while (!ContinueShown() && time_ < 2.0)
        Frame();
    ASSERT_TRUE(ContinueShown());
    // The bar makes the prompt's button in its next update.
    Frame();
    EXPECT_EQ(closes_, 0);
    Press("menu_accept");
    // Accepting closes only the lower part at once; the menu itself follows in its next update and
    // then calls back once.
    EXPECT_TRUE(menu.sub->closed);
    Frame();
    EXPECT_TRUE(menu.closed);
    EXPECT_EQ(closes_, 1);

    // Back closes it as well once the prompt is up, but not before.
    MissionSummaryMenu& second = Open(Values());
    // The first press of back only skips, as accept did above.
    Press("menu_cancel");
    Frame();
    EXPECT_FALSE(second.closed);
    // The clock runs on from the first menu, so the 4 s count from the start of the test.
    while (second.step != MissionSummaryMenu::Step::Waiting && time_ < 4.0)
        Frame();
    Press("menu_cancel");
    // Unlike accept, back closes the menu within the press, with no update in between.
    EXPECT_TRUE(second.closed);
    EXPECT_EQ(closes_, 2);
}

} // namespace mission_summary_test
} // namespace qrn::test
