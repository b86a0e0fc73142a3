#pragma once
// The battle members of a running game's Simulator, declared in the battle's member order so they
// go in its reverse, and the adapters through which the entity life cycle reaches them. The entity,
// effect and child-spawn members are the Simulator's own (tools build them without the rest); the
// members that the unit turn reaches through the stand-ins live in the stand-in record until their
// own work replaces it. The members not built yet answer through the inert ports.
#include <memory>

#include "Game/Battle/AvailabilitySimulator.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/CombatSimulatorPort.h"
#include "Game/Battle/CrewSimulator.h"
#include "Game/Battle/EncounterSimulator.h"
#include "Game/Battle/EvacuationSimulator.h"
#include "Game/Battle/ExperienceSimulator.h"
#include "Game/Battle/InertBattleMembers.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/LootSimulator.h"
#include "Game/Battle/MarkerSimulator.h"
#include "Game/Battle/Members/BattleMusic.h"
#include "Game/Battle/MissionCompleteSimulator.h"
#include "Game/Battle/MissionSimulator.h"
#include "Game/Battle/ModalSimulator.h"
#include "Game/Battle/PhysicsSimulatorPort.h"
#include "Game/Battle/PointerSimulator.h"
#include "Game/Battle/ProjectileSimulator.h"
#include "Game/Battle/ProximityModifierSimulator.h"
#include "Game/Battle/RigidCharacterSimulatorPort.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/ShipGeneration.h"
#include "Game/Battle/SimulatorScriptBattle.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Battle/TileMapSimulatorPort.h"
#include "Game/Battle/TipSimulator.h"
#include "Game/Battle/TrapSimulator.h"
#include "Game/Battle/TweenSimulator.h"
#include "Game/Battle/WorldSequencePort.h"
#include "Game/Generation/PatchsetCache.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Physics/PhysicsSimulator.h"

namespace qrn {

struct BattleMembers
{
    // What the members not built yet answer: nothing changes.
    InertBattleMembers inert;
    PatchsetCache patches;
    std::unique_ptr<ShipGeneration> shipGeneration;
    std::unique_ptr<RigidCharacterSimulatorPort> rigidCharacterPort;
    std::unique_ptr<WorldSequencePort> sequenceWorld;
    std::unique_ptr<WorldCameraFocus> sequenceCamera;

    std::unique_ptr<PhysicsSimulator> physics;
    std::unique_ptr<PhysicsSimulatorPort> physicsPort;
    // The session's mode and travel as the navigation member flies ships by them.
    ShipTravel travel;
    std::unique_ptr<TileMapSimulator> tileMaps;
    std::unique_ptr<TileMapSimulatorPort> tileMapPort;
    // The turn member, the tactics camera, combat, interaction, world texts, conversations,
    // abilities, tutorials and event actions; they outlive the controller that holds them.
    std::unique_ptr<BattleStandIns> standIns;
    std::unique_ptr<CombatSimulatorPort> combatPort;
    // Owns the locomotion member.
    std::unique_ptr<TacticsController> tactics;
    std::unique_ptr<EncounterSimulator> encounter;
    std::unique_ptr<MissionCompleteSimulator> missionComplete;
    std::unique_ptr<ProjectileSimulator> projectiles;
    std::unique_ptr<CrewSimulator> crew;
    std::unique_ptr<ExperienceSimulator> experience;
    // The level scripts and the battle as their callbacks see it.
    std::unique_ptr<SimulatorScriptBattle> scripts;
    std::unique_ptr<LootSimulator> loot;
    std::unique_ptr<ModalSimulator> modal;
    std::unique_ptr<MissionSimulator> missions;
    std::unique_ptr<AvailabilitySimulator> availability;
    std::unique_ptr<EvacuationSimulator> evacuation;
    std::unique_ptr<TweenSimulator> tweens;
    std::unique_ptr<SequenceSimulator> sequence;
    std::unique_ptr<TrapSimulator> traps;
    std::unique_ptr<TipSimulator> tips;
    std::unique_ptr<PointerSimulator> pointers;
    std::unique_ptr<ProximityModifierSimulator> proximityModifiers;
    std::unique_ptr<BattleMusic> music;
    std::unique_ptr<MarkerSimulator> markers;

    // The ports of the Simulator: the real members where they exist.
    SimulatorPorts Ports();
};

} // namespace qrn
