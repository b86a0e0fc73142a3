#pragma once
// A battle in tactics and units placed straight into its World, for the battle tests' fixtures.
#include <functional>
#include <memory>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/Navigation/TileMapTestSupport.h"

namespace qrn::test {

// Sets a fixture's battle going: the global Random, the built-in tuning unless the test binary
// loaded its own, the session in tactics, the Simulator built, "crew" as the player's faction and
// a rigid-character member. Going, it takes back the Random and the tuning it added.
class TacticsBattleSetUp
{
public:
    TacticsBattleSetUp(Random& random, GameSession& session, World& world, Simulator& simulator)
    {
        SetGlobalRandom(&random);
        if (TableOf<Constants>().Find("default") == nullptr) {
            Define<Constants>("default");
            ownsConstants_ = true;
        }
        session.gameState = GameState::Tactics;
        simulator.Init();
        world.playerFactionName = "crew";
        world.rigidCharacters = std::make_shared<RigidCharacterSimulator>(nullptr, world);
    }
    ~TacticsBattleSetUp()
    {
        SetGlobalRandom(nullptr);
        if (ownsConstants_)
            ClearTable<Constants>();
    }
    TacticsBattleSetUp(const TacticsBattleSetUp&) = delete;
    TacticsBattleSetUp& operator=(const TacticsBattleSetUp&) = delete;

private:
    bool ownsConstants_ = false;
};

// A unit of the faction on the cell (pivot at its feet), with a body and its graph node; `define`
// fills in its definition first, and the unit starts with the definition's hit points.
inline Actor& PlaceUnit(World& world, Simulator& simulator, int x, int y, const char* faction, const char* name,
                        const std::function<void(ActorDefinition&)>& define)
{
    auto definition = std::make_shared<ActorDefinition>();
    definition->Name = mapped_const_string_ref::Intern(name);
    definition->HitPoints = 10;
    definition->CollisionBox = {-30.0f, -100.0f, 60.0f, 100.0f};
    if (define)
        define(*definition);
    // Loadout changes compose the unit's definition again from the table's entry of its name. Kept
    // to the end of the process: the Simulator's teardown still refreshes units.
    DefinitionTable<ActorDefinition>& table = TableOf<ActorDefinition>();
    table.Index[definition->Name.c_str()] = table.Definitions.size();
    table.Definitions.push_back(definition);
    auto made = std::make_unique<Actor>(definition);
    made->pivot = {0.5f, 1.0f};
    made->SetPosition({(static_cast<float>(x) + 0.5f) * kTileWidthUnits, static_cast<float>(y + 1) * kTileHeightUnits});
    made->faction = mapped_const_string_ref::Intern(faction);
    made->hitPoints = definition->HitPoints;
    made->id = world.TakeEntityId();
    // The Simulator deletes every registered entity when it goes.
    Actor& unit = *made.release();
    world.registry.Register(unit);
    simulator.GetPhysicsSimulator().CreateBody(unit);
    unit.locomotion.node = simulator.GetTileMapSimulator().GetNode({x, y});
    return unit;
}

} // namespace qrn::test
