// Loot grants: weighted table draws and their tiers, money with the difficulty's factor,
// containers and their children, the encounter's master loot, hats, the item limit, and the
// guards against bad data (empty groups, containers that yield themselves, indices past the list).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Game/Battle/LootList.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Definitions/Items/LootDefinition.h"
#include "Game/Definitions/Items/LootTables.h"
#include "Game/Definitions/Items/UtilityDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "tests/Framework/Engine/LogCapture.h"
#include "tests/Game/Battle/Rewards/RewardsTestSupport.h"

namespace qrn::test {
namespace {

// Utilities "flare" (table "light"), "grenade" ("heavy"), "pistol_low" and "pistol_high" ("tiered",
// tiers 2 and 3); money "coin_bag" (100); hats "stetson" and "bowler" of one set; a difficulty with
// money factor 1.5.
class LootTest : public RewardsBattle
{
protected:
    LootTest()
    {
        DefineUtility("flare", "light", 1);
        DefineUtility("grenade", "heavy", 1);
        DefineUtility("pistol_low", "tiered", 2);
        DefineUtility("pistol_high", "tiered", 3);
        LootDefinition& coins = Define<LootDefinition>("coin_bag");
        coins.Money = 100;
        coins.LocalizedNameId = mapped_const_string_ref::Intern("coins_format");
        for (const char* name : {"stetson", "bowler"})
            Define<HatDefinition>(name).AchievementGetCounters = {mapped_const_string_ref::Intern("cntr_hat_set")};
        for (const char* counter : {"cntr_hat_collect_1", "cntr_hat_set"})
            Define<AchievementCounterDefinition>(counter).Op = CounterOperation::Max;
        Achievements::Init();
        Define<DifficultyDefinition>("hard").MoneyMultiplier = 1.5f;
        session.persistent->Summary.DifficultyName = "hard";
    }
    ~LootTest() override
    {
        ItemRegistry::Clear();
        LootTables::Clear();
        ClearTable<UtilityDefinition>();
        ClearTable<LootDefinition>();
        ClearTable<HatDefinition>();
        ClearTable<DifficultyDefinition>();
        ClearTable<EncounterDefinition>();
    }

    static void DefineUtility(const char* name, const char* table, std::int32_t tier)
    {
        UtilityDefinition& item = Define<UtilityDefinition>(name);
        item.LocalizedNameId = mapped_const_string_ref::Intern(name);
        item.Loot.Tables = {{table, tier}};
    }
    // The decks follow the definitions made so far.
    void BuildDecks()
    {
        BuildItemRegistry();
        session.persistent->LootDecks.Decks.clear();
        session.persistent->LootDecks.AddMissingDecks();
    }
    static LootContentGroup Group(std::vector<LootContentEntry> tables) { return tables; }
    std::int32_t Held(const char* item) { return session.persistent->Inventory.ItemTable.CountName(item); }
    static std::vector<std::string> Names(const std::vector<LootListEntry>& entries)
    {
        std::vector<std::string> names;
        for (const LootListEntry& entry : entries)
            names.push_back(entry.name);
        return names;
    }
};

// Tables weighing 1 and 3: the second is drawn three times as often.
TEST_F(LootTest, TablesAreDrawnByWeight)
{
    BuildDecks();
    session.persistent->DeckRandom = Random(12345, 67890);
    const std::vector<LootContentGroup> groups = {Group({{"light", 1.0f}, {"heavy", 3.0f}})};
    constexpr int kRolls = 10000;
    for (int i = 0; i < kRolls; ++i)
        ASSERT_TRUE(Loot().RollContent(1.0f, nullptr, groups));
    EXPECT_EQ(Held("flare") + Held("grenade"), kRolls);
    EXPECT_NEAR(static_cast<double>(Held("grenade")) / kRolls, 0.75, 0.02);
}

// The draw tier is the whole part of the tier plus the table's bias: 2.7 with bias 1 draws tier 3.
TEST_F(LootTest, TierBiasRaisesTheWholeTier)
{
    BuildDecks();
    std::vector<LootListEntry> shown;
    LootContentEntry table{"tiered", 1.0f, 1};
    EXPECT_TRUE(Loot().RollContent(2.7f, &shown, {Group({table})}));
    EXPECT_EQ(Names(shown), std::vector<std::string>{"pistol_high"});
    EXPECT_EQ(Held("pistol_high"), 1);
    EXPECT_EQ(Held("pistol_low"), 0);
    // A tier with nothing filed draws nothing.
    table.TierBias = 5;
    EXPECT_FALSE(Loot().RollContent(2.7f, &shown, {Group({table})}));
}

// Money 100 at factor 1.5: a shown entry of 150 that the loot menu adds, or 150 at once.
TEST_F(LootTest, MoneyIsScaledByTheDifficulty)
{
    BuildDecks();
    std::vector<LootListEntry> shown;
    Loot().GrantLootByName("coin_bag", 0.0f, &shown);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].amount, 150);
    EXPECT_EQ(session.persistent->Stash.Money, 0);
    Loot().GrantLootByName("coin_bag", 0.0f, nullptr);
    EXPECT_EQ(session.persistent->Stash.Money, 150);

