// The ability menu over test layouts: which perks it lists for the member's points, the reveal of
// a new perk (the focus walking to it, the unlock, the flash, closing), the top panel's texts and
// overview, the list's scrolling to the focused perk, and the crew panel opening it.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Definitions/Base/ExperienceDefinition.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/PerkDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Hud/Menus/AbilityButton.h"
#include "Game/Hud/Menus/AbilityMenu.h"
#include "Game/Hud/Menus/AbilityMenuScrollArea.h"
#include "Game/Hud/Menus/AbilityMenuTop.h"
#include "Game/Hud/Menus/InfoPanelCrew.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"

#include "tests/Game/DefineSupport.h"
#include "tests/Game/Hud/Menus/AbilityLayouts.h"
#include "tests/Game/Hud/Menus/LoadoutLayouts.h"
#include "tests/Support/DesignView.h"
#include "tests/Support/LayoutSprites.h"
#include "tests/Support/PromptContent.h"
#include "tests/Support/RecordingSoundPlayer.h"

namespace qrn::test {
namespace {

// The short names tie the expected positions below to the shared layout sizes, so a changed layout
// box moves the expectations with it. The numbers quoted in this file assume a list 400 high with
// buttons 100 high.
constexpr float kListWidth = kAbilityListWidth;
constexpr float kListHeight = kAbilityListHeight;
constexpr float kButtonWidth = kAbilityButtonWidth;
constexpr float kButtonHeight = kAbilityButtonHeight;

// The ability layouts, the bare info panels and the menu's strings.
void WriteAbilityContent(const std::string& dir)
{
    LayoutSprites menus;
    AddAbilityLayouts(menus);
    menus.WriteSet(dir, "Menus/game_menus");
    WriteBareInfoLayouts(dir);
    // Each line is a key, a tab and the English text, with %1% where the menu puts a number or
    // name. Only u2 has a description, so the test that reads the description focuses that perk.
    WriteContentFile(dir, "en_ability.csv",
                     "perk_u1\tFirst\nperk_u2\tSecond\nperk_u3\tThird\nperk_u4\tFourth\nperk_u5\tFifth\n"
                     "perk_new\tNew ability\nperk_u2_desc\tThe second one\n"
                     "ability_category_upgrades_level\tLevel %1%\n"
                     "ability_category_starting_level\tStarting\n"
                     "ability_unlocked\tUnlocked\nability_header\t%1%'s abilities\n"
                     "ability_cooldown_1\tCooldown: %1% turn\nability_cooldown_n\tCooldown: %1% turns\n"
                     "ability_uses\tUses: %1%\nability_charges\tCharges\nability_passive\tPassive\n"
                     "info_level\tLevel %1%\ninfo_next_level\tNext level:\ninfo_max_level\tHighest level\n"
                     "persona_piper_name\tPiper\nclass_pilot\tPilot\n"
                     "ability_unlock\tUnlock\ncontinue\tContinue\n");
}

// The definitions hold interned string references instead of std::string, so names assembled in a
// test go through here first.
mapped_const_string_ref Ref(const std::string& text)
{
    return mapped_const_string_ref::InternString(text);
}

// The cast gives null both for a null item and for an item of another type, and both come back as
// "<no label>". A missing widget therefore shows up as a text mismatch and does not crash the
// test.
std::string TextOf(const MenuItem* item)
{
    const auto* label = dynamic_cast<const Label*>(item);
    return label != nullptr ? label->BuildText() : std::string("<no label>");
}

// Gives each test a member "piper" with three perks and 250 stored points, a sound player that
// records its calls, and a clock moved by hand. Tests open a menu, feed it presses and frames, and
// read its public state.
class AbilityMenuTest : public ::testing::Test
{
protected:
    static constexpr float kStep = 0.01f;

    // The definition tables are shared by the whole test program, so they are emptied before being
    // filled. DefinePersona has to come before SetPoints, which looks the persona up in its table.
    AbilityMenuTest()
    {
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        ClearTables();
        content_.components.sound = &sound_;
        // The perk at index n needs the amount at n + 1: u1 opens at 100, u2 at 200 and u3 at 300.
        // The leading 0 opens no perk.
        Define<ExperienceDefinition>("upgrades").Amounts = {0, 100, 200, 300};
        for (const char* perk : {"u1", "u2", "u3", "u4", "u5", "new"})
            Define<PerkDefinition>(perk);
        DefinePersona({"u1", "u2", "u3"});
        SetPoints(250);
    }
    ~AbilityMenuTest() override
    {
        // The menu goes before the tables it was built from are emptied; left to the member's own
        // destruction it would outlive them.
        menu_.reset();
        ClearTables();
    }

