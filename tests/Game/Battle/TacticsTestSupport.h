/*
 * Sets up and takes down a complete battle around each test. The constructor installs the global
 * random source, fills the definition tables, then builds the simulator on the world and puts
 * scripted classes behind the actions. A test calls Spawn for its units and Activate for the one
 * whose turn it is, then drives the controller through the accessors and reads the results from
 * the world, the units or their recorded inputs. Definition tables and random source are global,
 * so the destructor has to undo them, and in a fixed order.
 */
#pragma once
// Shared by the unit-turn tests: a running battle (the Simulator's real members) over hand-made
// unit and action definitions, actions whose answers a test scripts, and an animation machine that
// records the inputs a unit's character is given.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/BehaviorMachine.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Game/Actions/Action.h"
#include "Game/Battle/ActorActionSimulator.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/ModifierDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"
#include "tests/Game/Battle/BattleTestSupport.h"
#include "tests/Game/Battle/ScriptedActions.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn::test {

// An animation machine that only records the inputs it is given.
class RecordingMachine final : public BehaviorMachine
{
public:
    RecordingMachine() : BehaviorMachine(Shape()) {}
    // Keeps the inputs in the order given, repeats included, and changes no state, so a test sees
    // exactly what was sent.
    void SetCondition(const std::string& input) override { inputs.push_back(input); }

    std::vector<std::string> inputs;

private:
    static const StateCreationData& Shape()
    {
        // Built once on first use and kept until the program ends, so the reference handed to the
        // base class stays valid for every machine.
        static const StateCreationData shape = [] {
            StateCreationData root;
            root.name = "root";
            return root;
        }();
        return shape;
    }
};

// The player's faction comes first in the world's faction order and the enemy's second; Activate
// relies on these positions.
inline constexpr const char* kPlayerFaction = "cowbots";
inline constexpr const char* kEnemyFaction = "royalists";

// A running battle in tactics with the turn's definitions: units "crewman" (player) and "raider"
// (enemy) with the actions "walk", "attack", "melee" and "guard"; every action is scripted.
class TacticsBattle : public ::testing::Test
{
protected:
    // The user interface, when given, must outlive the fixture.
    explicit TacticsBattle(IUserInterface* userInterface = nullptr)
    {
        SetGlobalRandom(&random);
        // Definitions come before the simulator and before any Spawn, which looks units up by
        // name.
        DefineContent();
        world.playerFactionName = kPlayerFaction;
        world.factionOrder = {kPlayerFaction, kEnemyFaction};
        simulator = std::make_unique<Simulator>(world, userInterface);
        simulator->Init();
        world.rigidCharacters = std::make_shared<RigidCharacterSimulator>(nullptr, world);
        // These are the seven actions DefineContent defines. An action added there needs its name
        // here too, or it will not be scripted.
        scripted = std::make_unique<ScriptedActionClasses>(
            script, std::vector<std::string>{"walk", "roam", "attack", "melee", "guard", "shoot", "wave"});
        // Assigned directly and not through SetGameState, which would run the change of mode and
        // post a first turn step. The queue thus starts empty.
        session.gameState = GameState::Tactics;
    }
    ~TacticsBattle() override
    {
        // The queue belongs to the world, which outlives the simulator, so leftover steps are
        // dropped while the simulator still exists.
        world.sequenceQueue.clear();
        // Members are destroyed only after this body has run. The explicit reset makes the
        // simulator go before the definitions are cleared.
        simulator.reset();
        ClearTable<ActorDefinition>();
        ClearTable<ActionDefinition>();
        ClearTable<ModifierDefinition>();
        ClearTable<WeaponDefinition>();
        ClearTable<Constants>();
        // The global pointer refers to a member of this fixture and must not outlast it.
        SetGlobalRandom(nullptr);
    }

    // A campaign needs a quest definition.
    static std::shared_ptr<Persistent> Campaign()
    {
        // Runs from the initializer of "session", before the constructor's body, so DefineContent
        // would be too late for this. The destructor leaves the quest table alone, and the size
        // check keeps a later fixture from defining the quest twice.
        if (TableOf<QuestDefinition>().size() == 0)
            Define<QuestDefinition>("quest");
        return std::make_shared<Persistent>();
    }

