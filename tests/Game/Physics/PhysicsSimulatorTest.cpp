/*
 * Drives PhysicsSimulator against a real World and Box2D world and checks its fixed-step timing,
 * interpolation, fading and replacement of objects, active entity list and tile and rectangle
 * queries. The fixture registers entities, lets the simulator create their bodies and advances
 * frames with a running clock. Hooks record the ids the simulator wants replaced or destroyed, so
 * tests can compare them with the entities they added. The physics world must exist before the
 * simulator is constructed, since the simulator attaches itself as its contact listener.
 */
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Game/Definitions/Battle/GameObjectTypes.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/GameObject.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/ShapeObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"
#include "Game/World/Tileset.h"
#include "Game/World/World.h"

namespace qrn {
namespace physics_simulator_test {

// About 0.03343 s, as the remainders in the first test show: 0.1 - 2 * 0.03343 leaves 0.03314.
constexpr float kStep = PhysicsSimulator::kFixedStep;

// A map at the origin whose cells cellAt gives; tile 1 is a plain tile.
std::unique_ptr<TileMap> MakeMap(std::int32_t width, std::int32_t height,
                                 const std::function<std::uint32_t(int, int)>& cellAt)
{
    auto map = std::make_unique<TileMap>();
    auto tileset = std::make_shared<Tileset>();
    // Cells refer to tiles by index, so two entries make index 1 valid.
    tileset->Tiles.resize(2);
    auto layer = std::make_shared<TileMapLayer>();
    layer->SetCells(tileset, width, height);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column)
            layer->CellAt(column, row) = cellAt(column, row);
    }
    map->Layers.push_back(layer);
    map->ForegroundIndex = 0;
    map->BuildGraph();
    return map;
}

// A World without gravity over its own session, a simulator on its physics world, and the life-cycle
// calls the simulator made.
class PhysicsSimulatorTest : public ::testing::Test
{
protected:
    PhysicsSimulatorTest() : world(&session)
    {
        // Must come before the simulator is made, which registers itself with this physics world.
        world.physics.Create();
        PhysicsLifeCycle hooks;
        hooks.replaceWhenStill = [this](PhysicalObject& object) { replaced.push_back(object.id.value); };
        // The entity is recorded and unregistered but not freed: it stays in owned, so references
        // held by a test remain usable after the simulator has destroyed the object.
        hooks.destroyEntityImmediate = [this](Entity& entity) {
            destroyed.push_back(entity.id.value);
            world.registry.Unregister(entity);
        };
        // Reports one chosen actor on one chosen tile, whatever the actor's real position is. With
        // the defaults it finds nobody.
        hooks.actorAtTile = [this](const iVector2& tile) -> Actor* {
            return tile == actorTile ? actorOnTile : nullptr;
        };
        simulator = std::make_unique<PhysicsSimulator>(world, hooks);
    }

    // Gives the entity its id and position before it is registered and gets a body. Without a body
    // it can still be found through the registry, which is enough for maps whose cells alone are
    // read. The returned reference survives later additions, because growing owned moves the
    // pointers and not the entities.
    template <class T>
    T& Add(std::unique_ptr<T> entity, const fpVector2& position, bool withBody = true)
    {
        entity->id = world.TakeEntityId();
        entity->SetPosition(position);
        world.registry.Register(*entity);
        if (withBody)
            simulator->CreateBody(*entity);
        T& added = *entity;
        owned.push_back(std::move(entity));
        return added;
    }

    // Makes a box of 40 x 40 units centred on the position. A replacement name makes the object
    // settle, so it waits to be replaced instead of fading.
    PhysicalObject& AddDebris(const fpVector2& position, float fadeSeconds = 0.0f, const std::string& replacement = "")
    {
        auto definition = std::make_shared<PhysicalObjectDefinition>();
        definition->ReplacementWhenStill = replacement;
        definition->Density = 1.0f;
        definition->CollisionBox = {-20.0f, -20.0f, 40.0f, 40.0f};
        definition->FadeTime = fadeSeconds;
        return Add(std::make_unique<PhysicalObject>(definition), position);
    }

