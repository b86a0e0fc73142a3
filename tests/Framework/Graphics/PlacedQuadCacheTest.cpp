#include "Framework/Code/Common/Graphics/PlacedQuadCache.h"

#include "tests/Framework/Engine/LogCapture.h"
#include "tests/Support/FakeTexturePage.h"
#include "tests/Support/QueuedQuads.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

// Without a window the batch keeps its whole bookkeeping, so a picture drawn through the cache is
// compared with the same picture added directly: vertices bit for bit, and texture runs.
namespace qrn {
namespace placed_quad_cache_test {

using Drawn = test::QueuedQuads;

enum class Call
{
    Add,
    AddScaled,
    AddTransformed,
};

// What the picture is drawn with.
struct Inputs
{
    Call call = Call::AddScaled;
    Texture texture = Texture::FromPhysical(test::FakeTexturePage("UI/icon.png", 32, 16));
    fpVector2 position{40.5f, 20.25f};
    fpVector2 scale{1.5f, 0.75f};
    fpVector2 pivot{8.0f, 4.0f};
    Matrix4 matrix = Matrix4::Translation(12, 7, 0) * Matrix4::Scaling(3, 2, 1);
    uint32_t flags = 0;
    PackedColor color = PackedColor(200, 100, 50, 255);
    Matrix4 batchTransform = Matrix4::Translation(0.5f, 0.25f, 0) * Matrix4::Scaling(2, 2, 1);
    float depth = 0.0f;
};

class PlacedQuadCacheTest : public ::testing::Test
{
protected:
    // A batch that already holds a quad of another texture, then the picture, through the cache
    // or added directly.
    Drawn Draw(const Inputs& in, PlacedQuadCache* cache, uint32_t capacity = 8)
    {
        QuadBatch batch(capacity);
        batch.Begin(in.batchTransform, 1);
        batch.defaultDepth = in.depth;
        batch.AddWhite(other_, fpVector2(7, 9));
        switch (in.call) {
        case Call::Add:
            if (cache != nullptr)
                cache->Add(batch, in.texture, in.position, in.color);
            else
                batch.Add(in.texture, in.position, in.color);
            break;
        case Call::AddScaled:
            if (cache != nullptr)
                cache->AddScaled(batch, in.texture, in.scale, in.position, in.color, in.pivot);
            else
                batch.AddScaled(in.texture, in.scale, in.position, in.color, in.pivot);
            break;
        case Call::AddTransformed:
            if (cache != nullptr)
                cache->AddTransformed(batch, in.texture, in.matrix, in.texture.rect, in.color, in.pivot, in.flags);
            else
                batch.AddTransformed(in.texture, in.matrix, in.texture.rect, in.color, in.color, in.pivot, in.flags);
            break;
        }
        return Drawn(batch);
    }

    Texture other_ = Texture::FromPhysical(test::FakeTexturePage("UI/other.png", 16, 16));
};

TEST_F(PlacedQuadCacheTest, ARepeatedDrawAddsWhatAddingThePictureAdds)
{
    for (const Call call : {Call::Add, Call::AddScaled, Call::AddTransformed}) {
        Inputs in;
        in.call = call;
        in.texture.rect = fpRect(4, 2, 16, 8);
        PlacedQuadCache cache;
        const Drawn added = Draw(in, nullptr);
        ASSERT_EQ(added.quads.size(), 2u);
        EXPECT_EQ(Draw(in, &cache), added);
        EXPECT_TRUE(cache.IsRecorded());
        EXPECT_EQ(Draw(in, &cache), added);
        EXPECT_EQ(Draw(in, &cache), added);
        cache.Clear();
        EXPECT_FALSE(cache.IsRecorded());
        EXPECT_EQ(Draw(in, &cache), added);
    }
}

// A stale copy would show the picture as it was before the change.
TEST_F(PlacedQuadCacheTest, AnyChangeOfWhatPlacesTheQuadPlacesItAgain)
{
    struct Case
    {
        const char* name;
        Call call;
        std::function<void(Inputs&)> change;
    };
    const Case cases[] = {
        {"moved", Call::Add, [](Inputs& in) { in.position.x += 1.0f; }},
        {"depth", Call::Add, [](Inputs& in) { in.depth = 0.5f; }},
        {"colour", Call::Add, [](Inputs& in) { in.color = PackedColor(255, 0, 0, 255); }},
        {"source rectangle", Call::Add, [](Inputs& in) { in.texture.rect.x = 8.0f; }},
        {"another picture", Call::Add,
         [](Inputs& in) { in.texture = Texture::FromPhysical(test::FakeTexturePage("UI/next.png", 64, 32)); }},
        {"picture rescaled", Call::Add, [](Inputs& in) { in.texture.physical->uScale *= 2.0f; }},
        {"batch transform", Call::Add, [](Inputs& in) { in.batchTransform = Matrix4::Identity(); }},
        {"scaled", Call::AddScaled, [](Inputs& in) { in.scale.y = 2.0f; }},
        {"pivot", Call::AddScaled, [](Inputs& in) { in.pivot.x = 0.0f; }},
        {"matrix", Call::AddTransformed, [](Inputs& in) { in.matrix.m[1] = 0.5f; }},
        {"mirrored", Call::AddTransformed, [](Inputs& in) { in.flags = kQuadMirrorU; }},
        {"snapped", Call::AddTransformed, [](Inputs& in) { in.flags = kQuadSnap; }},
    };
    for (const Case& c : cases) {
        Inputs in;
        in.call = c.call;
        in.texture.rect = fpRect(4, 2, 16, 8);
        PlacedQuadCache cache;
        const Drawn before = Draw(in, &cache);
        ASSERT_TRUE(cache.IsRecorded()) << c.name;
        c.change(in);
        const Drawn added = Draw(in, nullptr);
        ASSERT_NE(added, before) << c.name;
        EXPECT_EQ(Draw(in, &cache), added) << c.name;
        EXPECT_EQ(Draw(in, &cache), added) << c.name;
    }
}

// A picture without an image is skipped and logged as adding it directly does; a quad past the
// capacity takes the spare slot, and neither is recorded.
TEST_F(PlacedQuadCacheTest, WhatCannotBeReadBackIsAddedEveryTime)
{
    {
        testing::LogCapture log;
        Inputs in;
        in.texture = Texture();
        PlacedQuadCache cache;
        const Drawn added = Draw(in, nullptr);
        EXPECT_EQ(added.quads.size(), 1u);
        EXPECT_EQ(Draw(in, &cache), added);
        EXPECT_FALSE(cache.IsRecorded());
        EXPECT_EQ(Draw(in, &cache), added);
        EXPECT_EQ(log.Lines().size(), 3u); // once per batch
    }
    Inputs in;
    PlacedQuadCache cache;
    const Drawn overflowed = Draw(in, nullptr, 1);
    EXPECT_EQ(Draw(in, &cache, 1), overflowed);
    EXPECT_FALSE(cache.IsRecorded());
    // Recorded in a batch with room, copied into a full one: it takes the spare slot as adding does.
    Draw(in, &cache);
    ASSERT_TRUE(cache.IsRecorded());
    EXPECT_EQ(Draw(in, &cache, 1), overflowed);
    const Drawn roomy = Draw(in, nullptr);
    EXPECT_EQ(std::memcmp(&overflowed.spare, &roomy.quads[1], sizeof(roomy.quads[1])), 0);
}

} // namespace placed_quad_cache_test
} // namespace qrn
