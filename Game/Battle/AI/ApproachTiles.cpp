/*
 * Supplies the tile checks and small lookups that the order calculators build on. For flyers,
 * IsApproachTileUsable judges a tile by the graph and world cells alone, and SelectFlyingTiles
 * adds the open-run rule and a test against actors and cover. The list functions work in place:
 * accepted tiles move to the front of the caller's vector and the count says how many there are,
 * so the original order is lost. Most functions need a planner with a simulator and assert it.
 */
#include "Game/Battle/AI/ApproachTiles.h"

#include <algorithm>
#include <limits>

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Game/Actions/ActionStep.h"
#include "Game/Battle/AI/AdvancedApproachOrderCalculator.h"
#include "Game/Battle/AI/ApproachOrderCalculator.h"
#include "Game/Battle/AI/OrderPlanner.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Battle/Targeting.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/Definitions/Battle/GameObjectTypes.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Physics/PhysicsWorld.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/Graph.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// A node over a one-cell gap in a floor, walled on both sides: too tight for a flyer.
constexpr std::int32_t kGapNodeFlag = 0x100;
// Rows a flyer hovers over must hold no floor, slope or solid.
constexpr std::int32_t kNoHoverFlags = 0x1c;
// A flyer rests on a run of open nodes of odd length counted upwards.
constexpr std::int32_t kOpenRunEndFlag = 0x02;
// The odd columns are looked at only when the even ones gave fewer tiles than this.
constexpr std::int32_t kEnoughFlyingTiles = 10;
// Only actors and cover are fetched as obstacles; floors and solids are judged through node flags
// and world cells.
constexpr auto kFlyingObstacleMask =
    static_cast<std::uint32_t>(ToNumber(CollisionType::Actor) | ToNumber(CollisionType::Cover));

// Counts open nodes from the tile upwards, y decreasing, until a node is missing, has no flags or
// carries the end flag. The stopping node is not counted, so a tile that stops the run itself
// gives 0.
std::int32_t OpenRunUpwards(TileMapSimulator& tileMaps, const iVector2& tile)
{
    std::int32_t run = 0;
    for (iVector2 at = tile;; --at.y) {
        const GraphNode* node = tileMaps.GetNode(at);
        if (node == nullptr || node->flags == 0 || (node->flags & kOpenRunEndFlag) != 0)
            return run;
        ++run;
    }
}

// Touching edges are no overlap: a box from x = 0 with width 10 and one starting at x = 10 fail
// the strict comparison.
bool OverlapsStrictly(const fpRect& a, const fpRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

} // namespace

Targeting& GetTargeting(OrderPlanner& planner)
{
    QRN_ASSERT(planner.GetSimulator() != nullptr, "targeting without the battle");
    return planner.GetSimulator()->GetTacticsController().GetStandIns().targeting;
}

GraphNode* GetUnitNode(OrderPlanner& planner, const Actor& unit)
{
    if (planner.GetSimulator() == nullptr)
        return nullptr;
    return planner.GetSimulator()->GetTileMapSimulator().GetEntityNode(unit);
}

std::shared_ptr<OrderCalculator> MakeApproachCalculator(const AIDefinition& definition)
{
    if (definition.AdvancedApproachOrderBaseWeight.IsSet())
        return std::make_shared<AdvancedApproachOrderCalculator>();
    return std::make_shared<ApproachOrderCalculator>();
}

bool IsApproachTileUsable(const iVector2& tile, OrderPlanner& planner, const Actor& unit)
{
    const GameObjectDefinition& definition = unit.GetDefinition();
    if (!definition.IsFlying)
        return true;
    QRN_ASSERT(planner.GetSimulator() != nullptr, "flying tiles without the battle");
    TileMapSimulator& tileMaps = planner.GetSimulator()->GetTileMapSimulator();
    const World& world = planner.GetWorld();
    const GraphNode* node = tileMaps.GetNode(tile);
    // Both neighbours must be solid for the tile to be refused; a gap that is open on one side
    // passes.
    if (node != nullptr && (node->flags & kGapNodeFlag) != 0 &&
        (world.GetWorldCell({tile.x - 1, tile.y}) & cell::kSolid) != 0 &&
        (world.GetWorldCell({tile.x + 1, tile.y}) & cell::kSolid) != 0)
        return false;
    // Starts at the tile itself and goes down. A MinFlyHeight of 3 tests y, y + 1 and y + 2, and a
    // height of 0 tests nothing. Rows without a node do not count against the tile.
    for (std::int32_t row = 0; row < definition.MinFlyHeight; ++row) {
        const GraphNode* below = tileMaps.GetNode({tile.x, tile.y + row});
        if (below != nullptr && (below->flags & kNoHoverFlags) != 0)
            return false;
    }
    return true;
}

