#pragma once
// The battle root: it holds the battle members, builds them in their order, runs them each step
// and empties the World when it goes. A running game builds the real members (Init); tools and
// tests may instead hand it the members it reaches through ports.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Engine/DebugCommandKey.h"

#include "Game/Battle/SequenceQueueArchive.h"
#include "Game/Battle/SimulatorPorts.h"

namespace qrn {

class AbilitySimulator;
class Actor;
class AvailabilitySimulator;
class BattleMusic;
class CombatSimulator;
class ConversationSimulator;
class CrewSimulator;
class DebugDraw;
class EvacuationSimulator;
class EventActionSimulator;
class ExperienceSimulator;
class InteractionSimulator;
class LootSimulator;
class MarkerSimulator;
class MissionCompleteSimulator;
class MissionSimulator;
class ModalSimulator;
class PointerSimulator;
class ProjectileSimulator;
class ProximityModifierSimulator;
class RigidCharacterSimulator;
class ScriptSimulator;
class TacticsCamera;
class TacticsCursor;
class TipSimulator;
class TrapSimulator;
class TurnSimulator;
class TutorialSimulator;
class TweenSimulator;
class IUserInterface;
class WorldTextSimulator;
struct BattleMembers;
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

// Hears what the battle root does, in order: each member as it is built and each numbered step of
// an update as it begins. Tools and tests trace with it; a running game has none.
class BattleTrace
{
public:
    virtual ~BattleTrace();
    virtual void MemberCreated(const char* name) = 0;
    virtual void StepBegins(std::int32_t step) = 0;
};

class Simulator
{
public:
    // The battle of a running game: nothing is built until Init. The user interface may be null
    // (tools and tests without a HUD); a defeat then shows no popup.
    explicit Simulator(World& world, IUserInterface* userInterface = nullptr);
    // Over members given as ports, every one set; the entity, child-spawn and effect members are
    // built at once. The members that only Init builds are missing.
    Simulator(World& world, const SimulatorPorts& ports);
    // Destroys every entity while the members are still there, then the members in the reverse of
    // their declaration order.
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Builds the 34 battle members in their creation order, declares the debug commands and
    // clears the session's reset request. The rigid characters are the World's (the game hands
    // them over after Init). Once only.
    void Init();

    // One step of the battle: the 44 steps in their order. While the encounter builds a level
    // nothing runs at all; in the step that starts the build, nothing after the encounter.
    void Update(const FrameTime& frame);
    // Battle input: manual placement, then the tactics controller and the sequence skips, then the
    // cursor. Never claims the input for the Game.
    bool HandleInput(UserInput& input);
    // False while any unfinished "spawn" or "triggerTrap" step is queued or, in tactics, while a
    // unit still has a path to walk.
    bool IsIdle() const;

    // ---- Defeat, level start and loading ----
    // The defeat and leave timers: step 2 of Update.
    void ConfirmDefeat(const FrameTime& frame);
    // The defeat popup's answer: the game ends once the leave timer runs out.
    void OnDefeatConfirmed();
    // After a level is put into the World: the player's unit, the player's ship docked, the unit
    // placed at the ship's player start; then the game turns to roaming with the camera on it.
    void BeginLevel();
    // The world-state block and the entities of a save, then what the battle rebuilds around them:
    // the camera, the crew at their stations, the space map open again, the alerted enemies.
    void OnWorldLoaded(InputArchive& archive);

    // The unit that stands for the player; spawned (the Constants "Captain") when missing.
    Actor& GetOrSpawnDefaultActor();
    // The player-start point of the player's ship, else of the first map that has one, else (0, 0).
    fpVector2 GetPlayerStartPosition() const;
    // The player's ship, built from the Constants "PlayerShip" on first use with the dock time.
    // AssertReleaseError naming the patch when it cannot be built.
    TileMap& GetPlayerShip(float dockTime);
    // The evacuation ship, built on first use from the encounter faction's "Evac" patch, or the
    // Constants "EvacShip" without an encounter name.
    TileMap& GetEvacShip(const std::string& encounterName);

    // ---- Cheat-menu operations ----
    // Spawns the unit (type 1) or object next to the active (else the default) unit; nothing for an
    // unknown name or without a free standable tile in the 10 by 10 square around it.
    void SpawnFromDebugMenu(const std::string& name, std::int32_t objectType);
    // Nothing when the campaign already plays that difficulty.
    void SetDifficulty(const std::string& name);
    // The names the menu offers, appended in table order: units and objects marked "CanDebugSpawn",
    // personas with any conversation, encounters with a start or end conversation.
    void ListSpawnableActors(std::vector<std::string>& out) const;
    void ListSpawnableObjects(std::vector<std::string>& out) const;
    void ListPersonasWithConversations(std::vector<std::string>& out) const;
    void ListEncountersWithConversations(std::vector<std::string>& out) const;
    // The active unit's weapon or hat, kept in its crew roster record too; nothing without an
    // active unit. The hat's answer: whether it was newly collected.
    void SetActiveActorWeapon(const std::string& weapon);
    bool SetActiveActorHat(const std::string& hat);
    // A unit of that definition takes the player's unit's place, crew membership and turn slot;
    // the old unit goes at once. Nothing for an unknown name.
    void ReplacePlayerActor(const std::string& name);
    // Removes the modifier from the active unit when it has it, else adds it with no rounds counted.
    void ToggleActiveActorModifier(const std::string& modifier);

