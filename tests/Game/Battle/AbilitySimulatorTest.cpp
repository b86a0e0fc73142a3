// The perk rules of the ability member on a small map with a full battle: the gate, the effect,
// guts, killer, charges, flanker, leader, camper, soaker, berserker, loot detection and resets.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Actions/Action.h"
#include "Game/Actions/ActionFreeFire.h"
#include "Game/Actions/ActionStep.h"
#include "Game/Actions/FireActionPort.h"
#include "Game/Battle/AbilitySimulator.h"
#include "Game/Battle/ActorActionSimulator.h"
#include "Game/Battle/CombatSimulator.h"
#include "Game/Battle/Sequence.h"
#include "Game/Definitions/Base/BodyPartDefinition.h"
#include "Game/Definitions/Base/DamageInfo.h"
#include "Game/Definitions/Base/DamageTypeDefinition.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ModifierDefinition.h"
#include "Game/Definitions/Battle/PerkDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Rules/PerkKinds.h"
#include "Game/World/ModifierInstance.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace ability_simulator_test {

mapped_const_string_ref Name(const std::string& text)
{
    return mapped_const_string_ref::InternString(text);
}

class AbilitySimulatorTest : public test::TacticsPartsTest
{
protected:
    AbilitySimulatorTest()
    {
        test::ClearTable<PerkDefinition>();
        test::ClearTable<ModifierDefinition>();
        world.encounterPhase = EncounterState::Battle;
        AddMap({"1111111111", "1111111111", "##########"});
        abilities = &*standIns->abilities;
    }
    ~AbilitySimulatorTest() override
    {
        // The units leave the World after the tables are gone; a perk needs its definition.
        for (const auto& [id, unit] : world.registry.Actors())
            unit->perks.clear();
        test::ClearTable<PerkDefinition>();
        test::ClearTable<ModifierDefinition>();
    }

    // A perk of the class whose effect adds a modifier of the same name.
    static PerkDefinition& DefinePerk(const std::string& name, const char* perkClass)
    {
        PerkDefinition& perk = test::Define<PerkDefinition>(name);
        perk.Class = Name(perkClass);
        perk.Properties["AddModifier"] = Variant(name);
        DefineModifier(name);
        return perk;
    }

    static void DefineModifier(const std::string& name)
    {
        if (TableOf<ModifierDefinition>().Find(name) == nullptr)
            test::Define<ModifierDefinition>(name);
    }

    static void Give(Actor& unit, const std::string& perk)
    {
        std::shared_ptr<PerkData> made = PerkData::Create(Name(perk));
        ASSERT_NE(made, nullptr) << perk;
        unit.perks.push_back(std::move(made));
    }

    static std::size_t CountOf(const Actor& unit, const std::string& name)
    {
        const auto found = unit.modifiers.find(name);
        return found != unit.modifiers.end() ? found->second.size() : 0;
    }

    // Units of these definition names have a crew record ("unit" is the default name).
    void MakeCrew(const std::vector<std::string>& names = {"unit"})
    {
        // A campaign needs a quest definition.
        if (TableOf<QuestDefinition>().size() == 0)
            test::Define<QuestDefinition>("quest");
        session.persistent = std::make_shared<Persistent>();
        for (const std::string& name : names)
            session.persistent->Crew[name] = ExperienceState{};
    }

    // The unit's current action: of that type and class.
    static void SetAction(Actor& unit, const char* name, const char* type, const char* actionClass)
    {
        auto definition = std::make_shared<ActionDefinition>();
        definition->Name = Name(name);
        definition->Type = Name(type);
        definition->Class = Name(actionClass);
        unit.currentAction = ActionPtr(new Action(definition));
    }

    static HitInfo HitFrom(const Actor& source, float forceX = 1.0f)
    {
        HitInfo hit;
        hit.sourceId = source.id;
        hit.force = {forceX, 0.0f};
        return hit;
    }

    // A unit of the crew with a reach of two steps, on the floor.
    Actor& AddLeader(int x)
    {
        return AddUnit(x, kFloorRow, "crew", [](ActorDefinition& d) {
            d.Name = Name("leader");
            d.Properties["LeaderRange"] = Variant(2.0f);
        });
    }

