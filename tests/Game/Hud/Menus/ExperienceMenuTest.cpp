// The experience screen over test layouts: the summary lines, each member's share, the count that
// stops at a threshold for the level-up and its ability menu, an empty party and a row that reaches
// the last threshold.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Definitions/Base/ExperienceDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Hud/Menus/AfterMissionDump.h"
#include "Game/Hud/Menus/ContinuePrompt.h"
#include "Game/Hud/Menus/ExperienceMenu.h"
#include "Game/Hud/Menus/ExperienceMenuSub.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

#include "tests/Game/DefineSupport.h"
#include "tests/Game/Hud/Menus/AfterMissionLayouts.h"
#include "tests/Support/DesignView.h"
#include "tests/Support/PromptContent.h"

namespace qrn::test {
namespace experience_menu_test {

// A power of two, so the float holds it exactly and adding it up frame after frame brings no
// rounding drift; 64 frames are exactly one second.
constexpr float kStep = 1.0f / 64.0f;
// One key ties together the thresholds' definition, the persona's level category and the member's
// entry in the experience record. They have to use the same string to be about the same points.
constexpr const char* kUpgrades = "upgrades";

// The arguments of one call to the screen's ability menu opener. The defaulted comparison lets a
// test compare the whole list of calls at once, so a missing, extra or reordered call fails.
struct AbilityCall
{
    std::string member;
    int32_t experience;
    int32_t level;
    bool operator==(const AbilityCall&) const = default;
};

// The components, world, session and clock come from the base class, so they are built before the
// members here and outlive them. A test adds its members first, then opens the screen, then steps
// it frame by frame.
class ExperienceMenuTest : public ::testing::Test, protected AfterMissionServices
{
protected:
    ExperienceMenuTest()
    {
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        // The table is shared by the whole program, so entries from an earlier test have to go
        // before this one defines its own.
        TableOf<ExperienceDefinition>().Clear();
        // Points into the table, so it is valid only until the table is cleared. A test that wants
        // other thresholds changes them through it before opening the screen.
        thresholds_ = &Define<ExperienceDefinition>(kUpgrades);
        // The index is the level: 95 points are level 0 with 100 as the next threshold, and 115
        // points are level 1 on the way to 200.
        thresholds_->Amounts = {0, 100, 200, 300};
    }
    ~ExperienceMenuTest() override
    {
        // The menu goes first, while the thresholds, units and personas it was opened over still
        // exist.
        menu_.reset();
        TableOf<ExperienceDefinition>().Clear();
    }

    Persistent& Campaign() { return *session_.persistent; }

    // A party member with those points and persona levels; a multiplier gives them a unit in the
    // battle's crew, so they count as alive.
    void AddMember(const std::string& name, int32_t points, std::optional<float> multiplier, size_t levels = 3)
    {
        auto persona = std::make_shared<PersonaDefinition>();
        persona->Name = mapped_const_string_ref::InternString(name);
        PersonaLevelCategory category;
        category.Type = mapped_const_string_ref::InternString(kUpgrades);
        // The persona's number of levels is set apart from the number of thresholds. The default
        // of three matches the three thresholds above zero.
        category.Levels.resize(levels);
        persona->LevelCategories.push_back(category);
        ExperienceState record;
        // The record holds a bare pointer; personas_ below keeps the persona alive for it, and is
        // filled before the early return so that a member without a unit is covered too.
        record.Persona = persona.get();
        record.Experience[kUpgrades] = points;
        Campaign().Crew[name] = record;
        Campaign().Inventory.Party.push_back(Campaign().Inventory.CrewTable.Add(name));
        personas_.push_back(persona);
        if (!multiplier)
            return;
        auto definition = std::make_shared<ActorDefinition>();
        definition->Name = mapped_const_string_ref::InternString(name);
        definition->ExpMultiplier = *multiplier;
        auto& unit = units_.emplace_back(std::make_unique<Actor>(definition));
        // The id is taken before the unit is registered, and the same number goes into the crew
        // list, so the crew's entry leads to this unit.
        unit->id = world_.TakeEntityId();
        world_.registry.Register(*unit);
        world_.crewIds.push_back(static_cast<int32_t>(unit->id.value));
    }
    // What the battle stores right after opening the screen.
    void Store(const std::string& name, int32_t points) { Campaign().Crew[name].Experience[kUpgrades] = points; }

