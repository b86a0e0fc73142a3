/*
 * Steps two multiply-with-carry states, w and z, and scales the combined 32-bit draw to floats,
 * ranges, integers and directions. The draws all go through NextUInt, so equal seeds and the same
 * calls in the same order repeat the same sequence.
 */
#include "Framework/Code/Common/Core/Random.h"

#include <chrono>
#include <cmath>

namespace qrn {

namespace {

Random* g_globalRandom = nullptr;

} // namespace

Random Random::FromFileTime(std::uint64_t ticks)
{
    // Hundredths of a second, folded into the positive int range.
    const double hundredths = static_cast<double>(ticks) / 10000000.0 * 100.0;
    // The remainder stays below 2147483647, so the cast fits; 25000000 ticks are 2.5 s and give
    // 250.
    const std::int32_t s = static_cast<std::int32_t>(std::fmod(hundredths, 2147483647.0));
    const std::uint32_t seed = static_cast<std::uint32_t>(s);
    return Random(seed, seed * 16052147u);
}

Random Random::FromClock()
{
    // 1601-01-01 lies 11644473600 s before the Unix epoch.
    const auto sinceUnix =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch());
    const std::uint64_t ticks = static_cast<std::uint64_t>(sinceUnix.count() / 100) + 116444736000000000ull;
    return FromFileTime(ticks);
}

std::uint32_t Random::NextUInt()
{
    z = 36969u * (z & 0xFFFFu) + (z >> 16);
    w = 18000u * (w & 0xFFFFu) + (w >> 16);
    return (z << 16) + w;
}

float Random::NextFloat()
{
    return static_cast<float>(static_cast<double>(NextUInt()) * (1.0 / 4294967296.0));
}

float Random::NextFloatMax(float max)
{
    return max * NextFloat();
}

float Random::NextRange(float min, float max)
{
    // NextFloat can return 1, so max itself can be drawn.
    const double f = NextFloat();
    return static_cast<float>(double(min) + (double(max) - double(min)) * f);
}

int Random::NextInt(int n)
{
    // The draw acts as a fraction of 2^32, which needs the 64-bit product: 0x80000000 with n = 10
    // gives 5.
    const std::int64_t product = static_cast<std::int64_t>(NextUInt()) * static_cast<std::int64_t>(n);
    return static_cast<int>(product >> 32);
}

fpVector2 Random::NextDirection()
{
    const float theta = static_cast<float>(static_cast<double>(NextFloat()) * 6.2831854820251465);
    return {std::cos(theta), std::sin(theta)};
}

Random* GetGlobalRandom()
{
    return g_globalRandom;
}

void SetGlobalRandom(Random* random)
{
    // Only the pointer is kept, so the generator must outlive its use here.
    g_globalRandom = random;
}

} // namespace qrn
