/*
 * Walks through the tiles the unit can reach and offers at most one Flee order, to the tile that
 * comes out best. The work is a small state machine whose position lives in the base class's step,
 * so it can stop between two tiles when the budget runs out and go on in the next call. Setup
 * gathers the tiles, Tiles judges them one at a time while keeping the best so far, and Order
 * weighs the result and hands over.
 */
#include "Game/Battle/AI/FleeOrdersCalculator.h"

#include <algorithm>

#include "Game/Actions/ActionStep.h"
#include "Game/Battle/AI/ApproachTiles.h"
#include "Game/Battle/AI/OrderChoice.h"
#include "Game/Battle/AI/OrderPlanner.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/World/AIOrder.h"
#include "Game/World/Actor.h"

namespace qrn {

namespace {

#define QRN_FLEE_STEP_WORDS(X)                                                                                         \
    X(Setup, 0, "setup")                                                                                               \
    X(Tiles, 1, "tiles")                                                                                               \
    X(Order, 2, "order")
QRN_VOCABULARY(FleeStep, int32_t, QRN_FLEE_STEP_WORDS)

} // namespace

bool FleeOrdersCalculator::Evaluate(Actor& unit, std::vector<AIOrder>& orders, std::int32_t& budget)
{
    OrderPlanner& planner = *GetPlanner();
    const AIDefinition& ai = unit.GetAIDefinition();
    while (budget >= 1) {
        switch (static_cast<FleeStep>(step)) {
        case FleeStep::Setup: {
            // A unit with no flee weight, no walk action or no graph node under it gives up before
            // the costly search for reachable tiles.
            const ActionContext own = planner.MakeContext(unit);
            if (!ai.FleeOrderBaseWeight.IsSet() || !CanPerformAction(unit, "walk", own) ||
                GetUnitNode(planner, unit) == nullptr)
                return Skip();
            const ActorDefinition& definition = unit.GetActorDefinition();
            tiles_.clear();
            planner.GetSimulator()->GetLocomotionSimulator().GetReachableTiles(
                unit, own.tile, 0.0f, definition.WalkDistance + definition.RunDistance, tiles_);
            budget -= 1;
            step = ToNumber(FleeStep::Tiles);
            break;
        }
        case FleeStep::Tiles: {
            // Moving on costs no budget, so Order follows within the same call.
            if (index_ >= tiles_.size()) {
                step = ToNumber(FleeStep::Order);
                break;
            }
            const iVector2 tile = tiles_[index_++];
            // The index has already advanced, so a blocked tile is passed over for good and costs
            // no budget.
            if (planner.IsTileBlocked(tile))
                break;
            // The tile is judged as if the unit already stood there, while the unit itself does
            // not move.
            const ActionContext context = ActionContext::AtTile(planner.MakeContext(unit), tile);
            Targeting& targeting = GetTargeting(planner);
            const LineOfFire exposure = targeting.GetBestEnemyLineOfFire(context, ai.MaxTargetRange);
            GameObject* nearest = nullptr;
            float distance = 0.0f;
            if (!targeting.FindNearestHostileWithin(context, ai.MaxTargetRange, nearest, distance))
                distance = 0.0f;
            // Less exposed wins; among equals the farther, and the later tile on a tie.
            if (!found_ || ToNumber(exposure) < ToNumber(bestExposure_) ||
                (exposure == bestExposure_ && distance >= bestDistance_)) {
                // The first usable tile wins through found_ alone, whatever the starting exposure
                // and distance are. With equal exposure, distances 4, 6, 6 leave the second 6 as
                // the best.
                found_ = true;
                best_ = tile;
                bestExposure_ = exposure;
                bestDistance_ = distance;
            }
            budget -= 1;
            break;
        }
        case FleeStep::Order: {
            // Reached when there were no tiles or each one was blocked.
            if (!found_)
                return Skip();
            budget -= 1;
            const ActionContext own = planner.MakeContext(unit);
            Targeting& targeting = GetTargeting(planner);
            std::int32_t value = 0;
            if (GameObject* hostile = targeting.FindNearestHostile(own)) {
                // Measured from where the unit stands now, not from the chosen tile, so the order
                // gains value the closer the enemy already is. With an optimal distance of 8, an
                // enemy 3 steps away gives 5, and one 10 steps away gives 0 instead of -2.
                const std::int32_t steps = Targeting::GetPathSteps(own, hostile->GetTilePosition());
                value = std::max(0, ai.OptimalEnemyDistance - steps);
            }
            AIOrder order = AIOrder::Flee(best_);
            order.ApplyWeight(ai.FleeOrderBaseWeight, static_cast<float>(value));
            orders.push_back(std::move(order));
            return Complete();
        }
        }
    }
    // Out of budget: step, index_ and the best tile so far hold the place for the next call.
    return false;
}

} // namespace qrn
