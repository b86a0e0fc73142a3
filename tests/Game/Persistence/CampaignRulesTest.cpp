// Outsets, gifts, the new-game-plus carry-over, the version stamp and the inventory size, on the
// sample definitions plus a few made for the edge cases.
#include "Game/Persistence/CampaignRules.h"

#include <set>

#include "Fixture.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/ExperienceDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GiftDefinition.h"
#include "Game/Definitions/Items/LootDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/OutsetDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/SpaceMapState.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace {

// Checks the campaign rules by filling Persistent records, calling a CampaignRules function and
// reading the same records back. The definitions that the rules consult sit in tables reached
// through TableOf, which outlive a single test, while the fixture gives each test its own
// campaign. Outsets are fetched by name: skip_tutorial and start belong to the sample definitions,
// the test_ ones are made in the suite setup. Where a case would leave money, crew or encounters
// behind, the loop builds a new Persistent for each pass, so the cases stay independent of their
// order.
const char* const kCertificate = CampaignRules::kCompletionCertificate;

class CampaignRulesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The tables keep their contents after the suite ends, so a repeated run in the same
        // process finds test_rich here and does not load the same elements twice.
        if (TableOf<OutsetDefinition>().Contains("test_rich"))
            return;
        using test::Element;
        // The no_such_ names must stay undefined, since the tests count on their lookups failing.
        // The vest and the tricorne are listed twice on purpose: repeated items add up, repeated
        // hats do not.
        test::LoadElements<OutsetDefinition>(
            Element<OutsetDefinition>("test_rich", "<Money>1500000</Money>") +
            Element<OutsetDefinition>("test_debt", "<Money>-5</Money><InventorySize>0</InventorySize>") +
            Element<OutsetDefinition>("test_bonus", "<Money>50</Money>") +
            Element<OutsetDefinition>("test_crew",
                                      "<Crewmates>"
                                      "<Crew><Name>piper</Name><Weapon>pistol</Weapon><Utility1>armor_vest</Utility1>"
                                      "<Utility2>no_such_utility</Utility2><Level Type=\"crew\">2</Level>"
                                      "<Level Type=\"reputation\">1</Level></Crew>"
                                      "<Crew><Name>ruby</Name><Weapon>no_such_weapon</Weapon>"
                                      "<Level Type=\"crew\">9</Level></Crew>"
                                      "<Crew><Name>cowbot_grunt</Name></Crew>"
                                      "</Crewmates>"
                                      "<Items><Item>armor_vest</Item><Item>no_such_item</Item><Item>armor_vest</Item>"
                                      "<Item>gold_idol</Item></Items>"
                                      "<Hats><Hat>Royalists_tricorne</Hat><Hat>no_such_hat</Hat>"
                                      "<Hat>Royalists_tricorne</Hat></Hats>") +
            Element<OutsetDefinition>("test_depot_done", "<CompletedEncounters>"
                                                         "<Encounter Reputation=\"4\">test_depot</Encounter>"
                                                         "<Encounter Reputation=\"3\">no_such_encounter</Encounter>"
                                                         "</CompletedEncounters>"));
        test::LoadElements<LootDefinition>(Element<LootDefinition>("test_rack", "<InventorySlots>4</InventorySlots>") +
                                           Element<LootDefinition>("test_shelf", "<InventorySlots>2</InventorySlots>"));
        // Rewards are addressed by their position in this list: 0 is the crate, 1 and 3 are the
        // rack with 4 slots, 2 is the shelf with 2. Adding or reordering an entry changes the
        // expected indices and slot sums in the tests below.
        test::LoadElements<EncounterDefinition>(
            Element<EncounterDefinition>("test_depot", "<MasterLoot><Loot>loot_crate_small</Loot><Loot>test_rack</Loot>"
                                                       "<Loot>test_shelf</Loot><Loot>test_rack</Loot></MasterLoot>"));
    }

    static const OutsetDefinition& Outset(const char* name) { return TableOf<OutsetDefinition>().Get(name); }

    // googletest builds a new fixture object for each test, so this starts out
    // default-constructed. It already has crew records at that point, which the crew tests rely
    // on: piper gains experience without being added first.
    Persistent campaign;
};

