#pragma once
// The real battle members of a running game's Simulator and the adapters through which the entity
// life cycle reaches them. The members not built yet are the inert ones.
#include <memory>

#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/EncounterSimulator.h"
#include "Game/Battle/InertBattleMembers.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/PhysicsSimulatorPort.h"
#include "Game/Battle/RigidCharacterSimulatorPort.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/ShipGeneration.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Battle/TileMapSimulatorPort.h"
#include "Game/Battle/WorldSequencePort.h"
#include "Game/Generation/PatchsetCache.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Physics/PhysicsSimulator.h"

namespace qrn {

// Built by Simulator::Init in its order; destroyed after the entities are gone.
struct BattleMembers
{
    // What the members not built yet answer: nothing changes.
    InertBattleMembers inert;
    std::unique_ptr<PhysicsSimulator> physics;
    std::unique_ptr<PhysicsSimulatorPort> physicsPort;
    // The session's mode and travel as the navigation member flies ships by them.
    ShipTravel travel;
    std::unique_ptr<TileMapSimulator> tileMaps;
    std::unique_ptr<TileMapSimulatorPort> tileMapPort;
    // The members the unit turn reaches that later work builds; they outlive the controller.
    std::unique_ptr<BattleStandIns> standIns;
    // Owns the locomotion member.
    std::unique_ptr<TacticsController> tactics;
    std::unique_ptr<RigidCharacterSimulatorPort> rigidCharacterPort;
    PatchsetCache patches;
    std::unique_ptr<ShipGeneration> shipGeneration;
    std::unique_ptr<WorldSequencePort> sequenceWorld;
    std::unique_ptr<WorldCameraFocus> sequenceCamera;
    std::unique_ptr<SequenceSimulator> sequence;
    std::unique_ptr<EncounterSimulator> encounter;

    // The ports of the Simulator: the real members where they exist.
    SimulatorPorts Ports();
};

} // namespace qrn
