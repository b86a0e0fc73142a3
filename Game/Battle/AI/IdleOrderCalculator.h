#pragma once
// The order to stay put, always offered.
#include <cstdint>
#include <vector>

#include "Game/Battle/AI/OrderCalculator.h"

namespace qrn {

class IdleOrderCalculator final : public OrderCalculator
{
public:
    bool Evaluate(Actor& unit, std::vector<AIOrder>& orders, std::int32_t& budget) override;
};

} // namespace qrn