// Puts a leftover into each part of the campaign, applies an outset once and then expects only
// what the outset itself brings. A part that the rules forget to reset shows up as a surviving
// leftover.
TEST_F(CampaignRulesTest, StartingOutsetReplacesTheCampaign)
{
    // Leftovers of an earlier campaign that the outset must clear.
    campaign.Stash.Money = 777;
    campaign.Inventory.ItemTable.Add("armor_vest");
    campaign.Inventory.ItemTable.Slots = 30;
    campaign.Inventory.HatTable.Add("old_hat");
    campaign.Inventory.CrewTable.Add("ruby");
    campaign.Inventory.Rows.FindOrAdd("ruby");
    campaign.Inventory.Party = {3};
    campaign.Crew["ruby"].Experience["crew"] = 900;
    campaign.Encounters["cowbot_derelict"].Completed = true;
    campaign.Encounters["cowbot_derelict"].ReputationEarned = 2;
    campaign.Summary.ReputationEarned = 2;
    campaign.ReputationCompanion = 5;
    const mapped_const_string_ref firstQuest = TableOf<QuestDefinition>().At(0).Name;
    // Marks every quest as finished and shown, so the check after the outset can tell a reset
    // quest from one that was never touched.
    for (auto& [name, state] : campaign.Quests.Quests) {
        state->Completed = true;
        state->PresentationState = QuestPresentation::PointerShown;
    }

    const OutsetDefinition& outset = Outset("skip_tutorial");
    CampaignRules::ApplyOutset(campaign, outset);

    EXPECT_EQ(campaign.Stash.Money, outset.Money);
    EXPECT_EQ(campaign.Inventory.ItemTable.Slots, outset.InventorySize);
    EXPECT_TRUE(campaign.Inventory.ItemTable.Entries.empty());
    EXPECT_TRUE(campaign.Inventory.Party.empty());
    EXPECT_TRUE(campaign.Crew["ruby"].Experience.empty());
    EXPECT_FALSE(campaign.Inventory.CrewTable.Contains("ruby"));
    EXPECT_EQ(campaign.Inventory.Rows.Find("ruby"), nullptr);
    // The gunner's default hat comes with it.
    ASSERT_EQ(campaign.Inventory.CrewTable.Entries.size(), 1u);
    EXPECT_EQ(campaign.Inventory.CrewTable.Entries[0].Name, "crew_gunner");
    const CrewLoadout* gunner = campaign.Inventory.Rows.Find("crew_gunner");
    ASSERT_NE(gunner, nullptr);
    const std::string hat = ActorDefinition::Get("crew_gunner").Hat.c_str();
    ASSERT_FALSE(hat.empty());
    // Slot 3 of a loadout is the hat and holds an id of the hat table, not a name. The default hat
    // therefore has to be in the table before the row can refer to it.
    EXPECT_EQ(gunner->Values[3], campaign.Inventory.HatTable.FindId(hat));
    EXPECT_FALSE(campaign.Inventory.HatTable.Contains("old_hat"));

    for (const auto& [name, state] : campaign.Quests.Quests) {
        // Only this quest is completed by the outset. Completion and presentation go together: a
        // completed quest counts as already presented, the others return to New.
        const bool done = name == "quest_first_outpost";
        EXPECT_EQ(state->Completed, done) << name.c_str();
        EXPECT_EQ(state->PresentationState, done ? QuestPresentation::Presented : QuestPresentation::New);
    }
    EXPECT_FALSE(firstQuest.empty());
    EXPECT_FALSE(campaign.Encounters["cowbot_derelict"].Completed);
    EXPECT_EQ(campaign.Encounters["cowbot_derelict"].ReputationEarned, 0);
    EXPECT_TRUE(campaign.Encounters["cowbot_outpost"].Completed);
    EXPECT_EQ(campaign.Encounters["cowbot_outpost"].ReputationEarned, 1);
    // The total is rebuilt along with the records: the 2 earned earlier at the derelict are gone
    // and the outpost brings 1, so the result is 1 and not 3.
    EXPECT_EQ(campaign.Summary.ReputationEarned, 1);
    EXPECT_EQ(campaign.ReputationCompanion, 0);
}

