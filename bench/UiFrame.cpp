// A frame of a 200-item layout (ten columns of 19 labels under one root): Update + Draw when
// nothing changed, against the same frame with every label's key toggled between two keys of
// an English table, so each label lays its text out again; and SetRect of every item's own
// rectangle (nothing to do) against a changed one (the item and its subtree laid out again).
// Drawing goes into the shared quad batch, which without a GL context keeps its bookkeeping and
// makes no GL call.
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Support/TestFont.h"
#include "tests/Support/TextureContent.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kColumns = 10;
constexpr int kLabelsPerColumn = 19; // 10 + 10 x 19 = 200 items below the root
constexpr uint32_t kSharedCapacity = 2047;

// The table the label keys come from; both texts fit a label on one line.
struct Texts
{
    Texts()
    {
        qrn::RecordMainThread();
        qrn::CreateWorkQueues();
        qrn::test::WriteContentFile(environment.ContentDir(), "en.csv",
                                    "bench_label_a\tFirst label\nbench_label_b\tThe second label\n");
        qrn::FileHandler::Initialize(environment.ContentDir());
        localization = std::make_unique<qrn::LocalizationHandler>();
        localization->LoadLanguage("en", {}, queue);
    }
    ~Texts()
    {
        localization.reset();
        qrn::FileHandler::Shutdown();
        qrn::DestroyWorkQueues();
    }

    qrn::TempEnvironment environment;
    qrn::PumpedWorkQueue queue;
    std::unique_ptr<qrn::LocalizationHandler> localization;
};

// The test font on a page texture, so that its glyphs are drawn.
std::unique_ptr<qrn::testing::TestFont> MakeFont()
{
    auto physical = std::make_shared<qrn::PhysicalTexture>();
    physical->name = "Bench/font_0.png";
    physical->width = 1024.0f;
    physical->height = 16.0f;
    return std::make_unique<qrn::testing::TestFont>(20, qrn::Texture::FromPhysical(physical));
}

struct Layout
{
    Texts texts;
    std::unique_ptr<qrn::testing::TestFont> font = MakeFont();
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
                label->font = font->font.get();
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
