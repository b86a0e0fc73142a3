#pragma once
// The battle member through which every entity of the World is made, becomes live and goes away.
// Entities are deleted nowhere else: DestroyEntity queues them and the destroy queue's pass deletes
// them. The life cycle is in EntitySimulator.cpp, building a ship's level in LevelPopulation.cpp,
// the saved entity block in EntitySaving.cpp.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;
class Door;
class Effect;
class GameObject;
class GameObjectDefinition;
class InputArchive;
struct LevelGenerationSettings;
class Ladder;
class OutputArchive;
class PhysicalObject;
class PopulationContext;
class Projectile;
class ShapeObject;
class Simulator;
class TileMap;
class World;
class WorldText;
struct PlacedEntity;

// Placement number of the patch in the level and the patch entity's "Id"; 0, 0 for run-time entities.
using SourceKey = std::array<std::int32_t, 2>;

// What the level builder is handed by the level population.
struct BuilderContext
{
    World* world = nullptr;
};

class EntitySimulator
{
public:
    // Makes the preview projectile.
    EntitySimulator(Simulator& simulator, World& world);
    // Destroys every entity, then the preview projectile.
    ~EntitySimulator();
    EntitySimulator(const EntitySimulator&) = delete;
    EntitySimulator& operator=(const EntitySimulator&) = delete;

    // ---- Spawning: each takes a new id and sets the owner map, in the order position, id, owner ----
    // Queued ones wait in the pending-add queue for ProcessPendingEntities; the others are registered
    // before the call returns. Definitions of game objects, actors and projectiles must exist. Units
    // spawned here are combatants.
    GameObject* SpawnGameObject(const fpVector2& position, const std::string& name, bool queue);
    GameObject* SpawnGameObjectFromPatch(const std::string& name, const SourceKey& sourceKey, std::int32_t spawnValue,
                                         const fpVector2& position);
    Actor* SpawnActor(const SourceKey& sourceKey, std::int32_t spawnValue, const fpVector2& position,
                      const std::string& name, bool queue);
    Actor* SpawnActorAt(const fpVector2& position, const std::string& name, bool queue);
    Projectile* SpawnProjectile(const fpVector2& position, const std::string& name, const fpVector2& direction);
    // Reuses the World's preview projectile; never registered, but takes an id every time.
    Projectile* PreparePreviewProjectile(const fpVector2& position, const std::string& name,
                                         const fpVector2& direction);
    // Null (taking no id) for an empty name or one without a definition.
    WorldText* SpawnWorldText(const fpVector2& position, const std::string& name);
    Effect* SpawnEffect(const fpVector2& position, float rotation, const std::string& name, float depth, bool queue);
    PhysicalObject* SpawnPhysicalObject(const SourceKey& sourceKey, const fpVector2& position, const std::string& name);
    ShapeObject* SpawnRectangleShape(const SourceKey& sourceKey, const fpVector2& position, const fpVector2& size);
    ShapeObject* SpawnPointShape(const SourceKey& sourceKey, const fpVector2& position);
    Ladder* SpawnLadder(const fpVector2& position, std::int32_t length);
    // A physical object at rest becomes the game object its definition names; the physical object
    // is destroyed either way. Null when nothing was made.
    GameObject* SettlePhysicalObject(PhysicalObject& object);

    // ---- The object factory of spawning and loading ----
    // The definition with the hit points of the campaign's difficulty when it lists them per
    // difficulty; the shared one otherwise, or when the difficulty is unknown or there is no
    // campaign (logged once per difficulty name).
    std::shared_ptr<const GameObjectDefinition>
    ResolveDifficulty(const std::shared_ptr<const GameObjectDefinition>& shared);
    // A Door, Loot or GameObject by the definition's SpecialType, from its difficulty variant.
    std::unique_ptr<GameObject> MakeGameObject(const std::shared_ptr<const GameObjectDefinition>& shared);

    // ---- Life cycle ----
    void RegisterEntity(Entity& entity);
    // A second request for the same entity is ignored, whatever its flag.
    void DestroyEntity(Entity& entity, bool immediate);
    void DestroyEntityImmediate(Entity& entity);
    // Nothing when no registered entity has the id.
    void DestroyEntityById(Entity::ID id);
    // Both repeat until a pass leaves the World's queue empty.
    void ProcessPendingEntities();
    void ProcessDestroyQueue();
    void UnregisterAndDelete(Entity& entity);
    // Empties the World; what destruction handlers queue on the way is deleted too.
    void DestroyAllEntities();

    // ---- Level population ----
    // Builds one ship into the World; returns its map, registered.
    TileMap* PopulateLevel(PopulationContext& context, const LevelGenerationSettings& settings, float approachTime,
                           bool playerShip);
    iVector2 FindExitTile(const std::vector<PlacedEntity>& placed) const;
    void CreateMapObjects(TileMap& map, std::vector<PlacedEntity>& placed);
    GameObject* SpawnMapObject(PlacedEntity& placed, TileMap& map, bool doorsAndZones);
    void SetUpShopObject(GameObject& object, TileMap& map);
    void SetUpDoor(Door& door, const PlacedEntity& placed);
    void SpawnRemainingMapObjects(TileMap& map, std::vector<PlacedEntity>& placed);

    // ---- The saved entity block ----
    void SaveEntities(OutputArchive& archive) const;
    // Whether SaveEntities writes the entity.
    static bool IsSaved(const Entity& entity);
    void LoadEntities(InputArchive& archive);

    Simulator& GetSimulator() const { return *simulator_; }
    World& GetWorld() const { return *world_; }
    BuilderContext& GetBuilderContext() { return *builderContext_; }

private:
    // Takes a new id and sets the owner map from the entity's tile.
    void AssignIdAndOwner(Entity& entity);
    // Places the entity, takes its id and owner, then queues or registers it.
    void Introduce(Entity& entity, const fpVector2& position, bool queue);
    // A hat of the actor definition's rare-hat group, by chance.
    void GiveRareHat(Actor& actor) const;
    // The map's entities are destroyed, its chains on other maps go and the graph is rebuilt.
    void RemoveTileMap(TileMap& map);
    // Takes every unit off the map's graph nodes, links and paths.
    void ReleaseGraphOf(const TileMap& map);

    Simulator* simulator_; // not owned
    World* world_;         // not owned
    std::unique_ptr<BuilderContext> builderContext_;
    // Working lists of the queue passes; they keep their storage between calls.
    std::vector<Entity*> pendingWork_;
    std::vector<Entity*> destroyWork_;
    // Difficulty names already warned about as unknown.
    std::unordered_set<std::string> warnedDifficulties_;
};

} // namespace qrn
