/*
 * Opens the pause menu through the user interface and checks what it shows and what its buttons
 * set off. Tests put the session and the World into a state, open the menu, activate a button or
 * send an action, and run frames before looking at the menu slot again. The fixture's helpers
 * fetch the open menu, its column of keys and the question it raised. Opening is a toggle, so a
 * loop that reopens the menu must first have closed it and run a frame. The split of the time
 * since the save is tested apart, without any interface.
 */
#include "Game/Hud/Menus/PauseMenu.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/FrameworkConstants.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Battle/GameEvents.h"
#include "Game/Battle/Sequence.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/Menus/MissionHeader.h"
#include "Game/Hud/Menus/MissionObjectivesScreen.h"

#include "tests/Game/Hud/UserInterfaceFixture.h"

namespace qrn {
namespace pause_menu_test {

using Kind = BattleMenuKind;

// The key a column button shows, before or after its first update.
std::string ButtonKey(const CompoundButton& button)
{
    // The key starts on the button and moves to the inner label with an update, so the label wins
    // once it has a key. A missing label or one with an empty key falls back to the button.
    const std::shared_ptr<Label> inner = button.innerLabel.lock();
    return inner != nullptr && !inner->textKey.empty() ? inner->textKey : button.textKey;
}

class PauseMenuTest : public ::testing::Test, public test::UserInterfaceHarness
{
protected:
    // Giving up a mission costs a quarter of the money at this difficulty.
    PauseMenuTest()
    {
        // The definition table is shared by type, not owned by the fixture. It is cleared here so
        // that "Regular" is the one entry, and again in the destructor so that the entry does not
        // outlive the test.
        TableOf<DifficultyDefinition>().Clear();
        test::Define<DifficultyDefinition>("Regular").MissionFailMoneyFactor = 0.75f;
        session_.persistent->Summary.DifficultyName = "Regular";
    }
    ~PauseMenuTest() override { TableOf<DifficultyDefinition>().Clear(); }

    // An encounter of that type, in the battle phase, as the World's current one.
    EncounterDefinition& Encounter(MissionType type)
    {
        // The World holds the encounter, so the returned reference is good until world_.encounter
        // is replaced. Callers may still change its flags before they open the menu.
        auto encounter = std::make_shared<EncounterDefinition>();
        encounter->MissionType = type;
        encounter->LocalizedNameId = mapped_const_string_ref::Intern("encounter_drill_name");
        world_.encounter = encounter;
        world_.encounterPhase = EncounterState::Battle;
        return *encounter;
    }
    // The menu must be closed beforehand, since the toggle would otherwise close it. The reference
    // belongs to the screen in the pause slot and must not be used once the menu has closed and
    // been released.
    PauseMenu& Open()
    {
        Ui().TogglePauseMenu();
        BattleMenuStub* host = Slot(Kind::Pause);
        EXPECT_NE(host, nullptr);
        auto* pause = dynamic_cast<PauseMenu*>(host->screen.get());
        EXPECT_NE(pause, nullptr);
        return *pause;
    }
    std::vector<std::string> Column(const PauseMenu& pause) const
    {
        std::vector<std::string> keys;
        for (const std::shared_ptr<CompoundButton>& button : pause.buttons)
            keys.push_back(ButtonKey(*button));
        return keys;
    }
    // The question the popup menu holds after a frame.
    std::shared_ptr<BasicPopup> Question()
    {
        // The frame runs before the queue is read. The result is the oldest popup, or null if that
        // one is not a BasicPopup, which is why callers assert on it before use.
        Frame();
        EXPECT_FALSE(Ui().GetPopups().IsEmpty());
        return std::dynamic_pointer_cast<BasicPopup>(Ui().GetPopups().GetOldest());
    }

