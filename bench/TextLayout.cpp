// CreateWrapped of a 2,000-character paragraph against a plain GetGlyph + GetKerning loop
// over the same text, and Draw of a 500-glyph layout against as many AddTransformed calls
// with matrices computed beforehand, both into the shared quad batch (without a GL context
// it keeps its bookkeeping and makes no GL call), so the differences are the layout's own work.
#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Framework/Code/Common/Graphics/FontFormat.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "tests/Support/TestFont.h"

#include <benchmark/benchmark.h>

#include <utf8.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kSharedCapacity = 2047;
constexpr int32_t kAlphaBlend = 1;
// These two sizes both build the texts and scale the items-per-second figures, so a change here
// keeps the two in step.
constexpr size_t kParagraphChars = 2000;
constexpr size_t kDrawnGlyphs = 500;
constexpr int32_t kTopLeft = 8;

// Both texts are plain ASCII, so one byte is one character and the string sizes can stand for
// character counts.
struct Fixture
{
    std::unique_ptr<qrn::testing::TestFont> font;
    std::string paragraph;
    std::string line;

    Fixture()
    {
        auto physical = std::make_shared<qrn::PhysicalTexture>();
        physical->name = "Bench/font_0.png";
        physical->width = 1024.0f;
        physical->height = 16.0f;
        // Kerning exists only between A and V, so of the words below just "AVAV" has any: three
        // pairs, -3 in all.
        font = std::make_unique<qrn::testing::TestFont>(
            20, qrn::Texture::FromPhysical(physical),
            std::vector<qrn::KerningPair>{{qrn::KerningKey('A', 'V'), -1.0f}, {qrn::KerningKey('V', 'A'), -1.0f}});
        const char* words[] = {"AVAV", "lorem", "ipsum", "dolor", "sit", "amet,", "consectetur", "elit."};
        // One round of the eight words with their spaces is 51 characters. 39 rounds give 1989,
        // then "AVAV " and "lorem " bring it to exactly 2000. The resize below keeps that length
        // exact if the words change.
        for (size_t i = 0; paragraph.size() < kParagraphChars; ++i) {
            paragraph += words[i % std::size(words)];
            paragraph += ' ';
        }
        paragraph.resize(kParagraphChars);
        // Cycles through the 90 characters from '!' to 'z', leaving out the space. 500 characters
        // are five full cycles and 50 more, so the line ends in 'R'.
        for (size_t i = 0; line.size() < kDrawnGlyphs; ++i)
            line += static_cast<char>('!' + i % 90);
    }
};

Fixture& TheFixture()
{
    // Built on the first call. The benchmarks call this before their timed loops, so the
    // construction is never measured.
    static Fixture fixture;
    return fixture;
}

// The 500-glyph line both drawing benchmarks draw.
qrn::TextLayout* LayOutLine(const Fixture& f)
{
    // Hands out a raw pointer; both callers put it straight into an intrusive_ptr, which holds the
    // reference and releases it.
    return qrn::TextLayout::Create(f.line, nullptr, f.font->font.get(), qrn::fpRect(0, 0, 1920, 1080), kTopLeft);
}

void BM_CreateWrappedParagraph(benchmark::State& state)
{
    Fixture& f = TheFixture();
    // Width is the limit that matters: 400 forces many line breaks, while the height leaves ample
    // room for them.
    const qrn::fpRect rect(0, 0, 400, 100000);
    for (auto _ : state) {
        // The layout is released at the end of each pass, so the time includes freeing it as well
        // as building it.
        const boost::intrusive_ptr<qrn::TextLayout> layout(qrn::TextLayout::CreateWrapped(
            nullptr, f.font->font.get(), f.paragraph, rect, kTopLeft, 0, nullptr, nullptr));
        benchmark::DoNotOptimize(layout->bounds);
    }
    state.SetItemsProcessed(state.iterations() * kParagraphChars);
}
BENCHMARK(BM_CreateWrappedParagraph);

void BM_GlyphAndKerningLoop(benchmark::State& state)
{
    Fixture& f = TheFixture();
    const qrn::Font& font = *f.font->font;
    for (auto _ : state) {
        float pen = 0.0f;
        // Not a valid code point, so the first character matches neither kerning pair.
        uint32_t previous = 0xFFFFFFFFu;
        for (auto it = f.paragraph.begin(); it != f.paragraph.end();) {
            // Advances the iterator itself, which is why the loop header has no increment. It does
            // not validate its input, which the ASCII paragraph allows.
            const uint32_t code = utf8::unchecked::next(it);
            pen += static_cast<float>(font.GetGlyph(code).xadvance) + font.GetKerning(previous, code);
            previous = code;
        }
        benchmark::DoNotOptimize(pen);
    }
    state.SetItemsProcessed(state.iterations() * kParagraphChars);
}
BENCHMARK(BM_GlyphAndKerningLoop);

void BM_DrawLayout(benchmark::State& state)
{
    Fixture& f = TheFixture();
    // Laid out once before the loop, so only Begin, Draw and Flush are timed.
    const boost::intrusive_ptr<qrn::TextLayout> layout(LayOutLine(f));
    qrn::QuadBatch batch(kSharedCapacity);
    for (auto _ : state) {
        batch.Begin(qrn::Matrix4::Identity(), kAlphaBlend);
        qrn::TextLayout::Draw(*layout, batch, qrn::PackedColor::White(), qrn::Matrix4::Identity());
        batch.Flush();
    }
    state.SetItemsProcessed(state.iterations() * kDrawnGlyphs);
}
BENCHMARK(BM_DrawLayout);

// The baseline for BM_DrawLayout: the same glyphs with the same Begin and Flush, but with all
// positions worked out beforehand.
void BM_PrecomputedGlyphQuads(benchmark::State& state)
{
    Fixture& f = TheFixture();
    const boost::intrusive_ptr<qrn::TextLayout> layout(LayOutLine(f));
    struct Call
    {
        qrn::Matrix4 matrix;
        qrn::fpRect source;
    };
    std::vector<Call> calls;
    // Position and offset are summed into one translation: x 30 with offset 2 gives 32. Matrix and
    // source rectangle are copied, so the timed loop never follows a glyph pointer.
    for (const qrn::TextElement& e : layout->elements)
        calls.push_back({qrn::Matrix4::Translation(e.position.x + e.offset.x, e.position.y + e.offset.y, 0.0f),
                         qrn::fpRect(e.glyph->x, e.glyph->y, e.glyph->w, e.glyph->h)});
    const qrn::Texture& page = f.font->font->GetTexture();
    const qrn::PackedColor white = qrn::PackedColor::White();
    qrn::QuadBatch batch(kSharedCapacity);
    for (auto _ : state) {
        batch.Begin(qrn::Matrix4::Identity(), kAlphaBlend);
        for (const Call& call : calls)
            batch.AddTransformed(page, call.matrix, call.source, white, white, qrn::fpVector2(0.0f, 0.0f), 0);
        batch.Flush();
    }
    state.SetItemsProcessed(state.iterations() * kDrawnGlyphs);
}
BENCHMARK(BM_PrecomputedGlyphQuads);

} // namespace

BENCHMARK_MAIN();