    ExperienceMenu& Open(int32_t objective, int32_t loot, int32_t bonus)
    {
        // Replaces the menu of an earlier call, so a reference that call returned must not be used
        // any more.
        menu_ = std::make_shared<ExperienceMenu>(&components_, &world_, objective, loot, bonus);
        // Takes the place of a real ability screen: it records the arguments and hands back an
        // empty menu, which ability_ keeps so that the test decides when it closes.
        menu_->abilityMenuOpener = [this](const std::string& member, int32_t experience, int32_t level) {
            calls_.push_back({member, experience, level});
            ability_ = Menu::Menu_Empty(&components_, 0);
            return ability_;
        };
        return *menu_;
    }

    void Frame()
    {
        time_ += kStep;
        menu_->Update(FrameParams{kStep, time_, false});
    }
    // Frames until the test holds or `seconds` have passed; whether it held.
    template <class Test>
    bool RunUntil(Test test, double seconds)
    {
        // The limit is in simulated time, so it does not depend on the machine's speed: 10 seconds
        // are 640 frames.
        const double end = time_ + seconds;
        // The test runs before each frame and once more for the result, so a condition that
        // already holds costs no frame. It must bear being called again after it has held.
        while (!test() && time_ < end)
            Frame();
        return test();
    }
    void Press(const char* action) { PressOn(*menu_, action); }
    // An index out of range throws and fails the test instead of reading past the rows.
    ExperienceRowState& Row(size_t index) { return menu_->sub->rows.at(index); }

