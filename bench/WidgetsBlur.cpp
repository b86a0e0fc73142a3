// The blurred backdrop at 1920 x 1080 (half-size downsample, four one-way passes, the draw
// back and the veil over a captured scene) against one separable blur pass pair at full
// resolution through the same effect, with the GL work finished inside each iteration
// (glFinish); and the draw of a scroll area of 100 rows with 10 inside it, against the same
// area with culling undone so every row draws. The area's draw is timed inside a frame begun
// as the program begins one (the clear, then the panel under the list), so the driver's
// per-frame setup, paid by the first draw after a finish, is not charged to the area's first
// row. Needs a display of at least 1920 x 1080: run it under Xvfb with Mesa's software
// renderer, e.g.
//   Xvfb :7 -screen 0 1920x1080x24 & DISPLAY=:7 LIBGL_ALWAYS_SOFTWARE=1 build-bench/bench/bench_WidgetsBlur
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/RenderTarget.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/ShaderEffects.h"
#include "Framework/Code/Common/Graphics/VertexBufferPool.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/BlurScreen.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Framework/Code/Common/UI/Primitive.h"
#include "Framework/Code/Common/UI/ScrollArea.h"
#include "bench/GlWindow.h"
#include "bench/ScreenBatches.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr uint32_t kSharedCapacity = 2047;

struct Context
{
    qrn::bench::GlWindow window{"widgets_blur", kWidth, kHeight};
    qrn::bench::ScreenBatches batches{kWidth, kHeight, static_cast<float>(kWidth), static_cast<float>(kHeight),
                                      kSharedCapacity};
};

Context& Gl()
{
    static Context context;
    return context;
}

void BM_BlurScreen(benchmark::State& state)
{
    Context& c = Gl();
    qrn::BlurScreen blur;
    // Targets and shader programs are made on the first frame; time the steady ones.
    blur.PrepareTargets(c.batches.render);
    glClearColor(0.3f, 0.5f, 0.7f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    blur.Render(c.batches.render, true);
    glFinish();
    for (auto _ : state) {
        qrn::VertexBufferPool::Recycle();
        // The scene between the two calls is the caller's drawing, not timed here.
        blur.PrepareTargets(c.batches.render);
        blur.Render(c.batches.render, true);
        glFinish();
    }
}
BENCHMARK(BM_BlurScreen)->Unit(benchmark::kMillisecond);

// One horizontal and one vertical pass of the blur effect over the whole 1920 x 1080 picture.
struct FullResolutionPassPair
{
    const qrn::TextureSampling sampling;
    const std::unique_ptr<qrn::RenderTarget> targets[2] = {qrn::RenderTarget::Create(0, sampling, kWidth, kHeight),
                                                           qrn::RenderTarget::Create(0, sampling, kWidth, kHeight)};
    qrn::ColorTextureBlurEffect effect;
    const qrn::fpRect area{0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight)};

    // Draws both passes and finishes the GL work; the screen's view is bound again afterwards.
    void Run(Context& c)
    {
        qrn::ViewProjection::SetOrthographic(area, c.batches.quads->viewProjection, qrn::Matrix4::Identity(),
                                             -qrn::kScreenDepthUnits, qrn::kScreenDepthUnits, true);
        for (int pass = 0; pass < 2; ++pass) {
            const qrn::Texture source = targets[pass]->GetTexture();
            effect.blurUVDir[0] = pass == 0 ? 2.0f / kWidth : 0.0f;
            effect.blurUVDir[1] = pass == 0 ? 0.0f : 2.0f / kHeight;
            effect.uvClamp[0] = 0.0f;
            effect.uvClamp[1] = 0.0f;
            effect.uvClamp[2] = 1.0f;
            effect.uvClamp[3] = 1.0f;
            targets[1 - pass]->Bind(true);
            c.batches.quads->Begin(qrn::Matrix4::Identity(), qrn::ToNumber(qrn::BlendMode::Opaque), &effect);
            c.batches.quads->AddTransformed(source, qrn::Matrix4::Identity(), area, qrn::PackedColor::White(),
                                            qrn::PackedColor::White(), qrn::fpVector2(0.0f, 0.0f), 0);
            c.batches.quads->Flush();
        }
        glFinish();
    }
};

void BM_FullResolutionPassPair(benchmark::State& state)
{
    Context& c = Gl();
    FullResolutionPassPair passPair;
    passPair.Run(c);
    for (auto _ : state) {
        qrn::VertexBufferPool::Recycle();
        passPair.Run(c);
    }
    qrn::ScreenView::Bind(qrn::GetScreenViews()[0]);
}
BENCHMARK(BM_FullResolutionPassPair)->Unit(benchmark::kMillisecond);

