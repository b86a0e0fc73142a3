// Loading every registered definition table of the sample bundle, against
// pugixml alone parsing the same files.

#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Definitions/Catalogue.h"

#include "bench/ContentFolder.h"

namespace {

using qrn::bench::ContentFolder;

// Setup shared by both benchmarks; the destructor empties the registry before shutting down the
// file handler, the reverse of the order in which the constructor set them up.
struct Fixture
{
    std::filesystem::path save;
    // A set, so a file named by several records is parsed and counted once; .dat records are left
    // out.
    std::set<std::string> files; // every registered XML file

    Fixture()
    {
        // The process id keeps runs going on at the same time out of each other's save folder.
        save = std::filesystem::temp_directory_path() / ("qrn_bench_defs_" + std::to_string(::getpid()));
        ::setenv("XDG_DATA_HOME", save.c_str(), 1); // keep the real save folder untouched
        qrn::FileHandler::Initialize(ContentFolder().string());
        qrn::RegisterDefinitionCatalogue();
        for (const qrn::DefinitionRegistryEntry& record : qrn::DefinitionTableBase::Registered()) {
            if (!record.File.ends_with(".dat"))
                files.insert((ContentFolder() / record.File).string());
        }
    }
    ~Fixture()
    {
        qrn::DefinitionTableBase::ResetRegistry();
        qrn::FileHandler::Shutdown();
        std::error_code ec;
        // The error_code overload reports a failed removal instead of throwing, which would end
        // the program from a destructor.
        std::filesystem::remove_all(save, ec);
    }
};

Fixture& GetFixture()
{
    // Built on the first call and kept until exit; both benchmarks call this before their loop, so
    // setup is not timed.
    static Fixture fixture;
    return fixture;
}

void BM_LoadRegisteredTables(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    for (auto _ : state) {
        // Each pass starts from cleared tables, and the clearing is part of the measured time.
        for (const qrn::DefinitionRegistryEntry& record : qrn::DefinitionTableBase::Registered())
            record.Table->Clear();
        for (int group = 0; group <= 3; ++group)
            qrn::DefinitionLoader::LoadRegistered(group);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(fixture.files.size()));
}
BENCHMARK(BM_LoadRegisteredTables)->Unit(benchmark::kMicrosecond);

void BM_PugixmlParseSameFiles(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    for (auto _ : state) {
        for (const std::string& file : fixture.files) {
            // A fresh document per file, so freeing the parsed tree is timed along with reading
            // and parsing.
            pugi::xml_document document;
            benchmark::DoNotOptimize(document.load_file(file.c_str()));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(fixture.files.size()));
}
BENCHMARK(BM_PugixmlParseSameFiles)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
