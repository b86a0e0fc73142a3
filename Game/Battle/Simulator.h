#pragma once
// The battle root as far as the entity life cycle goes: it holds the members that later work builds
// as ports, builds the entity, child-spawn and effect members in that order, runs them and the
// physics and navigation ports each step and empties the World when it goes.
#include <memory>

#include "Game/Battle/SequenceQueueArchive.h"
#include "Game/Battle/SimulatorPorts.h"

namespace qrn {

class ChildSpawnSimulator;
class EffectSimulator;
class EntitySimulator;
class World;

class Simulator
{
public:
    // Every port must be set.
    Simulator(World& world, const SimulatorPorts& ports);
    // Destroys every entity while the members are still there.
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // One step of the battle: the members that exist, in the battle's member order, each given the
    // step's time record where it takes one.
    void Update(const FrameTime& frame);

    World& GetWorld() const { return *world_; }
    EntitySimulator& GetEntities() const { return *entities_; }
    ChildSpawnSimulator& GetChildSpawn() const { return *childSpawn_; }
    EffectSimulator& GetEffects() const { return *effects_; }
    PhysicsPort& GetPhysics() const { return *ports_.physics; }
    TileMapPort& GetTileMaps() const { return *ports_.tileMaps; }
    LocomotionPort& GetLocomotion() const { return *ports_.locomotion; }
    RigidCharacterPort& GetRigidCharacters() const { return *ports_.rigidCharacters; }
    CombatPort& GetCombat() const { return *ports_.combat; }
    ProjectilePort& GetProjectiles() const { return *ports_.projectiles; }
    LootPort& GetLoot() const { return *ports_.loot; }
    ScriptPort& GetScripts() const { return *ports_.scripts; }
    TacticsPort& GetTactics() const { return *ports_.tactics; }
    ModifierPort& GetModifiers() const { return *ports_.modifiers; }
    LevelBuildingPort& GetLevelBuilding() const { return *ports_.levelBuilding; }

private:
    // Runs the destroy queue, then the pending-add queue.
    void ProcessQueues();

    World* world_; // not owned
    // The World saves and loads its sequence queue through it while the Simulator lives.
    SequenceArchiveBinding sequenceArchive_{*world_};
    SimulatorPorts ports_;
    std::unique_ptr<EntitySimulator> entities_;
    std::unique_ptr<ChildSpawnSimulator> childSpawn_;
    std::unique_ptr<EffectSimulator> effects_;
};

} // namespace qrn
