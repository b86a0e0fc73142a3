// Ray casts over a ship-sized tile map of solid and sloped cells, against a plain grid walk over
// the same cells that knows nothing of slopes, faces or normals. The ray casts must not allocate:
// every allocation made while they run is counted.
#include "Game/World/CellWord.h"
#include "Game/World/TileMap.h"
#include "bench/AllocationCount.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 128;
constexpr int kRays = 100000;
constexpr float kRayLength = 3000.0f;
// Both benchmarks search with this mask, and each filled cell of the scene carries its bit.
constexpr std::uint32_t kMask = qrn::cell::kStopsProjectiles;

struct Ray
{
    qrn::fpVector2 start;
    qrn::fpVector2 direction;
};

struct Scene
{
    std::unique_ptr<qrn::TileMap> map;
    std::vector<Ray> rays;
};

const Scene& GetScene()
{
    static const Scene scene = [] {
        Scene s;
        // The fixed seed gives the same map and rays in each run with the same standard library,
        // so results can be compared.
        std::mt19937 rng(20261214u);
        std::uniform_int_distribution<int> kind(0, 99);
        const std::uint32_t slopes[] = {qrn::cell::kFloorUp, qrn::cell::kFloorDown, qrn::cell::kCeilingUp,
                                        qrn::cell::kCeilingDown};
        auto tileset = std::make_shared<qrn::Tileset>();
        auto layer = std::make_shared<qrn::TileMapLayer>();
        layer->SetCells(tileset, kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // Of 100 values, 0 to 11 make a full solid cell and 12 to 15 one slope each: 14
                // picks slopes[2], kCeilingUp. The other 84 leave the cell empty.
                const int k = kind(rng);
                std::uint32_t word = 0;
                if (k < 12)
                    word = qrn::cell::kSolid | qrn::cell::kStopsProjectiles | 1u;
                else if (k < 16)
                    word = slopes[k - 12] | qrn::cell::kSolid | qrn::cell::kStopsProjectiles | 2u;
                layer->CellAt(x, y) = word;
            }
        }
        s.map = std::make_unique<qrn::TileMap>();
        s.map->Layers.push_back(layer);
        s.map->ForegroundIndex = 0;
        s.map->BuildGraph();
        // Starts are spread over the whole map, so some rays begin inside a solid cell.
        std::uniform_real_distribution<float> px(0.0f, kWidth * qrn::kTileWidthUnits);
        std::uniform_real_distribution<float> py(0.0f, kHeight * qrn::kTileHeightUnits);
        std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
        for (int i = 0; i < kRays; ++i) {
            const float a = angle(rng);
            // The direction has length 1, so distances along a ray are in the same units as
            // kRayLength.
            s.rays.push_back({{px(rng), py(rng)}, {std::cos(a), std::sin(a)}});
        }
        return s;
    }();
    return scene;
}

// The reference: a textbook grid walk (one step per crossed cell) that stops at the first cell
// with a bit of the mask, in the same cell units.
bool PlainGridWalk(const std::uint32_t* cells, const Ray& ray, float length, std::uint32_t mask, float& distance)
{
    // Start and direction are both divided by the tile size, so x and y count cells while t stays
    // in world units.
    const double cx = ray.start.x / qrn::kTileWidthUnits;
    const double cy = ray.start.y / qrn::kTileHeightUnits;
    const double ex = ray.direction.x / qrn::kTileWidthUnits;
    const double ey = ray.direction.y / qrn::kTileHeightUnits;
    // floor rather than a plain cast, which would round a negative coordinate up into cell 0.
    int x = static_cast<int>(std::floor(cx));
    int y = static_cast<int>(std::floor(cy));
    const int sx = ex > 0 ? 1 : -1;
    const int sy = ey > 0 ? 1 : -1;
    // World distance between two grid lines of one axis. A zero component gives infinity, so for a
    // start off the grid line that axis is never chosen below.
    const double dx = std::abs(1.0 / ex);
    const double dy = std::abs(1.0 / ey);
    // Distance to the first grid line on the side the ray heads for. With cx = 2.25 that is 0.75
    // of a cell going right and 0.25 going left, times dx.
    double tx = (ex > 0 ? std::floor(cx) + 1 - cx : cx - std::floor(cx)) * dx;
    double ty = (ey > 0 ? std::floor(cy) + 1 - cy : cy - std::floor(cy)) * dy;
    double t = 0.0;
    // The bounds are tested before the cell is read, so a ray that leaves the map ends as a miss.
    while (t <= length && x >= 0 && y >= 0 && x < kWidth && y < kHeight) {
        // The start cell is tested before any step, so a ray that begins in a blocking cell hits
        // at distance 0.
        if ((cells[x + y * kWidth] & mask) != 0) {
            distance = static_cast<float>(t);
            return true;
        }
        // Crosses whichever grid line comes first. With tx = 40, ty = 55 and dx = 100, t becomes
        // 40 and tx 140, so the next step goes along y at 55. A tie steps along y.
        if (tx < ty) {
            t = tx;
            tx += dx;
            x += sx;
        } else {
            t = ty;
            ty += dy;
            y += sy;
        }
    }
    // A miss leaves distance as the caller set it.
    return false;
}

void BM_RayCast(benchmark::State& state)
{
    const Scene& scene = GetScene();
    std::size_t hits = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        // The counter is read right before and after the rays, so allocations made by the
        // benchmark loop itself stay out of the sum.
        const std::size_t before = qrn::bench::AllocationCount();
        for (const Ray& ray : scene.rays) {
            qrn::RayCastHit hit;
            hits += scene.map->RayCast(ray.direction, ray.start, kRayLength, kMask, hit) ? 1 : 0;
            benchmark::DoNotOptimize(hit);
        }
        allocations += qrn::bench::AllocationCount() - before;
    }
    // Hits are averaged to one pass over the rays. Allocations stay a plain total, so a single one
    // in any pass still shows.
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.counters["allocations"] = static_cast<double>(allocations);
    state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BM_RayCast)->Unit(benchmark::kMillisecond);

void BM_PlainGridWalk(benchmark::State& state)
{
    const Scene& scene = GetScene();
    // Cells are stored row by row: column 3 of row 2 is at 3 + 2 * 256 = 515.
    const std::uint32_t* cells = scene.map->GetActiveLayer().Cells();
    std::size_t hits = 0;
    for (auto _ : state) {
        for (const Ray& ray : scene.rays) {
            float distance = 0.0f;
            // The walk takes a sloped cell as blocking in full, so its hit count may differ from
            // that of BM_RayCast.
            hits += PlainGridWalk(cells, ray, kRayLength, kMask, distance) ? 1 : 0;
            benchmark::DoNotOptimize(distance);
        }
    }
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BM_PlainGridWalk)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
