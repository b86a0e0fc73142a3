// The fog of war and the fringes over one ship at zoom 0.5 on a 1920 x 1080 screen (3840 x 2160
// units in view): rooms of 6 x 4 cells walled by solid cells on their last row and column,
// revealed in a checker so whole, half and skipped shapes mix and every kind of face shows:
// - BM_FogAndFringes: DrawFogOfWar into the shared quad batch and DrawFringes into the light
//   batch, the cell tests and one quad per shape or piece, against
// - BM_QuadLoop/0: a loop writing the same numbers of quads into the same batches, and
// - BM_QuadLoop/1: one quad per visible cell into each batch, the cost of a pass that only wrote.
// BM_FogOnly and BM_FringesOnly time the two halves of BM_FogAndFringes apart.
// The batches have no GL context here, so a full batch's flush draws nothing: both sides time
// the CPU's work only, which is what the cell tests add.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Framework/Code/Common/Graphics/LightOverlayBatch.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/CellWord.h"
#include "Game/World/FringeSet.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"
#include "Game/World/World.h"

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 60;
constexpr std::uint32_t kSharedCapacity = 2047;
// Zoom 0.5: twice the design screen's units in view.
constexpr qrn::fpRect kView{1200.0f, 600.0f, 3840.0f, 2160.0f};

std::shared_ptr<qrn::PhysicalTexture> FakeTexture(const std::string& name)
{
    auto t = std::make_shared<qrn::PhysicalTexture>();
    t->name = name;
    t->width = t->height = 64.0f;
    t->textureWidth = t->textureHeight = 64;
    t->uScale = t->vScale = 1.0f / 64.0f;
    return t;
}

struct Scene
{
    qrn::World world{nullptr};
    qrn::Visualizer visualizer{qrn::VisualizerServices{}, world};
    qrn::TileMap map;
    qrn::TileLayerVisual layer;
    qrn::QuadBatch batch{kSharedCapacity};
    qrn::RenderContext context;
    std::shared_ptr<qrn::PhysicalTexture> soft = FakeTexture("soft");
    std::int64_t cells = 0;
    std::int64_t shapes = 0;
    std::int64_t pieces = 0;

