#include "Framework/Code/Common/UI/Animation.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"

#include "tests/Support/LayoutSprites.h"

#include <gtest/gtest.h>

namespace qrn {
namespace animation_test {

using test::AddSpriteDefinition;
using test::SpriteChild;

// At 10 frames a second: "spin" runs 4 frames and holds the 2-frame "blink" and a picture;
// "blink" shows its picture on both of its frames.
class AnimationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MenuItem::RegisterBuiltinTypes();
        SpriteSet& set = sprites_.Set();
        AddSpriteDefinition(set, "picture", {}, 1, "white");
        AddSpriteDefinition(set, "blink", {SpriteChild("blink_picture", "picture", 0, 1)}, 2);
        sprites_.AddBox("spin", 20, 20, {{"inner", "blink"}, {"spin_picture", "picture"}}, 4);
        sprites_.AddBox("menu_test", 400, 300,
                        {{"animation_loop", "spin", {10, 10}},
                         {"animation_once__mode$once", "spin", {40, 10}},
                         {"animation_all__mode$play_all", "spin", {70, 10}},
                         {"animation_other__mode$bounce", "spin", {100, 10}}});
        manager_ = sprites_.Load();
        MenuItemDescription description;
        description.Parse("menu_test");
        root_ = std::make_shared<MenuItem>(nullptr, nullptr, description,
                                           SpriteRef(manager_->CreateSpriteAt("menu_test", fpVector2(0, 0))));
    }

    Animation& Named(const char* name)
    {
        Animation* item = dynamic_cast<Animation*>(root_->FindChild(name));
        EXPECT_NE(item, nullptr) << name;
        return *item;
    }
    void Step(float seconds)
    {
        FrameParams params;
        params.step = seconds;
        root_->Update(params);
    }
    static Sprite& Inner(Animation& item) { return item.sprite.sprite->Child(0); }

    test::LayoutSprites sprites_;
    std::shared_ptr<SpriteManager> manager_;
    std::shared_ptr<MenuItem> root_;
};

TEST_F(AnimationTest, TheSpritesChildrenStayPartOfTheSpriteNotItems)
{
    for (const char* name : {"animation_loop", "animation_once", "animation_all", "animation_other"}) {
        Animation& item = Named(name);
        EXPECT_TRUE(item.children.empty()) << name;
        EXPECT_EQ(item.sprite.sprite->ChildCount(), 2u) << name;
        EXPECT_EQ(item.constructionFlags, kMenuItemNoChildren) << name;
    }
}

// Four frames of 0.1 s, five steps of 0.13 s: the step to 0.52 s wraps a loop to frame 0 (0.12 s into
// its next round, frame 2 a step later) and stops a single play on frame 3.
TEST_F(AnimationTest, ModeChoosesBetweenLoopingAndPlayingOnce)
{
    const struct
    {
        const char* name;
        uint32_t frame;
        bool playing;
    } cases[] = {
        {"animation_loop", 2, true},
        {"animation_once", 3, false},
        {"animation_all", 2, true},
        {"animation_other", 2, true},
    };
    for (const auto& c : cases) {
        Sprite& node = *Named(c.name).sprite.sprite;
        EXPECT_EQ(node.frame, 0u) << c.name;
        EXPECT_TRUE(node.playing) << c.name;
    }
    for (int i = 0; i < 5; ++i)
        Step(0.13f);
    for (const auto& c : cases) {
        Sprite& node = *Named(c.name).sprite.sprite;
        EXPECT_EQ(node.frame, c.frame) << c.name;
        EXPECT_EQ(node.playing, c.playing) << c.name;
    }
}

TEST_F(AnimationTest, PlayAllRestartsEverySpriteBelowEvenStoppedOnes)
{
    // Sub-sprites of a new tree do not play; only "play_all" starts them.
    EXPECT_FALSE(Inner(Named("animation_loop")).playing);
    Sprite& inner = Inner(Named("animation_all"));
    EXPECT_TRUE(inner.playing);
    EXPECT_FALSE(inner.playOnce);
    Step(0.15f);
    EXPECT_EQ(inner.frame, 1u);
    EXPECT_EQ(Inner(Named("animation_loop")).frame, 0u);
    Step(0.1f);
    // Two frames, looping.
    EXPECT_EQ(inner.frame, 0u);
}

TEST_F(AnimationTest, UpdateTakesTheSpritesColourAndAHiddenItemStandsStill)
{
    Animation& item = Named("animation_loop");
    item.sprite.sprite->SetAlpha(0.5f);
    Step(0.15f);
    EXPECT_EQ(item.colour.a, 0.5f);
    EXPECT_EQ(item.sprite.sprite->frame, 1u);
    item.hidden = true;
    FrameParams params;
    params.step = 0.2f;
    item.Update(params);
    EXPECT_EQ(item.sprite.sprite->frame, 1u);
}

// Each tree shows two pictures: its own and the one below "blink".
TEST_F(AnimationTest, DrawShowsTheWholeSpriteTreeUnlessHiddenOrOutOfItsFrames)
{
    QuadBatch quads(64);
    RenderContext context;
    context.quadBatch = &quads;
    Animation& item = Named("animation_loop");
    const auto drawn = [&] {
        quads.Begin(Matrix4::Identity(), 1);
        item.Draw(context);
        const uint32_t count = quads.count;
        quads.Flush();
        return count;
    };
    EXPECT_EQ(drawn(), 2u);
    item.hidden = true;
    EXPECT_EQ(drawn(), 0u);
    item.hidden = false;
    // Out of the frames its parent shows it on.
    item.sprite.sprite->lastFrame = 0;
    root_->sprite.sprite->frame = 1;
    EXPECT_EQ(drawn(), 0u);
    // Without a batch nothing is drawn and nothing breaks.
    root_->sprite.sprite->frame = 0;
    RenderContext none;
    item.Draw(none);
}

} // namespace animation_test
} // namespace qrn
