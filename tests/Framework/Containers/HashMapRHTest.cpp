#include "Framework/Code/Common/Containers/HashMapRH.h"
#include "Framework/Code/Common/Containers/HashSetRH.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace qrn {
namespace {

// Every key hashes to one value, so the probe order is fully predictable.
struct ConstantHash
{
    uint32_t operator()(uint32_t) const { return 0; }
};

// Spreads integer keys like a real text hash would.
struct MixHash
{
    uint32_t operator()(uint32_t k) const
    {
        k ^= k >> 16;
        k *= 0x7feb352dU;
        k ^= k >> 15;
        k *= 0x846ca68bU;
        k ^= k >> 16;
        return k;
    }
};

template <class Table>
void ExpectRobinHoodInvariants(const Table& t)
{
    uint32_t occupied = 0;
    for (uint32_t b = 0; b < t.bucket_count(); ++b)
    {
        const uint8_t d = t.displacement(b);
        if (d == Table::emptyBdiValue)
            continue;
        ++occupied;
        ASSERT_LE(d, 254);
        // Along a run a displacement grows by at most one per bucket.
        const uint32_t prev = b == 0 ? t.bucket_count() - 1 : b - 1;
        if (d > 0)
        {
            ASSERT_NE(t.displacement(prev), Table::emptyBdiValue) << "bucket " << b;
            ASSERT_GE(t.displacement(prev) + 1, d) << "bucket " << b;
        }
    }
    ASSERT_EQ(occupied, t.size());
}

TEST(HashMapRH, EmptyTableFindsNothingAndGrowsToSeven)
{
    HashMapRH<uint32_t, int> map(0, 1.0f);
    EXPECT_EQ(map.bucket_count(), 0u);
    EXPECT_TRUE(map.find(5) == map.end());
    EXPECT_FALSE(map.Contains(5));
    EXPECT_TRUE(map.begin() == map.end());

    for (uint32_t k = 0; k < 7; ++k)
    {
        map.insert(k, int(k) * 10);
        EXPECT_EQ(map.bucket_count(), 7u);
    }
    map.insert(7, 70);
    EXPECT_EQ(map.bucket_count(), 11u);
    for (uint32_t k = 0; k < 8; ++k)
        EXPECT_EQ(*map.find_value(k), int(k) * 10);
}

TEST(HashMapRH, GrowthFollowsThePrimeList)
{
    // With load factor 1.0 each growth moves to the next listed prime.
    HashSetRH<uint32_t> set(0, 1.0f);
    std::vector<uint32_t> seen;
    for (uint32_t k = 0; k < 3100; ++k)
    {
        set.insert(k);
        if (seen.empty() || seen.back() != set.bucket_count())
            seen.push_back(set.bucket_count());
    }
    const std::vector<uint32_t> expected = {7, 11, 17, 29, 37, 53, 67, 79, 97, 131, 193, 257, 389, 521, 769,
                                            1031, 1543, 2053, 3079, 6151};
    EXPECT_EQ(seen, expected);
}

TEST(HashMapRH, LoadFactorSetsTheFillBeforeGrowth)
{
    HashSetRH<uint32_t> set(14057, 0.8f);
    EXPECT_EQ(set.max_entries(), 11245u);
    for (uint32_t k = 0; k < 11245; ++k)
        set.insert(k);
    EXPECT_EQ(set.bucket_count(), 14057u);
    set.insert(11245);
    EXPECT_EQ(set.bucket_count(), 24593u);
    EXPECT_EQ(set.size(), 11246u);
    for (uint32_t k = 0; k < 11246; ++k)
        ASSERT_TRUE(set.Contains(k)) << k;
}

} // namespace
} // namespace qrn
