// The ranking over test layouts: the medals against the summed thresholds, the reputation the
// whole campaign offers, the slot's values and difficulty, the "done" delay and the tap rule.
#include "Game/Hud/Menus/RankingMenu.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"
#include "Game/Definitions/Mission/RankingDefinition.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Persistence/SaveSummary.h"
#include "Game/Persistence/SpaceMapState.h"

#include "tests/Game/DefineSupport.h"
#include "tests/Support/DesignView.h"
#include "tests/Support/LayoutSprites.h"
#include "tests/Support/PromptContent.h"

namespace qrn::test {
namespace ranking_menu_test {

// A power of two, so that the delay counts down exactly.
constexpr float kStep = 1.0f / 64.0f;
// The labels of the full layout start at 0, 2 and 4, so six frames leave the outro frames 4 and 5.
// The count has to stay above the last label's start, or the outro would have no frames to play.
constexpr uint32_t kMenuFrames = 6;

// "menu_ranking" with its five values, the three medal panels (64 x 64; the reputation's at
// (1260, 404)), the prompt bar and an outro of two frames; or, bare, with none of them. The medals
// are 10 x 10 boxes.
void WriteRankingLayouts(const std::string& dir, bool bare)
{
    // The child entries below name these boxes. The icon's 64 x 64 size also fixes the medal
    // positions that the dump test expects: a panel at (1260, 404) has its middle at (1292, 436).
    LayoutSprites set;
    set.AddBox("value", 260.0f, 50.0f);
    set.AddBox("icon", 64.0f, 64.0f);
    set.AddBox("bar", 1920.0f, 80.0f);
    // The bare box has no children, a default frame count and no labels, so it lacks an outro too;
    // the bare test relies on that when it expects the menu to be closed right after accept.
    if (bare)
        set.AddBox("menu_ranking", 1920.0f, 1080.0f);
    else
        set.AddBox("menu_ranking", 1920.0f, 1080.0f,
                   {{"label_rounds_value", "value", {960.0f, 320.0f}},
                    {"label_reputation_value", "value", {960.0f, 410.0f}},
                    {"label_fails_value", "value", {960.0f, 500.0f}},
                    {"label_time_value", "value", {960.0f, 590.0f}},
                    {"label_difficulty_value", "value", {960.0f, 680.0f}},
                    {"panel_rounds_icon", "icon", {1260.0f, 314.0f}},
                    {"panel_reputation_icon", "icon", {1260.0f, 404.0f}},
                    {"panel_fails_icon", "icon", {1260.0f, 494.0f}},
                    {"indicatorbar_bot", "bar", {0.0f, 1000.0f}}},
                   kMenuFrames)
            .labelRecords = {{0, "intro"}, {2, "idle"}, {4, "outro"}};
    // Both layouts get the medal sprites. When the bare menu shows no medal, the cause is
    // therefore the absent panel and not an absent sprite.
    for (const char* medal : {"ranking_gold", "ranking_silver", "ranking_bronze"})
        set.AddBox(medal, 10.0f, 10.0f);
    set.WriteSet(dir, "Menus/main_menus");
}

// The layout is chosen at compile time because TEST_F default-constructs its fixture and leaves no
// room for a constructor argument. The two aliases after the class give each layout its own suite
// name.
template <bool Bare>
class RankingFixture : public ::testing::Test
{
protected:
    // The members are initialised before this body runs, so content_ exists by the time the widget
    // types are registered. Menus are built later, in the test bodies, when both are in place.
    RankingFixture()
    {
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        // The tables belong to no fixture object and outlive each test, so they are emptied here
        // as well as in the destructor. The clearing has to precede the "default" definition,
        // which it would otherwise remove.
        ClearTables();
        Define<MenuDefinition>("default");
    }
    ~RankingFixture() override { ClearTables(); }

