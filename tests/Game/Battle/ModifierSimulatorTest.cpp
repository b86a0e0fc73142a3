/*
 * Tests how modifiers on a unit are added, refreshed, counted down, shown and removed by the
 * modifier simulator. The tests fill the shared ModifierDefinition table, place units on a small
 * map, call the simulator's triggers by hand and then read unit.modifiers, the unit's points, the
 * World's texts and the sequence queue. Adding an instance and showing its arrival are separate
 * steps: AddModifier stores it, and a later Update creates the effects and texts. Rounds are taken
 * by TickModifiers for a faction or by OnActorDone for one unit, while OnActionPerformed and
 * OnActionDone remove instances whose rounds are already used up.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Game/Battle/ModifierSimulator.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Definitions/Base/BarkDefinition.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ModifierDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Definitions/Mission/TutorialDefinition.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/Effect.h"
#include "Game/World/ModifierInstance.h"
#include "tests/Game/Battle/ShownWorldTexts.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace modifier_simulator_test {

// Fixture with a fresh map and an empty modifier table for each test. Definitions live in tables
// that outlast a single test, so the table is cleared both before and after; a row left behind
// could change what the next test finds under the same name.
class ModifierSimulatorTest : public test::TacticsPartsTest
{
protected:
    ModifierSimulatorTest()
    {
        test::ClearTable<ModifierDefinition>();
        // The units stand mostly on the open middle row. The W at (5, 0) is the one wall cell in
        // the top row, and the area test depends on its position.
        map = &AddMap({".....W....", "..........", "##########"});
        modifiers = &tactics->GetModifiers();
    }
    ~ModifierSimulatorTest() override { test::ClearTable<ModifierDefinition>(); }

    // Returns the table row itself, not a copy, so a test can fill in further fields such as
    // texts, effects or property lists after this call. It does that before adding the modifier to
    // a unit.
    static ModifierDefinition& DefineModifier(const std::string& name, std::int32_t rounds,
                                              ModifierRemoveTime removeTime = ModifierRemoveTime::None,
                                              std::int32_t maxStack = 0)
    {
        ModifierDefinition& definition = test::Define<ModifierDefinition>(name);
        definition.RoundsActive = rounds;
        definition.RemoveTime = removeTime;
        definition.MaxStack = maxStack;
        return definition;
    }

    static std::size_t CountOf(const Actor& unit, const std::string& name)
    {
        // Uses find because operator[] would insert an empty entry for a missing name, and the
        // checks that unit.modifiers is empty would then fail. A missing name counts as 0.
        const auto found = unit.modifiers.find(name);
        return found != unit.modifiers.end() ? found->second.size() : 0;
    }

    // A current action of the type, in the phase.
    static void SetAction(Actor& unit, const std::string& type, std::int32_t phase, bool free = false)
    {
        // The definition is built on the spot rather than put into a table, so there is nothing to
        // clear afterwards. In the extra-round cases below, phase 1 stands for an action that is
        // only selected and phase 2 for one that already counts as being carried out.
        auto definition = std::make_shared<ActionDefinition>();
        definition->Name = mapped_const_string_ref::InternString("act_" + type);
        definition->Type = mapped_const_string_ref::InternString(type);
        definition->Free = free;
        unit.currentAction = ActionPtr(new Action(definition));
        unit.actionPhase = phase;
    }

    TileMap* map = nullptr;
    ModifierSimulator* modifiers = nullptr;
};

// AddModifier and ApplyModifier differ at a full stack: the first returns null and changes
// nothing, the second resets the rounds of the newest instance and returns it.
TEST_F(ModifierSimulatorTest, AFullStackRefusesANewInstanceAndApplyRefreshesTheNewest)
{
    DefineModifier("bleeding", 3, ModifierRemoveTime::TurnEnd, 2);
    Actor& unit = AddUnit(2, 1, "cowbots");
    ASSERT_NE(modifiers->AddModifier(unit, "bleeding"), nullptr);
    ASSERT_NE(modifiers->AddModifier(unit, "bleeding"), nullptr);
    EXPECT_EQ(modifiers->AddModifier(unit, "bleeding"), nullptr);
    EXPECT_EQ(CountOf(unit, "bleeding"), 2u);

    // Both instances are lowered from 3 rounds to 1 by hand, so that a refresh becomes visible and
    // it can be told which of the two received it.
    unit.modifiers["bleeding"][0].roundsLeft = 1;
    unit.modifiers["bleeding"][1].roundsLeft = 1;
    ModifierInstance* refreshed = modifiers->ApplyModifier(unit, "bleeding");
    ASSERT_NE(refreshed, nullptr);
    // Comparing addresses proves that the returned pointer is the stored instance at the end of
    // the list, not a copy.
    EXPECT_EQ(refreshed, &unit.modifiers["bleeding"][1]);
    EXPECT_EQ(unit.modifiers["bleeding"][1].roundsLeft, 3);
    EXPECT_EQ(unit.modifiers["bleeding"][0].roundsLeft, 1);
    EXPECT_EQ(CountOf(unit, "bleeding"), 2u);
}

// A refusal must leave no trace: the result is null and the unit's map stays empty, without even
// an empty list under the refused name.
TEST_F(ModifierSimulatorTest, UnknownNamesAndImmuneUnitsAreRefused)
{
    DefineModifier("stunned", 1);
    Actor& immune =
        AddUnit(2, 1, "cowbots", [](ActorDefinition& definition) { definition.ImmuneTo.insert("stunned"); });
    Actor& unit = AddUnit(4, 1, "cowbots");
    EXPECT_EQ(modifiers->AddModifier(immune, "stunned"), nullptr);
    EXPECT_EQ(modifiers->ApplyModifier(immune, "stunned"), nullptr);
    EXPECT_EQ(modifiers->AddModifier(unit, "nothing"), nullptr);
    EXPECT_EQ(modifiers->ApplyModifier(unit, "nothing"), nullptr);
    EXPECT_TRUE(immune.modifiers.empty());
    EXPECT_TRUE(unit.modifiers.empty());
    // Removing a name the unit lacks does nothing.
    modifiers->RemoveModifier(unit, "stunned");
    EXPECT_TRUE(unit.modifiers.empty());
}

// Rounds count at the triggers of the unit's faction; an instance goes when its last round is
// taken at its own trigger, or, with an action rule, when a matching action begins after that.
TEST_F(ModifierSimulatorTest, RoundsCountDownAtTheTurnTriggersOfTheUnitsFaction)
{
    // One step of a case: the trigger to fire and the state expected right after it. Checking
    // after each step catches a modifier that goes too early as well as one that goes too late.
    struct Event
    {
        enum Kind
        {
            TurnStart,
            TurnEnd,
            OtherFactionStart,
            Perform,
            ActorDone,
        } kind;
        bool present; // whether the modifier is still there afterwards
    };
    struct Case
    {
        const char* name;
        std::int32_t rounds;
        ModifierRemoveTime removeTime;
        const char* removeOnSelected;
        std::vector<Event> events;
    };
    // With an action rule and no remove time, rounds are taken at turn starts but the instance
    // stays at zero until an action matches. In "selected after two starts" the rounds go 2, 1, 0;
    // the performs at 2 and at 1 leave it alone, and the one at 0 removes it. In "actor done" the
    // turn end takes nothing, so two ActorDone triggers are needed for 2 rounds.
    const Case cases[] = {
        {"turn start",
         1,
         ModifierRemoveTime::TurnStart,
         "",
         {{Event::OtherFactionStart, true}, {Event::TurnStart, false}}},
        {"turn end", 1, ModifierRemoveTime::TurnEnd, "", {{Event::TurnStart, true}, {Event::TurnEnd, false}}},
        {"two turn ends", 2, ModifierRemoveTime::TurnEnd, "", {{Event::TurnEnd, true}, {Event::TurnEnd, false}}},
        {"actor done",
         2,
         ModifierRemoveTime::ActorDone,
         "",
         {{Event::TurnEnd, true}, {Event::ActorDone, true}, {Event::ActorDone, false}}},
        {"selected at once", 0, ModifierRemoveTime::None, "any", {{Event::Perform, false}}},
        {"selected after two starts",
         2,
         ModifierRemoveTime::None,
         "any",
         {{Event::Perform, true},
          {Event::TurnStart, true},
          {Event::Perform, true},
          {Event::TurnStart, true},
          {Event::Perform, false}}},
        {"selected by type", 0, ModifierRemoveTime::None, "shooting", {{Event::Perform, true}}},
    };
    int x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own modifier name. A tick addresses a whole faction, and units of
        // earlier cases are still on the map, so a shared name would mix their definitions with
        // the current one.
        const std::string name = "mod" + std::to_string(x);
        ModifierDefinition& definition = DefineModifier(name, c.rounds, c.removeTime);
        definition.RemoveOnActionSelected = mapped_const_string_ref::Intern(c.removeOnSelected);
        Actor& unit = AddUnit(x++, 1, "cowbots");
        // The current action is a movement in each case, which is why the rule "any" matches it
        // and the rule "shooting" does not. The unit is never activated here, so the expected
        // events count just the defined rounds, without the extra one tested next.
        SetAction(unit, "movement", 2);
        ASSERT_NE(modifiers->AddModifier(unit, name), nullptr);
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            switch (c.events[i].kind) {
            case Event::TurnStart:
                modifiers->TickModifiers("cowbots", ModifierRemoveTime::TurnStart);
                break;
            case Event::TurnEnd:
                modifiers->TickModifiers("cowbots", ModifierRemoveTime::TurnEnd);
                break;
            case Event::OtherFactionStart:
                modifiers->TickModifiers("crew", ModifierRemoveTime::TurnStart);
                break;
            case Event::Perform:
                modifiers->OnActionPerformed(unit);
                break;
            case Event::ActorDone:
                modifiers->OnActorDone(unit);
                break;
            }
            // At most one instance was added, so presence means a count of exactly 1. The event
            // index tells apart repeated triggers of the same kind in the failure message.
            EXPECT_EQ(CountOf(unit, name), c.events[i].present ? 1u : 0u) << "after event " << i;
        }
    }
}

// A modifier that ends with the turn or activation gets a round more when it arrives during the
// activation that is about to end, so that activation does not count against it.
TEST_F(ModifierSimulatorTest, AnInstanceAddedAsTheActivationEndsGetsAnExtraRound)
{
    DefineModifier("turn_end", 1, ModifierRemoveTime::TurnEnd);
    DefineModifier("turn_start", 1, ModifierRemoveTime::TurnStart);
    struct Case
    {
        const char* name;
        const char* modifier;
        bool active;
        bool activeFaction;
        std::int32_t actionPoints;
        std::int32_t phase;
        bool free;
        std::int32_t rounds;
    };
    // Both definitions have 1 round, so 2 means the extra round was given. With 1 point left, a
    // non-free action in phase 2 uses up the activation and gives 1 + 1 = 2; a free action, or one
    // only selected, leaves the activation running and gives 1. A unit with no points gets the
    // extra round even when another unit is active, but not during another faction's turn. The
    // TurnStart rule never gets it here.
    const Case cases[] = {
        {"last non-free action", "turn_end", true, true, 1, 2, false, 2},
        {"free action", "turn_end", true, true, 1, 2, true, 1},
        {"only selected", "turn_end", true, true, 1, 1, false, 1},
        {"not the active unit", "turn_end", false, true, 1, 2, false, 1},
        {"out of points", "turn_end", false, true, 0, 0, false, 2},
        {"other faction's turn", "turn_end", true, false, 0, 2, false, 1},
        {"turn start rule", "turn_start", true, true, 1, 2, false, 1},
    };
    int x = 0;
    for (const Case& c : cases) {
        Actor& unit = AddUnit(x++, 1, "cowbots");
        Actor& other = AddUnit(x++, 1, c.activeFaction ? "cowbots" : "crew");
        // Where the case wants the unit inactive, the second unit is activated instead, so there
        // is still an active unit in the World.
        Activate(c.active ? unit : other);
        // Replaces the order after Activate, so the unit has been activated while the order names
        // only the other faction. This separates the faction condition from the active-unit
        // condition.
        if (!c.activeFaction)
            world.factionOrder = {"crew"};
        unit.actionPoints = c.actionPoints;
        SetAction(unit, "shooting", c.phase, c.free);
        ModifierInstance* instance = modifiers->AddModifier(unit, c.modifier);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->roundsLeft, c.rounds) << c.name;
    }
}

// Adding is followed by two updates: the first shows the arrival and clears isNew, the second must
// add nothing. That is why exactly one text is expected.
TEST_F(ModifierSimulatorTest, TheArrivalIsShownOnceWithTextBarkEffectsAndHint)
{
    test::TextLooks looks{"modifier_negative"};
    test::Define<EffectDefinition>("stars");
    ModifierDefinition& definition = DefineModifier("stunned", 1, ModifierRemoveTime::TurnEnd);
    definition.LocalizedNameId = mapped_const_string_ref::Intern("modifier_stunned");
    definition.WorldTextDefinition = mapped_const_string_ref::Intern("modifier_negative");
    definition.Icon = mapped_const_string_ref::Intern("icon_stunned");
    definition.OngoingEffects.push_back(
        {mapped_const_string_ref::Intern("stars"), mapped_const_string_ref::Intern("Head")});
    definition.ActivateTutorial = mapped_const_string_ref::Intern("hint_stunned");
    definition.ActivateTutorialInstantly = true;
    Actor& unit = AddUnit(2, 1, "cowbots", [](ActorDefinition& actor) {
        actor.EffectScale = {0.5f, 0.75f};
        actor.Barks[mapped_const_string_ref::Intern("modifier_stunned")].push_back(
            mapped_const_string_ref::Intern("seeing stars"));
    });
    // Probability 1 takes chance out of the bark, so the check on barkEvent gives the same result
    // on each run.
    test::Define<BarkDefinition>("modifier_stunned").Probability = 1.0f;
    // The popup the modifier teaches with, over a unit of the player's side, once per campaign.
    if (TableOf<QuestDefinition>().size() == 0)
        test::Define<QuestDefinition>("quest");
    // A fresh Persistent has no popups recorded as shown. Otherwise the once-per-campaign rule
    // could suppress the hint this test waits for.
    session.persistent = std::make_shared<Persistent>();
    test::Define<TutorialPopupDefinition>("hint_stunned");
    world.playerFactionName = "cowbots";
    ASSERT_NE(modifiers->AddModifier(unit, "stunned"), nullptr);
    modifiers->Update();
    modifiers->Update();

    EXPECT_EQ(test::ShownTexts(world, "modifier_negative"), std::vector<std::string>{"modifier_stunned icon_stunned"});
    EXPECT_EQ(unit.barkEvent, "modifier_stunned");
    // A null result survives the static_cast, so the assertion below still catches a missing step.
    // The cast itself relies on the key "actorEffect" belonging to SequenceActorEffect.
    const auto* popup = static_cast<const SequenceActorEffect*>(FindUnfinishedStep(world.sequenceQueue, "actorEffect"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->popup, "hint_stunned");
    EXPECT_EQ(popup->unit, unit.id);
    EXPECT_TRUE(session.persistent->ShownTutorialPopups.contains("hint_stunned"));
    world.sequenceQueue.clear();
    test::ClearTable<TutorialPopupDefinition>();
    const ModifierInstance& instance = unit.modifiers["stunned"][0];
    EXPECT_FALSE(instance.isNew);
    // The instance keeps the entity ids of its running effects in values: one entry in
    // OngoingEffects gives one id. Removal depends on these ids to find the effects again.
    ASSERT_EQ(instance.values.size(), 1u);
    auto* effect =
        dynamic_cast<Effect*>(world.registry.Find(Entity::ID(static_cast<std::uint32_t>(instance.values[0]))));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->attachedId, unit.id);
    EXPECT_EQ(effect->boneName, "Head");
    // The scale is the EffectScale of the actor definition, with x and y kept apart; the two
    // different numbers would reveal a swap.
    EXPECT_FLOAT_EQ(effect->scale.x, 0.5f);
    EXPECT_FLOAT_EQ(effect->scale.y, 0.75f);

    // Removing the modifier takes its effects along; so does the unit leaving the World.
    modifiers->RemoveModifier(unit, "stunned");
    // The effect is still readable after the removal: it is marked for destruction, not deleted on
    // the spot.
    EXPECT_NE(effect->destroyState, 0);
    test::ClearTable<BarkDefinition>();
}

// The cleanup hangs on the onEntityUnregistered event, which the test raises itself after taking
// the unit out of the registry.
TEST_F(ModifierSimulatorTest, AUnitLeavingTheWorldKeepsNoModifiersNorEffects)
{
    test::Define<EffectDefinition>("stars");
    ModifierDefinition& definition = DefineModifier("stunned", 1);
    definition.OngoingEffects.push_back({mapped_const_string_ref::Intern("stars"), mapped_const_string_ref()});
    Actor& unit = AddUnit(2, 1, "cowbots");
    modifiers->AddModifier(unit, "stunned");
    modifiers->Update();
    // The id must be read before the unit leaves, because the modifier list that holds it is
    // emptied then. The Update above has to come first as well, since it is what creates the
    // effect and stores its id.
    const auto effectId = Entity::ID(static_cast<std::uint32_t>(unit.modifiers["stunned"][0].values.at(0)));
    ASSERT_NE(world.registry.Find(effectId), nullptr);
    world.registry.Unregister(unit);
    world.onEntityUnregistered.Raise(unit);
    EXPECT_TRUE(unit.modifiers.empty());
    EXPECT_NE(world.registry.Find(effectId)->destroyState, 0);
    world.registry.Register(unit);
}

// A last round taken by OnActorDone runs the ActorDone property list and removes the instance.
// Action points, movement and the follow-up modifier change at once, while the hit points go into
// the sequence queue as a step.
TEST_F(ModifierSimulatorTest, TheEndOfAnActivationRunsThePropertyListsAndFollowUps)
{
    ModifierDefinition& second = DefineModifier("second_wind", 1, ModifierRemoveTime::ActorDone);
    second.LocalizedNameId = mapped_const_string_ref::Intern("modifier_second_wind");
    second.WorldTextDefinition = mapped_const_string_ref::Intern("modifier_positive");
    second.Icon = mapped_const_string_ref::Intern("icon_wind");
    PropertyMap& properties = second.EventProperties[ModifierEvent::ActorDone];
    properties["HitPoints"] = Variant(2);
    properties["AddRemainingActions"] = Variant(1);
    properties["RestoreMovement"] = Variant(true);
    properties["ApplyModifier"] = Variant(std::string("exhausted"));
    DefineModifier("exhausted", 1, ModifierRemoveTime::TurnEnd);
    Actor& unit = AddUnit(2, 1, "crew", [](ActorDefinition& definition) { definition.WalkDistance = 5.0f; });
    // Both start at zero so the gains can be read directly: 0 + 1 remaining action gives 1, and
    // restored movement equals the WalkDistance of 5.
    unit.actionPoints = 0;
    unit.movementLeft = 0.0f;
    modifiers->AddModifier(unit, "second_wind");

    modifiers->OnActorDone(unit);
    EXPECT_EQ(CountOf(unit, "second_wind"), 0u);
    // The follow-up is added during the same call and is still there afterwards, since its own
    // rule waits for a turn end.
    EXPECT_EQ(CountOf(unit, "exhausted"), 1u);
    EXPECT_EQ(unit.actionPoints, 1);
    EXPECT_FLOAT_EQ(unit.movementLeft, 5.0f);
    // Asserted before the cast below: it proves that the queue has a step and that its key is the
    // one the cast expects.
    ASSERT_EQ(PendingKeys(), std::vector<std::string>{"actorEffect"});
    const auto& step = static_cast<const SequenceActorEffect&>(*world.sequenceQueue.back());
    EXPECT_EQ(step.unit, unit.id);
    EXPECT_EQ(step.value, 2);
    EXPECT_EQ(step.name, "modifier_second_wind");
    EXPECT_EQ(step.worldText, "modifier_positive");
    EXPECT_EQ(step.worldTextArg, "icon_wind");
}

// The property list runs only for an instance that has no rounds left and whose rule matches the
// finished action. The other instance stays and contributes nothing.
TEST_F(ModifierSimulatorTest, FinishingAMoveRunsTheMoveListOfSpentInstances)
{
    ModifierDefinition& adrenaline = DefineModifier("adrenaline", 0);
    adrenaline.RemoveOnActionDone = mapped_const_string_ref::Intern("movement");
    adrenaline.EventProperties[ModifierEvent::MoveDone]["AddRemainingActions"] = Variant(1);
    ModifierDefinition& waiting = DefineModifier("waiting", 1);
    waiting.RemoveOnActionDone = mapped_const_string_ref::Intern("any");
    // The amounts 1 and 10 make the total show which lists ran: 1 means only the spent one, 10
    // only the waiting one, 11 both.
    waiting.EventProperties[ModifierEvent::MoveDone]["AddRemainingActions"] = Variant(10);
    Actor& unit = AddUnit(2, 1, "crew");
    modifiers->AddModifier(unit, "adrenaline");
    modifiers->AddModifier(unit, "waiting");

    // Shooting does not match the "movement" rule of the first modifier. It does match "any" on
    // the second, which is held back by its remaining round.
    SetAction(unit, "shooting", 2);
    modifiers->OnActionDone(unit);
    EXPECT_EQ(CountOf(unit, "adrenaline"), 1u);
    EXPECT_EQ(unit.actionPoints, 0);

    SetAction(unit, "movement", 2);
    modifiers->OnActionDone(unit);
    // Only the spent instance runs and goes; the other still has a round.
    EXPECT_EQ(CountOf(unit, "adrenaline"), 0u);
    EXPECT_EQ(CountOf(unit, "waiting"), 1u);
    EXPECT_EQ(unit.actionPoints, 1);
    // No text or name: no step.
    EXPECT_TRUE(PendingKeys().empty());
}

// Each unit but the first two fails or passes for one reason: side, alertness, wall or distance.
// All are measured from the source at (2, 1).
TEST_F(ModifierSimulatorTest, AreaModifiersReachAlertedUnitsOfTheChosenSideInTheirLineOfFire)
{
    DefineModifier("inspired", 1);
    Actor& source = AddUnit(2, 1, "crew");
    Actor& close = AddUnit(3, 1, "crew");
    // Above the row, behind the wall cell at (5, 0).
    Actor& behindCover = AddUnit(6, 0, "crew");
    Actor& inSight = AddUnit(7, 1, "crew");
    Actor& enemy = AddUnit(4, 1, "cowbots");
    Actor& calm = AddUnit(5, 1, "crew");
    Actor& outside = AddUnit(9, 1, "crew");
    // The calm unit is left out on purpose, so its only obstacle is that it is not alerted; it
    // stands in the open, three cells away.
    for (Actor* unit : {&close, &behindCover, &inSight, &enemy, &outside})
        unit->alerted = true;
    // Inner distance: one and a half cells; radius: six cells.
    modifiers->ApplyModifierInRadius(source, "inspired", true, 180.0f, 720.0f);
    // The radii give 120 units per cell. The close unit is 1 cell away, inside the inner distance;
    // the one in sight is 5 cells or 600 away, inside 720; the outside one is 7 cells or 840 away
    // and gets nothing.
    EXPECT_EQ(CountOf(close, "inspired"), 1u);
    EXPECT_EQ(CountOf(inSight, "inspired"), 1u);
    EXPECT_EQ(CountOf(behindCover, "inspired"), 0u);
    EXPECT_EQ(CountOf(enemy, "inspired"), 0u);
    EXPECT_EQ(CountOf(calm, "inspired"), 0u);
    EXPECT_EQ(CountOf(outside, "inspired"), 0u);
    EXPECT_EQ(CountOf(source, "inspired"), 0u);
    // Each instance given by an area modifier remembers who gave it: value holds the id of the
    // source.
    EXPECT_EQ(close.modifiers["inspired"][0].value, static_cast<std::int32_t>(source.id.value));

    // The other side only.
    modifiers->ApplyModifierInRadius(source, "inspired", false, 180.0f, 720.0f);
    // The flag swaps the sides instead of widening the choice: the enemy now gets an instance,
    // while the ally keeps the single one from the first call.
    EXPECT_EQ(CountOf(enemy, "inspired"), 1u);
    EXPECT_EQ(CountOf(close, "inspired"), 1u);
}

// Both queries are first made on a unit without modifiers, where they must report no animation and
// show no text.
TEST_F(ModifierSimulatorTest, AnimationsAndAttackTextsComeFromTheModifiers)
{
    test::TextLooks looks{"modifier_negative"};
    ModifierDefinition& dizzy = DefineModifier("dizzy", 1);
    dizzy.Animation = mapped_const_string_ref::Intern("stagger");
    ModifierDefinition& marked = DefineModifier("marked", 1);
    marked.WorldTextOnAttack = true;
    marked.LocalizedNameId = mapped_const_string_ref::Intern("modifier_marked");
    marked.WorldTextDefinition = mapped_const_string_ref::Intern("modifier_negative");
    Actor& unit = AddUnit(2, 1, "cowbots");
    EXPECT_FALSE(modifiers->PlayModifierAnimation(unit));
    modifiers->ShowAttackTexts(unit);
    EXPECT_TRUE(test::ShownTexts(world, "modifier_negative").empty());

    modifiers->AddModifier(unit, "dizzy");
    modifiers->AddModifier(unit, "marked");
    EXPECT_TRUE(modifiers->PlayModifierAnimation(unit));
    modifiers->ShowAttackTexts(unit);
    // Only the modifier with WorldTextOnAttack speaks, and without an Icon the text is just the
    // name. Update is not called in this test, so no arrival text joins the list.
    EXPECT_EQ(test::ShownTexts(world, "modifier_negative"), std::vector<std::string>{"modifier_marked"});
}

} // namespace modifier_simulator_test
} // namespace qrn
