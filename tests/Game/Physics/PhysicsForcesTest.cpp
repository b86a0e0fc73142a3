/*
 * Checks the forces that PhysicsSimulator puts on loose bodies and the way it handles their
 * contacts and impact sounds. The fixture owns a session, a world without gravity, a simulator and
 * a seeded random generator; AddDebris and AddRoom register entities and have the simulator make
 * their bodies. Queued forces are handed over by PostStep and take effect in the next Box2D step,
 * after which the tests work the force back out of the change in velocity. Sounds are read from
 * the session's request list, which the tests clear between checks.
 */
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/World/CellWord.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"
#include "Game/World/Tileset.h"
#include "Game/World/World.h"
#include "tests/Game/Physics/PhysicsTestSupport.h"

namespace qrn {
namespace physics_forces_test {

// A World without gravity, a simulator on it and a seeded global generator.
class PhysicsForcesTest : public ::testing::Test
{
protected:
    // The physics world is created before the simulator is built on the world. The global
    // generator is remembered before it is replaced, so the destructor can put it back; otherwise
    // the global pointer would outlive this fixture's generator.
    PhysicsForcesTest() : world(&session)
    {
        world.physics.Create();
        simulator = std::make_unique<PhysicsSimulator>(world);
        saved = GetGlobalRandom();
        SetGlobalRandom(&random);
    }
    ~PhysicsForcesTest() override { SetGlobalRandom(saved); }

    // A 40 x 40 debris box of the mass (kilograms) centred at the position.
    PhysicalObject& AddDebris(const fpVector2& position, float mass = 0.1f,
                              const std::shared_ptr<PhysicalObjectDefinition>& shared = nullptr, bool checkSolid = true)
    {
        // A shared definition is written to: its density and collision box are replaced here,
        // while fields such as the sound or the collision type are kept. Density is mass over area
        // in square metres: 0.1 kg / (1/3 x 1/3) = 0.9.
        auto definition = shared != nullptr ? shared : std::make_shared<PhysicalObjectDefinition>();
        definition->Density = mass / ((40.0f / 120.0f) * (40.0f / 120.0f));
        definition->CollisionBox = {-20.0f, -20.0f, 40.0f, 40.0f};
        auto object = std::make_unique<PhysicalObject>(definition);
        // The id is taken before the object is registered, and the position is set before the body
        // is made from it.
        object->id = world.TakeEntityId();
        object->SetPosition(position);
        object->checkSolidOnCreate = checkSolid;
        world.registry.Register(*object);
        simulator->CreateBody(*object);
        objects.push_back(std::move(object));
        return *objects.back();
    }

    // A 5 x 4 room at the origin: solid ring, open inside (x 120..480, y 60..180).
    TileMap& AddRoom()
    {
        // Cells come first, then the graph, the id and the registration, so the simulator receives
        // a finished map.
        auto map = std::make_unique<TileMap>();
        test::GiveWalledRoom(*map, 5, 4);
        map->BuildGraph();
        map->id = world.TakeEntityId();
        world.registry.Register(*map);
        simulator->CreateBody(*map);
        maps.push_back(std::move(map));
        return *maps.back();
    }

    // Runs one Box2D step of h seconds; a body's force is then its mass x its velocity change / h.
    void StepWorld() { world.physics.world->Step(kH, 6, 2); }

    // Newton's law turned round: a 0.1 kg body that gains 0.15 m/s in one step of 0.01 s was
    // pushed with 1.5 N. It holds for a single StepWorld and counts everything that changed the
    // velocity, so the test's gravity must be off.
    static b2Vec2 Force(const b2Body& body, const b2Vec2& velocityBefore)
    {
        return (body.GetMass() / kH) * (body.GetLinearVelocity() - velocityBefore);
    }

