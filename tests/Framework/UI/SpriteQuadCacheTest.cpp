#include "Framework/Code/Common/UI/SpriteQuadCache.h"

#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/MenuItem.h"

#include "tests/Support/FakeTexturePage.h"
#include "tests/Support/LayoutSprites.h"
#include "tests/Support/QueuedQuads.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Without a window the batch keeps its whole bookkeeping, so a picture drawn through the cache is
// compared with the same node placing its quad itself: vertices bit for bit, and texture runs.
namespace qrn {
namespace sprite_quad_cache_test {

using Drawn = test::QueuedQuads;
using test::LayoutChild;
using test::LayoutKeyframe;

// "pic" shows the white 8 x 8 picture of the layout atlas; "group" holds one, and "flip" one that
// moves 10 units right on its second frame.
void AddLayouts(test::LayoutSprites& sprites)
{
    sprites.AddBox("pic", 20, 10).textureName = "white";
    sprites.AddBox("group", 100, 50, {{"item_pic", "pic", {5, 5}}});
    LayoutChild stepping{"item_step", "pic"};
    stepping.keyframes = {LayoutKeyframe(0, 0, 0, 0), LayoutKeyframe(1, 1, 10, 0)};
    sprites.AddBox("flip", 40, 40, {stepping}, 2);
    sprites.AddBox("menu_quads", 200, 100, {{"panel_group", "group", {10, 20}}, {"panel_flip", "flip", {120, 0}}});
}

class SpriteQuadCacheTest : public ::testing::Test
{
public:
    void SetUp() override { Reset(); }
    void TearDown() override { Drop(); }
    // The node as it starts, in a freshly loaded set.
    void Reset()
    {
        Drop();
        sprites_ = std::make_unique<test::LayoutSprites>();
        AddLayouts(*sprites_);
        manager_ = sprites_->Load();
        root_ = manager_->CreateSprite("group");
        root_->Update(0.0f, true, true);
        node_ = &root_->Child(0);
        ASSERT_TRUE(node_->texture.physical);
        // Off whole units, so that snapping shows.
        node_->origin = fpVector2(0.25f, 0.25f);
        other_ = test::FakeTexturePage("UI/other.png", 4.0f, 4.0f);
        transform_ = Matrix4::Identity();
    }
    void Drop()
    {
        node_ = nullptr;
        root_.reset();
        manager_.reset();
        sprites_.reset();
    }

    // A batch that already holds `filled` quads of another texture, then the node, through the
    // cache or placed by the node itself.
    Drawn Draw(SpriteQuadCache* cache, uint32_t capacity = 16, uint32_t filled = 1)
    {
        QuadBatch batch(capacity);
        batch.Begin(transform_, 1);
        const Texture texture = Texture::FromPhysical(other_);
        for (uint32_t i = 0; i < filled; ++i)
            batch.AddWhite(texture, fpVector2(static_cast<float>(i), 0.0f));
        if (cache != nullptr)
            cache->Draw(*node_, batch);
        else
            node_->DrawSelf(batch);
        Drawn drawn(batch);
        batch.Flush();
        return drawn;
    }

