// Interning: new names into a fresh pool, names already interned (by text and
// by range), against an std::unordered_set of owned strings.
#include "Framework/Code/Common/Core/Hash.h"
#include "Framework/Code/Common/Core/StringPool.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace {

// The names share a prefix of 25 characters, so they differ only near the end. The closing index
// keeps them distinct: i = 13 gives 102947 % 100003, so the name ends in "actor_2944_13".
std::vector<std::string> Names(size_t n)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < n; ++i)
        names.push_back("Definitions/Actors/actor_" + std::to_string(i * 7919 % 100003) + "_" + std::to_string(i));
    return names;
}

// Each iteration starts with an empty pool, so every name is new to it. Creating and destroying
// the pool is inside the timed part.
void InternNew(benchmark::State& state)
{
    const auto names = Names(state.range(0));
    for (auto _ : state) {
        qrn::StringPool pool;
        for (const auto& s : names)
            benchmark::DoNotOptimize(pool.Intern(s.data(), s.size()));
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}

// The untimed first loop interns every name, so the timed one only finds them. It passes a bare
// pointer, leaving the length to be worked out by the call.
void InternExisting(benchmark::State& state)
{
    const auto names = Names(state.range(0));
    for (const auto& s : names)
        qrn::mapped_const_string_ref::InternString(s);
    for (auto _ : state)
        for (const auto& s : names)
            benchmark::DoNotOptimize(qrn::mapped_const_string_ref::Intern(s.c_str()));
    state.SetItemsProcessed(state.iterations() * names.size());
}

void InternExistingRange(benchmark::State& state)
{
    // Ranges into a longer buffer, as the parsers hand them over.
    const auto names = Names(state.range(0));
    std::vector<std::string> padded;
    for (const auto& s : names) {
        qrn::mapped_const_string_ref::InternString(s);
        // With text following the name there is no terminator at its end, so the lookup depends on
        // the length passed in. The first name has 28 characters inside a string of 45.
        padded.push_back(s + ";rest of the line");
    }
    // `padded` was filled in the order of `names`, so index i pairs a buffer with the length of
    // its own name.
    for (auto _ : state)
        for (size_t i = 0; i < names.size(); ++i)
            benchmark::DoNotOptimize(qrn::mapped_const_string_ref::InternRange(padded[i].data(), names[i].size()));
    state.SetItemsProcessed(state.iterations() * names.size());
}

// The counterpart of InternNew: a fresh set per iteration, with a string copied into it for each
// name and the set's destruction timed as well.
void OwnedStringSetInsert(benchmark::State& state)
{
    const auto names = Names(state.range(0));
    for (auto _ : state) {
        std::unordered_set<std::string, qrn::StringRefsHash, qrn::StringRefsEqual> set;
        for (const auto& s : names)
            benchmark::DoNotOptimize(set.insert(s));
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}

// The sizes are 1000, 10000 and 100000 names, the same for all four cases so that their rows line
// up.
BENCHMARK(InternNew)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(InternExisting)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(InternExistingRange)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(OwnedStringSetInsert)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