// Money is held between 0 and 999999 whether the outset replaces it or adds to it. For example
// 999990 + 50 = 1000040 is cut to 999999, and 3 - 5 = -2 becomes 0.
TEST_F(CampaignRulesTest, MoneyStaysWithinItsRange)
{
    const struct
    {
        const char* outset;
        bool additive;
        int32_t before;
        int32_t after;
    } cases[] = {
        {"test_rich", false, 10, 999999}, {"test_debt", false, 10, 0},    {"test_bonus", true, 999990, 999999},
        {"test_bonus", true, 100, 150},   {"test_rich", true, 5, 999999}, {"test_debt", true, 3, 0},
    };
    for (const auto& c : cases) {
        Persistent fresh;
        fresh.Stash.Money = c.before;
        // A replacing outset ignores the money held before, so 10 has no influence on the first
        // two results; an additive one starts from it, as in 100 + 50 = 150.
        if (c.additive)
            CampaignRules::ApplyAdditiveOutset(fresh, Outset(c.outset));
        else
            CampaignRules::ApplyOutset(fresh, Outset(c.outset));
        EXPECT_EQ(fresh.Stash.Money, c.after) << c.outset << (c.additive ? " added to " : " over ") << c.before;
    }
}

// An inventory size of 0 in the outset is taken literally. The 20 slots held before are neither
// kept nor replaced by a default size.
TEST_F(CampaignRulesTest, OutsetWithoutInventorySizeLeavesItEmptied)
{
    campaign.Inventory.ItemTable.Slots = 20;
    CampaignRules::ApplyOutset(campaign, Outset("test_debt"));
    EXPECT_EQ(campaign.Inventory.ItemTable.Slots, 0);
}

// Applies test_crew to a new campaign, where each member has a different gap: piper an unknown
// utility and a level category that is not in the persona, ruby an unknown weapon and a level past
// the table, cowbot_grunt no persona at all.
TEST_F(CampaignRulesTest, CrewGetsLevelsLoadoutsAndKnownItemsOnly)
{
    CampaignRules::ApplyAdditiveOutset(campaign, Outset("test_crew"));
    const CrewInventory& inventory = campaign.Inventory;

    // Levels: the threshold at the index, 0 past the table, and only categories the persona has.
    const ExperienceDefinition& crewLevels = TableOf<ExperienceDefinition>().Get("crew");
    // The level is an index into Amounts and the stored value is the experience found there, so
    // level 2 gives the third threshold.
    EXPECT_EQ(campaign.Crew["piper"].Experience.at("crew"), crewLevels.Amounts.at(2));
    EXPECT_FALSE(campaign.Crew["piper"].Experience.contains("reputation"));
    EXPECT_EQ(campaign.Crew["ruby"].Experience.at("crew"), 0);
    // A crewmate without a persona gets no record.
    EXPECT_FALSE(campaign.Crew.contains("cowbot_grunt"));

    // Values holds item ids in the order weapon, utility 1, utility 2, hat, and 0 means an empty
    // slot. Gear with an unknown name leaves its slot at 0 while the rest of the row is still
    // filled.
    const CrewLoadout* piper = inventory.Rows.Find("piper");
    ASSERT_NE(piper, nullptr);
    EXPECT_EQ(inventory.ItemTable.GetName(piper->Values[0]), "pistol");
    EXPECT_EQ(inventory.ItemTable.GetName(piper->Values[1]), "armor_vest");
    EXPECT_EQ(piper->Values[2], 0u);
    const CrewLoadout* ruby = inventory.Rows.Find("ruby");
    ASSERT_NE(ruby, nullptr);
    EXPECT_EQ(ruby->Values[0], 0u);
    // Having no persona only costs the experience record; the member still joins the crew table.
    EXPECT_TRUE(inventory.CrewTable.Contains("cowbot_grunt"));

    // Repeated item names give repeated entries; the loadout's own entries are separate ones.
    EXPECT_EQ(inventory.ItemTable.CountName("armor_vest"), 3);
    EXPECT_EQ(inventory.ItemTable.CountName("gold_idol"), 1);
    EXPECT_FALSE(inventory.ItemTable.Contains("no_such_item"));
    // Hats are kept once per name, so the tricorne listed twice gives one entry, while the vest
    // count of 3 comes from two listed items plus the one piper wears.
    EXPECT_EQ(inventory.HatTable.CountName("Royalists_tricorne"), 1);
    EXPECT_FALSE(inventory.HatTable.Contains("no_such_hat"));

    // Adding the same crew again keeps one row per member.
    CampaignRules::ApplyAdditiveOutset(campaign, Outset("test_crew"));
    EXPECT_EQ(inventory.CrewTable.CountName("piper"), 1);
    // Three members, three rows: the second pass finds the existing rows by crew member and does
    // not append new ones.
    EXPECT_EQ(inventory.Rows.Entries.size(), 3u);
}