    // A static game object of the category with a 100 x 60 box above its foot.
    template <class T = GameObject>
    T& AddObject(const fpVector2& position, CollisionType category, bool interactive = false,
                 bool requireCentre = false)
    {
        // Actor takes an ActorDefinition and the plain object a GameObjectDefinition, so the type
        // is picked at compile time; the if constexpr below does the same for the differing
        // constructors.
        auto definition = std::make_shared<
            typename std::conditional<std::is_same_v<T, Actor>, ActorDefinition, GameObjectDefinition>::type>();
        definition->CollisionBox = {-50.0f, -60.0f, 100.0f, 60.0f};
        definition->InteractionType = interactive ? static_cast<InteractionTriggers>(1) : InteractionTriggers::None;
        definition->RequireCenterOverlap = requireCentre;
        std::unique_ptr<T> object;
        if constexpr (std::is_same_v<T, Actor>)
            object = std::make_unique<Actor>(definition);
        else
            object = std::make_unique<GameObject>(0, definition);
        // Category and pivot are set before Add, since Add creates the body.
        object->collisionType = category;
        object->pivot = {0.5f, 0.5f};
        return Add(std::move(object), position);
    }

    // The clock carries on between calls, so several runs in one test form one continuous sequence
    // of frames.
    void Run(float frameSeconds, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            time += frameSeconds;
            simulator->Step({frameSeconds, time, false});
        }
    }

    // Members are destroyed in reverse order: the entities go first, then the simulator, which
    // detaches its contact listener from the physics world, then the world and last the session it
    // points to.
    GameSession session;
    World world;
    std::unique_ptr<PhysicsSimulator> simulator;
    std::vector<std::unique_ptr<Entity>> owned;
    std::vector<std::uint32_t> replaced;
    std::vector<std::uint32_t> destroyed;
    iVector2 actorTile{-100, -100};
    Actor* actorOnTile = nullptr;
    double time = 0.0;
};

