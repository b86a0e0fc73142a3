#include "Game/World/AIOrder.h"

#include <array>

namespace qrn {

std::string_view AIOrder::GetKindName(const AIOrder& order)
{
    // Display names differ from the data words only in their capitals.
    static constexpr std::array<std::string_view, 7> kNames{"Idle", "Move",  "Approach", "Flee",
                                                            "Fire", "Melee", "Ability"};
    const auto kind = static_cast<std::int32_t>(order.kind);
    return kind >= 0 && kind < static_cast<std::int32_t>(kNames.size()) ? kNames[static_cast<std::size_t>(kind)]
                                                                        : std::string_view();
}

} // namespace qrn
