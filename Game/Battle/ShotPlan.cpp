/*
 * Does the arithmetic behind an attack: sharing damage among projectiles, counting them, spreading
 * their angles and forecasting which targets die. The functions keep no state between calls;
 * randomness and hit points come from the caller.
 */
#include "Game/Battle/ShotPlan.h"

#include <algorithm>
#include <limits>

#include "Framework/Code/Common/Core/Random.h"

namespace qrn {

DamageSplit SplitAttackDamage(std::int32_t attackDamage, std::int32_t critAmount, std::int32_t projectiles)
{
    DamageSplit split;
    if (projectiles <= 0)
        return split;
    // Damage 10 over 3 projectiles gives a share of 3 and a remainder of 1, which is returned so
    // that no damage is lost to rounding.
    split.share = attackDamage / projectiles;
    split.critShare = critAmount / projectiles;
    split.remainder = attackDamage % projectiles;
    split.critRemainder = critAmount % projectiles;
    return split;
}

std::int32_t CountAttackProjectiles(std::int32_t shots, std::int32_t ammunition, std::int32_t projectilesPerShot)
{
    // The 64-bit product avoids 32-bit overflow before the clamp; zero ammunition still counts as
    // 1 projectile.
    const std::int64_t product = static_cast<std::int64_t>(shots) * ammunition * projectilesPerShot;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(product, 1, std::numeric_limits<std::int32_t>::max()));
}

float GetSpreadOffset(std::int32_t index, std::int32_t count, float spread, bool even, Random& random)
{
    if (spread <= 0.0f || count <= 0)
        return 0.0f;
    // A spread of 30 over 3 shots gives -15, -5 and 5; the upper edge is not reached.
    if (even)
        return static_cast<float>(index) * (spread / static_cast<float>(count)) - spread / 2.0f;
    return random.NextRange(-spread, spread);
}

std::vector<Entity::ID> ForecastKills(std::vector<ForecastHit> hits,
                                      const std::function<std::int32_t(Entity::ID)>& hitPoints)
{
    // Hits at equal times keep their given order, which decides who is listed first.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const ForecastHit& a, const ForecastHit& b) { return a.time < b.time; });
    std::vector<Entity::ID> order;
    std::vector<std::int64_t> sums;
    std::vector<Entity::ID> killed;
    for (const ForecastHit& hit : hits) {
        const auto found = std::find(order.begin(), order.end(), hit.object);
        const std::size_t index = static_cast<std::size_t>(found - order.begin());
        if (found == order.end()) {
            order.push_back(hit.object);
            sums.push_back(0);
        }
        const std::int64_t before = sums[index];
        sums[index] += hit.damage;
        const std::int32_t points = hitPoints(hit.object);
        // Only the hit that crosses the limit counts: with 10 points and three hits of 6, the
        // second one kills. A target starting at 0 points is not listed.
        if (before < points && sums[index] >= points)
            killed.push_back(hit.object);
    }
    return killed;
}

} // namespace qrn
