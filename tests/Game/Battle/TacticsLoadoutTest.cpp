// A unit's build and stance: its action list from its definition and modifiers, hit points and
// ammunition after a refresh, the end of an activation, facing toward enemies beside it, and its
// equipment from the crew roster.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Definitions/Base/ExperienceDefinition.h"
#include "Game/Definitions/Base/NamedValueList.h"
#include "Game/Definitions/Battle/PerkDefinition.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Rules/PerkData.h"
#include "Game/World/Graph.h"
#include "tests/Game/Battle/TacticsTestSupport.h"

namespace qrn::test {
namespace {

class TacticsLoadoutTest : public TacticsBattle
{
protected:
    // A modifier that grants the actions and sets the flags.
    ModifierDefinition& DefineModifier(const std::string& name, std::vector<std::string> grants)
    {
        ModifierDefinition& modifier = Define<ModifierDefinition>(name);
        for (const std::string& action : grants)
            modifier.ActionChanges.Actions.push_back(mapped_const_string_ref::InternString(action));
        return modifier;
    }
    static void Apply(Actor& unit, const std::string& name)
    {
        ModifierInstance instance;
        instance.definition = &TableOf<ModifierDefinition>().Get(name);
        unit.modifiers[name].push_back(instance);
    }
    static std::vector<std::int32_t> KeysOf(const Actor& unit, const std::string& name)
    {
        std::vector<std::int32_t> keys;
        for (const ActionPtr& action : unit.actions) {
            if (action->GetName() == name.c_str())
                keys.push_back(action->id);
        }
        return keys;
    }
};

// The perks of the levels reached in each category, less those a visited perk makes obsolete,
// whichever category lists them; a perk without definition is skipped, a unit without a crew
// record has none.
TEST_F(TacticsLoadoutTest, PerksComeFromTheLevelsReachedLessTheObsoleteOnes)
{
    for (const char* name : {"steady", "tough", "deadeye"})
        Define<PerkDefinition>(name);
    Define<PerkDefinition>("sharp").Obsolete = mapped_const_string_ref::Intern("steady");
    for (const char* type : {"combat", "social"})
        Define<ExperienceDefinition>(type).Amounts = {0, 10, 20, 30};
    const auto levels = [](const char* type, std::vector<const char*> perks) {
        PersonaLevelCategory category;
        category.Type = mapped_const_string_ref::Intern(type);
        for (const char* perk : perks)
            category.Levels.push_back({mapped_const_string_ref::Intern(perk), {}});
        return category;
    };
    PersonaDefinition& persona = Define<PersonaDefinition>("gunner");
    // "ghost" has no perk definition; "deadeye" lies past the level reached.
    persona.LevelCategories = {levels("combat", {"steady", "sharp", "deadeye"}),
                               levels("social", {"tough", "steady", "ghost"})};
    ExperienceState record;
    record.Persona = &persona;
    record.Experience = {{"combat", 25}, {"social", 100}};
    session.persistent->Crew["crewman"] = record;
    const auto names = [](const Actor& unit) {
        std::vector<std::string> found;
        for (const auto& perk : unit.perks)
            found.push_back(perk->name.str());
        return found;
    };

    // Registration builds them.
    Actor& unit = Spawn("crewman");
    EXPECT_EQ(names(unit), (std::vector<std::string>{"sharp", "tough"}));
    session.persistent->Crew["crewman"].Experience["combat"] = 10;
    Tactics().RebuildPerks(unit);
    // Nothing makes "steady" obsolete now; listed in both categories, it comes twice.
    EXPECT_EQ(names(unit), (std::vector<std::string>{"steady", "tough", "steady"}));
    session.persistent->Crew.erase("crewman");
    session.persistent->Crew["someone else"] = record;
    Tactics().RebuildPerks(unit);
    EXPECT_TRUE(unit.perks.empty());
    EXPECT_TRUE(Spawn("raider").perks.empty());

    ClearTable<PerkDefinition>();
    ClearTable<ExperienceDefinition>();
    ClearTable<PersonaDefinition>();
}

// Two modifiers granting one action give two instances; removing one modifier removes exactly
// one instance, the later one.
TEST_F(TacticsLoadoutTest, GrantedActionsFollowTheModifiers)
{
    DefineModifier("haste", {"roam"});
    DefineModifier("fury", {"roam"});
    Actor& unit = Spawn("crewman");
    EXPECT_TRUE(KeysOf(unit, "roam").empty());
    Apply(unit, "haste");
    Apply(unit, "fury");
    Tactics().RefreshActions(unit);
    const std::vector<std::int32_t> both = KeysOf(unit, "roam");
    ASSERT_EQ(both.size(), 2u);
    unit.modifiers.erase("fury");
    Tactics().RefreshActions(unit);
    EXPECT_EQ(KeysOf(unit, "roam"), std::vector<std::int32_t>{both.front()});
    // The definition's own actions stay, once each.
    EXPECT_EQ(KeysOf(unit, "attack").size(), 1u);
    unit.modifiers.clear();
    Tactics().RefreshActions(unit);
    EXPECT_TRUE(KeysOf(unit, "roam").empty());
}

// Each bonus damage of the modifiers keeps the text key of its modifier beside it, so the action
// description can name the line; an attack a modifier leaves alone gets neither.
TEST_F(TacticsLoadoutTest, BonusDamagesKeepTheNamesOfTheirSources)
{
    DamageInfo sharp;
    sharp.Amount = 2;
    DamageInfo heavy;
    heavy.Amount = 3;
    ModifierDefinition& keen = DefineModifier("keen", {});
    keen.LocalizedNameId = mapped_const_string_ref::Intern("modifier_keen");
    keen.ActionChanges.Damage[DefaultDamageKey()] = sharp;
    ModifierDefinition& brute = DefineModifier("brute", {});
    brute.LocalizedNameId = mapped_const_string_ref::Intern("modifier_brute");
    brute.ActionChanges.Damage[DefaultDamageKey()] = heavy;
    brute.ActionChanges.Damage[MeleeDamageKey()] = heavy;
    Actor& unit = Spawn("crewman");
    Apply(unit, "brute");
    Apply(unit, "keen");
    Tactics().RefreshActions(unit);

    ASSERT_EQ(unit.bonusDamageDefault.size(), unit.bonusDamageDefaultSources.size());
    ASSERT_EQ(unit.bonusDamageMelee.size(), unit.bonusDamageMeleeSources.size());
    std::vector<std::string> shots;
    for (size_t i = 0; i < unit.bonusDamageDefault.size(); ++i)
        shots.push_back(std::string(unit.bonusDamageDefaultSources[i].c_str()) + " " +
                        std::to_string(unit.bonusDamageDefault[i].Amount));
    std::sort(shots.begin(), shots.end());
    EXPECT_EQ(shots, (std::vector<std::string>{"modifier_brute 3", "modifier_keen 2"}));
    ASSERT_EQ(unit.bonusDamageMeleeSources.size(), 1u);
    EXPECT_STREQ(unit.bonusDamageMeleeSources[0].c_str(), "modifier_brute");

    unit.modifiers.clear();
    Tactics().RefreshActions(unit);
    EXPECT_TRUE(unit.bonusDamageDefaultSources.empty());
    EXPECT_TRUE(unit.bonusDamageMeleeSources.empty());
}

// A "DisableAction" modifier added during the unit's activation ends it at once.
TEST_F(TacticsLoadoutTest, DisablingActionsEndsTheActivation)
{
    DefineModifier("stunned", {}).DisableAction = true;
    Actor& unit = Spawn("crewman");
    Activate(unit);
    ASSERT_EQ(unit.actionPoints, 1);
    Apply(unit, "stunned");
    Tactics().RefreshActions(unit);
    EXPECT_EQ(unit.actionPoints, 0);
    EXPECT_EQ(unit.movementLeft, 0.0f);
    EXPECT_EQ(unit.GetActorDefinition().ActionsPerTurn, 0);
    EXPECT_EQ(unit.GetActorDefinition().WalkDistance, 0.0f);
    EXPECT_TRUE(unit.turnDone);
}

struct HitPointCase
{
    const char* name;
    std::int32_t registerState;
    std::int32_t before;
    std::int32_t newMaximum;
    std::int32_t after;
};

// Raising "HitPoints" heals by the difference unless the unit came from a save; lowering clamps.
TEST_F(TacticsLoadoutTest, HitPointsFollowTheDefinition)
{
    const std::vector<HitPointCase> cases = {
        {"raised by 2", 0, 3, 7, 5},
        {"raised, loaded from a save", 1, 3, 7, 3},
        {"lowered below", 0, 5, 2, 2},
        {"unchanged", 0, 4, 5, 4},
    };
    for (const HitPointCase& c : cases) {
        ActorDefinition& table = const_cast<ActorDefinition&>(ActorDefinition::Get("crewman"));
        table.HitPoints = 5;
        Actor& unit = Spawn("crewman");
        unit.hitPoints = c.before;
        unit.registerState = c.registerState;
        table.HitPoints = c.newMaximum;
        Tactics().RefreshActions(unit);
        EXPECT_EQ(unit.hitPoints, c.after) << c.name;
        EXPECT_EQ(unit.GetActorDefinition().HitPoints, c.newMaximum) << c.name;
        unit.ResetHitPoints();
        EXPECT_EQ(unit.hitPoints, c.newMaximum) << c.name;
    }
}

// A full load: "Ammo" times "MultiplyAmmo" rounded half away from zero, plus both "AddAmmo";
// an override weapon counts its own "Ammo" alone.
TEST_F(TacticsLoadoutTest, MaxAmmoScalesTheWeaponsAmmo)
{
    Define<WeaponDefinition>("rifle").Ammo = 3;
    Define<WeaponDefinition>("pistol").Ammo = 2;
    Actor& unit = Spawn("crewman");
    unit.weapon = mapped_const_string_ref::Intern("rifle");
    const struct
    {
        const char* name;
        float multiply;
        std::int32_t composedAdd;
        std::int32_t ownAdd;
        std::int32_t expected;
    } cases[] = {
        {"plain", 1.0f, 0, 0, 3},
        {"times 1.5 rounds 4.5 up", 1.5f, 0, 0, 5},
        {"times 0.5 rounds 1.5 up", 0.5f, 0, 0, 2},
        {"both additions", 1.0f, 2, 1, 6},
    };
    for (const auto& c : cases) {
        auto composed = std::make_shared<ActorDefinition>(unit.GetActorDefinition());
        composed->Properties["MultiplyAmmo"] = Variant(c.multiply);
        composed->Properties["AddAmmo"] = Variant(c.composedAdd);
        unit.SetActorDefinition(composed);
        unit.properties["AddAmmo"] = Variant(c.ownAdd);
        EXPECT_EQ(unit.GetMaxAmmo(), c.expected) << c.name;
    }
    unit.weaponOverride = mapped_const_string_ref::Intern("pistol");
    EXPECT_EQ(unit.GetMaxAmmo(), 2);
}

// Enemies on one side turn the unit toward them; on both sides it keeps its facing; not while it
// performs "melee".
TEST_F(TacticsLoadoutTest, UnitsTurnTowardEnemiesOnOneSide)
{
    const struct
    {
        const char* name;
        std::vector<iVector2> enemies;
        float facingBefore;
        bool meleeSelected;
        float facingAfter;
        std::size_t adjacent;
    } cases[] = {
        {"enemy on the right", {{6, 4}}, -1.0f, false, 1.0f, 1},
        {"enemy on the left", {{4, 5}}, 1.0f, false, -1.0f, 1},
        {"both sides", {{4, 4}, {6, 3}}, -1.0f, false, -1.0f, 2},
        {"right, during melee", {{6, 4}}, -1.0f, true, -1.0f, 1},
        {"two rows off", {{6, 6}}, -1.0f, false, -1.0f, 0},
    };
    GraphNode node;
    node.tileX = 5;
    node.tileY = 4;
    for (const auto& c : cases) {
        Actor& unit = Spawn("crewman", {5, 4});
        unit.locomotion.node = &node;
        std::vector<Actor*> enemies;
        for (const iVector2& tile : c.enemies)
            enemies.push_back(&Spawn("raider", tile));
        unit.direction.x = c.facingBefore;
        if (c.meleeSelected)
            unit.currentAction = unit.FindAction("melee");
        Tactics().RefreshAdjacency();
        EXPECT_EQ(unit.direction.x, c.facingAfter) << c.name;
        EXPECT_EQ(unit.meleeTargets.size(), c.adjacent) << c.name;
        unit.currentAction.reset();
        unit.locomotion.node = nullptr;
        simulator->GetEntitySimulator().DestroyEntityImmediate(unit);
        for (Actor* enemy : enemies)
            simulator->GetEntitySimulator().DestroyEntityImmediate(*enemy);
        simulator->GetEntitySimulator().ProcessDestroyQueue();
    }
}

// "CanPostCharge": an AI unit that carried out its order gets one more action, once.
TEST_F(TacticsLoadoutTest, PostChargeGivesOneExtraActionOnce)
{
    const_cast<ActorDefinition&>(ActorDefinition::Get("raider")).CanPostCharge = true;
    Actor& unit = Spawn("raider");
    Tactics().RefreshActions(unit);
    Activate(unit);
    unit.actionPoints = 0;
    unit.movementLeft = 0.0f;
    unit.aiTurnState = 2;
    EXPECT_TRUE(Tactics().CheckUnitDone(unit));
    EXPECT_EQ(unit.actionPoints, 1);
    EXPECT_TRUE(unit.postCharge);
    EXPECT_FALSE(unit.turnDone);
    unit.actionPoints = 0;
    unit.movementLeft = 0.0f;
    unit.aiTurnState = 2;
    EXPECT_FALSE(Tactics().CheckUnitDone(unit));
    EXPECT_EQ(unit.actionPoints, 0);
    EXPECT_TRUE(unit.turnDone);
}

// The roster's weapon and hat ids give the unit its equipment; an id the tables do not hold (an
// older or damaged save) gives the definition's weapon and no hat.
TEST_F(TacticsLoadoutTest, CrewEquipmentComesFromTheRoster)
{
    Define<WeaponDefinition>("rifle");
    Define<WeaponDefinition>("cannon");
    const_cast<ActorDefinition&>(ActorDefinition::Get("crewman")).Weapon = mapped_const_string_ref::Intern("rifle");
    Actor& unit = Spawn("crewman");
    CrewInventory& inventory = session.persistent->Inventory;
    const std::uint32_t crew = inventory.CrewTable.Add("crewman");
    const std::uint32_t cannon = inventory.ItemTable.Add("cannon");
    const std::uint32_t hat = inventory.HatTable.Add("tricorn");
    NamedValue record;
    record.NameId = crew;
    const struct
    {
        const char* name;
        std::uint32_t weaponId;
        std::uint32_t hatId;
        const char* weapon;
        const char* hat;
    } cases[] = {
        {"known ids", cannon, hat, "cannon", "tricorn"},
        {"ids past the tables", 999, 998, "rifle", ""},
        {"no ids", 0, 0, "rifle", ""},
    };
    for (const auto& c : cases) {
        record.Values[0] = c.weaponId;
        record.Values[3] = c.hatId;
        inventory.Rows.Entries = {record};
        world.crewEquipmentChanged = true;
        Tactics().ApplyCrewEquipment();
        EXPECT_EQ(unit.weapon, c.weapon) << c.name;
        EXPECT_EQ(unit.hat, c.hat) << c.name;
        EXPECT_FALSE(world.crewEquipmentChanged) << c.name;
    }
    // Storing the hats writes the hat's id back into the record.
    world.crewIds = {static_cast<std::int32_t>(unit.id.value)};
    unit.hat = mapped_const_string_ref::Intern("tricorn");
    inventory.Rows.Entries = {record};
    Tactics().StoreCrewHats();
    EXPECT_EQ(inventory.Rows.Entries.front().Values[3], hat);
}

// A hat is unlocked once, and only a known one.
TEST_F(TacticsLoadoutTest, OnlyKnownHatsUnlockOnce)
{
    Define<HatDefinition>("bicorne");
    const NameIdTable& hats = session.persistent->Inventory.HatTable;
    EXPECT_FALSE(Tactics().UnlockHat(""));
    EXPECT_FALSE(Tactics().UnlockHat("no such hat"));
    EXPECT_FALSE(hats.Contains("no such hat"));
    EXPECT_TRUE(Tactics().UnlockHat("bicorne"));
    EXPECT_TRUE(hats.Contains("bicorne"));
    EXPECT_FALSE(Tactics().UnlockHat("bicorne"));
    EXPECT_EQ(hats.CountName("bicorne"), 1);
    ClearTable<HatDefinition>();
}

// A faction's guard ends with its next turn: the flag goes and cover is looked at again.
TEST_F(TacticsLoadoutTest, ClearingGuardTouchesOnlyThatFaction)
{
    Actor& crewman = Spawn("crewman");
    Actor& raider = Spawn("raider", {3, 0});
    for (Actor* unit : {&crewman, &raider}) {
        unit->guarding = true;
        unit->refresh = false;
    }
    Tactics().ClearGuard(kEnemyFaction);
    EXPECT_FALSE(raider.guarding);
    EXPECT_TRUE(raider.refresh);
    EXPECT_TRUE(crewman.guarding);
    EXPECT_FALSE(crewman.refresh);
}

} // namespace
} // namespace qrn::test
