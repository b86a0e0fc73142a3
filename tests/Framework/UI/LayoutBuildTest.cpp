/*
 * Tests how a tree of menu items grows out of a sprite layout and then stays in step with it. The
 * fixture registers the item types and describes boxes; a test loads them, builds a root with
 * MakeLayoutRoot and looks up children by name. Item rectangles change at once when the root is
 * resized, while the sprites catch up in Update or Draw, so the two are checked separately.
 * Further tests cover keyframe movement, labelled animation segments, colours, and the type chosen
 * by a name's prefix.
 */
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Animation.h"
#include "Framework/Code/Common/UI/Bar.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/FrameMenuItem.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Framework/Code/Common/UI/MenuItemRegistry.h"
#include "Framework/Code/Common/UI/Panel.h"
#include "Framework/Code/Common/UI/Primitive.h"
#include "Framework/Code/Common/UI/ScrollArea.h"
#include "Framework/Code/Common/UI/Slider.h"

#include "tests/Support/LayoutSprites.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace qrn {
namespace layout_build_test {

using test::LayoutChild;
using test::LayoutKeyframe;

// What the test type's creator was handed.
struct CreatorCall
{
    MenuComponents* components = nullptr;
    MenuItem* parent = nullptr;
    std::string name;
    std::string resize;
    std::vector<std::string> parts;
    Sprite* sprite = nullptr;
    // True if the SpriteRef handed over also carried a root. References to child sprites leave it
    // null, as their root item holds it.
    bool rootCounted = false;
};

// The creators are free functions and cannot reach the fixture, so they record here. The list
// lives as long as the process, which is why SetUp clears it.
std::vector<CreatorCall>& CreatorCalls()
{
    static std::vector<CreatorCall> calls;
    return calls;
}

// Records the call, then makes a plain MenuItem, so that the tests can tell its result from the
// fallback panel by the exact type.
void CreateRecorded(std::shared_ptr<MenuItem>& result, MenuComponents* components, MenuItem* parent,
                    const MenuItemDescription& description, const SpriteRef& sprite)
{
    CreatorCall call{components, parent,        description.name,      description.GetAttribute("resize"),
                     {},         sprite.sprite, sprite.root != nullptr};
    for (const Variant& part : description.parts)
        call.parts.push_back(part.ToString());
    CreatorCalls().push_back(call);
    result = std::make_shared<MenuItem>(components, parent, description, sprite);
}

// A creator that declines, so the child falls back to a panel.
void CreateNothing(std::shared_ptr<MenuItem>&, MenuComponents*, MenuItem*, const MenuItemDescription&, const SpriteRef&)
{}

// Reads where the sprite really is, from the translation of its world matrix, as opposed to the
// item's screenRect. The item must have a sprite.
fpVector2 SpritePosition(const MenuItem& item)
{
    return fpVector2(item.sprite.sprite->world.m[12], item.sprite.sprite->world.m[13]);
}

class LayoutBuildTest : public ::testing::Test
{
protected:
    // The types are registered before a test builds its tree, because the child names are looked
    // up while the tree is built.
    void SetUp() override
    {
        MenuItem::RegisterBuiltinTypes();
        MenuItemRegistry::Register("uitesttype") = &CreateRecorded;
        MenuItemRegistry::Register("uidecline") = &CreateNothing;
        CreatorCalls().clear();
        sprites_.AddBox("box", 20, 10);
        sprites_.AddBox("frame", 50, 50, {{"item_inner__align$nw", "box", {5, 5}}});
        // The names cover the ways of choosing a type: a registered prefix, a prefix with nothing
        // behind it ("label_"), a prefix with an extra letter ("labels_x"), no name at all, and a
        // creator that makes nothing.
        sprites_.AddBox("menu_test", 200, 100,
                        {
                            {"item_ok__align$se", "box", {150, 70}},
                            {"label_", "box", {0, 0}},
                            {"labels_x", "box", {0, 20}},
                            {"uitesttype_custom__resize$all__align$c", "box", {10, 10}},
                            {"panel_frame", "frame", {100, 0}},
                            {"", "box", {60, 60}},
                            {"uidecline_x", "box", {70, 70}},
                        });
    }

