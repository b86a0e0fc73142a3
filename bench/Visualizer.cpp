// The battle renderer over one ship whose active layer holds 5,000 animated props on a grid, 250 of
// them (5%) in view:
// - CullObjects (the prop tree's query, then each prop in view animated, measured and moved in the
//   tree) against a linear scan over the same props that does the same work for the same props,
//   and against animating every prop, the work the culling saves.
// - BuildDrawList of the same world; a steady frame allocates nothing.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCount.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/IrcWriter.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "Game/Presentation/IngameEffects/IngameEffects.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"
#include "Game/World/Tileset.h"
#include "Game/World/World.h"

namespace {

namespace fs = std::filesystem;

constexpr int kColumns = 100;
constexpr int kRows = 50;
constexpr float kSpacingX = 128.0f;
constexpr float kSpacingY = 72.0f;
// 25 columns by 10 rows of the grid: 250 props, 5%.
constexpr qrn::fpRect kView{0.0f, 0.0f, 25.0f * kSpacingX, 10.0f * kSpacingY};
constexpr float kStep = 1.0f / 60.0f;
// The margin around every prop in the tree, metres: the one the tile visuals give and the one
// the tree itself adds when a proxy moves.
constexpr float kProxyMargin = 0.1f;

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A prop of one bone and one small quad, idling.
qrn::IrcDescription PropCharacter()
{
    qrn::IrcDescription d;
    d.frameRate = 10;
    d.textures = {"crate.png"};
    d.bones.push_back({"Root", 0});
    d.quads.push_back({"Crate", 0, 0, qrn::MakeIrcTransform(0.0f, 0.0f, 0.0f, 0.0f)});
    qrn::IrcDescription::Animation& idle = d.animations.emplace_back();
    idle.name = "Idle";
    for (int f = 0; f < 10; ++f) {
        qrn::IrcDescription::Frame& frame = idle.frames.emplace_back();
        frame.bones.push_back(qrn::MakeIrcTransform(0.0f, static_cast<float>(f), 0.0f, 0.0f));
        frame.hidden.push_back(false);
    }
    return d;
}

// margin: metres on every side.
b2AABB ToMetres(const qrn::fpRect& r, float margin)
{
    b2AABB box;
    box.lowerBound.Set(r.x / 120.0f - margin, r.y / 120.0f - margin);
    box.upperBound.Set(r.Right() / 120.0f + margin, r.Bottom() / 120.0f + margin);
    return box;
}

bool Overlaps(const qrn::fpRect& a, const qrn::fpRect& b)
{
    return a.x < b.Right() && a.Right() > b.x && a.y < b.Bottom() && a.Bottom() > b.y;
}

// A content folder with the prop's character, an asset cache over it, and a World whose one ship
// carries the props in its renderer's layer record; the whole program shares it.
struct PropWorld
{
    fs::path root;
    std::unique_ptr<qrn::AssetHandler> assets;
    qrn::TextureHandler* textures = nullptr;
    qrn::Random random{7u, 11u};
    qrn::GameSession session;
    std::unique_ptr<qrn::World> world;
    std::unique_ptr<qrn::TileMap> map;
    std::unique_ptr<qrn::Visualizer> visualizer;
    qrn::TileLayerVisual* layer = nullptr;
    // The tree proxy of every prop, by the prop's index.
    std::vector<std::int32_t> proxies;