// Crew members are added only if the campaign has crew records at all. Items do not depend on
// that: the two listed vests arrive, but the third one, which belongs to piper's loadout, does
// not.
TEST_F(CampaignRulesTest, CrewIsSkippedWithoutCrewRecords)
{
    campaign.Crew.clear();
    CampaignRules::ApplyAdditiveOutset(campaign, Outset("test_crew"));
    EXPECT_TRUE(campaign.Inventory.CrewTable.Entries.empty());
    EXPECT_EQ(campaign.Inventory.ItemTable.CountName("armor_vest"), 2);
}

// Completing an encounter through an outset marks a run of reward indices as bought. The run
// starts at the available count minus 4 and ends before the smaller of 4 and that count.
TEST_F(CampaignRulesTest, CompletedEncounterTakesItsLastRewardsAndReputation)
{
    const struct
    {
        // With a count of 2 the run starts at 2 - 4 = -2 and stops before 2, giving -2 to 1.
        // Negative indices are stored as they come, and the inventory size later skips indices
        // outside the list.
        int32_t count;
        int32_t earnedBefore;
        std::set<int32_t> obtained;
    } cases[] = {
        {5, 0, {1, 2, 3}}, // from 5 - 4 while below 4 and 5
        {4, 1, {0, 1, 2, 3}},
        {2, 0, {-2, -1, 0, 1}},
        {0, 2, {-4, -3, -2, -1}},
    };
    for (const auto& c : cases) {
        Persistent fresh;
        // This reference is read again after the outset is applied, so the rules have to reset the
        // record in place. ReputationAvailable must survive that reset, because the run of indices
        // is computed from it.
        EncounterProgress& record = fresh.Encounters["test_depot"];
        record.ReputationAvailable = c.count;
        record.ReputationEarned = c.earnedBefore;
        fresh.Summary.ReputationEarned = c.earnedBefore;
        CampaignRules::ApplyOutset(fresh, Outset("test_depot_done"));
        EXPECT_TRUE(record.Completed);
        EXPECT_EQ(record.ReputationEarned, 4);
        // Reputation earned before is replaced, not added to: starting from 2, both the record and
        // the total end at 4, not 6.
        EXPECT_EQ(fresh.Summary.ReputationEarned, 4);
        EXPECT_EQ(std::set<int32_t>(record.ShopIndicesBought.begin(), record.ShopIndicesBought.end()), c.obtained)
            << "count " << c.count;
        EXPECT_FALSE(fresh.Encounters.contains("no_such_encounter"));
    }
}

// Applies the same outset twice, first with no territories defined and then with its territory
// present. An unknown territory leaves the current one as it is.
TEST_F(CampaignRulesTest, TerritoryChangesOnlyToAKnownOne)
{
    const OutsetDefinition& start = Outset("start");
    ASSERT_FALSE(start.Territory.empty());
    DefinitionTable<TerritoryDefinition>& table = TableOf<TerritoryDefinition>();
    table.Clear();
    campaign.CurrentTerritory = "home";
    CampaignRules::ApplyOutset(campaign, start);
    EXPECT_EQ(campaign.CurrentTerritory, "home");

    // The outset's territory is placed second, after another one, so that its index is 1 and can
    // be told apart from a default of 0.
    test::XmlText territories("<TerritoryDefinitions><Territory><Name>other</Name></Territory><Territory><Name>" +
                              std::string(start.Territory.c_str()) + "</Name></Territory></TerritoryDefinitions>");
    DefinitionTableBase::ReadElements(&table, territories.Root(), "test.xml");
    CampaignRules::ApplyOutset(campaign, start);
    // The table is shared with other tests, so it is emptied before the checks; these need only
    // the outset and the campaign.
    table.Clear();
    EXPECT_EQ(campaign.CurrentTerritory, start.Territory.c_str());
    EXPECT_EQ(campaign.Summary.HighestTerritoryIndex, 1);
}