    // The quest table is left out on purpose of the list: the quest is defined while the members
    // are built, before the constructor body calls this, and the campaign still needs it.
    static void ClearTables()
    {
        TableOf<ExperienceDefinition>().Clear();
        TableOf<PerkDefinition>().Clear();
        TableOf<PersonaDefinition>().Clear();
        TableOf<ActionDefinition>().Clear();
        TableOf<MenuDefinition>().Clear();
    }

    // "piper" with one "upgrades" category of these perks, level by level.
    void DefinePersona(const std::vector<std::string>& perks)
    {
        // Crew records made earlier still point at the persona that this drops, which is why the
        // loop at the end points them at the new one.
        TableOf<PersonaDefinition>().Clear();
        PersonaDefinition& persona = Define<PersonaDefinition>("piper");
        persona.LocalizedNameId = Ref("persona_piper_name");
        persona.LocalizedClassId = Ref("class_pilot");
        PersonaLevelCategory category;
        category.Type = Ref("upgrades");
        for (const std::string& perk : perks)
            category.Levels.push_back({Ref(perk), {}});
        persona.LevelCategories = {category};
        // The record points at the persona it was made with.
        for (auto& [name, record] : session_.persistent->Crew)
            record.Persona = &persona;
    }
    void SetPoints(int32_t points)
    {
        // The index operator creates the record on the first call, and later calls only change its
        // points. The persona must already be defined for Find to return it.
        ExperienceState& record = session_.persistent->Crew["piper"];
        record.Persona = PersonaDefinition::Find("piper");
        // The key has to equal the persona's category type and the name of the threshold table,
        // which are both "upgrades".
        record.Experience["upgrades"] = points;
    }

    // Replaces any menu opened before, so buttons and references taken from the former one must
    // not be used afterwards. The default makes the menu use the record's points; another value is
    // used in their place.
    AbilityMenu& Open(int32_t experience = AbilityMenu::kStoredPoints)
    {
        menu_ = std::make_shared<AbilityMenu>(&session_, &content_.components, "piper", experience);
        return *menu_;
    }
    std::vector<AbilityButton*> Buttons() const
    {
        std::vector<AbilityButton*> buttons;
        // ButtonAt returns null past the last button, which ends the loop. The pointers belong to
        // the menu.
        for (int32_t i = 0; menu_->ButtonAt(i) != nullptr; ++i)
            buttons.push_back(menu_->ButtonAt(i));
        return buttons;
    }
    std::vector<std::string> ListedPerks() const
    {
        std::vector<std::string> perks;
        for (const AbilityButton* button : Buttons())
            perks.push_back(button->GetPerkName());
        return perks;
    }
    void Frame()
    {
        // The clock moves first, so the time handed to the menu already includes the step it is
        // told has passed.
        clock_ += kStep;
        menu_->Update(FrameParams{kStep, clock_, false});
    }
    // Uses a fresh input for each press, so no action stays held into the next one. No time passes
    // here; a test that needs an update afterwards calls Frame itself.
    bool Press(const char* action)
    {
        UserInput input;
        input.GetAction(action).Press();
        return menu_->HandleInput(input);
    }
    // Counts over everything recorded so far, so tests either compare with an earlier count or
    // clear the calls first.
    int CuesOf(const std::string& cue) const
    {
        int count = 0;
        for (const RecordingSoundPlayer::Call& call : sound_.calls)
            if (call.kind == RecordingSoundPlayer::Kind::Play && call.cue == cue)
                ++count;
        return count;
    }
    // Five levels 10 points apart, all reached: a reveal of the fifth walks four steps.
    void OpenFiveForReveal()
    {
        // The fifth perk needs the amount at index 5, which is 50, so 50 points list all five.
        // PrepareUnlock counts from 0, hence 4 for the fifth button.
        TableOf<ExperienceDefinition>().Clear();
        Define<ExperienceDefinition>("upgrades").Amounts = {0, 10, 20, 30, 40, 50};
        DefinePersona({"u1", "u2", "u3", "u4", "u5"});
        SetPoints(50);
        Open();
        menu_->PrepareUnlock("upgrades", 4);
    }
    // Updates until the menu is ready to unlock, at most two seconds.
    void FramesUntilReady()
    {
        // The cap keeps the loop finite if the menu does not get ready; it then returns without
        // failing, and the ready flag tells the difference. A five-button reveal takes about 0.65
        // s, or some 65 of the 200 frames.
        for (int i = 0; i < 200 && !menu_->ready; ++i)
            Frame();
    }

