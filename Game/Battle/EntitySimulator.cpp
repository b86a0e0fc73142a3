/*
 * Makes the battle's entities from named definitions and carries them through registration to
 * deletion. A spawn method builds the entity, gives it a position, an id and an owner map, then
 * either registers it at once or puts it in the World's add queue. Destruction works the same way:
 * a request marks the entity and queues it, and the memory is freed when the destroy queue is
 * drained. ProcessPendingEntities and ProcessDestroyQueue drain the two queues, so a queued entity
 * has an id but is not in the registry until then. The World holds the registry, both queues and
 * the id counter.
 */
#include "Game/Battle/EntitySimulator.h"

#include <algorithm>
#include <box2d/box2d.h>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/PhysicalObjectDefinition.h"
#include "Game/Definitions/Mission/WorldTextDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/Actor.h"
#include "Game/World/Door.h"
#include "Game/World/Effect.h"
#include "Game/World/Ladder.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/Projectile.h"
#include "Game/World/ShapeObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "Game/World/WorldText.h"

namespace qrn {

namespace {

// The shared definition of a name that must exist: an absent one throws naming the table and the name.
template <class T>
std::shared_ptr<const T> RequireShared(const std::string& name)
{
    std::shared_ptr<const T> shared = TableOf<T>().GetShared(name);
    if (!shared)
        TableOf<T>().Get(name);
    return shared;
}

// Values of destroyState, where 0 means that no destruction was asked for; DestroyEntity tests for
// that 0 to act once per entity.
constexpr std::int32_t kDestroyRequested = 1;
constexpr std::int32_t kDestroyImmediate = 2;
// Value of registerState for an entity that came through the add queue; one registered directly by
// a spawn method does not get it.
constexpr std::int32_t kRegisteredFromQueue = 2;

// Runs handle on every entity of the queue, pass after pass, until a pass leaves it empty. The
// working list trades storage with the queue, so neither allocates once both have grown.
template <class Handle>
void DrainQueue(std::vector<Entity*>& queue, std::vector<Entity*>& work, Handle&& handle)
{
    while (!queue.empty()) {
        work.clear();
        // After the swap the queue is empty, so what a handler adds lands there for the next pass
        // and does not disturb the vector being walked. A handler must not drain the same queue
        // again: the nested call would clear this working list in the middle of the loop.
        work.swap(queue);
        for (Entity* entity : work)
            handle(*entity);
    }
    work.clear();
}

} // namespace

EntitySimulator::EntitySimulator(Simulator& simulator, World& world)
    : simulator_(&simulator), world_(&world), builderContext_(std::make_unique<BuilderContext>())
{
    builderContext_->world = &world;
    // The one preview projectile starts without a definition; PreparePreviewProjectile gives it
    // one through Reset.
    world.previewProjectile = std::make_unique<Projectile>();
}

EntitySimulator::~EntitySimulator()
{
    // Runs the full destruction path, so the World and the simulator's physics, combat, tile map
    // and rigid character members must still exist here.
    DestroyAllEntities();
    world_->previewProjectile.reset();
}

// ---- The object factory ----

std::shared_ptr<const GameObjectDefinition>
EntitySimulator::ResolveDifficulty(const std::shared_ptr<const GameObjectDefinition>& shared)
{
    // Without a list of hit points the shared definition itself is used, and the difficulty is not
    // looked up.
    if (shared->HitPointsList.empty())
        return shared;
    const GameSession* session = world_->gameSession;
    // Outside a campaign the difficulty has no name.
    const std::string difficulty =
        session != nullptr && session->persistent != nullptr ? session->persistent->Summary.DifficultyName : "";
    const std::ptrdiff_t index = TableOf<DifficultyDefinition>().FindIndex(difficulty);
    if (index < 0) {
        // The insert succeeds once per difficulty name, so the warning names the first object that
        // met it and later objects stay silent.
        if (warnedDifficulties_.insert(difficulty).second) {
            LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
                    "Game object '" + shared->Name.str() + "': unknown difficulty '" + difficulty +
                        "', its shared hit points used");
        }
        return shared;
    }
    // The hit points go into a copy, because the table's definition is shared by other objects and
    // must keep its own value.
    auto variant = std::make_shared<GameObjectDefinition>(*shared);
    const std::size_t last = shared->HitPointsList.size() - 1;
    // A difficulty beyond the end of the list takes the last entry: with hit points 10, 20, 30 the
    // index 1 gives 20 and the index 4 gives 30. The list is not empty here, so last cannot wrap
    // around.
    variant->HitPoints = shared->HitPointsList[std::min(static_cast<std::size_t>(index), last)];
    return variant;
}

