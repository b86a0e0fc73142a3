// HashMapRH against std::unordered_map and boost::unordered_map: insert, find
// hit, find miss and erase, on interned-pointer keys and on text keys.
#include "Framework/Code/Common/Containers/HashMapRH.h"
#include "Framework/Code/Common/Core/Hash.h"
#include "Framework/Code/Common/Core/StringPool.h"

#include <benchmark/benchmark.h>
#include <boost/unordered_map.hpp>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using qrn::StringRefsEqual;
using qrn::StringRefsHash;

// Every list holds n entries. `texts[i]` and `pointers[i]` name the same key even after the
// shuffle in Keys, so text and pointer maps of one size are built from the same names in the same
// order.
struct KeySet
{
    std::vector<std::string> texts;
    std::vector<std::string> missingTexts;
    std::vector<const char*> pointers;        // interned
    std::vector<const char*> missingPointers; // interned, never inserted
};

// The product wraps at 32 bits before the remainder scrambles it, and the plain index at the end
// keeps names distinct even where two remainders meet. With prefix "unit", i = 0 gives "unit_0_0"
// and i = 1 gives "unit_427799_1".
std::string Name(uint32_t i, const char* prefix)
{
    // Names shaped like definition and asset names.
    return std::string(prefix) + "_" + std::to_string(i * 2654435761u % 1000003u) + "_" + std::to_string(i);
}

// Makes the keys for a size once and hands out the cached set afterwards, so benchmarks of one
// size share their data and only the first pays for it, outside its timed loop.
const KeySet& Keys(size_t n)
{
    // A std::map keeps its nodes in place, so references returned for one size stay valid when
    // another size is added.
    static std::map<size_t, KeySet> cache;
    auto it = cache.find(n);
    if (it != cache.end())
        return it->second;
    KeySet& keys = cache[n];
    for (uint32_t i = 0; i < n; ++i) {
        keys.texts.push_back(Name(i, "unit"));
        keys.missingTexts.push_back(Name(i, "miss"));
    }
    for (uint32_t i = 0; i < n; ++i) {
        keys.pointers.push_back(qrn::mapped_const_string_ref::InternString(keys.texts[i]).c_str());
        keys.missingPointers.push_back(qrn::mapped_const_string_ref::InternString(keys.missingTexts[i]).c_str());
    }
    // Lookups in a shuffled order, not the insertion order.
    std::mt19937 rng(static_cast<uint32_t>(n));
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    // Generic because it runs on strings and on pointers. It reads from a copy, since writing in
    // place would overwrite entries still needed: order {2, 0, 1} turns a, b, c into c, a, b.
    auto permute = [&](auto& v) {
        auto copy = v;
        for (size_t i = 0; i < n; ++i)
            v[i] = copy[order[i]];
    };
    permute(keys.texts);
    permute(keys.pointers);
    return keys;
}

// K appears only in the return type, so callers must name it, as in `Hits<K>(keys)`. The general
// template has no body: a map with another key type needs its own specialization here and for
// Misses.
template <class K>
const std::vector<K>& Hits(const KeySet& k);
template <>
const std::vector<const char*>& Hits(const KeySet& k)
{
    return k.pointers;
}
template <>
const std::vector<std::string>& Hits(const KeySet& k)
{
    return k.texts;
}
template <class K>
const std::vector<K>& Misses(const KeySet& k);
template <>
const std::vector<const char*>& Misses(const KeySet& k)
{
    return k.missingPointers;
}
template <>
const std::vector<std::string>& Misses(const KeySet& k)
{
    return k.missingTexts;
}

// The more specialized overload, picked for HashMapRH, whose insert takes key and value apart. V
// is deduced from the map and from the value, so both must have the same type or the call falls
// through to the emplace overload.
template <class K, class V, class H, class E>
void Put(qrn::HashMapRH<K, V, H, E>& map, const K& key, V value)
{
    map.insert(key, value);
}
template <class Map, class K, class V>
void Put(Map& map, const K& key, V value)
{
    map.emplace(key, value);
}

// Gives the keys the values 0 to n - 1. The map gets no size hint, so whatever growing it does is
// part of the time Insert measures.
template <class Map>
Map Build(const std::vector<typename Map::key_type>& keys)
{
    Map map;
    uint32_t v = 0;
    for (const auto& k : keys)
        Put(map, k, v++);
    return map;
}

template <class Map>
void Insert(benchmark::State& state)
{
    using K = typename Map::key_type;
    const auto& keys = Hits<K>(Keys(state.range(0)));
    for (auto _ : state) {
        // The map dies at the end of the loop body, so its destruction is timed along with the
        // inserts.
        Map map = Build<Map>(keys);
        benchmark::DoNotOptimize(map);
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}

template <class Map, bool Hit>
void Find(benchmark::State& state)
{
    using K = typename Map::key_type;
    const KeySet& keySet = Keys(state.range(0));
    const Map map = Build<Map>(Hits<K>(keySet));
    // Both branches are lvalues of one type, so this binds to the chosen list without copying it.
    const auto& probes = Hit ? Hits<K>(keySet) : Misses<K>(keySet);
    for (auto _ : state) {
        // Adding up the values makes every hit read its entry. For 1000 keys a pass of hits gives
        // 499500; for 1000000 it gives 499999500000, too much for 32 bits.
        uint64_t sum = 0;
        for (const auto& k : probes) {
            auto it = map.find(k);
            if (it != map.end())
                sum += it->second;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * probes.size());
}

template <class Map>
void Erase(benchmark::State& state)
{
    using K = typename Map::key_type;
    const auto& keys = Hits<K>(Keys(state.range(0)));
    const Map full = Build<Map>(keys);
    for (auto _ : state) {
        state.PauseTiming();
        // Erasing empties the map, so each iteration needs a full copy, made while the clock is
        // stopped.
        Map map = full;
        state.ResumeTiming();
        for (const auto& k : keys)
            map.erase(k);
        benchmark::DoNotOptimize(map);
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}

using RHPtr = qrn::HashMapRH<const char*, uint32_t>;
using StdPtr = std::unordered_map<const char*, uint32_t>;
using BoostPtr = boost::unordered_map<const char*, uint32_t>;
using RHText = qrn::HashMapRH<std::string, uint32_t, StringRefsHash, StringRefsEqual>;
using StdText = std::unordered_map<std::string, uint32_t, StringRefsHash, StringRefsEqual>;
using BoostText = boost::unordered_map<std::string, uint32_t, StringRefsHash, StringRefsEqual>;

// The multiplier of 10 gives sizes 1000, 10000, 100000 and 1000000, so one use registers 16 runs.
// Pass an alias: the comma in a spelled-out map type would split it into two macro arguments.
#define QRN_MAP_BENCH(Map)                                                                                             \
    BENCHMARK(Insert<Map>)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);                  \
    BENCHMARK(Find<Map, true>)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);              \
    BENCHMARK(Find<Map, false>)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);             \
    BENCHMARK(Erase<Map>)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);

QRN_MAP_BENCH(RHPtr)
QRN_MAP_BENCH(StdPtr)
QRN_MAP_BENCH(BoostPtr)
QRN_MAP_BENCH(RHText)
QRN_MAP_BENCH(StdText)
QRN_MAP_BENCH(BoostText)

} // namespace

BENCHMARK_MAIN();