    PropWorld()
    {
        root = fs::temp_directory_path() / ("qrn_bench_visualizer_" + std::to_string(::getpid()));
        const fs::path content = root / "content";
        qrn::IrcWriter::SaveFile(PropCharacter(), (content / "Characters/crate.irc").string());
        WriteText(content / qrn::IngameEffects::kParticleFile, "<ParticleEffects></ParticleEffects>");
        // Every texture by one rule, no atlases.
        WriteText(content / "Definitions/textures.xml",
                  "<TextureDefinitions><Rule Pattern=\"*\"/></TextureDefinitions>");
        WriteText(content / "Atlases/atlases.map", "");
        qrn::AssetHandler::RegisterAssetType<qrn::RigidCharacterDefinition>("Character");
        qrn::AssetHandler::RegisterAssetType<qrn::ParticleDefinitionTable>("ParticleSet");
        qrn::FileHandler::Initialize(content.string());
        auto textureHandler = std::make_unique<qrn::TextureHandler>();
        textures = textureHandler.get();
        assets = std::make_unique<qrn::AssetHandler>(std::move(textureHandler));
        qrn::SetGlobalRandom(&random);
        world = std::make_unique<qrn::World>(&session);

        map = std::make_unique<qrn::TileMap>();
        auto tileset = std::make_shared<qrn::Tileset>();
        tileset->Tiles.emplace_back();
        auto cells = std::make_shared<qrn::TileMapLayer>();
        cells->SetCells(tileset, kColumns, kRows);
        map->Layers.push_back(cells);
        map->ForegroundIndex = 0;
        map->boundsSize = {kColumns * kSpacingX, kRows * kSpacingY};
        map->id = world->TakeEntityId();

        qrn::VisualizerServices services;
        services.textures = textures;
        services.assets = assets.get();
        services.screenArea = [] { return kView; };
        visualizer = std::make_unique<qrn::Visualizer>(services, *world);
        visualizer->camera.visibleRect = kView;
        visualizer->cullRect = kView;

        auto visual = std::make_unique<qrn::TileMapVisual>();
        visual->tileMap = map.get();
        layer = &visual->layers.emplace_back();
        layer->tileMap = map.get();
        layer->visual = visual.get();
        layer->active = true;
        layer->decorationTree = std::make_shared<b2DynamicTree>();
        layer->propTree = std::make_shared<b2DynamicTree>();
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                qrn::Prop& prop = layer->props.emplace_back();
                prop.effect = visualizer->ingameEffects->Spawn("Characters/crate.irc");
                prop.position = {(static_cast<float>(column) + 0.5f) * kSpacingX,
                                 (static_cast<float>(row) + 0.5f) * kSpacingY};
                prop.bounds = {prop.position.x - 8.0f, prop.position.y - 8.0f, 16.0f, 16.0f};
                const auto index = static_cast<std::uintptr_t>(layer->props.size() - 1);
                proxies.push_back(
                    layer->propTree->CreateProxy(ToMetres(prop.bounds, kProxyMargin), reinterpret_cast<void*>(index)));
            }
        }
        layer->propTree->RebuildBottomUp();
        visualizer->tileMapVisuals[map->id.value] = std::move(visual);
    }

    ~PropWorld()
    {
        visualizer.reset();
        world.reset();
        map.reset();
        assets.reset();
        qrn::SetGlobalRandom(nullptr);
        qrn::FileHandler::Shutdown();
        qrn::AssetHandler::ClearAssetTypes();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    bool Ready() const
    {
        for (const qrn::Prop& prop : layer->props) {
            if (prop.effect == nullptr)
                return false;
        }
        return true;
    }

    // What CullObjects does for one prop in view: animate, measure, move in the tree.
    void Animate(std::size_t index, float dt)
    {
        qrn::Prop& prop = layer->props[index];
        prop.effect->position = map->GetPosition() + prop.position;
        prop.effect->Update(dt);
        visualizer->ingameEffects->Update(*prop.effect, map->GetOffset(), dt, false);
        const qrn::fpRect bounds = visualizer->ingameEffects->GetBoundsRect(*prop.effect);
        prop.bounds = {bounds.x - map->GetPosition().x, bounds.y - map->GetPosition().y, bounds.width, bounds.height};
        // As the culling moves it: the tree adds its own fat margin.
        layer->propTree->MoveProxy(proxies[index], ToMetres(prop.bounds, 0.0f), b2Vec2(0.0f, 0.0f));
    }

    // How many props a culling pass animates: those it moved away from a far-off mark.
    int CountAnimated()
    {
        for (const qrn::Prop& prop : layer->props)
            prop.effect->position = {-1.0e6f, -1.0e6f};
        visualizer->CullObjects(kStep);
        int animated = 0;
        for (const qrn::Prop& prop : layer->props)
            animated += prop.effect->position.x != -1.0e6f ? 1 : 0;
        return animated;
    }
};

PropWorld& Props()
{
    static PropWorld props;
    return props;
}

// False, with the case skipped, when the world could not be built.
bool Ready(benchmark::State& state)
{
    if (Props().Ready())
        return true;
    state.SkipWithError("the props did not spawn");
    return false;
}

void BM_CullObjects(benchmark::State& state)
{
    if (!Ready(state))
        return;
    PropWorld& props = Props();
    props.visualizer->CullObjects(kStep);
    for (auto _ : state)
        props.visualizer->CullObjects(kStep);
    state.counters["props"] = static_cast<double>(props.layer->props.size());
    state.counters["animated"] = props.CountAnimated();
}

// The same props in view found by testing every prop's bounds, then the same work for each.
void BM_CullObjectsLinearScan(benchmark::State& state)
{
    if (!Ready(state))
        return;
    PropWorld& props = Props();
    const qrn::fpVector2 origin = props.map->GetPosition();
    const qrn::fpRect local{kView.x - origin.x, kView.y - origin.y, kView.width, kView.height};
    int animated = 0;
    for (auto _ : state) {
        animated = 0;
        for (std::size_t i = 0; i < props.layer->props.size(); ++i) {
            // The tree's fat margin, so the same props count.
            const qrn::fpRect& b = props.layer->props[i].bounds;
            const float margin = kProxyMargin * 120.0f;
            if (!Overlaps({b.x - margin, b.y - margin, b.width + 2.0f * margin, b.height + 2.0f * margin}, local))
                continue;
            props.Animate(i, kStep);
            ++animated;
        }
    }
    state.counters["animated"] = animated;
}

// Every prop animated: what the renderer would do without culling.
void BM_AnimateEveryProp(benchmark::State& state)
{
    if (!Ready(state))
        return;
    PropWorld& props = Props();
    for (auto _ : state) {
        for (std::size_t i = 0; i < props.layer->props.size(); ++i)
            props.Animate(i, kStep);
    }
    state.counters["animated"] = static_cast<double>(props.layer->props.size());
    // Back to the places a culling pass leaves, for the cases after this one.
    props.visualizer->CullObjects(kStep);
}

void BM_BuildDrawList(benchmark::State& state)
{
    if (!Ready(state))
        return;
    PropWorld& props = Props();
    props.visualizer->CullObjects(kStep);
    props.visualizer->BuildDrawList();
    const std::size_t before = qrn::bench::ThreadAllocationCount();
    for (auto _ : state) {
        props.visualizer->BuildDrawList();
        benchmark::DoNotOptimize(props.visualizer->drawList.data());
    }
    const std::size_t allocations = qrn::bench::ThreadAllocationCount() - before;
    state.counters["items"] = static_cast<double>(props.visualizer->drawList.size());
    state.counters["allocations_per_build"] =
        state.iterations() > 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations()) : 0.0;
}

} // namespace

BENCHMARK(BM_CullObjects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CullObjectsLinearScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnimateEveryProp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildDrawList)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