std::unique_ptr<GameObject> EntitySimulator::MakeGameObject(const std::shared_ptr<const GameObjectDefinition>& shared)
{
    // Loading a save also makes its objects here, so they take the hit points of the current
    // difficulty in the same way as spawned ones.
    std::shared_ptr<const GameObjectDefinition> definition = ResolveDifficulty(shared);
    switch (definition->SpecialType) {
    case SmartObjectType::Door:
        return std::make_unique<Door>(std::move(definition));
    case SmartObjectType::Loot:
        return std::make_unique<Loot>(std::move(definition));
    default:
        return std::make_unique<GameObject>(0, std::move(definition));
    }
}

// ---- Spawning ----

void EntitySimulator::AssignIdAndOwner(Entity& entity)
{
    // The position must be set before this call, as the owner map is looked up from where the
    // entity is. The id is taken even if the entity is never registered, as with the preview
    // projectile.
    entity.id = world_->TakeEntityId();
    entity.ownerMapId = world_->GetTileMapIdAt(entity);
}

void EntitySimulator::Introduce(Entity& entity, const fpVector2& position, bool queue)
{
    entity.SetPosition(position);
    AssignIdAndOwner(entity);
    // From here the World's queue or registry holds the raw pointer, and UnregisterAndDelete frees
    // it later. A caller may still set fields on a queued entity before it is announced, but not
    // on one registered here.
    if (queue)
        world_->pendingAddQueue.push_back(&entity);
    else
        RegisterEntity(entity);
}

GameObject* EntitySimulator::SpawnGameObject(const fpVector2& position, const std::string& name, bool queue)
{
    GameObject* object = MakeGameObject(RequireShared<GameObjectDefinition>(name)).release();
    Introduce(*object, position, queue);
    return object;
}

GameObject* EntitySimulator::SpawnGameObjectFromPatch(const std::string& name, const SourceKey& sourceKey,
                                                      std::int32_t spawnValue, const fpVector2& position)
{
    // Always queued, so the source key and spawn value set below are in place before the
    // registration listeners see the object.
    GameObject* object = SpawnGameObject(position, name, true);
    object->sourceKey[0] = sourceKey[0];
    object->sourceKey[1] = sourceKey[1];
    object->spawnValue = spawnValue;
    return object;
}

Actor* EntitySimulator::SpawnActor(const SourceKey& sourceKey, std::int32_t spawnValue, const fpVector2& position,
                                   const std::string& name, bool queue)
{
    // Held by a unique_ptr until the end, so the actor is freed if a step before the hand-over
    // throws.
    auto actor = std::make_unique<Actor>(RequireShared<ActorDefinition>(name));
    actor->sourceKey[0] = sourceKey[0];
    actor->sourceKey[1] = sourceKey[1];
    actor->spawnValue = spawnValue;
    // Every unit made in the battle takes part in it; without the flag nobody counts it as a target.
    actor->isCombatant = true;
    // The hat is chosen before UpdateEquipmentVisuals runs, and the actor is placed before its
    // owner map is looked up; keep both orders.
    GiveRareHat(*actor);
    simulator_->GetLocomotion().PlaceActor(*actor, position);
    AssignIdAndOwner(*actor);
    actor->UpdateEquipmentVisuals();
    Actor* made = actor.release();
    if (queue)
        world_->pendingAddQueue.push_back(made);
    else
        RegisterEntity(*made);
    return made;
}

void EntitySimulator::GiveRareHat(Actor& actor) const
{
    const RareHatDefinition* group = TableOf<RareHatDefinition>().Find(actor.GetActorDefinition().RareHatGroup.str());
    Random* random = GetGlobalRandom();
    if (!group || group->Hats.empty() || !random)
        return;
    // The roll must be strictly below the probability: at 0.25 a roll of 0.2 goes on and a roll of
    // 0.25 gives no hat. This draw happens for any group with hats, even if none of them turns out
    // to be known, so changing the order of draws changes what a seeded run produces.
    if (!(group->Probability > random->NextFloat()))
        return;
    // Names without a hat definition are dropped before the pick, so the remaining hats share the
    // chance evenly and an unknown name cannot be worn.
    std::vector<mapped_const_string_ref> known;
    for (const mapped_const_string_ref& hat : group->Hats) {
        if (HatDefinition::Find(hat.str()))
            known.push_back(hat);
    }
    if (known.empty())
        return;
    // Scales a 32-bit draw to an index from 0 to size - 1 without a modulo. With 3 hats, a draw of
    // 0x80000000 gives 1 and the largest draw, 0xFFFFFFFF, gives 2. The product needs 64 bits,
    // hence the cast before multiplying.
    const std::uint64_t pick = (static_cast<std::uint64_t>(random->NextUInt()) * known.size()) >> 32;
    actor.hat = known[static_cast<std::size_t>(pick)];
}