    // The unit stops on the floor at column x.
    void StandOn(Actor& unit, int x)
    {
        simulator.GetLocomotion().PlaceActor(unit, {(static_cast<float>(x) + 0.5f) * kTileWidthUnits,
                                                    static_cast<float>(kFloorRow + 1) * kTileHeightUnits});
        ASSERT_EQ(unit.GetTilePosition(), iVector2(x, kFloorRow));
    }

    // The "inspire" effects the follower and the leader hold: the same count on both.
    static void ExpectAura(const Actor& follower, const Actor& leader, std::size_t count)
    {
        EXPECT_EQ(CountOf(follower, "inspire"), count);
        EXPECT_EQ(CountOf(leader, "inspire"), count);
    }

    // The map's floor nodes; the rows above are air.
    static constexpr int kFloorRow = 2;
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    AbilitySimulator* abilities = nullptr;
};

TEST_F(AbilitySimulatorTest, TheBattleGateAndTheWeaponRuleDecideWhetherAnEffectApplies)
{
    struct Case
    {
        const char* name;
        std::function<void(Actor&)> set;
        bool applies;
    };
    const std::vector<Case> cases = {
        {"in battle", [](Actor&) {}, true},
        {"roaming", [this](Actor&) { session.gameState = GameState::Roaming; }, false},
        {"before the battle", [this](Actor&) { world.encounterPhase = EncounterState::Free; }, false},
        {"an evacuation step first",
         [this](Actor&) {
             std::unique_ptr<Sequence> evac = SequenceFactory::Create("evac");
             evac->key = "evac";
             world.sequenceQueue.push_back(Sequence::Wrap(std::move(evac)));
         },
         false},
        {"a temporary weapon", [](Actor& u) { u.weaponOverride = Name("grenade"); }, false},
    };
    DefinePerk("steady", "").DisableForTemporaryWeapons = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.gameState = GameState::Tactics;
        world.encounterPhase = EncounterState::Battle;
        world.sequenceQueue.clear();
        Actor& unit = AddUnit(1, 1, "crew");
        c.set(unit);
        const PerkDefinition& perk = TableOf<PerkDefinition>().Get("steady");
        EXPECT_EQ(abilities->CanTrigger(unit, perk), c.applies);
        abilities->ApplyPerkEffect(perk, unit);
        EXPECT_EQ(CountOf(unit, "steady"), c.applies ? 1u : 0u);
        // Removal has no gate.
        unit.modifiers["steady"].resize(1);
        unit.modifiers["steady"][0].definition = &TableOf<ModifierDefinition>().Get("steady");
        abilities->RemovePerkEffect(unit, perk);
        EXPECT_EQ(CountOf(unit, "steady"), 0u);
        world.sequenceQueue.clear();
    }
}

TEST_F(AbilitySimulatorTest, AnEffectResetsCountersActionsAndRestoresHitPoints)
{
    PerkDefinition& perk = DefinePerk("second_wind", "");
    perk.Properties["ResetDamageAmountOverflow"] = Variant(1);
    perk.Properties["ResetActions"] = Variant(1);
    perk.Properties["AbortAction"] = Variant(1);
    perk.Properties["RestoreHitPoints"] = Variant(4);
    Actor& unit = AddUnit(1, 1, "crew", [](ActorDefinition& d) {
        d.Name = Name("runner");
        d.ActionsPerTurn = 2;
        d.WalkDistance = 5.0f;
    });
    unit.hitPoints = 8;
    unit.damageRemainderUsed = 2;
    unit.critRemainderUsed = 1;
    abilities->ApplyPerkEffect(perk, unit);
    EXPECT_EQ(unit.hitPoints, 10); // capped at the maximum
    EXPECT_EQ(unit.damageRemainderUsed, 0);
    EXPECT_EQ(unit.critRemainderUsed, 0);
    EXPECT_EQ(unit.actionPoints, 2);
    EXPECT_EQ(unit.movementLeft, 5.0f);
    EXPECT_TRUE(unit.abortAction);
    EXPECT_EQ(CountOf(unit, "second_wind"), 1u);
}

