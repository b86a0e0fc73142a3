/*
 * Checks a World without running a game: its state after construction, the physics gravity it
 * takes from a setting, how it hands out ids, and how its registry and turn order lead to
 * entities. The tests build a GameSession first and then a World on it, so the world is destroyed
 * before the session it points to. Entities belong to the tests; each gets an id from the world
 * and is then registered, and lookups, views and the active actor are all reached through that id.
 * The last test checks that destroying the world leaves such an entity alive.
 */
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/Door.h"
#include "Game/World/Ladder.h"
#include "Game/World/Projectile.h"
#include "Game/World/World.h"

namespace qrn {
namespace world_test {

using ID = IDType<Entity>;

// Makes a separate definition on each call, so two actors never share one.
std::shared_ptr<ActorDefinition> UnitDefinition()
{
    auto definition = std::make_shared<ActorDefinition>();
    definition->HitPoints = 3;
    return definition;
}

// Notes its own destruction, so a test sees who deleted it.
class WatchedDoor : public Door
{
public:
    explicit WatchedDoor(bool& destroyed_) : Door(std::make_shared<GameObjectDefinition>()), destroyed(destroyed_) {}
    ~WatchedDoor() override { destroyed = true; }
    // Refers to the caller's flag, which has to outlive the door because the destructor writes
    // through it.
    bool& destroyed;
};

TEST(WorldTest, ANewWorldStartsEmpty)
{
    GameSession session;
    World world(&session);
    EXPECT_EQ(world.gameSession, &session);
    EXPECT_EQ(world.playerFactionName, "cowbots");
    EXPECT_EQ(world.defaultFactionName, "");
    EXPECT_EQ(world.alarmTierIndex, -1);
    EXPECT_EQ(world.alarmCountdown, -1);
    EXPECT_EQ(world.encounterPhase, EncounterState::Free);
    EXPECT_FALSE(world.forcedMoveTile.has_value());
    EXPECT_EQ(world.camera.zoom, 1.0f);
    EXPECT_EQ(world.camera.scale, 1.0f);
    EXPECT_EQ(world.cameraState.shakeRemaining, 0.0f);
    EXPECT_EQ(world.pathFinder, nullptr);
    EXPECT_EQ(world.rigidCharacters, nullptr);
    EXPECT_EQ(world.previewProjectile, nullptr);
    EXPECT_EQ(world.registry.All().size(), 0u);
    EXPECT_EQ(world.GetActiveActor(), nullptr);
    EXPECT_FALSE(world.tipState.IsActive());
    EXPECT_EQ(world.rewardList.count, 0);
    EXPECT_TRUE(world.rewardList.entries.empty());
    EXPECT_TRUE(world.spawnCounts.perDefinition.empty());
    EXPECT_TRUE(world.spawnCounts.perParent.empty());
    EXPECT_TRUE(world.tilesets.empty());
}

TEST(WorldTest, ThePhysicsWorldTakesItsGravityFromTheSetting)
{
    // The setting is divided by 120 to give the physics gravity: 1200 becomes 10, 0 stays 0 and
    // -240 becomes -2, so neither zero nor a negative value is replaced or clamped.
    for (float setting : {1200.0f, 0.0f, -240.0f}) {
        // The handler is passed to neither the session nor the world, so the setting has to be
        // declared before the world is built. Each round makes its own handler, which lets the
        // same name be declared again.
        SettingsHandler settings;
        settings.Declare("Game.Gravity", "", Variant(setting), SettingPersistence::Temporary,
                         SettingVisibility::Internal);
        GameSession session;
        World world(&session);
        // Fatal on failure, since the checks below dereference the pointer.
        ASSERT_NE(world.physics.world, nullptr);
        EXPECT_FLOAT_EQ(world.physics.world->GetGravity().y, setting / 120.0f) << setting;
        EXPECT_EQ(world.physics.world->GetGravity().x, 0.0f);
        // The one static body.
        EXPECT_EQ(world.physics.world->GetBodyCount(), 1);
        EXPECT_EQ(world.physics.ground->GetType(), b2_staticBody);
    }
}

TEST(WorldTest, IdsCountUnsignedAndSkipZero)
{
    struct Case
    {
        // The last id handed out; the next call gives the one after it. From 0x7FFFFFFE the ids go
        // on past the signed maximum to 0x80000000, and from 0xFFFFFFFE they reach 0xFFFFFFFF,
        // wrap, skip 0 and go on with 1.
        std::uint32_t counter;
        std::vector<std::uint32_t> next;
    };
    const Case cases[] = {
        {0, {1, 2, 3}},
        {0x7FFFFFFEu, {0x7FFFFFFFu, 0x80000000u, 0x80000001u}},
        {0xFFFFFFFEu, {0xFFFFFFFFu, 1, 2}},
    };
    GameSession session;
    World world(&session);
    for (const Case& c : cases) {
        // Entity and action ids have counters of their own, so both are set and each is expected
        // to run through the same sequence.
        world.nextEntityId = c.counter;
        world.nextActionId = c.counter;
        for (std::uint32_t expected : c.next) {
            EXPECT_EQ(world.TakeEntityId(), ID(expected)) << c.counter;
            // The cast compares action ids as unsigned, so those from 0x80000000 up match the
            // expected values.
            EXPECT_EQ(static_cast<std::uint32_t>(world.TakeActionId()), expected) << c.counter;
        }
    }
}

TEST(WorldTest, TheRegistryKeepsEachEntityInItsMaps)
{
    GameSession session;
    World world(&session);
    Actor actor(UnitDefinition());
    Door door(std::make_shared<GameObjectDefinition>());
    Loot loot(std::make_shared<GameObjectDefinition>());
    Ladder ladder;
    for (Entity* entity : std::vector<Entity*>{&actor, &door, &loot, &ladder}) {
        // The id has to be set before Register, because the lookups below find the entity by it.
        entity->id = world.TakeEntityId();
        world.registry.Register(*entity);
    }
    EntityRegistry& registry = world.registry;
    EXPECT_EQ(registry.All().size(), 4u);
    // The actor, the door and the loot share the GameObject type; the ladder has a type of its
    // own.
    EXPECT_EQ(registry.View(EntityType::GameObject).size(), 3u);
    EXPECT_EQ(registry.View(EntityType::Ladder).size(), 1u);
    // A type with nothing registered gives an empty view rather than an error.
    EXPECT_EQ(registry.View(EntityType::Projectile).size(), 0u);
    EXPECT_EQ(registry.Actors().size(), 1u);
    EXPECT_EQ(registry.View(EntityType::GameObject).registry, &registry);

    struct Case
    {
        const char* name;
        Entity* entity;
        // Whether GetGameObject finds the entity; an actor is found by this lookup and by the
        // actor lookups as well.
        bool inTypeOne;
        bool isActor;
    };
    const Case cases[] = {
        {"actor", &actor, true, true},
        {"door", &door, true, false},
        {"loot", &loot, true, false},
        {"ladder", &ladder, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(registry.Find(c.entity->id), c.entity);
        EXPECT_EQ(registry.GetGameObject(c.entity->id) != nullptr, c.inTypeOne);
        EXPECT_EQ(registry.GetActor(c.entity->id) != nullptr, c.isActor);
        EXPECT_EQ(registry.FindActor(c.entity->id) != nullptr, c.isActor);
    }
    // The table above only tells null from non-null for the typed lookups; these two check that
    // the very same object comes back.
    EXPECT_EQ(registry.GetActor(actor.id), &actor);
    EXPECT_EQ(registry.GetGameObject(door.id), &door);
    // Collected into a set because the test does not depend on the order in which the view is
    // walked.
    std::set<Entity*> viewed;
    for (const auto& [id, entity] : registry.View(EntityType::GameObject))
        viewed.insert(entity);
    EXPECT_EQ(viewed, (std::set<Entity*>{&actor, &door, &loot}));

    // Unregistering takes an entity out of every map it was in.
    registry.Unregister(actor);
    registry.Unregister(ladder);
    EXPECT_EQ(registry.Find(actor.id), nullptr);
    EXPECT_EQ(registry.GetGameObject(actor.id), nullptr);
    EXPECT_EQ(registry.GetActor(actor.id), nullptr);
    EXPECT_TRUE(registry.Actors().empty());
    EXPECT_TRUE(registry.View(EntityType::Ladder).empty());
    // The door and the loot remain.
    EXPECT_EQ(registry.All().size(), 2u);
    // An id never registered, and id 0.
    EXPECT_EQ(registry.Find(ID(999)), nullptr);
    EXPECT_EQ(registry.GetGameObject(ID()), nullptr);
}

TEST(WorldTest, TheActiveActorIsTheLiveActorAtTheTurnIndex)
{
    GameSession session;
    World world(&session);
    Actor first(UnitDefinition());
    Actor second(UnitDefinition());
    Door door(std::make_shared<GameObjectDefinition>());
    for (Entity* entity : std::vector<Entity*>{&first, &second, &door}) {
        entity->id = world.TakeEntityId();
        world.registry.Register(*entity);
    }
    // The turn order holds ids, not pointers: two actors, a door that is registered but is no
    // actor, and 77, which no entity here was given.
    world.turnOrder = {static_cast<std::int32_t>(first.id.value), static_cast<std::int32_t>(second.id.value),
                       static_cast<std::int32_t>(door.id.value), 77};
    struct Case
    {
        std::int32_t turnIndex;
        Actor* expected;
    };
    // Indices 0 and 1 give the actors. The door at 2 and the unknown id at 3 give null, as do 4,
    // one past the end, and -1, so a bad index yields no actor instead of a read outside the list.
    for (const Case& c :
         {Case{0, &first}, Case{1, &second}, Case{2, nullptr}, Case{3, nullptr}, Case{4, nullptr}, Case{-1, nullptr}}) {
        world.turnIndex = c.turnIndex;
        EXPECT_EQ(world.GetActiveActor(), c.expected) << c.turnIndex;
    }
    world.turnIndex = 1;
    // The actor is still registered and its turn index still valid; the nonzero destroyState alone
    // keeps it from being the active actor.
    second.destroyState = 1;
    EXPECT_EQ(world.GetActiveActor(), nullptr);
}

TEST(WorldTest, TheDestructorDeletesNoEntityButItsOwnRecords)
{
    // Declared before the door, so the flag still exists whenever the door's destructor sets it.
    bool doorDestroyed = false;
    auto door = std::make_unique<WatchedDoor>(doorDestroyed);
    {
        GameSession session;
        World world(&session);
        door->id = world.TakeEntityId();
        world.registry.Register(*door);
        // The registry and both queues hold plain pointers to a door that the unique_ptr outside
        // this scope owns; if the world deleted it through any of them, the flag would be set.
        world.pendingAddQueue.push_back(door.get());
        world.destroyQueue.push_back(door.get());
        // Unlike the door, this projectile is handed to the world through a unique_ptr and goes
        // with it.
        world.previewProjectile = std::make_unique<Projectile>();
    }
    EXPECT_FALSE(doorDestroyed);
    // Deleting the door here shows that the flag does work, which gives the false result above its
    // meaning.
    door.reset();
    EXPECT_TRUE(doorDestroyed);
}

} // namespace world_test
} // namespace qrn