Actor* EntitySimulator::SpawnActorAt(const fpVector2& position, const std::string& name, bool queue)
{
    return SpawnActor({0, 0}, 0, position, name, queue);
}

Projectile* EntitySimulator::SpawnProjectile(const fpVector2& position, const std::string& name,
                                             const fpVector2& direction)
{
    Projectile* projectile = new Projectile(RequireShared<ProjectileDefinition>(name));
    projectile->SetDirection(direction);
    Introduce(*projectile, position, true);
    return projectile;
}

Projectile* EntitySimulator::PreparePreviewProjectile(const fpVector2& position, const std::string& name,
                                                      const fpVector2& direction)
{
    // The same object is reused, so a new call overwrites what an earlier caller got. It is
    // neither queued nor registered, and the World keeps ownership: callers must not delete it.
    Projectile& preview = *world_->previewProjectile;
    preview.Reset(RequireShared<ProjectileDefinition>(name));
    preview.SetPosition(position);
    preview.SetDirection(direction);
    AssignIdAndOwner(preview);
    return &preview;
}

WorldText* EntitySimulator::SpawnWorldText(const fpVector2& position, const std::string& name)
{
    std::shared_ptr<const WorldTextDefinition> definition =
        name.empty() ? nullptr : TableOf<WorldTextDefinition>().GetShared(name);
    // An empty or unknown name yields null instead of throwing, unlike actors, game objects and
    // projectiles; callers have to check.
    if (!definition)
        return nullptr;
    // The offset is read before the definition is moved into the text, which leaves the local
    // pointer null.
    const fpVector2 at = position + definition->Offset;
    WorldText* text = new WorldText(std::move(definition));
    Introduce(*text, at, true);
    return text;
}

Effect* EntitySimulator::SpawnEffect(const fpVector2& position, float rotation, const std::string& name, float depth,
                                     bool queue)
{
    std::shared_ptr<const EffectDefinition> definition = TableOf<EffectDefinition>().GetShared(name);
    // An unknown effect is not an error: nothing is made, no id is used and the caller gets null.
    if (!definition)
        return nullptr;
    Effect* effect = new Effect(std::move(definition));
    effect->rotation = rotation;
    effect->depth = depth;
    Introduce(*effect, position, queue);
    return effect;
}

PhysicalObject* EntitySimulator::SpawnPhysicalObject(const SourceKey& sourceKey, const fpVector2& position,
                                                     const std::string& name)
{
    std::shared_ptr<const PhysicalObjectDefinition> definition = TableOf<PhysicalObjectDefinition>().GetShared(name);
    if (!definition)
        return nullptr;
    PhysicalObject* object = new PhysicalObject(std::move(definition));
    object->sourceKey[0] = sourceKey[0];
    object->sourceKey[1] = sourceKey[1];
    Introduce(*object, position, true);
    return object;
}

ShapeObject* EntitySimulator::SpawnRectangleShape(const SourceKey& sourceKey, const fpVector2& position,
                                                  const fpVector2& size)
{
    ShapeObject* shape = new ShapeObject(ShapeObject::kRectangle);
    shape->size = size;
    shape->sourceKey[0] = sourceKey[0];
    shape->sourceKey[1] = sourceKey[1];
    Introduce(*shape, position, true);
    return shape;
}

ShapeObject* EntitySimulator::SpawnPointShape(const SourceKey& sourceKey, const fpVector2& position)
{
    ShapeObject* shape = new ShapeObject(ShapeObject::kPoint);
    shape->size = {1.0f, 1.0f};
    shape->sourceKey[0] = sourceKey[0];
    shape->sourceKey[1] = sourceKey[1];
    Introduce(*shape, position, true);
    return shape;
}

Ladder* EntitySimulator::SpawnLadder(const fpVector2& position, std::int32_t length)
{
    Ladder* ladder = new Ladder();
    // Set before Introduce, because the ladder is registered and announced inside that call.
    ladder->length = length;
    Introduce(*ladder, position, false);
    return ladder;
}

