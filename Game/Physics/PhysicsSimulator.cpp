/*
 * Advances the Box2D world in fixed steps and turns its bodies back into drawn positions, and
 * answers rectangle and tile queries against the same world. UpdateActiveEntities refills the
 * World's id list around the camera. Step then spends the frame time: it saves the old poses,
 * applies wind, steps Box2D, and afterwards blends poses, updates ropes, replacements and fades,
 * and marks occupied shapes. The queries share two buffers: the physics world's scratch list,
 * emptied whenever it is fetched, and tileScratch_ for the tile lookups. A result held in either
 * has to be read before the next call that uses the same buffer.
 */
#include "Game/Physics/PhysicsSimulator.h"

#include <algorithm>
#include <cmath>

#include "Game/Physics/EntityBodies.h"
#include "Game/Physics/PhysicsUnits.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/GameObject.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/ShapeObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

std::uint32_t Bits(CollisionType type)
{
    return static_cast<std::uint32_t>(ToNumber(type));
}

// What keeps an entity active near the view: actors, doors, background objects, cover, interactables
// and flammables.
constexpr std::uint32_t kActiveMask = 6373;
// A map counts as moved away from its reference position beyond this squared distance (units^2).
constexpr float kMovedMapDistanceSquared = 1e-5f;
// Wind and shaking reach this far beyond the view.
constexpr float kViewMargin = 200.0f;
// Cells that block a tile unless they are a slope.
constexpr std::uint32_t kBlockedCell = 0x2000000;
constexpr std::uint32_t kSlopeField1 = 0x20000000;
// The wind: a wave of 6 metres by 3 metres, drifting at 0.2 cycles a second.
constexpr float kWindPhaseRate = 0.2f;
constexpr float kWindStrength = 200.0f;

// The origin moves out by one margin and the size grows by two, so the centre stays put: a width
// of 800 with margin 200 becomes 1200, starting 200 further left.
fpRect Grown(const fpRect& r, float margin)
{
    return {r.x - margin, r.y - margin, r.width + 2.0f * margin, r.height + 2.0f * margin};
}

fpRect TileRect(const iVector2& tile)
{
    return {static_cast<float>(tile.x) * kTileWidthUnits, static_cast<float>(tile.y) * kTileHeightUnits,
            kTileWidthUnits, kTileHeightUnits};
}

// Accepts null, and has to be asked before an entity is cast to GameObject, because the queries
// hand back plain entities of mixed kinds.
bool IsUnit(const Entity* entity)
{
    return entity != nullptr && entity->type == EntityType::GameObject && entity->IsActor();
}

} // namespace

PhysicsSimulator::PhysicsSimulator(World& world, PhysicsLifeCycle lifeCycle)
    : world_(world), lifeCycle_(std::move(lifeCycle))
{
    world_.physics.world->SetContactListener(this);
}

PhysicsSimulator::~PhysicsSimulator()
{
    // Box2D keeps the listener as a raw pointer and the physics world is shared, so it may outlive
    // this object; without the reset the next contact would call into freed memory. The pointer
    // may also be empty by now, hence the test.
    if (world_.physics.world != nullptr)
        world_.physics.world->SetContactListener(nullptr);
}

std::vector<TileMap*> PhysicsSimulator::TileMaps() const
{
    std::vector<TileMap*> maps;
    // The downcast relies on the view holding only entities of the TileMap type.
    for (const auto& [id, entity] : world_.registry.View(EntityType::TileMap))
        maps.push_back(static_cast<TileMap*>(entity));
    return maps;
}

b2Body* PhysicsSimulator::CreateBody(Entity& entity)
{
    // The qrn:: prefix is needed: the unqualified name would find this member, which hides the
    // free function.
    return qrn::CreateBody(world_.physics, entity, TileMaps());
}

void PhysicsSimulator::AppendActive(const fpRect& rect)
{
    // The ids are copied out straight away, so the shared list is free again for the next
    // rectangle. An entity with several matching fixtures adds its id several times; the caller
    // removes the repeats.
    std::vector<Entity*>& found = world_.physics.GetScratchList();
    PhysicsWorld::GetObjectsInRect(kActiveMask, *world_.physics.world, rect, found);
    for (const Entity* entity : found) {
        if (entity != nullptr)
            world_.activeEntityIds.push_back(entity->id.value);
    }
}

