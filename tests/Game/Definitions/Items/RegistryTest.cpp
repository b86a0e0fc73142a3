/*
 * Checks how the loaded item definitions of five kinds become one index by name plus loot tables
 * keyed by name and tier. A typical test writes definitions as XML text, loads them into their own
 * typed tables, calls BuildItemRegistry and then queries ItemRegistry, LootTables or
 * ItemDefinition::GetByName. Loading has to come before the build, because the build works from
 * what the typed tables hold at that moment. The tables and the registry are reached through
 * static calls and so are shared state, and the exact counts expected here hold only if each test
 * begins with them empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/Definitions/Items/ItemsFixture.h"
#include "tests/Support/ContentWarnings.h"

namespace qrn {
namespace registry_test {

using test::Element;
using test::LoadElements;

// <Loot><Table Name="name" Tier="tier"/>...</Loot>
std::string LootTablesXml(const std::vector<std::pair<const char*, int>>& tables)
{
    // Tables are written in the order given and repeats are kept, so a test can file one item
    // twice under the same tier. An empty list gives a bare Loot element.
    std::string xml = "<Loot>";
    for (const auto& [name, tier] : tables)
        xml += std::string("<Table Name=\"") + name + "\" Tier=\"" + std::to_string(tier) + "\"/>";
    return xml + "</Loot>";
}

// Keeps order and repeats, so one comparison checks which items a table holds, in what sequence
// and how often. Every entry must have its Item set, since it is dereferenced here.
std::vector<std::string> Names(const LootEntryList& entries)
{
    std::vector<std::string> names;
    for (const auto& entry : entries)
        names.emplace_back(entry->Item->Name.c_str());
    return names;
}

using RegistryBuild = test::ItemsTest;

TEST_F(RegistryBuild, RegistersEveryKindAndFilesItUnderItsTables)
{
    LoadElements<HatDefinition>(Element<HatDefinition>("cap", LootTablesXml({{"std", 1}})));
    LoadElements<TreasureDefinition>(Element<TreasureDefinition>("idol", LootTablesXml({{"std", 1}})));
    // Tiers 1 and 3 without 2: the vest must show up in exactly those two lists, so a tier is a
    // separate list and not a minimum.
    LoadElements<UtilityDefinition>(Element<UtilityDefinition>("vest", LootTablesXml({{"std", 1}, {"std", 3}})));
    // The repeated tier 2 is deliberate. Each Table element files the item once more, which is why
    // the list for tier 2 is expected to read gun, gun.
    LoadElements<WeaponDefinition>(
        Element<WeaponDefinition>("gun", LootTablesXml({{"std", 1}, {"std", 2}, {"std", 2}})));
    // The loot called nothing has no tables at all. It still counts as an item, bringing the size
    // to six with cap, idol, vest, gun and crate, but appears in no list.
    LoadElements<LootDefinition>(Element<LootDefinition>("crate", LootTablesXml({{"std", 1}, {"pkg", 0}})) +
                                 Element<LootDefinition>("nothing", ""));
    LoadElements<LootDefinition>(Element<LootDefinition>("template", "", " Abstract=\"1\""));

    BuildItemRegistry();

    EXPECT_EQ(ItemRegistry::Size(), 6u); // abstract definitions are not items
    // Kinds in registry order, each in table order.
    EXPECT_EQ(Names(LootTables::Find("std", 1)), (std::vector<std::string>{"crate", "gun", "vest", "idol", "cap"}));
    EXPECT_EQ(Names(LootTables::Find("std", 2)), (std::vector<std::string>{"gun", "gun"}));
    EXPECT_EQ(Names(LootTables::Find("std", 3)), (std::vector<std::string>{"vest"}));
    EXPECT_EQ(Names(LootTables::Find("pkg", 0)), (std::vector<std::string>{"crate"}));
    // An unknown tier of a known table and an unknown table both give an empty list, not an error.
    EXPECT_TRUE(LootTables::Find("std", 0).empty());
    EXPECT_TRUE(LootTables::Find("missing", 1).empty());
    // Counts table names, not tiers: std with three tiers and pkg with one make 2. The failed
    // lookups just above have not added a name either.
    EXPECT_EQ(LootTables::Get().size(), 2u);

    // Exactly the typed pointer of the definition's own table is set.
    const struct
    {
        const char* name;
        // Doubles as the index into the typed array below, so the numbering and the order of that
        // array must change together.
        int kind; // 0 loot, 1 weapon, 2 utility, 3 treasure, 4 hat
    } kinds[] = {{"crate", 0}, {"gun", 1}, {"vest", 2}, {"idol", 3}, {"cap", 4}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        const LootTableEntry& entry = ItemDefinition::GetByName(k.name);
        ASSERT_NE(entry.Item, nullptr);
        EXPECT_STREQ(entry.Item->Name.c_str(), k.name);
        const void* typed[] = {entry.Loot, entry.Weapon, entry.Utility, entry.Treasure, entry.Hat};
        // One pass per kind: for gun only i == 1 may be non-null, so a pointer set for a second
        // kind fails as well as a missing one.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(typed[i] != nullptr, i == k.kind) << i;
        // Compared as void pointers, the addresses must be identical, so the part Item points to
        // has to lie at the very start of the kind's own object.
        EXPECT_EQ(typed[k.kind], static_cast<const void*>(entry.Item));
    }
    // The entry refers to the object inside the weapon table, not to a copy of it.
    EXPECT_EQ(ItemDefinition::GetByName("gun").Weapon, TableOf<WeaponDefinition>().Find("gun"));
}

TEST_F(RegistryBuild, DuplicateNamesAcrossKindsStopTheBuild)
{
    LoadElements<WeaponDefinition>(Element<WeaponDefinition>("medkit", ""));
    LoadElements<UtilityDefinition>(Element<UtilityDefinition>("medkit", ""));
    // Caught by hand instead of with EXPECT_THROW because the message is compared too. FAIL
    // returns from the test when the build raises nothing.
    try {
        BuildItemRegistry();
        FAIL() << "no error";
    } catch (const AssertReleaseError& error) {
        EXPECT_STREQ(error.what(),
                     "Found two loot objects with the same name: medkit. Names must be unique even across type of "
                     "loot, e.g. weapons and utilities.");
    }
    // What was registered before the duplicate stays registered.
    EXPECT_NE(ItemDefinition::GetByName("medkit").Weapon, nullptr);
    // Weapons are registered before utilities, so the weapon owns the name and the rejected
    // utility is not merged into its entry.
    EXPECT_EQ(ItemDefinition::GetByName("medkit").Utility, nullptr);
}

TEST_F(RegistryBuild, AddRejectsARepeatedName)
{
    LoadElements<HatDefinition>(Element<HatDefinition>("cap", ""));
    const HatDefinition& cap = TableOf<HatDefinition>().Get("cap");
    // Fills an entry by hand, without BuildItemRegistry, to test Add alone. Item and the pointer
    // of the matching kind are both set, as the build does.
    auto entry = std::make_shared<LootTableEntry>();
    entry->Item = &cap;
    entry->Hat = &cap;
    ItemRegistry::Add(entry);
    // Even the very same entry is refused a second time: the name alone decides.
    EXPECT_THROW(ItemRegistry::Add(entry), AssertReleaseError);
    EXPECT_EQ(ItemRegistry::Find("cap"), entry.get());
}

TEST_F(RegistryBuild, UnknownNamesGiveTheEmptyEntryAndThePlaceholder)
{
    // GetByName returns a reference, so an unknown name is answered with an entry whose pointers
    // are all null. Callers test Item to tell a miss from a hit.
    const LootTableEntry& empty = ItemDefinition::GetByName("nothing"); // empty registry
    const void* pointers[] = {empty.Item, empty.Loot, empty.Weapon, empty.Utility, empty.Treasure, empty.Hat};
    for (const void* p : pointers)
        EXPECT_EQ(p, nullptr);

    // Repeats the lookup with a filled registry, so the miss is shown to depend on the name and
    // not on the index being empty.
    LoadElements<TreasureDefinition>(Element<TreasureDefinition>("idol", ""));
    BuildItemRegistry();
    EXPECT_EQ(ItemDefinition::GetByName("nothing").Item, nullptr);
    EXPECT_NE(ItemDefinition::GetByName("idol").Item, nullptr);

    const ItemDefinition& placeholder = ItemDefinition::Placeholder();
    EXPECT_TRUE(placeholder.Name.empty() && placeholder.LocalizedNameId.empty());
    EXPECT_FLOAT_EQ(placeholder.Scale, 60.0f);
    EXPECT_FLOAT_EQ(placeholder.ShopScale, 60.0f);
    EXPECT_EQ(placeholder.RarityTier, -1);
}

TEST_F(RegistryBuild, RebuildingStartsFromAnEmptyIndex)
{
    LoadElements<TreasureDefinition>(Element<TreasureDefinition>("idol", LootTablesXml({{"std", 1}})));
    BuildItemRegistry();
    // A second build over a kept index would stop on the repeated name idol. The list size of 1
    // below shows that the loot tables start over as well.
    BuildItemRegistry();
    EXPECT_EQ(ItemRegistry::Size(), 1u);
    EXPECT_EQ(LootTables::Find("std", 1).size(), 1u);
}

// A loot's content names the tables its draws come from: a name no item is filed under (in either list,
// in any group) is said once as the registry is built, naming the file and the loot; a name some item
// is filed under, at any tier, and the empty name that awards nothing are quiet.
TEST_F(RegistryBuild, ContentTablesNoItemIsFiledUnderAreWarnedOnceNamingTheLoot)
{
    LoadElements<TreasureDefinition>(Element<TreasureDefinition>("idol", LootTablesXml({{"std", 1}})));
    // Builds one content element with a Tables child per inner list, so {{"std", ""}, {"stdd"}}
    // becomes two groups, the first with two names.
    const auto content = [](const char* element, std::vector<std::vector<const char*>> groups) {
        std::string xml = std::string("<") + element + ">";
        for (const auto& group : groups) {
            xml += "<Tables>";
            for (const char* name : group)
                xml += std::string("<Table Name=\"") + name + "\" Weight=\"1\"/>";
            xml += "</Tables>";
        }
        return xml + "</" + element + ">";
    };
    // Only stdd and nowhere should be reported. The empty name and std are quiet, and ghost is
    // quiet because its loot is abstract.
    LoadElements<LootDefinition>(
        Element<LootDefinition>("crate", content("LootContent", {{"std", ""}, {"stdd"}}) +
                                             content("FallbackContent", {{"nowhere", "std"}})) +
        Element<LootDefinition>("box", content("LootContent", {{"std"}})) +
        Element<LootDefinition>("shape", content("LootContent", {{"ghost"}}), " Abstract=\"1\""));

    // Must exist before the first build to catch its warnings. The second build then shows that
    // the same two lines are not said again.
    test::WarningCapture warnings;
    BuildItemRegistry();
    BuildItemRegistry();
    EXPECT_EQ(warnings.Said(),
              (std::vector<std::string>{
                  "test.xml: Loot 'crate': LootContent Table 'stdd' names no loot table an item is filed under; it "
                  "draws nothing",
                  "test.xml: Loot 'crate': FallbackContent Table 'nowhere' names no loot table an item is filed "
                  "under; it draws nothing"}));
}

} // namespace registry_test
} // namespace qrn