    world.rewardList.entries = {{"coin_bag", -1}};
    std::int32_t reported = -1;
    Loot().ShowRewards([&](std::int32_t count) { reported = count; });
    EXPECT_EQ(session.persistent->Stash.Money, 300);
    EXPECT_EQ(reported, 0);
    ASSERT_EQ(Menus().lootMenus.size(), 1u);
    EXPECT_EQ(Menus().lootMenus[0]->entries[0].amount, 150);
}

// A container's money, quest, slots and drawn item are its children; an empty table name draws
// nothing and keeps the fallback from being tried.
TEST_F(LootTest, ContainerContentsAreItsChildren)
{
    LootDefinition& crate = Define<LootDefinition>("crate");
    crate.Container = true;
    crate.Money = 10;
    crate.Quest = mapped_const_string_ref::Intern("find_crate");
    crate.InventorySlots = 2;
    crate.LootContent = {Group({{"light", 1.0f}})};
    LootDefinition& empty = Define<LootDefinition>("empty_crate");
    empty.Container = true;
    empty.LootContent = {Group({{"", 1.0f}})};
    empty.FallbackContent = {Group({{"heavy", 1.0f}})};
    BuildDecks();

    std::vector<LootListEntry> shown;
    Loot().GrantLootByName("crate", 1.0f, &shown);
    ASSERT_EQ(Names(shown), std::vector<std::string>{"crate"});
    EXPECT_EQ(Names(shown[0].children), (std::vector<std::string>{"crate", "crate", "crate", "flare"}));
    EXPECT_EQ(shown[0].children[0].amount, 15);
    EXPECT_EQ(session.persistent->Stash.QuestLoot, std::vector<std::string>{"crate"});
    EXPECT_EQ(session.persistent->Inventory.ItemTable.Slots, 2);

    Loot().GrantLootByName("empty_crate", 1.0f, &shown);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].children.empty());
    EXPECT_EQ(Held("grenade"), 0);
}

// An empty group draws nothing (the fallback runs); a container that yields itself stops after
// 8 nested draws, with a log line; an unknown name grants nothing.
TEST_F(LootTest, BadContentDrawsNothingAndEnds)
{
    LootDefinition& hollow = Define<LootDefinition>("hollow");
    hollow.Container = true;
    hollow.LootContent = {LootContentGroup{}};
    hollow.FallbackContent = {Group({{"heavy", 1.0f}})};
    LootDefinition& loop = Define<LootDefinition>("loop");
    loop.Container = true;
    loop.Loot.Tables = {{"self", 0}};
    loop.LootContent = {Group({{"self", 1.0f}})};
    BuildDecks();

    std::vector<LootListEntry> shown;
    EXPECT_FALSE(Loot().RollContent(0.0f, &shown, {LootContentGroup{}}));
    EXPECT_FALSE(Loot().RollContent(0.0f, &shown, {}));
    EXPECT_TRUE(shown.empty());
    Loot().GrantLootByName("hollow", 1.0f, &shown);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(Names(shown[0].children), std::vector<std::string>{"grenade"});

    shown.clear();
    testing::LogCapture log;
    Loot().GrantLootByName("loop", 0.0f, &shown);
    int depth = 0;
    for (const std::vector<LootListEntry>* level = &shown; !level->empty(); level = &level->front().children)
        ++depth;
    EXPECT_EQ(depth, 1 + kMaxLootNesting);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("'self'") != std::string::npos; }),
              1);

    shown.clear();
    Loot().GrantLootByName("no_such_loot", 0.0f, &shown);
    EXPECT_TRUE(shown.empty());
}

// Master loot: each index is granted once per place, shown again without children later; an index
// past the encounter's list is skipped; the count is the number of master entries shown.
TEST_F(LootTest, MasterLootIsGrantedOncePerPlace)
{
    LootDefinition& marker = Define<LootDefinition>("loot_master");
    marker.LocalizedNameId = mapped_const_string_ref::Intern("loot_master_name");
    BuildDecks();
    EncounterDefinition& encounter = Define<EncounterDefinition>("outpost");
    encounter.SharedLocationName = mapped_const_string_ref::Intern("outpost");
    encounter.MasterLoot = {mapped_const_string_ref::Intern("coin_bag"), mapped_const_string_ref::Intern("flare")};
    world.encounter = TableOf<EncounterDefinition>().GetShared("outpost");

    world.rewardList.entries = {{"loot_master", 1}, {"loot_master", 7}, {"loot_master", 0}};
    std::int32_t reported = -1;
    testing::LogCapture log;
    Loot().ShowRewards([&](std::int32_t count) { reported = count; });
    EXPECT_EQ(reported, 2);
    const LootList& first = *Menus().lootMenus.back();
    ASSERT_EQ(Names(first.entries), (std::vector<std::string>{"loot_master", "loot_master"}));
    EXPECT_EQ(Names(first.entries[0].children), std::vector<std::string>{"flare"});
    EXPECT_EQ(first.entries[1].children[0].amount, 150);
    EXPECT_EQ(Held("flare"), 1);
    EXPECT_EQ(session.persistent->Stash.Money, 150);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("MasterLootIndex 7") != std::string::npos;
    }));

    world.rewardList.entries = {{"loot_master", 1}};
    Loot().ShowRewards([&](std::int32_t count) { reported = count; });
    EXPECT_EQ(reported, 1);
    ASSERT_EQ(Menus().lootMenus.back()->entries.size(), 1u);
    EXPECT_TRUE(Menus().lootMenus.back()->entries[0].children.empty());
    EXPECT_EQ(Held("flare"), 1);
}

