/*
 * Picks the tiles an AI unit may attack from and turns them into queued calculators, adding no
 * orders itself. Evaluate fills tiles_, cuts it at first_ and gives the front part to one attack
 * calculator and the rest, if there is one, to a spare. The approach calculator links the two
 * through skip follow-ups. Both skip exits come before anything is queued.
 */
#include "Game/Battle/AI/PrepareAttackOrdersCalculator.h"

#include "Game/Actions/ActionStep.h"
#include "Game/Battle/AI/ApproachTiles.h"
#include "Game/Battle/AI/AttackOrdersCalculator.h"
#include "Game/Battle/AI/OrderChoice.h"
#include "Game/Battle/AI/OrderPlanner.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/World/Actor.h"

namespace qrn {

bool PrepareAttackOrdersCalculator::Evaluate(Actor& unit, std::vector<AIOrder>& orders, std::int32_t& budget)
{
    (void)orders;
    OrderPlanner& planner = *GetPlanner();
    const AIDefinition& ai = unit.GetAIDefinition();
    if (!ai.AttackOrderBaseWeight.IsSet() && !ai.MeleeOrderBaseWeight.IsSet() &&
        !ai.DestroyCoverOrderBaseWeight.IsSet() && ai.Abilities.empty())
        return Skip();
    if (GetUnitNode(planner, unit) == nullptr)
        return Skip();

    const ActionContext own = planner.MakeContext(unit);
    // Replaces the tiles of an earlier evaluation, so a unit that cannot walk ends with exactly
    // its own tile and first_ at 1.
    tiles_.assign(1, own.tile);
    first_ = 1;
    const bool walk = CanPerformAction(unit, "walk", own);
    if (walk) {
        const ActorDefinition& definition = unit.GetActorDefinition();
        planner.GetSimulator()->GetLocomotionSimulator().GetReachableTiles(unit, own.tile, 0.0f,
                                                                           definition.WalkDistance, tiles_);
        budget -= 1;
        first_ = static_cast<std::int32_t>(tiles_.size());
        if (definition.IsFlying && definition.WalkDistance > 0.0f) {
            std::int32_t count = 0;
            SelectFlyingTiles(planner, unit, tiles_, count);
            budget -= 1;
        }
        if (ai.OnlyConsiderClosestTiles) {
            std::int32_t count = 0;
            KeepClosestTile(planner, unit, tiles_, count);
            budget -= 1;
        }
    }
    // The selection steps above may leave fewer tiles than were counted into first_. Without this
    // clamp the split iterator could pass the end: with first_ at 12 and 1 tile left, it becomes
    // 1.
    first_ = std::min(first_, static_cast<std::int32_t>(tiles_.size()));

    const auto split = tiles_.begin() + first_;
    auto attack = std::make_shared<AttackOrdersCalculator>(std::vector<iVector2>(tiles_.begin(), split));
    if (walk) {
        std::shared_ptr<AttackOrdersCalculator> spare;
        if (split != tiles_.end())
            spare = std::make_shared<AttackOrdersCalculator>(std::vector<iVector2>(split, tiles_.end()));
        std::shared_ptr<OrderCalculator> approach = MakeApproachCalculator(ai);
        approach->SetSkipFollowUp(spare);
        // Here the approach is queued in its own right and the spare is guarded with the first
        // attack calculator. Otherwise the approach is reached just as that calculator's skip
        // follow-up.
        if (ai.AlwaysConsiderApproach) {
            if (spare != nullptr)
                spare->GuardWith(*attack);
            planner.QueueBehindFront(approach);
        } else {
            attack->SetSkipFollowUp(approach);
        }
    }
    planner.QueueBehindFront(attack);
    return Complete();
}

} // namespace qrn
