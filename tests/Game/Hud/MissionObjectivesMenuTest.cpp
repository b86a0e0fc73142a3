// The briefing before a mission as the HUD opens it: the objectives of the ship's current node,
// the campaign's difficulty and its change through the difficulty menu, the answers of its
// prompts, and the input it keeps from everything under it.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"
#include "Game/Hud/Menus/DifficultyMenu.h"
#include "Game/Hud/Menus/MissionDescriptionScreen.h"
#include "Game/Hud/Menus/MissionObjectiveItem.h"
#include "Game/Hud/Menus/MissionObjectivesMenu.h"
#include "Game/Hud/Menus/MissionObjectivesScreen.h"
#include "Game/Hud/Menus/ProfileScrollArea.h"
#include "Game/Hud/UserInterface.h"

#include "tests/Game/Hud/Menus/MissionObjectivesLayouts.h"
#include "tests/Game/Hud/UserInterfaceFixture.h"

namespace qrn {
namespace mission_objectives_menu_test {

// Runs the mission briefing through the HUD harness and, in some tests, builds its objectives
// screen directly. The fixture fills the shared definition tables and places the ship on a node
// whose encounter lists the objectives, so the menu finds its content through the session. Input
// then goes through the harness's presses and frames, and the callbacks given at opening record
// the answers in a list. Tests compare that list, the label texts and the HUD's dump with what the
// session holds. Closing and menu changes take several frames, so such checks run a batch of
// frames first.
constexpr int32_t kMissionNode = 7;

// The tables are reached through static access and outlive a single test, so the fixture clears
// them at both ends, while the session and the UI come from the harness.
class MissionObjectivesMenuTest : public ::testing::Test, public test::UserInterfaceHarness
{
protected:
    MissionObjectivesMenuTest()
    {
        ClearTables();
        DefineDifficulty("Easy", "easy");
        DefineDifficulty("Regular", "regular");
        session_.persistent->Summary.DifficultyName = "Regular";
        DefineObjective("reach", "objective_reach");
        DefineObjective("collect", "objective_collect");
        // The definition's own flag hides this objective, which is a separate case from a record
        // marked hidden in the live-state test.
        DefineObjective("secret", "objective_secret").Hidden = true;
        // Not part of mission_x below: it can only show up when a screen is given live records
        // that name it.
        DefineObjective("escape", "objective_escape").MissionItem.Countdown = true;
        EncounterDefinition& mission = test::Define<EncounterDefinition>("mission_x");
        mission.LocalizedNameId = mapped_const_string_ref::Intern("encounter_mission_x_name");
        // A hidden objective and one without a definition are left out of the briefing.
        for (const char* name : {"reach", "secret", "no_such_objective", "collect"})
            mission.MissionObjectives.push_back({mapped_const_string_ref::Intern(name), 0});
        // The node carries the encounter's name, and CurrentNode must hold the same id, or the
        // briefing would not find mission_x.
        session_.spaceMap.Assign("sector", {SpaceMapNode(kMissionNode, "node", "mission_x", fpVector2(0.0f, 0.0f))},
                                 {});
        session_.persistent->CurrentNode = kMissionNode;
    }
    ~MissionObjectivesMenuTest() override { ClearTables(); }

    static void ClearTables()
    {
        TableOf<DifficultyDefinition>().Clear();
        TableOf<MissionObjectiveDefinition>().Clear();
        TableOf<EncounterDefinition>().Clear();
    }
    // Builds the localization key from the short form: "easy" gives "difficulty_easy_name".
    static void DefineDifficulty(const std::string& name, const std::string& key)
    {
        test::Define<DifficultyDefinition>(name).LocalizedNameId = "difficulty_" + key + "_name";
    }
    // Returns the table's own entry, so a caller can set further flags on it in the same
    // statement.
    static MissionObjectiveDefinition& DefineObjective(const std::string& name, const char* description)
    {
        MissionObjectiveDefinition& definition = test::Define<MissionObjectiveDefinition>(name);
        definition.Description = mapped_const_string_ref::Intern(description);
        return definition;
    }