    static constexpr float kH = 0.01f;
    // Declared before the world that receives its address, so it is constructed earlier and
    // destroyed later. The simulator, objects and maps follow the world and are gone before it is.
    GameSession session;
    World world;
    std::unique_ptr<PhysicsSimulator> simulator;
    std::vector<std::unique_ptr<PhysicalObject>> objects;
    std::vector<std::unique_ptr<TileMap>> maps;
    Random random{12345, 678};
    Random* saved = nullptr;
};

TEST_F(PhysicsForcesTest, RadialForcesPushWhatIsInsideTheirCircleAndTurnIt)
{
    struct Case
    {
        std::string name;
        fpVector2 position; // the centre is (0, 0), the radius 240
        float mass;
        std::int32_t falloff;
        std::uint32_t mask;
        float forceX; // newtons
        bool turned;
    };
    // Easing "One" (10) gives f = 1: force = d (metres) x strength / 120 x min(mass, 0.1) x 15.
    const std::vector<Case> cases = {
        {"a light body", {120.0f, 0.0f}, 0.1f, 10, 512, 1.5f, true},
        {"a heavy body gets the same force", {120.0f, 0.0f}, 10.0f, 10, 512, 1.5f, true},
        {"a lighter one gets half", {120.0f, 0.0f}, 0.05f, 10, 512, 0.75f, true},
        {"linear falloff halfway out", {120.0f, 0.0f}, 0.1f, 0, 512, 0.75f, true},
        {"falloff 12 pushes nothing but still turns", {120.0f, 0.0f}, 0.1f, 12, 512, 0.0f, true},
        {"exactly on the radius: untouched", {240.0f, 0.0f}, 0.1f, 10, 512, 0.0f, false},
        {"at the centre: turned only", {0.0f, 0.0f}, 0.1f, 10, 512, 0.0f, true},
        {"outside the mask", {120.0f, 0.0f}, 0.1f, 10, 2, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case far from the others.
        const fpVector2 centre(0.0f, 10000.0f * static_cast<float>(objects.size()));
        PhysicalObject& debris = AddDebris(c.position + centre, c.mass);
        const b2Vec2 before = debris.body->GetLinearVelocity();
        // A copy of the generator's state; comparing it later shows whether anything was drawn in
        // between.
        const Random drawsBefore = random;
        simulator->QueueRadialForce({centre, 240.0f, 120.0f, c.mask, static_cast<EasingType>(c.falloff)});
        simulator->PostStep();
        StepWorld();
        const b2Vec2 force = Force(*debris.body, before);
        EXPECT_NEAR(force.x, c.forceX, 1e-3f);
        EXPECT_NEAR(force.y, 0.0f, 1e-3f);
        EXPECT_EQ(debris.body->GetAngularVelocity() != 0.0f, c.turned);
        // A body outside the circle draws no random value.
        EXPECT_EQ(random == drawsBefore, !c.turned);
        // The queue is empty afterwards: the next post-step does nothing.
        const float spin = debris.body->GetAngularVelocity();
        simulator->PostStep();
        StepWorld();
        EXPECT_EQ(debris.body->GetAngularVelocity(), spin);
    }
}

TEST_F(PhysicsForcesTest, EntityForcesPushOnePhysicalObjectAtItsPoint)
{
    PhysicalObject& debris = AddDebris({600.0f, 0.0f}, 0.05f);
    const b2Vec2 before = debris.body->GetLinearVelocity();
    // 120 units of force on a 0.05 kg body: 120 x 0.75 / 120 = 0.75 N, off the centre so it turns.
    simulator->QueueEntityForce({debris.id, {120.0f, 0.0f}, {600.0f, 20.0f}});
    // This id belongs to no object made here, so the entry must be passed over without changing
    // the result of the first.
    simulator->QueueEntityForce({Entity::ID(999), {120.0f, 0.0f}, {600.0f, 0.0f}});
    simulator->PostStep();
    StepWorld();
    const b2Vec2 force = Force(*debris.body, before);
    EXPECT_NEAR(force.x, 0.75f, 1e-3f);
    EXPECT_NE(debris.body->GetAngularVelocity(), 0.0f);
}

TEST_F(PhysicsForcesTest, ShakingPushesLooseBodiesNearTheView)
{
    world.camera.visibleRect = {0.0f, 0.0f, 1000.0f, 600.0f};
    // One body is 150 units past the right edge of the view and is still pushed; the other is 300
    // past it and is not. The push is 600 / 120 = 5 N and needs no PostStep.
    PhysicalObject& near = AddDebris({1150.0f, 300.0f});
    PhysicalObject& far = AddDebris({1300.0f, 300.0f});
    simulator->Shake({600.0f, 0.0f});
    StepWorld();
    EXPECT_NEAR(Force(*near.body, b2Vec2_zero).x, 5.0f, 1e-3f);
    EXPECT_EQ(far.body->GetLinearVelocity().x, 0.0f);
}

TEST_F(PhysicsForcesTest, WindSwaysHangingObjectsInAWave)
{
    world.camera.visibleRect = {0.0f, 0.0f, 1000.0f, 600.0f};
    auto definition = std::make_shared<PhysicalObjectDefinition>();
    // The collision type is what selects the lamp for the wind; the plain debris beside it must
    // stay at rest.
    definition->CollisionType = CollisionType::Hanging;
    PhysicalObject& lamp = AddDebris({240.0f, 120.0f}, 0.1f, definition);
    PhysicalObject& debris = AddDebris({480.0f, 120.0f});
    simulator->Step({0.04f, 7.3, false});
    // The wave is taken at the time of the simulator's last sub-step, not at the 7.3 passed in. A
    // factor of 0.2 makes it repeat every 5 seconds.
    const double phase = std::fmod(simulator->GetLastSubStep().time * 0.2, 1.0);
    const float wave = std::cos(6.2831855f * (2.0f / 6.0f + static_cast<float>(phase) + 1.0f / 3.0f));
    const float expected = wave * (PhysicsSimulator::kFixedStep * 200.0f) / 120.0f;
    // Treats the velocity as gained from rest within one fixed step, so the frame length above
    // cannot be changed freely.
    const float force = lamp.body->GetMass() * lamp.body->GetLinearVelocity().x / PhysicsSimulator::kFixedStep;
    EXPECT_NEAR(force, expected, 1e-4f);
    EXPECT_EQ(debris.body->GetLinearVelocity().x, 0.0f);
}

// Returns the first contact in the world's list with the body on either side, since Box2D may put
// it in A or B. Null means there is none; a contact in the list need not be touching.
b2Contact* ContactOf(b2World& world, const b2Body& body)
{
    for (b2Contact* contact = world.GetContactList(); contact != nullptr; contact = contact->GetNext()) {
        if (contact->GetFixtureA()->GetBody() == &body || contact->GetFixtureB()->GetBody() == &body)
            return contact;
    }
    return nullptr;
}

TEST_F(PhysicsForcesTest, DebrisFallsThroughChainsOverSolidCells)
{
    struct Case
    {
        std::string name;
        bool stuck;
        std::uint32_t category;
        std::uint32_t cell; // under the debris centre, set after the chains are made
        bool enabled;
    };
    // The debris rests on the floor's chain (y 180) from above, its centre in cell (2, 2). Chains collide
    // on their open side only, so the cell is made solid after they are traced.
    const std::uint32_t solid = 1 | cell::kSolid;
    const std::vector<Case> cases = {
        {"spawned stuck: let through once", true, 512, 0, false},
        {"centre in a solid cell", false, 512, solid, false},
        {"centre in a solid slope cell", false, 512, solid | 0x60000000u, true},
        {"centre in an open cell", false, 512, 0, true},
        {"debris with another bit is never let through", true, 512 | 1, solid, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        objects.clear();
        maps.clear();
        TileMap& room = AddRoom();
        // The centre (300, 170) lies in column 300 / 120 = 2 and row 170 / 60 = 2. Changing the
        // cell now affects the lookup but not the chains already made.
        room.GetActiveLayer().CellAt(2, 2) = c.cell;
        ASSERT_EQ(world.GetTileMapAt({2, 2}), &room);
        auto definition = std::make_shared<PhysicalObjectDefinition>();
        definition->CollisionType = static_cast<CollisionType>(c.category);
        // The box reaches y 190, 10 units into the floor, so the solid check at creation is
        // switched off and the stuck flag comes from the case alone.
        PhysicalObject& debris = AddDebris({300.0f, 170.0f}, 0.1f, definition, false);
        debris.stuckInSolid = c.stuck;
        StepWorld();
        b2Contact* contact = ContactOf(*world.physics.world, *debris.body);
        ASSERT_NE(contact, nullptr);
        EXPECT_EQ(contact->IsEnabled(), c.enabled);
        // Only debris whose category is exactly 512 uses up the flag, and one step is enough to
        // clear it.
        if (c.category == 512) {
            EXPECT_FALSE(debris.stuckInSolid);
        }
        // Ending the contact enables it again, whether or not it had been let through.
        simulator->EndContact(contact);
        EXPECT_TRUE(contact->IsEnabled());
        // The next round clears both lists, so the registry and the physics world must let go of
        // these entities first.
        world.registry.Unregister(debris);
        world.registry.Unregister(room);
        world.physics.world->DestroyBody(debris.body);
        world.physics.world->DestroyBody(room.body);
    }
}

TEST_F(PhysicsForcesTest, ImpactsPlayTheCollisionSoundByImpulseSpeedAndCooldown)
{
    struct Case
    {
        std::string name;
        std::string cue;
        fpVector2 thresholds; // minimum, maximum
        float impulse;
        float speed; // world units per second
        bool played;
        float volume;
        bool cooldownStarts;
    };
    // Volume is the impulse's place in the range: (15 - 10) / (20 - 10) = 0.5, and 25 is capped at
    // 1. At exactly 10 it is 0, so nothing is requested although the impact counts. A range
    // without width, or a reversed one, skips that division's result and gives 1.
    const std::vector<Case> cases = {
        {"halfway", "crash", {10.0f, 20.0f}, 15.0f, 240.0f, true, 0.5f, true},
        {"at the maximum or above: full", "crash", {10.0f, 20.0f}, 25.0f, 240.0f, true, 1.0f, true},
        {"below the minimum, however fast", "crash", {10.0f, 20.0f}, 9.0f, 24000.0f, false, 0.0f, false},
        {"at the minimum: silent, yet the cooldown starts", "crash", {10.0f, 20.0f}, 10.0f, 240.0f, false, 0.0f, true},
        {"too slow", "crash", {10.0f, 20.0f}, 15.0f, 9.0f, false, 0.0f, false},
        {"no cue", "", {10.0f, 20.0f}, 15.0f, 240.0f, false, 0.0f, false},
        {"an empty range plays at full volume", "crash", {10.0f, 10.0f}, 10.0f, 240.0f, true, 1.0f, true},
        {"a reversed range plays at full volume", "crash", {20.0f, 10.0f}, 25.0f, 240.0f, true, 1.0f, true},
    };
    // The clock must be past the cooldown for a first impact.
    simulator->Step({1.0f, 1.0, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.soundRequests.clear();
        auto definition = std::make_shared<PhysicalObjectDefinition>();
        definition->CollisionSound = c.cue;
        definition->ImpulseThreshold = c.thresholds;
        definition->SpeedThreshold = 10.0f;
        definition->Cooldown = 0.2f;
        PhysicalObject& debris =
            AddDebris({0.0f, 5000.0f * static_cast<float>(objects.size())}, 0.1f, definition, false);
        // Speeds are compared in world units, so 240 units per second are set as 2 m/s. The report
        // follows without a step, which leaves the speed as set.
        debris.body->SetLinearVelocity(b2Vec2(c.speed / 120.0f, 0.0f));
        simulator->ReportImpact({0.0f, 0.0f}, debris, c.impulse);
        ASSERT_EQ(session.soundRequests.size(), c.played ? 1u : 0u);
        if (c.played) {
            const SoundRequest& request = session.soundRequests[0];
            EXPECT_EQ(request.cue, mapped_const_string_ref::Intern(c.cue.c_str()));
            EXPECT_FLOAT_EQ(request.volume, c.volume);
            EXPECT_EQ(request.pitch, 1.0f);
            // At the object's centre, not the contact point.
            EXPECT_EQ(request.x, debris.GetCenter().x);
            EXPECT_EQ(request.y, debris.GetCenter().y);
        }
        // A rejected impact leaves the last impact time at its initial 0.
        EXPECT_EQ(debris.lastImpactTime, c.cooldownStarts ? simulator->GetClock() : 0.0);
    }

    // A second impact within the cooldown is silent; after it, heard again.
    session.soundRequests.clear();
    auto definition = std::make_shared<PhysicalObjectDefinition>();
    definition->CollisionSound = "crash";
    definition->Cooldown = 0.2f;
    PhysicalObject& crate = AddDebris({9000.0f, 0.0f}, 0.1f, definition, false);
    crate.body->SetLinearVelocity(b2Vec2(5.0f, 0.0f));
    simulator->ReportImpact({9000.0f, 0.0f}, crate, 30.0f);
    simulator->Step({0.1f, 1.1, false});
    simulator->ReportImpact({9000.0f, 0.0f}, crate, 30.0f);
    EXPECT_EQ(session.soundRequests.size(), 1u);
    // The clock is now 0.25 s past the first impact, beyond the 0.2 s cooldown. It is only 0.15 s
    // past the silent one, so a silent impact must not restart the cooldown.
    simulator->Step({0.15f, 1.25, false});
    simulator->ReportImpact({9000.0f, 0.0f}, crate, 30.0f);
    EXPECT_EQ(session.soundRequests.size(), 2u);
}

TEST_F(PhysicsForcesTest, ABoxDroppedOnTheFloorSoundsButNotThroughASensor)
{
    world.physics.world->SetGravity(b2Vec2(0.0f, 10.0f));
    AddRoom();
    auto definition = std::make_shared<PhysicalObjectDefinition>();
    definition->CollisionSound = "crash";
    definition->ImpulseThreshold = {1.0f, 20.0f};
    // The speed is taken after the impact is solved: a box that stops dead makes no sound.
    definition->Restitution = 0.5f;
    // The clock starts at 0 like the last impact time: the first impact must come after the cooldown.
    definition->Cooldown = 0.05f;
    PhysicalObject& box = AddDebris({300.0f, 100.0f}, 0.1f, definition);
    // The box's lower side starts at y 120, 60 units or 0.5 m above the floor. At 4 m/s plus
    // gravity it lands after about 0.11 s, later than the cooldown and well within the 30 steps of
    // 0.02 s.
    box.body->SetLinearVelocity(b2Vec2(0.0f, 4.0f));
    for (int i = 0; i < 30 && session.soundRequests.empty(); ++i)
        simulator->Step({0.02f, 0.02 * i, false});
    ASSERT_EQ(session.soundRequests.size(), 1u);
    EXPECT_EQ(session.soundRequests[0].cue, mapped_const_string_ref::Intern("crash"));

    // The same contact reported through a sensor fixture makes no sound, whatever its impulse.
    simulator->Step({1.0f, 5.0, false});
    session.soundRequests.clear();
    b2Contact* contact = ContactOf(*world.physics.world, *box.body);
    ASSERT_NE(contact, nullptr);
    // The box's fixture can be on either side of the contact.
    b2Fixture* own = contact->GetFixtureA()->GetBody() == box.body ? contact->GetFixtureA() : contact->GetFixtureB();
    own->SetSensor(true);
    box.body->SetLinearVelocity(b2Vec2(0.0f, 4.0f));
    // Out of the cooldown of the bounces just stepped.
    box.lastImpactTime = simulator->GetClock() - 1.0;
    // Zeroed first, so only the one manifold point that is counted carries an impulse.
    b2ContactImpulse impulse{};
    impulse.count = 1;
    impulse.normalImpulses[0] = 100.0f;
    simulator->PostSolve(contact, &impulse);
    EXPECT_TRUE(session.soundRequests.empty());
    // The control: the same contact and impulse are heard once the fixture is solid again, so the
    // silence came from the sensor and not from the speed or the cooldown.
    own->SetSensor(false);
    simulator->PostSolve(contact, &impulse);
    EXPECT_EQ(session.soundRequests.size(), 1u);
}

} // namespace physics_forces_test
} // namespace qrn
