/*
 * Pins down the definition catalogue, the list that ties each definition class to its file,
 * element names, key and load group. Most tests walk the entries and compare them with
 * expectations written out here, so adding, moving or renaming a table means updating this file
 * too. The later tests follow an entry to the table object bound to it, then to the global
 * registry that registration fills. That registry is shared state, so the test using it resets it
 * before and after.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Game/Definitions/Catalogue.h"

namespace qrn {
namespace catalogue_test {

// Keeps the catalogue's order, which lets callers compare load order and not just membership.
std::vector<std::string> ClassesOfGroup(int group)
{
    std::vector<std::string> names;
    for (const CatalogueEntry& entry : DefinitionCatalogue()) {
        if (entry.group == group)
            names.push_back(entry.className);
    }
    return names;
}

TEST(Catalogue, HoldsEveryTableOnceInFourGroups)
{
    std::set<std::string> classes;
    for (const CatalogueEntry& entry : DefinitionCatalogue()) {
        // insert reports false in second when the class name is already in the set, so a duplicate
        // is named at the entry that repeats it.
        EXPECT_TRUE(classes.insert(entry.className).second) << entry.className;
        EXPECT_GE(entry.group, 0);
        EXPECT_LE(entry.group, 3);
        // rfind with position 0 can match only at the very start, which makes this a prefix test.
        EXPECT_EQ(std::string(entry.file).rfind("Definitions/", 0), 0u) << entry.file;
    }
    // The sum of the group sizes checked in the next test: 5 + 5 + 12 + 42. A new table changes
    // this total and its group's expectation.
    EXPECT_EQ(classes.size(), 64u);
}

// Within a group the catalogue order is the load order.
TEST(Catalogue, GroupsListTheirTablesInLoadOrder)
{
    EXPECT_EQ(ClassesOfGroup(0),
              (std::vector<std::string>{"FontSetDefinition", "FrameworkConstants", "LanguageDefinition",
                                        "TextItemDefinition", "TextSettingsDefinition"}));
    EXPECT_EQ(ClassesOfGroup(1),
              (std::vector<std::string>{"CutsceneDefinition", "EnvironmentDefinition", "AchievementDefinition",
                                        "AchievementCounterDefinition", "AssetSetDefinition"}));
    EXPECT_EQ(ClassesOfGroup(2),
              (std::vector<std::string>{"BackdropBodyDefinition", "BackdropDefinition", "BundleDefinition", "Constants",
                                        "DifficultyDefinition", "EffectDefinition", "EncounterDefinition",
                                        "HullDecalDefinition", "MenuDefinition", "MissionObjectiveDefinition",
                                        "RankingDefinition", "TerritoryDefinition"}));
    // The last group is checked by its size and first entry only, so a reordering further down
    // would not show here.
    EXPECT_EQ(ClassesOfGroup(3).size(), 42u);
    EXPECT_EQ(ClassesOfGroup(3).front(), "ActionDefinition");
}

TEST(Catalogue, OnlyTheAchievementTablesShareAFile)
{
    // Holds pointers to the entries, so it relies on the catalogue's storage outliving the first
    // loop.
    std::map<std::string, std::vector<const CatalogueEntry*>> byFile;
    for (const CatalogueEntry& entry : DefinitionCatalogue())
        byFile[entry.file].push_back(&entry);
    for (const auto& [file, entries] : byFile) {
        if (file != "Definitions/achievements.dat") {
            EXPECT_EQ(entries.size(), 1u) << file;
            continue;
        }
        // Both tables read the same document, so they must agree on the root and differ in the
        // element they pick from it. Entries keep catalogue order, with the achievements ahead of
        // their counters.
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_STREQ(entries[0]->rootElement, entries[1]->rootElement);
        EXPECT_STREQ(entries[0]->element, "Achievement");
        EXPECT_STREQ(entries[1]->element, "Counter");
    }
}

TEST(Catalogue, KeysAreNameExceptTheEngineTablesThatSayOtherwise)
{
    for (const CatalogueEntry& entry : DefinitionCatalogue()) {
        const std::string name = entry.className;
        const char* expected = "Name";
        if (name == "FontSetDefinition" || name == "AssetSetDefinition")
            expected = "@Name";
        if (name == "LanguageDefinition")
            expected = "File";
        EXPECT_STREQ(entry.key, expected) << name;
    }
}

TEST(Catalogue, FindsALineByClassName)
{
    const CatalogueEntry& constants = FindCatalogueEntry("Constants");
    EXPECT_STREQ(constants.file, "Definitions/constants.xml");
    EXPECT_STREQ(constants.element, "Settings");
    EXPECT_EQ(constants.group, 2);
    // The lookup returns a reference and so has no null to give back; an unknown class name throws
    // instead.
    EXPECT_THROW(FindCatalogueEntry("NoSuchDefinition"), std::out_of_range);
}

// A table bound to a line, made here or by the layer that owns it, reads the
// line's elements.
TEST(Catalogue, BoundTablesUseTheNamesOfTheirLine)
{
    for (const CatalogueEntry& entry : DefinitionCatalogue()) {
        // A null table marks a line that has no table bound to it, leaving nothing to compare.
        if (entry.table == nullptr)
            continue;
        const DefinitionTableBase& table = entry.table();
        EXPECT_EQ(table.RootElement, entry.rootElement) << entry.className;
        EXPECT_EQ(table.Element, entry.element) << entry.className;
        EXPECT_EQ(table.Key, entry.key) << entry.className;
    }
}

// Registration follows the catalogue, skips lines without a table and never
// registers a table twice.
TEST(Catalogue, RegistersBoundTablesInCatalogueOrderOnce)
{
    // Starts from an empty registry, as entries left by an earlier test in the process would upset
    // the comparison at the end.
    DefinitionTableBase::ResetRegistry();
    std::vector<const DefinitionTableBase*> expected;
    for (const CatalogueEntry& entry : DefinitionCatalogue()) {
        if (entry.table != nullptr)
            expected.push_back(&entry.table());
    }
    RegisterDefinitionCatalogue();
    // The second call is deliberate: if it registered anything again, the list would be longer
    // than expected.
    RegisterDefinitionCatalogue();
    std::vector<const DefinitionTableBase*> registered;
    for (const DefinitionRegistryEntry& record : DefinitionTableBase::Registered()) {
        registered.push_back(record.Table);
        // Finds the line by the table's address, which works because an entry's table function
        // returns the same object on each call.
        const CatalogueEntry* line = nullptr;
        for (const CatalogueEntry& entry : DefinitionCatalogue()) {
            if (entry.table != nullptr && &entry.table() == record.Table)
                line = &entry;
        }
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(record.File, line->file);
        EXPECT_EQ(record.LoadGroup, line->group);
    }
    // Comparing the whole lists covers order, missing tables and duplicates at once.
    EXPECT_EQ(registered, expected);
    DefinitionTableBase::ResetRegistry();
}

} // namespace catalogue_test
} // namespace qrn
