// The entity block of a save game: every entity that outlives a save, by type and definition, and
// after loading the rebuilding of what the level population made around them.
#include <algorithm>
#include <memory>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/ShopPedestal.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Items/PhysicalObjectDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/World/Actor.h"
#include "Game/World/Effect.h"
#include "Game/World/Ladder.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/ShapeObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

constexpr std::uint32_t kEntityBlockVersion = 0;
// The object kind byte of type tag 1.
constexpr std::uint8_t kObjectKind = 0;
constexpr std::uint8_t kActorKind = 1;
// The smallest saved entity: a type tag and the Entity block's version.
constexpr std::uint32_t kMinEntityBytes = 2;
constexpr const char* kShieldedModifier = "shielded";

} // namespace

// Projectiles and world texts never outlive a save; effects only when the population placed them.
bool EntitySimulator::IsSaved(const Entity& entity)
{
    if (entity.destroyState != 0)
        return false;
    switch (entity.type) {
    case EntityType::Projectile:
    case EntityType::WorldText:
        return false;
    case EntityType::Effect:
        return static_cast<const Effect&>(entity).persistent;
    default:
        return true;
    }
}

namespace {

// Tile maps first, so that loading makes them before what stands on them; then by id.
std::vector<const Entity*> SavedInOrder(const World& world)
{
    std::vector<const Entity*> saved;
    for (const auto& [id, entity] : world.registry.All()) {
        if (EntitySimulator::IsSaved(*entity))
            saved.push_back(entity);
    }
    std::stable_sort(saved.begin(), saved.end(), [](const Entity* a, const Entity* b) {
        const bool aMap = a->type == EntityType::TileMap;
        const bool bMap = b->type == EntityType::TileMap;
        return aMap != bMap ? aMap : a->id.value < b->id.value;
    });
    return saved;
}

template <class Definition>
std::shared_ptr<const Definition> ReadDefinition(InputArchive& archive, const char* error)
{
    std::shared_ptr<const Definition> definition = TableOf<Definition>().GetShared(archive.ReadString());
    archive.Check(definition != nullptr, error);
    return definition;
}

// Whether the actor loses a saved "shielded" modifier: its definition shields it with another one.
bool DropsSavedShield(const Actor& actor)
{
    const mapped_const_string_ref shield = actor.GetActorDefinition().ShieldModifier;
    return !shield.empty() && shield.str() != kShieldedModifier && actor.modifiers.count(kShieldedModifier) != 0;
}

// The weapon in hand must have a definition for the actor's equipment to be shown.
bool HasKnownWeapon(const Actor& actor)
{
    const mapped_const_string_ref inHand = actor.weaponOverride.empty() ? actor.weapon : actor.weaponOverride;
    return inHand.empty() || WeaponDefinition::Find(inHand.c_str()) != nullptr;
}

} // namespace

void EntitySimulator::SaveEntities(OutputArchive& archive) const
{
    const std::vector<const Entity*> saved = SavedInOrder(*world_);
    archive.WriteVarUInt(kEntityBlockVersion);
    archive.WriteRaw4(world_->nextEntityId);
    archive.WriteVarUInt(static_cast<std::uint32_t>(saved.size()));
    for (const Entity* entity : saved) {
        archive.WriteByte(static_cast<std::uint8_t>(ToNumber(entity->type)));
        if (entity->type == EntityType::GameObject) {
            const auto& object = static_cast<const GameObject&>(*entity);
            archive.WriteByte(object.IsActor() ? kActorKind : kObjectKind);
            archive.WriteCString(object.GetDefinition().Name.c_str());
        } else if (entity->type == EntityType::PhysicalObject) {
            archive.WriteCString(static_cast<const PhysicalObject&>(*entity).GetDefinition().Name.c_str());
        } else if (entity->type == EntityType::Effect) {
            archive.WriteCString(static_cast<const Effect&>(*entity).GetDefinition().Name.c_str());
        }
        entity->Write(archive);
    }
}

