// One frame of the battle renderer, RenderOffscreen then Draw (and the wait for the GL driver to
// finish it), over the sample outpost with four crew members and eight robots on its floors, in a
// 1280 x 720 window: under Xvfb the
// driver is the software one. The counters hold the mean and the 95th percentile of the frame in
// milliseconds and both against the 16.7 ms of a 60 Hz frame, with ambient occlusion on and off.
// Needs a display (run under Xvfb) and the assembled Bundle/ ($QRN_BUNDLE_DIR, else the build's).
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Engine/EngineAssetTypes.h"
#include "Framework/Code/Common/Graphics/AssetSet.h"
#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/RenderTarget.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Graphics/VertexBufferPool.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Actions/ActionRegistry.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/SequenceTypes.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Definitions/Mission/LevelGenerationSettings.h"
#include "Game/Front/GameRenderTargets.h"
#include "Game/Generation/HullGenerator.h"
#include "Game/Generation/PopulationContext.h"
#include "Game/Persistence/AchievementDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/Actor.h"
#include "Game/World/Graph.h"
#include "Game/World/TileMap.h"
#include "Game/World/Tileset.h"
#include "Game/World/World.h"
#include "bench/FrameStatistics.h"
#include "bench/ScreenBatches.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;
// About 16.67 ms. The budget counters divide by this, so a mean of 25 ms is reported as 1.5.
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
// The animation step is fixed, whatever a frame really took to draw, so a slow driver does not
// change how far the visuals move between two frames.
constexpr float kStep = 1.0f / 60.0f;
// The steps run before measuring: the visuals settle, the characters pick their poses.
constexpr int kWarmUpSteps = 30;
// Far enough out to show the whole outpost, as the battle opens.
constexpr float kZoom = 0.5f;
constexpr int kCrew = 4;
constexpr int kRobots = 8;

// The environment variable wins whenever it is set, even to an empty string, since only a null
// result from getenv falls through to the build folder.
fs::path BundleFolder()
{
    if (const char* bundle = std::getenv("QRN_BUNDLE_DIR"))
        return bundle;
    return fs::path(QRN_BINARY_DIR) / "Bundle";
}