GameObject* EntitySimulator::SettlePhysicalObject(PhysicalObject& object)
{
    const std::string& name = object.GetDefinition().ReplacementWhenStill;
    GameObject* made = nullptr;
    // Without a known replacement the object simply disappears and null is returned.
    if (TableOf<GameObjectDefinition>().Contains(name)) {
        made = SpawnGameObject(object.GetPosition(), name, true);
        VisualInfo& look = made->GetVisualOverride();
        look.RigidCharacter = object.rigidCharacter;
        look.Scale = object.scale;
        // The body's angle is the current one while a body exists; the stored angle serves only an
        // object without a body.
        look.Rotation = object.body ? object.body->GetAngle() : object.angle;
        look.RenderPriority = object.renderPriority;
        if (made->GetDefinition().SpecialType == SmartObjectType::Loot)
            static_cast<Loot&>(*made).lootName = object.lootName.str();
        std::vector<std::int32_t>& settled = world_->settledObjectIds;
        const auto id = static_cast<std::int32_t>(made->id.value);
        // Keeps the ids sorted: 7 goes into 3, 9 as 3, 7, 9.
        settled.insert(std::upper_bound(settled.begin(), settled.end(), id), id);
        simulator_->GetTactics().RequestRefresh();
    }
    // Done last, after its look and loot name were copied. The object is only queued for deletion,
    // so the caller's reference holds until the destroy queue is drained.
    DestroyEntityImmediate(object);
    return made;
}

// ---- Life cycle ----

void EntitySimulator::RegisterEntity(Entity& entity)
{
    // The announcement comes last, so listeners find the entity in the registry with its character
    // and body steps already done.
    simulator_->GetRigidCharacters().AddCharacter(entity);
    simulator_->GetPhysics().CreateBody(entity);
    world_->registry.Register(entity);
    world_->onEntityRegistered.Raise(entity);
}

void EntitySimulator::DestroyEntity(Entity& entity, bool immediate)
{
    // A second request is ignored, even an immediate one after a plain one. The state is set
    // before the handlers below run, so a handler that asks again for the same entity cannot queue
    // it twice and have it deleted twice.
    if (entity.destroyState != 0)
        return;
    // Immediate does not mean deleted now: the entity is queued either way. The flag is passed on
    // to the combat handler, and a projectile skips the end of its flight.
    entity.destroyState = immediate ? kDestroyImmediate : kDestroyRequested;
    world_->destroyQueue.push_back(&entity);
    if (entity.type == EntityType::GameObject)
        simulator_->GetCombat().OnGameObjectDestroyed(static_cast<GameObject&>(entity), immediate);
    else if (entity.type == EntityType::Projectile && !immediate)
        simulator_->GetProjectiles().EndFlight(static_cast<Projectile&>(entity));
}

void EntitySimulator::DestroyEntityImmediate(Entity& entity)
{
    DestroyEntity(entity, true);
}

void EntitySimulator::DestroyEntityById(Entity::ID id)
{
    // Looks only in the registry, so the id of an entity still waiting in the add queue finds
    // nothing and is ignored.
    if (Entity* entity = world_->registry.Find(id))
        DestroyEntityImmediate(*entity);
}

void EntitySimulator::ProcessPendingEntities()
{
    DrainQueue(world_->pendingAddQueue, pendingWork_, [this](Entity& entity) {
        RegisterEntity(entity);
        // Set after RegisterEntity, so listeners to the registration event still see the earlier
        // state.
        entity.registerState = kRegisteredFromQueue;
    });
}

void EntitySimulator::ProcessDestroyQueue()
{
    // Destroying a map queues its entities during the pass, and they are deleted in the next pass
    // of the same call. The map is gone by then, so their clean-up may use its id but not the map
    // itself.
    DrainQueue(world_->destroyQueue, destroyWork_, [this](Entity& entity) { UnregisterAndDelete(entity); });
}

void EntitySimulator::UnregisterAndDelete(Entity& entity)
{
    World& world = *world_;
    // An entity still waiting to be registered leaves the queue and was never announced.
    std::vector<Entity*>& pending = world.pendingAddQueue;
    // The entry has to leave the add queue, or the next drain would register a deleted entity.
    const auto queued = std::find_if(pending.begin(), pending.end(), [&](Entity* e) { return e->id == entity.id; });
    if (queued != pending.end()) {
        pending.erase(queued);
    } else {
        world.onEntityUnregistered.Raise(entity);
        world.registry.Unregister(entity);
    }

    if (entity.IsActor()) {
        // The crew ids and crew names are kept in step, so both entries go together; the name is
        // read from the actor's definition while the actor still exists.
        const auto crew =
            std::find(world.crewIds.begin(), world.crewIds.end(), static_cast<std::int32_t>(entity.id.value));
        if (crew != world.crewIds.end()) {
            world.crewIds.erase(crew);
            world.crewNames.erase(static_cast<Actor&>(entity).GetActorDefinition().Name.str());
        }
    }

    // Clears the World's reference to a leading ship or actor, so later lookups do not search for
    // a deleted entity's id.
    if (entity.id == world.playerShipId)
        world.playerShipId = {};
    else if (entity.id == world.playerActorId)
        world.playerActorId = {};
    else if (entity.id == world.evacShipId)
        world.evacShipId = {};

    if (entity.type == EntityType::TileMap)
        RemoveTileMap(static_cast<TileMap&>(entity));

    if (entity.body) {
        // Destroying a Box2D body destroys its fixtures too, so both pointers are cleared. Box2D
        // does not allow this while its world is stepping, so the destroy queue must not be
        // drained from a contact callback.
        world.physics.world->DestroyBody(entity.body);
        entity.body = nullptr;
        entity.fixture = nullptr;
    }
    simulator_->GetRigidCharacters().RemoveCharacter(entity.id);
    delete &entity;
}

