// A frame of a 200-item layout (ten columns of 19 labels under one root): Update + Draw when
// nothing changed, against the same frame with every label's key toggled, so each label
// lays its text out again; and SetRect of every item's own rectangle (nothing to do) against
// a changed one (the item and its subtree laid out again). Drawing goes into the shared quad
// batch, which without a GL context keeps its bookkeeping and makes no GL call.
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "tests/Support/TestFont.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kColumns = 10;
constexpr int kLabelsPerColumn = 19; // 10 + 10 x 19 = 200 items below the root
constexpr uint32_t kSharedCapacity = 2047;

struct Layout
{
    qrn::testing::TestFont font;
    qrn::MenuComponents components{nullptr, nullptr, nullptr, nullptr, "", ""};
    std::shared_ptr<qrn::MenuItem> root;
    std::vector<qrn::Label*> labels;
    std::vector<qrn::MenuItem*> items;

    Layout()
    {
        root = std::make_shared<qrn::MenuItem>(qrn::fpRect(0.0f, 0.0f, 1920.0f, 1080.0f));
        for (int c = 0; c < kColumns; ++c) {
            auto column = std::make_shared<qrn::MenuItem>(qrn::fpRect(c * 190.0f, 0.0f, 180.0f, 1080.0f));
            root->AddChild(column);
            items.push_back(column.get());
            for (int l = 0; l < kLabelsPerColumn; ++l) {
                auto label = std::make_shared<qrn::Label>(&components, column.get(), qrn::MenuItemDescription(),
                                                          qrn::SpriteRef());
                label->font = font.font.get();
                label->SetRectUnanchored(qrn::fpRect(0.0f, l * 56.0f, 180.0f, 40.0f));
                label->SetTextKey("bench_label_a");
                column->AddChild(label);
                labels.push_back(label.get());
                items.push_back(label.get());
            }
        }
    }
};

Layout& TheLayout()
{
    static Layout layout;
    return layout;
}

void Frame(Layout& layout, qrn::QuadBatch& batch)
{
    qrn::FrameParams params;
    params.step = 1.0f / 60.0f;
    layout.root->Update(params);
    qrn::RenderContext context;
    context.quadBatch = &batch;
    batch.Begin(qrn::Matrix4::Identity(), qrn::ToNumber(qrn::BlendMode::Alpha));
    layout.root->Draw(context);
    batch.Flush();
}

void BM_UiFrameUnchanged(benchmark::State& state)
{
    Layout& layout = TheLayout();
    qrn::QuadBatch batch(kSharedCapacity);
    Frame(layout, batch);
    for (auto _ : state)
        Frame(layout, batch);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(layout.items.size()));
}
BENCHMARK(BM_UiFrameUnchanged);

void BM_UiFrameKeysToggled(benchmark::State& state)
{
    Layout& layout = TheLayout();
    qrn::QuadBatch batch(kSharedCapacity);
    bool second = false;
    for (auto _ : state) {
        second = !second;
        for (qrn::Label* label : layout.labels)
            label->SetTextKey(second ? "bench_label_b" : "bench_label_a");
        Frame(layout, batch);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(layout.items.size()));
}
BENCHMARK(BM_UiFrameKeysToggled);

void BM_SetRectUnchanged(benchmark::State& state)
{
    Layout& layout = TheLayout();
    for (auto _ : state)
        for (qrn::MenuItem* item : layout.items)
            item->SetRect(item->screenRect);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(layout.items.size()));
}
BENCHMARK(BM_SetRectUnchanged);

void BM_SetRectChanged(benchmark::State& state)
{
    Layout& layout = TheLayout();
    float shift = 1.0f;
    for (auto _ : state) {
        shift = -shift;
        for (qrn::MenuItem* item : layout.items) {
            const qrn::fpRect& r = item->screenRect;
            item->SetRect(qrn::fpRect(r.x + shift, r.y, r.width, r.height));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(layout.items.size()));
}
BENCHMARK(BM_SetRectChanged);

} // namespace
BENCHMARK_MAIN();