// A hat owned already is not counted again; a second hat of the set raises the set's counter to 2.
TEST_F(LootTest, HatsAreCountedOnce)
{
    BuildDecks();
    std::vector<LootListEntry> shown;
    Loot().GrantLootByName("stetson", 0.0f, &shown);
    Loot().GrantLootByName("stetson", 0.0f, &shown);
    EXPECT_EQ(session.persistent->Inventory.HatTable.Entries.size(), 1u);
    EXPECT_EQ(Achievements::GetCounterValue("cntr_hat_collect_1"), 1);
    EXPECT_EQ(Achievements::GetCounterValue("cntr_hat_set"), 1);
    Loot().GrantLootByName("bowler", 0.0f, &shown);
    EXPECT_EQ(Achievements::GetCounterValue("cntr_hat_collect_1"), 2);
    EXPECT_EQ(Achievements::GetCounterValue("cntr_hat_set"), 2);
    EXPECT_EQ(Names(shown), (std::vector<std::string>{"stetson", "stetson", "bowler"}));
}

// More items than slots opens the limit menu first; with "disableItemLimit" the answer is at once.
TEST_F(LootTest, ItemLimitHoldsTheAnswer)
{
    BuildDecks();
    Loot().GrantLootByName("flare", 0.0f, nullptr);
    Menus().holdAnswers = true;
    int answers = 0;
    Loot().CheckItemLimit([&] { ++answers; });
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(Menus().pending.size(), 1u) << "the limit menu waits for its answer";
    EXPECT_TRUE(Menus().AnswerNext());
    EXPECT_EQ(answers, 1);
    Loot().debug.disableItemLimit = true;
    Loot().CheckItemLimit([&] { ++answers; });
    EXPECT_EQ(answers, 2);
    session.persistent->Inventory.ItemTable.Slots = 1;
    Loot().debug.disableItemLimit = false;
    Loot().CheckItemLimit([&] { ++answers; });
    EXPECT_EQ(answers, 3);
    EXPECT_TRUE(Menus().pending.empty()) << "no other limit menu was opened";
}

// Nothing to show answers at once; a fallen crew member's death loot is shown, not granted.
TEST_F(LootTest, EmptyRewardsAnswerAtOnceAndDeathLootIsShown)
{
    BuildDecks();
    std::int32_t reported = -1;
    Loot().ShowRewards([&](std::int32_t count) { reported = count; });
    EXPECT_EQ(reported, 0);
    EXPECT_TRUE(Menus().lootMenus.empty());

    Define<PersonaDefinition>("gunner_dead").DeathLoot = mapped_const_string_ref::Intern("coin_bag");
    world.fallenCrew = {"gunner_dead"};
    Loot().ShowRewards(nullptr);
    ASSERT_EQ(Menus().lootMenus.size(), 1u);
    EXPECT_EQ(Names(Menus().lootMenus[0]->entries), std::vector<std::string>{"coin_bag"});
    EXPECT_EQ(session.persistent->Stash.Money, 0);
}

// "items" tops every item up to two and adds the hats not owned; "reward" fills the loot list from
// the containers and shows it.
TEST_F(LootTest, DebugCommandsFillInventoryAndRewards)
{
    LootDefinition& crate = Define<LootDefinition>("crate");
    crate.Container = true;
    crate.LootContent = {Group({{"light", 1.0f}})};
    BuildDecks();
    Loot().GrantLootByName("flare", 0.0f, nullptr);
    Loot().debug.items = true;
    Loot().Update();
    EXPECT_FALSE(Loot().debug.items);
    for (const char* item : {"flare", "grenade", "pistol_low", "pistol_high"})
        EXPECT_EQ(Held(item), 2) << item;
    EXPECT_EQ(session.persistent->Inventory.HatTable.Entries.size(), 2u);

    Loot().debug.reward = true;
    Loot().Update();
    EXPECT_FALSE(Loot().debug.reward);
    ASSERT_EQ(world.rewardList.entries.size(), static_cast<std::size_t>(kDebugRewardCount));
    for (const RewardList::Entry& entry : world.rewardList.entries)
        EXPECT_EQ(entry, (RewardList::Entry{"crate", -1}));
    EXPECT_GE(world.rewardList.count, 1);
    EXPECT_LE(world.rewardList.count, 3);
    ASSERT_EQ(Menus().lootMenus.size(), 1u);
    EXPECT_EQ(Menus().lootMenus[0]->entries.size(), static_cast<std::size_t>(kDebugRewardCount));
}

} // namespace
} // namespace qrn::test
