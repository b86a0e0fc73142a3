#include "Game/World/AIOrder.h"

#include <array>

#include "Game/Definitions/Battle/AIDefinition.h"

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

namespace {

AIOrder Made(AIOrderKind kind, const iVector2& tile)
{
    AIOrder order;
    order.kind = kind;
    order.active = true;
    order.targetTile = tile;
    return order;
}

} // namespace

AIOrder AIOrder::Idle()
{
    return Made(AIOrderKind::Idle, {});
}

AIOrder AIOrder::Approach(const iVector2& tile)
{
    return Made(AIOrderKind::Approach, tile);
}

AIOrder AIOrder::Flee(const iVector2& tile)
{
    return Made(AIOrderKind::Flee, tile);
}

AIOrder AIOrder::Fire(const iVector2& tile, float angle, Entity::ID target)
{
    AIOrder order = Made(AIOrderKind::Fire, tile);
    order.aimAngle = angle;
    order.targetId = target;
    return order;
}

AIOrder AIOrder::Melee(const iVector2& tile, Entity::ID target)
{
    AIOrder order = Made(AIOrderKind::Melee, tile);
    order.targetId = target;
    return order;
}

void AIOrder::ApplyWeight(const AIWeight& applied, float value)
{
    terms.push_back({&applied, value});
    // In double: scores a hair apart become exp() weights of their difference, and one float
    // rounding per term would move them.
    const double sum = static_cast<double>(score) + static_cast<double>(applied.Constant) +
                       static_cast<double>(applied.Linear) * static_cast<double>(value);
    score = static_cast<float>(sum);
}

} // namespace qrn