void PhysicsSimulator::UpdateActiveEntities()
{
    std::vector<std::uint32_t>& active = world_.activeEntityIds;
    active.clear();
    const fpRect& view = world_.camera.visibleRect;
    // Twice the view in both directions around the same centre: a view at x 100 and 400 wide gives
    // -100 to 700, half a view extra on either side.
    const fpRect around(view.x - view.width / 2.0f, view.y - view.height / 2.0f, 2.0f * view.width, 2.0f * view.height);
    AppendActive(around);
    // The entities of a map moved away from its reference position (docking) stay active around it.
    for (const TileMap* map : TileMaps()) {
        // The comparison uses the squared length and so needs no square root; 1e-5 corresponds to
        // a shift of about 0.003 units, enough to ignore rounding.
        const fpVector2 shift = map->GetPosition() - map->ReferencePosition;
        if (shift.x * shift.x + shift.y * shift.y > kMovedMapDistanceSquared)
            AppendActive(fpRect(around.x + shift.x, around.y + shift.y, around.width, around.height));
    }
    if (const Actor* actor = world_.GetActiveActor())
        active.push_back(actor->id.value);
    // These actors are taken without regard to the camera, so one that walks or acts off screen is
    // not frozen halfway.
    for (const auto& [id, actor] : world_.registry.Actors()) {
        if (actor->actionPhase != 0 || actor->locomotion.HasPath() || actor->locomotion.IsMoving())
            active.push_back(id.value);
    }
    // std::unique drops only adjacent repeats, so the sort has to come first.
    std::sort(active.begin(), active.end());
    active.erase(std::unique(active.begin(), active.end()), active.end());
}

void PhysicsSimulator::ApplyWind(const FrameTime& subStep)
{
    // The phase is a fraction of a cycle, so wrapping it at 1 leaves the cosine unchanged: 12
    // seconds give 2.4 cycles and a phase of 0.4. Wrapping before the cast to float keeps the
    // precision that a long running time would otherwise cost.
    const float phase = static_cast<float>(std::fmod(subStep.time * kWindPhaseRate, 1.0));
    std::vector<Entity*>& found = world_.physics.GetScratchList();
    PhysicsWorld::GetObjectsInRect(Bits(CollisionType::Hanging), *world_.physics.world,
                                   Grown(world_.camera.visibleRect, kViewMargin), found);
    for (const Entity* entity : found) {
        b2Body* body = entity != nullptr ? entity->body : nullptr;
        if (body == nullptr || body->GetType() != b2_dynamicBody)
            continue;
        const b2Vec2 c = body->GetWorldCenter();
        // The factors are 1/6 and 1/3 of a cycle per metre. Two bodies 3 metres apart horizontally
        // are half a cycle apart and get pushed in opposite directions.
        const float wave = std::cos(6.2831855f * (c.x * 0.16666667f + phase + c.y * 0.33333334f));
        // With the fixed step the peak is 0.0334 * 200 / 120, about 0.056, purely sideways. It
        // acts at the centre of mass and so adds no spin, and the last argument wakes sleeping
        // bodies, which would otherwise ignore the force.
        const b2Vec2 force(wave * (subStep.dt * kWindStrength) / 120.0f, 0.0f);
        body->ApplyForce(force, c, true);
    }
}