TEST_F(PhysicsSimulatorTest, AFrameRunsTheFixedStepsThatFitAndCarriesTheRest)
{
    struct Case
    {
        std::string name;
        float carried; // a frame run before, of which no step fits
        float dt;
        int steps;
        float remainder;
    };
    // In the first case neither frame fills a step alone, but 0.02 + 0.02 = 0.04 holds one step of
    // 0.033427 and leaves 0.006573. In the second, two steps fit and the rest falls just short of
    // a third.
    const std::vector<Case> cases = {
        {"0.02 after 0.02", 0.02f, 0.02f, 1, 0.006573f},
        {"0.1 from nothing", 0.0f, 0.1f, 2, 0.033145f},
        {"0.01 from nothing", 0.0f, 0.01f, 0, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The remainder lives in the simulator, so each case needs a new one to start from zero.
        GameSession freshSession;
        World fresh(&freshSession);
        fresh.physics.Create();
        PhysicsSimulator sim(fresh);
        // One metre a second: the body's x counts the steps run.
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        definition.linearVelocity.Set(1.0f, 0.0f);
        b2Body* body = fresh.physics.world->CreateBody(&definition);
        if (c.carried > 0.0f)
            sim.Step({c.carried, 5.0, true});
        // The carried frame must not have moved the body, or the step count below would be off.
        EXPECT_EQ(body->GetPosition().x, 0.0f);
        sim.Step({c.dt, 6.0, true});
        EXPECT_NEAR(body->GetPosition().x, static_cast<float>(c.steps) * kStep, 1e-6f);
        EXPECT_NEAR(sim.GetRemainder(), c.remainder, 2e-6f);
        // The clock adds whole frame times, including the part not simulated yet: 0.04 in the
        // first case, not 0.0334.
        EXPECT_DOUBLE_EQ(sim.GetClock(), static_cast<double>(c.carried) + static_cast<double>(c.dt));
        // Without a step there is no sub-step to look at. For the first case the expected stamp is
        // 6.0 - 0.006573 = 5.993427.
        if (c.steps > 0) {
            // The last sub-step is stamped with the frame's time minus the remainder.
            EXPECT_NEAR(sim.GetLastSubStep().time, 6.0 - static_cast<double>(sim.GetRemainder()), 1e-9);
            EXPECT_EQ(sim.GetLastSubStep().dt, kStep);
            EXPECT_TRUE(sim.GetLastSubStep().flag);
        }
    }
}

TEST_F(PhysicsSimulatorTest, InterpolatedObjectsAreDrawnBetweenTheirLastTwoSteps)
{
    PhysicalObject& debris = AddDebris({240.0f, 0.0f});
    debris.body->SetLinearVelocity(b2Vec2(1.0f, 0.0f));
    ASSERT_TRUE(debris.keepOwnPosition);

    // No step: alpha alone grows and the previous state stays.
    Run(0.01f, 1);
    EXPECT_EQ(debris.previousPosition.x, 240.0f);
    EXPECT_FLOAT_EQ(debris.position.x, 240.0f);
    Run(0.03f, 1);
    // One step ran: previous is where the body was before it, the drawn position lies alpha of the way on.
    const float bodyX = debris.body->GetPosition().x * 120.0f;
    EXPECT_NEAR(bodyX, 240.0f + kStep * 120.0f, 1e-3f);
    EXPECT_FLOAT_EQ(debris.previousPosition.x, 240.0f);
    // The step moved the body 0.0334 m, about 4.01 units. With 0.006573 s left over, alpha is
    // about 0.197, so the object is drawn near 240.79.
    const float alpha = simulator->GetRemainder() / kStep;
    EXPECT_NEAR(debris.position.x, 240.0f + (bodyX - 240.0f) * alpha, 1e-3f);
    EXPECT_EQ(debris.GetPosition().x, debris.position.x);
}

TEST_F(PhysicsSimulatorTest, FadesCountFrameTimeAndStillObjectsAreReplacedInstead)
{
    struct Case
    {
        std::string name;
        float frame;
        int framesBefore; // frames after which the object still lives
    };
    // The fade lasts 0.8 s. Seven frames of 0.1 reach 0.7 and 79 frames of 0.01 reach 0.79, both
    // short of it; two more frames pass the limit clearly, so rounding at exactly 0.8 does not
    // matter. At 0.01 a frame, most frames run no step, yet their time must count.
    const std::vector<Case> cases = {
        {"long frames", 0.1f, 7},
        {"short frames without steps in between", 0.01f, 79},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        destroyed.clear();
        // The number of owned entities spreads the objects 1000 units apart, so they cannot touch
        // each other.
        PhysicalObject& debris = AddDebris({0.0f, 1000.0f * static_cast<float>(owned.size())}, 0.8f);
        Run(c.frame, c.framesBefore);
        EXPECT_TRUE(destroyed.empty());
        Run(c.frame, 2);
        ASSERT_EQ(destroyed.size(), 1u);
        EXPECT_EQ(destroyed[0], debris.id.value);
    }

    // A settling object never fades, and is replaced only once its body sleeps.
    destroyed.clear();
    // The fade time of 0.1 s is far exceeded by the three frames below, so an empty destroyed list
    // shows that settling suppresses the fade. The velocity keeps the body from resting.
    PhysicalObject& crate = AddDebris({5000.0f, 0.0f}, 0.1f, "crate");
    ASSERT_TRUE(crate.settles);
    crate.body->SetLinearVelocity(b2Vec2(0.0f, 1.0f));
    Run(0.1f, 3);
    EXPECT_TRUE(destroyed.empty());
    EXPECT_TRUE(replaced.empty());
    // Puts the body to sleep directly instead of waiting for Box2D to find it at rest.
    crate.body->SetAwake(false);
    Run(0.1f, 1);
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(replaced[0], crate.id.value);
    EXPECT_TRUE(destroyed.empty());
}

TEST_F(PhysicsSimulatorTest, DebrisMadeInAWallFadesAway)
{
    // A 5 x 4 room: solid ring, open inside.
    TileMap& map = Add(MakeMap(5, 4,
                               [](int x, int y) -> std::uint32_t {
                                   return x == 0 || y == 0 || x == 4 || y == 3 ? 1u | cell::kSolid : 0u;
                               }),
                       {0.0f, 0.0f});
    ASSERT_NE(map.body, nullptr);
    // Cells are 120 x 60 units, so the wall column ends at x 120 and this box, spanning 100 to
    // 140, reaches into it. The other one spans 280 to 320 in the open part. Neither has a fade
    // time of its own, yet the stuck one must be gone within 0.9 s.
    PhysicalObject& stuck = AddDebris({120.0f, 120.0f});
    PhysicalObject& free = AddDebris({300.0f, 120.0f});
    EXPECT_TRUE(stuck.stuckInSolid);
    EXPECT_TRUE(stuck.fade.running);
    EXPECT_FALSE(free.fade.running);
    Run(0.1f, 9);
    ASSERT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(destroyed[0], stuck.id.value);
}

TEST_F(PhysicsSimulatorTest, ActiveEntitiesAreThoseAroundTheViewAndTheBusyUnits)
{
    world.camera.visibleRect = {0.0f, 0.0f, 1000.0f, 600.0f};
    // Around the view reaches x -500..1500, y -300..900.
    GameObject& nearDoor = AddObject({1400.0f, 800.0f}, CollisionType::Door);
    GameObject& farDoor = AddObject({1700.0f, 100.0f}, CollisionType::Door);
    // Neither a debris object in view nor an idle unit far away is active.
    AddObject({100.0f, 100.0f}, CollisionType::Debris);
    Actor& walker = AddObject<Actor>({9000.0f, 0.0f}, CollisionType::Actor);
    AddObject<Actor>({9000.0f, 5000.0f}, CollisionType::Actor);
    Actor& active = AddObject<Actor>({-9000.0f, 0.0f}, CollisionType::Actor);
    // Two reasons keep a far unit active: this one is moving, the other is the one whose turn it
    // is by turnOrder and turnIndex.
    walker.locomotion.moving = true;
    world.turnOrder = {static_cast<std::int32_t>(active.id.value)};
    world.turnIndex = 0;
    // A stale id that must vanish, which shows that the list is rebuilt and not added to.
    world.activeEntityIds = {12345};

    simulator->UpdateActiveEntities();
    std::vector<std::uint32_t> expected = {nearDoor.id.value, walker.id.value, active.id.value};
    // The result is compared in ascending id order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(world.activeEntityIds, expected);

    // A map moved away from its reference position keeps what lies around the view shifted with it.
    TileMap& ship = Add(MakeMap(2, 2, [](int, int) { return 0u; }), {700.0f, 0.0f}, false);
    // The map is 700 units from its reference, so the area shifted with it covers x 200 to 1500 +
    // 700 = 2200 and takes in the far door at 1700.
    ship.ReferencePosition = {0.0f, 0.0f};
    simulator->UpdateActiveEntities();
    expected.push_back(farDoor.id.value);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(world.activeEntityIds, expected);
}

TEST_F(PhysicsSimulatorTest, TileQueriesFindWhatStandsOnTheTile)
{
    // Tile (2, 1) is x 240..360, y 60..120; an entity's tile is that of its position with the pivot.
    GameObject& door = AddObject({300.0f, 90.0f}, CollisionType::Door);
    Actor& unit = AddObject<Actor>({540.0f, 90.0f}, CollisionType::Actor);
    // Overlaps tile (2, 1) but stands on (3, 1).
    GameObject& neighbour = AddObject({370.0f, 90.0f}, CollisionType::Door);

    // Starts with a value no lookup here returns, so that the reset to the empty id after a failed
    // query can be seen.
    Entity::ID id(99);
    EXPECT_TRUE(simulator->GetObjectAtTile({2, 1}, 4, Entity::ID(), id));
    EXPECT_EQ(id, door.id);
    // The door is passed as the entity to ignore. The neighbour's box also covers part of this
    // tile, but its position 370 / 120 falls in column 3, so nothing is found.
    EXPECT_FALSE(simulator->GetObjectAtTile({2, 1}, 4, door.id, id));
    EXPECT_EQ(id, Entity::ID());
    EXPECT_TRUE(simulator->GetObjectAtTile({3, 1}, 4, Entity::ID(), id));
    EXPECT_EQ(id, neighbour.id);
    EXPECT_EQ(simulator->GetUnitAtTile({4, 1}), &unit);
    EXPECT_EQ(simulator->GetUnitAtTile({2, 1}), nullptr);
}

TEST_F(PhysicsSimulatorTest, BlockedTilesAreDoorsOtherUnitsAndBlockedCellsThatAreNoSlopes)
{
    AddObject({300.0f, 90.0f}, CollisionType::Door);
    // The unit's position lies on tile (7, 15) while the hook reports it on (4, 2), so the answer
    // for units must come from the hook.
    Actor& unit = AddObject<Actor>({900.0f, 900.0f}, CollisionType::Actor);
    Add(MakeMap(8, 4,
                [](int x, int) -> std::uint32_t {
                    if (x == 5)
                        return 0x2000000u;
                    if (x == 6)
                        return 0x2000000u | 0x20000000u;
                    return 0u;
                }),
        {0.0f, 0.0f}, false);
    actorTile = {4, 2};
    actorOnTile = &unit;
    struct Case
    {
        std::string name;
        iVector2 tile;
        const Actor* ignored;
        bool blocked;
    };
    // The same tile is blocked or free depending on the ignored actor. In column 6 the additional
    // bit lifts the block that the first bit sets in column 5, and a tile outside the map counts
    // as free.
    const std::vector<Case> cases = {
        {"a door", {2, 1}, nullptr, true},
        {"another unit", {4, 2}, nullptr, true},
        {"the ignored unit", {4, 2}, &unit, false},
        {"a blocked cell", {5, 1}, nullptr, true},
        {"a blocked slope cell", {6, 1}, nullptr, false},
        {"a free cell", {1, 1}, nullptr, false},
        {"off every map", {40, 40}, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(simulator->IsTileBlocked(c.tile, c.ignored), c.blocked);
    }
}

TEST_F(PhysicsSimulatorTest, RectangleQueriesSortUnitsAndInteractiveObjects)
{
    Actor& unit = AddObject<Actor>({100.0f, 100.0f}, CollisionType::Actor);
    // Has the actor category but is not an Actor, and must be left out of the units.
    AddObject({100.0f, 100.0f}, CollisionType::Actor);
    GameObject& console = AddObject({1000.0f, 100.0f}, CollisionType::CoverHard, true);
    GameObject& picky = AddObject({2000.0f, 100.0f}, CollisionType::CoverHard, true, true);

    std::vector<GameObject*> units;
    EXPECT_TRUE(simulator->GetUnitsInRect({50.0f, 50.0f, 100.0f, 100.0f}, units));
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0], &unit);

    struct Case
    {
        std::string name;
        fpRect rect;
        GameObject* found;
    };
    // The picky object's centre is x 2000; its sensor spans x 1960..2040, y 50..90.
    const std::vector<Case> cases = {
        {"through the sensor", {990.0f, 60.0f, 5.0f, 5.0f}, &console},
        {"the centre above the rectangle, horizontally inside", {1990.0f, 80.0f, 20.0f, 500.0f}, &picky},
        {"the centre on the left edge", {2000.0f, 60.0f, 30.0f, 5.0f}, &picky},
        {"the centre outside", {2010.0f, 60.0f, 20.0f, 5.0f}, nullptr},
    };
    // The console is found through a 5 x 5 rectangle that misses its centre. The picky object
    // needs its centre's x within the rectangle, left edge included: 1990 to 2010 and 2000 to 2030
    // hold x 2000, while 2010 to 2030 overlaps the sensor but does not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GameObject*> found;
        EXPECT_EQ(simulator->GetGameObjectsInRect(c.rect, found), c.found != nullptr);
        if (c.found != nullptr) {
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0], c.found);
        }
    }
}

TEST_F(PhysicsSimulatorTest, ShapeObjectsAreOccupiedWhileAnActorOverlapsThem)
{
    auto zone = std::make_unique<ShapeObject>(ShapeObject::kRectangle);
    zone->size = {200.0f, 100.0f};
    ShapeObject& shape = Add(std::move(zone), {0.0f, 0.0f});
    Run(0.01f, 1);
    EXPECT_FALSE(shape.occupied);
    AddObject<Actor>({50.0f, 40.0f}, CollisionType::Actor);
    // The two frames add up to 0.02 s, less than one step, so occupancy has to be refreshed by the
    // frame and not by a physics step.
    Run(0.01f, 1);
    EXPECT_TRUE(shape.occupied);
}

TEST_F(PhysicsSimulatorTest, TheSimulatorListensToContactsWhileItLives)
{
    EXPECT_EQ(world.physics.world->GetContactManager().m_contactListener, simulator.get());
    // The physics world outlives the simulator here, so a listener left behind would be a dangling
    // pointer.
    simulator.reset();
    EXPECT_EQ(world.physics.world->GetContactManager().m_contactListener, nullptr);
}

} // namespace physics_simulator_test
} // namespace qrn