void EntitySimulator::LoadEntities(InputArchive& archive)
{
    World& world = *world_;
    std::uint32_t version = kEntityBlockVersion;
    archive.ReadVersion(version);
    archive.ReadRaw4(world.nextEntityId);
    const std::uint32_t count = archive.ReadVarUInt();
    archive.CheckCount(count, kMinEntityBytes);

    // What was loaded, in load order: the maps come first, as they were saved.
    std::vector<TileMap*> maps;
    std::vector<GameObject*> objects;
    std::vector<GameObject*> shops;
    std::vector<Actor*> actors;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Owned here until it is registered or queued, so an entity whose block fails is freed.
        std::unique_ptr<Entity> entity;
        EntityType type;
        archive.ReadEnumByte(type);
        switch (type) {
        case EntityType::TileMap:
            entity = std::make_unique<TileMap>();
            break;
        case EntityType::GameObject: {
            const std::uint8_t kind = archive.ReadByte();
            archive.Check(kind == kObjectKind || kind == kActorKind, "Invalid game object type");
            if (kind == kActorKind) {
                entity = std::make_unique<Actor>(ReadDefinition<ActorDefinition>(archive, "Invalid actor definition"));
                break;
            }
            entity = MakeGameObject(ReadDefinition<GameObjectDefinition>(archive, "Invalid game object definition"));
            break;
        }
        case EntityType::PhysicalObject:
            entity = std::make_unique<PhysicalObject>(
                ReadDefinition<PhysicalObjectDefinition>(archive, "Invalid physical object definition"));
            break;
        case EntityType::Ladder:
            entity = std::make_unique<Ladder>();
            break;
        case EntityType::ShapeObject:
            // Its block restores the stored kind and size.
            entity = std::make_unique<ShapeObject>(ShapeObject::kPoint);
            break;
        case EntityType::Effect:
            entity = std::make_unique<Effect>(ReadDefinition<EffectDefinition>(archive, "Invalid effect definition"));
            break;
        default:
            InputArchive::Fail("Invalid entity type");
        }
        entity->registerState = 1;
        entity->Read(archive);
        // The saved counter handed out every id, and 0 is none.
        archive.Check(entity->id.value != 0 && entity->id.value <= world.nextEntityId, "Invalid entity id");
        // Two entities of one id would share a registry slot.
        const std::vector<Entity*>& pending = world.pendingAddQueue;
        archive.Check(world.registry.Find(entity->id) == nullptr &&
                          std::none_of(pending.begin(), pending.end(),
                                       [&](const Entity* queued) { return queued->id == entity->id; }),
                      "Duplicate key in map");

        if (entity->IsActor())
            archive.Check(HasKnownWeapon(static_cast<const Actor&>(*entity)), "Invalid weapon definition");

        Entity& loaded = *entity.release();
        if (loaded.IsActor()) {
            world.pendingAddQueue.push_back(&loaded);
            actors.push_back(static_cast<Actor*>(&loaded));
            continue;
        }
        RegisterEntity(loaded);
        if (loaded.type == EntityType::TileMap)
            maps.push_back(static_cast<TileMap*>(&loaded));
        if (loaded.type != EntityType::GameObject)
            continue;
        auto& object = static_cast<GameObject&>(loaded);
        objects.push_back(&object);
        if (object.GetDefinition().SpecialType == SmartObjectType::Shop)
            shops.push_back(&object);
    }

    Entity* playerShip = world.registry.Find(world.playerShipId);
    if (playerShip != nullptr && playerShip->type != EntityType::TileMap)
        playerShip = nullptr;
    for (TileMap* map : maps) {
        simulator_->GetTileMaps().UpdateFlightData(*map);
        if (playerShip != nullptr)
            simulator_->GetPhysics().CreateMapChains(*map, static_cast<TileMap&>(*playerShip));
    }
    simulator_->GetTileMaps().RebuildGraph();
    for (GameObject* object : objects)
        simulator_->GetTileMaps().UpdateObjectLinks(*object);
    for (GameObject* shop : shops)
        ShopPedestal::UpdateVisual(*simulator_, world, *shop);
    for (Actor* actor : actors) {
        // The body's position when the body drives the actor, else the stored one.
        simulator_->GetLocomotion().PlaceActor(*actor, actor->GetPosition());
        actor->UpdateEquipmentVisuals();
        if (DropsSavedShield(*actor))
            simulator_->GetModifiers().RemoveModifier(*actor, kShieldedModifier);
    }
    // The actors go live last, once the maps, the objects and their graph links exist.
    ProcessPendingEntities();
    simulator_->GetScripts().InitPendingScripts();
    for (TileMap* map : maps)
        world.onTileMapReady.Raise(*map);
}

} // namespace qrn