    // Covers each definition type that the helpers and tests of this suite define. A test that
    // defines a further type needs it added here, or its entries stay behind for the next test.
    static void ClearTables()
    {
        TableOf<MenuDefinition>().Clear();
        TableOf<RankingDefinition>().Clear();
        TableOf<TerritoryDefinition>().Clear();
        TableOf<EncounterDefinition>().Clear();
        TableOf<MissionObjectiveDefinition>().Clear();
        TableOf<DifficultyDefinition>().Clear();
    }

    // A territory whose map holds nodes with these encounters (empty for none), in order.
    void DefineTerritory(const std::string& name, const std::vector<std::string>& encounters)
    {
        // The name "map_" + name is the link between the definition and its graph: the loader gets
        // the territory, reads Map from it and looks up graphs_ under the same string.
        Define<TerritoryDefinition>(name).Map = mapped_const_string_ref::InternString("map_" + name);
        // A node's id is its position in the list, since the size is read before the node is
        // added: {"station", "", "station"} gives the ids 0, 1 and 2, with no encounter on 1.
        std::vector<SpaceMapNode> nodes;
        for (const std::string& encounter : encounters)
            nodes.emplace_back(static_cast<int32_t>(nodes.size()), "node", encounter, fpVector2());
        graphs_["map_" + name] = nodes;
    }
    // A main mission of two objectives (in two groups) and that many master-loot chests.
    static void DefineMission(const std::string& name, int32_t first, int32_t second, int32_t chests,
                              MissionType type = MissionType::Tolva)
    {
        // The default type is the one that counts as a main mission; passing MissionType::Bar
        // makes the same content a side mission.
        EncounterDefinition& encounter = Define<EncounterDefinition>(name);
        encounter.MissionType = type;
        // The counter serves both as the suffix of the objective's name and as its group. The name
        // is built before the increment, so "station" gets "station_objective_0" in group 0 and
        // "station_objective_1" in group 1.
        int32_t group = 0;
        for (int32_t reputation : {first, second}) {
            const std::string objective = name + "_objective_" + std::to_string(group);
            Define<MissionObjectiveDefinition>(objective).Reputation = reputation;
            encounter.MissionObjectives.push_back({mapped_const_string_ref::InternString(objective), group++});
        }
        // The chests all carry the same name, as their number alone matters: the expected sums
        // take one point of reputation for each.
        for (int32_t i = 0; i < chests; ++i)
            encounter.MasterLoot.push_back(mapped_const_string_ref::InternString("chest"));
    }
    // The returned function captures this, so it must not be called once the fixture is gone. It
    // notes the map's name before the lookup, which makes loaded_ a record of what was asked for,
    // whether or not a graph was found.
    RankingMenu::TerritoryGraphLoader Loader()
    {
        return [this](const TerritoryDefinition& territory, SpaceMapState& map) {
            loaded_.push_back(territory.Map.str());
            // An unknown name leaves the map as it was passed in. A territory defined with an
            // empty list is found and assigned no nodes.
            const auto found = graphs_.find(territory.Map.str());
            if (found != graphs_.end())
                map.Assign(territory.Name.str(), found->second, {});
        };
    }
    // A campaign offering 112: one mission of 50 + 4 + 2 chests on two nodes.
    void DefineCampaignOf112()
    {
        // Each node with this mission offers 50 + 4 + 2 = 56, and it stands on two of the three
        // nodes, so the campaign comes to 112.
        DefineMission("station", 50, 4, 2);
        DefineTerritory("sector", {"station", "", "station"});
    }
    // The reputation on offer can be read right after construction, so territories, missions and
    // thresholds have to be defined before this call. The menu gets the address of logoHidden_,
    // through which the logo test sees what it writes.
    std::shared_ptr<RankingMenu> MakeMenu(const SaveSummary& summary)
    {
        return std::make_shared<RankingMenu>(&content_.components, &logoHidden_, summary, Loader());
    }
    // The clock moves on before the update, so the menu sees the time at the end of the step. 64
    // calls make one second and 192 make the three seconds of the delay.
    void Frames(RankingMenu& menu, int count)
    {
        for (int i = 0; i < count; ++i) {
            clock_ += kStep;
            menu.Update(FrameParams{kStep, clock_, false});
        }
    }
    static std::string TextOf(const RankingMenu& menu, const char* name)
    {
        // A dynamic_cast of null yields null, so an absent child and a child that is no label both
        // give "<no label>". That keeps them apart from a label whose text is empty, which the
        // difficulty test expects.
        const auto* label = dynamic_cast<const Label*>(menu.FindChild(name));
        return label != nullptr ? label->BuildText() : std::string("<no label>");
    }
    // Each press uses a fresh input, so nothing carries over from an earlier one. The result tells
    // whether the menu took the input.
    static bool Press(RankingMenu& menu, const char* action)
    {
        UserInput input;
        input.GetAction(action).Press();
        return menu.HandleInput(input);
    }
    static void Tap(RankingMenu& menu)
    {
        UserInput input;
        input.tapped = true;
        menu.HandleInput(input);
    }

