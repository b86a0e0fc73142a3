/*
 * Finds the nearest hostile, paths to it and turns the usable tiles of that path into scored
 * approach orders. The three steps run in order and hand over through members: the goal tile, then
 * the path, then a cursor into its points. When the budget runs out, Evaluate returns false and
 * the next call resumes at the same step and point. Whether it ends in Complete or Skip depends on
 * found_, which is set with the first order added.
 */
#include "Game/Battle/AI/ApproachOrderCalculator.h"

#include "Game/Actions/ActionStep.h"
#include "Game/Battle/AI/AIScoring.h"
#include "Game/Battle/AI/ApproachTiles.h"
#include "Game/Battle/AI/OrderChoice.h"
#include "Game/Battle/AI/OrderPlanner.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Battle/Targeting.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/Navigation/LinkKind.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/World/Actor.h"

namespace qrn {

namespace {

// Evaluate keeps these numbers in `step`; Target must stay the starting value, as Path needs goal_
// and Tiles needs path_.
#define QRN_APPROACH_STEP_WORDS(X)                                                                                     \
    X(Target, 0, "target")                                                                                             \
    X(Path, 1, "path")                                                                                                 \
    X(Tiles, 2, "tiles")
QRN_VOCABULARY(ApproachStep, int32_t, QRN_APPROACH_STEP_WORDS)

} // namespace

bool ApproachOrderCalculator::Evaluate(Actor& unit, std::vector<AIOrder>& orders, std::int32_t& budget)
{
    OrderPlanner& planner = *GetPlanner();
    const AIDefinition& ai = unit.GetAIDefinition();
    while (budget >= 1) {
        switch (static_cast<ApproachStep>(step)) {
        case ApproachStep::Target: {
            const ActionContext own = planner.MakeContext(unit);
            // An unset base weight ends the calculator before any search is paid for, and the
            // simulator must be known to exist before the steps below dereference it.
            if (!ai.ApproachOrderBaseWeight.IsSet() || !CanPerformAction(unit, "walk", own) ||
                planner.GetSimulator() == nullptr)
                return Skip();
            budget -= 1;
            Simulator& simulator = *planner.GetSimulator();
            GameObject* target = GetTargeting(planner).FindNearestHostile(own);
            if (target == nullptr)
                return Skip();
            // The goal is taken from the graph node, so a target on a tile without one cannot be
            // approached.
            const GraphNode* node = simulator.GetTileMapSimulator().GetNode(target->GetTilePosition());
            if (node == nullptr)
                return Skip();
            goal_ = {node->tileX, node->tileY};
            step = ToNumber(ApproachStep::Path);
            break;
        }
        case ApproachStep::Path:
            budget -= 1;
            path_.Clear();
            // The target's own tile is held by an enemy: the path may end there.
            planner.GetSimulator()->GetLocomotionSimulator().FindPathForActor(KindBits(LinkKind::Enemy), unit, goal_,
                                                                              path_);
            cursor_ = 0;
            step = ToNumber(ApproachStep::Tiles);
            break;
        case ApproachStep::Tiles: {
            // A path without points ends here on the first pass, with found_ still false, and so
            // counts as a skip.
            if (cursor_ >= path_.points.size())
                return found_ ? Complete() : Skip();
            // Advancing before the checks lets every rejected point simply break; each point costs
            // one budget point, usable or not.
            const std::size_t index = cursor_++;
            budget -= 1;
            const GraphNode* node = path_.points[index].node;
            if (node == nullptr)
                break;
            const iVector2 tile{node->tileX, node->tileY};
            TacticsController& tactics = planner.GetSimulator()->GetTacticsController();
            const GameObject* occupant = tactics.GetActorAtTile(tile, nullptr, false);
            // Filters out tiles the planner has blocked, tiles held by an actor and, for flyers,
            // tiles they cannot hover on. The enemy's own tile at the end of the path normally
            // falls out here.
            if (planner.IsTileBlocked(tile) || (occupant != nullptr && occupant->IsActor()) ||
                !IsApproachTileUsable(tile, planner, unit))
                break;
            const ActionContext context = ActionContext::AtTile(planner.MakeContext(unit), tile);
            AIOrder order = AIOrder::Approach(tile);
            // Steps still to walk from here back to the unit, this one included.
            const auto steps = static_cast<float>(path_.points.size() - index);
            // On a path of 6 points, index 0 gives x = 6 and index 5 gives x = 1, so x grows
            // towards the target.
            order.ApplyWeight(ai.ApproachOrderBaseWeight, steps);
            AIScoring::AddEnemyDistanceTerms(context, order);
            AIScoring::AddCoverTerms(&ai.ApproachExposedWeight, context, order);
            AIScoring::AddCamperPenaltyTerm(context, order);
            orders.push_back(std::move(order));
            found_ = true;
            // The walk starts at the target's end, so the first usable tile is the closest to the
            // enemy along the path, and the remaining points are not looked at.
            if (ai.OnlyApproachEnd)
                return Complete();
            break;
        }
        }
    }
    return false;
}

} // namespace qrn
