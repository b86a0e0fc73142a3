/*
 * Makes the one order to stay put, weighed by the orders already in the list and by cover, and
 * finishes in a single call.
 */
#include "Game/Battle/AI/IdleOrderCalculator.h"

#include <algorithm>

#include "Game/Actions/ActionStep.h"
#include "Game/Battle/AI/AIScoring.h"
#include "Game/Battle/AI/OrderPlanner.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/World/AIOrder.h"
#include "Game/World/Actor.h"

namespace qrn {

// Leaves the budget untouched, which the planner accepts because the call reports itself finished.
// It has to run after the other calculators, since it reads the orders they have added.
bool IdleOrderCalculator::Evaluate(Actor& unit, std::vector<AIOrder>& orders, std::int32_t& budget)
{
    (void)budget;
    const AIDefinition& ai = unit.GetAIDefinition();
    AIOrder order = AIOrder::Idle();
    AIScoring::ApplyIfSet(order, ai.IdleOrderBaseWeight);
    // Staying is worth more while an attack is on offer (moves toward the enemy do not count).
    const bool attackOffered = std::any_of(orders.begin(), orders.end(), [](const AIOrder& other) {
        return other.kind != AIOrderKind::Move && other.kind != AIOrderKind::Approach;
    });
    if (attackOffered)
        AIScoring::ApplyIfSet(order, ai.IdlePreferAttackWeight);
    // Judged on the unit's present tile, as idling does not move it.
    AIScoring::AddCoverTerms(nullptr, GetPlanner()->MakeContext(unit), order);
    orders.push_back(std::move(order));
    return Complete();
}

} // namespace qrn
