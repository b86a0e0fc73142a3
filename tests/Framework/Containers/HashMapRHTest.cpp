/*
 * Exercises HashMapRH and HashSetRH, open-addressing tables that keep one displacement byte per
 * bucket: how far an entry sits from the bucket its hash selects. Small tables with placements
 * worked out by hand check how inserting and erasing move entries. Large, full and random tables
 * are judged by ExpectRobinHoodInvariants, which walks the displacement bytes, and by looking up
 * the keys again. Several tests rely on the default hash leaving small integers as they are, so
 * that a key's home is the key modulo the bucket count. MixHash and ConstantHash replace it where
 * keys must scatter or must collide.
 */
#include "Framework/Code/Common/Containers/HashMapRH.h"
#include "Framework/Code/Common/Containers/HashSetRH.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace qrn {
namespace {

// Every key hashes to one value: no table size can separate them.
struct ConstantHash
{
    uint32_t operator()(uint32_t) const { return 0; }
};

// Spreads integer keys like a real text hash would.
struct MixHash
{
    uint32_t operator()(uint32_t k) const
    {
        // The xor-shifts and the odd multipliers are reversible steps, so different keys keep
        // different 32-bit hashes; only the reduction to a bucket can make them meet.
        k ^= k >> 16;
        k *= 0x7feb352dU;
        k ^= k >> 15;
        k *= 0x846ca68bU;
        k ^= k >> 16;
        return k;
    }
};

// Looks at displacement bytes and never at keys, so it serves map and set alike. The ASSERT macros
// need a void function and on failure leave only this helper; the calling test runs on.
template <class Table>
void ExpectRobinHoodInvariants(const Table& t)
{
    uint32_t occupied = 0;
    for (uint32_t b = 0; b < t.bucket_count(); ++b) {
        const uint8_t d = t.displacement(b);
        if (d == Table::emptyBdiValue)
            continue;
        ++occupied;
        ASSERT_LE(d, 254) << "bucket " << b;
        // Along a run a displacement grows by at most one per bucket.
        if (d > 0) {
            // The buckets form a ring, so the one before bucket 0 is the last. An entry with
            // displacement 2 needs a predecessor with at least 1: if that bucket were empty or its
            // entry nearer home, this entry would belong there instead.
            const uint32_t prev = b == 0 ? t.bucket_count() - 1 : b - 1;
            ASSERT_NE(t.displacement(prev), Table::emptyBdiValue) << "bucket " << b;
            ASSERT_GE(t.displacement(prev) + 1, d) << "bucket " << b;
        }
    }
    // Catches a shift that loses an entry or leaves it in two buckets.
    ASSERT_EQ(occupied, t.size());
}

// Bucket and displacement of a key, for checking placements.
template <class Table>
std::pair<uint32_t, int> Where(const Table& t, uint32_t key)
{
    auto it = t.find(key);
    // An absent key yields one past the last bucket and -1, a pair no stored key can have, so a
    // comparison fails with readable numbers instead of asking for the displacement of a bucket
    // that does not exist.
    if (it == t.end())
        return {t.bucket_count(), -1};
    return {it.bucket(), t.displacement(it.bucket())};
}

// With no buckets there is nothing to reduce a hash by, so lookup, erase and iteration must cope
// with a count of 0. The first insert brings 7 buckets; at load factor 1.0 keys 0 to 6 fill them
// and the eighth key moves the table to 11.
TEST(HashMapRH, EmptyTableFindsNothingAndGrowsToSeven)
{
    HashMapRH<uint32_t, int> map(0, 1.0f);
    EXPECT_EQ(map.bucket_count(), 0u);
    EXPECT_TRUE(map.find(5) == map.end());
    EXPECT_FALSE(map.Contains(5));
    EXPECT_EQ(map.erase(5u), 0u);
    EXPECT_TRUE(map.begin() == map.end());

    for (uint32_t k = 0; k < 7; ++k) {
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
    for (uint32_t k = 0; k < 3100; ++k) {
        set.insert(k);
        // A count is noted only when it differs from the last one, so each growth appears once.
        // 3100 keys are enough to overfill 3079 buckets and force the step to 6151.
        if (seen.empty() || seen.back() != set.bucket_count())
            seen.push_back(set.bucket_count());
    }
    const std::vector<uint32_t> expected = {7,   11,  17,  29,  37,  53,   67,   79,   97,   131,
                                            193, 257, 389, 521, 769, 1031, 1543, 2053, 3079, 6151};
    EXPECT_EQ(seen, expected);
}

TEST(HashMapRH, LoadFactorSetsTheFillBeforeGrowth)
{
    HashSetRH<uint32_t> set(14057, 0.8f);
    // The limit is rounded down: 14057 * 0.8 = 11245.6, so 11245 entries fit and the next new key
    // makes the table grow.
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

TEST(HashMapRH, ReserveMakesRoomWithoutFurtherGrowth)
{
    HashSetRH<uint32_t> set(0, 0.8f);
    // 1000 / 0.8 = 1250. The listed prime below that, 1031, would hold only 824 entries and grow
    // again halfway through the loop.
    set.reserve(1000);
    const uint32_t buckets = set.bucket_count();
    EXPECT_EQ(buckets, 1543u); // first listed prime >= 1000 / 0.8
    for (uint32_t k = 0; k < 1000; ++k)
        set.insert(k);
    EXPECT_EQ(set.bucket_count(), buckets);
    set.reserve(10); // already room: no change
    EXPECT_EQ(set.bucket_count(), buckets);
}

TEST(HashMapRH, InsertingAPresentKeyChangesNothing)
{
    HashMapRH<uint32_t, std::string> map(7, 1.0f);
    auto first = map.insert(4, "four");
    EXPECT_TRUE(first.second);
    // For a present key insert returns the existing entry and false, and the new value is dropped
    // rather than assigned.
    auto again = map.insert(4, "FOUR");
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first, first.first);
    EXPECT_EQ(again.first->second, "four");
    EXPECT_EQ(map.size(), 1u);
}

TEST(HashMapRH, SameHomeBucketFormsARunAndEraseShiftsBack)
{
    HashSetRH<uint32_t> set(11, 1.0f);
    // 3, 14 and 25 all leave remainder 3 modulo 11. A newcomer passes entries that are at least as
    // far from home as itself, so the three stay in order of insertion with displacements 0, 1 and
    // 2.
    for (uint32_t k : {3u, 14u, 25u}) // all home at bucket 3
        set.insert(k);
    EXPECT_EQ(Where(set, 3), std::make_pair(3u, 0));
    EXPECT_EQ(Where(set, 14), std::make_pair(4u, 1));
    EXPECT_EQ(Where(set, 25), std::make_pair(5u, 2));

    // Erasing leaves no marker behind: the followers each move back one bucket and lose one
    // displacement, and bucket 5, the last of the run, becomes empty.
    auto next = set.erase(set.find(3));
    // The entry shifted into the freed bucket is the one returned, not skipped.
    ASSERT_TRUE(next != set.end());
    EXPECT_EQ(*next, 14u);
    EXPECT_EQ(Where(set, 14), std::make_pair(3u, 0));
    EXPECT_EQ(Where(set, 25), std::make_pair(4u, 1));
    EXPECT_EQ(set.displacement(5), decltype(set)::emptyBdiValue);
}

TEST(HashMapRH, RicherEntryRunShiftsForwardAcrossTheWrap)
{
    HashSetRH<uint32_t> set(11, 1.0f);
    set.insert(9);  // home 9
    set.insert(10); // home 10
    set.insert(0);  // home 0
    // At bucket 9 key 20 ties with key 9 at displacement 0 and moves on. At bucket 10 it has
    // displacement 1 against 0 for key 10, so it takes the bucket. Key 10 is pushed round the end
    // to bucket 0, and key 0 from there to bucket 1.
    set.insert(20); // home 9: stops at bucket 10, whose entry is at home
    EXPECT_EQ(Where(set, 9), std::make_pair(9u, 0));
    EXPECT_EQ(Where(set, 20), std::make_pair(10u, 1));
    EXPECT_EQ(Where(set, 10), std::make_pair(0u, 1));
    EXPECT_EQ(Where(set, 0), std::make_pair(1u, 1));
    ExpectRobinHoodInvariants(set);

    // The backward shift has to cross the end of the table as well: key 10 returns from bucket 0
    // to 10, then key 0 from bucket 1 to 0.
    set.erase(20u);
    EXPECT_EQ(Where(set, 10), std::make_pair(10u, 0));
    EXPECT_EQ(Where(set, 0), std::make_pair(0u, 0));
    ExpectRobinHoodInvariants(set);
}

TEST(HashMapRH, ErasingTheOnlyEntryOfARunLeavesTheNextAtHome)
{
    HashSetRH<uint32_t> set(11, 1.0f);
    set.insert(3);
    set.insert(4);
    // An entry at displacement 0 stops the backward shift. Moved to bucket 3, key 4 would stand
    // before its home, and a search starting at bucket 4 would miss it.
    set.erase(3u);
    EXPECT_EQ(Where(set, 4), std::make_pair(4u, 0));
    EXPECT_EQ(set.displacement(3), decltype(set)::emptyBdiValue);
}

TEST(HashMapRH, DisplacementNeverReachesTheEmptyMarker)
{
    // Multiples of the bucket count all start at bucket 0: the 256th would
    // need displacement 255, so the table grows first and spreads them.
    HashMapRH<uint32_t, uint32_t> map(6151, 1.0f);
    // 400 entries are far below the limit of 6151, so the growth expected here can come only from
    // the displacement limit, not from the load factor.
    for (uint32_t i = 0; i < 400; ++i)
        map.insert(i * 6151u, i);
    EXPECT_GT(map.bucket_count(), 6151u);
    EXPECT_EQ(map.size(), 400u);
    ExpectRobinHoodInvariants(map);
    for (uint32_t i = 0; i < 400; ++i)
        ASSERT_EQ(*map.find_value(i * 6151u), i);
}

TEST(HashMapRH, FullTableAtLoadFactorOneKeepsEveryEntry)
{
    // Filling every bucket builds long runs; no displacement may overflow.
    for (uint32_t buckets : {3079u, 98317u}) {
        HashMapRH<uint32_t, uint32_t, MixHash> map(buckets, 1.0f);
        // A fixed seed per size makes every run use the same keys.
        std::mt19937 rng(buckets);
        std::vector<uint32_t> keys;
        // The generator may repeat a key; insert then returns false and the key is not recorded,
        // so keys holds each stored key once.
        while (map.size() < buckets) {
            uint32_t k = rng();
            if (map.insert(k, k ^ 0x5555u).second)
                keys.push_back(k);
        }
        SCOPED_TRACE(buckets);
        ExpectRobinHoodInvariants(map);
        for (uint32_t k : keys)
            ASSERT_EQ(*map.find_value(k), k ^ 0x5555u);
        // Removing every second key causes backward shifts all over the table; the keys at odd
        // indices must survive them.
        for (size_t i = 0; i < keys.size(); i += 2)
            ASSERT_EQ(map.erase(keys[i]), 1u);
        ExpectRobinHoodInvariants(map);
        for (size_t i = 0; i < keys.size(); ++i)
            ASSERT_EQ(map.Contains(keys[i]), i % 2 == 1);
    }
}

TEST(HashMapRH, HashThatCannotSpreadKeysIsRefused)
{
    HashSetRH<uint32_t, ConstantHash> set(7, 1.0f);
    // These keys form one run with displacements 0 to 254. Growing cannot shorten it, because hash
    // 0 selects bucket 0 at any size, so the next key is refused with an exception and the entries
    // already stored must stay.
    for (uint32_t k = 0; k < 255; ++k)
        set.insert(k);
    EXPECT_THROW(set.insert(255), std::length_error);
    EXPECT_EQ(set.size(), 255u);
    for (uint32_t k = 0; k < 255; ++k)
        ASSERT_TRUE(set.Contains(k));
}

TEST(HashMapRH, ValueAccess)
{
    HashMapRH<uint32_t, std::string> map;
    map[1] = "one";
    EXPECT_EQ(map[1], "one");
    EXPECT_EQ(map[2], ""); // find-or-insert adds a default value
    EXPECT_EQ(map.size(), 2u);

    // A miss leaves the output argument alone, so a caller can preset a default. Unlike
    // operator[], the lookups for key 3 must not add it.
    std::string out = "untouched";
    EXPECT_FALSE(map.TryGetValue(3, out));
    EXPECT_EQ(out, "untouched");
    EXPECT_TRUE(map.TryGetValue(1, out));
    EXPECT_EQ(out, "one");
    EXPECT_EQ(map.find_value(3), nullptr);
    EXPECT_TRUE(map.Contains(2));
    EXPECT_EQ(map.count(3), 0u);
}

TEST(HashMapRH, IterationVisitsEveryEntryOnceAndEraseWhileIterating)
{
    HashMapRH<uint32_t, uint32_t, MixHash> map;
    for (uint32_t k = 0; k < 500; ++k)
        map.insert(k, k * 2);
    // Counters instead of flags reveal an entry visited twice as well as one missed.
    std::vector<int> seen(500, 0);
    for (const auto& e : map) {
        ++seen[e.first];
        EXPECT_EQ(e.second, e.first * 2);
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 500);

    // The iterator from erase already stands on the next entry to examine, which may have shifted
    // into the freed bucket; advancing it as well would skip that entry. Of the 500 keys 167 are
    // multiples of 3, which leaves 333.
    for (auto it = map.begin(); it != map.end();)
        it = it->first % 3 == 0 ? map.erase(it) : std::next(it);
    EXPECT_EQ(map.size(), 333u);
    for (uint32_t k = 0; k < 500; ++k)
        ASSERT_EQ(map.Contains(k), k % 3 != 0) << k;
    ExpectRobinHoodInvariants(map);
}

TEST(HashMapRH, CopiesAreIndependent)
{
    HashMapRH<uint32_t, std::string> source(0, 0.5f);
    for (uint32_t k = 0; k < 50; ++k)
        source.insert(k, std::to_string(k));
    HashMapRH<uint32_t, std::string> copy(source);
    EXPECT_EQ(copy.size(), 50u);
    EXPECT_EQ(copy.load_factor(), 0.5f);
    // Each side is changed after the copy and the other inspected: shared storage would show key
    // 100 in source or lose key 1 from copy.
    copy.insert(100, "x");
    copy[0] = "changed";
    source.erase(1u);
    EXPECT_FALSE(source.Contains(100));
    EXPECT_EQ(source[0], "0");
    EXPECT_TRUE(copy.Contains(1));

    HashMapRH<uint32_t, std::string> assigned;
    assigned = copy;
    // The assigned map must keep its 51 entries, the 50 numbered ones and key 100, when the map it
    // was copied from is emptied.
    copy.clear();
    EXPECT_EQ(assigned.size(), 51u);
    EXPECT_EQ(assigned[0], "changed");
    HashMapRH<uint32_t, std::string> moved(std::move(assigned));
    EXPECT_EQ(moved.size(), 51u);
}

// Text keys hashed by their characters and found by a range into a longer buffer.
struct TextHash
{
    uint32_t operator()(const char* s) const
    {
        uint32_t h = 0;
        // The cast keeps bytes above 127 positive whatever the sign of char. "ab" gives 97 * 31 +
        // 98 = 3105.
        for (; *s; ++s)
            h = h * 31 + static_cast<unsigned char>(*s);
        return h;
    }
};
struct TextEqual
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) == 0; }
};

