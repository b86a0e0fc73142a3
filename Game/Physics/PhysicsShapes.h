#pragma once
// Shapes checked before Box2D sees them: its asserts abort the process on degenerate polygons and
// chains, so what would be degenerate makes no fixture here.
#include <box2d/box2d.h>

#include <vector>

namespace qrn {

// Drops the middle point of every cyclic triple that is collinear (within 1e-5).
void RemoveCollinearPoints(std::vector<b2Vec2>& points);

// Welds points no farther apart than the linear slop, keeps their convex hull and sets the shape from it when
// the hull has 3 to 8 points and an area above 1e-4 square metres; false leaves the shape alone.
bool SetGuardedPolygon(b2PolygonShape& shape, const b2Vec2* points, int count);

// Splits a polygon (metres, body frame) into fixtures of at most 8 points fanned around its first
// point; returns how many fixtures were made.
int AddConvexFixtures(const std::vector<b2Vec2>& points, b2Body& body, const b2FixtureDef& definition);

// Welds neighbouring vertices no farther apart than the linear slop, then makes a loop (at least 3 vertices)
// or a chain (at least 2, its ghost vertices the end edges extended by their length); else nothing.
b2Fixture* CreateGuardedChain(b2Body& body, std::vector<b2Vec2> vertices, bool closed, const b2FixtureDef& definition);

} // namespace qrn
