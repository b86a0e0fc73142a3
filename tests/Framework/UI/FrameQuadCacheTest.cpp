#include "Framework/Code/Common/UI/FrameQuadCache.h"

#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"

#include "tests/Framework/Engine/LogCapture.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Support/FakeTexturePage.h"
#include "tests/Support/QueuedQuads.h"
#include "tests/Support/TextureContent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// Without a window the batch keeps its whole bookkeeping, so a frame drawn through the cache is
// compared with the same frame placed piece by piece: vertices bit for bit, and texture runs.
namespace qrn {
namespace frame_quad_cache_test {

using Drawn = test::QueuedQuads;

std::shared_ptr<PhysicalTexture> Picture(const char* name, float side, int32_t wrap = 0)
{
    std::shared_ptr<PhysicalTexture> physical = test::FakeTexturePage(name, side, side);
    physical->sampling.wrapU = wrap;
    physical->sampling.wrapV = wrap;
    return physical;
}

Texture Piece(const std::shared_ptr<PhysicalTexture>& physical, float side)
{
    Texture piece = Texture::FromPhysical(physical);
    piece.rect = fpRect(0.0f, 0.0f, side, side);
    return piece;
}

// A frame whose pieces come from three pictures: the corners share one, the edges another, the
// centre repeats a third; so copies must switch textures between pieces.
class FrameQuadCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::WriteTextureContent(env_.ContentDir());
        FileHandler::Initialize(env_.ContentDir());
        textures_ = std::make_unique<TextureHandler>();
        testing::LogCapture quiet;
        frame_ = std::make_unique<Frame>(*textures_, PackedColor::White(), "Missing/frame", fpRect());
        Reset();
    }
    // Fresh pictures, and the frame and transform as they start.
    void Reset()
    {
        corner_ = Picture("UI/corner.png", 4.0f);
        edge_ = Picture("UI/edge.png", 4.0f);
        centre_ = Picture("UI/centre.png", 8.0f, 1);
        frame_->rect = fpRect(20, 30, 40, 16);
        frame_->color = PackedColor::White();
        for (int i = 0; i < Frame::kPieceCount; ++i) {
            const bool corner = i == 0 || i == 2 || i == 6 || i == 8;
            frame_->pieces[i] = i == 4 ? Piece(centre_, 8.0f) : corner ? Piece(corner_, 4.0f) : Piece(edge_, 4.0f);
        }
        transform_ = Matrix4::Translation(0.5f, 0.25f, 0) * Matrix4::Scaling(2, 2, 1);
    }
    void TearDown() override
    {
        frame_.reset();
        textures_.reset();
        FileHandler::Shutdown();
    }

    // A batch that already holds `filled` quads of another texture, then the frame, through the
    // cache or placed directly.
    Drawn Draw(FrameQuadCache* cache, uint32_t capacity = 64, uint32_t filled = 1)
    {
        QuadBatch batch(capacity);
        batch.Begin(transform_, 1);
        while (batch.count < filled)
            batch.AddWhite(other_, fpVector2(7, 9));
        if (cache != nullptr)
            cache->Draw(*frame_, batch);
        else
            frame_->Draw(batch);
        return Drawn(batch);
    }

    TempEnvironment env_;
    std::unique_ptr<TextureHandler> textures_;
    std::unique_ptr<Frame> frame_;
    std::shared_ptr<PhysicalTexture> corner_;
    std::shared_ptr<PhysicalTexture> edge_;
    std::shared_ptr<PhysicalTexture> centre_;
    Texture other_ = Piece(Picture("UI/other.png", 16.0f), 16.0f);
    Matrix4 transform_;
};

// A stale copy would show the frame as it was before the change.
TEST_F(FrameQuadCacheTest, ACopyMatchesPlacingThePiecesUntilAnythingTheyDependOnChanges)
{
    struct Case
    {
        const char* name;
        std::function<void(Frame&, Matrix4&)> change;
    };
    const Case cases[] = {
        {"moved", [](Frame& f, Matrix4&) { f.rect.x += 1.0f; }},
        {"resized", [](Frame& f, Matrix4&) { f.rect.width = 60.0f; }},
        {"colour", [](Frame& f, Matrix4&) { f.color = PackedColor(128, 0, 0, 128); }},
        {"batch transform", [](Frame&, Matrix4& t) { t = Matrix4::Identity(); }},
        {"corner on another picture", [this](Frame& f, Matrix4&) { f.pieces[8] = Piece(edge_, 4.0f); }},
        {"piece cut from elsewhere", [](Frame& f, Matrix4&) { f.pieces[1].rect.x = 2.0f; }},
        {"picture rescaled", [this](Frame&, Matrix4&) { corner_->uScale = 0.125f; }},
        {"centre no longer repeats", [this](Frame&, Matrix4&) { centre_->sampling.wrapU = 0; }},
        {"piece without picture", [](Frame& f, Matrix4&) { f.pieces[3] = Texture(); }},
    };
    for (const Case& c : cases) {
        Reset();
        FrameQuadCache cache;
        const Drawn placed = Draw(nullptr);
        ASSERT_EQ(placed.quads.size(), 1u + Frame::kPieceCount) << c.name;
        EXPECT_EQ(Draw(&cache), placed) << c.name;
        ASSERT_TRUE(cache.IsRecorded()) << c.name;
        EXPECT_EQ(Draw(&cache), placed) << c.name << ": copied";
        c.change(*frame_, transform_);
        const Drawn changed = Draw(nullptr);
        ASSERT_FALSE(changed == placed) << c.name;
        EXPECT_EQ(Draw(&cache), changed) << c.name;
        EXPECT_EQ(Draw(&cache), changed) << c.name << ": copied";
    }
}

// Recorded with room, copied into batches that fill up: what does not fit goes where placing
// puts it (the spare slot), and the next draw with room is whole again.
TEST_F(FrameQuadCacheTest, ABatchWithoutRoomGetsWhatPlacingGives)
{
    FrameQuadCache cache;
    Draw(&cache);
    ASSERT_TRUE(cache.IsRecorded());
    for (const uint32_t filled : {55u, 56u, 60u, 63u, 64u}) {
        const Drawn placed = Draw(nullptr, 64, filled);
        EXPECT_EQ(Draw(&cache, 64, filled), placed) << filled;
    }
    EXPECT_EQ(Draw(&cache), Draw(nullptr));
    cache.Clear();
    EXPECT_FALSE(cache.IsRecorded());
    EXPECT_EQ(Draw(&cache, 64, 64), Draw(nullptr, 64, 64));
    EXPECT_FALSE(cache.IsRecorded()) << "a draw that did not fit is not read back";
    EXPECT_EQ(Draw(&cache), Draw(nullptr));
}

} // namespace frame_quad_cache_test
} // namespace qrn