// The outset names its node by text, and the id is looked up in the map. The result tells whether
// a node was found, and on failure CurrentNode keeps its value.
TEST_F(CampaignRulesTest, OutsetNodeIsTakenFromTheLoadedGraph)
{
    const OutsetDefinition& start = Outset("start");
    SpaceMapState map;
    campaign.CurrentNode = -1;
    EXPECT_FALSE(CampaignRules::PlaceAtOutsetNode(campaign, start, map));
    EXPECT_EQ(campaign.CurrentNode, -1);
    // The matching node comes second and has id 6, so returning the position in the list or simply
    // the first node would fail the check.
    map.Assign("t", {{2, "elsewhere", "", {}}, {6, start.SpaceMapPosition.c_str(), "", {}}}, {});
    EXPECT_TRUE(CampaignRules::PlaceAtOutsetNode(campaign, start, map));
    EXPECT_EQ(campaign.CurrentNode, 6);
    // test_bonus names no map position, which also counts as not found and leaves node 6 in place.
    EXPECT_FALSE(CampaignRules::PlaceAtOutsetNode(campaign, Outset("test_bonus"), map));
    EXPECT_EQ(campaign.CurrentNode, 6);
}

// Carries one campaign over into a new one and checks both sides of the rule: crew, hats,
// certificates, play time and tutorial state come along, while other items, money and the save
// clock do not.
TEST_F(CampaignRulesTest, NewGamePlusKeepsCrewHatsAndAddsACertificate)
{
    // Certificates already held are kept and one more is added, so 0 becomes 1 and 2 becomes 3.
    for (const int32_t held : {0, 2}) {
        Persistent previous;
        CrewInventory& old = previous.Inventory;
        old.HatTable.Add("spare_hat");
        // Adding another hat first means the worn one is not the first hat in the table, so a
        // carry-over that always picks the first hat would be noticed.
        const uint32_t worn = old.HatTable.Add("Royalists_tricorne");
        old.CrewTable.Add("piper");
        old.Rows.FindOrAdd("piper").Values[3] = worn;
        old.CrewTable.Add("ruby");
        old.Rows.FindOrAdd("ruby");
        old.ItemTable.Add("armor_vest");
        for (int32_t i = 0; i < held; ++i)
            old.ItemTable.Add(kCertificate);
        previous.Summary.DifficultyName = "Regular";
        previous.Summary.NewGamePlus = true;
        previous.Summary.PlayTime = 4000.0;
        previous.Summary.SaveClock = 1200.0;
        previous.ShownTutorialPopups = {"popup_boarding"};
        previous.TutorialsOff = true;
        previous.Stash.Money = 5000;
        previous.AreaName = mapped_const_string_ref::Intern("rim_sector");

        Persistent fresh;
        CampaignRules::CarryOverToNewGamePlus(previous, fresh);
        const CrewInventory& now = fresh.Inventory;
        EXPECT_TRUE(now.CrewTable.Contains("piper"));
        EXPECT_TRUE(now.CrewTable.Contains("ruby"));
        ASSERT_NE(now.Rows.Find("piper"), nullptr);
        // Ids are given out by each inventory's own counter, so the hat may have a different id in
        // the new campaign. The slot has to be translated to it, which is why the name is compared
        // and not the number.
        EXPECT_EQ(now.HatTable.GetName(now.Rows.Find("piper")->Values[3]), "Royalists_tricorne");
        EXPECT_EQ(now.Rows.Find("ruby")->Values[3], 0u);
        EXPECT_TRUE(now.HatTable.Contains("spare_hat"));
        // The tricorne is both in the hat table and worn by piper, yet it must arrive only once.
        EXPECT_EQ(now.HatTable.CountName("Royalists_tricorne"), 1);
        EXPECT_EQ(now.ItemTable.CountName(kCertificate), held + 1);
        EXPECT_FALSE(now.ItemTable.Contains("armor_vest"));
        EXPECT_EQ(fresh.Summary.DifficultyName, "Regular");
        EXPECT_TRUE(fresh.Summary.NewGamePlus);
        EXPECT_EQ(fresh.Summary.PlayTime, 4000.0);
        EXPECT_EQ(fresh.Summary.SaveClock, 0.0);
        EXPECT_TRUE(fresh.ShownTutorialPopups.contains("popup_boarding"));
        EXPECT_TRUE(fresh.TutorialsOff);
        EXPECT_EQ(fresh.Stash.Money, 0);
        // The area is set to a fixed name, whatever area the previous campaign was in.
        EXPECT_EQ(fresh.AreaName, "post_ngp");
    }
}

