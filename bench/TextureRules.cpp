// FindTextureRule over 200 rules against a linear scan that keeps the longest fitting
// pattern, on 48-character names.
#include "Framework/Code/Common/Graphics/TextureRules.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The total includes the catch-all "*", so the loop in Fill adds 199 more.
constexpr int kRules = 200;
constexpr size_t kNameLength = 48;

// Declared ahead because Fill checks the table against it.
const qrn::TextureRule* LinearFind(const std::vector<qrn::TextureRule>& rules, const std::string& name);

struct Data
{
    qrn::TextureRuleTable table;
    std::vector<std::string> names;
};

// Patterns of several depths ("*", "Area3/*", "Area3/Folder7/*", "Area3/Folder7/Sub12/*")
// and a few exact names; names that hit long, short and no prefixes.
void Fill(Data& d)
{
    {
        std::vector<qrn::TextureRule> rules;
        auto add = [&](const std::string& pattern) {
            qrn::TextureRule& rule = rules.emplace_back();
            rule.pattern = pattern;
            rule.match = pattern;
            rule.exact = pattern.empty() || pattern.back() != '*';
            if (!rule.exact)
                rule.match.pop_back();
        };
        // Its match is the empty prefix, which fits every name, so each lookup finds at least this
        // rule.
        add("*");
        for (int i = 0; static_cast<int>(rules.size()) < kRules; ++i) {
            const std::string top = "Area" + std::to_string(i % 10) + "/";
            const std::string mid = top + "Folder" + std::to_string(i % 37) + "/";
            switch (i % 4) {
            case 0:
                add(top + "*");
                break;
            case 1:
                add(mid + "*");
                break;
            case 2:
                add(mid + "Sub" + std::to_string(i) + "/*");
                break;
            default:
                add(mid + "exact_" + std::to_string(i));
                break;
            }
        }
        d.table.Build(std::move(rules));
        for (int i = 0; i < 1000; ++i) {
            std::string name = "Area" + std::to_string(i % 12) + "/Folder" + std::to_string(i % 41) + "/Sub" +
                               std::to_string(i % 203) + "/picture_";
            while (name.size() < kNameLength)
                name += static_cast<char>('a' + i % 26);
            name.resize(kNameLength);
            d.names.push_back(name);
        }
        // Both lookups must agree, or the comparison means nothing.
        for (const std::string& name : d.names)
            if (qrn::FindTextureRule(d.table, name) != LinearFind(d.table.GetRules(), name))
                std::abort();
    }
}

Data& Rules()
{
    static Data data;
    // The comma expression runs Fill once, as part of initialising this static, after data has
    // been constructed.
    static const bool filled = (Fill(data), true);
    static_cast<void>(filled);
    return data;
}

const qrn::TextureRule* LinearFind(const std::vector<qrn::TextureRule>& rules, const std::string& name)
{
    const qrn::TextureRule* best = nullptr;
    for (const qrn::TextureRule& rule : rules) {
        // A name shorter than the prefix compares unequal, so it needs no length check.
        const bool fits = rule.exact ? name == rule.match : name.compare(0, rule.match.size(), rule.match) == 0;
        // Strictly greater, so the first of several equally long matches wins. FindTextureRule
        // must settle duplicates the same way to pass the check in Fill.
        if (fits && (best == nullptr || rule.match.size() > best->match.size()))
            best = &rule;
    }
    return best;
}

void BM_FindTextureRule(benchmark::State& state)
{
    Data& d = Rules();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qrn::FindTextureRule(d.table, d.names[i]));
        // Steps through all 1000 names and wraps, so the result averages over deep, shallow and
        // fallback matches.
        i = (i + 1) % d.names.size();
    }
}
BENCHMARK(BM_FindTextureRule);

void BM_LinearRuleScan(benchmark::State& state)
{
    Data& d = Rules();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LinearFind(d.table.GetRules(), d.names[i]));
        i = (i + 1) % d.names.size();
    }
}
BENCHMARK(BM_LinearRuleScan);

} // namespace

BENCHMARK_MAIN();