    // AddBox returns the definition it made, so a test can still add labels or change shapes
    // before it calls Load.
    test::LayoutSprites sprites_;
};

} // namespace layout_build_test

using namespace layout_build_test;

TEST_F(LayoutBuildTest, EveryChildSpriteBecomesAnItemOfTheTypeItsNameSelects)
{
    auto manager = sprites_.Load();
    auto root = test::MakeLayoutRoot(*manager, "menu_test");
    EXPECT_EQ(root->name, "menu_test");
    EXPECT_EQ(root->screenRect, fpRect(0, 0, 200, 100));
    EXPECT_NE(root->sprite.root, nullptr);

    struct Expected
    {
        const char* name;
        bool panel;
        fpRect rect;
        int32_t anchor;
        int32_t stretch;
        bool canFocus;
    };
    // Same order as the children of "menu_test". The cases that match no creator, or one that
    // declines, end as panels, which take no focus. The nameless child is called "box" after its
    // definition. "align$se" gives anchor 4, "resize$all" gives stretch 15, and "align$c" gives
    // the same anchor 0 as no alignment.
    const Expected expected[] = {
        {"item_ok", false, {150, 70, 20, 10}, 4, 0, true},
        {"label_", true, {0, 0, 20, 10}, 0, 0, false},
        {"labels_x", true, {0, 20, 20, 10}, 0, 0, false},
        {"uitesttype_custom", false, {10, 10, 20, 10}, 0, 15, true},
        {"panel_frame", true, {100, 0, 50, 50}, 0, 0, false},
        {"box", true, {60, 60, 20, 10}, 0, 0, false},
        {"uidecline_x", true, {70, 70, 20, 10}, 0, 0, false},
    };
    ASSERT_EQ(root->children.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        const MenuItem& item = *root->children[i];
        EXPECT_EQ(item.name, e.name);
        EXPECT_EQ(dynamic_cast<const Panel*>(&item) != nullptr, e.panel) << e.name;
        if (!e.panel) {
            // Not being a Panel is not enough: a Label would pass that check as well, so the exact
            // type is compared.
            EXPECT_EQ(typeid(item), typeid(MenuItem)) << e.name;
        }
        EXPECT_EQ(item.parent, root.get()) << e.name;
        EXPECT_EQ(item.screenRect, e.rect) << e.name;
        EXPECT_EQ(item.anchor, e.anchor) << e.name;
        EXPECT_EQ(item.stretch, e.stretch) << e.name;
        EXPECT_EQ(item.CanFocus(), e.canFocus) << e.name;
        // Item i uses the i-th child of the root's sprite itself, not a copy, so moving one moves
        // what the other draws.
        EXPECT_EQ(item.sprite.sprite, &root->sprite.sprite->Child(static_cast<uint32_t>(i))) << e.name;
        EXPECT_EQ(item.sprite.root, nullptr) << e.name;
    }

    // The registered creator got the parsed name, the parent and the child sprite, not counted.
    ASSERT_EQ(CreatorCalls().size(), 1u);
    const CreatorCall& call = CreatorCalls()[0];
    EXPECT_EQ(call.parent, root.get());
    // The name ends at the first double underscore; what follows is split into the parts
    // "resize$all" and "align$c".
    EXPECT_EQ(call.name, "uitesttype_custom");
    EXPECT_EQ(call.resize, "all");
    EXPECT_EQ(call.parts, (std::vector<std::string>{"resize$all", "align$c"}));
    EXPECT_EQ(call.sprite, &root->sprite.sprite->Child(3));
    EXPECT_FALSE(call.rootCounted);

    // Each item builds its own children: the frame's inner item is a grandchild.
    const MenuItem* frame = root->FindChild("panel_frame");
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->children.size(), 1u);
    EXPECT_EQ(frame->children[0]->name, "item_inner");
    EXPECT_EQ(frame->children[0]->parent, frame);
    // Child positions add up: the frame at (100, 0) plus the inner offset (5, 5).
    EXPECT_EQ(frame->children[0]->screenRect, fpRect(105, 5, 20, 10));
    EXPECT_EQ(frame->children[0]->anchor, 8);
}

