// The typed lookups that game code calls by class name answer exactly as the
// lookups of the class's own table.
#include <gtest/gtest.h>

#include <string>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Game/Definitions/Base/BundleDefinition.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Base/ExperienceDefinition.h"
#include "Game/Definitions/Base/FactionDefinition.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/PerkDefinition.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/LootDefinition.h"
#include "Game/Definitions/Items/TreasureDefinition.h"
#include "Game/Definitions/Items/UtilityDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Definitions/Mission/PointerDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Definitions/Mission/TutorialDefinition.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace typed_lookup_test {

// Loads "known" beside an abstract "hidden" into T's table, then checks
// every lookup of T and, when given, its by-name form.
template <class T>
void ExpectLookups(const T& (*byName)(std::string_view) = nullptr)
{
    // The table's own element name serves twice: as the trace that tells which class failed, and
    // as part of the expected error text.
    const std::string& element = TableOf<T>().Element;
    SCOPED_TRACE(element);
    // TableOf<T>() is shared by all tests in the process, so entries from an earlier test must go
    // before this one loads its own.
    test::ClearTable<T>();
    test::LoadElements<T>(test::Element<T>("known", "") + test::Element<T>("hidden", "", " Abstract=\"1\""));

    // The entry found through the table is the reference for the checks below. They compare
    // addresses, so a lookup that returned an equal copy would fail. On null, ASSERT leaves only
    // this helper, and the calling test goes on with the next class.
    const T* known = TableOf<T>().Find("known");
    ASSERT_NE(known, nullptr);
    EXPECT_EQ(&T::Get("known"), known);
    EXPECT_EQ(T::Find("known"), known);
    EXPECT_EQ(T::GetShared("known").get(), known);
    // Classes without a free by-name function leave the argument out, and the null default skips
    // these checks.
    if (byName != nullptr) {
        EXPECT_EQ(&byName("known"), known);
    }

    // An unknown name and an abstract one alike: null, empty, and Get's error.
    for (const char* absent : {"unknown", "hidden"}) {
        SCOPED_TRACE(absent);
        EXPECT_EQ(T::Find(absent), nullptr);
        EXPECT_FALSE(T::GetShared(absent));
        // For an element called E and the name "hidden" this gives: Definition not found: E
        // 'hidden'. The abstract entry is reported just like an unknown name, with no hint that it
        // was in the XML.
        const std::string expected = "Definition not found: " + element + " '" + absent + "'";
        // A try block instead of EXPECT_THROW, because the message is compared as well as the
        // type.
        try {
            T::Get(absent);
            // Reached only if Get does not throw. ADD_FAILURE is not fatal, so the remaining
            // checks still run.
            ADD_FAILURE() << "Get returned a definition";
        } catch (const AssertReleaseError& error) {
            EXPECT_EQ(error.what(), expected);
        }
        if (byName != nullptr) {
            EXPECT_THROW(byName(absent), AssertReleaseError);
        }
    }
    // Leaves the shared table empty for later tests. The pointer held in "known" must not be
    // followed after this.
    test::ClearTable<T>();
    // The typed Find must see the cleared table, so it may not answer from a result it remembered
    // earlier.
    EXPECT_EQ(T::Find("known"), nullptr);
}

// Each line runs the full set of checks on one class. Where a class has a free by-name function,
// it is passed along and has to return the same entry as the table. A new class with typed lookups
// needs its own line here.
TEST(TypedLookup, EveryLookedUpClassAnswersForItsOwnTable)
{
    ExpectLookups<ActionDefinition>(GetActionByName);
    ExpectLookups<ActorDefinition>();
    ExpectLookups<BundleDefinition>();
    ExpectLookups<DifficultyDefinition>();
    ExpectLookups<EncounterDefinition>(GetEncounterByName);
    ExpectLookups<ExperienceDefinition>();
    ExpectLookups<FactionDefinition>(GetFactionByName);
    ExpectLookups<HatDefinition>();
    ExpectLookups<LootDefinition>();
    ExpectLookups<MissionObjectiveDefinition>(GetObjectiveByName);
    ExpectLookups<PerkDefinition>();
    ExpectLookups<PersonaDefinition>(GetPersonaByName);
    ExpectLookups<PointerDefinition>(GetPointerByName);
    ExpectLookups<ProjectileDefinition>();
    ExpectLookups<QuestDefinition>();
    ExpectLookups<TreasureDefinition>();
    ExpectLookups<TutorialPopupDefinition>();
    ExpectLookups<UtilityDefinition>();
    ExpectLookups<WeaponDefinition>();
}

// The same name in two tables: each class finds only its own.
TEST(TypedLookup, SameNameInTwoTablesStaysApart)
{
    // Both tables are cleared, since the checks on UtilityDefinition depend on "shared" being
    // absent there, whatever ran before.
    test::ClearTable<WeaponDefinition>();
    test::ClearTable<UtilityDefinition>();
    // Only the weapon table receives "shared". If the two classes used one table, the utility
    // lookups below would find it.
    test::LoadElements<WeaponDefinition>(test::Element<WeaponDefinition>("shared", "<Ammo>4</Ammo>"));
    EXPECT_EQ(WeaponDefinition::Get("shared").Ammo, 4);
    EXPECT_EQ(UtilityDefinition::Find("shared"), nullptr);
    EXPECT_THROW(UtilityDefinition::Get("shared"), AssertReleaseError);
    // Only the weapon table was filled, so it is the only one to empty again.
    test::ClearTable<WeaponDefinition>();
}

} // namespace typed_lookup_test
} // namespace qrn