    // Both callbacks append to answers_, so a test sees which answer ran, in what order and how
    // often.
    void Open()
    {
        Ui().OpenMissionObjectivesMenu([this] { answers_.push_back("accept"); },
                                       [this] { answers_.push_back("cancel"); });
    }
    // A non-owning look at the HUD's current briefing, null once it has closed. Fetch it again
    // after running frames instead of keeping the pointer.
    MissionObjectivesMenu* Briefing() const { return ui_->objectivesMenu.get(); }
    // A missing child and an item that is not a label both end as "<no label>", because
    // dynamic_cast of null gives null. The text comparison then fails with a readable value
    // instead of crashing.
    static std::string TextOf(const MenuItem* item)
    {
        const auto* label = dynamic_cast<const Label*>(item);
        return label != nullptr ? label->BuildText() : std::string("<no label>");
    }
    // Needs an open briefing: the pointer is used without a check.
    std::string DifficultyText() const
    {
        return TextOf(Briefing()->objectives->FindChild(MissionObjectivesScreen::kDifficultyLabel));
    }
    static std::vector<std::string> ItemTexts(const MissionObjectivesScreen& screen)
    {
        std::vector<std::string> texts;
        for (const auto& item : screen.items)
            texts.push_back(TextOf(item->FindChild("label_objective")));
        return texts;
    }
    // Matches a whole dump line, not a part of one.
    static bool HasLine(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::vector<std::string> answers_;
};

// Of the four names in the mission, "secret" is hidden and "no_such_objective" has no definition,
// so two lines remain, in the mission's order.
TEST_F(MissionObjectivesMenuTest, TheBriefingListsTheCurrentNodesVisibleObjectivesAndTheDifficulty)
{
    Open();
    ASSERT_NE(Briefing(), nullptr);
    Frame();
    const MissionObjectivesScreen& screen = *Briefing()->objectives;
    EXPECT_EQ(dynamic_cast<const Label*>(screen.FindChild("label_header"))->textKey, "encounter_mission_x_name");
    EXPECT_EQ(ItemTexts(screen), (std::vector<std::string>{"Reach the bridge", "Collect the crates"}));
    // Stacked from the list panel's top-left corner, one item height apart.
    ASSERT_EQ(screen.items.size(), 2u);
    EXPECT_FLOAT_EQ(screen.items[0]->screenRect.y, screen.listPanel->screenRect.y);
    EXPECT_FLOAT_EQ(screen.items[1]->screenRect.y, screen.listPanel->screenRect.y + test::kObjectiveItemHeight);
    EXPECT_FLOAT_EQ(screen.items[1]->screenRect.x, screen.listPanel->screenRect.x);
    EXPECT_EQ(DifficultyText(), "Difficulty: Regular");
    const std::vector<std::string> dump = Ui().Dump();
    EXPECT_TRUE(HasLine(dump, "menu objectives"));
    EXPECT_TRUE(HasLine(dump, "objectives Difficulty: Regular"));
    // The prompts: back, the difficulty and on to the loadout, which shows toggled.
    const IndicatorBar* bar = Briefing()->description->bar;
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->entries.size(), 3u);
    EXPECT_EQ(bar->entries[0].actionName, "menu_cancel");
    EXPECT_EQ(bar->entries[1].actionName, "menu_info");
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
    // addresses.
    EXPECT_STREQ(bar->entries[1].textKey, "menu_mission_difficulty_set");
    EXPECT_EQ(bar->entries[2].actionName, "menu_accept");
    EXPECT_STREQ(bar->entries[2].textKey, "loadout_title");
    EXPECT_TRUE(bar->entries[2].toggled);
}

TEST_F(MissionObjectivesMenuTest, ChoosingEasyInTheDifficultyMenuRewritesTheDifficultyLine)
{
    Open();
    Frame();
    ASSERT_TRUE(Press("menu_info"));
    Frames(12);
    ASSERT_NE(Ui().difficultyMenu, nullptr);
    EXPECT_NE(Briefing(), nullptr) << "the briefing stays under the difficulty menu";
    DifficultyMenu& difficulty = *Ui().difficultyMenu;
    EXPECT_EQ(difficulty.FocusedName(), "Regular");
    // Index 0 is Easy, the first difficulty the fixture defines; the focus began on Regular, the
    // campaign's current one.
    difficulty.list->StartFocus(0);
    difficulty.Confirm();
    EXPECT_EQ(session_.persistent->Summary.DifficultyName, "Easy");
    // Read before another frame runs, so the line has to be rewritten within Confirm itself.
    EXPECT_EQ(DifficultyText(), "Difficulty: Easy");
    Frames(12);
    EXPECT_EQ(Ui().difficultyMenu, nullptr);
    ASSERT_NE(Briefing(), nullptr);
    // Changing the difficulty is not an answer: neither callback may have run.
    EXPECT_TRUE(answers_.empty());
}

TEST_F(MissionObjectivesMenuTest, EachPromptRunsItsOwnAnswerOnceAndClosesTheBriefing)
{
    for (const char* action : {"menu_accept", "menu_cancel"}) {
        SCOPED_TRACE(action);
        // The list is shared by both rounds, so the first round's answer must go before the second
        // is checked.
        answers_.clear();
        Open();
        Frame();
        ASSERT_TRUE(Press(action));
        Frames(12);
        const std::string expected = std::string(action) == "menu_accept" ? "accept" : "cancel";
        // Comparing the whole list checks the choice and the count together: a second call during
        // the twelve frames would leave two entries and fail.
        EXPECT_EQ(answers_, std::vector<std::string>{expected});
        EXPECT_EQ(Briefing(), nullptr);
        EXPECT_FALSE(HasLine(Ui().Dump(), "menu objectives"));
    }
}

TEST_F(MissionObjectivesMenuTest, TheBriefingKeepsEveryInputFromTheHudAndThePauseMenu)
{
    Open();
    Frame();
    EXPECT_FALSE(Ui().CanOpenPauseMenu());
    EXPECT_TRUE(Ui().IsBattleMenuOpen());
    for (const char* action : {"menu_pause", "move_left", "menu_down"}) {
        SCOPED_TRACE(action);
        // A fresh input for each action keeps one press from carrying over into the next round.
        UserInput input;
        EXPECT_TRUE(Press(input, action));
        EXPECT_EQ(Slot(BattleMenuKind::Pause), nullptr);
        EXPECT_TRUE(answers_.empty());
    }
    ASSERT_NE(Briefing(), nullptr);
}

// The loadout's way back opens the briefing again from inside the old one's accept answer: the new
// one must outlive the old one's close.
TEST_F(MissionObjectivesMenuTest, ABriefingReopenedFromItsOwnAnswerStaysOpen)
{
    int reopened = 0;
    Ui().OpenMissionObjectivesMenu(
        [this, &reopened] {
            ++reopened;
            Open();
        },
        {});
    // A weak pointer watches the first briefing without keeping it alive; a shared one would stop
    // expired() below from ever becoming true.
    const std::weak_ptr<MenuItem> first = ui_->objectivesMenu;
    Frame();
    ASSERT_TRUE(Press("menu_accept"));
    Frames(12);
    EXPECT_EQ(reopened, 1);
    ASSERT_NE(Briefing(), nullptr);
    EXPECT_NE(Briefing(), first.lock().get());
    EXPECT_TRUE(first.expired());
    EXPECT_FALSE(Briefing()->closed);
}

// The records decide the list here: "escape" appears although mission_x does not name it. Five
// records give three lines, since the hidden "collect" and the undefined objective drop out.
TEST_F(MissionObjectivesMenuTest, TheScreenListsLiveStatesWithTheirProgressAndMarksCompletedOnes)
{
    struct Case
    {
        const char* name;
        ObjectiveStatus status;
        int32_t progress;
        int32_t count;
        bool hidden;
    };
    // A count of 1 shows no progress, an ordinary objective shows "(1/2)", and the countdown shows
    // what is left: 5 - 2 = 3, hence "Turns left (3)".
    const Case states[] = {{"reach", ObjectiveStatus::Reported, 1, 1, false},
                           {"collect", ObjectiveStatus::Active, 1, 2, false},
                           {"collect", ObjectiveStatus::Active, 1, 2, true},
                           {"escape", ObjectiveStatus::Active, 2, 5, false},
                           {"no_such_objective", ObjectiveStatus::Active, 0, 1, false}};
    std::vector<ObjectiveState> records;
    for (const Case& c : states) {
        ObjectiveState& record = records.emplace_back();
        record.Name = mapped_const_string_ref::Intern(c.name);
        record.State = c.status;
        record.Progress = c.progress;
        record.Count = c.count;
        record.Hidden = c.hidden;
    }
    // Built without the menu around it, with the records passed in directly.
    auto screen = std::make_shared<MissionObjectivesScreen>(ui_->components.get(),
                                                            EncounterDefinition::Find("mission_x"), &session_, records);
    EXPECT_EQ(ItemTexts(*screen),
              (std::vector<std::string>{"Reach the bridge", "Collect the crates (1/2)", "Turns left (3)"}));
    ASSERT_EQ(screen->items.size(), 3u);
    const auto* done = dynamic_cast<const Button*>(screen->items[0]->button);
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->toggled);
    // A completed objective is marked twice: its button is toggled and its label drops to the done
    // alpha, while an active one keeps full alpha.
    EXPECT_FLOAT_EQ(screen->items[0]->FindChild("label_objective")->sprite.sprite->color.a,
                    MissionObjectiveItem::kDoneAlpha);
    EXPECT_FALSE(dynamic_cast<const Button*>(screen->items[1]->button)->toggled);
    EXPECT_FLOAT_EQ(screen->items[1]->FindChild("label_objective")->sprite.sprite->color.a, 1.0f);
    // The pause menu plays the screen's intro.
    screen->PlayIntro();
    EXPECT_EQ(screen->GetAnimationName(), "intro");
}

TEST_F(MissionObjectivesMenuTest, ALanguageChangeRewritesTheDifficultyLine)
{
    Open();
    EXPECT_EQ(DifficultyText(), "Difficulty: Regular");
    // Changed without the difficulty menu: the line follows at the next language change.
    session_.persistent->Summary.DifficultyName = "Easy";
    // Writing the name into the session does not touch the label; only the event raised next does,
    // and it takes effect before Raise returns.
    EXPECT_EQ(DifficultyText(), "Difficulty: Regular");
    LocalizationHandler::GetInstance()->LanguageChanged.Raise();
    EXPECT_EQ(DifficultyText(), "Difficulty: Easy");
    // A difficulty without a definition shows its name as it is.
    session_.persistent->Summary.DifficultyName = "Custom";
    LocalizationHandler::GetInstance()->LanguageChanged.Raise();
    EXPECT_EQ(DifficultyText(), "Difficulty: Custom");
}

// With a null encounter and no records there is nothing to list and the header key stays empty.
// The difficulty line still reads Regular, as it depends on the campaign and not on the encounter.
TEST_F(MissionObjectivesMenuTest, WithoutAnEncounterAtTheShipsNodeTheScreenListsNothing)
{
    for (const char* encounter : {"", "no_such_encounter"}) {
        SCOPED_TRACE(encounter);
        session_.spaceMap.Assign("sector", {SpaceMapNode(kMissionNode, "node", encounter, fpVector2(0.0f, 0.0f))}, {});
        auto screen = std::make_shared<MissionObjectivesScreen>(ui_->components.get(), nullptr, &session_,
                                                                std::vector<ObjectiveState>());
        EXPECT_TRUE(screen->items.empty());
        EXPECT_EQ(dynamic_cast<const Label*>(screen->FindChild("label_header"))->textKey, "");
        EXPECT_EQ(TextOf(screen->FindChild(MissionObjectivesScreen::kDifficultyLabel)), "Difficulty: Regular");
    }
}

} // namespace mission_objectives_menu_test
} // namespace qrn