    GameEvents events_;
};

// The demo column drops the loadout and exit buttons and gains the help button; options and abort
// are in both. The order of the keys counts too, as whole vectors are compared.
TEST_F(PauseMenuTest, TheColumnFollowsTheDemoFlagAndItsButtonsOpenTheirMenus)
{
    struct Case
    {
        bool demo;
        std::vector<std::string> column;
    };
    for (const Case& c : {Case{false, {"menu_loadout", "menu_options", "menu_abort", "menu_exit"}},
                          Case{true, {"menu_options", "menu_demo_help", "menu_abort"}}}) {
        SCOPED_TRACE(c.demo ? "demo" : "full game");
        session_.demo = c.demo;
        PauseMenu& pause = Open();
        EXPECT_EQ(Column(pause), c.column);
        Frame();
        // The keys stay readable once the buttons moved them onto their labels.
        EXPECT_EQ(Column(pause), c.column);
        Ui().TogglePauseMenu();
        Frame();
        ASSERT_EQ(Slot(Kind::Pause), nullptr);
    }
    // The loop above ended with the demo on, whose column has no "menu_loadout" for FindButton to
    // find.
    session_.demo = false;
    struct Opens
    {
        const char* key;
        Kind kind;
    };
    for (const Opens& o : {Opens{"menu_loadout", Kind::Items}, Opens{"menu_options", Kind::Options}}) {
        SCOPED_TRACE(o.key);
        PauseMenu& pause = Open();
        CompoundButton* button = pause.FindButton(o.key);
        ASSERT_NE(button, nullptr);
        button->Activate();
        ASSERT_NE(Slot(o.kind), nullptr);
        // The pause menu stays under the opened one.
        EXPECT_NE(Slot(Kind::Pause), nullptr);
        // Cancel must close the opened menu alone. If it closed the pause menu as well, the toggle
        // below would open that again and the last assertion of the round would fail.
        ASSERT_TRUE(Press("menu_cancel"));
        Frame();
        EXPECT_EQ(Slot(o.kind), nullptr);
        Ui().TogglePauseMenu();
        Frame();
        ASSERT_EQ(Slot(Kind::Pause), nullptr);
    }
}

TEST_F(PauseMenuTest, TheColumnMovesByThePauseOffsetOnlyInTheSmallScreenLayout)
{
    TableOf<MenuDefinition>().Clear();
    // The same offset is defined for both rounds, so the 0 expected on the desktop shows that the
    // layout decides, not a missing value.
    test::Define<MenuDefinition>("default").SmallScreenMenuPauseOffset = 40;
    for (const bool small : {true, false}) {
        SCOPED_TRACE(small ? "small screen" : "desktop");
        SetSmallScreenLayout(small);
        PauseMenu& pause = Open();
        EXPECT_FLOAT_EQ(pause.verticalOffset, small ? 40.0f : 0.0f);
        Ui().TogglePauseMenu();
        Frame();
        ASSERT_EQ(Slot(Kind::Pause), nullptr);
    }
    // Puts the layout back to desktop and empties the shared menu table, so that neither setting
    // reaches a later test.
    SetSmallScreenLayout(false);
    TableOf<MenuDefinition>().Clear();
}

// The button needs an encounter that is not a bar, the battle phase, and no unfinished step named
// "victory" or "evac" in the queue. A finished "victory" step no longer blocks it, and a step with
// another key, such as "spawn", never did.
TEST_F(PauseMenuTest, TheMissionButtonWorksOnlyInABattleThatCanStillEnd)
{
    struct Case
    {
        const char* name;
        bool encounter;
        MissionType type;
        EncounterState phase;
        const char* step; // a step on the queue; none when empty
        bool stepDone;
        bool disabled;
    };
    const Case cases[] = {
        {"mission in battle", true, MissionType::Tolva, EncounterState::Battle, "", false, false},
        {"bar", true, MissionType::Bar, EncounterState::Battle, "", false, true},
        {"boarding", true, MissionType::Tolva, EncounterState::Boarding, "", false, true},
        {"no encounter", false, MissionType::None, EncounterState::Battle, "", false, true},
        {"victory pending", true, MissionType::Tolva, EncounterState::Battle, "victory", false, true},
        {"evacuation pending", true, MissionType::None, EncounterState::Battle, "evac", false, true},
        {"victory done", true, MissionType::Tolva, EncounterState::Battle, "victory", true, false},
        {"another step", true, MissionType::Tolva, EncounterState::Battle, "spawn", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world_.encounter = nullptr;
        if (c.encounter)
            Encounter(c.type);
        // Set after Encounter(), which puts the phase to Battle; in the other order the boarding
        // row would be tested in battle.
        world_.encounterPhase = c.phase;
        world_.sequenceQueue.clear();
        if (*c.step != '\0') {
            auto step = std::make_shared<Sequence>();
            step->key = c.step;
            step->done = c.stepDone;
            world_.sequenceQueue.push_back(step);
        }
        PauseMenu& pause = Open();
        ASSERT_NE(pause.missionButton, nullptr);
        EXPECT_EQ(pause.missionButton->disabled, c.disabled);
        // A disabled button asks nothing.
        pause.missionButton->Activate();
        EXPECT_EQ(Ui().GetPopups().IsEmpty(), c.disabled);
        // Empties the queue without answering, so the mission goes on. A question left over would
        // make the IsEmpty check fail in a later row whose button is disabled.
        while (!Ui().GetPopups().IsEmpty())
            Ui().GetPopups().RemovePopup(Ui().GetPopups().GetOldest());
        Ui().TogglePauseMenu();
        Frame();
        ASSERT_EQ(Slot(Kind::Pause), nullptr);
    }
}

// Skipping the tutorial outranks restarting; the plain abort names what giving up costs. A yes asks
// the battle to end the mission and closes the menu; a no changes nothing.
TEST_F(PauseMenuTest, TheMissionButtonsTextAndQuestionFollowTheEncounter)
{
    session_.persistent->Stash.Money = 200;
    // The expected cost comes from the session after the money is set, so the abort text follows
    // the difficulty factor instead of a number written here.
    const std::string cost = std::to_string(session_.GetDifficultyScaledValue());
    struct Case
    {
        bool skipsTutorial;
        bool canRestart;
        const char* key;
        std::string title;
        std::string text;
    };
    // The first row sets both flags to show which one wins. The last sets neither and is the only
    // one whose text names a cost.
    const Case cases[] = {
        {true, true, "menu_skip_tutorial", "Skip?", "The tutorial ends"},
        {false, true, "menu_restart", "Restart?", "From the start"},
        {false, false, "menu_abort", "Abort?", "Costs " + cost},
    };
    int requests = 0;
    const EventConnection counted = world_.onRestartEncounter.Connect([&] { ++requests; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EncounterDefinition& encounter = Encounter(MissionType::Tolva);
        encounter.SkipsTutorial = c.skipsTutorial;
        encounter.CanRestart = c.canRestart;
        for (const int answer : {0, PauseMenu::kYes}) {
            SCOPED_TRACE(answer);
            // The count starts anew for each answer, so a request raised by an earlier round
            // cannot pass for this one.
            requests = 0;
            PauseMenu& pause = Open();
            EXPECT_EQ(ButtonKey(*pause.missionButton), c.key);
            pause.missionButton->Activate();
            const std::shared_ptr<BasicPopup> question = Question();
            ASSERT_NE(question, nullptr);
            EXPECT_EQ(question->title, c.title);
            EXPECT_EQ(question->text, c.text);
            // Choose takes the button's index, 0 for no and 1 for yes, and the next line checks
            // that the popup records the matching answer.
            ASSERT_TRUE(question->Choose(answer == PauseMenu::kYes ? 1 : 0));
            EXPECT_EQ(question->chosen, answer);
            Frames(2);
            EXPECT_EQ(requests, answer == PauseMenu::kYes ? 1 : 0);
            EXPECT_EQ(Slot(Kind::Pause) == nullptr, answer == PauseMenu::kYes);
            // After a no the menu is still open and has to be closed by hand. After a yes it has
            // closed itself, and a toggle would open it again.
            if (Slot(Kind::Pause) != nullptr) {
                Ui().TogglePauseMenu();
                Frame();
            }
            ASSERT_EQ(Slot(Kind::Pause), nullptr);
        }
    }
}

TEST_F(PauseMenuTest, TheExitQuestionCountsTheTimeSinceTheSaveAndYesLeavesForTheMainMenu)
{
    // The clock is 125.7 s past the save. The fraction is cut, not rounded, which leaves 125 s and
    // reads "2 min 5 s"; rounding would give 6 s.
    session_.playTimeAtSave = 1000.0;
    session_.persistent->Summary.SaveClock = 1125.7;
    int leaves = 0;
    const EventConnection counted = events_.leaveToFrontEnd.Connect([&] { ++leaves; });
    PauseMenu& pause = Open();
    CompoundButton* exit = pause.FindButton(PauseMenu::kExitKey);
    ASSERT_NE(exit, nullptr);
    // One open menu serves both answers, because neither closes it. The no comes first, so that
    // the yes is asked after a refused question.
    for (const int answer : {0, PauseMenu::kYes}) {
        SCOPED_TRACE(answer);
        exit->Activate();
        const std::shared_ptr<BasicPopup> question = Question();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->title, "Exit?");
        EXPECT_EQ(question->text, "2 min 5 s");
        question->Choose(answer);
        Frames(2);
        // The count is never reset: a no leaves it at 0 and the yes brings it to 1. Comparing it
        // with the answer therefore relies on kYes being 1.
        EXPECT_EQ(leaves, answer);
        // The menu stays until the game state changes.
        EXPECT_NE(Slot(Kind::Pause), nullptr);
    }
}

// Converting a double outside the int range is undefined in C++, so the limits have to apply
// first. Negative values, minus infinity and NaN become 0, and anything above the largest int
// becomes 2147483647, which splits into 35791394 minutes and 7 seconds. Within the range the
// fraction is dropped, so 59.99 stays at 0 minutes and 59 seconds.
TEST(PauseMenuTimeTest, TheTimeSinceTheSaveIsClampedBeforeItIsCut)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
    struct Case
    {
        double seconds;
        int32_t minutes;
        int32_t rest;
    };
    const Case cases[] = {
        {125.7, 2, 5},
        {0.0, 0, 0},
        {59.99, 0, 59},
        {3600.0, 60, 0},
        {-5.0, 0, 0},
        {-kInf, 0, 0},
        {std::nan(""), 0, 0},
        // Everything past the largest int counts as the largest int.
        {kInf, kLargest / 60, kLargest % 60},
        {1e300, kLargest / 60, kLargest % 60},
        {static_cast<double>(kLargest) + 0.5, kLargest / 60, kLargest % 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const MinutesSeconds split = SplitTimeSinceSave(c.seconds);
        EXPECT_EQ(split.minutes, c.minutes);
        EXPECT_EQ(split.seconds, c.rest);
    }
}

// A mission's objectives stand beside the column; anywhere else the place's name, hidden without
// a place.
TEST_F(PauseMenuTest, ThePanelBesideTheColumnFollowsTheEncounter)
{
    struct Case
    {
        const char* name;
        bool encounter;
        MissionType type;
        bool objectives;
        bool nameHidden;
    };
    // A bar has an encounter but no objectives panel, so it shows the encounter's name. Without an
    // encounter the name label still exists but is hidden.
    for (const Case& c :
         {Case{"mission", true, MissionType::Tolva, true, false}, Case{"bar", true, MissionType::Bar, false, false},
          Case{"ship", false, MissionType::None, false, true}}) {
        SCOPED_TRACE(c.name);
        world_.encounter = nullptr;
        if (c.encounter)
            Encounter(c.type);
        PauseMenu& pause = Open();
        EXPECT_EQ(pause.objectives != nullptr, c.objectives);
        // Exactly one of the two panels exists: sub is null just when objectives is set.
        EXPECT_EQ(pause.sub == nullptr, c.objectives);
        if (pause.sub != nullptr) {
            ASSERT_NE(pause.sub->missionName, nullptr);
            EXPECT_EQ(pause.sub->missionName->hidden, c.nameHidden);
            if (!c.nameHidden)
                EXPECT_EQ(pause.sub->missionName->textKey, "encounter_drill_name");
        }
        // Runs a frame with the panel on screen before the menu is closed, so each kind of panel
        // is also updated once.
        Frame();
        Ui().TogglePauseMenu();
        Frame();
        ASSERT_EQ(Slot(Kind::Pause), nullptr);
    }
}

// The mission's title hides while the ships dock and the crew boards.
TEST_F(PauseMenuTest, TheObjectivesTitleHidesWhileDockingAndBoarding)
{
    Encounter(MissionType::Tolva);
    PauseMenu& pause = Open();
    ASSERT_NE(pause.objectives, nullptr);
    ASSERT_NE(pause.objectives->header, nullptr);
    // A plain pointer into the open menu. It stays good through the loop because nothing there
    // closes the menu.
    const Label* title = pause.objectives->header->headerLabel;
    ASSERT_NE(title, nullptr);
    struct Case
    {
        EncounterState phase;
        bool hidden;
    };
    // The menu stays open while the phase changes, so the title has to follow the phase on each
    // frame and not just at opening. Battle comes after two hidden phases to show that the title
    // returns.
    for (const Case& c : {Case{EncounterState::Docking, true}, Case{EncounterState::Boarding, true},
                          Case{EncounterState::Battle, false}, Case{EncounterState::Free, false}}) {
        SCOPED_TRACE(static_cast<int>(c.phase));
        world_.encounterPhase = c.phase;
        Frame();
        EXPECT_EQ(title->hidden, c.hidden);
    }
}

// Pause and back both close it, and the back prompt is the only one; the interface then releases it.
TEST_F(PauseMenuTest, PauseOrBackClosesTheMenu)
{
    for (const char* action : {"menu_pause", "menu_cancel"}) {
        SCOPED_TRACE(action);
        PauseMenu& pause = Open();
        const auto* bar = dynamic_cast<const IndicatorBar*>(pause.FindChild(PauseMenu::kBar));
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->entries.size(), 1u);
        EXPECT_EQ(bar->entries[0].actionName, "menu_cancel");
        // Held weakly and taken while the menu is open: a shared pointer here would keep the
        // screen alive, and the check for its release could never pass.
        const std::weak_ptr<MenuItem> shown = Slot(Kind::Pause)->screen;
        EXPECT_TRUE(Press(action));
        Frame();
        EXPECT_EQ(Slot(Kind::Pause), nullptr);
        EXPECT_TRUE(shown.expired());
    }
}

} // namespace pause_menu_test
} // namespace qrn
