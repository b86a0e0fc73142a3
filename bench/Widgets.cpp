// A frame of an indicator bar with four prompts (input, update, draw) when nothing changed,
// against the same frame with every entry given a new text, so each prompt builds its glyphs
// again. The prompts show key frames (no glyph set in the content folder). Drawing goes into a
// quad batch, which without a GL context keeps its bookkeeping and makes no GL call.
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Input/InputContext.h"
#include "Framework/Code/Common/Input/InputHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Support/TextureContent.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kPrompts = 4;
constexpr uint32_t kBatchCapacity = 2047;
// Matched by index with the key names in the constructor: entry i shows action i, which is bound
// to key i.
const char* const kActions[kPrompts] = {"menu_accept", "menu_cancel", "menu_left", "menu_right"};

struct Bar
{
    Bar()
    {
        qrn::RecordMainThread();
        qrn::CreateWorkQueues();
        const std::string dir = environment.ContentDir();
        qrn::test::WriteTextureContent(dir);
        // 8 x 8 pixels of four bytes, all 255: an opaque white square, 256 bytes. The same picture
        // serves as all nine key frames.
        const std::vector<uint8_t> pixels(8 * 8 * 4, 255);
        const std::vector<uint8_t> png = qrn::EncodePngImage(pixels.data(), 8, 8, {});
        for (int i = 1; i <= 9; ++i)
            qrn::test::WriteContentFile(dir, "Frames/Key/key" + std::to_string(i) + ".png",
                                        std::string(png.begin(), png.end()));
        // The textures and key frames are already on disk when the file handler is given the
        // folder.
        qrn::FileHandler::Initialize(dir);
        qrn::AssetHandler::RegisterAssetType<qrn::SpriteManager>("SpriteSet");
        assets = std::make_unique<qrn::AssetHandler>(std::make_unique<qrn::TextureHandler>());
        // The components start with a null asset pointer because the handler does not exist yet
        // when members are initialised. It is filled in here, before the bar is built on them.
        components.assets = assets.get();
        auto controls = std::make_shared<qrn::InputContext>("controls", "controls.cfg");
        const char* const keys[kPrompts] = {"Key.Return", "Key.Escape", "Key.Left", "Key.Right"};
        for (int i = 0; i < kPrompts; ++i)
            controls->AddBinding(kActions[i], keys[i]);
        input.AddContext(controls);
        qrn::ScreenView view;
        view.visibleArea = qrn::fpRect(0.0f, 0.0f, 1920.0f, 1080.0f);
        // Without a window nothing else sets up a view, so exactly one of 1920 x 1080 is put in
        // place, replacing any that were there.
        qrn::GetScreenViews().assign(1, view);
        qrn::MenuItemDescription description;
        description.Parse("indicatorbar_bot");
        bar = std::make_shared<qrn::IndicatorBar>(&components, nullptr, description, qrn::SpriteRef());
        bar->SetRect(qrn::fpRect(0.0f, 1000.0f, 1920.0f, 80.0f));
        for (int i = 0; i < kPrompts; ++i)
            bar->SetEntry(Entry(i, false), i);
    }
    // Teardown runs backwards: the bar goes before the assets it draws with, and the work queues
    // go last.
    ~Bar()
    {
        bar.reset();
        assets.reset();
        qrn::FileHandler::Shutdown();
        qrn::DestroyWorkQueues();
    }
    // Entries for the same index differ only in their text, so switching the flag changes what the
    // prompt shows and not its action.
    static qrn::IndicatorBarEntry Entry(int i, bool second)
    {
        qrn::IndicatorBarEntry entry(kActions[i], "", nullptr);
        entry.text = second ? "Second text" : "First text";
        return entry;
    }

    // Declared first and so destroyed last, which keeps the content folder's owner alive until the
    // other members are gone.
    qrn::TempEnvironment environment;
    std::unique_ptr<qrn::AssetHandler> assets;
    qrn::InputHandler input;
    qrn::MenuComponents components{nullptr, &input, nullptr, nullptr, "", ""};
    std::shared_ptr<qrn::IndicatorBar> bar;
};

// Both benchmarks share this bar, so each starts with the texts the other left in it.
Bar& TheBar()
{
    static Bar bar;
    return bar;
}

// Input, update and draw run in the order of a real frame. Drawing has to happen between the
// batch's Begin and Flush, and the step is a fixed 1/60 s whatever the iteration took.
void Frame(Bar& bar, qrn::QuadBatch& batch)
{
    bar.bar->HandleInput(bar.input.GetUserInput());
    qrn::FrameParams params;
    params.step = 1.0f / 60.0f;
    bar.bar->Update(params);
    qrn::RenderContext context;
    context.quadBatch = &batch;
    batch.Begin(qrn::Matrix4::Identity(), qrn::ToNumber(qrn::BlendMode::Alpha));
    bar.bar->Draw(context);
    batch.Flush();
}

void BM_IndicatorBarSteady(benchmark::State& state)
{
    Bar& bar = TheBar();
    qrn::QuadBatch batch(kBatchCapacity);
    // Two untimed frames absorb the first glyph build and any text left pending, so the loop sees
    // only unchanged frames.
    Frame(bar, batch);
    Frame(bar, batch);
    for (auto _ : state)
        Frame(bar, batch);
}
BENCHMARK(BM_IndicatorBarSteady);

void BM_IndicatorBarRebuiltEveryFrame(benchmark::State& state)
{
    Bar& bar = TheBar();
    qrn::QuadBatch batch(kBatchCapacity);
    bool second = false;
    for (auto _ : state) {
        // The flag flips before the entries are set, so each iteration's text differs from that of
        // the iteration before. Setting the entries is part of the timed work.
        second = !second;
        for (int i = 0; i < kPrompts; ++i)
            bar.bar->SetEntry(Bar::Entry(i, second), i);
        Frame(bar, batch);
    }
}
BENCHMARK(BM_IndicatorBarRebuiltEveryFrame);

} // namespace

BENCHMARK_MAIN();
