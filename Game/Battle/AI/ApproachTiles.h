#pragma once
// Tile filters the attack and approach calculators share: where a flyer may hover, the one tile
// nearest the enemy, and the approach calculator a unit's AI asks for.
#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/World/Entity.h"

namespace qrn {

class AIDefinition;
class Actor;
class OrderCalculator;
class OrderPlanner;
class Targeting;
class World;
struct GraphNode;

// The battle's shared targeting queries.
Targeting& GetTargeting(OrderPlanner& planner);
// The graph node under the unit; null without one or without a battle.
GraphNode* GetUnitNode(OrderPlanner& planner, const Actor& unit);
// The advanced approach when its weight is set, else the plain one.
std::shared_ptr<OrderCalculator> MakeApproachCalculator(const AIDefinition& definition);
// A walker may use every tile; a flyer needs headroom of its "MinFlyHeight" and no lone ledge gap.
bool IsApproachTileUsable(const iVector2& tile, OrderPlanner& planner, const Actor& unit);
// Moves the tiles a flyer can hover on to the front (even columns first, odd ones only when fewer
// than ten were found) and sets `count` to how many.
void SelectFlyingTiles(OrderPlanner& planner, const Actor& unit, std::vector<iVector2>& tiles, std::int32_t& count);
// Cuts the list to the tile nearest a hostile in walking steps (a random one of the far half when
// that is where the unit stands); count becomes 1.
void KeepClosestTile(OrderPlanner& planner, Actor& unit, std::vector<iVector2>& tiles, std::int32_t& count);
// Squared distance from the point to the centre of the entity's bounds; the largest float when the
// id names no entity.
float AIDistanceSquared(const World& world, const fpVector2& point, Entity::ID id);

} // namespace qrn
