/*
 * Runs the melee action through its battle port against spawned units, and puts questions to the
 * walk port while no level is loaded. A punch follows a fixed order: OnSelected, a target set and
 * confirmed by hand, UpdateSelected until it reports done, then UpdatePerform frame by frame until
 * the hit has landed or was dodged. Each call receives an ActionStep that carries the simulator,
 * the world, the unit and the port. The definition tables are shared between tests, so they are
 * emptied afterwards.
 */
#include <gtest/gtest.h>

#include "Game/Actions/ActionMelee.h"
#include "Game/Battle/MeleeActionBattle.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/WalkActionBattle.h"
#include "Game/Definitions/Base/BarkDefinition.h"
#include "Game/Definitions/Base/BodyPartDefinition.h"
#include "Game/Definitions/Base/DamageTypeDefinition.h"
#include "Game/Definitions/Battle/ModifierDefinition.h"
#include "Game/Definitions/Mission/TutorialDefinition.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/ModifierInstance.h"
#include "tests/Game/Battle/TacticsTestSupport.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn::test {

namespace {

class MeleeBattleTest : public TacticsBattle
{
protected:
    ~MeleeBattleTest() override
    {
        ClearTable<DamageTypeDefinition>();
        ClearTable<BodyPartDefinition>();
        ClearTable<ModifierDefinition>();
        ClearTable<TutorialPopupDefinition>();
        ClearTable<BarkDefinition>();
    }
    // The brawler strikes for 2 after a delay of 0.1 seconds, and the spiky unit gives 1 back. The
    // two stand in opposing factions.
    static void DefineFighters()
    {
        Define<DamageTypeDefinition>("Default");
        Define<BodyPartDefinition>("actor_default");
        ActorDefinition& brawler = Define<ActorDefinition>("brawler");
        brawler.Faction = mapped_const_string_ref::Intern(kPlayerFaction);
        brawler.HitPoints = 9;
        brawler.MeleeDelay = 0.1f;
        brawler.Damage[mapped_const_string_ref::Intern("Melee")].Amount = 2;
        ActorDefinition& spiky = Define<ActorDefinition>("spiky");
        spiky.Faction = mapped_const_string_ref::Intern(kEnemyFaction);
        spiky.HitPoints = 9;
        spiky.MeleeReturnDamage = 1;
    }
    // The step keeps plain pointers, so the unit and the port must outlive it. The perform loops
    // make a new one each frame, so that done speaks for that frame alone.
    ActionStep MakeStep(Actor& unit, MeleeActionPort& port)
    {
        ActionStep step;
        step.simulator = simulator.get();
        step.world = &world;
        step.unit = &unit;
        step.melee = &port;
        return step;
    }
};

TEST_F(MeleeBattleTest, APunchThroughTheBattleHurtsTheTargetAndItsReturnDamageTheAttacker)
{
    DefineFighters();
    Actor& brawler = Spawn("brawler", {1, 0});
    Actor& spiky = Spawn("spiky", {2, 0});
    // In the fight already, so the fog does not shield it.
    spiky.alerted = true;
    const std::int32_t brawlerBefore = brawler.hitPoints;
    const std::int32_t spikyBefore = spiky.hitPoints;
    ASSERT_GT(brawlerBefore, 0);
    // The ids of the units that can be punched are filled in by hand here, as no level is there to
    // find them from.
    brawler.meleeTargets = {static_cast<std::int32_t>(spiky.id.value)};
    // A modifier that teaches with a popup, shown once the punch is selected.
    ModifierDefinition& shaken = Define<ModifierDefinition>("shaken");
    shaken.ActivateTutorial = mapped_const_string_ref::Intern("popup_punch");
    Define<TutorialPopupDefinition>("popup_punch");
    ModifierInstance instance;
    instance.definition = &shaken;
    brawler.modifiers["shaken"].push_back(instance);

    MeleeActionBattle port(world, *simulator, Tactics());
    ActionMelee melee(ActionDefinition::GetShared("melee"));
    ActionStep selected = MakeStep(brawler, port);
    melee.OnSelected(selected);
    // The cast relies on the key: a step found as "actorEffect" is taken to be a
    // SequenceActorEffect. The search gives null when there is none.
    const auto* popup = static_cast<const SequenceActorEffect*>(FindUnfinishedStep(world.sequenceQueue, "actorEffect"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->popup, "popup_punch");
    EXPECT_EQ(popup->unit, brawler.id);
    world.sequenceQueue.clear();
    // The popup has been checked, so its step and the modifier go, and the punch runs without
    // either.
    brawler.modifiers.clear();
    // Setting the target and the confirmation directly takes the place of the player's input;
    // UpdateSelected then ends the selection.
    melee.current = spiky.id;
    melee.confirmed = true;
    melee.UpdateSelected(0.05f, selected);
    ASSERT_TRUE(selected.done);
    bool done = false;
    // The unit has no animated character, so its punch ends with the hit.
    for (int frame = 0; frame < 10 && !done; ++frame) {
        ActionStep step = MakeStep(brawler, port);
        melee.UpdatePerform(0.05f, step);
        done = step.done;
    }
    EXPECT_TRUE(done);
    EXPECT_LT(spiky.hitPoints, spikyBefore);
    // Exactly 1 is lost, which is the spiky unit's MeleeReturnDamage.
    EXPECT_EQ(brawler.hitPoints, brawlerBefore - 1);
    // The popup is remembered as shown although its step was cleared from the queue before it
    // could play.
    EXPECT_TRUE(session.persistent->ShownTutorialPopups.contains("popup_punch"));
}

TEST_F(MeleeBattleTest, ATargetThatDodgesThePunchBarksDodged)
{
    DefineFighters();
    ActorDefinition& dodger = Define<ActorDefinition>("dodger");
    dodger.Faction = mapped_const_string_ref::Intern(kEnemyFaction);
    dodger.HitPoints = 9;
    // A dodge chance of 1 and a bark probability of 1 leave nothing to luck.
    dodger.DodgeMelee = 1.0f;
    dodger.Barks[mapped_const_string_ref::InternString("dodged")].push_back(
        mapped_const_string_ref::InternString("bark_dodged"));
    BarkDefinition& bark = Define<BarkDefinition>("dodged");
    bark.Probability = 1.0f;
    bark.Delay = 5.0f;
    // The player sees the fight: units out of sight say nothing.
    auto seen = MakeMap(4, 2, [](int, int) { return cell::kRevealed; });
    // The map gets its id before it is registered, and release() ends the hold of the local
    // pointer on it.
    seen->id = world.TakeEntityId();
    world.registry.Register(*seen.release());
    Actor& brawler = Spawn("brawler", {1, 0});
    Actor& target = Spawn("dodger", {2, 0});
    target.alerted = true;
    const std::int32_t before = target.hitPoints;
    brawler.meleeTargets = {static_cast<std::int32_t>(target.id.value)};

    MeleeActionBattle port(world, *simulator, Tactics());
    ActionMelee melee(ActionDefinition::GetShared("melee"));
    ActionStep selected = MakeStep(brawler, port);
    melee.OnSelected(selected);
    world.sequenceQueue.clear();
    melee.current = target.id;
    melee.confirmed = true;
    melee.UpdateSelected(0.05f, selected);
    ASSERT_TRUE(selected.done);
    bool done = false;
    for (int frame = 0; frame < 10 && !done; ++frame) {
        ActionStep step = MakeStep(brawler, port);
        melee.UpdatePerform(0.05f, step);
        done = step.done;
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(target.hitPoints, before);
    // Pending on the unit, to be spoken once its delay runs out.
    EXPECT_EQ(target.barkEvent, "dodged");
    // The punch loop does not run the bark timer down, so the full delay of 5 seconds is still
    // there.
    EXPECT_FLOAT_EQ(target.barkTimer, 5.0f);
    EXPECT_TRUE(brawler.barkEvent.empty());
}

TEST_F(MeleeBattleTest, TheWalkPortAsksTheInteractionMemberAndAnswersNothingWithoutALevel)
{
    Actor& unit = Spawn("crewman", {1, 0});
    GameObjectDefinition& lever = Define<GameObjectDefinition>("lever");
    lever.InteractionType = InteractionTriggers::Use;
    lever.InteractionFunction = InteractionFunction::Generic;
    // The position is the middle of tile (3, 0): 3.5 tile widths across and half a tile height
    // down.
    GameObject* other = simulator->GetEntitySimulator().SpawnGameObject(
        {3.5f * kTileWidthUnits, 0.5f * kTileHeightUnits}, "lever", false);
    ASSERT_NE(other, nullptr);
    WalkActionBattle port(world, *simulator, Tactics());
    // No level: no move range, no nodes, nothing to stand on.
    EXPECT_FALSE(port.HasPathTree());
    EXPECT_TRUE(port.GetReachableTiles().empty());
    EXPECT_FALSE(port.HasNodeAt({1, 0}));
    EXPECT_FALSE(port.FindStandableTile({1, 0}).has_value());
    EXPECT_FALSE(port.FindSideStep({1, 0}, 1).has_value());

    // A usable lever answers yes to the question; a unit outside roaming and a missing id answer no.
    const std::int32_t uses = other->interaction.useCount;
    // The last argument true only asks whether the object could be used; with false the call would
    // carry the use out. That is why useCount must stay as it was.
    EXPECT_TRUE(port.Interact(unit, other->id, true));
    EXPECT_FALSE(port.Interact(unit, unit.id, false));
    EXPECT_FALSE(port.Interact(unit, Entity::ID(999999u), false));
    EXPECT_EQ(other->interaction.useCount, uses) << "asking uses nothing";
    EXPECT_EQ(unit.interaction.useCount, 0);
    // The fixture does not clear this table, so the test that filled it does.
    ClearTable<GameObjectDefinition>();
}

} // namespace

} // namespace qrn::test
