#pragma once
// A unit placed straight into a battle's World, for the battle tests' fixtures.
#include <functional>
#include <memory>

#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"
#include "tests/Game/Navigation/TileMapTestSupport.h"

namespace qrn::test {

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
