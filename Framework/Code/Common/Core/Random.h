#pragma once
// Deterministic multiply-with-carry generator; every draw takes exactly one step.

#include "Framework/Code/Common/Core/Geometry.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace qrn {

class Random
{
public:
    // Saved as 8 bytes, w first.
    std::uint32_t w = 521288629u;
    std::uint32_t z = 362436069u;

    Random() = default;
    Random(std::uint32_t w_, std::uint32_t z_) : w(w_), z(z_) {}

    // Seeded from a count of 100 ns ticks since 1 January 1601 (UTC).
    static Random FromFileTime(std::uint64_t ticks);
    // Seeded from the system clock.
    static Random FromClock();

    // One generator step; the drawn 32-bit value.
    std::uint32_t NextUInt();
    // [0, 1]; exactly 1 for draws from 0xFFFFFF80 up.
    float NextFloat();
    float NextFloatMax(float max);
    float NextRange(float min, float max);
    // [0, n) for n >= 1; 0 for n = 0.
    int NextInt(int n);
    fpVector2 NextDirection();

    // Fisher-Yates from the front.
    template <class T>
    static void Shuffle(std::vector<T>& list, Random& generator)
    {
        const int n = static_cast<int>(list.size());
        for (int i = 0; i < n; ++i) {
            const int j = i + generator.NextInt(n - i);
            std::swap(list[i], list[j]);
        }
    }

    bool operator==(const Random& o) const { return w == o.w && z == o.z; }
};

// The program's shared generator, set up by the System; null before and after.
Random* GetGlobalRandom();
void SetGlobalRandom(Random* random);

} // namespace qrn