    Scene()
    {
        map.Layers.push_back(std::make_shared<qrn::TileMapLayer>());
        qrn::TileMapLayer& data = *map.Layers[0];
        data.SetCells(nullptr, kColumns, kRows);
        for (int i = 0; i < kRows; ++i) {
            for (int j = 0; j < kColumns; ++j) {
                std::uint32_t& word = data.CellAt(j, i);
                if (j % 6 == 5 || i % 4 == 3)
                    word |= qrn::cell::kStopsProjectiles;
                if (((j / 6) + (i / 4)) % 2 == 0)
                    word |= qrn::cell::kRevealed;
            }
        }
        layer.tileMap = &map;
        // Three variants of every piece.
        auto fringes = std::make_shared<qrn::FringeSet>();
        for (auto& list : fringes->Lists)
            list.assign(3, qrn::Texture::FromPhysical(soft));
        layer.fringes = fringes;
        visualizer.lightBatch = std::make_unique<qrn::LightOverlayBatch>();
        const qrn::Texture diagonal = qrn::Texture::FromPhysical(FakeTexture("diagonal"));
        visualizer.darknessTextures = {qrn::Texture::FromPhysical(soft),
                                       qrn::Texture::FromPhysical(FakeTexture("half")),
                                       diagonal,
                                       diagonal,
                                       diagonal,
                                       diagonal};
        visualizer.camera.visibleRect = kView;
        context.quadBatch = &batch;
        const qrn::iRect visible = visualizer.GetVisibleCells(layer);
        cells = static_cast<std::int64_t>(visible.width) * visible.height;
        // The shapes of one pass, counted through a batch that never fills.
        qrn::QuadBatch counter(16000);
        qrn::RenderContext counting;
        counting.quadBatch = &counter;
        visualizer.DrawFogOfWar(layer, counting);
        shapes = counter.count;
        qrn::LightOverlayBatch& light = *visualizer.lightBatch;
        const std::uint64_t flushes = light.flushCount;
        visualizer.DrawFringes(layer);
        pieces = static_cast<std::int64_t>(light.count) +
                 static_cast<std::int64_t>(light.flushCount - flushes) * qrn::LightOverlayBatch::kCapacity;
        light.Flush();
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void Report(benchmark::State& state, const Scene& s)
{
    state.counters["cells"] = static_cast<double>(s.cells);
    state.counters["shapes"] = static_cast<double>(s.shapes);
    state.counters["pieces"] = static_cast<double>(s.pieces);
    state.SetItemsProcessed(state.iterations() * s.cells);
}

void BM_FogAndFringes(benchmark::State& state)
{
    Scene& s = TheScene();
    qrn::LightOverlayBatch& light = *s.visualizer.lightBatch;
    for (auto _ : state) {
        s.batch.Begin(qrn::Matrix4::Identity(), 10);
        s.visualizer.DrawFogOfWar(s.layer, s.context);
        s.batch.Flush();
        s.visualizer.DrawFringes(s.layer);
        light.Flush();
        benchmark::ClobberMemory();
    }
    Report(state, s);
}
BENCHMARK(BM_FogAndFringes)->Unit(benchmark::kMicrosecond);

// The two halves apart, to tell which one costs.
void BM_FogOnly(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state) {
        s.batch.Begin(qrn::Matrix4::Identity(), 10);
        s.visualizer.DrawFogOfWar(s.layer, s.context);
        s.batch.Flush();
        benchmark::ClobberMemory();
    }
    Report(state, s);
}
BENCHMARK(BM_FogOnly)->Unit(benchmark::kMicrosecond);

void BM_FringesOnly(benchmark::State& state)
{
    Scene& s = TheScene();
    qrn::LightOverlayBatch& light = *s.visualizer.lightBatch;
    for (auto _ : state) {
        s.visualizer.DrawFringes(s.layer);
        light.Flush();
        benchmark::ClobberMemory();
    }
    Report(state, s);
}
BENCHMARK(BM_FringesOnly)->Unit(benchmark::kMicrosecond);

void BM_QuadLoop(benchmark::State& state)
{
    Scene& s = TheScene();
    const bool perCell = state.range(0) != 0;
    const std::int64_t fogQuads = perCell ? s.cells : s.shapes;
    const std::int64_t fringeQuads = perCell ? s.cells : s.pieces;
    qrn::PhysicalTexture* texture = s.soft.get();
    qrn::LightOverlayBatch& light = *s.visualizer.lightBatch;
    for (auto _ : state) {
        s.batch.Begin(qrn::Matrix4::Identity(), 10);
        for (std::int64_t k = 0; k < fogQuads; ++k) {
            const float x0 = static_cast<float>(k % kColumns) * 120.0f;
            const float y0 = static_cast<float>(k / kColumns) * 60.0f;
            qrn::Quad<qrn::CommonBatchVertexFormat>& quad = s.batch.NextQuadFlushing(texture);
            quad.v[0] = {x0, y0, 0.0f, 0xffffffffu, 0.0f, 0.0f};
            quad.v[1] = {x0, y0 + 120.0f, 0.0f, 0xffffffffu, 0.0f, 1.0f};
            quad.v[2] = {x0 + 180.0f, y0, 0.0f, 0xffffffffu, 1.0f, 0.0f};
            quad.v[3] = {x0 + 180.0f, y0 + 120.0f, 0.0f, 0xffffffffu, 1.0f, 1.0f};
        }
        s.batch.Flush();
        for (std::int64_t k = 0; k < fringeQuads; ++k) {
            const float x0 = static_cast<float>(k % kColumns) * 120.0f;
            const float y0 = static_cast<float>(k / kColumns) * 60.0f;
            qrn::Quad<qrn::LightOverlayVertex>& quad = light.NextQuadFlushing(texture);
            quad.v[0] = {x0, y0, 0.0f, 0xffffffffu, 0.0f, 0.0f, {0, 0, 0, 1}};
            quad.v[1] = {x0, y0 + 20.0f, 0.0f, 0xffffffffu, 0.0f, 1.0f, {0, 0, 0, 1}};
            quad.v[2] = {x0 + 120.0f, y0, 0.0f, 0xffffffffu, 1.0f, 0.0f, {0, 0, 0, 1}};
            quad.v[3] = {x0 + 120.0f, y0 + 20.0f, 0.0f, 0xffffffffu, 1.0f, 1.0f, {0, 0, 0, 1}};
        }
        light.Flush();
        benchmark::ClobberMemory();
    }
    Report(state, s);
}
BENCHMARK(BM_QuadLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
