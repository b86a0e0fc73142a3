/*
 * Tests how the entity simulator brings new entities into the world, either by registering them at
 * once or by putting them in the pending queue. The fixture defines one small definition per kind
 * of entity, and the tests then spawn from those names and inspect the id counter, the pending
 * queue, the registry and the log of recorded calls. That log is shared state that TakeCalls hands
 * over, so it has to be drained at the right moments for the comparisons to hold. One test covers
 * successful spawns, one covers names that are empty or have no definition, and one covers the
 * pass that turns queued entities into registered ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Definitions/Items/PhysicalObjectDefinition.h"
#include "Game/Definitions/Mission/WorldTextDefinition.h"
#include "Game/World/Effect.h"
#include "Game/World/Ladder.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/ShapeObject.h"
#include "Game/World/WorldText.h"
#include "tests/Game/Battle/SimulatorTestSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn::test {
namespace {

using Calls = std::vector<std::string>;

// Adds to the base fixture the definitions that the spawns look up by name, a helper for an owning
// map and a check on the pending queue.
class EntitySimulatorTest : public SimulatorTest
{
protected:
    void SetUp() override
    {
        Define<GameObjectDefinition>("crate");
        // The special type is what makes a spawn from this definition produce a Door, and Loot for
        // the chest below; the crate leaves it unset and must produce neither.
        Define<GameObjectDefinition>("door").SpecialType = SmartObjectType::Door;
        Define<GameObjectDefinition>("chest").SpecialType = SmartObjectType::Loot;
        Define<ActorDefinition>("grunt");
        Define<ProjectileDefinition>("bolt");
        // The offset is added to the requested position: a spawn at (130, 70) ends up at (135,
        // 50), which the world text case expects.
        Define<WorldTextDefinition>("hint").Offset = {5.0f, -20.0f};
        Define<EffectDefinition>("spark");
        Define<PhysicalObjectDefinition>("barrel");
    }
    // Each definition type filled in SetUp has its table cleared here, so a type added there needs
    // its line here too.
    void TearDown() override
    {
        ClearTable<GameObjectDefinition>();
        ClearTable<ActorDefinition>();
        ClearTable<ProjectileDefinition>();
        ClearTable<WorldTextDefinition>();
        ClearTable<EffectDefinition>();
        ClearTable<PhysicalObjectDefinition>();
    }

    // A registered 4 x 4 map at the origin, inside the ship everywhere.
    TileMap& AddMap()
    {
        TileMap* map = MakeMap(4, 4, [](int, int) { return 1u; }).release();
        // The map draws from the same id counter as the spawned entities, so it uses up one id
        // before the first spawn of a test.
        map->id = world.TakeEntityId();
        Entities().RegisterEntity(*map);
        // Drops the calls recorded while the map was registered; otherwise they would show up in
        // the first comparison a test makes.
        TakeCalls();
        return *map;
    }

    // Looks for the entity's own address in the queue, so another entity with equal contents does
    // not count.
    bool IsPending(const Entity& entity) const
    {
        return std::find(world.pendingAddQueue.begin(), world.pendingAddQueue.end(), &entity) !=
               world.pendingAddQueue.end();
    }
};

TEST_F(EntitySimulatorTest, EachSpawnOperationPlacesTakesAnIdAndOwnerThenQueuesOrRegisters)
{
    // The map must exist before the spawns, because each case expects it as the owner of the new
    // entity.
    const TileMap& map = AddMap();
    const fpVector2 inside{130.0f, 70.0f};
    struct Case
    {
        const char* name;
        // Kept as a function so that the loop can read the id counter before the spawn runs.
        std::function<Entity*()> spawn;
        EntityType type;
        // Decides three expectations in the loop: presence in the pending queue, absence from the
        // registry and an empty call log.
        bool queued;
        fpVector2 position;
        // Checks of the made class and the fields the operation sets.
        std::function<void(Entity&)> check;
    };
    EntitySimulator& entities = Entities();
    const Case cases[] = {
        {"game object, registered", [&] { return entities.SpawnGameObject(inside, "crate", false); },
         EntityType::GameObject, false, inside,
         [](Entity& e) {
             EXPECT_EQ(dynamic_cast<Door*>(&e), nullptr);
             EXPECT_EQ(dynamic_cast<Loot*>(&e), nullptr);
         }},
        {"door, queued", [&] { return entities.SpawnGameObject(inside, "door", true); }, EntityType::GameObject, true,
         inside, [](Entity& e) { EXPECT_NE(dynamic_cast<Door*>(&e), nullptr); }},
        {"loot, queued", [&] { return entities.SpawnGameObject(inside, "chest", true); }, EntityType::GameObject, true,
         inside, [](Entity& e) { EXPECT_NE(dynamic_cast<Loot*>(&e), nullptr); }},
        {"from patch",
         [&] {
             return entities.SpawnGameObjectFromPatch("crate", {3, 9}, 5, inside);
         },
         EntityType::GameObject, true, inside,
         [](Entity& e) {
             EXPECT_EQ(e.sourceKey[0], 3);
             EXPECT_EQ(e.sourceKey[1], 9);
             EXPECT_EQ(static_cast<GameObject&>(e).spawnValue, 5);
         }},
        {"actor, registered",
         [&] {
             return entities.SpawnActor({2, 4}, 6, inside, "grunt", false);
         },
         EntityType::GameObject, false, inside,
         [](Entity& e) {
             // An assertion that stops this function, so the casts to Actor below are not reached
             // for another kind of entity.
             ASSERT_TRUE(e.IsActor());
             EXPECT_EQ(e.sourceKey[1], 4);
             EXPECT_EQ(static_cast<Actor&>(e).spawnValue, 6);
             // A unit made in the battle takes part in it, so others may target it.
             EXPECT_TRUE(static_cast<Actor&>(e).isCombatant);
         }},
        {"actor at, queued", [&] { return entities.SpawnActorAt(inside, "grunt", true); }, EntityType::GameObject, true,
         inside,
         [](Entity& e) {
             // This operation takes no source key, so the key is expected to stay at zero.
             EXPECT_EQ(e.sourceKey[0], 0);
             EXPECT_TRUE(static_cast<Actor&>(e).isCombatant);
         }},
        {"projectile",
         [&] {
             return entities.SpawnProjectile(inside, "bolt", {0.0f, 1.0f});
         },
         EntityType::Projectile, true, inside,
         [](Entity& e) { EXPECT_TRUE(static_cast<Projectile&>(e).HasDefinition()); }},
        {"world text at its offset",
         [&] { return entities.SpawnWorldText(inside, "hint"); },
         EntityType::WorldText,
         true,
         {135.0f, 50.0f},
         [](Entity&) {}},
        {"effect, registered", [&] { return entities.SpawnEffect(inside, 0.5f, "spark", 2.0f, false); },
         EntityType::Effect, false, inside,
         [](Entity& e) {
             EXPECT_EQ(static_cast<Effect&>(e).rotation, 0.5f);
             EXPECT_EQ(static_cast<Effect&>(e).depth, 2.0f);
         }},
        {"physical object",
         [&] {
             return entities.SpawnPhysicalObject({1, 2}, inside, "barrel");
         },
         EntityType::PhysicalObject, true, inside, [](Entity& e) { EXPECT_EQ(e.sourceKey[1], 2); }},
        {"rectangle",
         [&] {
             return entities.SpawnRectangleShape({1, 3}, inside, {240.0f, 120.0f});
         },
         EntityType::ShapeObject, true, inside,
         [](Entity& e) {
             EXPECT_EQ(static_cast<ShapeObject&>(e).shapeKind, ShapeObject::kRectangle);
             // The extra parentheses keep the commas inside the braces from splitting the macro's
             // arguments.
             EXPECT_EQ(static_cast<ShapeObject&>(e).size, (fpVector2{240.0f, 120.0f}));
         }},
        {"point",
         [&] {
             return entities.SpawnPointShape({1, 4}, inside);
         },
         EntityType::ShapeObject, true, inside,
         [](Entity& e) {
             EXPECT_EQ(static_cast<ShapeObject&>(e).shapeKind, ShapeObject::kPoint);
             // A point is given no size by the caller and is expected to carry 1 x 1.
             EXPECT_EQ(static_cast<ShapeObject&>(e).size, (fpVector2{1.0f, 1.0f}));
         }},
        {"ladder, registered", [&] { return entities.SpawnLadder(inside, 3); }, EntityType::Ladder, false, inside,
         [](Entity& e) { EXPECT_EQ(static_cast<Ladder&>(e).length, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter holds the last id taken, not the next free one: with the map on id 1 it
        // reads 1 here, and the first case gets id 2.
        const std::uint32_t idBefore = world.nextEntityId;
        Entity* entity = c.spawn();
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->type, c.type);
        EXPECT_EQ(entity->id.value, idBefore + 1);
        EXPECT_EQ(entity->ownerMapId, map.id);
        EXPECT_EQ(entity->position, c.position);
        EXPECT_EQ(entity->previousPosition, c.position);
        EXPECT_EQ(IsPending(*entity), c.queued);
        // A queued entity already has its id, but looking that id up must not find it until it is
        // registered.
        EXPECT_EQ(world.registry.Find(entity->id) == entity, !c.queued);
        c.check(*entity);
        // A registered entity got its character and body, then its event, in that order.
        const std::string id = std::to_string(entity->id.value);
        const Calls registration = {"AddCharacter " + id, "CreateBody " + id, "Registered " + id};
        Calls calls = TakeCalls();
        // Removed so that one expected list fits all cases, whether or not a spawn records this
        // call.
        std::erase(calls, "PlaceActor");
        EXPECT_EQ(calls, c.queued ? Calls{} : registration);
    }
    // Outside every map the owner is none.
    EXPECT_FALSE(Entities().SpawnGameObject({-500.0f, 0.0f}, "crate", true)->ownerMapId.IsValid());
}

// No map is added here, so the id counter starts at 0 and has to stay there after each failed
// spawn.
TEST_F(EntitySimulatorTest, SpawnsOfUnknownOrEmptyNamesGiveNullWithoutTakingAnId)
{
    const struct
    {
        const char* name;
        std::function<Entity*()> spawn;
    } cases[] = {
        {"world text, empty name", [&] { return Entities().SpawnWorldText({}, ""); }},
        {"world text, unknown", [&] { return Entities().SpawnWorldText({}, "nope"); }},
        {"effect, unknown", [&] { return Entities().SpawnEffect({}, 0.0f, "nope", 0.0f, false); }},
        {"physical object, unknown",
         [&] {
             return Entities().SpawnPhysicalObject({0, 0}, {}, "nope");
         }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.spawn(), nullptr) << c.name;
        // For the effect, which asks for direct registration, this is the telling check, since it
        // would not enter the queue anyway.
        EXPECT_EQ(world.nextEntityId, 0u) << c.name;
        EXPECT_TRUE(world.pendingAddQueue.empty()) << c.name;
    }
    // Game objects, actors and projectiles must name a definition.
    EXPECT_THROW(Entities().SpawnGameObject({}, "nope", true), AssertReleaseError);
    EXPECT_THROW(Entities().SpawnActorAt({}, "nope", true), AssertReleaseError);
    EXPECT_THROW(Entities().SpawnProjectile({}, "nope", {}), AssertReleaseError);
    // The throwing spawns must not leave a half-made entity behind in the queue.
    EXPECT_TRUE(world.pendingAddQueue.empty());
}

TEST_F(EntitySimulatorTest, ThePendingPassRegistersInQueueOrderAndRepeatsForWhatRegistrationQueues)
{
    GameObject* first = Entities().SpawnGameObject({}, "crate", true);
    GameObject* second = Entities().SpawnGameObject({}, "door", true);
    // Registering the first queues a third, which the same call registers in a second pass.
    GameObject* third = nullptr;
    EventConnection spawnOnce = world.onEntityRegistered.Connect([&](Entity& entity) {
        // Without this condition each registration would queue another chest, and the pending pass
        // would keep finding new work.
        if (&entity == first)
            third = Entities().SpawnGameObject({}, "chest", true);
    });
    Entities().ProcessPendingEntities();
    ASSERT_NE(third, nullptr);
    // The third is spawned during the event of entity 1 and takes id 3, yet entity 2 was queued
    // earlier and is registered before it.
    EXPECT_EQ(TakeCalls(), (Calls{"AddCharacter 1", "CreateBody 1", "Registered 1", "AddCharacter 2", "CreateBody 2",
                                  "Registered 2", "AddCharacter 3", "CreateBody 3", "Registered 3"}));
    EXPECT_TRUE(world.pendingAddQueue.empty());
    for (const GameObject* object : {first, second, third}) {
        // The pending pass leaves a game object in state 2, including the one queued while the
        // pass was running.
        EXPECT_EQ(object->registerState, 2);
        EXPECT_EQ(world.registry.GetGameObject(object->id), object);
    }
    // Registered directly, the state stays 0.
    EXPECT_EQ(Entities().SpawnGameObject({}, "crate", false)->registerState, 0);
}

} // namespace
} // namespace qrn::test
