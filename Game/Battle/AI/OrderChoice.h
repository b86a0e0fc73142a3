#pragma once
// Drawing one order among the planned candidates: every order is weighed by a Gaussian of how far
// its score lies below the best, so near-best orders are drawn far more often than poor ones.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qrn {

class Actor;
class OrderPlanner;
class Random;
struct ActionContext;
struct AIOrder;

// One candidate of a weighted draw.
struct WeightedOrder
{
    const AIOrder* order = nullptr;
    std::int32_t index = 0;
    float baseWeight = 1.0f;
    // How far the order lies from the mean of the curve (the best score minus its own).
    float x = 0.0f;
    float sigma = 1.0f;
    // Filled by GaussianOrderWeights.
    float weight = 0.0f;
};

// weight := base x exp(-(mean - x)^2 / (2 sigma^2)), so an entry at the mean weighs its base; a
// sigma of 0 gives no entry any weight. Answers the sum.
float GaussianOrderWeights(std::span<WeightedOrder> entries, float mean);
// The entry at which the running weight first reaches total x u (u one draw in [0, 1)); none for
// an empty list or a sum that never reaches it.
std::optional<std::int32_t> PickWeighted(Random& random, std::span<WeightedOrder> entries);

// One planning call for the unit; once planning is done, draws the order to carry out (the best one
// when the draw picks none).
void ChooseAIOrder(Actor& unit, OrderPlanner& planner);
// The unit has an action of that name and it can be performed in the context.
bool CanPerformAction(const Actor& unit, std::string_view name, const ActionContext& context);

} // namespace qrn