TEST_F(LayoutBuildTest, ItemsOfAPlacedLayoutAndTheirSpritesFollowTheLayout)
{
    auto manager = sprites_.Load();
    auto root = test::MakeLayoutRoot(*manager, "menu_test", fpVector2(30, 40));
    EXPECT_EQ(root->screenRect, fpRect(30, 40, 200, 100));
    MenuItem* ok = root->FindChild("item_ok");
    MenuItem* custom = root->FindChild("uitesttype_custom");
    MenuItem* inner = root->FindChild("panel_frame")->children[0].get();
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(custom, nullptr);
    // The root's place (30, 40) is added to each position: 150 + 30 and 70 + 40. The inner item
    // adds its frame's offset too: 30 + 100 + 5 and 40 + 0 + 5.
    EXPECT_EQ(ok->screenRect, fpRect(180, 110, 20, 10));
    EXPECT_EQ(inner->screenRect, fpRect(135, 45, 20, 10));

    // The root grows by 40 by 20. The item anchored at the lower right moves by all of it, from
    // (180, 110) to (220, 130). The one that stretches keeps its corner and grows from 20 by 10 to
    // 60 by 30.
    root->SetRect(fpRect(30, 40, 240, 120));
    EXPECT_EQ(ok->screenRect, fpRect(220, 130, 20, 10));
    EXPECT_EQ(custom->screenRect, fpRect(40, 50, 60, 30));
    // The sprites move when the tree is next updated.
    EXPECT_EQ(SpritePosition(*ok), fpVector2(180, 110));
    // No time passes in this update; it only brings the sprites to the rectangles set above.
    root->Update(FrameParams{0.0f});
    EXPECT_EQ(SpritePosition(*ok), fpVector2(220, 130));
    EXPECT_EQ(SpritePosition(*custom), fpVector2(40, 50));
    // The panel is centred and so moved by half the growth, its inner item with it.
    EXPECT_EQ(inner->screenRect, fpRect(155, 55, 20, 10));
    EXPECT_EQ(SpritePosition(*inner), fpVector2(155, 55));
}

TEST_F(LayoutBuildTest, DrawingPushesSpritePositionsExceptUnderHiddenOrCulledItems)
{
    auto manager = sprites_.Load();
    auto root = test::MakeLayoutRoot(*manager, "menu_test");
    MenuItem* ok = root->FindChild("item_ok");
    MenuItem* custom = root->FindChild("uitesttype_custom");
    MenuItem* frame = root->FindChild("panel_frame");
    MenuItem* inner = frame->children[0].get();
    ok->culled = true;
    frame->hidden = true;
    // Neither flag stops the layout: both rectangles below follow the growth, by (40, 20) for the
    // anchored item and by half of that for the centred frame's inner item.
    root->SetRect(fpRect(0, 0, 240, 120));
    EXPECT_EQ(ok->screenRect, fpRect(190, 90, 20, 10));
    EXPECT_EQ(inner->screenRect, fpRect(125, 15, 20, 10));
    RenderContext context;
    root->Draw(context);
    // The sprites of the culled item and of the hidden frame's child keep their old places,
    // because Draw skips both.
    EXPECT_EQ(SpritePosition(*ok), fpVector2(150, 70));
    EXPECT_EQ(SpritePosition(*inner), fpVector2(105, 5));
    // This item stretches from a fixed corner, so (10, 10) is right before and after the growth.
    EXPECT_EQ(SpritePosition(*custom), fpVector2(10, 10));

    // A culled item is still updated; a hidden one's subtree is not.
    root->Update(FrameParams{0.0f});
    EXPECT_EQ(SpritePosition(*ok), fpVector2(190, 90));
    EXPECT_EQ(SpritePosition(*inner), fpVector2(105, 5));

    frame->hidden = false;
    // Draw alone moves the sprite once the frame is visible; no update is needed in between.
    root->Draw(context);
    EXPECT_EQ(SpritePosition(*inner), fpVector2(125, 15));
}