// The window, the bundle and the battle with its renderer, built once for the run.
struct FrameScene
{
    // The order of the steps matters: the GL context comes before anything that creates GL
    // objects, the definitions before the world that is built from them, and the renderer before
    // the level. Any failed precondition aborts, because there would be nothing to measure.
    FrameScene()
    {
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            std::abort();
        window = SDL_CreateWindow("visualizer_frame", 0, 0, kWindowWidth, kWindowHeight, SDL_WINDOW_OPENGL);
        gl = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
        // SDL makes the new context current, which glewInit needs. The test short-circuits, so
        // glewInit is not reached without a context.
        if (gl == nullptr || glewInit() != GLEW_OK)
            std::abort();
        qrn::VertexBufferPool::Init();

        // The process id keeps two runs at the same time out of each other's save folder.
        // XDG_DATA_HOME is overwritten before the file handler starts, so the user's own data
        // folder is not the one named there; the destructor removes the folder.
        save = fs::temp_directory_path() / ("qrn_bench_visualizer_frame_" + std::to_string(::getpid()));
        ::setenv("XDG_DATA_HOME", save.c_str(), 1);
        qrn::FileHandler::Initialize(BundleFolder().string());
        qrn::BindPersistenceTables();
        qrn::RegisterDefinitionCatalogue();
        // Groups 0 to 3 load in ascending order, all before the animation machines and the item
        // registry are built.
        for (int group = 0; group <= 3; ++group)
            qrn::DefinitionLoader::LoadRegistered(group);
        qrn::BuildAnimationMachines();
        qrn::RegisterSequenceTypes();
        qrn::ActionRegistry::RegisterAll();
        qrn::BuildItemRegistry();
        settings.LoadDeclarations("Definitions/settings.xml");
        settings.LoadDeclarations("Definitions/settings_game.xml");
        qrn::RegisterEngineAssetTypes();
        assets = std::make_unique<qrn::AssetHandler>(std::make_unique<qrn::TextureHandler>());
        ingame = assets->Get<qrn::AssetSet>(qrn::mapped_const_string_ref::Intern("ingame"));

        batches = std::make_unique<qrn::bench::ScreenBatches>(kWindowWidth, kWindowHeight, 1920.0f, 1080.0f, 2047);
        // This is a reference into the list of views, used again when the camera is set below, so
        // the list must not be resized in between.
        const qrn::ScreenView& view = qrn::GetScreenViews()[0];
        qrn::CreateGameRenderTargets(targets);

        qrn::SetGlobalRandom(&random);
        session.persistent = std::make_shared<qrn::Persistent>();
        session.persistent->Summary.DifficultyName = qrn::Constants::GetDefault().DefaultDifficulty.str();
        session.gameState = qrn::GameState::Tactics;
        world = std::make_unique<qrn::World>(&session);
        world->tilesets = qrn::LoadTilesets();
        simulator = std::make_unique<qrn::Simulator>(*world);
        simulator->Init();
        qrn::RigidCharacterHooks hooks;
        // The hook captures a plain pointer to the texture handler that belongs to the assets, so
        // the world holding the hook has to go before the assets do.
        hooks.fetchTexture = [textures = &qrn::GetTextureHandler(*assets)](const std::string& path) {
            return textures->GetTexture(path);
        };
        world->rigidCharacters = std::make_shared<qrn::RigidCharacterSimulator>(assets.get(), *world, hooks);

        // The renderer first, so it sees every entity the level brings.
        qrn::VisualizerServices services;
        // These are borrowed pointers. The assets and the render targets must outlive the
        // visualizer, which is why the destructor resets the visualizer first.
        services.assets = assets.get();
        services.textures = &qrn::GetTextureHandler(*assets);
        services.lightTarget = targets.visualizerTarget.get();
        services.lightSettingLut = targets.environmentRamp;
        // The view is looked up at each call instead of being captured, so a changed visible area
        // is picked up.
        services.screenArea = [] { return qrn::GetScreenViews()[0].visibleArea; };
        services.generateHull = &qrn::HullGenerator::Generate;
        visualizer = std::make_unique<qrn::Visualizer>(services, *world);
        visualizer->CreateRenderResources();

        qrn::LevelGenerationSettings level;
        level.SpecificPatchset = qrn::mapped_const_string_ref::Intern("outposts");
        level.SpecificPatch = qrn::mapped_const_string_ref::Intern("outpost_small");
        qrn::PopulationContext population(&world->objectives, nullptr);
        qrn::TileMap* ship = simulator->GetEntitySimulator().PopulateLevel(population, level, 0.0f, true);
        simulator->GetEntitySimulator().ProcessPendingEntities();
        if (ship == nullptr)
            std::abort();
        PlaceUnits(*ship);

        qrn::Camera2D& camera = world->camera;
        const qrn::fpRect bounds = ship->GetBounds();
        camera.viewport = view.visibleArea;
        // The camera looks at the middle of the ship: bounds starting at x = 100 with a width of
        // 2400 give 100 + 1200 = 1300.
        camera.position = qrn::fpVector2(bounds.x + bounds.width * 0.5f, bounds.y + bounds.height * 0.5f);
        // Both fields take the same value, so there is no zoom still to be eased in.
        // UpdateTransform comes after the viewport, position and zoom are all set.
        camera.zoom = camera.scale = kZoom;
        camera.UpdateTransform();
        // 30 steps of 1/60 s advance the visuals by half a second before the first frame is timed.
        for (int i = 0; i < kWarmUpSteps; ++i)
            Step();
    }
    // Users go before what they use: the visualizer and the simulator refer to the world, and the
    // visualizer also to the assets and targets. The global random pointer is cleared before the
    // member it points to is destroyed.
    ~FrameScene()
    {
        visualizer.reset();
        simulator.reset();
        world.reset();
        qrn::SetGlobalRandom(nullptr);
        qrn::ReleaseGameRenderTargets(targets);
        batches.reset();
        ingame.reset();
        assets.reset();
        qrn::ItemRegistry::Clear();
        qrn::AssetHandler::ClearAssetTypes();
        qrn::ResetAnimationMachines();
        qrn::DefinitionTableBase::ResetRegistry();
        qrn::FileHandler::Shutdown();
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(save, ec);
    }

