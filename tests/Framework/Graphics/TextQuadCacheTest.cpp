#include "Framework/Code/Common/Graphics/TextQuadCache.h"

#include "Framework/Code/Common/Core/Alignment.h"
#include "Framework/Code/Common/Graphics/TextSuspension.h"

#include "tests/Framework/Engine/LogCapture.h"
#include "tests/Support/FakeTexturePage.h"
#include "tests/Support/QueuedQuads.h"
#include "tests/Support/TestFont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Without a window the batch keeps its whole bookkeeping, so a text drawn through the cache is
// compared with the same text placed glyph by glyph: vertices bit for bit, and texture runs.
namespace qrn {
namespace text_quad_cache_test {

using testing::TestFont;
using Layout = boost::intrusive_ptr<TextLayout>;

constexpr int32_t kNW = 8;

using Drawn = test::QueuedQuads;

// What the text is drawn with.
struct Inputs
{
    Layout layout;
    PackedColor color = PackedColor::White();
    Matrix4 matrix = Matrix4::Translation(3, 4, 0);
    Matrix4 batchTransform = Matrix4::Translation(0.5f, 0.25f, 0) * Matrix4::Scaling(2, 2, 1);
};

class TextQuadCacheTest : public ::testing::Test
{
protected:
    Layout MakeLayout(const std::string& text, const TestFont& font, const fpRect& rect = fpRect(100, 50, 500, 40))
    {
        return Layout(TextLayout::Create(text, nullptr, font.font.get(), rect, kNW));
    }

    // A batch that already holds a quad of another texture, then the text, through the cache
    // or placed directly.
    Drawn Draw(const Inputs& in, TextQuadCache* cache, uint32_t capacity = 64)
    {
        QuadBatch batch(capacity);
        batch.Begin(in.batchTransform, 1);
        batch.AddWhite(other_, fpVector2(7, 9));
        if (cache != nullptr)
            cache->Draw(in.layout, batch, in.color, in.matrix);
        else
            TextLayout::Draw(*in.layout, batch, in.color, in.matrix);
        return Drawn(batch);
    }

