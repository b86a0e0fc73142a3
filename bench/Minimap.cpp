// The minimap's frame: two ships from their cached pictures with 50 icons, against the same frame
// with both pictures redrawn (the cost caching saves); and the picture of one ship of 256 x 256
// cells on its own. The GL work is finished inside each iteration (glFinish). The counters give
// the quads of a frame and the icons shown. Needs a display: run it under Xvfb with Mesa's software
// renderer, e.g.
//   Xvfb :7 -screen 0 1920x1080x24 & DISPLAY=:7 LIBGL_ALWAYS_SOFTWARE=1 build-bench/bench/bench_Minimap
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/RenderTarget.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Graphics/VertexBufferPool.h"
#include "Framework/Code/Common/Input/InputHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/MiniMapRenderer.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/CellWord.h"
#include "Game/World/GameObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/Tileset.h"
#include "Game/World/World.h"
#include "bench/GlWindow.h"
#include "bench/ScreenBatches.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kIcons = 50;
// The Scene constructor walks this list with a literal bound of 7, so a piece added or removed
// here needs that bound changed too.
constexpr const char* kCellPieces[] = {"filled",      "inner",          "ladder",     "platform",
                                       "slope_inner", "slope_platform", "slope_outer"};

// Opening an ofstream does not create folders, hence the create_directories call. The stream is a
// temporary, so the file is flushed and closed when the statement ends and can be read as soon as
// this returns. Binary mode keeps PNG bytes from being translated as line ends.
void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Makes one flat, opaque RGBA colour: shade 30 gives (30, 225, 128, 255). The name may hold
// folders below root and comes without its extension, which is added here.
void WritePicture(const std::filesystem::path& root, const std::string& name, int w, int h, uint8_t shade)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < w * h; ++i)
        pixels.insert(pixels.end(), {shade, static_cast<uint8_t>(255 - shade), 128, 255});
    const std::vector<uint8_t> png = qrn::EncodePngImage(pixels.data(), w, h, {});
    // Built from an iterator pair, the string keeps the zero bytes inside the PNG data; a C string
    // would end at the first one.
    WriteFile(root / (name + ".png"), std::string(png.begin(), png.end()));
}

// A ship of cols x rows cells: outside ring, hull, rooms uncovered in bands, a ladder per room.
uint32_t ShipCell(int c, int r, int cols, int rows)
{
    using namespace qrn;
    // The order of the tests matters: the outermost ring has to be taken before the hull test. In
    // a ship of 100 x 60 cells, columns 0 and 99 and rows 0 and 59 end here, and the hull is then
    // columns 1 and 98 and rows 1 and 58.
    if (c == 0 || r == 0 || c == cols - 1 || r == rows - 1)
        return cell::kOutside;
    if (c == 1 || r == 1 || c == cols - 2 || r == rows - 2 || r % 6 == 0)
        return cell::kStopsProjectiles | cell::kRevealed;
    // Bands are ten columns wide: columns 2 to 9 are uncovered, 10 to 19 are not, 20 to 29 are
    // again.
    uint32_t value = (c / 10) % 2 == 0 ? cell::kRevealed : 0u;
    // Rows 5, 11, 17 and so on, each just before a full-width row caught by the r % 6 == 0 test
    // above.
    if (r % 6 == 5)
        value |= cell::kSolid;
    // Columns 4, 14, 24 and so on. The bit is added to what is there, so the ladder runs through
    // the solid row as well: cell (4, 5) is revealed, solid and ladder at once.
    if (c % 10 == 4)
        value |= cell::kLadder;
    return value;
}