TEST_F(LayoutBuildTest, ItemsFollowTheKeyframeMovementOfTheirSprites)
{
    // Frames 0-4 at rest, 5-9 moved 30 to the right; the second child starts off already moved.
    sprites_.AddBox("slide", 100, 100,
                    {
                        {"item_mover", "box", {10, 10}, {LayoutKeyframe(0, 4, 0, 0), LayoutKeyframe(5, 9, 30, 0)}},
                        {"item_offset", "box", {10, 10}, {LayoutKeyframe(0, 4, 7, 3), LayoutKeyframe(5, 9, 37, 3)}},
                    },
                    10);
    auto manager = sprites_.Load();
    auto root = test::MakeLayoutRoot(*manager, "slide");
    MenuItem* mover = root->FindChild("item_mover");
    MenuItem* offset = root->FindChild("item_offset");
    EXPECT_EQ(mover->screenRect, fpRect(10, 10, 20, 10));
    EXPECT_EQ(offset->screenRect, fpRect(17, 13, 20, 10));

    root->sprite.sprite->GotoAndStop(5);
    // The child's sprite finds its new keyframe in one update; its item follows in the next.
    root->Update(FrameParams{0.0f});
    root->Update(FrameParams{0.0f});
    EXPECT_EQ(mover->screenRect, fpRect(40, 10, 20, 10));
    EXPECT_EQ(offset->screenRect, fpRect(47, 13, 20, 10));
    EXPECT_EQ(SpritePosition(*mover), fpVector2(40, 10));
    EXPECT_EQ(SpritePosition(*offset), fpVector2(47, 13));

    // Going back has to restore (17, 13) and not (10, 10), so the offset of the first keyframe
    // must not get lost on the way.
    root->sprite.sprite->GotoAndStop(0);
    root->Update(FrameParams{0.0f});
    root->Update(FrameParams{0.0f});
    EXPECT_EQ(offset->screenRect, fpRect(17, 13, 20, 10));
    EXPECT_EQ(SpritePosition(*offset), fpVector2(17, 13));
}

TEST_F(LayoutBuildTest, SegmentsPlayOnceOrLoopAndMissingLabelsChangeNothing)
{
    // Ten frames at ten per second: "intro" 0-4, "idle" 5-9.
    SpriteDefinition& anim = sprites_.AddBox("anim", 50, 50, {{"item_dot", "box", {0, 0}}}, 10);
    // A segment runs from its label to the frame before the next label, so "intro" ends at 4.
    anim.labelRecords = {{0, "intro"}, {5, "idle"}};
    auto manager = sprites_.Load();
    auto root = test::MakeLayoutRoot(*manager, "anim");
    Sprite& sprite = *root->sprite.sprite;
    std::vector<std::string> actions;
    root->actionCallback = [&actions](const std::string& name) { actions.push_back(name); };

    EXPECT_TRUE(root->HasAnimation("idle"));
    EXPECT_FALSE(root->HasAnimation("outro"));

    // The first argument chooses looping; false plays the segment once and then reports its name
    // through actionCallback.
    root->PlaySegment(false, "intro");
    EXPECT_EQ(root->animationStart, 0);
    EXPECT_EQ(root->segmentEnd, 4);
    // Twelve steps of a tenth of a second are more than the five frames need. The surplus shows
    // that the end is reported once and the sprite stays on frame 4.
    for (int i = 0; i < 12; ++i)
        root->Update(FrameParams{0.1f});
    EXPECT_EQ(actions, (std::vector<std::string>{"intro"}));
    EXPECT_EQ(sprite.frame, 4u);
    EXPECT_FALSE(sprite.playing);
    EXPECT_FALSE(root->segmentPlaying);

    actions.clear();
    root->PlaySegment(true, "idle");
    bool wrapped = false;
    uint32_t last = sprite.frame;
    // Twenty-five steps go through the five frames several times. A frame number lower than the
    // one before proves the wrap, and the range checks prove that the loop never leaves 5 to 9.
    for (int i = 0; i < 25; ++i) {
        root->Update(FrameParams{0.1f});
        EXPECT_GE(sprite.frame, 5u);
        EXPECT_LE(sprite.frame, 9u);
        wrapped = wrapped || sprite.frame < last;
        last = sprite.frame;
    }
    EXPECT_TRUE(wrapped);
    // A looping segment reports no end, so an owner waiting for the callback would wait forever.
    EXPECT_TRUE(actions.empty());
    EXPECT_TRUE(root->segmentPlaying);

    // Jumping to a label ends the running loop and leaves the sprite stopped on the label's first
    // frame.
    root->GotoAnimation("idle");
    EXPECT_FALSE(root->segmentPlaying);
    EXPECT_EQ(sprite.frame, 5u);
    EXPECT_FALSE(sprite.playing);
    EXPECT_EQ(root->GetAnimationName(), "idle");

    // Unknown labels: the start is recorded as -1 and the sprite stays put.
    root->GotoAnimation("outro");
    EXPECT_EQ(root->animationStart, -1);
    EXPECT_EQ(sprite.frame, 5u);
    // The name is found through animationStart, and no label sits at -1.
    EXPECT_EQ(root->GetAnimationName(), "");
    root->PlaySegment(true, "outro");
    EXPECT_EQ(root->animationStart, -1);
    EXPECT_FALSE(root->segmentPlaying);

    // The whole timeline but its last frame.
    root->PlaySegment(false, "");
    EXPECT_EQ(root->animationStart, 0);
    EXPECT_EQ(root->segmentEnd, 8);
    // The segment was asked for without a name, yet it starts at frame 0, where the "intro" label
    // is.
    EXPECT_EQ(root->GetAnimationName(), "intro");

    // An item without a sprite ignores all of it.
    MenuItem bare(fpRect(0, 0, 1, 1));
    bare.PlaySegment(false, "intro");
    bare.GotoAnimation("intro");
    EXPECT_FALSE(bare.segmentPlaying);
    // Without a sprite nothing is looked up, so the start keeps its initial 0 instead of the -1
    // for an unknown label.
    EXPECT_EQ(bare.animationStart, 0);
    EXPECT_FALSE(bare.HasAnimation("intro"));
    EXPECT_EQ(bare.GetAnimationName(), "");
}

