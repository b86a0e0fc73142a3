#pragma once
// The arithmetic of one shot, kept apart from the battle so that it can be checked alone: how an
// attack's damage is split over its projectiles, how a spread fans them and which pre-simulated
// hits will kill.
#include <cstdint>
#include <functional>
#include <vector>

#include "Game/World/Entity.h"

namespace qrn {

class Random;

struct DamageSplit
{
    std::int32_t share = 0;
    std::int32_t critShare = 0;
    std::int32_t remainder = 0;
    std::int32_t critRemainder = 0;
};

// Integer shares of the damage and crit amount per projectile, and what is left over.
DamageSplit SplitAttackDamage(std::int32_t attackDamage, std::int32_t critAmount, std::int32_t projectiles);

// Projectiles of a whole attack: shots x ammunition x projectiles per shot, at least 1. The
// product comes from data, so it is taken in 64 bits and capped at the 32-bit range.
std::int32_t CountAttackProjectiles(std::int32_t shots, std::int32_t ammunition, std::int32_t projectilesPerShot);

// The turn of projectile `index` of `count` away from the aim: an even fan over [-s/2, s/2), or a
// uniform draw in [-s, s) from the generator; 0 without spread.
float GetSpreadOffset(std::int32_t index, std::int32_t count, float spread, bool even, Random& random);

// One pre-simulated hit of a shot on an object.
struct ForecastHit
{
    Entity::ID object;
    float time = 0.0f;
    std::int32_t damage = 0;
};

// The objects whose hits, added in time order, reach their hit points; each once, in the order of
// their first hit.
std::vector<Entity::ID> ForecastKills(std::vector<ForecastHit> hits,
                                      const std::function<std::int32_t(Entity::ID)>& hitPoints);

} // namespace qrn
