// The tactics overlay's move range over a 300-tile corridor of floor: rebuilding the
// range records from the move range and drawing them (one DrawLineStrip per floor shape, its points
// read from the tile's anchors), against the same DrawLineStrip calls on points made once
// beforehand. Goal: at most 3 times the strips alone. The batch is never flushed (no GL): the
// time is the records' and the strips' own.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Graphics/LineStrip.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Game/Navigation/LinkKind.h"
#include "Game/Navigation/PathFinder.h"
#include "Game/Navigation/PathTree.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Presentation/Visualizer/TacticsOverlay.h"
#include "Game/World/CellWord.h"
#include "Game/World/TileMap.h"
#include "Game/World/Tileset.h"
#include "Game/World/World.h"

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 4;
// The floor, with a hull wall under it (the map's bottom row would be a floor of its own).
constexpr int kFloorRow = 2;
// The map's last row, kHeight - 1. Rows 0 and 1 stay empty above the floor.
constexpr int kWallRow = 3;
constexpr float kHalfWidth = 10.0f;
// The count goes back to 0 only between passes, so one pass over the range should fit: 8192 quads
// leave about 27 for each of 300 tiles.
constexpr std::uint32_t kQuadCapacity = 8192;

// Makes a texture with no GL behind it. The sizes and scales that loading would supply are filled
// in by hand: with a scale of 1/32, pixel 16 lies at texture coordinate 0.5.
qrn::Texture StripTexture()
{
    auto page = std::make_shared<qrn::PhysicalTexture>();
    page->width = page->height = 32.0f;
    page->textureWidth = page->textureHeight = 32;
    page->uScale = page->vScale = 1.0f / 32.0f;
    qrn::Texture texture = qrn::Texture::FromPhysical(page);
    texture.rect = qrn::fpRect(0.0f, 0.0f, 32.0f, 32.0f);
    return texture;
}

// Shared by both benchmarks, so they work on the same corridor, path tree and overlay.
struct Range
{
    Range()
    {
        auto made = std::make_unique<qrn::TileMap>();
        auto tileset = std::make_shared<qrn::Tileset>();
        // A default tile takes place 0, so the solid one lands at place 1. That place, its Index
        // and the 1u in the cell words below have to agree.
        tileset->Tiles.emplace_back();
        qrn::TileRecord solid;
        solid.Solid = true;
        solid.Index = 1;
        tileset->Tiles.push_back(solid);
        auto layer = std::make_shared<qrn::TileMapLayer>();
        layer->SetCells(tileset, kWidth, kHeight);
        for (int x = 0; x < kWidth; ++x) {
            layer->CellAt(x, kFloorRow) = 1u | qrn::cell::kSolid;
            layer->CellAt(x, kWallRow) = 1u | qrn::cell::kSolid | qrn::cell::kStopsProjectiles;
        }
        made->Layers.push_back(layer);
        made->ForegroundIndex = 0;
        // The map gets its own graph before it is registered; node kinds and the navigation's
        // graph are then worked out from the registered map.
        made->BuildGraph();
        made->id = world.TakeEntityId();
        map = std::move(made);
        world.registry.Register(*map);
        map->UpdateNodeKinds(navigation);
        navigation.RebuildGraph();

        qrn::PathRequest request;
        // The start is the empty tile above the floor's left end, (0, 1), as a unit stands over
        // the floor and not in it.
        request.start = {0, kFloorRow - 1};
        // At a cost of 1 a tile the far end is 299 away, so a budget of 300 takes in the whole
        // corridor.
        request.costBudget = static_cast<float>(kWidth);
        request.blockedKinds = qrn::KindBits(qrn::LinkKind::Air);
        world.pathTree = world.pathFinder->BuildTree(request);
        // The far half is run to.
        for (qrn::PathTreeEntry* entry : world.pathTree->GetEntries()) {
            // The division is between integers and gives 150: a tile at cost 150 is still walked
            // to, one at 151 is run to. Having both kinds makes the drawing use both textures.
            if (entry->cost > kWidth / 2)
                entry->flags |= qrn::PathTreeEntry::kRun;
        }
    }
    // The overlay and the path tree and finder go while the map and its graph still exist, and the
    // map leaves the registry before it is destroyed.
    ~Range()
    {
        overlay.reset();
        world.pathTree.reset();
        world.pathFinder.reset();
        world.registry.Unregister(*map);
    }