void PhysicsSimulator::Step(const FrameTime& frame)
{
    clock_ += frame.dt;
    // Time that does not fill a step is carried over. With 0.01 carried and a frame of 0.05, 0.06
    // is available: one step runs, about 0.0266 remains and alpha is about 0.79.
    const float available = remainder_ + frame.dt;
    const auto steps = static_cast<std::int32_t>(available / kFixedStep);
    remainder_ = std::fmod(available, kFixedStep);
    const float alpha = remainder_ / kFixedStep;
    // The simulation trails the frame by the remainder, so this is the moment the last sub-step
    // reaches.
    const double lastTime = frame.time - static_cast<double>(remainder_);
    for (std::int32_t i = 0; i < steps; ++i) {
        const bool last = i == steps - 1;
        FrameTime subStep = frame;
        subStep.dt = kFixedStep;
        // The earlier sub-steps are stamped one fixed step apart before the last one.
        subStep.time = lastTime - static_cast<double>(steps - 1 - i) * static_cast<double>(kFixedStep);
        // Only the pose just before the last step matters, because drawing blends between it and
        // the pose after that step. A frame without steps keeps the saved pose and merely gets a
        // larger alpha.
        if (last) {
            for (const auto& [id, entity] : world_.registry.View(EntityType::PhysicalObject)) {
                if (!entity->keepOwnPosition || entity->body == nullptr)
                    continue;
                const b2Vec2& p = entity->body->GetPosition();
                entity->previousPosition = {MetresToUnits(p.x), MetresToUnits(p.y)};
                entity->previousAngle = entity->body->GetAngle();
            }
        }
        // The wind has to be applied anew before each step, as Box2D clears the forces once a step
        // is done.
        ApplyWind(subStep);
        world_.physics.world->Step(kFixedStep, kVelocityIterations, kPositionIterations);
        lastSubStep_ = subStep;
    }
    // Runs even when no step fitted, so drawn motion and fades advance with the frame and not with
    // the physics rate.
    UpdatePhysicalObjects(frame, alpha);
    for (const auto& [id, entity] : world_.registry.View(EntityType::ShapeObject)) {
        auto& shape = static_cast<ShapeObject&>(*entity);
        shape.occupied = PhysicsWorld::OverlapsObjects(*world_.physics.world, shape.GetBounds());
    }
}

void PhysicsSimulator::UpdatePhysicalObjects(const FrameTime& frame, float alpha)
{
    // Replacing or destroying changes the registry, so the objects are taken first.
    std::vector<PhysicalObject*>& objects = objectScratch_;
    objects.clear();
    for (const auto& [id, entity] : world_.registry.View(EntityType::PhysicalObject))
        objects.push_back(static_cast<PhysicalObject*>(entity));
    for (PhysicalObject* object : objects) {
        if (object->keepOwnPosition && object->body != nullptr) {
            const b2Vec2& p = object->body->GetPosition();
            const fpVector2 bodyPosition(MetresToUnits(p.x), MetresToUnits(p.y));
            // From 100 to 110 with alpha 0.25 this gives 102.5, so what is drawn lags the body by
            // up to one step. The angle can be blended the same way without wrapping, since Box2D
            // lets a body's angle run past a full turn.
            object->position = object->previousPosition + (bodyPosition - object->previousPosition) * alpha;
            object->angle = object->previousAngle + (object->body->GetAngle() - object->previousAngle) * alpha;
        }
        const PhysicalObjectDefinition& definition = object->GetDefinition();
        const fpVector2 position = object->GetPosition();
        // Bounded by both lists, so a segment without a definition is left alone. Attach is a
        // fraction of the bounds: (0.5, 0) is the middle of the edge with the smallest y.
        for (std::size_t k = 0; k < object->ropeSegments.size() && k < definition.Ropes.size(); ++k) {
            const fpVector2& attach = definition.Ropes[k].Attach;
            object->ropeSegments[k].objectEnd = {position.x + object->boundsOffset.x + attach.x * object->boundsSize.x,
                                                 position.y + object->boundsOffset.y + attach.y * object->boundsSize.y};
        }
        // An object awaiting replacement never reaches the fade below. Rest is taken from Box2D
        // putting the body to sleep, so anything that keeps waking the body delays the
        // replacement.
        if (object->settles && !definition.ReplacementWhenStill.empty()) {
            if (object->body != nullptr && !object->body->IsAwake() && lifeCycle_.replaceWhenStill)
                lifeCycle_.replaceWhenStill(*object);
            continue;
        }
        if (!object->fade.running)
            continue;
        if (object->fade.timeLeft > 0.0f)
            object->fade.timeLeft -= frame.dt;
        // Kept as the last use of the object in the pass, because the hook may have deleted it. A
        // fade that is running with no time left is removed in this same pass.
        if (object->fade.timeLeft <= 0.0f && lifeCycle_.destroyEntityImmediate)
            lifeCycle_.destroyEntityImmediate(*object);
    }
}