    static void DefineContent()
    {
        Constants& constants = Define<Constants>("default");
        // With a speed of 2 per second, 0.1 seconds of fading gives 0.2, and the full 0.4 is
        // reached after 0.2 seconds.
        constants.GrayedOutAmountNoActions = 0.4f;
        constants.GrayedOutFadeSpeed = 2.0f;
        constants.PlayerFaction = mapped_const_string_ref::Intern(kPlayerFaction);
        ActionDefinition& walk = Define<ActionDefinition>("walk");
        walk.ShowPathUI = true;
        walk.IsBaseAction = true;
        walk.Free = true;
        walk.HoldCamera = 0.0f;
        // A second base action, but not in the units' action lists below.
        Define<ActionDefinition>("roam").IsBaseAction = true;
        ActionDefinition& attack = Define<ActionDefinition>("attack");
        attack.AnimationSelect = mapped_const_string_ref::Intern("aim");
        attack.AnimationPerform = mapped_const_string_ref::Intern("fire");
        // The one action here with a cooldown and a limit on its uses.
        attack.Cooldown = 2;
        attack.UsesPerMission = 3;
        attack.HoldCamera = 0.0f;
        attack.DisplayNameOnPerform = false;
        ActionDefinition& shoot = Define<ActionDefinition>("shoot");
        // Same select animation as "attack", whereas "wave" has its own. Going from attack to
        // shoot keeps the animation name, going to wave changes it.
        shoot.AnimationSelect = mapped_const_string_ref::Intern("aim");
        shoot.HoldCamera = 0.0f;
        ActionDefinition& wave = Define<ActionDefinition>("wave");
        wave.AnimationSelect = mapped_const_string_ref::Intern("wave");
        wave.HoldCamera = 0.0f;
        Define<ActionDefinition>("melee").HoldCamera = 0.0f;
        ActionDefinition& guard = Define<ActionDefinition>("guard");
        guard.Free = true;
        guard.HoldCamera = 0.0f;
        // Both units get the same numbers and actions and differ only in faction.
        for (const char* name : {"crewman", "raider"}) {
            ActorDefinition& unit = Define<ActorDefinition>(name);
            unit.Faction =
                mapped_const_string_ref::Intern(name == std::string("crewman") ? kPlayerFaction : kEnemyFaction);
            unit.ActionsPerTurn = 1;
            unit.WalkDistance = 4.0f;
            unit.HitPoints = 5;
            unit.Actions = {mapped_const_string_ref::Intern("walk"),  mapped_const_string_ref::Intern("attack"),
                            mapped_const_string_ref::Intern("shoot"), mapped_const_string_ref::Intern("wave"),
                            mapped_const_string_ref::Intern("melee"), mapped_const_string_ref::Intern("guard")};
        }
    }

    // A registered unit in the middle of the tile, given a recording animation machine; added to the
    // turn order.
    Actor& Spawn(const std::string& name, const iVector2& tile = {0, 0})
    {
        // Adding half a tile gives the middle: tile 3 lies at 3.5 tile widths.
        const fpVector2 at((static_cast<float>(tile.x) + 0.5f) * kTileWidthUnits,
                           (static_cast<float>(tile.y) + 0.5f) * kTileHeightUnits);
        Actor* unit = simulator->GetEntitySimulator().SpawnActorAt(at, name, false);
        EXPECT_NE(unit, nullptr) << name;
        // Inputs casts to this type without a check, so a unit must keep this machine for as long
        // as a test reads its inputs.
        unit->animationMachine = std::make_shared<RecordingMachine>();
        // Units act in the order they were spawned, since each goes to the end.
        world.turnOrder.push_back(static_cast<std::int32_t>(unit->id.value));
        return *unit;
    }
    // Makes the unit the active one with a fresh activation.
    void Activate(Actor& unit)
    {
        const auto& order = world.turnOrder;
        // The unit has to be in the turn order, as those from Spawn are. For any other the search
        // gives the order's size, which is no valid index.
        world.turnIndex = static_cast<std::int32_t>(
            std::find(order.begin(), order.end(), static_cast<std::int32_t>(unit.id.value)) - order.begin());
        // Every faction other than the player's counts as the second entry of the faction order.
        world.factionIndex = unit.faction == kPlayerFaction ? 0 : 1;
        StandIns().turn->ResetUnit(unit);
    }
    static std::vector<std::string>& Inputs(Actor& unit)
    {
        return static_cast<RecordingMachine&>(*unit.animationMachine).inputs;
    }

    TacticsController& Tactics() { return simulator->GetTacticsController(); }
    ActorActionSimulator& Actions() { return Tactics().GetActions(); }
    BattleStandIns& StandIns() { return Tactics().GetStandIns(); }

    // Fixed seeds give each test the same sequence of random numbers.
    Random random{3, 5};
    ActionScript script;
    std::unique_ptr<ScriptedActionClasses> scripted;
    GameSession session{Campaign()};
    // Declaration order matters from here: the world points to the session and the simulator
    // refers to the world, and members are destroyed in reverse.
    World world{&session};
    std::unique_ptr<Simulator> simulator;
};

} // namespace qrn::test
