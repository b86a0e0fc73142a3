// The forces and contact rules of the PhysicsSimulator.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/Physics/PhysicsUnits.h"
#include "Game/Physics/PhysicsWorld.h"
#include "Game/World/CellWord.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Compared by equality in BeginContact, so a fixture that carries a second category bit beside
// this one doesn't count as interior there.
constexpr std::uint16_t kInteriorCategory = 1024;
constexpr std::uint16_t kDebrisCategory = 512;
// Explosions and docking bumps move hanging objects and debris.
constexpr std::uint32_t kLooseMask = 514;
// The top three bits of the layer flags. Any of them set makes BeginContact treat a solid cell as
// a slope.
constexpr std::uint32_t kSlopeBits = 0xE0000000;
// World units added on each side of the view, so Shake also reaches objects just off screen.
constexpr float kShakeMargin = 200.0f;
// Light bodies are pushed in proportion to their mass, heavier ones all alike.
constexpr float kMassCap = 0.1f;
// With the cap of 0.1 the factor tops out at 1.5.
constexpr float kMassScale = 15.0f;
// A random spin of up to this many newton metres either way.
constexpr float kTorqueRange = 1.4f;

// Grows with the mass up to kMassCap and then stays flat: a mass of 0.04 gives 0.6, while 0.1 and
// 5 both give 1.5.
float MassFactor(const b2Body& body)
{
    return std::min(body.GetMass(), kMassCap) * kMassScale;
}

bool IsDynamic(const b2Body* body)
{
    return body != nullptr && body->GetType() == b2_dynamicBody;
}

} // namespace

// Only stores a copy. The force reaches the bodies when PostStep runs.
void PhysicsSimulator::QueueRadialForce(const RadialForceRequest& request)
{
    radialForces_.push_back(request);
}

void PhysicsSimulator::QueueEntityForce(const EntityForceRequest& request)
{
    entityForces_.push_back(request);
}

// Radial requests go before entity requests, each in the order queued. Both lists are emptied
// afterwards, since a request left behind would push again on the next call.
void PhysicsSimulator::PostStep()
{
    for (const RadialForceRequest& request : radialForces_)
        ApplyRadialForce(request);
    for (const EntityForceRequest& request : entityForces_)
        ApplyEntityForce(request);
    radialForces_.clear();
    entityForces_.clear();
}

// Pushes bodies away from the centre and gives each a random twist. The rectangle query only
// narrows the candidates; the circle test on the centre of mass decides.
void PhysicsSimulator::ApplyRadialForce(const RadialForceRequest& request)
{
    // The list is borrowed from the physics world and Shake asks for it too, so don't start
    // another query that fills it while the loop is running.
    std::vector<Entity*>& found = world_.physics.GetScratchList();
    const fpRect square(request.centre.x - request.radius, request.centre.y - request.radius, 2.0f * request.radius,
                        2.0f * request.radius);
    PhysicsWorld::GetObjectsInRect(request.mask, *world_.physics.world, square, found);
    const float radius = ToMetres(request.radius);
    const b2Vec2 centre(ToMetres(request.centre.x), ToMetres(request.centre.y));
    const std::int32_t falloff = ToNumber(request.falloff);
    // A falloff number outside 0 to 11 never reaches EvaluateEasing. It gives no push, though the
    // random torque below still applies.
    const bool validFalloff = falloff >= 0 && falloff <= 11;
    for (const Entity* entity : found) {
        b2Body* body = entity != nullptr ? entity->body : nullptr;
        if (body == nullptr)
            continue;
        const b2Vec2 c = body->GetWorldCenter();
        const b2Vec2 d = c - centre;
        // Written as a negation so that a NaN distance is skipped as well. A radius of zero lets
        // nothing through, which keeps the division below from dividing by zero.
        if (!(d.LengthSquared() < radius * radius))
            continue;
        // The easing input is near 1 at the centre and falls towards 0 at the rim: a body 0.5 m
        // away within a radius of 2 m gets 0.75.
        const float f = validFalloff ? EvaluateEasing(request.falloff, 1.0f - d.Length() / radius) : 0.0f;
        // The offset d is not normalised, so its length scales the force too. With strength 240,
        // mass 0.1 and d one metre long, the force is f x 2 x 1.5 = 3f. It acts at the centre of
        // mass and so causes no spin.
        if (IsDynamic(body))
            body->ApplyForce(f * (request.strength / 120.0f) * MassFactor(*body) * d, c, true);
        // Drawn even when the body is not dynamic, so moving it inside the test below would shift
        // the random sequence for later users. Without a generator, 0.5 makes the torque zero.
        Random* random = GetGlobalRandom();
        const float u = random != nullptr ? random->NextFloat() : 0.5f;
        // kTorqueRange is the full width of the range, centred on zero: a draw of 0.75 gives 1.05
        // - 0.7 = 0.35.
        if (IsDynamic(body))
            body->ApplyTorque(u * kTorqueRange - kTorqueRange / 2.0f, true);
    }
}