    DesignViewScope view_;
    PromptContent content_{WriteAbilityContent};
    RecordingSoundPlayer sound_;
    // A campaign needs a quest to log.
    bool questDefined_ = [] {
        // Tests in the same program share the table, so the quest is added only when none is
        // there.
        if (TableOf<QuestDefinition>().size() == 0)
            Define<QuestDefinition>("quest");
        return true;
    }();
    // Members are built in the order they are declared, so the quest above exists by the time the
    // Persistent is made.
    GameSession session_{std::make_shared<Persistent>()};
    std::shared_ptr<AbilityMenu> menu_;
    double clock_ = 0.0;
};

// A threshold counts as reached when the points equal it: 200 lists u2, while 99 falls one short
// of u1 and lists nothing. The explicit 300 shows that a given total replaces the stored 250.
TEST_F(AbilityMenuTest, ListsOneButtonPerLevelThePointsReach)
{
    const struct
    {
        int32_t experience;
        std::vector<std::string> perks;
    } cases[] = {
        // The stored 250 points: thresholds 100 and 200 are reached, 300 is not.
        {AbilityMenu::kStoredPoints, {"u1", "u2"}}, {300, {"u1", "u2", "u3"}}, {200, {"u1", "u2"}}, {99, {}}, {0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.experience);
        Open(c.experience);
        EXPECT_EQ(ListedPerks(), c.perks);
    }
}

TEST_F(AbilityMenuTest, ButtonsStackDownTheListCentredWithTheirLevelNumbers)
{
    Open();
    const std::vector<AbilityButton*> buttons = Buttons();
    // Stops the test on a wrong count, because buttons[1] is read below.
    ASSERT_EQ(buttons.size(), 2u);
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i);
        const AbilityButton& button = *buttons[i];
        EXPECT_EQ(button.GetCategory(), "upgrades");
        // The stored level counts from 0 and the label from 1, so the button with level 0 reads
        // "Level 1".
        EXPECT_EQ(button.level, static_cast<int32_t>(i));
        EXPECT_EQ(TextOf(button.levelLabel), "Level " + std::to_string(i + 1));
        EXPECT_FLOAT_EQ(button.layoutRect.x, (kListWidth - kButtonWidth) * 0.5f);
        EXPECT_FLOAT_EQ(button.layoutRect.y, static_cast<float>(i) * kButtonHeight);
        // The assigned rectangle spans the full width of the list, while the layout rectangle is
        // the button's own box centred in it.
        EXPECT_FLOAT_EQ(button.assignedRect.x, 0.0f);
        EXPECT_FLOAT_EQ(button.assignedRect.width, kListWidth);
        EXPECT_TRUE(button.focusPanel != nullptr && button.focusPanel->hidden);
    }
    // The inner label is held weakly; the pointer from lock() lives until the end of the
    // statement, long enough to read the text.
    EXPECT_EQ(TextOf(buttons[1]->innerLabel.lock().get()), "Second");
    // Only the last one reaches further, so that it too can come to the list's middle.
    EXPECT_FLOAT_EQ(buttons[0]->assignedRect.height, kButtonHeight);
    EXPECT_FLOAT_EQ(buttons[1]->assignedRect.height, kButtonHeight + 0.5f * (kListHeight - kButtonHeight));
}

