// The support actions in a running battle: a heal chosen and triggered through the unit's action
// driver shows its amount as a world text, a self-inflicted hit never crits, and a taunt makes the
// taunted unit target only the taunter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Actions/ActionRegistry.h"
#include "Game/Actions/ActionSetModifier.h"
#include "Game/Actions/ActionTaunt.h"
#include "Game/Battle/CombatSimulator.h"
#include "Game/Battle/SupportActionBattle.h"
#include "Game/Battle/Targeting.h"
#include "Game/Battle/WorldTextSimulator.h"
#include "Game/Definitions/Base/BodyPartDefinition.h"
#include "Game/Definitions/Base/DamageInfo.h"
#include "Game/Definitions/Base/DamageTypeDefinition.h"
#include "tests/Game/Battle/ShownWorldTexts.h"
#include "tests/Game/Battle/TacticsTestSupport.h"

namespace qrn::test {
namespace {

constexpr float kSupportFrame = 1.0f / 60.0f;

class SupportActionBattleTest : public TacticsBattle
{
protected:
    SupportActionBattleTest()
    {
        ActionRegistry::RegisterAll();
        ActionDefinition& heal = Define<ActionDefinition>("heal");
        heal.Class = mapped_const_string_ref::Intern("Heal");
        heal.HoldCamera = 0.0f;
        heal.Properties["HealAmount"] = Variant(5);
        ActionDefinition& hurt = Define<ActionDefinition>("self_harm");
        hurt.Class = mapped_const_string_ref::Intern("SetModifier");
        hurt.Properties["TakeDamage"] = Variant(10);
        ActionDefinition& taunt = Define<ActionDefinition>("taunt");
        taunt.Class = mapped_const_string_ref::Intern("Taunt");
        taunt.Properties["Range"] = Variant(360.0f);
        taunt.Properties["LosRange"] = Variant(720.0f);
        Define<ModifierDefinition>(ActionTaunt::kTauntModifier).RoundsActive = 1;
        // Every hit on the default part that may crit does.
        Define<BodyPartDefinition>("actor_default").CritFactor = 0.0f;
        Define<BodyPartDefinition>("object_default");
        Define<DamageTypeDefinition>("Default");
        // Bodies the physics queries find.
        auto& table = TableOf<ActorDefinition>();
        for (const char* name : {"crewman", "raider"}) {
            static_cast<ActorDefinition&>(*table.Definitions[static_cast<std::size_t>(table.FindIndex(name))])
                .CollisionBox = {-30.0f, -50.0f, 60.0f, 50.0f};
        }
        support = std::make_unique<SupportActionBattle>(world, *simulator, Tactics());
    }
    ~SupportActionBattleTest() override
    {
        support.reset();
        ClearTable<BodyPartDefinition>();
        ClearTable<DamageTypeDefinition>();
    }

    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            clock += kSupportFrame;
            simulator->Update({kSupportFrame, clock, false});
        }
    }
    ActionStep MakeStep(Actor& unit)
    {
        ActionStep step;
        step.simulator = simulator.get();
        step.world = &world;
        step.unit = &unit;
        step.support = support.get();
        return step;
    }

    // The critical hits heard so far.
    std::int64_t Crits() const
    {
        return std::count_if(session.soundRequests.begin(), session.soundRequests.end(),
                             [](const SoundRequest& request) { return request.cue == "crit_hit"; });
    }

    std::unique_ptr<SupportActionBattle> support;
    double clock = 0.0;
};

// A heal of 5 on a unit missing 3 hit points, chosen and triggered through the driver, heals 3 and
// shows "+ 3" in the positive modifier style.
TEST_F(SupportActionBattleTest, TriggeredHealShowsWhatItHealed)
{
    TextLooks looks{"modifier_positive"};
    Actor& medic = Spawn("crewman", {0, 0});
    medic.alerted = true;
    Actions().AddAction(medic, mapped_const_string_ref::Intern("heal"));
    medic.hitPoints = 2;
    Activate(medic);
    Step();
    world.sequenceQueue.clear();
    ASSERT_TRUE(Actions().TrySelectAction(medic, mapped_const_string_ref::Intern("heal")));
    // The player's input pass confirms the selection; the trigger performs it.
    UserInput input;
    Actions().HandleInput(medic, input);
    Actions().TriggerCurrentAction(medic);
    for (int frame = 0; frame < 60 && medic.hitPoints == 2; ++frame)
        Step();
    EXPECT_EQ(medic.hitPoints, 5);
    EXPECT_EQ(ShownTexts(world, "modifier_positive"), std::vector<std::string>{"+ 3"});
}

// "TakeDamage" 10 takes exactly 10 from the unit itself even where every ordinary hit crits.
TEST_F(SupportActionBattleTest, TakeDamageHurtsItsOwnUnitWithoutCrit)
{
    Actor& unit = Spawn("crewman", {0, 0});
    Actor& other = Spawn("crewman", {3, 0});
    unit.hitPoints = 30;
    other.hitPoints = 30;
    // An ordinary hit of 10 with a crit bonus of 5 crits on the same part.
    DamageInfo ordinary;
    ordinary.Amount = 10;
    ordinary.CritAmount = 5;
    simulator->GetCombatSimulator().ApplyDamage(HitInfo{}, other.id, ordinary, other.seed);
    EXPECT_EQ(other.hitPoints, 15);
    EXPECT_EQ(Crits(), 1) << "the ordinary hit crits";

    ActionSetModifier hurt(ActionDefinition::GetShared("self_harm"));
    ActionStep step = MakeStep(unit);
    hurt.UpdatePerform(kSupportFrame, step);
    EXPECT_TRUE(step.done);
    EXPECT_EQ(unit.hitPoints, 20);
    EXPECT_EQ(Crits(), 1) << "the unit's own damage does not";
}

// A taunted enemy carries "taunt" from the taunter and may then target only the taunter.
TEST_F(SupportActionBattleTest, TauntedEnemyTargetsOnlyTheTaunter)
{
    Actor& taunter = Spawn("crewman", {0, 0});
    Actor& mate = Spawn("crewman", {1, 0});
    Actor& enemy = Spawn("raider", {2, 0});
    Actor& farEnemy = Spawn("raider", {20, 0});
    for (Actor* unit : {&taunter, &mate, &enemy, &farEnemy})
        unit->alerted = true;
    Step();
    ActionContext before(simulator.get(), &world, &enemy);
    EXPECT_TRUE(Targeting::IsValidTarget(before, mate));

    ActionTaunt taunt(ActionDefinition::GetShared("taunt"));
    ActionStep step = MakeStep(taunter);
    taunt.UpdatePerform(kSupportFrame, step);
    EXPECT_TRUE(step.done);
    ASSERT_TRUE(enemy.HasModifier(ActionTaunt::kTauntModifier));
    EXPECT_EQ(enemy.modifiers[ActionTaunt::kTauntModifier][0].value, static_cast<std::int32_t>(taunter.id.value));
    EXPECT_FALSE(farEnemy.HasModifier(ActionTaunt::kTauntModifier));
    EXPECT_FALSE(mate.HasModifier(ActionTaunt::kTauntModifier));
    ActionContext after(simulator.get(), &world, &enemy);
    EXPECT_TRUE(Targeting::IsValidTarget(after, taunter));
    EXPECT_FALSE(Targeting::IsValidTarget(after, mate));
}

} // namespace
} // namespace qrn::test