bool PhysicsSimulator::GetObjectsInRect(std::uint32_t mask, const fpRect& rect, std::vector<Entity*>& out)
{
    const std::size_t before = out.size();
    PhysicsWorld::GetObjectsInRect(mask, *world_.physics.world, rect, out);
    // Only the newly appended part is cleaned of nulls; whatever the caller already had in the
    // list stays as it was.
    out.erase(std::remove(out.begin() + static_cast<std::ptrdiff_t>(before), out.end(), nullptr), out.end());
    return out.size() > before;
}

bool PhysicsSimulator::GetUnitsInRect(const fpRect& rect, std::vector<GameObject*>& out)
{
    const std::size_t before = out.size();
    std::vector<Entity*>& found = world_.physics.GetScratchList();
    PhysicsWorld::GetObjectsInRect(Bits(CollisionType::Actor), *world_.physics.world, rect, found);
    for (Entity* entity : found) {
        if (IsUnit(entity))
            out.push_back(static_cast<GameObject*>(entity));
    }
    return out.size() > before;
}

bool PhysicsSimulator::GetGameObjectsInRect(const fpRect& rect, std::vector<GameObject*>& out)
{
    const std::size_t before = out.size();
    std::vector<Entity*>& found = world_.physics.GetScratchList();
    PhysicsWorld::GetObjectsInRect(Bits(CollisionType::Interaction), *world_.physics.world, rect, found);
    for (Entity* entity : found) {
        if (entity == nullptr || entity->type != EntityType::GameObject)
            continue;
        auto* object = static_cast<GameObject*>(entity);
        // The query alone accepts a mere touch. For a rectangle from 0 to 50, an object spanning
        // 30 to 90 overlaps, yet its centre at 60 lies outside and it is skipped. A centre exactly
        // on an edge counts.
        if (object->GetDefinition().RequireCenterOverlap) {
            const float centre = object->GetPosition().x + object->boundsOffset.x + object->boundsSize.x / 2.0f;
            if (centre < rect.x || centre > rect.Right())
                continue;
        }
        out.push_back(object);
    }
    return out.size() > before;
}

bool PhysicsSimulator::GetObjectAtTile(const iVector2& tile, std::uint32_t mask, Entity::ID excluded, Entity::ID& out)
{
    // Uses its own buffer, so a caller still walking the physics world's scratch list can ask
    // about tiles.
    tileScratch_.clear();
    PhysicsWorld::GetObjectsInRect(mask, *world_.physics.world, TileRect(tile), tileScratch_);
    for (const Entity* entity : tileScratch_) {
        // Overlap is not enough, since a body may reach into neighbouring tiles; the entity's own
        // tile has to match.
        if (entity != nullptr && entity->GetTilePosition() == tile && entity->id != excluded) {
            out = entity->id;
            return true;
        }
    }
    out = Entity::ID();
    return false;
}

GameObject* PhysicsSimulator::GetUnitAtTile(const iVector2& tile)
{
    tileScratch_.clear();
    PhysicsWorld::GetObjectsInRect(Bits(CollisionType::Actor), *world_.physics.world, TileRect(tile), tileScratch_);
    for (Entity* entity : tileScratch_) {
        if (IsUnit(entity) && entity->GetTilePosition() == tile)
            return static_cast<GameObject*>(entity);
    }
    return nullptr;
}

bool PhysicsSimulator::IsTileBlocked(const iVector2& tile, const Actor* ignored)
{
    Entity::ID door;
    if (GetObjectAtTile(tile, Bits(CollisionType::Door), Entity::ID(), door))
        return true;
    // Without the hook no unit blocks a tile. The ignored actor lets a unit ask about the tile it
    // stands on.
    if (lifeCycle_.actorAtTile) {
        const Actor* actor = lifeCycle_.actorAtTile(tile);
        if (actor != nullptr && actor != ignored)
            return true;
    }
    const TileMap* map = world_.GetTileMapAt(tile);
    // A tile outside the maps has no flags and so does not block. Flags of 0x2000000 block, while
    // 0x22000000 also carries the slope bit and stays passable.
    const std::uint32_t flags = map != nullptr ? map->GetLayerFlags(tile) : 0;
    return (flags & kBlockedCell) != 0 && (flags & kSlopeField1) == 0;
}

} // namespace qrn