    qrn::GameSession session;
    qrn::World world{&session};
    qrn::TileMapSimulator navigation{world};
    std::unique_ptr<qrn::TileMap> map;
    std::unique_ptr<qrn::TacticsOverlay> overlay = std::make_unique<qrn::TacticsOverlay>(&world, nullptr);
    qrn::QuadBatch batch{kQuadCapacity};
    // Two calls make two separate textures, so walk and run strips do not share one.
    qrn::Texture walk = StripTexture();
    qrn::Texture run = StripTexture();
};

Range& GetRange()
{
    static Range range;
    return range;
}

// The shapes' cells in the order the strips are drawn.
const std::vector<std::pair<std::int32_t, std::array<qrn::iVector2, 3>>>& Shapes()
{
    // Each shape is three anchors in a 3 x 3 grid over the tile, x from left to right and y from
    // top to bottom. The floor is the bottom edge, (0, 2) to (2, 2); a rising slope goes from
    // bottom left to top right. The number is a bit of the record's shapes, so a tile can have
    // several.
    static const std::vector<std::pair<std::int32_t, std::array<qrn::iVector2, 3>>> shapes = {
        {qrn::GraphNode::kFloor, {qrn::iVector2{0, 2}, qrn::iVector2{1, 2}, qrn::iVector2{2, 2}}},
        {qrn::GraphNode::kRisingSlope, {qrn::iVector2{0, 2}, qrn::iVector2{1, 1}, qrn::iVector2{2, 0}}},
        {qrn::GraphNode::kFallingSlope, {qrn::iVector2{0, 0}, qrn::iVector2{1, 1}, qrn::iVector2{2, 2}}},
    };
    return shapes;
}

void BM_RebuildAndDrawRange(benchmark::State& state)
{
    Range& r = GetRange();
    // The overlay is shared, so these textures stay set after this benchmark ends.
    r.overlay->linePassiveWalk = r.walk;
    r.overlay->linePassiveRun = r.run;
    qrn::RenderContext context;
    context.quadBatch = &r.batch;
    for (auto _ : state) {
        // Drops the quads of the pass before without a flush, so each pass fills the batch from
        // the start.
        r.batch.count = 0;
        r.overlay->RebuildRange();
        r.overlay->DrawRange(context);
        benchmark::DoNotOptimize(r.batch.count);
    }
    state.counters["tiles"] = static_cast<double>(r.overlay->rangeTiles.size());
    state.counters["quads"] = static_cast<double>(r.batch.count);
}
BENCHMARK(BM_RebuildAndDrawRange)->Unit(benchmark::kMicrosecond);

void BM_DrawPrecomputedStrips(benchmark::State& state)
{
    Range& r = GetRange();
    // Run once outside the timing, so the strips come from the same records that the overlay
    // draws.
    r.overlay->RebuildRange();
    struct Strip
    {
        std::vector<qrn::LinePoint> points;
        bool run;
    };
    std::vector<Strip> strips;
    for (auto& [tile, record] : r.overlay->rangeTiles) {
        for (const auto& [bit, cells] : Shapes()) {
            // A tile with two shape bits set gives two strips, one with none gives no strip.
            if ((record.shapes & bit) == 0)
                continue;
            // The reference holds only until the next emplace_back, which may move the strips, so
            // each strip is filled before another is added.
            Strip& strip = strips.emplace_back();
            strip.run = record.run;
            for (const qrn::iVector2& cell : cells) {
                const qrn::fpVector2 p = qrn::TacticsOverlay::AnchorPoint(tile, cell);
                strip.points.push_back({p.x, p.y, qrn::PackedColor::White()});
            }
        }
    }
    for (auto _ : state) {
        // The same reset as in the overlay's loop, so that both bear its cost.
        r.batch.count = 0;
        for (const Strip& strip : strips)
            qrn::DrawLineStrip(r.batch, strip.run ? r.run : r.walk, strip.points, kHalfWidth, 0.0f);
        benchmark::DoNotOptimize(r.batch.count);
    }
    state.counters["strips"] = static_cast<double>(strips.size());
    // Comparing it with the quads counter of BM_RebuildAndDrawRange shows whether both loops drew
    // the same amount.
    state.counters["quads"] = static_cast<double>(r.batch.count);
}
BENCHMARK(BM_DrawPrecomputedStrips)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