    std::unique_ptr<test::LayoutSprites> sprites_;
    std::shared_ptr<SpriteManager> manager_;
    SpritePtr root_;
    Sprite* node_ = nullptr;
    std::shared_ptr<PhysicalTexture> other_;
    Matrix4 transform_ = Matrix4::Identity();
};

TEST_F(SpriteQuadCacheTest, AnUnchangedNodeIsCopiedAsItWasPlaced)
{
    SpriteQuadCache cache;
    const Drawn placed = Draw(nullptr);
    EXPECT_EQ(Draw(&cache), placed);
    EXPECT_TRUE(cache.IsRecorded());
    EXPECT_EQ(Draw(&cache), placed);
    EXPECT_EQ(placed.quads.size(), 2u);
    EXPECT_EQ(placed.runs.size(), 2u);
}

// Every input of the quad, changed after it was recorded: the next draw through the cache adds
// what the node places itself, which differs from the recorded quad.
TEST_F(SpriteQuadCacheTest, AnyChangeOfWhatPlacedTheQuadPlacesItAgain)
{
    const struct
    {
        const char* change;
        std::function<void(SpriteQuadCacheTest&)> apply;
    } cases[] = {
        {"moved", [](SpriteQuadCacheTest& t) { t.node_->SetPosition(t.node_->position.x + 3.0f, 1.0f); }},
        {"parent moved", [](SpriteQuadCacheTest& t) { t.root_->SetPosition(7.0f, 0.0f); }},
        {"tinted", [](SpriteQuadCacheTest& t) { t.node_->SetColor(1.0f, 0.0f, 0.0f, 0.5f); }},
        {"scaled", [](SpriteQuadCacheTest& t) { t.node_->SetScale(2.0f); }},
        {"other rectangle", [](SpriteQuadCacheTest& t) { t.node_->texture.rect = fpRect(0, 0, 4, 8); }},
        {"cropped", [](SpriteQuadCacheTest& t) { t.node_->cropSize = fpVector2(0.5f, 1.0f); }},
        {"crop moved", [](SpriteQuadCacheTest& t) { t.node_->cropOrigin = fpVector2(0.5f, 0.0f); }},
        {"other origin", [](SpriteQuadCacheTest& t) { t.node_->origin = fpVector2(2.0f, 2.0f); }},
        {"snapped", [](SpriteQuadCacheTest& t) { t.node_->pixelSnap = true; }},
        {"texture rescaled", [](SpriteQuadCacheTest& t) { t.node_->texture.physical->uScale *= 0.5f; }},
        {"other texture",
         [](SpriteQuadCacheTest& t) {
             t.node_->texture = Texture::FromPhysical(test::FakeTexturePage("UI/bigger.png", 16.0f, 16.0f));
             t.node_->texture.rect = fpRect(0, 0, 8, 8);
         }},
        {"batch transform", [](SpriteQuadCacheTest& t) { t.transform_ = Matrix4::Translation(5.0f, 0.0f, 0.0f); }},
    };
    for (const auto& c : cases) {
        Reset();
        if (HasFatalFailure())
            return;
        SpriteQuadCache cache;
        const Drawn before = Draw(&cache);
        ASSERT_TRUE(cache.IsRecorded()) << c.change;
        c.apply(*this);
        // What the frame's update does: the moved or tinted nodes recompute.
        root_->Update(0.0f, true, true);
        const Drawn placed = Draw(nullptr);
        EXPECT_FALSE(placed == before) << c.change;
        EXPECT_EQ(Draw(&cache), placed) << c.change;
        EXPECT_EQ(Draw(&cache), placed) << c.change;
    }
}

TEST_F(SpriteQuadCacheTest, AFullBatchTakesTheSpareSlotAsPlacingDoes)
{
    SpriteQuadCache cache;
    Draw(&cache);
    ASSERT_TRUE(cache.IsRecorded());
    const Drawn placed = Draw(nullptr, 2, 2);
    EXPECT_EQ(Draw(&cache, 2, 2), placed);
    // Nothing is read back from the spare slot, so the recorded quad is dropped and taken again.
    EXPECT_FALSE(cache.IsRecorded());
    EXPECT_EQ(Draw(&cache), Draw(nullptr));
    EXPECT_TRUE(cache.IsRecorded());
}

// A whole tree of items, drawn frame after frame: each picture's quad sits on its item's screen
// rectangle in the sprite's colour, whatever changed since the quad was recorded.
class MenuItemOwnQuadTest : public ::testing::Test
{
public:
    void SetUp() override { Reset(); }
    void TearDown() override { Drop(); }
    // The tree as it starts, over a freshly loaded set.
    void Reset()
    {
        Drop();
        MenuItem::RegisterBuiltinTypes();
        sprites_ = std::make_unique<test::LayoutSprites>();
        AddLayouts(*sprites_);
        manager_ = sprites_->Load();
        root_ = test::MakeLayoutRoot(*manager_, "menu_quads");
        group_ = root_->FindChild("panel_group");
        flip_ = root_->FindChild("panel_flip");
        ASSERT_NE(group_, nullptr);
        ASSERT_NE(flip_, nullptr);
        pic_ = group_->FindChild("item_pic");
        step_ = flip_->FindChild("item_step");
        ASSERT_NE(pic_, nullptr);
        ASSERT_NE(step_, nullptr);
    }
    void Drop()
    {
        group_ = flip_ = pic_ = step_ = nullptr;
        root_.reset();
        manager_.reset();
        sprites_.reset();
    }

    // One frame: the update, then the draw into a fresh batch.
    Drawn Frame()
    {
        root_->Update(FrameParams{1.0f / 60.0f});
        return DrawOnly();
    }
    Drawn DrawOnly()
    {
        QuadBatch batch(16);
        RenderContext context;
        context.quadBatch = &batch;
        batch.Begin(Matrix4::Identity(), 1);
        root_->Draw(context);
        Drawn drawn(batch);
        batch.Flush();
        return drawn;
    }
    // The quad's top-left corner is the item's screen position; its colour the sprite's.
    static void ExpectOn(const Quad<CommonBatchVertexFormat>& quad, const MenuItem& item, const char* what)
    {
        EXPECT_FLOAT_EQ(quad.v[0].x, item.screenRect.x) << what;
        EXPECT_FLOAT_EQ(quad.v[0].y, item.screenRect.y) << what;
        EXPECT_FLOAT_EQ(quad.v[3].x, item.screenRect.x + 8.0f) << what;
        EXPECT_FLOAT_EQ(quad.v[3].y, item.screenRect.y + 8.0f) << what;
        EXPECT_EQ(quad.v[0].color, item.sprite.sprite->packedColor.value) << what;
    }

