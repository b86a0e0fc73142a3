#pragma once
// One Flee order to the reachable tile least exposed to enemy fire, the farthest from the enemy
// among equally exposed ones.
#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Battle/AI/OrderCalculator.h"
#include "Game/Battle/Targeting.h"

namespace qrn {

class FleeOrdersCalculator final : public OrderCalculator
{
public:
    bool Evaluate(Actor& unit, std::vector<AIOrder>& orders, std::int32_t& budget) override;

private:
    std::vector<iVector2> tiles_;
    std::size_t index_ = 0;
    iVector2 best_;
    LineOfFire bestExposure_ = LineOfFire::Clear;
    float bestDistance_ = 0.0f;
    bool found_ = false;
};

} // namespace qrn