TEST(HashMapRH, LookupByAnotherKeyType)
{
    HashSetRH<const char*, TextHash, TextEqual> set;
    const char* stored = "alpha";
    set.insert(stored);
    const std::string buffer = "alphabet";
    struct Range
    {
        const char* p;
        size_t n;
    };
    // strncmp alone would accept a stored key that merely begins with the range: "alpha" matches
    // all 4 characters of "alph". The check for the terminator rejects it, and s[r.n] is read only
    // after the first n characters matched.
    auto rangeEq = [](const char* s, const Range& r) { return std::strncmp(s, r.p, r.n) == 0 && s[r.n] == 0; };
    // The caller supplies the hash, and it must equal what TextHash gives for the stored key, or
    // the search starts at the wrong bucket.
    auto it = set.find_as(Range{buffer.data(), 5}, TextHash()("alpha"), rangeEq);
    ASSERT_TRUE(it != set.end());
    EXPECT_EQ(*it, stored);
    EXPECT_TRUE(set.find_as(Range{buffer.data(), 4}, TextHash()("alph"), rangeEq) == set.end());
}

TEST(HashMapRH, RandomOperationsMatchAReferenceMap)
{
    std::mt19937 rng(12345);
    for (float loadFactor : {0.5f, 0.8f, 1.0f}) {
        HashMapRH<uint32_t, uint32_t> map(0, loadFactor);
        std::map<uint32_t, uint32_t> reference;
        for (int step = 0; step < 20000; ++step) {
            // Small key range with a stride, so runs collide and wrap often.
            const uint32_t key = (rng() % 600) * 7;
            // Both insert and emplace keep the old value of a present key, so the return values
            // can be compared at each step and the final values at the end.
            switch (rng() % 3) {
            case 0:
                ASSERT_EQ(map.insert(key, step).second, reference.emplace(key, step).second);
                break;
            case 1:
                ASSERT_EQ(map.erase(key), reference.erase(key));
                break;
            default:
                ASSERT_EQ(map.Contains(key), reference.count(key) == 1);
            }
        }
        SCOPED_TRACE(loadFactor);
        ASSERT_EQ(map.size(), reference.size());
        for (const auto& [k, v] : reference)
            ASSERT_EQ(*map.find_value(k), v);
        ExpectRobinHoodInvariants(map);
    }
}

#ifndef NDEBUG
// The check is a debug assertion, so the test exists only in debug builds. The comparison runs in
// a child process, whose error output must match the pattern.
TEST(HashMapRHDeathTest, ComparingIteratorsOfTwoTablesAsserts)
{
    HashSetRH<uint32_t> a, b;
    EXPECT_DEATH((void)(a.end() == b.end()), "map == rhs.map");
}
#endif

} // namespace
} // namespace qrn
