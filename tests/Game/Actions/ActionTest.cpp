/*
 * Checks how actions come from their definitions, when a unit may perform one, and how the base
 * action steps from selection to its end. The registry tests define an action by name, create it
 * through its registered class and watch the reference count and the pool behind it. The
 * availability tests build a unit, an action and a context over one World, then compare both the
 * verdict and the reason text left on the action. The last tests drive the selection and perform
 * updates by hand and turn an AI ability into a weighted order. Definition tables are global, so
 * the tests clear those they fill.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/ObjectPool.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/LanguageDefinition.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Game/Actions/Action.h"
#include "Game/Actions/ActionKinds.h"
#include "Game/Actions/ActionRegistry.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/AIOrder.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace action_test {

using test::ClearTable;
using test::Define;

// Adds the definition to the global table and hands back a reference to the stored entry, so a
// test can still set fields on it before it creates the action. Whoever calls this has to clear
// the table afterwards, or the name stays defined for the next test.
ActionDefinition& DefineAction(const std::string& name, const char* className)
{
    ActionDefinition& definition = Define<ActionDefinition>(name);
    definition.Class = mapped_const_string_ref::Intern(className);
    return definition;
}

// Class names are listed in the order they were registered. Only the first nineteen are compared,
// so kinds registered after them do not break the test, while a reordered or missing one does.
TEST(ActionRegistryTest, RegistersTheNineteenKindsInOrderAndKeepsTheFirstCreator)
{
    ActionRegistry::RegisterAll();
    const std::vector<std::string> expected{"Activate",
                                            "AddObject",
                                            "ChargeBeam",
                                            "ChargeHeal",
                                            "FreeFire",
                                            "Guard",
                                            "Heal",
                                            "Taunt",
                                            "SetModifier",
                                            "Roam",
                                            "Walk",
                                            "Melee",
                                            "SpawnReinforcements",
                                            "SpawnGroup",
                                            "SpawnChildObjects",
                                            "ActivateTurret",
                                            "Teleport",
                                            "SpawnActor",
                                            "SelfDestruct"};
    const std::vector<std::string>& names = ActionRegistry::GetClassNames();
    // Must be fatal: with fewer names, the begin() + 19 below would run past the end of the list.
    ASSERT_GE(names.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 19), expected);

    // A second registration of a name, or of all of them, changes nothing.
    ActionRegistry::RegisterAll();
    EXPECT_EQ(ActionRegistry::GetClassNames().size(), names.size());
    // The refused creator would have built an ActionMelee under the name "Walk". The cast of the
    // created "stroll" to ActionWalk below shows that the first creator is still the one in use.
    EXPECT_FALSE(ActionRegistry::Register("Walk", [](std::shared_ptr<const ActionDefinition> definition) -> Action* {
        return new ActionMelee(std::move(definition));
    }));
    DefineAction("stroll", "Walk");
    DefineAction("beam", "ChargeBeam");
    const ActionPtr stroll = Action::Create(mapped_const_string_ref::Intern("stroll"));
    ASSERT_NE(stroll, nullptr);
    EXPECT_NE(dynamic_cast<ActionWalk*>(stroll.get()), nullptr);
    // The returned pointer is the one holder of a new action. Its id stays 0 until an owner
    // assigns one, which matters because use counts and cooldowns are keyed by that id.
    EXPECT_EQ(stroll->refCount, 1);
    EXPECT_EQ(stroll->id, 0);
    // The charged beam is a free-fire action.
    EXPECT_NE(dynamic_cast<ActionFreeFire*>(Action::Create(mapped_const_string_ref::Intern("beam")).get()), nullptr);
    ClearTable<ActionDefinition>();
}

TEST(ActionRegistryTest, UnknownClassesAndDefinitionsMakeNoAction)
{
    // Registration is repeated at the start of each registry test so that each can run alone and
    // in any order; a second call adds nothing.
    ActionRegistry::RegisterAll();
    // Three ways to end with no action: a class name nobody registered, an empty class name, and a
    // name without any definition. All of them give a null pointer instead of an error, so callers
    // have to check for it.
    DefineAction("dance", "Dance");
    DefineAction("plain", "");
    EXPECT_EQ(Action::Create(mapped_const_string_ref::Intern("dance")), nullptr);
    EXPECT_EQ(Action::Create(mapped_const_string_ref::Intern("plain")), nullptr);
    EXPECT_EQ(Action::Create(mapped_const_string_ref::Intern("no_such_action")), nullptr);
    ClearTable<ActionDefinition>();
}

TEST(ActionRegistryTest, ReleasedActionsReturnTheirMemoryToThePoolOfTheirSize)
{
    ActionRegistry::RegisterAll();
    DefineAction("strike", "Melee");
    ActionPtr first = Action::Create(mapped_const_string_ref::Intern("strike"));
    ASSERT_NE(first, nullptr);
    // Pools are found by object size, so the lookup uses the concrete class and not the Action
    // base. The live count is read while the first action exists, which is why the release below
    // gives live - 1 and the next creation gives live again.
    ObjectPool* pool = PooledObjectThreadSafe::FindPool(sizeof(ActionMelee));
    ASSERT_NE(pool, nullptr);
    const std::int32_t live = pool->LiveCount();
    const Action* address = first.get();
    {
        // A second holder keeps it alive.
        const ActionPtr second = first;
        // Copying the pointer raises the count to 2. Leaving the block drops it back to 1, which
        // must not free the action yet.
        EXPECT_EQ(first->refCount, 2);
    }
    // This was the last holder, so the action is destroyed and its slot goes back to the pool.
    first.reset();
    EXPECT_EQ(pool->LiveCount(), live - 1);
    const ActionPtr again = Action::Create(mapped_const_string_ref::Intern("strike"));
    // The old address is only compared and not read through. The two match because the pool hands
    // out the slot that was just released.
    EXPECT_EQ(again.get(), address);
    EXPECT_EQ(pool->LiveCount(), live);
    ClearTable<ActionDefinition>();
}

// The availability test over a unit in a World, with the three feedback texts loaded.
class CanPerformTest : public ::testing::Test
{
protected:
    // The order matters here. Leftovers of an earlier test are removed first, the files are
    // written before the file handler opens the content folder, and the language table and
    // settings are in place before the localization picks its language.
    void SetUp() override
    {
        RecordMainThread();
        FileHandler::Shutdown();
        LanguageDefinition::Table().Clear();
        CreateWorkQueues();
        TempEnvironment::WriteFile(env.ContentDir() + "/Definitions/languages.xml",
                                   "<LanguageDefinitions><Language><File>en</File></Language></LanguageDefinitions>");
        TempEnvironment::WriteFile(env.ContentDir() + "/Language/en.csv",
                                   "action_disabled_used_up_feedback\tused up\n"
                                   "action_disabled_cooldown_feedback\tcooling\n"
                                   "action_disabled_generic_feedback\tnot now\n");
        FileHandler::Initialize(env.ContentDir());
        DefinitionLoader::LoadFile(&LanguageDefinition::Table(), "Definitions/languages.xml");
        settings = std::make_unique<SettingsHandler>();
        // Both settings sit under the "Language" prefix that SelectLanguage is given below, and
        // both name the one language file written above.
        settings->Declare("Language.Custom", "", Variant("en"), SettingPersistence::Persistent,
                          SettingVisibility::Public);
        settings->Declare("Language.Fallback", "", Variant("en"), SettingPersistence::Temporary,
                          SettingVisibility::Internal);
        localization = std::make_unique<LocalizationHandler>();
        localization->SelectLanguage("Language");
        PumpedWorkQueue queue;
        // A fatal failure here makes gtest skip the test body, so no case compares reasons against
        // texts that were not loaded.
        ASSERT_TRUE(localization->LoadLanguage("en", {}, queue));
        unitDefinition = std::make_shared<ActorDefinition>();
        unitDefinition->Name = mapped_const_string_ref::Intern("soldier");
        session.gameState = GameState::Tactics;
    }
    // Takes things down in the reverse of their setup: the localization goes before the settings,
    // and the work queues only after both. The tables and the file handler are global and would
    // otherwise carry over into the next test.
    void TearDown() override
    {
        localization.reset();
        settings.reset();
        DestroyWorkQueues();
        LanguageDefinition::Table().Clear();
        FileHandler::Shutdown();
        ClearTable<ActionDefinition>();
    }

    TempEnvironment env;
    std::unique_ptr<SettingsHandler> settings;
    std::unique_ptr<LocalizationHandler> localization;
    std::shared_ptr<ActorDefinition> unitDefinition;
    GameSession session;
    // Holds a pointer to the session, so the session has to be declared above it: members are
    // built in declaration order and destroyed in reverse.
    World world{&session};
};

// Every row starts from a unit with one action point in tactics and changes only what its name
// says. When several causes apply at once, the reason shows which check comes first.
TEST_F(CanPerformTest, ReasonsComeInTheirOrder)
{
    // The define callback changes the definition before the action is built from it; prepare then
    // changes the unit, the context or the action just before the check. An available action must
    // leave an empty reason.
    struct Case
    {
        const char* name;
        std::function<void(ActionDefinition&)> define;
        std::function<void(Actor&, ActionContext&, Action&)> prepare;
        bool expected;
        const char* reason;
    };
    const auto none = [](ActionDefinition&) {};
    const auto nothing = [](Actor&, ActionContext&, Action&) {};
    const std::vector<Case> cases{
        {"ready", none, nothing, true, ""},
        {"used up beats cooldown", [](ActionDefinition& d) { d.UsesPerMission = 2; },
         [](Actor& u, ActionContext&, Action& a) {
             // Both causes hold: 2 uses reach the limit of 2, and a cooldown of 1 is still
             // running. The expected "used up" shows that uses are tested before the cooldown.
             // With 1 use of 2 the next row is available, and 50 uses do not matter when no limit
             // is set.
             u.useCounts[a.id] = 2;
             u.cooldowns[a.id] = 1;
         },
         false, "used up"},
        {"one use left", [](ActionDefinition& d) { d.UsesPerMission = 2; },
         [](Actor& u, ActionContext&, Action& a) { u.useCounts[a.id] = 1; }, true, ""},
        {"no use limit", none, [](Actor& u, ActionContext&, Action& a) { u.useCounts[a.id] = 50; }, true, ""},
        {"cooldown", none, [](Actor& u, ActionContext&, Action& a) { u.cooldowns[a.id] = 1; }, false, "cooling"},
        {"cooldown run out", none, [](Actor& u, ActionContext&, Action& a) { u.cooldowns[a.id] = 0; }, true, ""},
        {"driver says no", none, [](Actor&, ActionContext& c, Action&) { c.canAct = false; }, false, "not now"},
        {"suppressed", none, [](Actor&, ActionContext&, Action& a) { a.suppressed = true; }, false, "not now"},
        {"disabled for the unit", none,
         [](Actor& u, ActionContext&, Action&) {
             // Disabling goes by the definition's name, whereas use counts and cooldowns go by the
             // action's id.
             u.disabledActionNames.insert(mapped_const_string_ref::Intern("act"));
         },
         false, "not now"},
        {"stationary after moving", [](ActionDefinition& d) { d.Stationary = true; },
         [](Actor&, ActionContext& c, Action&) { c.moved = true; }, false, "not now"},
        {"no action points", none, [](Actor&, ActionContext& c, Action&) { c.actionPoints = 0; }, false, "not now"},
        {"free without points", [](ActionDefinition& d) { d.Free = true; },
         [](Actor&, ActionContext& c, Action&) { c.actionPoints = 0; }, true, ""},
        {"free after acting", [](ActionDefinition& d) { d.Free = true; },
         [](Actor& u, ActionContext& c, Action&) {
             // A free action passes with 0 points, as the row above shows, but only as long as the
             // unit has not performed anything yet.
             c.actionPoints = 0;
             u.hasPerformedAnyAction = true;
         },
         false, "not now"},
        {"game state none", [](ActionDefinition& d) { d.GameState = GameStateMask::None; }, nothing, false, "not now"},
        {"game state any", [](ActionDefinition& d) { d.GameState = GameStateMask::Any; }, nothing, true, ""},
        {"roaming only, in tactics", [](ActionDefinition& d) { d.GameState = GameStateMask::Roaming; }, nothing, false,
         "not now"},
        {"type not allowed", [](ActionDefinition& d) { d.Type = mapped_const_string_ref::Intern("attack"); },
         [](Actor& u, ActionContext&, Action&) { u.actionTypeFilter = {"defense"}; }, false, "not now"},
        {"type allowed", [](ActionDefinition& d) { d.Type = mapped_const_string_ref::Intern("attack"); },
         [](Actor& u, ActionContext&, Action&) {
             // The filter lists the types that are allowed, so one match is enough. An action
             // without a type passes any filter, and a unit without a filter accepts any type, as
             // the next two rows show.
             u.actionTypeFilter = {"defense", "attack"};
         },
         true, ""},
        {"no type with a filter", none, [](Actor& u, ActionContext&, Action&) { u.actionTypeFilter = {"defense"}; },
         true, ""},
        {"any type without a filter", [](ActionDefinition& d) { d.Type = mapped_const_string_ref::Intern("attack"); },
         nothing, true, ""},
    };
    for (const Case& c : cases) {
        // Each row defines "act" again, so the table is emptied first and no change of the
        // previous row is left behind.
        ClearTable<ActionDefinition>();
        ActionDefinition& definition = DefineAction("act", "Walk");
        c.define(definition);
        Actor unit(unitDefinition);
        unit.actionPoints = 1;
        auto action = std::make_shared<Action>(ActionDefinition::GetShared("act"));
        // Has to be set before prepare runs, because the rows use it as the key for use counts and
        // cooldowns.
        action->id = 7;
        // An old text shows that the check rewrites the reason each time, and also clears it when
        // the action is available.
        action->reason = "stale";
        ActionContext context(nullptr, &world, &unit);
        c.prepare(unit, context, *action);
        EXPECT_EQ(action->CanPerform(context), c.expected) << c.name;
        EXPECT_EQ(action->reason, c.reason) << c.name;
    }
}

// The unit has no points and has already acted, which would rule the action out in tactics. While
// roaming neither counts, and only the definition's game state mask decides.
TEST_F(CanPerformTest, RoamingIgnoresActionPoints)
{
    session.gameState = GameState::Roaming;
    DefineAction("act", "Walk").GameState = GameStateMask::Any;
    Actor unit(unitDefinition);
    unit.actionPoints = 0;
    unit.hasPerformedAnyAction = true;
    Action action(ActionDefinition::GetShared("act"));
    EXPECT_TRUE(action.CanPerform(ActionContext(nullptr, &world, &unit)));
    // Tactics only: not in roaming.
    DefineAction("fight", "Walk");
    Action fight(ActionDefinition::GetShared("fight"));
    EXPECT_FALSE(fight.CanPerform(ActionContext(nullptr, &world, &unit)));
}

// A base action needs no confirmation: triggering it does not raise ready, and its first selected
// update already ends the selection. Any other action stays selected until a trigger has raised
// ready.
TEST(ActionBaseTest, BaseActionsPerformOnTheirFirstSelectedUpdateOthersWaitForReady)
{
    DefineAction("base", "Walk").IsBaseAction = true;
    DefineAction("other", "Walk");
    Action base(ActionDefinition::GetShared("base"));
    Action other(ActionDefinition::GetShared("other"));
    ActionStep step;
    base.Trigger(step);
    EXPECT_FALSE(base.ready);
    base.UpdateSelected(0.016f, step);
    EXPECT_TRUE(step.done);

    // A fresh step is needed because done is still set from the base action and would hide that
    // this update leaves it alone.
    step = ActionStep();
    other.UpdateSelected(0.016f, step);
    EXPECT_FALSE(step.done);
    other.Trigger(step);
    EXPECT_TRUE(other.ready);
    other.UpdateSelected(0.016f, step);
    EXPECT_TRUE(step.done);
    // The update uses up the trigger. If ready stayed set, the next selection would fire without
    // being confirmed.
    EXPECT_FALSE(other.ready);

    step = ActionStep();
    other.Confirm(step);
    other.UpdatePerform(0.016f, step);
    EXPECT_TRUE(step.done);
    EXPECT_TRUE(other.IsIdle());
    ClearTable<ActionDefinition>();
}

TEST(ActionBaseTest, CollectTargetsAddsOneAbilityOrderWithTheBaseWeight)
{
    auto ai = std::make_shared<AIDefinition>();
    ai->Name = mapped_const_string_ref::Intern("gunner_ai");
    AIAbility ability;
    ability.Action = "act";
    ability.Weights["BaseWeight"].Constant = 2.5f;
    // Entry 0 is left without weights on purpose, so the usable ability sits at index 1 and the
    // order has to carry that index along.
    ai->Abilities = {AIAbility(), ability};
    DefinitionTable<AIDefinition>& table = TableOf<AIDefinition>();
    // The index stores the position the definition is about to take, so the size must be read
    // before the push_back.
    table.Index[ai->Name.c_str()] = table.Definitions.size();
    table.Definitions.push_back(ai);
    auto unitDefinition = std::make_shared<ActorDefinition>();
    unitDefinition->AI = ai->Name;
    Actor unit(unitDefinition);
    // With tiles of 120 by 60 units this is (420, 150), the centre of the tile in column 3, row 2.
    unit.SetPosition({3.0f * 120.0f + 60.0f, 2.0f * 60.0f + 30.0f});
    DefineAction("act", "Walk");
    Action action(ActionDefinition::GetShared("act"));
    std::vector<AIOrder> orders;
    const ActionContext context(nullptr, nullptr, &unit);
    action.CollectTargets(context, 1, orders);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].kind, AIOrderKind::Ability);
    EXPECT_TRUE(orders[0].active);
    EXPECT_EQ(orders[0].abilityIndex, 1);
    EXPECT_EQ(orders[0].targetTile, context.tile);
    // The score is the constant 2.5 alone, because the order's single term contributes 0.
    EXPECT_FLOAT_EQ(orders[0].score, 2.5f);
    ASSERT_EQ(orders[0].terms.size(), 1u);
    EXPECT_EQ(orders[0].terms[0].value, 0.0f);
    // The first entry has no base weight (loading refuses that); -1 and 2 name no entry: no order,
    // and nothing thrown in the middle of an enemy turn.
    for (const std::int32_t index : {0, -1, 2}) {
        EXPECT_NO_THROW(action.CollectTargets(context, index, orders)) << index;
        // The same vector is passed again, so a size of 1 means that nothing was appended to the
        // order collected above.
        EXPECT_EQ(orders.size(), 1u) << index;
    }
    EXPECT_EQ(AIOrder::GetKindName(orders[0]), "Ability");
    ClearTable<AIDefinition>();
    ClearTable<ActionDefinition>();
}

TEST(ActionBaseTest, KindNames)
{
    const std::vector<std::pair<std::int32_t, const char*>> cases{{0, "Idle"},    {1, "Move"}, {2, "Approach"},
                                                                  {3, "Flee"},    {4, "Fire"}, {5, "Melee"},
                                                                  {6, "Ability"}, {7, ""},     {-1, ""}};
    for (const auto& [kind, name] : cases) {
        AIOrder order;
        // The cast lets the order hold numbers outside the named range, such as 7 and -1; those
        // give an empty name.
        order.kind = static_cast<AIOrderKind>(kind);
        EXPECT_EQ(AIOrder::GetKindName(order), name) << kind;
    }
}

} // namespace action_test
} // namespace qrn