// The stamp packs four parts as major * 10000000 + minor * 10000 + patch * 100 + build, so
// 20050201 reads 2.5.2.1. A stamp is replaced only when its parts after the major one are older.
TEST_F(CampaignRulesTest, OnlyOlderMinorPatchOrBuildIsRestamped)
{
    const struct
    {
        int32_t stamped;
        bool restamped;
    } cases[] = {
        {20040909, true},  // 2.4.9.9
        {30010000, true},  // 3.1.0.0: the major part is not compared
        {10060000, false}, // 1.6.0.0
        {20050201, false}, // this program
        {20050200, true},  // 2.5.2.0
        {0, true},
    };
    for (const auto& c : cases) {
        campaign.Summary.ProgramVersion = c.stamped;
        EXPECT_EQ(CampaignRules::StampVersion(campaign), c.restamped) << c.stamped;
        EXPECT_EQ(campaign.Summary.ProgramVersion, c.restamped ? CampaignRules::kProgramVersionCode : c.stamped);
    }
}

// The size is the start size from the constants plus the slots of each obtained reward. It is
// computed from the encounter records, so with nothing bought it equals the start size.
TEST_F(CampaignRulesTest, InventorySizeCountsObtainedRewardsWithABonus)
{
    const int32_t start = Constants::GetDefault().InventoryStartSize;
    EXPECT_EQ(CampaignRules::ComputeInventorySize(campaign), start);
    // Index 0 has no bonus, 1 and 3 are the same rack, 7 and -1 lie outside the list.
    campaign.Encounters["test_depot"].ShopIndicesBought = {0, 1, 2, 3, 7, -1};
    // Index 1 adds 4, index 2 adds 2 and index 3 adds 4 again, 10 in all: the bonus counts per
    // reward index, not per distinct loot name.
    EXPECT_EQ(CampaignRules::ComputeInventorySize(campaign), start + 4 + 2 + 4);
    // A record of an encounter no longer defined counts nothing.
    campaign.Encounters["gone_encounter"].ShopIndicesBought = {1};
    EXPECT_EQ(CampaignRules::ComputeInventorySize(campaign), start + 10);
}

// A gift without a required setting is always enabled, even with no settings handler. One that
// names a setting needs a handler in which it is declared and true; a null handler or an
// undeclared name disables the gift and is not an error.
TEST_F(CampaignRulesTest, GiftNeedsItsSettingDeclaredAndOn)
{
    SettingsHandler settings;
    settings.Declare("Test.GiftOn", "", Variant(true), SettingPersistence::Temporary, SettingVisibility::Internal);
    settings.Declare("Test.GiftOff", "", Variant(false), SettingPersistence::Temporary, SettingVisibility::Internal);
    const struct
    {
        const char* setting;
        bool withSettings;
        bool enabled;
    } cases[] = {
        {"", true, true},
        {"", false, true},
        {"Test.GiftOn", true, true},
        {"Test.GiftOff", true, false},
        {"Test.Undeclared", true, false},
        {"Test.GiftOn", false, false},
    };
    for (const auto& c : cases) {
        GiftDefinition gift;
        gift.RequiredSetting = mapped_const_string_ref::Intern(c.setting);
        EXPECT_EQ(CampaignRules::IsGiftEnabled(gift, c.withSettings ? &settings : nullptr), c.enabled)
            << c.setting << (c.withSettings ? "" : " without settings");
    }
}

} // namespace
} // namespace qrn