// The entity is looked up by its id only now, so a request whose entity can no longer be found is
// dropped. The force acts at the requested point, and off the centre of mass it also turns the
// body.
void PhysicsSimulator::ApplyEntityForce(const EntityForceRequest& request)
{
    Entity* entity = world_.registry.Find(request.entity);
    if (entity == nullptr || entity->type != EntityType::PhysicalObject || !IsDynamic(entity->body))
        return;
    b2Body& body = *entity->body;
    const float scale = MassFactor(body) / 120.0f;
    body.ApplyForce(b2Vec2(request.force.x * scale, request.force.y * scale),
                    b2Vec2(ToMetres(request.point.x), ToMetres(request.point.y)), true);
}

// Acts at once instead of going through the queues. There is no mass factor here, so the same
// force moves heavy bodies less than light ones.
void PhysicsSimulator::Shake(const fpVector2& force)
{
    std::vector<Entity*>& found = world_.physics.GetScratchList();
    const fpRect& view = world_.camera.visibleRect;
    PhysicsWorld::GetObjectsInRect(kLooseMask, *world_.physics.world,
                                   fpRect(view.x - kShakeMargin, view.y - kShakeMargin,
                                          view.width + 2.0f * kShakeMargin, view.height + 2.0f * kShakeMargin),
                                   found);
    for (const Entity* entity : found) {
        b2Body* body = entity != nullptr ? entity->body : nullptr;
        if (IsDynamic(body))
            body->ApplyForce(b2Vec2(force.x / 120.0f, force.y / 120.0f), body->GetWorldCenter(), true);
    }
}

// Settles which contacts between debris and the interior chains of a map count. Debris whose
// centre lies in a full solid cell has the contact disabled; pairs of other categories are left
// alone.
void PhysicsSimulator::BeginContact(b2Contact* contact)
{
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    b2Fixture* debris = nullptr;
    // Picks the fixture opposite the interior one. If both are interior, b is picked and then
    // fails the debris test below.
    if (a->GetFilterData().categoryBits == kInteriorCategory)
        debris = b;
    else if (b->GetFilterData().categoryBits == kInteriorCategory)
        debris = a;
    if (debris == nullptr || debris->GetFilterData().categoryBits != kDebrisCategory)
        return;
    b2Body* body = debris->GetBody();
    Entity* entity = GetBodyEntity(*body);
    // The flag is used up by one contact: that contact is disabled whatever cell the debris is in,
    // and later ones go through the cell test.
    if (entity != nullptr && entity->stuckInSolid) {
        contact->SetEnabled(false);
        entity->stuckInSolid = false;
        return;
    }
    const b2Vec2 c = body->GetWorldCenter();
    const iVector2 tile(FloorToCell(static_cast<double>(c.x * 120.0f) / kTileWidthUnits),
                        FloorToCell(static_cast<double>(c.y * 120.0f) / kTileHeightUnits));
    const TileMap* map = world_.GetTileMapAt(tile);
    // Where no map covers the cell the flags are 0, so the contact stays enabled.
    const std::uint32_t flags = map != nullptr ? map->GetLayerFlags(tile) : 0;
    // Slope cells are left out because part of such a cell is open, and debris there still has to
    // meet the outline.
    if ((flags & cell::kSolid) != 0 && (flags & kSlopeBits) == 0)
        contact->SetEnabled(false);
}

