// Writing and reading back one million mixed varints and strings, next to a
// plain memcpy of the same bytes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/Random.h"

namespace {

// Times an archive writer and reader on 500,000 numbers, each followed by a string, against a
// memcpy of the encoded bytes. The data is built once, on first use, and encoded by the same
// routine the write benchmark times, so the three loops handle one byte stream. Each reports the
// encoded size and kEntries per iteration, which makes their rates comparable.
constexpr int kEntries = 1000000;

struct Data
{
    std::vector<std::uint32_t> numbers;
    std::vector<std::string> strings;
    std::vector<std::uint8_t> bytes;

    Data()
    {
        qrn::Random random;
        static const char* const words[] = {"", "Walk", "ActionFreeFire", "hull_plating_reinforced",
                                            "Definitions/actions.xml"};
        for (int i = 0; i < kEntries / 2; ++i) {
            // Mostly small values, as counts and ids are; some need all five bytes.
            const std::uint32_t u = random.NextUInt();
            // The remainder keeps the shift within 0 to 31, as shifting by 32 would be undefined.
            // A shift of 28 leaves 0 to 15, a shift of 0 the full range.
            numbers.push_back(u >> (random.NextUInt() % 32));
            strings.push_back(words[random.NextInt(5)]);
        }
        qrn::OutputArchive out(336000);
        Write(out);
        bytes.assign(out.GetData(), out.GetData() + out.GetLength());
    }

    void Write(qrn::OutputArchive& out) const
    {
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            out.WriteVarUInt(numbers[i]);
            out.WriteString(strings[i]);
        }
    }
};

const Data& GetData()
{
    // Built on the first call, which each benchmark makes before its timed loop, so generation is
    // not measured.
    static const Data data;
    return data;
}

void BM_ArchiveWrite(benchmark::State& state)
{
    const Data& data = GetData();
    for (auto _ : state) {
        // A new archive per iteration keeps output from piling up; its setup and teardown are
        // timed too.
        qrn::OutputArchive out(336000);
        data.Write(out);
        benchmark::DoNotOptimize(out.GetData());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(data.bytes.size()));
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ArchiveWrite)->Unit(benchmark::kMillisecond);

void BM_ArchiveRead(benchmark::State& state)
{
    const Data& data = GetData();
    std::uint64_t check = 0;
    for (auto _ : state) {
        qrn::InputArchive in(nullptr, data.bytes.data(), static_cast<std::uint32_t>(data.bytes.size()));
        // Must mirror Write: number, then string, for kEntries / 2 pairs. The count ends the loop,
        // not the data.
        for (int i = 0; i < kEntries / 2; ++i) {
            check += in.ReadVarUInt();
            check += in.ReadString().size();
        }
        benchmark::DoNotOptimize(check);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(data.bytes.size()));
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ArchiveRead)->Unit(benchmark::kMillisecond);

void BM_Memcpy(benchmark::State& state)
{
    const Data& data = GetData();
    std::vector<std::uint8_t> target(data.bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), data.bytes.data(), data.bytes.size());
        benchmark::DoNotOptimize(target.data());
        // Makes the compiler treat the copied bytes as read, so the memcpy is not dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(data.bytes.size()));
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