    Texture other_ = Texture::FromPhysical(test::FakeTexturePage("UI/other.png", 16, 16));
};

TEST_F(TextQuadCacheTest, ARepeatedDrawAddsWhatPlacingTheGlyphsAdds)
{
    TestFont font{20, Texture::FromPhysical(test::FakeTexturePage("Fonts/test_0.png", 1024, 16))};
    Inputs in;
    in.layout = MakeLayout("Hello{color 1,0,0,1}red", font);
    TextQuadCache cache;
    const Drawn placed = Draw(in, nullptr);
    ASSERT_EQ(placed.quads.size(), 1u + 8u);
    EXPECT_EQ(Draw(in, &cache), placed);
    EXPECT_TRUE(cache.IsRecorded());
    EXPECT_EQ(Draw(in, &cache), placed);
    EXPECT_EQ(Draw(in, &cache), placed);
    cache.Clear();
    EXPECT_FALSE(cache.IsRecorded());
    EXPECT_EQ(Draw(in, &cache), placed);
}

// A stale copy would show the text as it was before the change.
TEST_F(TextQuadCacheTest, AnyChangeOfWhatPlacesTheQuadsPlacesThemAgain)
{
    struct Case
    {
        const char* name;
        std::function<void(Inputs&, TestFont&, TestFont& other)> change;
    };
    const Case cases[] = {
        {"other text", [this](Inputs& in, TestFont& f, TestFont&) { in.layout = MakeLayout("Hellp", f); }},
        {"same text laid out elsewhere",
         [this](Inputs& in, TestFont& f, TestFont&) { in.layout = MakeLayout("Hello", f, fpRect(90, 50, 500, 40)); }},
        {"matrix moved", [](Inputs& in, TestFont&, TestFont&) { in.matrix.m[12] += 1.0f; }},
        {"matrix scaled", [](Inputs& in, TestFont&, TestFont&) { in.matrix.m[0] = 2.0f; }},
        {"colour", [](Inputs& in, TestFont&, TestFont&) { in.color = PackedColor(255, 0, 0, 255); }},
        {"alpha", [](Inputs& in, TestFont&, TestFont&) { in.color = PackedColor(128, 128, 128, 128); }},
        {"batch transform", [](Inputs& in, TestFont&, TestFont&) { in.batchTransform = Matrix4::Identity(); }},
        {"fewer visible", [](Inputs& in, TestFont&, TestFont&) { in.layout->visibleCount = 2; }},
        {"page rescaled", [](Inputs&, TestFont& f, TestFont&) { f.font->GetTexture().physical->uScale *= 2.0f; }},
        {"font on another page", [](Inputs&, TestFont& f, TestFont& other) { f.font->PointAt(other.file); }},
    };
    for (const Case& c : cases) {
        TestFont font{20, Texture::FromPhysical(test::FakeTexturePage("Fonts/test_0.png", 1024, 16))};
        TestFont other{20, Texture::FromPhysical(test::FakeTexturePage("Fonts/other_0.png", 1024, 16))};
        Inputs in;
        in.layout = MakeLayout("Hello", font);
        TextQuadCache cache;
        const Drawn before = Draw(in, &cache);
        ASSERT_TRUE(cache.IsRecorded()) << c.name;
        c.change(in, font, other);
        const Drawn placed = Draw(in, nullptr);
        ASSERT_NE(placed, before) << c.name;
        EXPECT_EQ(Draw(in, &cache), placed) << c.name;
        EXPECT_EQ(Draw(in, &cache), placed) << c.name;
    }
}

// Pictures, pages without an image and draws that overflow the batch are placed every time,
// with the same result as without the cache.
TEST_F(TextQuadCacheTest, WhatCannotBeReadBackIsPlacedEveryTime)
{
    struct Case
    {
        const char* name;
        bool pageImage;
        bool picture;
        uint32_t capacity;
    };
    const Case cases[] = {
        {"page without image", false, false, 64},
        {"inline picture", true, true, 64},
        {"two quads past the capacity", true, false, 4},
        {"one quad past the capacity", true, false, 5},
    };
    for (const Case& c : cases) {
        testing::LogCapture log;
        TestFont font{20, c.pageImage ? Texture::FromPhysical(test::FakeTexturePage("Fonts/test_0.png", 1024, 16))
                                      : Texture()};
        Inputs in;
        in.layout = MakeLayout("Hello", font);
        if (c.picture) {
            TextElement& picture = in.layout->elements.emplace_back();
            picture.texture = other_;
            picture.texture.rect = fpRect(0, 0, 16, 16);
            picture.position = fpVector2(60, 10);
        }
        TextQuadCache cache;
        const Drawn placed = Draw(in, nullptr, c.capacity);
        EXPECT_EQ(Draw(in, &cache, c.capacity), placed) << c.name;
        EXPECT_FALSE(cache.IsRecorded()) << c.name;
        EXPECT_EQ(Draw(in, &cache, c.capacity), placed) << c.name;
        if (!c.pageImage) {
            EXPECT_EQ(log.Lines().size(), 3u) << c.name; // once per batch
            EXPECT_EQ(placed.quads.size(), 1u) << c.name;
        }
    }
}

// Recorded in a batch with room, copied into one that fills up: the quads past the capacity
// take the spare slot as placed ones do.
TEST_F(TextQuadCacheTest, ACopyIntoAFullerBatchOverflowsAsPlacingDoes)
{
    TestFont font{20, Texture::FromPhysical(test::FakeTexturePage("Fonts/test_0.png", 1024, 16))};
    Inputs in;
    in.layout = MakeLayout("Hello", font);
    TextQuadCache cache;
    Draw(in, &cache);
    ASSERT_TRUE(cache.IsRecorded());
    for (const uint32_t capacity : {1u, 3u, 6u}) {
        const Drawn placed = Draw(in, nullptr, capacity);
        EXPECT_EQ(Draw(in, &cache, capacity), placed) << capacity;
    }
    // The last glyph, not the first one past the capacity, is left in the spare slot.
    const Drawn overflowed = Draw(in, &cache, 3);
    const Drawn full = Draw(in, nullptr, 64);
    EXPECT_EQ(std::memcmp(&overflowed.spare, &full.quads[5], sizeof(full.quads[5])), 0);
}

TEST_F(TextQuadCacheTest, WhileTextsAreSuspendedNothingIsDrawnAndTheRecordingWaits)
{
    TestFont font{20, Texture::FromPhysical(test::FakeTexturePage("Fonts/test_0.png", 1024, 16))};
    Inputs in;
    in.layout = MakeLayout("Hello", font);
    TextQuadCache cache;
    const Drawn placed = Draw(in, &cache);
    Inputs none = in;
    none.layout = MakeLayout("", font);
    const Drawn empty = Draw(none, nullptr);
    SetTextSuspended(true);
    const Drawn suspended = Draw(in, &cache);
    SetTextSuspended(false);
    EXPECT_EQ(suspended, empty);
    EXPECT_TRUE(cache.IsRecorded());
    EXPECT_EQ(Draw(in, &cache), placed);
}

} // namespace text_quad_cache_test
} // namespace qrn