TEST_F(LayoutBuildTest, ASegmentEndThatDropsTheWholeTreeLeavesTheUpdateSafely)
{
    SpriteDefinition& anim = sprites_.AddBox("anim", 50, 50, {{"item_dot", "box", {0, 0}}}, 10);
    anim.labelRecords = {{0, "outro"}};
    auto manager = sprites_.Load();
    auto root = test::MakeLayoutRoot(*manager, "anim");
    // As a closing menu's owner does: the callback deletes the menu that runs it.
    int calls = 0;
    // The reset destroys the item whose Update is still running, along with the callback stored in
    // it, so Update must not touch the item afterwards. The counter is raised before the reset
    // because the captures may be gone after it.
    root->actionCallback = [&root, &calls](const std::string& name) {
        EXPECT_EQ(name, "outro");
        ++calls;
        root.reset();
    };
    root->PlaySegment(false, "outro");
    // The loop has to test root, since the callback empties it; the limit of 20 ends the test if
    // the callback never comes.
    for (int i = 0; i < 20 && root; ++i)
        root->Update(FrameParams{0.1f});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(root, nullptr);
}

TEST_F(LayoutBuildTest, ColourComesFromTheBoundsShapeTintedByTheSprite)
{
    SpriteDefinition& tinted = sprites_.AddBox("tinted", 10, 10);
    // Colour bytes are scaled by 255: green 51 is 0.2, and the sprite's tint of 0.5 makes it 0.1
    // in GetColor. The item's own colour field holds the tint without the shape.
    tinted.shapes[0].keyframes[0].green = 51;
    tinted.shapes[0].keyframes[0].blue = 0;
    auto manager = sprites_.Load();
    auto root = test::MakeLayoutRoot(*manager, "tinted");
    root->sprite.sprite->SetColor(1.0f, 0.5f, 1.0f, 0.5f);
    root->Update(FrameParams{0.0f});
    const Color4 colour = root->GetColor();
    EXPECT_FLOAT_EQ(colour.r, 1.0f);
    EXPECT_FLOAT_EQ(colour.g, 0.1f);
    EXPECT_FLOAT_EQ(colour.b, 0.0f);
    EXPECT_FLOAT_EQ(colour.a, 0.5f);
    EXPECT_EQ(root->colour, Color4(1.0f, 0.5f, 1.0f, 0.5f));
    // An item without a sprite is plain white.
    EXPECT_EQ(MenuItem(fpRect()).GetColor(), Color4(1, 1, 1, 1));
}