void SelectFlyingTiles(OrderPlanner& planner, const Actor& unit, std::vector<iVector2>& tiles, std::int32_t& count)
{
    count = 0;
    if (tiles.empty())
        return;
    QRN_ASSERT(planner.GetSimulator() != nullptr, "flying tiles without the battle");
    TileMapSimulator& tileMaps = planner.GetSimulator()->GetTileMapSimulator();
    World& world = planner.GetWorld();

    // One query over all the tiles, one row and column beyond so bounds standing on the edge count.
    iVector2 low = tiles.front();
    iVector2 high = tiles.front();
    for (const iVector2& tile : tiles) {
        low = {std::min(low.x, tile.x), std::min(low.y, tile.y)};
        high = {std::max(high.x, tile.x), std::max(high.y, tile.y)};
    }
    // One extra column lies on each side: for tiles in columns 4 to 6 the region starts at column
    // 3 and is 6 - 4 + 3 = 5 wide, covering 3 to 7. Rows work the same way.
    const fpRect region{static_cast<float>(low.x - 1) * kTileWidthUnits,
                        static_cast<float>(low.y - 1) * kTileHeightUnits,
                        static_cast<float>(high.x - low.x + 3) * kTileWidthUnits,
                        static_cast<float>(high.y - low.y + 3) * kTileHeightUnits};
    std::vector<Entity*> obstacles;
    // Without a physics world the obstacle list stays empty and only the graph rules decide.
    if (world.physics.world != nullptr)
        PhysicsWorld::GetObjectsInRect(kFlyingObstacleMask, *world.physics.world, region, obstacles);

    const auto qualifies = [&](const iVector2& tile) {
        // The graph tests come before the obstacle scan. The run must be odd: 3 open nodes pass,
        // while 2 or 0 do not.
        if (!IsApproachTileUsable(tile, planner, unit) || OpenRunUpwards(tileMaps, tile) % 2 == 0)
            return false;
        // The unit's bounds are placed as if it stood at the bottom centre of the tile, the same
        // point the advanced approach measures from.
        const fpVector2 floor{static_cast<float>(tile.x) * kTileWidthUnits + kTileWidthUnits / 2.0f,
                              static_cast<float>(tile.y) * kTileHeightUnits + kTileHeightUnits};
        const fpRect placed{floor.x + unit.boundsOffset.x, floor.y + unit.boundsOffset.y, unit.boundsSize.x,
                            unit.boundsSize.y};
        // The unit may be among the obstacles itself; without the exception it would rule out the
        // tiles it now overlaps.
        return std::none_of(obstacles.begin(), obstacles.end(), [&](const Entity* object) {
            return object != &unit && OverlapsStrictly(placed, object->GetBounds());
        });
    };
    const auto pass = [&](std::int32_t parity) {
        // Everything before count is already accepted, so a second pass leaves the first one's
        // tiles alone. The tile swapped back to i was either examined earlier in this pass or is
        // tile i itself, so none is missed.
        for (std::size_t i = static_cast<std::size_t>(count); i < tiles.size(); ++i) {
            // Columns can be negative, and -3 % 2 is -1 in C++; without std::abs such odd columns
            // would match neither parity.
            if (std::abs(tiles[i].x) % 2 == parity && qualifies(tiles[i])) {
                std::swap(tiles[i], tiles[static_cast<std::size_t>(count)]);
                ++count;
            }
        }
    };
    // Seven tiles from the even columns lead to a second pass over the odd ones; ten or more do
    // not.
    pass(0);
    if (count < kEnoughFlyingTiles)
        pass(1);
}

void KeepClosestTile(OrderPlanner& planner, Actor& unit, std::vector<iVector2>& tiles, std::int32_t& count)
{
    count = 0;
    if (tiles.empty())
        return;
    QRN_ASSERT(planner.GetSimulator() != nullptr, "closest tile without the battle");
    Targeting& targeting = GetTargeting(planner);
    const ActionContext own = planner.MakeContext(unit);
    // If no tile has a path to a hostile, index 0 stays the choice. The strict comparison below
    // also keeps the earlier of two equal tiles.
    std::size_t best = 0;
    std::int32_t bestSteps = Targeting::kNoneSteps;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const std::int32_t steps = targeting.GetNearestHostileSteps(ActionContext::AtTile(own, tiles[i]));
        if (steps < bestSteps) {
            bestSteps = steps;
            best = i;
        }
    }
    // Standing still is no approach: a tile from the far half of the list instead.
    if (tiles[best] == own.tile) {
        // For 5 tiles this is 2 + NextInt(3). For a single tile it is 0 + NextInt(1), so the
        // argument stays above zero for any non-empty list.
        const auto n = static_cast<std::int32_t>(tiles.size());
        Random* random = GetGlobalRandom();
        QRN_ASSERT(random != nullptr, "no global random generator");
        best = static_cast<std::size_t>(n / 2 + random->NextInt(n - n / 2));
    }
    // The winner is copied to the front before the list is cut, since its old slot may be among
    // those removed.
    tiles.front() = tiles[best];
    tiles.resize(1);
    count = 1;
}

float AIDistanceSquared(const World& world, const fpVector2& point, Entity::ID id)
{
    const Entity* entity = world.registry.Find(id);
    // The largest float puts vanished entities last in an ascending sort and keeps the comparison
    // consistent.
    if (entity == nullptr)
        return std::numeric_limits<float>::max();
    const fpRect bounds = entity->GetBounds();
    const float dx = bounds.x + bounds.width / 2.0f - point.x;
    const float dy = bounds.y + bounds.height / 2.0f - point.y;
    // The root is left out because comparing squares gives the same order.
    return dx * dx + dy * dy;
}

} // namespace qrn