    // Declared before content_, so the view is set up first and torn down last.
    DesignViewScope view_;
    PromptContent content_{[](const std::string& dir) {
        WriteRankingLayouts(dir, Bare);
        // The difficulty names here are what the label has to show once a definition's
        // LocalizedNameId has been looked up, for example "Hard" for difficulty_hard_name.
        WriteContentFile(dir, "en.csv",
                         "unassigned\tNone\ndone\tDone\ndifficulty_easy_name\tEasy\ndifficulty_hard_name\tHard\n");
    }};
    std::map<std::string, std::vector<SpaceMapNode>> graphs_;
    // Map names in the order of the loader calls, repeats included, so that a test can check both
    // the order and that no map was loaded twice.
    std::vector<std::string> loaded_;
    bool logoHidden_ = false;
    // Runs on through all menus of one test; building another menu does not set it back.
    double clock_ = 0.0;
};

using RankingMenuTest = RankingFixture<false>;
using RankingMenuBareLayoutTest = RankingFixture<true>;

// Two definitions whose sums are the thresholds: reputation 5 and 20, rounds 40 and 60, deaths 0
// and 3.
RankingDefinition SummedThresholds()
{
    // The definitions stay in the table after the return, so a menu built later rates against them
    // too; a test may call this for that effect and drop the result. The gold limit for deaths is
    // not set in either definition, which leaves its sum at 0.
    RankingDefinition& first = Define<RankingDefinition>("first");
    first.ReputationGold = 2;
    first.ReputationSilver = 12;
    first.RoundsGold = 15;
    first.RoundsSilver = 25;
    first.DeathsSilver = 1;
    RankingDefinition& second = Define<RankingDefinition>("second");
    second.ReputationGold = 3;
    second.ReputationSilver = 8;
    second.RoundsGold = 25;
    second.RoundsSilver = 35;
    second.DeathsSilver = 2;
    return RankingDefinition::GetTotals();
}

TEST_F(RankingMenuTest, MedalsRateAgainstTheSumsOfTheRankingDefinitions)
{
    const RankingDefinition totals = SummedThresholds();
    const RankingDefinition none;
    // The three ratings compare differently. Reputation thresholds are the shortfall allowed from
    // the total: with 5 and 20 of 100, gold starts at 95 and silver at 80. Rounds must be below
    // the limit, so 40 is no longer gold. Fails may equal it, so 3 is still silver. With limits of
    // 0 this makes 0 rounds bronze but 0 fails gold.
    const struct
    {
        const char* name;
        RankingMedal got;
        RankingMedal expected;
    } cases[] = {
        {"95 of 100 reputation", RankingMenu::ReputationMedal(95, 100, totals), RankingMedal::Gold},
        {"80 of 100 reputation", RankingMenu::ReputationMedal(80, 100, totals), RankingMedal::Silver},
        {"79 of 100 reputation", RankingMenu::ReputationMedal(79, 100, totals), RankingMedal::Bronze},
        {"39 rounds", RankingMenu::RoundsMedal(39, totals), RankingMedal::Gold},
        {"40 rounds", RankingMenu::RoundsMedal(40, totals), RankingMedal::Silver},
        {"59 rounds", RankingMenu::RoundsMedal(59, totals), RankingMedal::Silver},
        {"60 rounds", RankingMenu::RoundsMedal(60, totals), RankingMedal::Bronze},
        {"no fails", RankingMenu::FailsMedal(0, totals), RankingMedal::Gold},
        {"1 fail", RankingMenu::FailsMedal(1, totals), RankingMedal::Silver},
        {"3 fails", RankingMenu::FailsMedal(3, totals), RankingMedal::Silver},
        {"4 fails", RankingMenu::FailsMedal(4, totals), RankingMedal::Bronze},
        // Without definitions every threshold is 0.
        {"everything earned, no thresholds", RankingMenu::ReputationMedal(100, 100, none), RankingMedal::Gold},
        {"one short, no thresholds", RankingMenu::ReputationMedal(99, 100, none), RankingMedal::Bronze},
        {"no rounds, no thresholds", RankingMenu::RoundsMedal(0, none), RankingMedal::Bronze},
        {"no fails, no thresholds", RankingMenu::FailsMedal(0, none), RankingMedal::Gold},
        {"1 fail, no thresholds", RankingMenu::FailsMedal(1, none), RankingMedal::Bronze},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
    // These names have to match the medal boxes written into the test layouts.
    EXPECT_STREQ(RankingMenu::MedalSprite(RankingMedal::Gold), "ranking_gold");
    EXPECT_STREQ(RankingMenu::MedalSprite(RankingMedal::Silver), "ranking_silver");
    EXPECT_STREQ(RankingMenu::MedalSprite(RankingMedal::Bronze), "ranking_bronze");
}

// Every territory's graph is loaded, visited or not; each node of a main mission counts, so a
// mission on two nodes counts twice; side missions, empty nodes and unknown objectives add nothing.
TEST_F(RankingMenuTest, ObtainableReputationCountsEveryTerritorysMainMissionsPerNode)
{
    DefineMission("station", 5, 3, 2); // 10
    DefineMission("outpost", 7, 0, 0); // 7
    // Would add 100 + 100 + 1 = 201 if side missions counted, so a mistake could not hide in the
    // sum.
    DefineMission("bar", 100, 100, 1, MissionType::Bar);
    EncounterDefinition& lost = Define<EncounterDefinition>("lost_objective");
    lost.MissionType = MissionType::Tolva;
    lost.MissionObjectives.push_back({mapped_const_string_ref::InternString("no_such_objective"), 0});
    // "station" stands on two nodes and gives 2 x 10 = 20; with the 7 of "outpost" the total is
    // 27.
    DefineTerritory("first", {"station", "", "bar", "station"});
    DefineTerritory("second", {"outpost", "lost_objective"});
    DefineTerritory("third", {});
    EXPECT_EQ(RankingMenu::ObtainableReputation(Loader()), 27);
    EXPECT_EQ(loaded_, (std::vector<std::string>{"map_first", "map_second", "map_third"}));
    // A default-constructed loader holds nothing to call, so the result must be 0 even though
    // territories are defined.
    EXPECT_EQ(RankingMenu::ObtainableReputation(RankingMenu::TerritoryGraphLoader()), 0) << "no loader";
}

TEST_F(RankingMenuTest, TheMenuShowsTheSlotsValuesWithTheMedalsOnTheirPanels)
{
    // The returned sums are not needed here; the call puts the definitions in the table before the
    // menu is built.
    SummedThresholds();
    DefineCampaignOf112();
    // The order of definition decides the index: "easy" becomes 0 and "hard" 1, which is the one
    // the summary picks.
    for (const char* key : {"easy", "hard"})
        Define<DifficultyDefinition>(key).LocalizedNameId = std::string("difficulty_") + key + "_name";
    SaveSummary summary;
    summary.RoundsPlayed = 39;
    summary.ReputationEarned = 57;
    summary.Defeats = 4;
    // The two times differ so that the label shows which one it reads: 3725 s is 1 h, 2 min and 5
    // s, the expected text, while 99 s would read 00:01:39.
    summary.PlayTime = 99.0;
    summary.SaveClock = 3725.0;
    summary.DifficultyIndex = 1;
    auto menu = MakeMenu(summary);
    EXPECT_EQ(menu->obtainableReputation, 112);
    EXPECT_EQ(TextOf(*menu, "label_rounds_value"), "39");
    EXPECT_EQ(TextOf(*menu, "label_reputation_value"), "57 / 112");
    EXPECT_EQ(TextOf(*menu, "label_fails_value"), "4");
    EXPECT_EQ(TextOf(*menu, "label_time_value"), "01:02:05");
    EXPECT_EQ(TextOf(*menu, "label_difficulty_value"), "Hard");
    // 57 of 112 is below 112 - 20; 39 rounds are below 40; 4 fails are above 3.
    Frames(*menu, 1);
    // Each medal sits at the middle of its 64 x 64 panel, for example 1260 + 32 and 314 + 32 for
    // the rounds. One step of 1/64 s has gone from the three seconds, which leaves 2.984, printed
    // as 2.98.
    EXPECT_EQ(menu->Dump(),
              (std::vector<std::string>{"rankingmedal reputation ranking_bronze 1292 436",
                                        "rankingmedal rounds ranking_gold 1292 346",
                                        "rankingmedal fails ranking_bronze 1292 526", "rankingdone 2.98"}));
    // Asserted, because the next line dereferences the icon.
    ASSERT_TRUE(menu->medals[static_cast<size_t>(RankingMenu::MedalRow::Rounds)].icon);
    EXPECT_EQ(menu->medals[static_cast<size_t>(RankingMenu::MedalRow::Rounds)].icon->GetName(), "ranking_gold");
}

// A new record keeps the largest index; no position outside the table names a difficulty.
TEST_F(RankingMenuTest, ADifficultyIndexOutsideTheTableLeavesItsLabelEmpty)
{
    for (const char* key : {"easy", "hard"})
        Define<DifficultyDefinition>(key).LocalizedNameId = std::string("difficulty_") + key + "_name";
    // With two difficulties defined, 2 is the first index past the end; the largest value and -1
    // check both far sides of the range.
    const struct
    {
        int32_t index;
        const char* key;
        const char* shown;
    } cases[] = {{0, "difficulty_easy_name", "Easy"},
                 {1, "difficulty_hard_name", "Hard"},
                 {2, "", ""},
                 {0x7FFFFFFF, "", ""},
                 {-1, "", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(RankingMenu::DifficultyNameKey(c.index), c.key) << c.index;
        SaveSummary summary;
        summary.DifficultyIndex = c.index;
        auto menu = MakeMenu(summary);
        EXPECT_EQ(TextOf(*menu, "label_difficulty_value"), c.shown) << c.index;
    }
}

// Accept does nothing for 3 s and no "done" shows; then the prompt appears and accept closes the
// menu through its outro, after which the close callback runs. The back prompt never shows.
TEST_F(RankingMenuTest, AcceptClosesOnlyOnceTheDonePromptHasAppearedAfterThreeSeconds)
{
    auto menu = MakeMenu(SaveSummary());
    int closes = 0;
    menu->onCloseCallback = [&closes] { ++closes; };
    ASSERT_NE(menu->bar, nullptr);
    // The checks below address the prompts by index, 0 for back and 1 for accept, so the count is
    // asserted first.
    ASSERT_EQ(menu->bar->entries.size(), 2u);
    EXPECT_EQ(menu->bar->entries[0].actionName, "menu_cancel");
    EXPECT_EQ(menu->bar->entries[1].actionName, "menu_accept");
    EXPECT_STREQ(menu->bar->entries[1].textKey, "done");
    // 3 s less one step.
    Frames(*menu, 191);
    EXPECT_TRUE(menu->bar->entries[0].hidden);
    EXPECT_TRUE(menu->bar->entries[1].hidden);
    // This early press must not be remembered either: the menu is still open after the next step,
    // when the delay has run out.
    Press(*menu, "menu_accept");
    EXPECT_FALSE(menu->IsClosing());
    // The 192nd step makes 192 / 64 = 3 s exactly. The step's size matters here, as a rounded sum
    // could land just short of the limit.
    Frames(*menu, 1);
    EXPECT_FALSE(menu->bar->entries[1].hidden);
    EXPECT_TRUE(menu->bar->entries[0].hidden) << "no back prompt";
    Press(*menu, "menu_cancel");
    EXPECT_FALSE(menu->IsClosing()) << "back does not close the ranking";
    Press(*menu, "menu_accept");
    EXPECT_TRUE(menu->IsClosing());
    EXPECT_TRUE(Press(*menu, "menu_accept")) << "a closing menu swallows input";
    EXPECT_EQ(closes, 0) << "not before the outro has played";
    Frames(*menu, 64);
    EXPECT_TRUE(menu->closed);
    EXPECT_EQ(closes, 1);
}

TEST_F(RankingMenuTest, ATapClosesAtOnceOnlyWhereTheMenuDefinitionLetsTapsContinue)
{
    // The tap comes after one step, long before the three seconds are over, so where it is allowed
    // it does not wait for the "done" prompt.
    for (const bool allowed : {true, false}) {
        TableOf<MenuDefinition>().Clear();
        Define<MenuDefinition>("default").TapOnMissionCompleteToContinue = allowed;
        auto menu = MakeMenu(SaveSummary());
        Frames(*menu, 1);
        Tap(*menu);
        EXPECT_EQ(menu->IsClosing(), allowed) << allowed;
    }
}

TEST_F(RankingMenuTest, TheLogoIsHiddenWhileItShowsUnlessTheMenuDefinitionKeepsIt)
{
    // The flag is set to the opposite of the expected result, and after the menu is built. The
    // update itself therefore has to write it in both cases: from false to true, and from true to
    // false.
    for (const bool keep : {false, true}) {
        TableOf<MenuDefinition>().Clear();
        Define<MenuDefinition>("default").LogoDuringRankingMenu = keep;
        auto menu = MakeMenu(SaveSummary());
        logoHidden_ = keep;
        Frames(*menu, 1);
        EXPECT_EQ(logoHidden_, !keep) << keep;
    }
}

// Without the labels, panels and bar the values, medals and prompts are left out; the delay and
// accept still work.
TEST_F(RankingMenuBareLayoutTest, ALayoutWithoutItsPartsLeavesThemOut)
{
    DefineCampaignOf112();
    SaveSummary summary;
    summary.RoundsPlayed = 3;
    // Built without MakeMenu in order to pass null for the logo flag; the updates below must get
    // by without one.
    auto menu = std::make_shared<RankingMenu>(&content_.components, nullptr, summary, Loader());
    EXPECT_EQ(menu->bar, nullptr);
    // The sum comes from the definitions and the loader, so it does not depend on there being a
    // label to show it.
    EXPECT_EQ(menu->obtainableReputation, 112);
    for (const RankingMenu::MedalSlot& slot : menu->medals)
        EXPECT_FALSE(slot.icon);
    // 192 steps use up the delay exactly. The dump then holds the delay's line alone, with no
    // medal lines.
    Frames(*menu, 192);
    EXPECT_EQ(menu->Dump(), std::vector<std::string>{"rankingdone 0.00"});
    Press(*menu, "menu_accept");
    // No outro: closed at once.
    EXPECT_TRUE(menu->closed);
}

} // namespace ranking_menu_test
} // namespace qrn::test
