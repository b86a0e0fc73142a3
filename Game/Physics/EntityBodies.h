#pragma once
// Bodies and main fixtures of entities, and the embed test of a spawned object's outline.
#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"

class b2Body;
class b2Fixture;
class b2PolygonShape;
class b2World;
struct b2FixtureDef;

namespace qrn {

class Effect;
class Entity;
class GameObject;
class PhysicalObject;
struct PhysicsWorld;
class Ladder;
class ShapeObject;
class TileMap;

// A rectangle in world units as a box in the body's frame.
void SetBoxShape(b2PolygonShape& shape, const fpRect& box);

// The entity's bounds grown on each side by its margin, relative to its position.
fpRect GrownBounds(const Entity& entity);

// Makes a static or dynamic body at the position (world units) with the entity as user data and
// stores it on the entity. Damping 0, awake, sleeping allowed.
b2Body* CreateBodyForEntity(b2World& world, const fpVector2& position, const fpVector2& velocity, float angle,
                            float angularVelocity, bool dynamic, bool bullet, Entity& entity);

// Creates the fixture with no category bits: the caller adds the entity's category and mask.
b2Fixture* CreateMainFixture(b2Body& body, const b2FixtureDef& definition);

// Sets or clears bits in the entity's category and in its main fixture's.
void SetCategoryBits(std::uint32_t bits, Entity& entity, bool on);
// Stores the mask on the entity and its main fixture.
void SetCollisionMask(std::uint32_t mask, Entity& entity);

// Replaces the main fixture by a box of the entity's current grown bounds with the old one's
// material, filter and sensor flag.
void ResizeMainFixture(Entity& entity, b2Fixture& old);

// Static bodies of the kinds that need no definition, at the entity's position. A tile map's bounds
// become its active layer's rectangle and its chains are built; a ladder's box stands on its foot,
// category "ladder"; a rectangle shape object gets a sensor box, category bit 256 (other shapes no
// fixture).
b2Body* CreateTileMapBody(b2World& world, TileMap& map, const std::vector<TileMap*>& maps);
b2Body* CreateLadderBody(b2World& world, Ladder& ladder);
// A static body whose main box is the definition's collision box grown by its margin (a unit's is
// denser and rougher); an interactive object adds an "interaction" sensor over its area, and one whose
// collision goes with its enabled state trades its category for "background_object" while disabled.
b2Body* CreateGameObjectBody(b2World& world, GameObject& object);
b2Body* CreateShapeObjectBody(b2World& world, ShapeObject& shape);
// A static body without fixtures.
b2Body* CreateEffectBody(b2World& world, Effect& effect);

// The dynamic body of a physical object, drawn interpolated from now on: its outline split into convex
// fixtures (the box of its grown bounds when it has under 3 points, a square of 60 units when nothing
// valid is left), its definition's material, damping and gravity factor, and its ropes hung from
// the ceiling above them ("interior" traced upwards, else 50 units up) on the ground body. An object
// made across solid cells of the maps, when it collides with "interior", passes through once, and
// without a tag text starts to fade.
b2Body* CreatePhysicalObjectBody(PhysicsWorld& physics, PhysicalObject& object, const std::vector<TileMap*>& maps);

// The body of any entity by its kind; projectiles and world texts have none (null).
b2Body* CreateBody(PhysicsWorld& physics, Entity& entity, const std::vector<TileMap*>& maps);

// An outline of a physical object: points in world units.
struct OutlinePolygon
{
    std::vector<fpVector2> world;
    // The bounds of the world points.
    fpRect Bounds() const;
};

// True when an edge of a polygon crosses a solid cell of a map whose rectangle overlaps it.
bool IsPolygonEmbedded(const std::vector<OutlinePolygon>& polygons, const std::vector<TileMap*>& maps);

} // namespace qrn