// Thresholds missing past the list count as 0, which every point total reaches: the levels end the
// list, not the thresholds.
TEST_F(AbilityMenuTest, LevelsPastTheThresholdsAreListedOnceEachWithoutANumber)
{
    TableOf<ExperienceDefinition>().Clear();
    // Only u1 has a threshold, 100. At 100 points it is reached, and the four levels after it
    // compare with 0. At 99 the list is empty although those four would pass, so listing ends at
    // the first level that is not reached.
    Define<ExperienceDefinition>("upgrades").Amounts = {0, 100};
    DefinePersona({"u1", "u2", "u3", "u4", "u5"});
    const struct
    {
        int32_t points;
        std::vector<std::string> perks;
    } cases[] = {
        {100, {"u1", "u2", "u3", "u4", "u5"}},
        {5000, {"u1", "u2", "u3", "u4", "u5"}},
        {99, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        Open(c.points);
        EXPECT_EQ(ListedPerks(), c.perks);
    }
    Open(100);
    const std::vector<AbilityButton*> buttons = Buttons();
    ASSERT_EQ(buttons.size(), 5u);
    // The first button has a threshold of its own and keeps its number; the others get level -1
    // and an empty label.
    EXPECT_EQ(buttons[0]->level, 0);
    for (size_t i = 1; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->level, -1) << i;
        EXPECT_EQ(TextOf(buttons[i]->levelLabel), "") << i;
    }
}

// Covers a crew name that matches neither a persona nor a record, and then a menu made with no
// session at all.
TEST_F(AbilityMenuTest, AMemberWithoutPersonaOrRecordListsNothing)
{
    menu_ = std::make_shared<AbilityMenu>(&session_, &content_.components, "nobody", AbilityMenu::kStoredPoints);
    EXPECT_TRUE(ListedPerks().empty());
    // With no button to focus, several updates must still pass without picking one for the top
    // panel.
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(menu_->shownButton, nullptr);
    // Without a campaign the persona still lists by the given points; the top panel stays empty.
    menu_ = std::make_shared<AbilityMenu>(nullptr, &content_.components, "piper", 100);
    EXPECT_EQ(ListedPerks(), std::vector<std::string>({"u1"}));
    Frame();
    // The panel describes a crew record, and a menu without a session has none to give it, even
    // though a button is listed.
    EXPECT_EQ(TextOf(menu_->top->abilityHeader), "");
}

// The placeholder takes over the category and level of the button it stands for; only the perk
// differs. The real name waits in perkToUnlock until the unlock.
TEST_F(AbilityMenuTest, PreparingARevealShowsThePlaceholderAndOnlyTheUnlockPrompt)
{
    OpenFiveForReveal();
    EXPECT_TRUE(menu_->unlockMode);
    EXPECT_EQ(menu_->pendingIndex, 4);
    EXPECT_EQ(menu_->perkToUnlock, "u5");
    AbilityButton& pending = *menu_->ButtonAt(4);
    EXPECT_EQ(pending.GetPerkName(), "new");
    EXPECT_EQ(pending.GetCategory(), "upgrades");
    EXPECT_EQ(pending.level, 4);
    Frame();
    ASSERT_NE(menu_->bar, nullptr);
    EXPECT_TRUE(menu_->bar->entries[AbilityMenu::kBackEntry].hidden);
    EXPECT_FALSE(menu_->bar->entries[AbilityMenu::kUnlockEntry].hidden);
    EXPECT_STREQ(menu_->bar->entries[AbilityMenu::kUnlockEntry].textKey, "ability_unlock");
}

// Two buttons are listed, so index 2 is one past the end, -1 lies before the start, and "crew" is
// a category the persona lacks. Each case opens a new menu, and the prompts must stay those of
// browsing.
TEST_F(AbilityMenuTest, PreparingAButtonThatIsNotListedChangesNothing)
{
    const struct
    {
        const char* category;
        int32_t n;
    } cases[] = {{"upgrades", 2}, {"upgrades", -1}, {"crew", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.category) + " " + std::to_string(c.n));
        Open();
        menu_->PrepareUnlock(c.category, c.n);
        EXPECT_FALSE(menu_->unlockMode);
        EXPECT_EQ(menu_->pendingIndex, -1);
        EXPECT_EQ(ListedPerks(), std::vector<std::string>({"u1", "u2"}));
        Frame();
        EXPECT_FALSE(menu_->bar->entries[AbilityMenu::kBackEntry].hidden);
        EXPECT_TRUE(menu_->bar->entries[AbilityMenu::kUnlockEntry].hidden);
    }
}

