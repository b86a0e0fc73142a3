/*
 * Answers the teleport action's questions by forwarding them to the battle's targeting services,
 * tile map, path finder, tactics and sequences. It keeps no state of its own beyond three borrowed
 * pointers, so each answer reflects the battle at the moment of the call. Missing results are
 * turned into plain values: an empty optional, an empty list or a distance of 0. The teleport
 * itself is not carried out here but handed to the sequence simulator, and the queue can then be
 * asked whether a teleport is the step in front.
 */
#include "Game/Battle/TeleportActionBattle.h"

#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/Sequence.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSceneSteps.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Battle/Targeting.h"
#include "Game/Navigation/PathFinder.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/Graph.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// The floor search goes down as far as the map does.
constexpr std::int32_t kAnyDepth = -1;

} // namespace

// The three objects are borrowed, not owned, and must outlive this one.
TeleportActionBattle::TeleportActionBattle(World& world, Simulator& simulator, TacticsController& tactics)
    : world_(&world), simulator_(&simulator), tactics_(&tactics)
{}

GameObject* TeleportActionBattle::PickRandomHostile(const ActionContext& context)
{
    return tactics_->GetStandIns().targeting.PickRandomHostile(context);
}

std::optional<iVector2> TeleportActionBattle::FindFloorNodeBelow(const iVector2& tile) const
{
    const GraphNode* node = simulator_->GetTileMapSimulator().FindFloorNodeBelow(tile, kAnyDepth);
    if (node == nullptr)
        return std::nullopt;
    // The coordinates are copied out, so the caller holds no pointer into the graph.
    return iVector2{node->tileX, node->tileY};
}

// An empty list comes back when there is no path finder as well as when the request yields no
// tree.
std::vector<iVector2> TeleportActionBattle::GetReachableTiles(const PathRequest& request)
{
    std::vector<iVector2> tiles;
    if (world_->pathFinder == nullptr)
        return tiles;
    const std::shared_ptr<PathTree> tree = world_->pathFinder->BuildTree(request);
    if (tree != nullptr)
        tree->AppendTiles(tiles);
    return tiles;
}

bool TeleportActionBattle::IsTileTaken(const iVector2& tile)
{
    return tactics_->GetActorAtTile(tile, nullptr, false) != nullptr;
}

// The quality goes out as its number: 0 for none, 1 for partial, 2 for full.
std::int32_t TeleportActionBattle::EvaluateCover(const ActionContext& context)
{
    return ToNumber(tactics_->GetStandIns().targeting.EvaluateCover(context));
}

// Only a Clear line counts: a tile on which the best enemy line is Covered or Blocked gives false.
bool TeleportActionBattle::IsInClearLineOfFire(const ActionContext& context, float range)
{
    return tactics_->GetStandIns().targeting.GetBestEnemyLineOfFire(context, range) == LineOfFire::Clear;
}

bool TeleportActionBattle::AnyHostileInRect(const fpVector2& halfSize, const ActionContext& context)
{
    return tactics_->GetStandIns().targeting.AnyHostileInRect(halfSize, context);
}

// Returns 0 when no hostile is within the range; a hostile at distance 0 gives the same answer.
float TeleportActionBattle::GetNearestHostileDistance(const ActionContext& context, float range)
{
    GameObject* nearest = nullptr;
    float distance = 0.0f;
    if (!tactics_->GetStandIns().targeting.FindNearestHostileWithin(context, range, nearest, distance))
        return 0.0f;
    return distance;
}

void TeleportActionBattle::PostTeleport(const Actor& unit, const iVector2& tile, const std::string& vanishEffect,
                                        const std::string& appearEffect)
{
    simulator_->GetSequenceSimulator().PostTeleport(unit.id, tile, vanishEffect, appearEffect, std::string());
}

// There are three outcomes: an untouched default when no step is unfinished, `any` alone when
// another kind of step is in front, and `teleport` with its unit when the front step is a
// teleport.
TeleportQueueFront TeleportActionBattle::GetQueueFront() const
{
    TeleportQueueFront front;
    const Sequence* step = FindFirstUnfinishedStep(world_->sequenceQueue);
    if (step == nullptr)
        return front;
    front.any = true;
    if (const auto* teleport = dynamic_cast<const SequenceTeleport*>(step)) {
        front.teleport = true;
        front.unit = teleport->unit;
    }
    return front;
}

} // namespace qrn