// 3 hit points, hit for 10: 1 is left and the effect fires once; the same attacker again does
// nothing; another attacker kills, since at 1 hit point the perk is not armed again.
TEST_F(AbilitySimulatorTest, GutsLeavesOneHitPointOncePerAttacker)
{
    DefinePerk("guts", "guts");
    Actor& unit = AddUnit(1, 1, "crew");
    Actor& first = AddUnit(3, 1, "raiders");
    Actor& second = AddUnit(5, 1, "raiders");
    Give(unit, "guts");
    unit.hitPoints = 3;

    std::int32_t damage = 10;
    abilities->OnDamageTaken(unit, damage, HitFrom(first));
    EXPECT_EQ(damage, 2);
    EXPECT_EQ(CountOf(unit, "guts"), 1u);
    unit.hitPoints -= damage;

    damage = 10;
    abilities->OnDamageTaken(unit, damage, HitFrom(first));
    EXPECT_EQ(damage, 0);
    EXPECT_EQ(CountOf(unit, "guts"), 1u);

    damage = 10;
    abilities->OnDamageTaken(unit, damage, HitFrom(second));
    EXPECT_EQ(damage, 10);
    EXPECT_EQ(CountOf(unit, "guts"), 1u);
}

TEST_F(AbilitySimulatorTest, GutsWorksThroughTheDamageRules)
{
    DefinePerk("guts", "guts");
    Actor& unit = AddUnit(1, 1, "crew");
    Actor& attacker = AddUnit(3, 1, "raiders");
    Give(unit, "guts");
    unit.hitPoints = 3;
    unit.alerted = true;
    if (TableOf<DamageTypeDefinition>().Find("Default") == nullptr)
        test::Define<DamageTypeDefinition>("Default");
    if (TableOf<BodyPartDefinition>().Find("actor_default") == nullptr)
        test::Define<BodyPartDefinition>("actor_default");
    DamageInfo damage;
    damage.Amount = 10;
    damage.CanCrit = false;
    EXPECT_TRUE(standIns->combat->ApplyDamage(HitFrom(attacker), unit.id, damage, 1));
    EXPECT_EQ(unit.hitPoints, 1);
    EXPECT_EQ(CountOf(unit, "guts"), 1u);
}

