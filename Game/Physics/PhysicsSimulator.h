#pragma once
// The battle member that runs the physics: it steps the World's Box2D world at a fixed rate and
// interpolates what is drawn between steps, keeps the World's list of active entities, looks after
// physical objects between steps (rope ends, replacement when still, fading), marks occupied shape
// objects and answers which entity stands on a tile.
#include <box2d/box2d.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "Framework/Code/Common/Core/Easing.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Physics/FrameTime.h"
#include "Game/World/Entity.h"

namespace qrn {

// A push away from a centre, applied at the next post-step to the bodies of the mask inside the
// circle, scaled by the falloff easing of the distance.
struct RadialForceRequest
{
    fpVector2 centre;
    // World units.
    float radius = 0.0f;
    float strength = 0.0f;
    std::uint32_t mask = 0;
    // An easing kind; one out of range pushes nothing, yet still turns what it finds.
    EasingType falloff = EasingType::Linear;
};

// A push on one physical object at a point, in world units.
struct EntityForceRequest
{
    Entity::ID entity;
    fpVector2 force;
    fpVector2 point;
};

class Actor;
class GameObject;
class PhysicalObject;
class TileMap;
class World;

// What the World's life cycle does on the simulator's behalf; a hook left empty is skipped.
struct PhysicsLifeCycle
{
    // Replaces a physical object that has come to rest by its "ReplacementWhenStill".
    std::function<void(PhysicalObject&)> replaceWhenStill;
    // Removes an entity at once, body included.
    std::function<void(Entity&)> destroyEntityImmediate;
    // The unit standing on a tile, as the tactics code tracks it; null when none.
    std::function<Actor*(const iVector2&)> actorAtTile;
};

class PhysicsSimulator : public b2ContactListener
{
public:
    // The fixed step: the float with the bits 0x3D08EB43, about 29.915 steps a second.
    static constexpr float kFixedStep = 0.033427488f;
    static constexpr std::int32_t kVelocityIterations = 6;
    static constexpr std::int32_t kPositionIterations = 2;

    // The World's physics world must exist: the simulator listens to its contacts until destroyed.
    explicit PhysicsSimulator(World& world, PhysicsLifeCycle lifeCycle = {});
    ~PhysicsSimulator() override;
    PhysicsSimulator(const PhysicsSimulator&) = delete;
    PhysicsSimulator& operator=(const PhysicsSimulator&) = delete;

    // Before the other members: the World's active entities are those near the view (also around maps
    // moved away from their reference position), the active actor and every unit that acts or moves;
    // sorted by id, no duplicates.
    void UpdateActiveEntities();
    // Runs the fixed steps that fit into the carried remainder plus the frame's dt, then the upkeep of
    // physical objects and shape objects.
    void Step(const FrameTime& frame);

    // After the other members: applies the queued forces in queue order, radial ones first, and
    // empties both queues. Box2D clears forces after a step, so they act in the next step run.
    void PostStep();
    void QueueRadialForce(const RadialForceRequest& request);
    void QueueEntityForce(const EntityForceRequest& request);
    // Pushes every loose (hanging or debris) dynamic body near the view once by the force in world units.
    void Shake(const fpVector2& force);

    // Debris stuck in the map's solid cells falls through the map chains: a contact of a fixture of
    // exactly "interior" with one of exactly "debris" is disabled once for an object spawned inside
    // solid cells, and whenever the debris centre lies in a solid cell that is no slope.
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    // Impacts of physical objects play their collision sound.
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;
    // The collision sound of one entity of a contact: impulse and speed at the point above their
    // thresholds, out of its cooldown; louder from the minimum impulse to the maximum.
    void ReportImpact(const fpVector2& point, Entity& entity, float impulse);

    // Sways the hanging objects near the view in a slow travelling wave; run before each Box2D step.
    void ApplyWind(const FrameTime& subStep);

    // The body and fixtures of the entity by its kind, against the World's tile maps.
    b2Body* CreateBody(Entity& entity);

    // Appends what the World's physics world finds; true when anything was appended.
    bool GetObjectsInRect(std::uint32_t mask, const fpRect& rect, std::vector<Entity*>& out);
    // Units touching the rectangle with their "actor" fixtures.
    bool GetUnitsInRect(const fpRect& rect, std::vector<GameObject*>& out);
    // Game objects found through their interaction sensors; one that requires its centre to overlap
    // counts only when its horizontal centre lies within the rectangle's left and right edges.
    bool GetGameObjectsInRect(const fpRect& rect, std::vector<GameObject*>& out);
    // The first entity over the tile's rectangle whose own tile it is, other than the excluded one.
    bool GetObjectAtTile(const iVector2& tile, std::uint32_t mask, Entity::ID excluded, Entity::ID& out);
    GameObject* GetUnitAtTile(const iVector2& tile);
    // A door on the tile, another unit on it, or a blocked cell that is not a slope.
    bool IsTileBlocked(const iVector2& tile, const Actor* ignored);

    // Seconds carried into the next frame, below one fixed step.
    float GetRemainder() const { return remainder_; }
    // The sum of all frame times stepped; the time base of impact sounds.
    double GetClock() const { return clock_; }
    // The record of the last sub-step run; the wind reads its time.
    const FrameTime& GetLastSubStep() const { return lastSubStep_; }

private:
    std::vector<TileMap*> TileMaps() const;
    void AppendActive(const fpRect& rect);
    void UpdatePhysicalObjects(const FrameTime& frame, float alpha);

    void ApplyRadialForce(const RadialForceRequest& request);
    void ApplyEntityForce(const EntityForceRequest& request);

    std::vector<RadialForceRequest> radialForces_;
    std::vector<EntityForceRequest> entityForces_;
    World& world_;
    PhysicsLifeCycle lifeCycle_;
    std::vector<Entity*> tileScratch_;
    std::vector<PhysicalObject*> objectScratch_;
    float remainder_ = 0.0f;
    double clock_ = 0.0;
    FrameTime lastSubStep_;
};

} // namespace qrn