// The first step waits 0.25 s; each later one 0.25 / ((4 + 1) * 0.5) = 0.1 s for the fifth button.
TEST_F(AbilityMenuTest, TheRevealOfTheFifthButtonStepsOneButtonEveryTenthOfASecond)
{
    OpenFiveForReveal();
    ASSERT_EQ(menu_->FocusedIndex(), 0);
    std::vector<int32_t> visited;
    std::vector<double> times;
    // Times are measured from the clock before the first frame, so they count the steps the menu
    // has been given.
    const double start = clock_;
    int32_t last = menu_->FocusedIndex();
    for (int i = 0; i < 200 && !menu_->ready; ++i) {
        Frame();
        const int32_t now = menu_->FocusedIndex();
        // Only changes of focus are recorded. A skipped button would leave a gap in the visited
        // list, and a step back would appear as an extra entry.
        if (now != last) {
            visited.push_back(now);
            times.push_back(clock_ - start);
            last = now;
        }
    }
    ASSERT_TRUE(menu_->ready);
    EXPECT_EQ(visited, std::vector<int32_t>({1, 2, 3, 4}));
    ASSERT_EQ(times.size(), 4u);
    // The focus can move only on a frame, so a wait may end a step or so away from its exact
    // length. That allows 0.025 s on the first wait and 0.015 s on the later ones.
    EXPECT_NEAR(times[0], 0.25, 2.5 * kStep);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[i - 1], 0.1, 1.5 * kStep) << i;
    // Ready one step time after arriving, the focus mark pulsing on the new perk.
    EXPECT_NEAR(clock_ - start - times.back(), 0.1, 1.5 * kStep);
    const AbilityButton& pending = *menu_->ButtonAt(4);
    // The focus mark is hidden on listed buttons at first; here it must be visible and its
    // animation segment looping.
    ASSERT_NE(pending.focusPanel, nullptr);
    EXPECT_FALSE(pending.focusPanel->hidden);
    EXPECT_TRUE(pending.focusPanel->segmentLoops);
}

TEST_F(AbilityMenuTest, AcceptBeforeTheFocusArrivesDoesNothing)
{
    OpenFiveForReveal();
    // Thirty frames are 0.3 s. The first step comes at about 0.25 s and the fifth button is
    // reached at about 0.55 s, so the focus is still on its way throughout.
    for (int i = 0; i < 30; ++i) {
        Frame();
        EXPECT_TRUE(Press("menu_accept")) << "the input is always taken";
    }
    EXPECT_FALSE(menu_->ready);
    EXPECT_EQ(menu_->pendingIndex, 4);
    EXPECT_EQ(menu_->ButtonAt(4)->GetPerkName(), "new");
    EXPECT_EQ(CuesOf(AbilityMenu::kUnlockSound), 0);
    EXPECT_FLOAT_EQ(menu_->flashTimer, 0.0f);
    // Calling it directly before the focus arrives is refused too.
    menu_->Unlock();
    EXPECT_EQ(menu_->ButtonAt(4)->GetPerkName(), "new");
    EXPECT_FALSE(menu_->closed);
}

// Follows both uses of accept: the first press swaps the placeholder for the real perk, the second
// closes the menu. The checks up to the first Frame see what the press did at once, with no update
// in between.
TEST_F(AbilityMenuTest, UnlockingShowsThePerkPlaysTheCueAndFlashesThenAcceptCloses)
{
    OpenFiveForReveal();
    FramesUntilReady();
    ASSERT_TRUE(menu_->ready);
    EXPECT_TRUE(Press("menu_accept"));
    AbilityButton& revealed = *menu_->ButtonAt(4);
    EXPECT_EQ(revealed.GetPerkName(), "u5");
    EXPECT_EQ(revealed.level, 4);
    EXPECT_TRUE(revealed.focusPanel->hidden);
    // An empty handler means that the next accept has nothing to activate on the revealed button.
    EXPECT_FALSE(revealed.onActivate);
    EXPECT_EQ(CuesOf(AbilityMenu::kUnlockSound), 1);
    // No frame has run since the press, so the timer still holds its full length.
    EXPECT_FLOAT_EQ(menu_->flashTimer, AbilityMenu::kFlashSeconds);
    EXPECT_FALSE(menu_->ready);
    EXPECT_EQ(menu_->pendingIndex, -1);
    EXPECT_TRUE(menu_->Revealed());
    // The top panel already describes the new perk without waiting for an update.
    EXPECT_EQ(TextOf(menu_->top->abilityHeader), "Fifth");
    EXPECT_STREQ(menu_->bar->entries[AbilityMenu::kUnlockEntry].textKey, "continue");
    // A second unlock does nothing more.
    menu_->Unlock();
    EXPECT_EQ(CuesOf(AbilityMenu::kUnlockSound), 1);

    Frame();
    EXPECT_TRUE(menu_->bar->entries[AbilityMenu::kBackEntry].hidden);
    EXPECT_FALSE(menu_->bar->entries[AbilityMenu::kUnlockEntry].hidden);
    EXPECT_FALSE(menu_->closed);
    // Counted beforehand, so that only a cue played by the closing press is measured.
    const int acceptsBefore = CuesOf("menu_ok");
    EXPECT_TRUE(Press("menu_accept"));
    Frame();
    EXPECT_TRUE(menu_->closed);
    EXPECT_EQ(CuesOf("menu_ok"), acceptsBefore + 1);
}

