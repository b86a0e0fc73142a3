/*
 * Turns a finished plan into one chosen order by a weighted random draw. The gap between each
 * score and the best becomes a Gaussian weight, and the draw then walks the running sum of these
 * weights. The result is stored in the planner as an index, to be applied later.
 */
#include "Game/Battle/AI/OrderChoice.h"

#include <cmath>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Actions/Action.h"
#include "Game/Battle/AI/OrderPlanner.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/World/Actor.h"

namespace qrn {

float GaussianOrderWeights(std::span<WeightedOrder> entries, float mean)
{
    float total = 0.0f;
    for (WeightedOrder& entry : entries) {
        // Tested explicitly: 0 / 0 would make NaN weights that no comparison picks.
        if (entry.sigma == 0.0f) {
            entry.weight = 0.0f;
            continue;
        }
        // With sigma 2 and mean 0, scores 10 and 8 give x 0 and 2, and so weights 1 and exp(-4/8),
        // about 0.61.
        const double distance = static_cast<double>(mean) - static_cast<double>(entry.x);
        const double sigma = static_cast<double>(entry.sigma);
        entry.weight = static_cast<float>(static_cast<double>(entry.baseWeight) *
                                          std::exp(-distance * distance / (2.0 * sigma * sigma)));
        total += entry.weight;
    }
    return total;
}

std::optional<std::int32_t> PickWeighted(Random& random, std::span<WeightedOrder> entries)
{
    const float total = GaussianOrderWeights(entries, 0.0f);
    // Drawn before the checks, so a call uses up one random number even when it picks nothing.
    // With weights 1 and 0.61, a draw of 0.5 gives 0.8 and picks the first entry; 0.8 gives 1.29
    // and picks the second.
    const float drawn = total * random.NextFloat();
    if (entries.empty() || total <= 0.0f)
        return std::nullopt;
    float sum = 0.0f;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        sum += entries[i].weight;
        if (sum >= drawn)
            return static_cast<std::int32_t>(i);
    }
    return std::nullopt;
}

void ChooseAIOrder(Actor& unit, OrderPlanner& planner)
{
    planner.SetUnit(unit.id);
    const AIDefinition& ai = unit.GetAIDefinition();
    // Until planning ends, no choice is set, so the caller has to call again.
    if (!planner.Plan(unit))
        return;
    const std::vector<AIOrder>& orders = planner.GetOrders();
    if (orders.empty()) {
        // Nothing to draw: the choice is made, and applying it fails, so the driver can go on.
        planner.SetChosen(0);
        return;
    }
    // Plan has sorted the orders best first, so the front holds the top score and no x is
    // negative.
    const float best = orders.front().score;
    std::vector<WeightedOrder> entries(orders.size());
    for (std::size_t i = 0; i < orders.size(); ++i) {
        entries[i] = {&orders[i], static_cast<std::int32_t>(i), 1.0f, best - orders[i].score, ai.OrderVariance};
    }
    std::optional<std::int32_t> picked;
    if (Random* random = GetGlobalRandom())
        picked = PickWeighted(*random, entries);
    const bool inside = picked.has_value() && *picked >= 0 && static_cast<std::size_t>(*picked) < entries.size();
    // Index 0 is the best order. It is taken when there is no random generator or when the draw
    // fails, as with an order variance of 0, where no entry has any weight.
    planner.SetChosen(inside ? entries[static_cast<std::size_t>(*picked)].index : 0);
}

bool CanPerformAction(const Actor& unit, std::string_view name, const ActionContext& context)
{
    const ActionPtr action = unit.FindAction(name);
    return action != nullptr && action->CanPerform(context);
}

} // namespace qrn
