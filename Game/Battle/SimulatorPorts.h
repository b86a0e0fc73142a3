#pragma once
// What the entity life cycle needs of the battle members that later work builds (physics, tile-map
// navigation, locomotion, rigid characters, combat, projectiles, loot, scripts, tactics, modifiers,
// level building).
// The Simulator holds one of each; none is owned by it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/Physics/FrameTime.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;
class Door;
class GameObject;
class PopulationContext;
class Projectile;
class TileMap;
class World;
struct BuilderContext;
struct LevelGenerationSettings;
struct LootTableEntry;
struct PlacedEntity;

class PhysicsPort
{
public:
    virtual ~PhysicsPort();

    // The entity's body and fixtures, for the kinds that have one.
    virtual void CreateBody(Entity& entity) = 0;
    // Chains of the map on its own body and on the player's ship (the same map for the player's ship).
    virtual void CreateMapChains(TileMap& map, TileMap& playerShip) = 0;
    // The chains that every other map holds of this one.
    virtual void RemoveMapChains(TileMap& map) = 0;
    virtual bool IsTileBlocked(const iVector2& tile) const = 0;

    // The step's start, middle and end: the entities active this step, the fixed physics steps that
    // fit into the frame, and the forces queued meanwhile.
    virtual void UpdateActiveEntities() = 0;
    virtual void Step(const FrameTime& frame) = 0;
    virtual void PostStep() = 0;
};

class TileMapPort
{
public:
    virtual ~TileMapPort();

    virtual void RebuildGraph() = 0;
    virtual void UpdateObjectLinks(GameObject& object) = 0;
    virtual void SetDoorBlocking(Door& door, bool blocking) = 0;
    virtual void UpdateFlightData(TileMap& map) = 0;
    // Ships arriving, docking and leaving.
    virtual void Update(const FrameTime& frame) = 0;
    // The fog of war lifting around the player's units.
    virtual void UpdateReveal() = 0;
};

class LocomotionPort
{
public:
    virtual ~LocomotionPort();

    // Body position, graph node and standable cell of the actor at the position.
    virtual void PlaceActor(Actor& actor, const fpVector2& position) = 0;
    // One frame of the unit's motion along its path.
    virtual void UpdateUnit(float dt, Actor& unit) = 0;
};

// A bone of a rigid character in its current pose, in world units.
struct BonePose
{
    fpVector2 position;
    fpVector2 direction{1.0f, 0.0f};
    float rotation = 0.0f;
};

class RigidCharacterPort
{
public:
    virtual ~RigidCharacterPort();

    // Builds the entity's character when its kind has one.
    virtual void AddCharacter(Entity& entity) = 0;
    virtual void RemoveCharacter(Entity::ID id) = 0;
    virtual bool HasCharacter(Entity::ID id) const = 0;
    // Empty without a character or without that bone.
    virtual std::optional<BonePose> FindBone(Entity::ID id, mapped_const_string_ref bone) const = 0;
    // Sets bits in the flags word of the character's record; nothing without a character.
    virtual void SetFlags(Entity::ID id, std::uint32_t bits) = 0;
    // The two passes of a step: characters without a parent, then the bound children.
    virtual void UpdateCharacters(const FrameTime& frame) = 0;
    virtual void UpdateChildren(const FrameTime& frame) = 0;
};

class CombatPort
{
public:
    virtual ~CombatPort();

    // Event actions, world text, objects created on destruction, kill objectives.
    virtual void OnGameObjectDestroyed(GameObject& object, bool immediate) = 0;
    // Where an actor's weapon muzzle is and the facing-corrected aim angle.
    virtual fpVector2 GetMuzzlePosition(const Actor& actor) const = 0;
    virtual float GetMuzzleAngle(const Actor& actor) const = 0;
    // The objects a projectile's end leaves at the point: the creation type, the path cost they may
    // spread over, now or (deferred non-zero) in the combat member's next update, and the categories
    // of objects they may start from.
    virtual void CreateOnEnd(const std::string& type, std::int32_t range, std::int32_t deferred, std::int32_t mask,
                             const fpVector2& point) = 0;
};

class ProjectilePort
{
public:
    virtual ~ProjectilePort();

    // End effects and camera shake of a projectile that ends its flight.
    virtual void EndFlight(Projectile& projectile) = 0;
};

class LootPort
{
public:
    virtual ~LootPort();

    // Hands the item to the player.
    virtual void GiveItem(const LootTableEntry& entry) = 0;
};

class ScriptPort
{
public:
    virtual ~ScriptPort();

    virtual void BuildScriptSystem(TileMap& map) = 0;
    virtual void BindCallbacks(TileMap& map) = 0;
    virtual void InitPendingScripts() = 0;
};

class TacticsPort
{
public:
    virtual ~TacticsPort();

    // The locomotion part recomputes what it caches about the map.
    virtual void RequestRefresh() = 0;
};

class ModifierPort
{
public:
    virtual ~ModifierPort();

    virtual void RemoveModifier(Actor& actor, const std::string& name) = 0;
};

// The level builder and the entity generator as the level population calls them.
class LevelBuildingPort
{
public:
    virtual ~LevelBuildingPort() = default;

    // The map's hull, layers, rooms and door tiles, and one placed entry per patch entity and shape.
    virtual void Build(BuilderContext& context, const LevelGenerationSettings& settings, TileMap& map,
                       std::vector<PlacedEntity>& placed) = 0;
    // Decides which placed entries are spawned and adds the generated ones.
    virtual void Generate(const LevelGenerationSettings& settings, PopulationContext& context, World& world,
                          TileMap& map, std::vector<PlacedEntity>& placed) = 0;
};

// The members a Simulator is built with; every one must be set.
struct SimulatorPorts
{
    PhysicsPort* physics = nullptr;
    TileMapPort* tileMaps = nullptr;
    LocomotionPort* locomotion = nullptr;
    RigidCharacterPort* rigidCharacters = nullptr;
    CombatPort* combat = nullptr;
    ProjectilePort* projectiles = nullptr;
    LootPort* loot = nullptr;
    ScriptPort* scripts = nullptr;
    TacticsPort* tactics = nullptr;
    ModifierPort* modifiers = nullptr;
    LevelBuildingPort* levelBuilding = nullptr;
};

} // namespace qrn