    // ---- Debug commands: what the debug menu sets ----
    struct DebugRequests
    {
        bool cash = false;
        bool unfreezeInput = false;
        // A switch: while on, every cheat-menu spawn is placed by hand.
        bool spawnManual = false;
    };
    DebugRequests& GetDebugRequests() { return debugRequests_; }
    // "resetSession": the Game resets the session before it next updates the battle.
    void RequestSessionReset();
    const std::vector<DebugCommandKey>& GetDebugCommands() const { return debugCommands_; }
    Entity::ID GetManualEntityId() const { return manualEntityId_; }

    // Null ends the tracing.
    void SetTrace(BattleTrace* trace) { trace_ = trace; }
    // Where the manual placement marks its entity; null (tools, tests) draws nothing.
    void SetDebugDraw(DebugDraw* debugDraw) { debugDraw_ = debugDraw; }

    // The members; each stops with a release assertion when it is missing.
    World& GetWorld() const { return *world_; }
    IUserInterface* GetUserInterface() const { return userInterface_; }
    PhysicsSimulator& GetPhysicsSimulator() const;
    EntitySimulator& GetEntitySimulator() const;
    TileMapSimulator& GetTileMapSimulator() const;
    TacticsController& GetTacticsController() const;
    TurnSimulator& GetTurnSimulator() const;
    EncounterSimulator& GetEncounterSimulator() const;
    MissionCompleteSimulator& GetMissionCompleteSimulator() const;
    CombatSimulator& GetCombatSimulator() const;
    InteractionSimulator& GetInteractionSimulator() const;
    ProjectileSimulator& GetProjectileSimulator() const;
    TacticsCamera& GetTacticsCamera() const;
    TacticsCursor& GetTacticsCursor() const { return *cursor_; }
    // The camera once Init has built it; null before.
    TacticsCamera* FindTacticsCamera() const;
    WorldTextSimulator& GetWorldTextSimulator() const;
    CrewSimulator& GetCrewSimulator() const;
    ConversationSimulator& GetConversationSimulator() const;
    ExperienceSimulator& GetExperienceSimulator() const;
    ScriptSimulator& GetScriptSimulator() const;
    EffectSimulator& GetEffectSimulator() const;
    LootSimulator& GetLootSimulator() const;
    ModalSimulator& GetModalSimulator() const;
    AbilitySimulator& GetAbilitySimulator() const;
    MissionSimulator& GetMissionSimulator() const;
    AvailabilitySimulator& GetAvailabilitySimulator() const;
    EvacuationSimulator& GetEvacuationSimulator() const;
    TweenSimulator& GetTweenSimulator() const;
    SequenceSimulator& GetSequenceSimulator() const;
    TrapSimulator& GetTrapSimulator() const;
    TipSimulator& GetTipSimulator() const;
    PointerSimulator& GetPointerSimulator() const;
    TutorialSimulator& GetTutorialSimulator() const;
    ProximityModifierSimulator& GetProximityModifierSimulator() const;
    ChildSpawnSimulator& GetChildSpawnSimulator() const;
    BattleMusic& GetBattleMusic() const;
    EventActionSimulator& GetEventActionSimulator() const;
    MarkerSimulator& GetMarkerSimulator() const;
    RigidCharacterSimulator& GetRigidCharacterSimulator() const;
    LocomotionSimulator& GetLocomotionSimulator() const;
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
    void Note(std::int32_t step) const
    {
        if (trace_ != nullptr)
            trace_->StepBegins(step);
    }
    void NoteCreated(const char* name) const
    {
        if (trace_ != nullptr)
            trace_->MemberCreated(name);
    }
    // Step 1: the debug commands, the session's reset request and the manual placement.
    void ProcessDebugRequests();
    void UpdateManualPlacement();
    // Steps 40 to 42: the World's timers, the input-freeze settle and the roaming stop.
    void UpdateInputFreeze(float dt);
    // Runs the destroy queue, then the pending-add queue.
    void ProcessQueues();
    // Puts the camera at once on the unit's focus point.
    void FocusCamera(const Actor& unit);
    // Docking and departures, in step with the session's mode and travel.
    void UpdateTileMaps(const FrameTime& frame);
    // Every unit's motion along its path, in the World's actor order (without a tactics controller).
    void UpdateUnits(float dt);
    // A ship level built from a patch; null when the build made no map.
    TileMap* BuildShip(const char* name, mapped_const_string_ref patchset, mapped_const_string_ref patch,
                       mapped_const_string_ref hull, float dockTime, bool playerShip);

    std::vector<EventConnection> connections_;
    Entity::ID manualEntityId_;
    iVector2 manualStep_{0, 0};
    bool manualConfirm_ = false;
    World* world_;                            // not owned
    IUserInterface* userInterface_ = nullptr; // not owned
    // The World saves and loads its sequence queue through it while the Simulator lives.
    SequenceArchiveBinding sequenceArchive_{*world_};
    SimulatorPorts ports_;
    // The real members and their adapters, made by Init; destroyed after the entity-side members.
    std::unique_ptr<BattleMembers> members_;
    std::unique_ptr<EntitySimulator> entities_;
    std::unique_ptr<ChildSpawnSimulator> childSpawn_;
    std::unique_ptr<EffectSimulator> effects_;
    // Moves the World's cursor fields; made with the Simulator, as the input reaches it from the start.
    std::unique_ptr<TacticsCursor> cursor_;
    std::vector<Entity::ID> unitScratch_;
    DebugRequests debugRequests_;
    std::vector<DebugCommandKey> debugCommands_;
    BattleTrace* trace_ = nullptr;   // not owned
    DebugDraw* debugDraw_ = nullptr; // not owned
};

} // namespace qrn