// With "MaxKillerCount" 1 two kills in two actions of a turn fire once; ignoring the count fires
// once per action; a victim that cannot trigger killers changes nothing.
TEST_F(AbilitySimulatorTest, KillerFiresOncePerActionUpToItsCount)
{
    struct Case
    {
        const char* name;
        bool ignore;
        bool victimTriggers;
        const char* damageType;
        bool acceptMelee;
        std::size_t effects;
    };
    const std::vector<Case> cases = {
        {"counted", false, true, "Bullet", true, 1},
        {"count ignored", true, true, "Bullet", true, 2},
        {"victim cannot trigger", true, false, "Bullet", true, 0},
        {"melee refused", true, true, "Melee", false, 0},
        {"melee accepted", true, true, "Melee", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ClearTable<PerkDefinition>();
        DefinePerk("killer", "killer").Properties["AcceptMelee"] = Variant(c.acceptMelee ? 1 : 0);
        // Definitions are composed again by name when a modifier arrives: one name per case.
        const std::string gunner = std::string("gunner ") + c.name;
        MakeCrew({gunner});
        Actor& unit = AddUnit(1, 1, "crew", [&](ActorDefinition& d) {
            d.Name = Name(gunner);
            if (c.ignore)
                d.Properties["IgnoreMaxKillerCount"] = Variant(1);
        });
        Actor& victim = AddUnit(4, 1, "raiders", [&](ActorDefinition& d) {
            d.Name = Name(std::string("victim ") + c.name);
            d.CanTriggerKiller = c.victimTriggers;
        });
        Give(unit, "killer");
        SetAction(unit, "shoot", "attack", "FreeFire");
        DamageInfo damage;
        damage.DamageType = Name(c.damageType);
        for (int action = 0; action < 2; ++action) {
            abilities->OnActionPerform(unit);
            // Two kills in one action fire at most once.
            abilities->AfterHit(unit, victim, 5, damage, true);
            abilities->AfterHit(unit, victim, 5, damage, true);
        }
        EXPECT_EQ(CountOf(unit, "killer"), c.effects);
        EXPECT_EQ(abilities->GetKillerPerk(unit)->count, static_cast<std::int32_t>(c.effects));
        // The faction's turn end clears the count; another faction's does not.
        abilities->OnFactionTurnEnd("raiders");
        EXPECT_EQ(abilities->GetKillerPerk(unit)->count, static_cast<std::int32_t>(c.effects));
        abilities->OnFactionTurnEnd("crew");
        EXPECT_EQ(abilities->GetKillerPerk(unit)->count, 0);
    }
}

TEST_F(AbilitySimulatorTest, KillsChargeTheBeamUpToItsStepsWithTheIncrementalModifier)
{
    PerkDefinition& beam = DefinePerk("overcharge", "chargebeam");
    beam.Properties.erase("AddModifier");
    beam.Properties["IncrementalModifier"] = Variant("charge");
    beam.ChargeStepDamage = {4, 9};
    DefineModifier("charge1");
    DefineModifier("charge2");
    DefineModifier("charge3");
    Actor& unit = AddUnit(1, 1, "crew");
    Actor& victim = AddUnit(4, 1, "raiders", [](ActorDefinition& d) {
        d.Name = Name("victim");
        d.CanTriggerKiller = true;
    });
    Actor& dummy = AddUnit(6, 1, "raiders");
    Give(unit, "overcharge");
    DamageInfo damage;

    // A victim that cannot trigger killers gives nothing.
    abilities->AfterHit(unit, dummy, 5, damage, true);
    EXPECT_EQ(abilities->GetChargebeamPerk(unit)->charges, 0);
    EXPECT_EQ(abilities->GetChargebeamDamage(unit), 0);

    abilities->AfterHit(unit, victim, 5, damage, true);
    EXPECT_EQ(abilities->GetChargebeamPerk(unit)->charges, 1);
    EXPECT_EQ(CountOf(unit, "charge1"), 1u);
    EXPECT_EQ(abilities->GetChargebeamDamage(unit), 4);
    for (int kill = 0; kill < 3; ++kill)
        abilities->AfterHit(unit, victim, 5, damage, true);
    EXPECT_EQ(abilities->GetChargebeamPerk(unit)->charges, 2);
    EXPECT_EQ(abilities->GetMaxCharges(unit), 2);
    EXPECT_EQ(CountOf(unit, "charge1"), 0u);
    EXPECT_EQ(CountOf(unit, "charge2"), 1u);
    EXPECT_EQ(abilities->GetChargebeamDamage(unit), 9);

    // Three charges over two steps fire the second step.
    abilities->GetChargebeamPerk(unit)->charges = 3;
    EXPECT_EQ(abilities->GetChargebeamDamage(unit), 9);
    abilities->GetChargebeamPerk(unit)->charges = 2;

    // A kill by the charged beam itself gives no charge.
    abilities->SetCharges(unit, 0);
    EXPECT_EQ(CountOf(unit, "charge2"), 0u);
    SetAction(unit, "ghost_charge_beam", "attack", "ChargeBeam");
    abilities->AfterHit(unit, victim, 5, damage, true);
    EXPECT_EQ(abilities->GetChargebeamPerk(unit)->charges, 0);

    // The debug request gives the active unit one charge as a kill would.
    Activate(unit);
    abilities->debug.addOneCharge = true;
    abilities->Update();
    EXPECT_FALSE(abilities->debug.addOneCharge);
    EXPECT_EQ(abilities->GetChargebeamPerk(unit)->charges, 1);
}

// The battle's charged beam takes its charges from the unit's "chargebeam" perk, its damage from the
// step of those charges (the last step when it has more), and spends them as it fires; without the
// perk it has no charges and deals nothing.
TEST_F(AbilitySimulatorTest, TheChargedBeamFiresTheStepOfItsChargesAndSpendsThem)
{
    PerkDefinition& perk = DefinePerk("overcharge", "chargebeam");
    perk.Properties.erase("AddModifier");
    perk.Properties["IncrementalModifier"] = Variant("charge");
    perk.ChargeStepDamage = {4, 9};
    for (const char* name : {"charge1", "charge2", "charge3"})
        DefineModifier(name);
    test::Define<ActionDefinition>("beam").Class = Name("ChargeBeam");
    Actor& unit = AddUnit(1, 1, "crew");
    Actor& plain = AddUnit(4, 1, "crew");
    Give(unit, "overcharge");
    ActorActionSimulator& actions = tactics->GetActions();

    struct Case
    {
        std::int32_t charges;
        std::int32_t damage;
    };
    const Case cases[] = {{1, 4}, {2, 9}, {3, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charges);
        abilities->SetCharges(unit, c.charges);
        ActionStep step = actions.MakeStep(unit);
        ASSERT_NE(step.fire, nullptr);
        EXPECT_EQ(step.fire->GetChargeBeamCharges(unit), c.charges);
        ActionChargeBeam beam(ActionDefinition::GetShared("beam"));
        EXPECT_EQ(beam.GetDamage(step).Amount, c.damage);
        EXPECT_EQ(abilities->GetChargebeamPerk(unit)->charges, 0);
        EXPECT_EQ(CountOf(unit, "charge" + std::to_string(c.charges)), 0u);
        EXPECT_EQ(step.fire->GetChargeBeamCharges(unit), 0);
    }

    ActionStep step = actions.MakeStep(plain);
    EXPECT_EQ(step.fire->GetChargeBeamCharges(plain), 0);
    ActionChargeBeam beam(ActionDefinition::GetShared("beam"));
    EXPECT_EQ(beam.GetDamage(step).Amount, 0);
}

TEST_F(AbilitySimulatorTest, ABeamWithoutAnIncrementalModifierOrStepsNeverCharges)
{
    DefinePerk("no_modifier", "chargebeam").ChargeStepDamage = {3};
    DefinePerk("no_steps", "chargebeam").Properties["IncrementalModifier"] = Variant("charge");
    DefineModifier("charge1");
    Actor& victim = AddUnit(8, 1, "raiders", [](ActorDefinition& d) {
        d.Name = Name("victim");
        d.CanTriggerKiller = true;
    });
    for (const char* perk : {"no_modifier", "no_steps"}) {
        SCOPED_TRACE(perk);
        Actor& unit = AddUnit(1, 1, "crew");
        Give(unit, perk);
        abilities->AfterHit(unit, victim, 5, DamageInfo{}, true);
        abilities->AddCharge(abilities->GetChargebeamPerk(unit)->GetDefinition(), unit);
        EXPECT_EQ(abilities->GetChargebeamPerk(unit)->charges, 0);
        EXPECT_EQ(abilities->GetChargebeamDamage(unit), 0);
        std::vector<std::int32_t> steps;
        EXPECT_EQ(abilities->GetChargeStepDamage(unit, steps), std::string(perk) == "no_modifier");
    }
}

TEST_F(AbilitySimulatorTest, TheReserveBatteryLeavesOneChargeWhenTheBeamIsSpent)
{
    PerkDefinition& beam = DefinePerk("overcharge", "chargebeam");
    beam.Properties.erase("AddModifier");
    beam.Properties["IncrementalModifier"] = Variant("charge");
    beam.ChargeStepDamage = {4, 9};
    PerkDefinition& heal = DefinePerk("mend", "chargeheal");
    heal.ChargeStepHeal = {2, 5};
    DefinePerk("ghost_reserve_battery", "");
    DefineModifier("charge1");
    DefineModifier("charge2");
    Actor& unit = AddUnit(1, 1, "crew");
    Give(unit, "overcharge");
    Give(unit, "mend");
    Give(unit, "ghost_reserve_battery");

    abilities->SetCharges(unit, 2);
    EXPECT_EQ(abilities->GetChargehealAmount(unit), 5);
    abilities->SetCharges(unit, 0);
    EXPECT_EQ(abilities->GetChargebeamPerk(unit)->charges, 1);
    EXPECT_EQ(CountOf(unit, "charge1"), 1u);
    EXPECT_EQ(CountOf(unit, "charge2"), 0u);
    EXPECT_EQ(CountOf(unit, "ghost_reserve_battery"), 1u);
    EXPECT_EQ(abilities->GetChargehealAmount(unit), 2);
}

// A flanker bonus of 5 over two projectiles: the first flanking hit adds 3, the next 2; previews
// keep their own remainder.
TEST_F(AbilitySimulatorTest, TheFlankerSplitsItsBonusOverTheProjectiles)
{
    MakeCrew();
    PerkDefinition& perk = DefinePerk("flanker", "flanker");
    DamageInfo change;
    change.Amount = 5;
    perk.ActionChanges.Damage[DefaultDamageKey()] = change;
    DefinePerk("flanker_crit", "");
    Actor& unit = AddUnit(1, 1, "crew");
    Actor& target = AddUnit(4, 1, "raiders", [](ActorDefinition& d) {
        d.Name = Name("flanked");
        d.CanBeFlanked = true;
    });
    target.direction.x = 1.0f; // facing away from the attacker on its left
    Give(unit, "flanker");
    SetAction(unit, "shoot", "attack", "FreeFire");
    unit.attackProjectiles = 2;
    abilities->OnActionPerform(unit);
    ASSERT_EQ(abilities->GetFlankerPerk(unit)->bonusPerProjectile, 2);
    ASSERT_EQ(abilities->GetFlankerPerk(unit)->remainder, 1);

    const auto bonusOf = [&](bool preview, float forceX, bool* crit = nullptr) {
        std::int32_t bonus = 0;
        bool forceCrit = false;
        std::vector<std::string> perks;
        abilities->GetAttackBonus(unit, target, HitFrom(unit, forceX), preview, bonus, forceCrit, perks);
        if (crit != nullptr)
            *crit = forceCrit;
        return bonus;
    };
    EXPECT_EQ(bonusOf(true, 1.0f), 3);
    EXPECT_EQ(bonusOf(false, 1.0f), 3);
    EXPECT_EQ(bonusOf(false, 1.0f), 2);
    EXPECT_EQ(bonusOf(true, 1.0f), 2);
    // From the front, no bonus.
    EXPECT_EQ(bonusOf(false, -1.0f), 0);
    // A unit that has acted this turn sets nothing up.
    abilities->GetFlankerPerk(unit)->Reset();
    unit.hasPerformedAnyAction = true;
    abilities->OnActionPerform(unit);
    EXPECT_EQ(bonusOf(false, 1.0f), 0);

    bool crit = false;
    Give(unit, "flanker_crit");
    unit.hasPerformedAnyAction = false;
    abilities->OnActionPerform(unit);
    EXPECT_EQ(bonusOf(false, 1.0f, &crit), 3);
    EXPECT_TRUE(crit);
}

TEST_F(AbilitySimulatorTest, AStraightDownHitFlanksOnlyInTheSameColumn)
{
    MakeCrew();
    PerkDefinition& perk = DefinePerk("flanker", "flanker");
    DamageInfo change;
    change.Amount = 2;
    perk.ActionChanges.Damage[DefaultDamageKey()] = change;
    struct Case
    {
        int attackerX;
        int targetX;
        std::int32_t bonus;
    };
    for (const Case& c : {Case{1, 1, 2}, Case{4, 5, 0}}) {
        SCOPED_TRACE(c.targetX);
        Actor& unit = AddUnit(c.attackerX, 0, "crew");
        Actor& target = AddUnit(c.targetX, 1, "raiders", [](ActorDefinition& d) {
            d.Name = Name("flanked");
            d.CanBeFlanked = true;
        });
        Give(unit, "flanker");
        SetAction(unit, "shoot", "attack", "FreeFire");
        unit.attackProjectiles = 1;
        abilities->OnActionPerform(unit);
        std::int32_t bonus = 0;
        bool crit = false;
        std::vector<std::string> perks;
        abilities->GetAttackBonus(unit, target, HitFrom(unit, 0.0f), false, bonus, crit, perks);
        EXPECT_EQ(bonus, c.bonus);
    }
}

// A unit of the leader's faction that comes to stand within its reach follows it: both get the
// effect, once. A unit still walking, one of another faction and one beyond the reach do not.
TEST_F(AbilitySimulatorTest, TheLeaderAuraReachesAFollowerThatWalksIn)
{
    DefinePerk("inspire", "leader");
    Actor& leader = AddLeader(1);
    Actor& follower = AddUnit(6, kFloorRow, "crew");
    Actor& stranger = AddUnit(3, kFloorRow, "raiders");
    Give(leader, "inspire");
    abilities->UpdateLeaders();
    ExpectAura(follower, leader, 0u);

    // On its way in: it counts once it stops.
    StandOn(follower, 2);
    const GraphNode* at = simulator.GetTileMapSimulator().GetNode({2, kFloorRow});
    ASSERT_NE(at, nullptr);
    ASSERT_FALSE(at->links.empty());
    follower.locomotion.path.links.push_back(Graph::GetLinkHandle(at->links.front()));
    abilities->UpdateLeaders();
    EXPECT_EQ(CountOf(follower, "inspire"), 0u);
    follower.locomotion.path.links.clear();
    abilities->UpdateLeaders();
    ExpectAura(follower, leader, 1u);
    EXPECT_EQ(CountOf(stranger, "inspire"), 0u);
    EXPECT_EQ(abilities->GetLeaderPerk(leader)->followerIds, std::vector<std::uint32_t>{follower.id.value});

    // Staying near applies nothing more.
    abilities->UpdateLeaders();
    ExpectAura(follower, leader, 1u);
}

// The tactics controller refreshes the leaders with the units' adjacency: a unit that has stopped
// marks it, and the next frame gives the follower the aura.
TEST_F(AbilitySimulatorTest, TheTacticsControllersRefreshUpdatesTheLeaders)
{
    DefinePerk("inspire", "leader");
    Actor& leader = AddLeader(1);
    Actor& follower = AddUnit(7, kFloorRow, "crew");
    Give(leader, "inspire");
    StandOn(follower, 3);
    // Nothing asked for a refresh.
    tactics->Update(kFrameSeconds);
    ExpectAura(follower, leader, 0u);
    follower.refresh = true;
    tactics->Update(kFrameSeconds);
    ExpectAura(follower, leader, 1u);
}

// Followers that leave the leader's range or the World lose the aura; a leader left without
// followers loses its own effect.
TEST_F(AbilitySimulatorTest, TheLeaderAuraLeavesFollowersOutOfRangeAndGone)
{
    DefinePerk("inspire", "leader");
    Actor& leader = AddLeader(1);
    Actor& far = AddUnit(8, kFloorRow, "crew");
    Give(leader, "inspire");
    const PerkDefinition& perk = TableOf<PerkDefinition>().Get("inspire");
    // The aura as it stood while the follower was near.
    abilities->ApplyPerkEffect(perk, leader);
    abilities->ApplyPerkEffect(perk, far);
    abilities->GetLeaderPerk(leader)->followerIds = {far.id.value};

    abilities->UpdateLeaders();
    EXPECT_EQ(CountOf(far, "inspire"), 0u);
    EXPECT_EQ(CountOf(leader, "inspire"), 0u);
    EXPECT_TRUE(abilities->GetLeaderPerk(leader)->followerIds.empty());

    // A follower that died is dropped with no unit to remove the effect from.
    abilities->ApplyPerkEffect(perk, leader);
    abilities->GetLeaderPerk(leader)->followerIds = {9999u};
    abilities->UpdateLeaders();
    EXPECT_TRUE(abilities->GetLeaderPerk(leader)->followerIds.empty());
    EXPECT_EQ(CountOf(leader, "inspire"), 0u);

    // The leader leaves the World: its followers lose the aura; no gate.
    abilities->ApplyPerkEffect(perk, far);
    abilities->GetLeaderPerk(leader)->followerIds = {far.id.value};
    session.gameState = GameState::Roaming;
    world.onEntityUnregistered.Raise(static_cast<Entity&>(leader));
    EXPECT_EQ(CountOf(far, "inspire"), 0u);
}

TEST_F(AbilitySimulatorTest, TheCamperHoldsItsEffectWhileItsUnitStaysActive)
{
    DefinePerk("camper", "camper");
    Actor& unit = AddUnit(1, 1, "crew");
    Actor& other = AddUnit(3, 1, "crew");
    Give(unit, "camper");
    abilities->OnActorActivated(unit);
    EXPECT_EQ(CountOf(unit, "camper"), 1u);
    EXPECT_TRUE(FindPerk<PerkDataCamper>(unit.perks, "camper")->active);
    abilities->OnActorActivated(other);
    EXPECT_EQ(CountOf(unit, "camper"), 0u);
    // Activated again after moving: no effect.
    unit.moved = true;
    abilities->OnActorActivated(unit);
    EXPECT_EQ(CountOf(unit, "camper"), 0u);
    EXPECT_FALSE(FindPerk<PerkDataCamper>(unit.perks, "camper")->active);
}

TEST_F(AbilitySimulatorTest, TheSoakerShieldsOncePerAttackerAndRemembersTheShieldsAttacker)
{
    DefinePerk("soak", "soaker");
    Actor& unit = AddUnit(1, 1, "crew");
    Actor& attacker = AddUnit(4, 1, "raiders");
    Actor& other = AddUnit(6, 1, "raiders");
    Give(unit, "soak");
    std::int32_t damage = 3;
    abilities->OnDamageTaken(unit, damage, HitFrom(attacker));
    EXPECT_EQ(damage, 3);
    EXPECT_EQ(CountOf(unit, "soak"), 1u);
    EXPECT_EQ(abilities->GetSoakerPerk(unit)->shieldAttackerId, static_cast<std::int32_t>(attacker.id.value));
    abilities->OnDamageTaken(unit, damage, HitFrom(attacker));
    EXPECT_EQ(CountOf(unit, "soak"), 1u);
    // A new attacker while the shield is up: applied again, the shield's attacker kept.
    abilities->OnDamageTaken(unit, damage, HitFrom(other));
    EXPECT_EQ(CountOf(unit, "soak"), 2u);
    EXPECT_EQ(abilities->GetSoakerPerk(unit)->shieldAttackerId, static_cast<std::int32_t>(attacker.id.value));
    // A lethal hit is no soak.
    damage = 10;
    abilities->GetSoakerPerk(unit)->Reset();
    abilities->OnDamageTaken(unit, damage, HitFrom(attacker));
    EXPECT_EQ(CountOf(unit, "soak"), 2u);
}

TEST_F(AbilitySimulatorTest, TheFramePollsTheBerserkerAndSetsLootDetection)
{
    DefinePerk("rage", "berserker");
    Actor& unit = AddUnit(1, 1, "crew");
    Actor& scout = AddUnit(3, 1, "crew", [](ActorDefinition& d) {
        d.Name = Name("scout");
        d.Properties["LootDetection"] = Variant(1);
    });
    Give(unit, "rage");
    abilities->Update();
    EXPECT_FALSE(world.lootDetection);
    EXPECT_EQ(CountOf(unit, "rage"), 0u);

    world.crewIds = {static_cast<std::int32_t>(unit.id.value), static_cast<std::int32_t>(scout.id.value)};
    unit.hitPoints = 5;
    abilities->Update();
    EXPECT_TRUE(world.lootDetection);
    EXPECT_EQ(CountOf(unit, "rage"), 1u);
    unit.hitPoints = 3;
    abilities->Update();
    EXPECT_EQ(CountOf(unit, "rage"), 1u);
    unit.hitPoints = 6;
    abilities->Update();
    EXPECT_EQ(CountOf(unit, "rage"), 0u);
}

TEST_F(AbilitySimulatorTest, QuickLootingAppliesOncePerTurn)
{
    DefinePerk("quick", "quicklooter");
    Actor& unit = AddUnit(1, 1, "crew");
    Give(unit, "quick");
    abilities->OnLootPicked(unit);
    abilities->OnLootPicked(unit);
    EXPECT_EQ(CountOf(unit, "quick"), 1u);
    abilities->OnFactionTurnEnd("crew");
    abilities->OnLootPicked(unit);
    EXPECT_EQ(CountOf(unit, "quick"), 2u);
}

// Entering or leaving a battle removes every crew perk's modifier and resets the perks.
TEST_F(AbilitySimulatorTest, AModeChangeResetsEveryCrewPerk)
{
    PerkDefinition& beam = DefinePerk("overcharge", "chargebeam");
    beam.Properties["IncrementalModifier"] = Variant("charge");
    beam.ChargeStepDamage = {4, 9};
    DefineModifier("charge1");
    DefinePerk("camper", "camper");
    Actor& unit = AddUnit(1, 1, "crew");
    Actor& enemy = AddUnit(4, 1, "raiders");
    Give(unit, "overcharge");
    Give(unit, "camper");
    Give(enemy, "camper");
    world.crewIds = {static_cast<std::int32_t>(unit.id.value)};
    abilities->AddCharge(beam, unit);
    abilities->OnActorActivated(unit);
    ASSERT_EQ(CountOf(unit, "overcharge"), 1u);
    ASSERT_EQ(CountOf(unit, "camper"), 1u);
    ASSERT_EQ(abilities->GetChargebeamPerk(unit)->charges, 1);
    FindPerk<PerkDataCamper>(enemy.perks, "camper")->active = true;

    session.SetGameState(GameState::Roaming);
    EXPECT_EQ(CountOf(unit, "overcharge"), 0u);
    EXPECT_EQ(CountOf(unit, "camper"), 0u);
    EXPECT_EQ(abilities->GetChargebeamPerk(unit)->charges, 0);
    EXPECT_FALSE(FindPerk<PerkDataCamper>(unit.perks, "camper")->active);
    // Not a crew unit: untouched.
    EXPECT_TRUE(FindPerk<PerkDataCamper>(enemy.perks, "camper")->active);
}

} // namespace ability_simulator_test
} // namespace qrn