TEST_F(AbilityMenuTest, SkipClosesAfterTheRevealButNotBefore)
{
    OpenFiveForReveal();
    FramesUntilReady();
    // Before the unlock the menu takes the press but stays open, although the focus has already
    // arrived.
    EXPECT_TRUE(Press("skip"));
    EXPECT_FALSE(menu_->closed);
    EXPECT_TRUE(Press("menu_accept"));
    EXPECT_TRUE(menu_->Revealed());
    const int acceptsBefore = CuesOf("menu_ok");
    EXPECT_TRUE(Press("skip"));
    // Closed is read straight after the press, so skip must take effect without a frame.
    EXPECT_TRUE(menu_->closed);
    EXPECT_EQ(CuesOf("menu_ok"), acceptsBefore + 1);
}

TEST_F(AbilityMenuTest, BrowsingClosesOnCancelOrInfoWithTheCancelCue)
{
    for (const char* action : {"menu_cancel", "menu_info"}) {
        SCOPED_TRACE(action);
        // Without this, the cancel cue of the first action would satisfy the check for the second.
        sound_.calls.clear();
        Open();
        Frame();
        EXPECT_TRUE(Press(action));
        Frame();
        EXPECT_TRUE(menu_->closed);
        EXPECT_GE(CuesOf("menu_cancel"), 1);
    }
    // Accept while browsing only activates the focused perk.
    Open();
    Frame();
    EXPECT_TRUE(Press("menu_accept"));
    Frame();
    EXPECT_FALSE(menu_->closed);
}

// d = 1 - timer / 0.3: full white while d < 0.2 (0.06 s), then (1 - t)^2 for t = (d - 0.2) / 0.8.
TEST_F(AbilityMenuTest, TheFlashIsFullForSixHundredthsThenFadesOverTheRest)
{
    // At 0.12 s, d is 0.4 and t is 0.25, so the alpha is 0.75 squared, 0.5625. At 0.06 s, t is 0
    // and the fade starts from 1 without a jump. The 0.5 s case has a negative timer; the formula
    // alone would rise again to about 0.69, so the result must be held at 0.
    const struct
    {
        float elapsed;
        float alpha;
    } cases[] = {
        {0.0f, 1.0f},   {0.03f, 1.0f},    {0.059f, 1.0f}, {0.06f, 1.0f}, {0.12f, 0.5625f},
        {0.18f, 0.25f}, {0.24f, 0.0625f}, {0.3f, 0.0f},   {0.5f, 0.0f},
    };
    // The function takes the time left, so the elapsed time is subtracted from the full length.
    for (const auto& c : cases)
        EXPECT_NEAR(AbilityFlashAlpha(AbilityMenu::kFlashSeconds - c.elapsed), c.alpha, 1e-3f) << c.elapsed;

    OpenFiveForReveal();
    FramesUntilReady();
    Press("menu_accept");
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_NEAR(menu_->flashTimer, AbilityMenu::kFlashSeconds - 5 * kStep, 1e-4f);
    // With the five frames before, 0.35 s have passed, more than the flash lasts, and the timer
    // must stop at 0 instead of going negative.
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_FLOAT_EQ(menu_->flashTimer, 0.0f);
}