void EntitySimulator::RemoveTileMap(TileMap& map)
{
    // The map's entities go in the next pass of the destroy queue.
    std::vector<Entity*> owned;
    // The entities are collected first, because destruction handlers run for them below and must
    // not change the registry under this loop. Other maps and entities already being destroyed are
    // left out.
    for (const auto& [id, entity] : world_->registry.All()) {
        if (entity->type != EntityType::TileMap && entity->destroyState == 0 && entity->ownerMapId.IsValid() &&
            entity->ownerMapId == map.id)
            owned.push_back(entity);
    }
    for (Entity* entity : owned)
        DestroyEntityImmediate(*entity);
    // Must run while the map still exists, since units are matched against the address of its
    // graph.
    ReleaseGraphOf(map);
    simulator_->GetPhysics().RemoveMapChains(map);
    simulator_->GetTileMaps().RebuildGraph();
    if (world_->gameSession)
        world_->gameSession->tileMapRemoved = true;
}

void EntitySimulator::ReleaseGraphOf(const TileMap& map)
{
    // A unit the map does not own may still stand on its nodes (a boarder on a ship that leaves);
    // the nodes go with the map, so the unit is taken off the graph rather than left pointing there.
    const Graph* graph = &map.SearchGraph;
    const auto inMap = [graph](const GraphNode* node) { return node != nullptr && node->graph == graph; };
    // A link is checked at its source first: only a source outside the map may be read.
    const auto touchesMap = [&](const LinkHandle& handle) {
        if (inMap(handle.node))
            return true;
        // Catches a link that starts outside the map but leads into it, such as one from a dock
        // onto the leaving ship.
        const Link* link = handle.Get();
        return link != nullptr && inMap(link->to);
    };
    for (const auto& [id, entity] : world_->registry.All()) {
        if (!entity->IsActor())
            continue;
        Locomotion& locomotion = static_cast<Actor*>(entity)->locomotion;
        // Remembered before the path and the link are cleared, as both decisions below depend on
        // it.
        const bool onLink = touchesMap(locomotion.link);
        // One link touching the map drops the whole path, even if the links before it are still
        // good: a path of five with only the third on the map is cleared entirely.
        if (onLink || std::any_of(locomotion.path.links.begin(), locomotion.path.links.end(), touchesMap))
            locomotion.path.Clear();
        if (onLink)
            locomotion.ClearLink();
        if (inMap(locomotion.node))
            locomotion.node = nullptr;
        // Checked separately from the current node: a unit that has just stepped off the map may
        // still refer to it here alone.
        if (inMap(locomotion.previousNode))
            locomotion.previousNode = nullptr;
    }
}

void EntitySimulator::DestroyAllEntities()
{
    // Registers the waiting entities first, so the walk over the registry below reaches them as
    // well.
    ProcessPendingEntities();
    std::vector<Entity*> all;
    all.reserve(world_->registry.All().size());
    // Works on a copy, because the handlers called during destruction may alter the registry. An
    // entity already marked is skipped by DestroyEntity but still sits in the destroy queue and is
    // deleted with the rest.
    for (const auto& [id, entity] : world_->registry.All())
        all.push_back(entity);
    for (Entity* entity : all) {
        // Nothing new may come of the last destruction.
        if (entity->type == EntityType::GameObject) {
            auto& object = static_cast<GameObject&>(*entity);
            object.suppressDestructionSpawn = true;
            object.suppressDestructionFocus = true;
        }
        DestroyEntityImmediate(*entity);
    }
    ProcessDestroyQueue();
    // What destruction handlers queued anyway is never registered: it goes straight back.
    for (Entity* entity : world_->pendingAddQueue)
        delete entity;
    world_->pendingAddQueue.clear();
}

} // namespace qrn
