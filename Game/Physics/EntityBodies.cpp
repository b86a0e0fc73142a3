/*
 * Gives each kind of entity its Box2D body, with the fixtures, filters and bounds that go with it.
 * CreateBody picks the builder by entity type; all builders create the body through
 * CreateBodyForEntity, which stores it in the entity, and add fixtures afterwards. Entities work
 * in game units and Box2D in metres, so values are converted where they cross over. Category and
 * mask live twice, in full on the entity and as 16 bits on its main fixture, and SetCategoryBits
 * and SetCollisionMask keep the two in step.
 */
#include "Game/Physics/EntityBodies.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Game/Physics/MapChains.h"
#include "Game/Physics/PhysicsShapes.h"
#include "Game/Physics/PhysicsUnits.h"
#include "Game/Physics/PhysicsWorld.h"
#include "Game/World/BodyMotion.h"
#include "Game/World/CellWord.h"
#include "Game/World/Effect.h"
#include "Game/World/GameObject.h"
#include "Game/World/Ladder.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/ShapeObject.h"
#include "Game/World/TileMap.h"

namespace qrn {

namespace {

// Flags are combined as unsigned words; Type turns the result back into the enum without changing
// a bit.
std::uint32_t Bits(CollisionType type)
{
    return static_cast<std::uint32_t>(ToNumber(type));
}

CollisionType Type(std::uint32_t bits)
{
    return static_cast<CollisionType>(static_cast<std::int32_t>(bits));
}

// Only the low 16 bits reach Box2D.
void SetFilter(b2Fixture& fixture, std::uint32_t category, std::uint32_t mask)
{
    // Starting from the fixture's present filter keeps its group index, which this code does not
    // set.
    b2Filter filter = fixture.GetFilterData();
    filter.categoryBits = static_cast<std::uint16_t>(category & 0xffff);
    filter.maskBits = static_cast<std::uint16_t>(mask & 0xffff);
    fixture.SetFilterData(filter);
}

// Rectangles that merely touch do not count: for spans 0 to 10 and 10 to 20, 10 < 10 is false.
bool StrictlyOverlap(const fpRect& a, const fpRect& b)
{
    return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
}

// Shape objects of this bit are told apart from everything else that has a category.
constexpr std::uint32_t kShapeObjectBit = 256;

// Motion comes from the entity's existing body, except where the entity keeps its own position.
b2Body* CreateStaticBody(b2World& world, Entity& entity)
{
    fpVector2 velocity = entity.velocity;
    float angle = entity.angle;
    float angularVelocity = entity.angularVelocity;
    if (entity.body != nullptr) {
        const b2Vec2 v = entity.body->GetLinearVelocity();
        // Back to game units, because CreateBodyForEntity converts to metres again; passing v
        // directly would scale the speed twice.
        velocity = {MetresToUnits(v.x), MetresToUnits(v.y)};
        angularVelocity = entity.body->GetAngularVelocity();
        if (!entity.keepOwnPosition)
            angle = entity.body->GetAngle();
    }
    // The position is taken from the entity in either case; keepOwnPosition decides only whose
    // angle is used.
    return CreateBodyForEntity(world, entity.GetPosition(), velocity, angle, angularVelocity, false, false, entity);
}

// The main fixture: a box of the bounds with the entity's category plus the extra bits, which the
// entity gets even when the box is empty and makes no fixture.
void AddMainBox(Entity& entity, const fpRect& box, bool sensor, std::uint32_t extraBits, float density = 0.0f,
                float friction = 0.2f)
{
    // An empty box would be a degenerate polygon.
    if (!(box.width > 0.0f && box.height > 0.0f)) {
        // Only the entity's own category changes here; its collision mask stays as it was. The
        // negated test above also sends NaN sizes this way.
        SetCategoryBits(extraBits, entity, true);
        return;
    }
    b2PolygonShape shape;
    SetBoxShape(shape, box);
    // Box2D clones the shape when the fixture is created, so a shape on the stack is enough.
    b2FixtureDef definition;
    definition.shape = &shape;
    definition.isSensor = sensor;
    definition.density = density;
    definition.friction = friction;
    // entity.fixture has to be set before the next two calls, which write to the fixture only
    // through that pointer. Until then the new fixture has category 0 and collides with nothing.
    entity.fixture = CreateMainFixture(*entity.body, definition);
    SetCategoryBits(Bits(entity.collisionType) | extraBits, entity, true);
    SetCollisionMask(Bits(entity.collideAgainst), entity);
}

// A physical object whose outline leaves no valid piece still collides as this square.
constexpr float kFallbackHalfExtentMetres = 0.5f;
// A rope that finds no ceiling hangs from this far above its anchor.
constexpr float kRopeWithoutCeiling = 50.0f;
// How far up a rope looks for its ceiling.
constexpr float kRopeSearchLength = 10000000.0f;

// The outline of a physical object as its local points (metres, body frame) and its world points.
struct ObjectPolygon
{
    std::vector<b2Vec2> local;
    OutlinePolygon outline;
};

// Rotates about the origin: (1, 0) turned by a quarter becomes (0, 1), which is downwards here, as
// up is negative y.
fpVector2 Turned(const fpVector2& p, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// Its own outline when it has 3 points or more, else the corners of its grown bounds.
ObjectPolygon ObjectOutline(const PhysicalObject& object)
{
    std::vector<fpVector2> points = object.points;
    // Fewer than 3 points enclose no area. The corners are listed around the box, so neighbours in
    // the list are joined by a side. This path reads the bounds, so they must be set before the
    // call.
    if (points.size() < 3) {
        const fpRect box = GrownBounds(object);
        points = {{box.x, box.y}, {box.x, box.Bottom()}, {box.Right(), box.Bottom()}, {box.Right(), box.y}};
    }
    ObjectPolygon polygon;
    const fpVector2 position = object.GetPosition();
    for (const fpVector2& p : points) {
        // Local points stay unturned because the body gets its angle later as a whole; the world
        // points are turned here, since the test against the maps knows nothing of the body.
        polygon.local.emplace_back(ToMetres(p.x), ToMetres(p.y));
        polygon.outline.world.push_back(Turned(p, object.angle) + position);
    }
    return polygon;
}

void HangRopes(PhysicsWorld& physics, PhysicalObject& object)
{
    const PhysicalObjectDefinition& definition = object.GetDefinition();
    // Emptied first so that building the body again does not add the same ropes twice.
    object.ropeSegments.clear();
    const fpVector2 position = object.GetPosition();
    std::vector<TraceHit> hits;
    for (const PhysicalObjectRope& rope : definition.Ropes) {
        if (rope.Texture.empty())
            continue;
        // Attach is a fraction of the bounds, not a distance. With position (100, 200), offset
        // (-30, -40), size (60, 80) and Attach (0.5, 0), the anchor is (100, 160), the middle of
        // the top side. The object's angle plays no part.
        const fpVector2 anchor(position.x + object.boundsOffset.x + rope.Attach.x * object.boundsSize.x,
                               position.y + object.boundsOffset.y + rope.Attach.y * object.boundsSize.y);
        hits.clear();
        physics.TraceObjects(anchor, {anchor.x, anchor.y - kRopeSearchLength}, Bits(CollisionType::Interior), hits,
                             false);
        // Only the first hit is used as the ceiling, and the segment is stored in game units while
        // the joint below is in metres.
        const fpVector2 ceiling = hits.empty() ? fpVector2(anchor.x, anchor.y - kRopeWithoutCeiling) : hits[0].point;
        object.ropeSegments.push_back({anchor, ceiling});
        // A rope: free to slacken, never longer than the drop from the ceiling.
        const b2Vec2 top(ToMetres(ceiling.x), ToMetres(ceiling.y));
        const b2Vec2 end(ToMetres(anchor.x), ToMetres(anchor.y));
        b2DistanceJointDef joint;
        joint.bodyA = physics.ground;
        joint.bodyB = object.body;
        joint.localAnchorA = physics.ground->GetLocalPoint(top);
        // GetLocalPoint uses the body's transform of this moment, which still has angle zero. The
        // rope is therefore tied to the same spot of the object whatever angle it is given
        // afterwards.
        joint.localAnchorB = object.body->GetLocalPoint(end);
        // A minimum below the maximum makes the joint a pair of limits; with both equal it would
        // act as a rigid rod. Zero stiffness leaves out the spring, so with a drop of 3 metres the
        // ends may be anywhere from together to 3 metres apart.
        joint.minLength = 0.0f;
        joint.length = (top - end).Length();
        joint.maxLength = joint.length;
        joint.stiffness = 0.0f;
        joint.damping = 0.0f;
        joint.collideConnected = false;
        physics.world->CreateJoint(&joint);
    }
}

} // namespace

// SetAsBox wants half sizes and a centre, while fpRect has a corner and full sizes. The box {-60,
// -180, 120, 180} becomes half sizes 60 and 90 around (0, -90), then metres. Width and height must
// be above zero.
void SetBoxShape(b2PolygonShape& shape, const fpRect& box)
{
    shape.SetAsBox(ToMetres(box.width / 2.0f), ToMetres(box.height / 2.0f),
                   b2Vec2(ToMetres(box.x + box.width / 2.0f), ToMetres(box.y + box.height / 2.0f)), 0.0f);
}

// The margin is added on both sides, so the size grows by twice its value: offset -30, size 60 and
// margin 5 give -35 and 70. The result is relative to the entity's position.
fpRect GrownBounds(const Entity& entity)
{
    return {entity.boundsOffset.x - entity.boundsMargin.x, entity.boundsOffset.y - entity.boundsMargin.y,
            entity.boundsSize.x + 2.0f * entity.boundsMargin.x, entity.boundsSize.y + 2.0f * entity.boundsMargin.y};
}

// Takes position and velocity in game units and replaces entity.body; a body the entity had before
// is not destroyed here. The world owns the new one.
b2Body* CreateBodyForEntity(b2World& world, const fpVector2& position, const fpVector2& velocity, float angle,
                            float angularVelocity, bool dynamic, bool bullet, Entity& entity)
{
    b2BodyDef definition;
    definition.type = dynamic ? b2_dynamicBody : b2_staticBody;
    definition.position.Set(ToMetres(position.x), ToMetres(position.y));
    definition.angle = angle;
    definition.linearVelocity.Set(ToMetres(velocity.x), ToMetres(velocity.y));
    definition.angularVelocity = angularVelocity;
    definition.linearDamping = 0.0f;
    definition.angularDamping = 0.0f;
    definition.allowSleep = true;
    definition.awake = true;
    definition.fixedRotation = false;
    definition.bullet = bullet;
    definition.enabled = true;
    definition.gravityScale = 1.0f;
    // The body keeps the entity's bare address, so the entity must not move in memory or be
    // deleted while the body can still be reached.
    definition.userData.pointer = reinterpret_cast<std::uintptr_t>(&entity);
    entity.body = world.CreateBody(&definition);
    return entity.body;
}

b2Fixture* CreateMainFixture(b2Body& body, const b2FixtureDef& definition)
{
    b2Fixture* fixture = body.CreateFixture(&definition);
    b2Filter filter = fixture->GetFilterData();
    // Box2D's default category is 1, which would let the fixture collide before its real category
    // is known. With 0 the category test fails against every mask until SetCategoryBits fills it
    // in.
    filter.categoryBits = 0;
    fixture->SetFilterData(filter);
    return fixture;
}

// Adds or removes bits and leaves the others alone: category 4 with bits 256 switched on becomes
// 260, and switched off again 4. Without a main fixture only the entity's value changes.
void SetCategoryBits(std::uint32_t bits, Entity& entity, bool on)
{
    const std::uint32_t category = on ? Bits(entity.collisionType) | bits : Bits(entity.collisionType) & ~bits;
    entity.collisionType = Type(category);
    if (entity.fixture != nullptr)
        SetFilter(*entity.fixture, category, entity.fixture->GetFilterData().maskBits);
}

// Unlike SetCategoryBits, this replaces the whole old value; the fixture's category is read back
// and passed on unchanged.
void SetCollisionMask(std::uint32_t mask, Entity& entity)
{
    entity.collideAgainst = Type(mask);
    if (entity.fixture != nullptr)
        SetFilter(*entity.fixture, entity.fixture->GetFilterData().categoryBits, mask);
}

void ResizeMainFixture(Entity& entity, b2Fixture& old)
{
    b2Body& body = *old.GetBody();
    b2PolygonShape shape;
    // The new shape is a box of the current grown bounds, so the bounds must be updated before the
    // call and must not be empty.
    SetBoxShape(shape, GrownBounds(entity));
    b2FixtureDef definition;
    definition.shape = &shape;
    definition.friction = old.GetFriction();
    definition.restitution = old.GetRestitution();
    definition.density = old.GetDensity();
    definition.filter = old.GetFilterData();
    definition.isSensor = old.IsSensor();
    // Everything needed from the old fixture has been copied by now, as this call frees it and
    // leaves the reference dangling. The next line replaces the entity's pointer with the new
    // fixture.
    body.DestroyFixture(&old);
    entity.fixture = body.CreateFixture(&definition);
}

b2Body* CreateTileMapBody(b2World& world, TileMap& map, const std::vector<TileMap*>& maps)
{
    b2Body* body = CreateStaticBody(world, map);
    if (map.HasActiveLayer()) {
        const TileMapLayer& layer = map.GetActiveLayer();
        map.boundsOffset = {0.0f, 0.0f};
        // A cell is 120 by 60 units, so a layer of 10 by 5 cells measures 1200 by 300 from the
        // map's position. Without an active layer the bounds stay as they were.
        map.boundsSize = {static_cast<float>(layer.Width) * 120.0f, static_cast<float>(layer.Height) * 60.0f};
    }
    BuildMapChains(map, maps);
    return body;
}

b2Body* CreateLadderBody(b2World& world, Ladder& ladder)
{
    b2Body* body = CreateStaticBody(world, ladder);
    // The ladder's position is the middle of its foot and it rises from there: length 3 gives h =
    // 180 and a box from (-60, -180) to (60, 0). Length 0 gives an empty box, so the ladder gets
    // its category bit but no fixture.
    const float h = static_cast<float>(ladder.length) * 60.0f;
    ladder.boundsOffset = {-60.0f, -h};
    ladder.boundsSize = {120.0f, h};
    AddMainBox(ladder, {-60.0f, -h, 120.0f, h}, false, Bits(CollisionType::Ladder));
    return body;
}

b2Body* CreateGameObjectBody(b2World& world, GameObject& object)
{
    b2Body* body = CreateStaticBody(world, object);
    const GameObjectDefinition& definition = object.GetDefinition();
    object.boundsOffset = {definition.CollisionBox.x, definition.CollisionBox.y};
    object.boundsSize = {definition.CollisionBox.width, definition.CollisionBox.height};
    object.boundsMargin = definition.FixtureBoundsMargin;
    const fpRect box = GrownBounds(object);
    const bool unit = object.kind == 1;
    // The density gives no mass, since the body is static.
    AddMainBox(object, box, false, 0, unit ? 1.0f : 0.0f, unit ? 0.3f : 0.2f);
    if (definition.InteractionType == InteractionTriggers::None)
        return body;
    if (definition.DisabledRemovesCollision) {
        const bool enabled = object.interaction.Enabled;
        // One of the two categories is on and the other off, depending on Enabled. This follows
        // AddMainBox so that the change also reaches the fixture. The second call wins for a bit
        // both share.
        SetCategoryBits(Bits(definition.CollisionType), object, enabled);
        SetCategoryBits(Bits(CollisionType::BackgroundObject), object, !enabled);
    }
    const auto& area = definition.Area;
    const bool noArea = area[0] == 0 && area[1] == 0 && area[2] == 0 && area[3] == 0;
    // Without an area the sensor is the grown box shrunk by 10 on each side: 100 by 40 becomes 80
    // by 20, and a box 20 wide shrinks to nothing and gets no sensor.
    const fpRect sensorBox = noArea ? fpRect(box.x + 10.0f, box.y + 10.0f, box.width - 20.0f, box.height - 20.0f)
                                    : fpRect(static_cast<float>(area[0]), static_cast<float>(area[1]),
                                             static_cast<float>(area[2]), static_cast<float>(area[3]));
    // A box too small to shrink, or an empty area, has nothing to sense with.
    if (!(sensorBox.width > 0.0f && sensorBox.height > 0.0f))
        return body;
    b2PolygonShape shape;
    SetBoxShape(shape, sensorBox);
    b2FixtureDef sensor;
    sensor.shape = &shape;
    sensor.isSensor = true;
    sensor.filter.categoryBits = static_cast<std::uint16_t>(Bits(CollisionType::Interaction));
    // This second fixture is not stored in entity.fixture, so SetCategoryBits, SetCollisionMask
    // and ResizeMainFixture never touch it. Its mask stays at Box2D's default, which accepts every
    // category.
    body->CreateFixture(&sensor);
    return body;
}

b2Body* CreateShapeObjectBody(b2World& world, ShapeObject& shape)
{
    b2Body* body = CreateStaticBody(world, shape);
    if (shape.shapeKind != ShapeObject::kRectangle)
        return body;
    // The position is the centre of the rectangle: a size of 200 by 100 gives a box starting at
    // (-100, -50). As a sensor it reports overlaps without pushing anything away.
    const fpRect box(-shape.size.x / 2.0f, -shape.size.y / 2.0f, shape.size.x, shape.size.y);
    shape.boundsOffset = {box.x, box.y};
    shape.boundsSize = {box.width, box.height};
    AddMainBox(shape, box, true, kShapeObjectBit);
    return body;
}

b2Body* CreateEffectBody(b2World& world, Effect& effect)
{
    // No fixture is added, so the effect has a body but nothing that can collide.
    return CreateStaticBody(world, effect);
}

b2Body* CreatePhysicalObjectBody(PhysicsWorld& physics, PhysicalObject& object, const std::vector<TileMap*>& maps)
{
    const PhysicalObjectDefinition& definition = object.GetDefinition();
    object.BeginInterpolation();
    // Read before CreateBodyForEntity overwrites object.body, after which the old body's speed
    // could no longer be found through the object.
    const fpVector2 velocity = object.body != nullptr ? GetBodyLinearVelocity(*object.body) : object.velocity;
    // Angle and spin start at zero on purpose: the outline and the ropes are set up on an unturned
    // body, and both values are applied at the end.
    b2Body* body = CreateBodyForEntity(*physics.world, object.GetPosition(), velocity, 0.0f, 0.0f, true,
                                       definition.ContinuousCollisionDetection, object);
    body->SetLinearDamping(definition.LinearDamping);
    body->SetAngularDamping(definition.AngularDamping);
    body->SetGravityScale(definition.GravityFactor);
    // ObjectOutline and HangRopes both read these bounds, so they are set before either runs.
    object.boundsOffset = {definition.CollisionBox.x, definition.CollisionBox.y};
    object.boundsSize = {definition.CollisionBox.width, definition.CollisionBox.height};

    const ObjectPolygon polygon = ObjectOutline(object);
    // Only objects that collide with Interior can count as stuck.
    if (object.checkSolidOnCreate && (Bits(object.collideAgainst) & Bits(CollisionType::Interior)) != 0 &&
        IsPolygonEmbedded({polygon.outline}, maps)) {
        object.stuckInSolid = true;
        if (object.lootName.empty()) {
            object.fade.running = true;
            // Fading starts at once, with no more time left than the fade itself lasts: 10 seconds
            // left with a duration of 2 become 2, while 1 stays 1. An object with loot is marked
            // as stuck but does not start to fade here.
            object.fade.timeLeft = std::min(object.fade.timeLeft, object.fade.duration);
        }
    }
    // The check is made once; a body built again later skips it unless the flag is set anew.
    object.checkSolidOnCreate = false;

    b2FixtureDef fixture;
    fixture.density = definition.Density;
    fixture.friction = definition.Friction;
    fixture.restitution = definition.Restitution;
    // The filter goes straight into the definition because the outline may split into several
    // pieces, and each of them needs it.
    fixture.filter.categoryBits = static_cast<std::uint16_t>(Bits(object.collisionType) & 0xffff);
    fixture.filter.maskBits = static_cast<std::uint16_t>(Bits(object.collideAgainst) & 0xffff);
    if (AddConvexFixtures(polygon.local, *body, fixture) == 0) {
        b2PolygonShape square;
        // SetAsBox takes half sizes, so this is a square of 1 metre centred on the body.
        square.SetAsBox(kFallbackHalfExtentMetres, kFallbackHalfExtentMetres);
        fixture.shape = &square;
        body->CreateFixture(&fixture);
    }

    HangRopes(physics, object);
    // Turns the fixtures and rope attachments together about the object's position; doing this
    // before HangRopes would tie the ropes to other spots of the object.
    body->SetTransform(body->GetPosition(), object.angle);
    object.SetAngularVelocity(object.angularVelocity);
    return body;
}

// The casts are unchecked, so entity.type must match the object's real class. Projectile and
// WorldText get null, and their body pointer is left alone.
b2Body* CreateBody(PhysicsWorld& physics, Entity& entity, const std::vector<TileMap*>& maps)
{
    b2World& world = *physics.world;
    switch (entity.type) {
    case EntityType::TileMap:
        return CreateTileMapBody(world, static_cast<TileMap&>(entity), maps);
    case EntityType::GameObject:
        return CreateGameObjectBody(world, static_cast<GameObject&>(entity));
    case EntityType::PhysicalObject:
        return CreatePhysicalObjectBody(physics, static_cast<PhysicalObject&>(entity), maps);
    case EntityType::Ladder:
        return CreateLadderBody(world, static_cast<Ladder&>(entity));
    case EntityType::ShapeObject:
        return CreateShapeObjectBody(world, static_cast<ShapeObject&>(entity));
    case EntityType::Effect:
        return CreateEffectBody(world, static_cast<Effect&>(entity));
    case EntityType::Projectile:
    case EntityType::WorldText:
        break;
    }
    return nullptr;
}

fpRect OutlinePolygon::Bounds() const
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Starting from the opposite infinities lets the first point set all four sides: (10, 20) and
    // (30, 5) give {10, 5, 20, 15}. An outline without points would give infinite values, so
    // IsPolygonEmbedded skips it beforehand.
    float left = inf, top = inf, right = -inf, bottom = -inf;
    for (const fpVector2& p : world) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    return {left, top, right - left, bottom - top};
}

// Casts the sides of each outline against the solid cells of each map and stops at the first hit.
// The two rectangle tests come first to spare the ray casts for maps that are out of reach.
bool IsPolygonEmbedded(const std::vector<OutlinePolygon>& polygons, const std::vector<TileMap*>& maps)
{
    for (const OutlinePolygon& polygon : polygons) {
        if (polygon.world.empty())
            continue;
        const fpRect bounds = polygon.Bounds();
        for (const TileMap* map : maps) {
            if (map == nullptr || !StrictlyOverlap(map->GetBounds(), bounds) ||
                !map->OverlapsRect(bounds, cell::kSolid, true))
                continue;
            const std::size_t count = polygon.world.size();
            for (std::size_t i = 0; i < count; ++i) {
                const fpVector2& from = polygon.world[i];
                // Joins each point to the one before it, and the first to the last, which closes
                // the outline: with 4 points, i = 0 gives index 3. Adding count first keeps the
                // unsigned index from wrapping below zero. A single point is joined to itself and
                // dropped by the length test.
                const fpVector2& to = polygon.world[(i + count - 1) % count];
                const fpVector2 edge = to - from;
                const float length = std::sqrt(edge.x * edge.x + edge.y * edge.y);
                // An edge of zero length has no direction to cast along.
                if (!(length > 0.0f))
                    continue;
                RayCastHit hit;
                // The direction is scaled to length 1 and the reach passed separately, so the ray
                // ends at the next corner.
                if (map->RayCast(fpVector2(edge.x / length, edge.y / length), from, length, cell::kSolid, hit))
                    return true;
            }
        }
    }
    return false;
}

} // namespace qrn
