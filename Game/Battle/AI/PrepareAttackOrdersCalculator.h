#pragma once
// Gathers the tiles an AI unit could attack from and sets up the attack calculators over them: its
// own tile first, then (for a walker) the tiles it can reach, with the approach calculator taking
// over when no attack from the near tiles works out.
#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Battle/AI/OrderCalculator.h"

namespace qrn {

class PrepareAttackOrdersCalculator final : public OrderCalculator
{
public:
    bool Evaluate(Actor& unit, std::vector<AIOrder>& orders, std::int32_t& budget) override;

    const std::vector<iVector2>& GetTiles() const { return tiles_; }
    // The tiles before this index make the first attack calculator's list.
    std::int32_t GetFirstCount() const { return first_; }

private:
    std::vector<iVector2> tiles_;
    std::int32_t first_ = 0;
};

} // namespace qrn
