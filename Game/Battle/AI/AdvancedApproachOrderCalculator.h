#pragma once
// Approach orders to every reachable tile that brings the unit closer to attacking one of its (at
// most four nearest) targets, scored by how many steps it saves.
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_set>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Battle/AI/OrderCalculator.h"

namespace qrn {

struct ActionContext;

class AdvancedApproachOrderCalculator final : public OrderCalculator
{
public:
    // The targets measured against; more are cut to the nearest ones.
    static constexpr std::size_t kMaxTargets = 4;

    AdvancedApproachOrderCalculator() = default;

    bool Evaluate(Actor& unit, std::vector<AIOrder>& orders, std::int32_t& budget) override;

    // Targets to measure against instead of the unit's known ones.
    void SetTargets(std::unordered_set<std::int32_t> targets) { targets_ = std::move(targets); }
    const std::unordered_set<std::int32_t>& GetTargets() const { return targets_; }
    // The tiles it weighs (for a flyer, the ones it can hover on once they are selected).
    const std::vector<iVector2>& GetTiles() const { return tiles_; }

private:
    AdvancedApproachOrderCalculator(const AdvancedApproachOrderCalculator& other) = default;

    // Steps from the context to the targets by the measure chosen at the start.
    std::int32_t Measure(const ActionContext& context);

    std::int32_t current_ = std::numeric_limits<std::int32_t>::max();
    // Steps to the enemy itself rather than to a tile beside it.
    bool stepsToEnemy_ = false;
    bool found_ = false;
    std::vector<iVector2> tiles_;
    std::size_t index_ = 0;
    std::unordered_set<std::int32_t> targets_;
};

} // namespace qrn