// The caller owns the map while the world's registry knows it too, so it has to be unregistered
// before it is destroyed, as ~Scene and BM_MinimapPicture256 do. onEntityRegistered is not raised
// here; that is left to the caller.
std::unique_ptr<qrn::TileMap> MakeShip(int cols, int rows, const qrn::fpVector2& at, qrn::World& world)
{
    auto map = std::make_unique<qrn::TileMap>();
    auto tileset = std::make_shared<qrn::Tileset>();
    tileset->Tiles.emplace_back();
    auto layer = std::make_shared<qrn::TileMapLayer>();
    layer->SetCells(tileset, cols, rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            layer->CellAt(c, r) = ShipCell(c, r, cols, rows);
    map->Layers.push_back(layer);
    map->ForegroundIndex = 0;
    map->SetPosition(at);
    map->ReferencePosition = at;
    map->id = world.TakeEntityId();
    world.registry.Register(*map);
    return map;
}

// Shared by the three benchmarks. Members are built from the top down and destroyed from the
// bottom up, so the window is there before anything that needs GL and goes last, and the world
// outlives the ships and objects registered in it.
struct Scene
{
    Scene()
    {
        // The folder has a fixed name and is not removed afterwards; each run writes the same
        // files over the old ones.
        const std::filesystem::path root = std::filesystem::temp_directory_path() / "qrn_bench_minimap";
        for (int i = 0; i < 7; ++i)
            WritePicture(root, std::string("Textures/Minimap/") + kCellPieces[i], 6, 3, static_cast<uint8_t>(30 * i));
        for (const char* name :
             {"camera_corner", "icon_selection", "icon_evac", "icon_objective_zone", "icon_marker", "icon_unit"})
            WritePicture(root, std::string("Textures/Minimap/") + name, 8, 8, 200);
        WriteFile(root / "Definitions/textures.xml", "<TextureDefinitions><Rule Pattern=\"*\"/></TextureDefinitions>");
        WriteFile(root / "Atlases/atlases.map", "");
        // Comes after the writing above, so the pictures and definitions are on disk before the
        // asset handler is made.
        qrn::FileHandler::Initialize(root.string());
        assets = std::make_unique<qrn::AssetHandler>(std::make_unique<qrn::TextureHandler>());
        components =
            std::make_unique<qrn::GameUIComponents>(assets.get(), &input, nullptr, nullptr, &world, nullptr, nullptr);
        // 1536 x 768 is room for 256 x 256 cells at the 6 x 3 pixels of the cell pieces written
        // above.
        targets[0] = qrn::RenderTarget::Create(0, qrn::TextureSampling{}, 1536, 768);
        targets[1] = qrn::RenderTarget::Create(0, qrn::TextureSampling{}, 1536, 768);
        renderer = std::make_shared<qrn::MiniMapRenderer>(components.get(), nullptr, qrn::MenuItemDescription{},
                                                          qrn::SpriteRef());
        renderer->SetRenderTargets(targets[0].get(), targets[1].get());
        ships.push_back(MakeShip(100, 60, {0.0f, 0.0f}, world));
        ships.push_back(MakeShip(80, 50, {12600.0f, 300.0f}, world));
        // Raised only once the components and the renderer exist, so that handlers they may have
        // attached to the world are there to hear of the ships.
        for (auto& ship : ships)
            world.onEntityRegistered.Raise(*ship);
        definition = std::make_shared<qrn::GameObjectDefinition>();
        // Has to name one of the icon pictures written above.
        definition->MapIcon = qrn::mapped_const_string_ref::Intern("Textures/Minimap/icon_unit");
        // The icons step right by 420 and down by 60, starting again at the top after 30: number 0
        // is at (240, 400), 29 at (12420, 2140), 30 at (12840, 400) and 49 at (20820, 1540).
        for (int i = 0; i < kIcons; ++i) {
            auto object = std::make_unique<qrn::GameObject>(0, definition);
            object->id = world.TakeEntityId();
            object->objectState = 1;
            // Across both ships, on uncovered and unexplored cells alike.
            object->SetPosition({240.0f + 420.0f * static_cast<float>(i), 400.0f + 60.0f * static_cast<float>(i % 30)});
            world.registry.Register(*object);
            world.onEntityRegistered.Raise(*object);
            objects.push_back(std::move(object));
        }
        // The expanded map: the camera shows the middle of the battle.
        world.camera.visibleRect = qrn::fpRect(6000.0f, 0.0f, 6000.0f, 3400.0f);
        renderer->scale = 0.5f;
    }
    // The renderer goes first because it was given raw pointers to the components and targets. The
    // entities then leave the registry while both they and the world are still alive.
    ~Scene()
    {
        renderer.reset();
        for (auto& object : objects)
            world.registry.Unregister(*object);
        for (auto& ship : ships)
            world.registry.Unregister(*ship);
    }

    // One frame as the HUD runs it; returns the quads the frame queued on the screen.
    uint32_t Frame()
    {
        // The frame before ended in glFinish, so GL is done with the pooled buffers when they are
        // recycled here.
        qrn::VertexBufferPool::Recycle();
        renderer->Update(qrn::FrameParams{1.0f / 60.0f, 0.0, false});
        auto& quads = *batches.quads;
        quads.Begin(qrn::Matrix4::Identity(), qrn::ToNumber(qrn::BlendMode::Alpha));
        renderer->Draw(batches.render);
        // Read before Flush, while the quads are still queued.
        const uint32_t queued = quads.count;
        quads.Flush();
        glFinish();
        return queued;
    }

    qrn::bench::GlWindow window{"minimap", kWidth, kHeight};
    qrn::bench::ScreenBatches batches{kWidth, kHeight, static_cast<float>(kWidth), static_cast<float>(kHeight), 2047};
    qrn::InputHandler input;
    qrn::GameSession session;
    qrn::World world{&session};
    std::unique_ptr<qrn::AssetHandler> assets;
    std::unique_ptr<qrn::GameUIComponents> components;
    std::unique_ptr<qrn::RenderTarget> targets[2];
    std::vector<std::unique_ptr<qrn::TileMap>> ships;
    std::shared_ptr<qrn::GameObjectDefinition> definition;
    std::vector<std::unique_ptr<qrn::GameObject>> objects;
    std::shared_ptr<qrn::MiniMapRenderer> renderer;
};

// The scene is made on the first call, inside a running benchmark, and not at program start. The
// library may call a benchmark function several times to settle its iteration count, and the
// static keeps those calls from building everything again.
Scene& TheScene()
{
    static Scene scene;
    return scene;
}

int VisibleIcons(const qrn::MiniMapRenderer& renderer)
{
    const qrn::MapIconLists lists = renderer.CollectIcons();
    return static_cast<int>(lists.others.size() + lists.players.size());
}

void BM_MinimapFrameCached(benchmark::State& state)
{
    Scene& scene = TheScene();
    scene.Frame(); // the pictures are made on the first frame
    uint32_t quads = 0;
    for (auto _ : state)
        quads = scene.Frame();
    state.counters["quads"] = quads;
    // Collected after the timed loop, so it adds nothing to the measured frames.
    state.counters["visible_icons"] = VisibleIcons(*scene.renderer);
}
BENCHMARK(BM_MinimapFrameCached)->Unit(benchmark::kMicrosecond);

void BM_MinimapFrameRedrawn(benchmark::State& state)
{
    Scene& scene = TheScene();
    // Takes first-use work, such as making the pictures, out of the timing.
    scene.Frame();
    for (auto _ : state) {
        // Both ships are marked before each frame; without that the loop would measure the cached
        // frame again.
        for (auto& ship : scene.ships)
            ship->RevealChanged = true;
        scene.Frame();
    }
}
BENCHMARK(BM_MinimapFrameRedrawn)->Unit(benchmark::kMicrosecond);

// The picture of the largest ship a target holds, drawn and finished.
void BM_MinimapPicture256(benchmark::State& state)
{
    Scene& scene = TheScene();
    std::unique_ptr<qrn::TileMap> big = MakeShip(256, 256, {0.0f, 0.0f}, scene.world);
    // A target of its own, so the two cached pictures of the shared scene are not drawn over.
    std::unique_ptr<qrn::RenderTarget> target = qrn::RenderTarget::Create(0, qrn::TextureSampling{}, 1536, 768);
    qrn::MapImage image;
    image.map = big.get();
    image.target = target.get();
    auto& quads = *scene.batches.quads;
    for (auto _ : state) {
        qrn::VertexBufferPool::Recycle();
        qrn::DrawMapPicture(image, quads, scene.renderer->cellTextures);
        // Sends what is still queued to the target, so that glFinish has the whole picture to wait
        // for.
        quads.Flush();
        glFinish();
    }
    state.counters["stretch"] = image.stretchX;
    // Has to come before the function returns, because big is destroyed there.
    scene.world.registry.Unregister(*big);
    // The picture was drawn into a target that is about to be destroyed. Binding the screen's view
    // again lets later frames of the shared scene go to the window.
    qrn::ScreenView::Bind(qrn::GetScreenViews()[0]);
}
BENCHMARK(BM_MinimapPicture256)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