// The two cases above interleaved in one run, so that a swing of the machine's load reaches both
// alike: each iteration times one backdrop and one pass pair, and "ratio" is the median of the
// iterations' backdrop / pass pair ratios. Set LP_NUM_THREADS for a steadier llvmpipe.
void BM_BlurScreenAgainstPassPair(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Context& c = Gl();
    qrn::BlurScreen blur;
    FullResolutionPassPair passPair;
    // Warm-up: targets, programs and the driver's first-use work of both.
    for (int i = 0; i < 3; ++i) {
        qrn::VertexBufferPool::Recycle();
        passPair.Run(c);
        qrn::ScreenView::Bind(qrn::GetScreenViews()[0]);
        blur.PrepareTargets(c.batches.render);
        blur.Render(c.batches.render, true);
        glFinish();
    }
    std::vector<double> ratios;
    for (auto _ : state) {
        qrn::VertexBufferPool::Recycle();
        const Clock::time_point blurStart = Clock::now();
        blur.PrepareTargets(c.batches.render);
        blur.Render(c.batches.render, true);
        glFinish();
        const Clock::time_point pairStart = Clock::now();
        passPair.Run(c);
        const Clock::time_point pairEnd = Clock::now();
        qrn::ScreenView::Bind(qrn::GetScreenViews()[0]);
        const double blurSeconds = std::chrono::duration<double>(pairStart - blurStart).count();
        const double pairSeconds = std::chrono::duration<double>(pairEnd - pairStart).count();
        ratios.push_back(blurSeconds / pairSeconds);
        state.SetIterationTime(blurSeconds + pairSeconds);
    }
    if (!ratios.empty()) {
        std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
        state.counters["ratio"] = ratios[ratios.size() / 2];
    }
}
// A fixed count: a median of a few pairs is not steady, and --benchmark_min_time gives only a few.
BENCHMARK(BM_BlurScreenAgainstPassPair)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

// A focusable filled row, drawn through its own primitive flush as a button face would be.
class Row : public qrn::Primitive
{
public:
    Row() : Primitive(nullptr, nullptr, qrn::MenuItemDescription(), qrn::SpriteRef())
    {
        colour = qrn::Color4(0.2f, 0.6f, 0.3f, 1.0f);
    }
    bool CanFocus() const override { return !hidden; }
};

// Every row drawn, as if the area had no culling.
class UnculledScrollArea : public qrn::ScrollArea
{
public:
    using ScrollArea::ScrollArea;
    void ApplyScroll() override
    {
        ScrollArea::ApplyScroll();
        for (const std::shared_ptr<qrn::MenuItem>& child : children)
            child->culled = false;
    }
};

template <class Area>
void ScrollFrames(benchmark::State& state)
{
    Context& c = Gl();
    constexpr int kRows = 100;
    constexpr float kRowPitch = 50.0f;
    // Ten rows fit the area.
    auto area = std::make_shared<Area>(qrn::fpRect(600.0f, 200.0f, 400.0f, kRowPitch * 10.0f), nullptr, nullptr);
    for (int i = 0; i < kRows; ++i) {
        auto row = std::make_shared<Row>();
        area->AddChild(row);
        row->SetRectUnanchored(qrn::fpRect(10.0f, kRowPitch * static_cast<float>(i), 380.0f, kRowPitch - 5.0f));
    }
    qrn::FrameParams params;
    params.step = 1.0f / 60.0f;
    area->Update(params);
    int drawn = 0;
    for (const std::shared_ptr<qrn::MenuItem>& child : area->children)
        drawn += child->culled ? 0 : 1;
    // The panel the list sits on.
    const qrn::fpRect panel = area->screenRect;
    const qrn::PackedColor panelColour = qrn::Color4(0.1f, 0.1f, 0.15f, 1.0f).ToRGBA8();
    // Culled rows are still updated, so the update is the same work either way: only the draw
    // is timed (by hand, so the timer's own pause and resume stay out of it), and the GL work
    // it queued is finished outside the timing.
    for (auto _ : state) {
        glFinish();
        qrn::VertexBufferPool::Recycle();
        area->Update(params);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        c.batches.primitives->Begin(1, qrn::Matrix4::Identity());
        c.batches.primitives->AddFilledRect(panel, panelColour);
        c.batches.primitives->Flush();
        const auto start = std::chrono::steady_clock::now();
        c.batches.quads->Begin(qrn::Matrix4::Identity(), qrn::ToNumber(qrn::BlendMode::Alpha));
        area->Draw(c.batches.render);
        c.batches.quads->Flush();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    glFinish();
    state.counters["rows_drawn"] = drawn;
}

void BM_ScrollAreaCulled(benchmark::State& state)
{
    ScrollFrames<qrn::ScrollArea>(state);
}
BENCHMARK(BM_ScrollAreaCulled)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_ScrollAreaUnculled(benchmark::State& state)
{
    ScrollFrames<UnculledScrollArea>(state);
}
BENCHMARK(BM_ScrollAreaUnculled)->Unit(benchmark::kMicrosecond)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
