#pragma once
// Approach orders along the path to the nearest hostile, from the target's end back towards the
// unit, so the tiles nearest the enemy come first.
#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Battle/AI/OrderCalculator.h"
#include "Game/Navigation/MovePath.h"

namespace qrn {

class ApproachOrderCalculator final : public OrderCalculator
{
public:
    bool Evaluate(Actor& unit, std::vector<AIOrder>& orders, std::int32_t& budget) override;

private:
    iVector2 goal_;
    MovePath path_;
    std::size_t cursor_ = 0;
    bool found_ = false;
};

} // namespace qrn
