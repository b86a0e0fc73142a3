// A battle HUD frame over the bundle's layouts (the tactics panel with eight action icons and
// their counters and four crew portraits, the turn banner, the status panel, the alarm meter, the
// tactics prompt strip and the stacked prompt strip) when nothing changed, against the same frame
// with every text and prompt forced dirty. The steady run fails when a frame after the warm-up lays
// out text or rebuilds a prompt; the counters report both. At the end it prints steady / dirty from
// the fastest repetition of each, the figure the target is stated in.
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Graphics/TextLayoutStats.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/UI/IndicatorStats.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Persistence/AchievementDefinition.h"
#include "tests/Content/HudFrame.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kWarmUpFrames = 5;

// The assembled bundle's definitions and files, with the save folder moved aside.
struct Bundle
{
    Bundle()
    {
        ::setenv("XDG_DATA_HOME", save.c_str(), 1);
        qrn::FileHandler::Initialize(std::string(QRN_BINARY_DIR) + "/Bundle");
        qrn::BindPersistenceTables();
        qrn::RegisterDefinitionCatalogue();
        for (int group = 0; group <= 3; ++group)
            qrn::DefinitionLoader::LoadRegistered(group);
        frame = std::make_unique<qrn::test::HudFrame>(std::vector<std::string>{
            "attack", "guard", "grenade", "heal", "taunt", "stimulant", "drop_crate", "field_surgery"});
    }
    ~Bundle()
    {
        frame.reset();
        qrn::DefinitionTableBase::ResetRegistry();
        qrn::FileHandler::Shutdown();
        std::error_code ec;
        std::filesystem::remove_all(save, ec);
    }

    std::filesystem::path save =
        std::filesystem::temp_directory_path() / ("qrn_bench_hud_" + std::to_string(::getpid()));
    std::unique_ptr<qrn::test::HudFrame> frame;
};

qrn::test::HudFrame* TheFrame(benchmark::State& state)
{
    static Bundle bundle;
    if (!bundle.frame->Ready()) {
        state.SkipWithError("the bundle's tactics layout did not make the HUD");
        return nullptr;
    }
    return bundle.frame.get();
}

void ReportRebuilds(benchmark::State& state, uint64_t layouts, uint64_t rebuilds)
{
    state.counters["text_layouts"] = static_cast<double>(qrn::GetTextLayoutsCreated() - layouts);
    state.counters["indicator_rebuilds"] = static_cast<double>(qrn::GetIndicatorRebuilds() - rebuilds);
}

void BM_HudFrameSteady(benchmark::State& state)
{
    qrn::test::HudFrame* frame = TheFrame(state);
    if (frame == nullptr)
        return;
    for (int i = 0; i < kWarmUpFrames; ++i)
        frame->Run();
    const uint64_t layouts = qrn::GetTextLayoutsCreated();
    const uint64_t rebuilds = qrn::GetIndicatorRebuilds();
    for (auto _ : state)
        frame->Run();
    ReportRebuilds(state, layouts, rebuilds);
    if (qrn::GetTextLayoutsCreated() != layouts || qrn::GetIndicatorRebuilds() != rebuilds)
        state.SkipWithError("a steady frame laid out text or rebuilt a prompt");
}
BENCHMARK(BM_HudFrameSteady);

void BM_HudFrameEveryLabelDirty(benchmark::State& state)
{
    qrn::test::HudFrame* frame = TheFrame(state);
    if (frame == nullptr)
        return;
    for (int i = 0; i < kWarmUpFrames; ++i)
        frame->Run();
    const uint64_t layouts = qrn::GetTextLayoutsCreated();
    const uint64_t rebuilds = qrn::GetIndicatorRebuilds();
    for (auto _ : state) {
        frame->ForceDirty();
        frame->Run();
    }
    ReportRebuilds(state, layouts, rebuilds);
}
BENCHMARK(BM_HudFrameEveryLabelDirty);

// Passes every report on to the display the command line chose, keeping each benchmark's fastest
// repetition; with only aggregates shown, their medians.
class HudFrameReporter : public benchmark::BenchmarkReporter
{
public:
    bool ReportContext(const Context& context) override { return display->ReportContext(context); }
    void Finalize() override { display->Finalize(); }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Iteration) {
                auto [it, added] = fastest.try_emplace(name, run.GetAdjustedRealTime());
                if (!added)
                    it->second = std::min(it->second, run.GetAdjustedRealTime());
            } else if (run.aggregate_name == "median") {
                medians[name] = run.GetAdjustedRealTime();
            }
        }
        display->ReportRuns(runs);
    }

    // Steady over dirty, or nothing when either run is missing.
    std::optional<double> Ratio() const
    {
        const std::map<std::string, double>& times = fastest.empty() ? medians : fastest;
        const auto steady = times.find("BM_HudFrameSteady");
        const auto dirty = times.find("BM_HudFrameEveryLabelDirty");
        if (steady == times.end() || dirty == times.end() || dirty->second <= 0.0)
            return std::nullopt;
        return steady->second / dirty->second;
    }

    // The library keeps it for the whole run.
    benchmark::BenchmarkReporter* display = benchmark::CreateDefaultDisplayReporter();
    std::map<std::string, double> fastest;
    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    HudFrameReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const std::optional<double> ratio = reporter.Ratio())
        // On the error stream, so that a JSON or CSV display stays readable.
        std::fprintf(stderr, "steady / every-label-dirty frame (%s): %.3f\n",
                     reporter.fastest.empty() ? "medians" : "fastest repetitions", *ratio);
    benchmark::Shutdown();
    return 0;
}