void PhysicsSimulator::EndContact(b2Contact* contact)
{
    contact->SetEnabled(true);
}

void PhysicsSimulator::PreSolve(b2Contact*, const b2Manifold*) {}

// Adds up the normal impulses of the contact points and multiplies by 120. A sum of 0.005 gives
// 0.6 and is dropped; 0.02 gives 2.4 and is reported to both entities, each of which applies its
// own limits.
void PhysicsSimulator::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse)
{
    float sum = 0.0f;
    for (std::int32_t i = 0; i < impulse->count; ++i)
        sum += impulse->normalImpulses[i];
    const float units = sum / (1.0f / 120.0f);
    if (units < 1.0f)
        return;
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    if (a->IsSensor() || b->IsSensor())
        return;
    Entity* first = GetBodyEntity(*a->GetBody());
    Entity* second = GetBodyEntity(*b->GetBody());
    if (first == nullptr || second == nullptr)
        return;
    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    // One point stands for the whole contact, even when the manifold has two.
    const fpVector2 point(MetresToUnits(manifold.points[0].x), MetresToUnits(manifold.points[0].y));
    ReportImpact(point, *first, units);
    ReportImpact(point, *second, units);
}

// Plays the collision sound of an object if the impulse, the cooldown and the speed at the contact
// point all pass. Failing any test leaves lastImpactTime alone, so a weak touch doesn't delay the
// next sound.
void PhysicsSimulator::ReportImpact(const fpVector2& point, Entity& entity, float impulse)
{
    if (entity.type != EntityType::PhysicalObject || entity.body == nullptr)
        return;
    auto& object = static_cast<PhysicalObject&>(entity);
    const PhysicalObjectDefinition& definition = object.GetDefinition();
    if (definition.CollisionSound.empty())
        return;
    // The pair both gates and scales: with 10 and 30, an impulse of 8 is silent, 15 plays at
    // volume 0.25, and 30 or more plays at 1.
    const float minimum = definition.ImpulseThreshold.x;
    const float maximum = definition.ImpulseThreshold.y;
    if (!(impulse >= minimum) || !(clock_ - object.lastImpactTime > static_cast<double>(definition.Cooldown)))
        return;
    const b2Body& body = *entity.body;
    const b2Vec2 arm = b2Vec2(ToMetres(point.x), ToMetres(point.y)) - body.GetWorldCenter();
    // Velocity of the body at the contact point, spin included: turning at 2 rad/s with an arm of
    // (0.5, 0) adds (0, 1) m/s, so an object spinning on the spot can pass the speed test.
    const b2Vec2 v = body.GetLinearVelocity() + b2Cross(body.GetAngularVelocity(), arm);
    const float speed = definition.SpeedThreshold;
    const float vx = MetresToUnits(v.x);
    const float vy = MetresToUnits(v.y);
    if (!(vx * vx + vy * vy > speed * speed))
        return;
    // A range that is empty or reversed would divide to NaN or flip: any impulse that passed is full.
    const float volume = maximum > minimum ? std::clamp((impulse - minimum) / (maximum - minimum), 0.0f, 1.0f) : 1.0f;
    world_.PlaySoundAt(object.GetCenter(), volume, mapped_const_string_ref::Intern(definition.CollisionSound.c_str()),
                       1.0f);
    object.lastImpactTime = clock_;
}

} // namespace qrn