    // Every other standable tile, floor by floor, until the crew and the robots stand.
    void PlaceUnits(const qrn::TileMap& ship)
    {
        std::vector<qrn::fpVector2> points;
        // Points are collected row by row, left to right. Tiles are 120 apart across and 60 down,
        // and the point is the middle of the tile's width at its lower edge: tile (3, 2) gives
        // (420, 180).
        const qrn::Graph& graph = ship.SearchGraph;
        for (std::int32_t y = 0; y < graph.GetHeight(); ++y)
            for (std::int32_t x = 0; x < graph.GetWidth(); ++x)
                if (const qrn::GraphNode* node = graph.GetNode(qrn::iVector2{x, y});
                    node != nullptr && node->IsStandable())
                    points.emplace_back(static_cast<float>(node->tileX) * 120.0f + 60.0f,
                                        static_cast<float>(node->tileY) * 60.0f + 60.0f);
        qrn::EntitySimulator& entities = simulator->GetEntitySimulator();
        int crew = 0;
        int robots = 0;
        // The loop ends when twelve units stand or the points run out, so a small ship may hold
        // fewer. Steps of two leave a standable tile free between neighbours in the list.
        for (std::size_t i = 0; i < points.size() && crew + robots < kCrew + kRobots; i += 2) {
            // The second of every three attempts is a gunner: i = 2, 8, 14 and 20. If every spawn
            // succeeds, twelve attempts give exactly four crew and eight robots. A spawn that
            // returns null is not counted, and the next point is tried.
            const bool crewMember = (i / 2) % 3 == 1 && crew < kCrew;
            if (entities.SpawnActorAt(points[i], crewMember ? "crew_gunner" : "cowbot_grunt", false) != nullptr)
                ++(crewMember ? crew : robots);
        }
        entities.ProcessPendingEntities();
    }

    // The clock moves before the update, so the visualizer gets the time at the end of the step.
    // The warm-up and the timed loop share this clock, and it never runs backwards.
    void Step()
    {
        clock += kStep;
        visualizer->Update(qrn::FrameTime{kStep, clock, false});
    }

    // The measured part: the offscreen maps, the world pass, and the driver's work on them.
    void Frame()
    {
        visualizer->RenderOffscreen(batches->render);
        // The offscreen maps leave other targets bound, and glClear acts on whatever is bound, so
        // the screen's view has to be bound before the clear.
        qrn::ScreenView::Bind(qrn::GetScreenViews()[0]);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        visualizer->Draw(batches->render);
        // GL calls may return before the work is done; waiting here brings that work into the
        // measured time. The buffers are recycled only afterwards, when the driver has finished
        // reading them. No buffer swap follows, so vertical sync does not enter the figure.
        glFinish();
        qrn::VertexBufferPool::Recycle();
    }

    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    fs::path save;
    qrn::SettingsHandler settings;
    std::unique_ptr<qrn::AssetHandler> assets;
    std::shared_ptr<qrn::AssetSet> ingame;
    std::unique_ptr<qrn::bench::ScreenBatches> batches;
    qrn::GameRenderTargets targets;
    // Built from the same two numbers in each run, so the level and the units start from the same
    // random state.
    qrn::Random random{5, 6};
    qrn::GameSession session;
    std::unique_ptr<qrn::World> world;
    std::unique_ptr<qrn::Simulator> simulator;
    std::unique_ptr<qrn::Visualizer> visualizer;
    double clock = 0.0;
};

// The scene is built on the first call and shared by both settings. That call comes before the
// timed loop, so the loading is not measured.
FrameScene& GetScene()
{
    static FrameScene scene;
    return scene;
}

void BM_VisualizerFrame(benchmark::State& state)
{
    FrameScene& scene = GetScene();
    // Set on each call, because the shared scene still carries the setting of the previous one.
    scene.visualizer->aoEnabled = state.range(0) != 0;
    std::vector<double> frames;
    for (auto _ : state) {
        // The world moves on between frames, as in the game; only the frame is timed.
        state.PauseTiming();
        scene.Step();
        state.ResumeTiming();
        const auto start = Clock::now();
        scene.Frame();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        frames.push_back(ms);
        // The library expects seconds here: a 25 ms frame is passed as 0.025.
        state.SetIterationTime(ms / 1000.0);
    }
    double sum = 0.0;
    for (double ms : frames)
        sum += ms;
    // Without any frames the mean is 0 instead of a division by zero.
    const double mean = frames.empty() ? 0.0 : sum / static_cast<double>(frames.size());
    const double p95 = qrn::bench::Percentile(frames, 0.95);
    state.counters["mean_ms"] = mean;
    state.counters["p95_ms"] = p95;
    // Below 1: the frame fits a 60 Hz frame.
    state.counters["mean_of_budget"] = mean / kFrameBudgetMs;
    // The mean can fit the budget while this does not: with a 95th percentile of 20 ms it reads
    // 1.2, so the slowest frames miss 60 Hz.
    state.counters["p95_of_budget"] = p95 / kFrameBudgetMs;
    // What the frame drew: a frame without items would measure nothing.
    state.counters["draw_items"] = static_cast<double>(scene.visualizer->drawList.size());
    state.SetLabel(state.range(0) != 0 ? "AO on" : "AO off");
}
// Argument 0 runs without ambient occlusion and 1 with it. The minimum of two seconds counts the
// hand-set times, so frames of 10 ms give about 200 samples for the percentile.
BENCHMARK(BM_VisualizerFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
