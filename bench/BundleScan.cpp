// Scanning a bundle of 10,000 loose files (100 folders of 100) into the content directory, against
// listing the same files from the disk alone.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/Platform/FileSystem.h"

namespace {

struct Fixture
{
    std::string folder;

    Fixture()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qrn_bench_scan_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        folder = pattern;
        // 100 folders of 100 files, two levels deep like the real content.
        for (int d = 0; d < 100; ++d) {
            const std::string sub = folder + "/Bundle/Group" + std::to_string(d % 10) + "/Set" + std::to_string(d);
            std::filesystem::create_directories(sub);
            for (int i = 0; i < 100; ++i)
                std::ofstream(sub + "/file_" + std::to_string(i) + ".xml") << "<x/>";
        }
        ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1); // keep the real save folder untouched
        qrn::FileHandler::Initialize(folder + "/Bundle");
    }
    ~Fixture()
    {
        qrn::FileHandler::Shutdown();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_ScanBundle10000(benchmark::State& state)
{
    GetFixture();
    for (auto _ : state)
        qrn::FileHandler::ScanBundle();
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ScanBundle10000)->Unit(benchmark::kMillisecond);

// The disk listing alone, to tell it from building the directory.
void BM_ListBundle10000(benchmark::State& state)
{
    const std::string bundle = GetFixture().folder + "/Bundle";
    for (auto _ : state) {
        std::vector<std::string> paths;
        qrn::FileSystem::ListFolderRecursive(bundle, std::string(), paths);
        benchmark::DoNotOptimize(paths.data());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ListBundle10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