    ExperienceDefinition* thresholds_ = nullptr;
    std::vector<std::shared_ptr<PersonaDefinition>> personas_;
    std::vector<std::unique_ptr<Actor>> units_;
    std::shared_ptr<ExperienceMenu> menu_;
    std::shared_ptr<Menu> ability_;
    std::vector<AbilityCall> calls_;
};

TEST_F(ExperienceMenuTest, WithoutABonusItsLineIsDimmed)
{
    AddMember("ann", 0, 1.0f);
    for (const int32_t bonus : {0, 12}) {
        SCOPED_TRACE(bonus);
        ExperienceMenu& menu = Open(30, 10, bonus);
        const ExperienceMenu::SummaryLine& line = menu.lines[ExperienceMenu::DifficultyBonus];
        const float expected = bonus == 0 ? ExperienceMenu::kNoBonusAlpha : 1.0f;
        for (const MenuItem* item : {static_cast<const MenuItem*>(line.label), static_cast<const MenuItem*>(line.value),
                                     static_cast<const MenuItem*>(line.icon)}) {
            ASSERT_NE(item, nullptr);
            EXPECT_FLOAT_EQ(item->sprite.sprite->color.a, expected) << item->name;
        }
        // A line that has points stays fully opaque, which shows that the dimming is confined to
        // the bonus line and is not a fade of the whole summary.
        EXPECT_FLOAT_EQ(menu.lines[ExperienceMenu::Loot].label->sprite.sprite->color.a, 1.0f);
        EXPECT_EQ(line.value->BuildText(), std::to_string(bonus));
        // 30 for the objective and 10 for loot make 40, so the totals are 40 and 52.
        EXPECT_EQ(menu.lines[ExperienceMenu::TotalLine].value->BuildText(), std::to_string(40 + bonus));
    }
}

TEST_F(ExperienceMenuTest, EachMemberAddsTheShareTimesTheUnitsMultiplier)
{
    struct Case
    {
        const char* name;
        std::optional<float> multiplier;
        float toAdd;
        bool alive;
    };
    // The total is 4 + 2 + 1 = 7 and one member takes all of it. At 1.5 that is 10.5, which rounds
    // up to 11; a fallen member has no unit to ask and gets the plain 7.
    const std::vector<Case> cases = {
        {"a unit at 1.5", 1.5f, 11.0f, true},
        {"a unit at 1", 1.0f, 7.0f, true},
        {"no unit: fallen", std::nullopt, 7.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session_.persistent = std::make_shared<Persistent>();
        // Units of earlier cases stay registered under the same name. Emptying the crew list keeps
        // them out, or the fallen member could be taken for alive.
        world_.crewIds.clear();
        AddMember("ann", 10, c.multiplier);
        ExperienceMenu& menu = Open(4, 2, 1);
        EXPECT_EQ(menu.lines[ExperienceMenu::Share].value->BuildText(), "7");
        ASSERT_EQ(menu.sub->rows.size(), 1u);
        EXPECT_FLOAT_EQ(Row(0).toAdd, c.toAdd);
        EXPECT_EQ(Row(0).alive, c.alive);
        EXPECT_EQ(Row(0).row->alive, c.alive);
    }
}

TEST_F(ExperienceMenuTest, TheShareRoundsHalfUpAndIsNothingWithoutAParty)
{
    struct Case
    {
        int32_t total;
        size_t party;
        int32_t share;
    };
    // 7 / 2 = 3.5 goes up to 4, 10 / 3 = 3.33 down to 3 and 11 / 3 = 3.67 up to 4. A party of none
    // gives 0 instead of a division by zero.
    for (const Case& c : {Case{7, 1, 7}, Case{7, 2, 4}, Case{10, 3, 3}, Case{11, 3, 4}, Case{7, 0, 0}})
        EXPECT_EQ(ExperienceMenu::ShareOf(c.total, c.party), c.share) << c.total << " / " << c.party;
}

TEST_F(ExperienceMenuTest, TheCountStopsAtAThresholdForTheLevelUpAndItsAbilityMenuThenGoesOn)
{
    AddMember("ann", 95, 1.0f);
    ExperienceMenu& menu = Open(20, 0, 0);
    // 95 + 20 = 115 is already stored while the row still counts, so the row has to go on from the
    // points it had at opening: its level stays 0.
    Store("ann", 115);
    ASSERT_EQ(menu.sub->rows.size(), 1u);
    EXPECT_EQ(Row(0).level, 0);

    // Counting up to the threshold never passes it.
    ASSERT_TRUE(RunUntil(
        [&] {
            EXPECT_LE(Row(0).shown, 100.0f);
            return !calls_.empty();
        },
        10.0));
    // The opener gets the threshold and the level before the level-up, 0, although the row itself
    // is at level 1 by then.
    EXPECT_EQ(calls_, (std::vector<AbilityCall>{{"ann", 100, 0}}));
    EXPECT_FLOAT_EQ(Row(0).shown, 100.0f);
    // 5 of the 20 points went into reaching 100, so 15 are left. The tolerance allows for the
    // rounding of many small float steps.
    EXPECT_NEAR(Row(0).toAdd, 15.0f, 0.001f);
    EXPECT_EQ(Row(0).level, 1);
    EXPECT_EQ(Sounds(ExperienceMenu::kLevelSound), 1);
    // The label still shows the threshold just reached; the next one, 200, appears only once the
    // count has gone on.
    EXPECT_EQ(Row(0).row->expLabel->BuildText(), "100 / 100");

    // While the ability menu is open nothing counts, and it alone hears the input.
    for (int i = 0; i < 64; ++i)
        Frame();
    EXPECT_FLOAT_EQ(Row(0).shown, 100.0f);
    EXPECT_EQ(menu.phase, ExperienceMenu::Phase::AbilityOpen);
    // The screen must not take this cancel for its own, or it would close beneath the ability
    // menu.
    Press("menu_cancel");
    EXPECT_FALSE(menu.closed);

    ability_->Close();
    ASSERT_TRUE(RunUntil([&] { return menu.phase == ExperienceMenu::Phase::Waiting; }, 10.0));
    EXPECT_FLOAT_EQ(Row(0).shown, 115.0f);
    EXPECT_LE(Row(0).toAdd, 0.0f);
    EXPECT_EQ(Row(0).level, 1);
    // 115 is short of 200, so the remaining points bring no second level-up.
    EXPECT_EQ(calls_.size(), 1u);
    EXPECT_EQ(Row(0).row->expLabel->BuildText(), "115 / 200");
    EXPECT_TRUE(!menu.sub->bar->entries[kContinuePromptEntry].hidden);
}

TEST_F(ExperienceMenuTest, AnEmptyPartySharesNothingAndShowsNoRows)
{
    ExperienceMenu& menu = Open(30, 20, 5);
    EXPECT_EQ(menu.lines[ExperienceMenu::Share].value->BuildText(), "0");
    EXPECT_EQ(menu.lines[ExperienceMenu::TotalLine].value->BuildText(), "55");
    EXPECT_TRUE(menu.sub->rows.empty());
    // With no row to count, the screen must still get to its waiting phase, or the player could
    // not leave it.
    ASSERT_TRUE(RunUntil([&] { return menu.phase == ExperienceMenu::Phase::Waiting; }, 10.0));
    EXPECT_TRUE(calls_.empty());
    Press("menu_cancel");
    EXPECT_TRUE(menu.closed);
}

// The UI dump's lines of the experience screen: the crew rows' tree, then the continue prompt once
// the count is over.
TEST_F(ExperienceMenuTest, TheDumpHasTheCrewRowsAndThenTheContinuePrompt)
{
    AddMember("gunner", 40, 1.0f);
    ExperienceMenu& menu = Open(20, 0, 0);
    // Dumps the screen anew at each call, so the same check shows no prompt during the count and
    // one after it.
    const auto prompts = [&menu] {
        std::vector<std::string> kept;
        for (const std::string& line : DumpAfterMissionScreen(menu, "experience"))
            if (line.starts_with("experienceprompt"))
                kept.push_back(line);
        return kept;
    };
    const std::vector<std::string> lines = DumpAfterMissionScreen(menu, "experience");
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.front().starts_with("ui experience_sub ExperienceMenuSub ")) << lines.front();
    EXPECT_TRUE(prompts().empty());
    // 40 + 20 = 60 stays below the threshold of 100, so no ability menu interrupts the count.
    ASSERT_TRUE(RunUntil([&] { return menu.phase == ExperienceMenu::Phase::Waiting; }, 10.0));
    EXPECT_EQ(prompts(), (std::vector<std::string>{"experienceprompt menu_accept Continue"}));
}

TEST_F(ExperienceMenuTest, ARowReachingTheLastThresholdLevelsOnce)
{
    // The persona has more levels than there are thresholds, and the stored points never reach the
    // last one: only the list of thresholds ends the row's levelling.
    thresholds_->Amounts = {0, 100};
    AddMember("ann", 90, 1.0f);
    ExperienceMenu& menu = Open(30, 0, 0);
    // Closes an open ability menu as a side effect. RunUntil calls this before each frame, so the
    // level-up cannot hold the count up until the time limit.
    const auto done = [&] {
        if (ability_ != nullptr && !ability_->closed)
            ability_->Close();
        return menu.phase == ExperienceMenu::Phase::Waiting;
    };
    ASSERT_TRUE(RunUntil(done, 10.0));
    // 90 + 30 = 120 passes 100, the last threshold, and the single call shows that the 20 points
    // beyond it level nothing.
    EXPECT_EQ(calls_, (std::vector<AbilityCall>{{"ann", 100, 0}}));
    EXPECT_EQ(Row(0).level, 1);
    EXPECT_FALSE(menu.sub->CanLevel(Row(0)));
    EXPECT_EQ(Row(0).row->expLabel->BuildText(), "Maximum level");
}

TEST_F(ExperienceMenuTest, RowsStackFromTheAreasTopOrAroundItsMiddle)
{
    struct Case
    {
        bool topAligned;
        std::vector<float> ys;
    };
    // Rows of 100 in an area of 400: from the top, or the three centred on its middle.
    const std::vector<Case> cases = {{true, {0.0f, 100.0f, 200.0f}}, {false, {50.0f, 150.0f, 250.0f}}};
    for (const char* name : {"ann", "bo", "cy"})
        AddMember(name, 0, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topAligned);
        // The setting has to be in the table before the screen opens, and the earlier case's
        // definition must be gone.
        TableOf<MenuDefinition>().Clear();
        Define<MenuDefinition>("default").TopCenterAdjustExpCrewList = c.topAligned;
        ExperienceMenu& menu = Open(30, 0, 0);
        ASSERT_EQ(menu.sub->rows.size(), c.ys.size());
        for (size_t i = 0; i < c.ys.size(); ++i) {
            const fpRect& placed = Row(i).row->layoutRect;
            EXPECT_FLOAT_EQ(placed.y, c.ys[i]) << i;
            EXPECT_FLOAT_EQ(placed.x, 0.0f) << i;
        }
    }
    // The fixture's destructor empties only the experience table, so this one is emptied here for
    // the tests that follow.
    TableOf<MenuDefinition>().Clear();
}

TEST_F(ExperienceMenuTest, AcceptWhileTheLinesAppearRevealsOnePerUpdateWithOneSound)
{
    AddMember("ann", 0, 1.0f);
    ExperienceMenu& menu = Open(30, 10, 0);
    Frame();
    Press("menu_accept");
    EXPECT_EQ(Sounds(ExperienceMenu::kShowSound), 1);
    for (size_t line = 0; line < ExperienceMenu::LineCount; ++line) {
        Frame();
        for (size_t other = 0; other < ExperienceMenu::LineCount; ++other)
            EXPECT_EQ(!menu.lines[other].label->hidden, other <= line) << line << " " << other;
    }
    EXPECT_FALSE(menu.totalLinePanel->hidden);
    // One more update after the last line ends the skipping, so the accept does not carry over
    // into the count.
    Frame();
    EXPECT_EQ(menu.phase, ExperienceMenu::Phase::Count);
    EXPECT_FALSE(menu.skipping);
    EXPECT_FALSE(menu.sub->area->hidden);
    EXPECT_FLOAT_EQ(Row(0).row->alpha, 1.0f);
    // Still one: the lines revealed by skipping add no sound of their own.
    EXPECT_EQ(Sounds(ExperienceMenu::kShowSound), 1);
}

} // namespace experience_menu_test
} // namespace qrn::test