// Asked every frame, the colour still follows a new tint of the sprite and the bounds shape's
// colour at the frame the sprite shows.
TEST_F(LayoutBuildTest, ColourFollowsTheSpritesTintAndTheShapesFrame)
{
    SpriteDefinition& tinted = sprites_.AddBox("tinted", 10, 10, {}, 10);
    SpriteShape& bounds = tinted.shapes[0];
    bounds.keyframes[0].lastFrame = 4;
    // Copied from the first keyframe after its range was cut to 0-4, so that the two differ just
    // in range and green.
    SpriteKeyframe later = bounds.keyframes[0];
    later.firstFrame = 5;
    later.lastFrame = 9;
    later.green = 51;
    bounds.keyframes.push_back(later);
    auto manager = sprites_.Load();
    auto root = test::MakeLayoutRoot(*manager, "tinted");
    Sprite& node = *root->sprite.sprite;
    // A box without children has no timeline of its own.
    node.timelineEnd = 9;
    node.GotoAndStop(0);
    root->Update(FrameParams{0.0f});
    EXPECT_EQ(root->GetColor(), Color4(1.0f, 1.0f, 1.0f, 1.0f));
    // Asked again with nothing changed, so a colour remembered from the first call has to agree as
    // well.
    EXPECT_EQ(root->GetColor(), Color4(1.0f, 1.0f, 1.0f, 1.0f));

    node.SetColor(1.0f, 1.0f, 1.0f, 0.5f);
    root->Update(FrameParams{0.0f});
    EXPECT_FLOAT_EQ(root->GetColor().a, 0.5f);
    EXPECT_FLOAT_EQ(root->GetColor().g, 1.0f);

    node.GotoAndStop(6);
    ASSERT_EQ(node.frame, 6u);
    // There is no update after the jump: the shape's colour is taken for the frame the sprite
    // shows when asked, here 51 / 255. The tint's alpha of 0.5 stays in force.
    EXPECT_FLOAT_EQ(root->GetColor().g, 0.2f);
    EXPECT_FLOAT_EQ(root->GetColor().a, 0.5f);
    node.GotoAndStop(2);
    EXPECT_FLOAT_EQ(root->GetColor().g, 1.0f);
}

// The engine's own types, each made by the name its layout children start with.
TEST_F(LayoutBuildTest, TheBuiltInTypeNamesMakeTheirItems)
{
    const struct
    {
        const char* name;
        const std::type_info& type;
    } cases[] = {
        {"label_x", typeid(Label)},           {"button_x", typeid(Button)},       {"bar_x", typeid(Bar)},
        {"animation_x", typeid(Animation)},   {"primitive_x", typeid(Primitive)}, {"frame_x", typeid(FrameMenuItem)},
        {"scrollarea_x", typeid(ScrollArea)}, {"slider_x", typeid(Slider)},
    };
    for (const auto& c : cases) {
        const std::shared_ptr<MenuItem> item = test::MakeRegisteredItem(c.name);
        ASSERT_NE(item, nullptr) << c.name;
        const MenuItem& made = *item;
        // Through a reference to a polymorphic class, typeid gives the type of the object itself,
        // so a base class of the expected type would not pass.
        EXPECT_EQ(typeid(made), c.type) << c.name;
        EXPECT_EQ(item->name, c.name);
    }
    // The prefix must match up to the underscore and something must follow it, so "frames_x" does
    // not count as "frame" and "bar_" finds nothing.
    for (const char* other : {"frames_x", "bar_", "primitives_x"})
        EXPECT_EQ(MenuItemRegistry::Find(other), nullptr) << other;
}

} // namespace qrn
