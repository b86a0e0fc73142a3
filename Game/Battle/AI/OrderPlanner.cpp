/*
 * Runs one unit's decision from an empty plan to an applied order. Plan builds the queue on its
 * first call, then lets the front calculator add orders until the budget or the queue runs out,
 * and sorts once the queue is empty. A choice is then set from outside, and ApplyChosenOrder
 * copies that order to the unit and resets everything for the next decision. The calculators reach
 * back into the planner for contexts, tile checks and queuing their follow-ups.
 */
#include "Game/Battle/AI/OrderPlanner.h"

#include <algorithm>

#include "Framework/Code/Common/Core/Assert.h"
#include "Game/Actions/ActionStep.h"
#include "Game/Battle/AI/ApproachTiles.h"
#include "Game/Battle/AI/FleeOrdersCalculator.h"
#include "Game/Battle/AI/IdleOrderCalculator.h"
#include "Game/Battle/AI/OrderCalculator.h"
#include "Game/Battle/AI/OrderChoice.h"
#include "Game/Battle/AI/PrepareAttackOrdersCalculator.h"
#include "Game/Battle/ActorActionSimulator.h"
#include "Game/Battle/BarkSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/World/Actor.h"
#include "Game/World/Graph.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Node kinds a calculator passes over while the player has not seen the tile.
constexpr std::int32_t kHiddenBlockingNodeFlags = 0x13;

} // namespace

OrderPlanner::OrderPlanner(Simulator* simulator, World& world) : simulator_(simulator), world_(&world) {}

OrderPlanner::~OrderPlanner() = default;

void OrderPlanner::Reset()
{
    orders_.clear();
    queue_.clear();
    chosen_ = -1;
    unit_ = Entity::ID();
    // Makes the next Plan build a new queue; otherwise the empty one would count as a finished
    // plan.
    built_ = false;
    calls_ = 0;
}

bool OrderPlanner::Plan(Actor& unit)
{
    ++calls_;
    if (!built_) {
        BuildQueue(unit);
        built_ = true;
    }
    // What is left over is not carried to the next call. A flee search over 5 usable tiles costs 1
    // + 5 + 1 = 7, so at 2 a call it takes four calls when it starts on a full budget.
    std::int32_t budget = kBudgetPerCall;
    while (!queue_.empty() && budget > 0) {
        // Held while it runs: its hand-over may insert behind it.
        const std::shared_ptr<OrderCalculator> front = queue_.front();
        const std::int32_t before = budget;
        // The guard is tested first, so a guarded calculator is dropped without running or queuing
        // a follow-up.
        if (front->IsGuarded() || front->Evaluate(unit, orders_, budget)) {
            // Looked up by pointer, so the right entry is removed even if the run changed the
            // queue.
            const auto at = std::find(queue_.begin(), queue_.end(), front);
            if (at != queue_.end())
                queue_.erase(at);
        } else if (budget == before) {
            // Unfinished without spending anything: it would spin; carry on next call.
            QRN_ASSERT(false, "an order calculator paused without spending its budget");
            break;
        }
    }
    if (!queue_.empty())
        return false;
    // Indices into the orders mean something only from here on. Orders with equal scores end up in
    // no particular order.
    std::sort(orders_.begin(), orders_.end(), [](const AIOrder& a, const AIOrder& b) { return a.score > b.score; });
    return true;
}

void OrderPlanner::BuildQueue(Actor& unit)
{
    if (queueBuilder) {
        queueBuilder(unit, *this);
        return;
    }
    // A charged shot is the only order.
    if (unit.charging && TryChargedAttack(unit))
        return;
    const bool walk = CanPerformAction(unit, "walk", MakeContext(unit));
    if (unit.alerted) {
        auto attack = std::make_shared<PrepareAttackOrdersCalculator>();
        // The approach is queued only if the attack calculator skips, and it then runs ahead of
        // Flee and Idle.
        if (walk)
            attack->SetSkipFollowUp(MakeApproachCalculator(unit.GetAIDefinition()));
        Append(std::move(attack));
    }
    if (walk)
        Append(std::make_shared<FleeOrdersCalculator>());
    // Last, so that it sees the orders of the others, follow-ups included.
    Append(std::make_shared<IdleOrderCalculator>());
}

void OrderPlanner::Append(std::shared_ptr<OrderCalculator> calculator)
{
    calculator->SetPlanner(this);
    queue_.push_back(std::move(calculator));
}

// Writes straight into the orders and leaves the queue empty, so the same Plan call finishes at
// once.
bool OrderPlanner::TryChargedAttack(Actor& unit)
{
    const AIDefinition& ai = unit.GetAIDefinition();
    if (!ai.AttackOrderBaseWeight.IsSet() || !CanPerformAction(unit, "attack", MakeContext(unit)))
        return false;
    AIOrder order = AIOrder::Fire(unit.GetTilePosition(), unit.chargeAngle, Entity::ID());
    order.ApplyWeight(ai.AttackOrderBaseWeight, 0.0f);
    orders_.push_back(std::move(order));
    return true;
}

bool OrderPlanner::ApplyChosenOrder(Actor& unit)
{
    // Also catches the index 0 that is set for an empty plan. A failure resets nothing, so the old
    // plan stays until Reset is called.
    if (orders_.empty() || chosen_ < 0 || static_cast<std::size_t>(chosen_) >= orders_.size())
        return false;
    unit.aiOrder = orders_[static_cast<std::size_t>(chosen_)];
    if (simulator_ != nullptr)
        simulator_->GetTacticsController().GetBarks().BarkOrder(unit);
    // Raised before the reset, which would set the call count back to 0.
    orderApplied.Raise(unit, calls_);
    Reset();
    return true;
}

bool OrderPlanner::IsTileBlocked(const iVector2& tile) const
{
    TileMap* map = world_->GetTileMapAt(tile);
    const GraphNode* node = map != nullptr ? map->GetNode(tile) : nullptr;
    // A tile outside the maps ends up here too, since it has no node.
    if (node == nullptr)
        return true;
    // The blocked reading of the cell, not the fog: a seen wall must not become a destination.
    return (node->flags & kHiddenBlockingNodeFlags) != 0 && world_->IsTileOpen(tile);
}

// The calculator queued last runs first: with A in front and C behind it, adding B gives A, B, C.
// The front keeps its place because it may still be running.
void OrderPlanner::QueueBehindFront(std::shared_ptr<OrderCalculator> calculator)
{
    calculator->SetPlanner(this);
    if (queue_.empty())
        queue_.push_back(std::move(calculator));
    else
        queue_.insert(queue_.begin() + 1, std::move(calculator));
}

ActionContext OrderPlanner::MakeContext(Actor& unit) const
{
    if (simulator_ != nullptr)
        return simulator_->GetTacticsController().GetActions().MakeContext(unit);
    return ActionContext(nullptr, world_, &unit);
}

} // namespace qrn
