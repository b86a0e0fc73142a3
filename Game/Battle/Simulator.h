#pragma once
// The battle root: it holds the battle members, builds them in their order, runs them each step
// and empties the World when it goes. A running game builds the real members (Init); tools and
// tests may instead hand it the members it reaches through ports.
#include <memory>
#include <vector>

#include "Game/Battle/SequenceQueueArchive.h"
#include "Game/Battle/SimulatorPorts.h"

namespace qrn {

class Actor;
class BattleMembers;
class ChildSpawnSimulator;
class EffectSimulator;
class EncounterSimulator;
class EntitySimulator;
class InputArchive;
class LocomotionSimulator;
class PatchsetCache;
class PhysicsSimulator;
class SequenceSimulator;
class TacticsController;
class TileMap;
class TileMapSimulator;
class World;
struct UserInput;

class Simulator
{
public:
    // The battle of a running game: nothing is built until Init.
    explicit Simulator(World& world);
    // Over members given as ports, every one set; the entity, child-spawn and effect members are
    // built at once. The members that only Init builds are missing.
    Simulator(World& world, const SimulatorPorts& ports);
    // Destroys every entity while the members are still there.
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Builds the battle members in their order: physics, entities, the tile-map member after the
    // World, the tactics controller with its locomotion, child spawns, effects, the sequence
    // member and the encounter. The rigid characters are the World's (the game hands them over
    // after Init). Once only.
    void Init();

    // One step of the battle: the members that exist, in the battle's member order, each given the
    // step's time record where it takes one.
    void Update(const FrameTime& frame);
    // Battle input: skip presses of the sequence and of movement. True when it was used.
    bool HandleInput(UserInput& input);
    // False while the first unfinished sequence step is a "spawn" or "triggerTrap" step or, outside
    // roaming, while a unit is still walking.
    bool IsIdle() const;
    // After a level is put into the World: the player's unit, the player's ship docked, the unit
    // placed at the ship's player start; then the game turns to roaming.
    void BeginLevel();
    // The world-state block and the entities of a save, then what the battle rebuilds around them:
    // the camera on the active unit; a save made with the space map open opens it again.
    void LoadState(InputArchive& archive);

    // The unit that stands for the player; spawned (the Constants "Captain") when missing.
    Actor& GetOrSpawnDefaultActor();
    // The player-start point of the player's ship, else of the first map that has one, else (0, 0).
    fpVector2 GetPlayerStartPosition() const;
    // The player's ship, built from the Constants "PlayerShip" on first use with the dock time.
    TileMap& GetPlayerShip(float dockTime);

    // The members; each stops with a release assertion when it is missing.
    World& GetWorld() const { return *world_; }
    EntitySimulator& GetEntitySimulator() const;
    ChildSpawnSimulator& GetChildSpawnSimulator() const;
    EffectSimulator& GetEffectSimulator() const;
    PhysicsSimulator& GetPhysicsSimulator() const;
    TileMapSimulator& GetTileMapSimulator() const;
    TacticsController& GetTacticsController() const;
    LocomotionSimulator& GetLocomotionSimulator() const;
    SequenceSimulator& GetSequenceSimulator() const;
    EncounterSimulator& GetEncounterSimulator() const;
    // The patch files and indexes the level building reads.
    PatchsetCache& GetPatchsetCache() const;

    // The crew aboard follows the campaign's crew again: the queues are run, then unused assets
    // may go (the asset-flush request).
    void RefreshCrewAboard();

    // The members as the entity life cycle reaches them.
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
    // Puts the camera at once on the unit's focus point.
    void FocusCamera(const Actor& unit);
    // Docking and departures, in step with the session's mode and travel.
    void UpdateTileMaps(const FrameTime& frame);
    // Every unit's motion along its path, in the World's actor order.
    void UpdateUnits(float dt);

    World* world_; // not owned
    // The World saves and loads its sequence queue through it while the Simulator lives.
    SequenceArchiveBinding sequenceArchive_{*world_};
    SimulatorPorts ports_;
    // The real members and their adapters, made by Init.
    std::unique_ptr<BattleMembers> members_;
    std::unique_ptr<EntitySimulator> entities_;
    std::unique_ptr<ChildSpawnSimulator> childSpawn_;
    std::unique_ptr<EffectSimulator> effects_;
    std::vector<Entity::ID> unitScratch_;
};

} // namespace qrn