    std::unique_ptr<test::LayoutSprites> sprites_;
    std::shared_ptr<SpriteManager> manager_;
    std::shared_ptr<MenuItem> root_;
    MenuItem* group_ = nullptr;
    MenuItem* flip_ = nullptr;
    MenuItem* pic_ = nullptr;
    MenuItem* step_ = nullptr;
};

TEST_F(MenuItemOwnQuadTest, HidingAnAncestorDropsACachedPictureUntilItIsShownAgain)
{
    const struct
    {
        const char* how;
        std::function<void(MenuItemOwnQuadTest&, bool)> hide;
        // A sprite's tint reaches the picture's colour only with the next update.
        bool backBeforeUpdate;
    } cases[] = {
        {"item hidden", [](MenuItemOwnQuadTest& t, bool on) { t.group_->hidden = on; }, true},
        {"item culled", [](MenuItemOwnQuadTest& t, bool on) { t.group_->culled = on; }, true},
        {"picture's own item hidden", [](MenuItemOwnQuadTest& t, bool on) { t.pic_->hidden = on; }, true},
        {"ancestor sprite transparent",
         [](MenuItemOwnQuadTest& t, bool on) { t.group_->sprite.sprite->SetAlpha(on ? 0.0f : 1.0f); }, false},
    };
    for (const auto& c : cases) {
        Reset();
        if (HasFatalFailure())
            return;
        const Drawn shown = Frame();
        ASSERT_EQ(shown.quads.size(), 2u) << c.how;
        ExpectOn(shown.quads[0], *pic_, c.how);
        ExpectOn(shown.quads[1], *step_, c.how);
        EXPECT_EQ(Frame(), shown) << c.how;

        // Set between the update and the draw, as widgets do for one draw.
        c.hide(*this, true);
        const Drawn hidden = DrawOnly();
        ASSERT_EQ(hidden.quads.size(), 1u) << c.how;
        ExpectOn(hidden.quads[0], *step_, c.how);
        EXPECT_EQ(Frame(), hidden) << c.how;

        c.hide(*this, false);
        if (c.backBeforeUpdate)
            EXPECT_EQ(DrawOnly(), shown) << c.how;
        EXPECT_EQ(Frame(), shown) << c.how;
    }
}

TEST_F(MenuItemOwnQuadTest, MovingAParentMovesItsChildsCachedPicture)
{
    const Drawn first = Frame();
    ASSERT_EQ(first.quads.size(), 2u);
    EXPECT_EQ(Frame(), first);
    const fpRect at = group_->screenRect;

    // Moved between frames, and moved after the update of a frame.
    group_->SetRect(fpRect(at.x + 30.0f, at.y + 20.0f, at.width, at.height));
    const Drawn moved = Frame();
    ASSERT_EQ(moved.quads.size(), 2u);
    EXPECT_FLOAT_EQ(pic_->screenRect.x, at.x + 35.0f);
    ExpectOn(moved.quads[0], *pic_, "moved");
    EXPECT_EQ(moved.quads[1].v[0].x, first.quads[1].v[0].x);

    root_->Update(FrameParams{1.0f / 60.0f});
    group_->SetRect(at);
    const Drawn back = DrawOnly();
    ExpectOn(back.quads[0], *pic_, "moved back");
    EXPECT_EQ(back, first);
    EXPECT_EQ(Frame(), first);
}

TEST_F(MenuItemOwnQuadTest, ATintOrAFrameChangeRedrawsTheCachedPicture)
{
    const Drawn first = Frame();
    ASSERT_EQ(first.quads.size(), 2u);
    EXPECT_EQ(Frame(), first);

    pic_->sprite.sprite->SetColor(1.0f, 0.0f, 0.0f, 0.5f);
    const Drawn tinted = Frame();
    ASSERT_EQ(tinted.quads.size(), 2u);
    EXPECT_NE(tinted.quads[0].v[0].color, first.quads[0].v[0].color);
    ExpectOn(tinted.quads[0], *pic_, "tinted");

    // The parent's second frame moves the picture 10 units right.
    flip_->sprite.sprite->GotoAndStop(1);
    Frame();
    const Drawn stepped = Frame();
    ASSERT_EQ(stepped.quads.size(), 2u);
    EXPECT_FLOAT_EQ(stepped.quads[1].v[0].x, first.quads[1].v[0].x + 10.0f);
    ExpectOn(stepped.quads[1], *step_, "second frame");

    flip_->sprite.sprite->GotoAndStop(0);
    Frame();
    EXPECT_FLOAT_EQ(Frame().quads[1].v[0].x, first.quads[1].v[0].x);
}

} // namespace sprite_quad_cache_test
} // namespace qrn