TEST_F(AbilityMenuTest, TheOverviewListsCooldownUsesAndChargesOrPassive)
{
    // The three actions cover both a cooldown and a use limit, a cooldown alone, and neither. A
    // value left at its default must add no line.
    ActionDefinition& once = Define<ActionDefinition>("snipe");
    once.Cooldown = 1;
    once.UsesPerMission = 2;
    ActionDefinition& slow = Define<ActionDefinition>("bomb");
    slow.Cooldown = 3;
    Define<ActionDefinition>("free");
    // A cooldown of 1 picks the singular string and 3 the plural. Either charge property gives
    // "Charges", unless the passive upgrade flag is set as well. Whatever yields no line falls
    // back to "Passive", including an action name that has no definition.
    const struct
    {
        const char* name;
        const char* action;
        const char* property;
        const char* value;
        bool passiveUpgrade;
        const char* text;
        int32_t lines;
    } cases[] = {
        {"double", "snipe", nullptr, nullptr, false, "Cooldown: 1 turn\nUses: 2\n", 2},
        {"slow", "bomb", nullptr, nullptr, false, "Cooldown: 3 turns\n", 1},
        {"free_action", "free", nullptr, nullptr, false, "Passive\n", 1},
        {"unknown_action", "no_such_action", nullptr, nullptr, false, "Passive\n", 1},
        {"charged", nullptr, "ChargeStepDamage", "2;4", false, "Charges\n", 1},
        {"healing", nullptr, "ChargeStepHeal", "1", false, "Charges\n", 1},
        {"upgrade", nullptr, "ChargeStepDamage", "2;4", true, "Passive\n", 1},
        {"plain", nullptr, nullptr, nullptr, false, "Passive\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a perk of its own name, so actions and properties do not carry over; a
        // null field leaves that part of the perk unset.
        PerkDefinition& perk = Define<PerkDefinition>(c.name);
        if (c.action != nullptr)
            perk.ActionChanges.Actions.push_back(Ref(c.action));
        if (c.property != nullptr)
            perk.Properties[c.property] = Variant(std::string(c.value));
        if (c.passiveUpgrade)
            perk.Properties["ChargePassiveUpgrade"] = Variant(true);
        const AbilityOverview overview = AbilityMenuTop::BuildOverview(perk);
        EXPECT_EQ(overview.text, c.text);
        EXPECT_EQ(overview.lines, c.lines);
    }
}

TEST_F(AbilityMenuTest, TwoOverviewLinesGoToTheDoubleLabelAndOneToTheSingle)
{
    ActionDefinition& snipe = Define<ActionDefinition>("snipe");
    snipe.Cooldown = 1;
    snipe.UsesPerMission = 2;
    Define<PerkDefinition>("double").ActionChanges.Actions.push_back(Ref("snipe"));
    Open();
    AbilityMenuTop& top = *menu_->top;
    // The record exists because the fixture has set points for "piper".
    const ExperienceState& record = *menu_->CrewRecord();
    top.Show(record, "double", "upgrades", 0);
    EXPECT_EQ(TextOf(top.overviewDouble), "Cooldown: 1 turn\nUses: 2\n");
    EXPECT_EQ(TextOf(top.overviewSingle), "");
    // Showing a one-line perk after a two-line one must also empty the double label, or the old
    // text would stay beside the new.
    top.Show(record, "u2", "upgrades", 1);
    EXPECT_EQ(TextOf(top.overviewSingle), "Passive\n");
    EXPECT_EQ(TextOf(top.overviewDouble), "");
}

TEST_F(AbilityMenuTest, TheTopPanelDescribesTheFocusedPerkAndTheMembersStanding)
{
    // The class level is the number of thresholds reached after the leading 0: 250 points pass 100
    // and 200, giving level 2 with 300 next. At 900 the level stays at 3, as no further threshold
    // exists.
    const struct
    {
        int32_t points;
        const char* classLine;
        const char* next;
    } cases[] = {
        {250, "Pilot - Level 2", "Next level: 300"},
        {0, "Pilot - Level 0", "Next level: 100"},
        {300, "Pilot - Level 3", "Highest level"},
        {900, "Pilot - Level 3", "Highest level"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        SetPoints(c.points);
        // The explicit 300 lists all three perks in each case, even with 0 stored points, while
        // the class line and experience labels must follow the stored total.
        Open(300);
        // The top panel follows the focus on an update, so the focus is moved first and a frame
        // run after it.
        menu_->list->GetNavigator().SetFocus(menu_->list->children[1]);
        Frame();
        ASSERT_EQ(menu_->shownButton, menu_->ButtonAt(1));
        const AbilityMenuTop& top = *menu_->top;
        EXPECT_EQ(top.perkName, "u2");
        EXPECT_EQ(TextOf(top.header), "Piper's abilities");
        EXPECT_EQ(TextOf(top.abilityHeader), "Second");
        EXPECT_EQ(TextOf(top.abilityDescription), "The second one");
        EXPECT_EQ(TextOf(top.abilityLevel), "Level 2 - Unlocked");
        EXPECT_EQ(TextOf(top.classLabel), c.classLine);
        EXPECT_EQ(TextOf(top.expLabel), std::to_string(c.points));
        EXPECT_EQ(TextOf(top.expNextLabel), c.next);
    }
    // The starting category has no level number.
    menu_->top->Show(*menu_->CrewRecord(), "u1", "starting", 0);
    EXPECT_EQ(TextOf(menu_->top->abilityLevel), "Starting - Unlocked");
}

// Five buttons 100 high in a 400-high list; the last one's assigned height is 250, so the content
// reaches 650 and the scroll 250 at most.
TEST_F(AbilityMenuTest, TheListScrollsTheFocusedPerkToItsMiddleWithinTheAssignedBounds)
{
    TableOf<ExperienceDefinition>().Clear();
    Define<ExperienceDefinition>("upgrades").Amounts = {0, 10, 20, 30, 40, 50};
    DefinePersona({"u1", "u2", "u3", "u4", "u5"});
    Open(50);
    AbilityMenuScrollArea& list = *menu_->list;
    const fpRect bounds = list.GetContentBounds();
    EXPECT_FLOAT_EQ(bounds.y, 0.0f);
    EXPECT_FLOAT_EQ(bounds.height, 4.0f * kButtonHeight + kButtonHeight + 0.5f * (kListHeight - kButtonHeight));
    const struct
    {
        // The offset is the button's centre less half the list: 100 * i + 50 - 200. Buttons 0 and
        // 1 give -150 and -50, held at 0; button 2 gives 50; button 4 gives 250, exactly the
        // largest scroll.
        int32_t focused;
        float offset;
    } cases[] = {{0, 0.0f}, {1, 0.0f}, {2, 50.0f}, {3, 150.0f}, {4, 250.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focused);
        // Starts from a wrong offset on both axes, so a call that did nothing would fail, and the
        // sideways part must return to 0.
        list.wantedOffset = fpVector2(30.0f, -5.0f);
        list.GetNavigator().SetFocus(list.children[static_cast<size_t>(c.focused)]);
        list.ScrollToFocused();
        EXPECT_FLOAT_EQ(list.wantedOffset.y, c.offset);
        EXPECT_FLOAT_EQ(list.wantedOffset.x, 0.0f);
    }
    // A drag keeps the offset it scrolled to.
    list.dragActive = true;
    // The last button still has the focus and would pull the offset to 250; 12 must survive while
    // the drag is active.
    list.wantedOffset.y = 12.0f;
    list.ScrollToFocused();
    EXPECT_FLOAT_EQ(list.wantedOffset.y, 12.0f);
    // Hidden buttons leave the bounds.
    list.children.back()->hidden = true;
    // Hiding the last button takes away its whole assigned height of 250, leaving 400 of the 650.
    EXPECT_FLOAT_EQ(list.GetContentBounds().height, 4.0f * kButtonHeight);
}

TEST_F(AbilityMenuTest, TheCrewPanelOpensTheMembersAbilityMenu)
{
    InfoPanelCrew panel("info_crew", &content_.components, &session_);
    // The name is set before opening, since the sub menu is made for the member that the panel
    // shows.
    panel.memberName = "piper";
    panel.OpenSubMenu();
    ASSERT_TRUE(panel.HasSubMenu());
    const auto* opened = dynamic_cast<const AbilityMenu*>(panel.subMenu.get());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->memberName, "piper");
    EXPECT_EQ(opened->session, &session_);
    // By the stored points.
    EXPECT_NE(opened->ButtonAt(1), nullptr);
    // The stored 250 points list two perks, so index 1 is the last button; a third would mean that
    // another total was used.
    EXPECT_EQ(opened->ButtonAt(2), nullptr);
    EXPECT_FALSE(opened->unlockMode);
}

} // namespace
} // namespace qrn::test
