// Which owned items are weapons or utilities, and whether the crew on the loadout rows leaves a
// fitting weapon or a utility unused.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Items/TreasureDefinition.h"
#include "Game/Definitions/Items/UtilityDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Persistence/CrewLoadoutQueries.h"

#include "tests/Game/DefineSupport.h"

namespace qrn::test {
namespace {

class CrewLoadoutQueriesTest : public ::testing::Test
{
protected:
    CrewLoadoutQueriesTest()
    {
        ClearTables();
        Define<WeaponDefinition>("pistol").WeaponClass = mapped_const_string_ref::Intern("pistols");
        Define<WeaponDefinition>("rifle").WeaponClass = mapped_const_string_ref::Intern("rifles");
        Define<WeaponDefinition>("club");
        Define<UtilityDefinition>("boots");
        Define<TreasureDefinition>("idol");
        gunner_.WeaponClasses = {mapped_const_string_ref::Intern("pistols")};
        ann_ = AddCrew("ann");
        bo_ = AddCrew("bo");
    }
    ~CrewLoadoutQueriesTest() override { ClearTables(); }

    static void ClearTables()
    {
        TableOf<WeaponDefinition>().Clear();
        TableOf<UtilityDefinition>().Clear();
        TableOf<TreasureDefinition>().Clear();
    }
    uint32_t AddCrew(const std::string& name)
    {
        const uint32_t id = roster_.CrewTable.Add(name);
        roster_.Rows.FindOrAdd(name);
        return id;
    }

    CrewInventory roster_;
    ActorDefinition gunner_;
    uint32_t ann_ = 0;
    uint32_t bo_ = 0;
};

TEST_F(CrewLoadoutQueriesTest, AnItemIsAWeaponOrAUtilityOnlyWhileTheItemTableHoldsIt)
{
    const uint32_t pistol = roster_.ItemTable.Add("pistol");
    const uint32_t boots = roster_.ItemTable.Add("boots");
    const uint32_t idol = roster_.ItemTable.Add("idol");
    // A hat id of the same name is no item.
    const uint32_t hatPistol = roster_.HatTable.Add("pistol");
    const struct
    {
        uint32_t id;
        bool weapon;
        bool utility;
    } cases[] = {{pistol, true, false},     {boots, false, true}, {idol, false, false},
                 {hatPistol, false, false}, {0, false, false},    {ann_, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ItemIdIsWeapon(roster_, c.id), c.weapon);
        EXPECT_EQ(ItemIdIsUtility(roster_, c.id), c.utility);
    }
    RemoveItemId(roster_, pistol);
    EXPECT_FALSE(ItemIdIsWeapon(roster_, pistol));
}

TEST_F(CrewLoadoutQueriesTest, AnUnusedWeaponCountsOnlyWhenItsClassFits)
{
    const std::vector<uint32_t> rows{ann_, 0, bo_};
    EXPECT_FALSE(HasUnusedWeaponFor(roster_, rows, gunner_));
    // A rifle and a weapon of no class never fit a pistol user.
    roster_.ItemTable.Add("rifle");
    roster_.ItemTable.Add("club");
    EXPECT_FALSE(HasUnusedWeaponFor(roster_, rows, gunner_));
    const uint32_t pistol = roster_.ItemTable.Add("pistol");
    EXPECT_TRUE(HasUnusedWeaponFor(roster_, rows, gunner_));
    // Carried by a row's crew member, it is used; by a member on no row, it is not.
    FindCrewLoadout(roster_, bo_)->Values[kLoadoutWeapon] = pistol;
    EXPECT_FALSE(HasUnusedWeaponFor(roster_, rows, gunner_));
    EXPECT_TRUE(HasUnusedWeaponFor(roster_, {ann_}, gunner_));
    // With no rows at all every fitting weapon is unused.
    EXPECT_TRUE(HasUnusedWeaponFor(roster_, {}, gunner_));
}

TEST_F(CrewLoadoutQueriesTest, AnUnusedUtilitySitsInNeitherSlotOfAnyRowsMember)
{
    EXPECT_FALSE(HasUnusedUtility(roster_, {ann_, bo_}));
    const uint32_t boots = roster_.ItemTable.Add("boots");
    EXPECT_TRUE(HasUnusedUtility(roster_, {ann_, bo_}));
    for (int32_t slot : {int32_t(kLoadoutUtility1), int32_t(kLoadoutUtility2)}) {
        SCOPED_TRACE(slot);
        CrewLoadout& entry = *FindCrewLoadout(roster_, bo_);
        entry.Values[kLoadoutUtility1] = entry.Values[kLoadoutUtility2] = 0;
        entry.Values[slot] = boots;
        EXPECT_FALSE(HasUnusedUtility(roster_, {ann_, bo_}));
        EXPECT_TRUE(HasUnusedUtility(roster_, {ann_, 0}));
    }
    // Taken out of the slot, the boots are unused again.
    FindCrewLoadout(roster_, bo_)->Values[kLoadoutUtility2] = 0;
    EXPECT_TRUE(HasUnusedUtility(roster_, {ann_, bo_}));
}

} // namespace
} // namespace qrn::test
