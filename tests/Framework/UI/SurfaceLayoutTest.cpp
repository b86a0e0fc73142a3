/*
 * Checks the tree of menu items: how rectangles follow a parent, how links are made and broken,
 * and how the input and update passes walk the children. Layout tests build small trees of plain
 * items, change a rectangle or an offset, and compare the results. Pass tests use probe items that
 * log every call and their own destruction, so the order of the log shows both who was reached and
 * when an item was let go. Hooks inside the probes change the tree in the middle of a pass, which
 * must neither break the walk nor free an item still in use.
 */
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Framework/Code/Common/UI/Panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace qrn {
namespace surface_layout_test {

// Items are made through shared_ptr because RemoveFromParent throws for an item that no shared_ptr
// owns.
std::shared_ptr<MenuItem> Item(const fpRect& rect, const std::string& name = "")
{
    auto item = std::make_shared<MenuItem>(rect);
    item->name = name;
    return item;
}

// Allows for a few units of float rounding. Tests that require exact results compare the
// rectangles with EXPECT_EQ instead.
void ExpectRect(const fpRect& got, const fpRect& want, const std::string& what)
{
    EXPECT_FLOAT_EQ(got.x, want.x) << what;
    EXPECT_FLOAT_EQ(got.y, want.y) << what;
    EXPECT_FLOAT_EQ(got.width, want.width) << what;
    EXPECT_FLOAT_EQ(got.height, want.height) << what;
}

// Records what the passes do to it and runs a hook inside them.
class ProbeItem : public MenuItem
{
public:
    // The log is held by reference and written to by the destructor, so it must be declared before
    // the tree that holds the probe.
    ProbeItem(const std::string& itemName, std::vector<std::string>& log) : MenuItem(fpRect()), log_(log)
    {
        name = itemName;
    }
    ~ProbeItem() override { log_.push_back("~" + name); }

    // The hook runs after the log entry and before the base class walks the children. It may
    // remove this item from the tree, yet the base call below still uses it, so the running pass
    // has to keep it alive.
    void Update(const FrameParams& params) override
    {
        log_.push_back("update " + name);
        if (onUpdate)
            onUpdate();
        MenuItem::Update(params);
    }
    bool HandleInput(UserInput& input) override
    {
        log_.push_back("input " + name);
        if (onInput)
            onInput();
        // With takesInput set, the base call is skipped and the probe's children are not offered
        // the input.
        return takesInput || MenuItem::HandleInput(input);
    }

    // Empty hooks are skipped, so a test can switch one off by assigning nullptr.
    std::function<void()> onUpdate;
    std::function<void()> onInput;
    bool takesInput = false;

private:
    std::vector<std::string>& log_;
};

std::shared_ptr<ProbeItem> Probe(const std::string& name, std::vector<std::string>& log)
{
    return std::make_shared<ProbeItem>(name, log);
}

// A probe whose children are probes owned by it alone.
std::shared_ptr<ProbeItem> Flat(const std::string& name, const std::vector<std::string>& children,
                                std::vector<std::string>& log)
{
    auto root = Probe(name, log);
    // The temporary pointer dies here, which leaves the parent as sole owner. Removing such a
    // child therefore destroys it, and its "~" entry shows when.
    for (const std::string& child : children)
        root->AddChild(Probe(child, log));
    return root;
}

// Returns a pointer without ownership. The cast is unchecked, so the child at this index must be a
// ProbeItem; an index past the end throws.
ProbeItem* Child(const MenuItem& item, size_t index)
{
    return static_cast<ProbeItem*>(item.children.at(index).get());
}

} // namespace surface_layout_test

using namespace surface_layout_test;

// The anchor decides how much of the growth is added to the position: none, half or all of it on
// each axis. Each stretched side then adds half the growth to the size, and west and north also
// move the item back by that half. Centre stretched all ways: x is 250 + 20 - 20 = 250 and the
// width is 20 + 20 + 20 = 60.
TEST(SurfaceLayoutTest, ChildrenFollowTheParentsGrowthByAnchorAndStretch)
{
    // The parent's design size is 200 x 100; it is shown 40 wider and 20 taller.
    struct Case
    {
        const char* what;
        int32_t anchor;
        int32_t stretch;
        fpRect expected;
    };
    const fpRect child(150.0f, 70.0f, 20.0f, 10.0f);
    // Anchor 0 is the centre, and 1 to 8 run clockwise from north to north-west. Values outside
    // that range behave like 8.
    const Case cases[] = {
        {"se moves by the whole growth", 4, kStretchNone, {100 + 150 + 40, 50 + 70 + 20, 20, 10}},
        {"centre moves by half", 0, kStretchNone, {100 + 150 + 20, 50 + 70 + 10, 20, 10}},
        {"centre stretched all ways grows by it", 0, kStretchAll, {100 + 150, 50 + 70, 20 + 40, 10 + 20}},
        {"nw stays", 8, kStretchNone, {100 + 150, 50 + 70, 20, 10}},
        {"n", 1, kStretchNone, {100 + 150 + 20, 50 + 70, 20, 10}},
        {"ne", 2, kStretchNone, {100 + 150 + 40, 50 + 70, 20, 10}},
        {"e", 3, kStretchNone, {100 + 150 + 40, 50 + 70 + 10, 20, 10}},
        {"s", 5, kStretchNone, {100 + 150 + 20, 50 + 70 + 20, 20, 10}},
        {"sw", 6, kStretchNone, {100 + 150, 50 + 70 + 20, 20, 10}},
        {"w", 7, kStretchNone, {100 + 150, 50 + 70 + 10, 20, 10}},
        {"an anchor past w acts as nw", 9, kStretchNone, {100 + 150, 50 + 70, 20, 10}},
        {"a negative anchor acts as nw", -1, kStretchNone, {100 + 150, 50 + 70, 20, 10}},
        {"nw stretched west moves left and grows by half", 8, kStretchWest, {100 + 150 - 20, 50 + 70, 20 + 20, 10}},
        {"nw stretched east grows by half", 8, kStretchEast, {100 + 150, 50 + 70, 20 + 20, 10}},
        {"nw stretched north moves up and grows by half", 8, kStretchNorth, {100 + 150, 50 + 70 - 10, 20, 10 + 10}},
        {"nw stretched south grows by half", 8, kStretchSouth, {100 + 150, 50 + 70, 20, 10 + 10}},
        {"se stretched east and west keeps its right margin",
         4,
         kStretchEast | kStretchWest,
         {100 + 150 + 40 - 20, 50 + 70 + 20, 20 + 40, 10}},
    };
    for (const Case& c : cases) {
        auto parent = Item(fpRect(100, 50, 200, 100));
        auto item = Item(child);
        item->anchor = c.anchor;
        item->stretch = c.stretch;
        parent->AddChild(item);
        // While the parent still has its design size, anchor and stretch have no effect: every
        // case starts at (100 + 150, 50 + 70).
        ExpectRect(item->screenRect, fpRect(250, 120, 20, 10), std::string(c.what) + " before the growth");
        parent->SetRect(fpRect(100, 50, 240, 120));
        ExpectRect(item->screenRect, c.expected, c.what);
        // SetRect leaves the design rectangle alone, since the growth is measured against it. If
        // it followed, the growth would be lost.
        EXPECT_EQ(parent->designRect, fpRect(100, 50, 200, 100)) << c.what;
    }
}

TEST(SurfaceLayoutTest, ARootShowsItsLayoutRectangleAndOffsetsAccumulateDownTheTree)
{
    auto root = Item(fpRect(10, 20, 300, 200));
    EXPECT_EQ(root->screenRect, root->layoutRect);
    auto middle = Item(fpRect(5, 5, 100, 100));
    auto leaf = Item(fpRect(1, 2, 3, 4));
    // Anchored north-west, so that only the offsets, and no growth, can move the items.
    middle->anchor = leaf->anchor = 8;
    root->AddChild(middle);
    middle->AddChild(leaf);
    root->contentOffset = fpVector2(-30, 7);
    middle->contentOffset = fpVector2(2, 3);
    // The offsets above are plain field assignments; this call carries them down the tree.
    root->LayoutSubtree();
    // The root's own offset moves its children, not the root.
    EXPECT_EQ(root->screenRect, fpRect(10, 20, 300, 200));
    EXPECT_EQ(middle->screenRect, fpRect(10 + 5 - 30, 20 + 5 + 7, 100, 100));
    // The leaf gets both offsets: x is 10 + 5 - 30 = -15 for the middle item, then -15 + 1 + 2 =
    // -12.
    EXPECT_EQ(leaf->screenRect, fpRect(-15 + 1 + 2, 32 + 2 + 3, 3, 4));
    EXPECT_EQ(leaf->accumulatedOffset.x, -28.0f);
    EXPECT_EQ(leaf->accumulatedOffset.y, 10.0f);
}

TEST(SurfaceLayoutTest, SetRectLandsExactlyAndIgnoresChangesBelowTheTolerance)
{
    // Awkward parents and targets whose round trip through the anchor origin loses bits.
    const float values[] = {0.1f, 1.0f / 3.0f, 1234.567f, -77.7f, 16777.215f, 0.3f};
    for (float a : values) {
        for (float b : values) {
            auto parent = Item(fpRect(a, b, 200, 100));
            auto item = Item(fpRect(10, 10, 20, 20));
            item->anchor = 0;
            item->stretch = kStretchAll;
            parent->AddChild(item);
            // The parent's growth is b wide and a high, so anchor and stretch both take part in
            // the conversion; for -77.7 the parent shrinks.
            parent->SetRect(fpRect(a, b, 200.0f + b, 100.0f + a));
            const fpRect target(b * 3.0f, a / 7.0f, 20.1f + a, 0.7f);
            item->SetRect(target);
            // Exact equality on purpose: a rectangle recomputed from the parent could differ from
            // the target in its last bits.
            EXPECT_EQ(item->screenRect, target) << a << " " << b;
        }
    }
    auto item = Item(fpRect(0, 0, 10, 10));
    auto child = Item(fpRect(1, 1, 2, 2));
    child->anchor = 8;
    item->AddChild(child);
    item->SetRect(fpRect(50, 60, 10, 10));
    EXPECT_EQ(child->screenRect, fpRect(51, 61, 2, 2));
    // Below 1e-5 nothing moves; 1e-4 does.
    item->SetRect(fpRect(50.000005f, 60, 10, 10));
    // Floats near 50 are about 3.8e-6 apart, so 50.000005f is stored one such step above 50, which
    // is still below the tolerance.
    EXPECT_EQ(item->screenRect, fpRect(50, 60, 10, 10));
    item->SetRect(fpRect(50.0001f, 60, 10, 10));
    EXPECT_EQ(item->screenRect.x, 50.0001f);
    EXPECT_FLOAT_EQ(child->screenRect.x, 51.0001f);
}

// Each component decides on its own: within the tolerance either way nothing is placed, beyond
// it or not a number the item takes the rectangle.
TEST(SurfaceLayoutTest, EveryComponentIsHeldToTheTolerance)
{
    // The offsets lie at half and at twice the tolerance, so rounding them into a float near 50 or
    // 10 does not carry them across it. Comparisons with NaN are false, so a test for "difference
    // greater than the tolerance" would wrongly treat it as unchanged.
    const struct
    {
        float offset;
        bool placed;
    } cases[] = {{5e-6f, false}, {-5e-6f, false}, {2e-5f, true}, {-2e-5f, true}, {std::nanf(""), true}};
    const fpRect start(50, 60, 10, 10);
    for (int component = 0; component < 4; ++component) {
        for (const auto& c : cases) {
            auto item = Item(start);
            fpRect target = start;
            // Lets the loop shift one component at a time while the other three stay equal to the
            // start.
            float* const components[] = {&target.x, &target.y, &target.width, &target.height};
            *components[component] += c.offset;
            item->SetRect(target);
            const fpRect want = c.placed ? target : start;
            // Compares bytes because NaN is not equal to itself, so == would reject a rectangle
            // that was taken over correctly.
            EXPECT_EQ(std::memcmp(&item->screenRect, &want, sizeof(fpRect)), 0) << component << " " << c.offset;
            EXPECT_EQ(NearlyEqualRects(target, start), !c.placed) << component << " " << c.offset;
        }
    }
}

TEST(SurfaceLayoutTest, UnanchoredSettersReplaceTheAuthoredRectangle)
{
    auto parent = Item(fpRect(0, 0, 100, 100));
    auto item = Item(fpRect(10, 10, 20, 20));
    item->anchor = 4;
    parent->AddChild(item);
    // Widens the parent by 40 and leaves its height, so the south-east anchor adds 40 to x and
    // nothing to y from here on.
    parent->SetRect(fpRect(0, 0, 140, 100));
    item->SetRectUnanchored(fpRect(5, 6, 7, 8));
    EXPECT_EQ(item->designRect, fpRect(5, 6, 7, 8));
    EXPECT_EQ(item->layoutRect, fpRect(5, 6, 7, 8));
    // The new rectangle is relative to the parent's design size, and the growth still comes on
    // top: 5 + 40 = 45.
    EXPECT_EQ(item->screenRect, fpRect(45, 6, 7, 8));
    item->SetPositionUnanchored(fpVector2(1, 2));
    // Only the position is replaced: x becomes 1 + 40 = 41, and the size stays 7 x 8.
    EXPECT_EQ(item->screenRect, fpRect(41, 2, 7, 8));
}

TEST(SurfaceLayoutTest, TreeLinksFollowAddRemoveAndDestruction)
{
    auto parent = Item(fpRect(100, 100, 50, 50));
    auto a = Item(fpRect(1, 1, 1, 1), "a");
    auto b = Item(fpRect(2, 2, 1, 1), "b");
    a->anchor = b->anchor = 8;
    parent->AddChild(a);
    parent->AddChild(b);
    EXPECT_EQ(a->parent, parent.get());
    EXPECT_EQ(a->screenRect, fpRect(101, 101, 1, 1));

    // The local shared_ptr keeps the item alive after its parent lets go, so its fields can still
    // be read.
    a->RemoveFromParent();
    EXPECT_EQ(a->parent, nullptr);
    ASSERT_EQ(parent->children.size(), 1u);
    EXPECT_EQ(parent->children[0], b);
    EXPECT_EQ(a->screenRect, fpRect(1, 1, 1, 1)); // laid out as a root again
    a->RemoveFromParent();                        // no parent: nothing to do

    // No shared_ptr owns an object on the stack, so asking it for one throws bad_weak_ptr. The
    // parent link is set by hand because without a parent the call returns early.
    MenuItem onStack(fpRect(0, 0, 1, 1));
    onStack.parent = parent.get();
    EXPECT_THROW(onStack.RemoveFromParent(), std::bad_weak_ptr);
    // The item was never in the parent's list, and the link would dangle once the parent is
    // destroyed further down.
    onStack.parent = nullptr;

    parent->AddChild(a);
    parent->RemoveAllChildren();
    EXPECT_TRUE(parent->children.empty());
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(b->parent, nullptr);
    EXPECT_EQ(b->screenRect, fpRect(2, 2, 1, 1));

    // A destroyed parent leaves no dangling pointer in children that live on.
    parent->AddChild(a);
    parent->AddChild(b);
    parent.reset();
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(b->parent, nullptr);
}

// Names are compared whole: "ok" does not match "ok2", and "o" matches nothing. The raw and the
// shared lookup must agree on the result.
TEST(SurfaceLayoutTest, FindChildLooksAtDirectChildrenAndTheLastOfANameWins)
{
    auto parent = Item(fpRect());
    auto first = Item(fpRect(), "ok");
    auto second = Item(fpRect(), "ok");
    auto longer = Item(fpRect(), "ok2");
    auto grandchild = Item(fpRect(), "deep");
    parent->AddChild(first);
    parent->AddChild(second);
    parent->AddChild(longer);
    longer->AddChild(grandchild);
    EXPECT_EQ(parent->FindChild("ok"), second.get());
    EXPECT_EQ(parent->FindChildShared("ok"), second);
    EXPECT_EQ(parent->FindChild("ok2"), longer.get());
    EXPECT_EQ(parent->FindChild("o"), nullptr);
    EXPECT_EQ(parent->FindChild("deep"), nullptr);
    EXPECT_EQ(parent->FindChildShared("deep"), nullptr);
}

TEST(SurfaceLayoutTest, FocusNeedsAVisibleEnabledSelectableItemWithoutTheNeverFlag)
{
    struct Case
    {
        const char* what;
        bool hidden, disabled, unselectable, culled;
        int32_t flags;
        bool canFocus;
    };
    const Case cases[] = {
        {"plain", false, false, false, false, 0, true},
        {"hidden", true, false, false, false, 0, false},
        {"disabled", false, true, false, false, 0, false},
        {"unselectable", false, false, true, false, 0, false},
        {"culled still can", false, false, false, true, 0, true},
        {"never-focus flag", false, false, false, false, kMenuItemNeverFocus, false},
        {"no-children flag alone", false, false, false, false, kMenuItemNoChildren, true},
    };
    for (const Case& c : cases) {
        MenuItem item(fpRect(0, 0, 1, 1));
        item.hidden = c.hidden;
        item.disabled = c.disabled;
        item.unselectable = c.unselectable;
        // Culling affects drawing, not whether an item can take the focus.
        item.culled = c.culled;
        item.constructionFlags = c.flags;
        EXPECT_EQ(item.CanFocus(), c.canFocus) << c.what;
        // Being able to take the focus does not mean having it, and asking does not grant it.
        EXPECT_FALSE(item.IsFocused()) << c.what;
    }
}

// An item is called before its children, and later children before earlier ones. A hidden child is
// not called at all, so its grandchild is not reached either.
TEST(SurfaceLayoutTest, InputGoesFromTheLastVisibleChildToTheFirstUntilOneTakesIt)
{
    std::vector<std::string> log;
    auto root = Flat("root", {"a", "b", "hidden", "c"}, log);
    ProbeItem* b = Child(*root, 1);
    Child(*root, 2)->AddChild(Probe("grandchild", log));
    Child(*root, 2)->hidden = true;
    UserInput input;
    EXPECT_FALSE(root->HandleInput(input));
    EXPECT_EQ(log, (std::vector<std::string>{"input root", "input c", "input b", "input a"}));

    log.clear();
    b->takesInput = true;
    EXPECT_TRUE(root->HandleInput(input));
    EXPECT_EQ(log, (std::vector<std::string>{"input root", "input c", "input b"}));

    log.clear();
    // The root is called directly by the test and so still logs, but being hidden it does not go
    // on to its children.
    root->hidden = true;
    EXPECT_FALSE(root->HandleInput(input));
    EXPECT_EQ(log, (std::vector<std::string>{"input root"}));
}

// The plain container and display types take no input of their own, so a subtree made only of
// them is passed by; a change of the tree anywhere below shows in the next pass.
TEST(SurfaceLayoutTest, InputReachesEveryTakerBelowPlainItemsAsTheTreeChanges)
{
    std::vector<std::string> log;
    const auto plain = [](const std::string& name) {
        auto item = std::make_shared<Panel>(fpRect(0, 0, 1, 1));
        item->name = name;
        return item;
    };
    // root (probe) -> outer -> inner -> {leaf, deep probe}; root -> other (empty); all but the
    // probes plain
    auto root = Probe("root", log);
    auto outer = plain("outer");
    auto inner = plain("inner");
    auto other = plain("other");
    root->AddChild(outer);
    root->AddChild(other);
    outer->AddChild(inner);
    inner->AddChild(plain("leaf"));
    auto deep = Probe("deep", log);
    inner->AddChild(deep);

    UserInput input;
    // Clears the log right before the pass, which also drops destructor entries that a step's
    // change has written, such as "~late" in the last step.
    const auto pass = [&] {
        log.clear();
        root->HandleInput(input);
        return log;
    };
    using Log = std::vector<std::string>;
    struct Step
    {
        const char* what;
        std::function<void()> change;
        Log expected;
    };
    // The steps build on each other and must run in this order; each starts from the tree the
    // previous one left.
    const std::vector<Step> steps = {
        {"a taker two plain levels down", [] {}, {"input root", "input deep"}},
        {"its plain ancestor hidden", [&] { inner->hidden = true; }, {"input root"}},
        {"shown again", [&] { inner->hidden = false; }, {"input root", "input deep"}},
        {"a taker added under the empty plain item after a pass",
         [&] { other->AddChild(Probe("late", log)); },
         {"input root", "input late", "input deep"}},
        {"the deep taker moved under the other plain item",
         [&] {
             // The local pointer still owns the probe, so it survives between the two calls. It is
             // appended after "late" and is therefore asked before it.
             deep->RemoveFromParent();
             other->AddChild(deep);
         },
         {"input root", "input deep", "input late"}},
        {"every taker below removed", [&] { other->RemoveAllChildren(); }, {"input root"}},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(pass(), step.expected) << step.what;
    }
    // The root is a probe and counts as a taker even with none below it, while the two panels hold
    // no takers any more.
    EXPECT_TRUE(root->SubtreeTakesInput());
    EXPECT_FALSE(outer->SubtreeTakesInput());
    EXPECT_FALSE(other->SubtreeTakesInput());
}

// A taker that changes the tree inside the input pass: the rest of the pass still offers the
// input to every child of the list it walks, and the next pass sees the new tree.
TEST(SurfaceLayoutTest, AnInputHandlerThatChangesTheTreeLeavesTheRestOfThePassWhole)
{
    std::vector<std::string> log;
    auto root = Flat("root", {"a", "b"}, log);
    auto panel = std::make_shared<Panel>(fpRect(0, 0, 1, 1));
    root->AddChild(panel);
    ProbeItem* b = Child(*root, 1);
    // The panel is the last child, so the pass is already beyond it when b runs. The added probe
    // is thus first asked in the next pass.
    b->onInput = [&log, panel] { panel->AddChild(Probe("added", log)); };
    UserInput input;
    root->HandleInput(input);
    EXPECT_EQ(log, (std::vector<std::string>{"input root", "input b", "input a"}));
    // Without this the second pass would add another probe.
    b->onInput = nullptr;
    log.clear();
    root->HandleInput(input);
    EXPECT_EQ(log, (std::vector<std::string>{"input root", "input added", "input b", "input a"}));
}

// Hidden and culled differ here: the hidden child and its subtree get no update, while the culled
// one is still updated.
TEST(SurfaceLayoutTest, UpdateRunsFromTheLastChildAndSkipsHiddenSubtreesButNotCulledOnes)
{
    std::vector<std::string> log;
    auto root = Flat("root", {"a", "hidden", "culled", "b"}, log);
    Child(*root, 1)->AddChild(Probe("below hidden", log));
    Child(*root, 1)->hidden = true;
    Child(*root, 2)->culled = true;
    root->Update(FrameParams{0.1f});
    EXPECT_EQ(log, (std::vector<std::string>{"update root", "update b", "update culled", "update a"}));
}

// Callbacks inside a pass may tear the tree down around the item that runs them.
TEST(SurfaceLayoutTest, PassesSurviveCallbacksThatRemoveTheItemItsParentOrTheWholeTree)
{
    std::vector<std::string> log;
    const FrameParams params{0.1f};

    // The item removes itself: its siblings still run, and it goes once the pass is over.
    {
        auto root = Flat("root", {"a", "b", "c"}, log);
        ProbeItem* b = Child(*root, 1);
        b->onUpdate = [b] { b->RemoveFromParent(); };
        // Removes entries left by trees destroyed in earlier blocks, which the comparison below
        // would otherwise see.
        log.clear();
        root->Update(params);
        // The parent was b's only owner, so "~b" after "update a" shows that the pass itself holds
        // its children until it ends.
        EXPECT_EQ(log, (std::vector<std::string>{"update root", "update c", "update b", "update a", "~b"}));
        EXPECT_EQ(root->children.size(), 2u);
    }

    // The owner drops the whole tree from a callback deep inside it, as a closing menu does.
    {
        auto root = Flat("root", {"a", "b"}, log);
        // Captures the test's own pointer by reference, so resetting it drops the last outside
        // owner while the root's Update is still running.
        Child(*root, 1)->onUpdate = [&root] { root.reset(); };
        log.clear();
        root->Update(params);
        EXPECT_EQ(root, nullptr);
        // The remaining sibling still runs, and nothing is destroyed before the walk is done.
        EXPECT_EQ(log, (std::vector<std::string>{"update root", "update b", "update a", "~root", "~a", "~b"}));
    }

    // The item removes its own parent from the tree while the parent walks its children, in an
    // update and in input.
    for (const bool input : {false, true}) {
        auto root = Flat("root", {"parent"}, log);
        ProbeItem* parent = Child(*root, 0);
        for (const char* name : {"a", "b"})
            parent->AddChild(Probe(name, log));
        // Refers to the probe's own member, so assigning to it installs the hook for whichever
        // pass this round tests.
        std::function<void()>& hook = input ? Child(*parent, 1)->onInput : Child(*parent, 1)->onUpdate;
        hook = [parent] { parent->RemoveFromParent(); };
        log.clear();
        const std::string pass = input ? "input " : "update ";
        if (input) {
            UserInput userInput;
            EXPECT_FALSE(root->HandleInput(userInput));
        } else {
            root->Update(params);
        }
        // Both children are still linked to their removed parent, so its walk goes on to a before
        // the three are destroyed.
        EXPECT_EQ(log, (std::vector<std::string>{pass + "root", pass + "parent", pass + "b", pass + "a", "~parent",
                                                 "~a", "~b"}));
        EXPECT_TRUE(root->children.empty());
    }
}

// A pass walks the children as they were when it began: a change a callback makes shows from the
// next pass on, however many unchanged passes came before.
TEST(SurfaceLayoutTest, ChildrenAddedOrRemovedInsideAPassCountFromTheNextPass)
{
    std::vector<std::string> log;
    const FrameParams params{0.1f};
    for (const bool input : {false, true}) {
        const std::string pass = input ? "input " : "update ";
        const auto run = [&](MenuItem& root) {
            if (input) {
                UserInput userInput;
                root.HandleInput(userInput);
            } else {
                root.Update(params);
            }
        };
        auto root = Flat("root", {"a", "b", "c"}, log);
        log.clear();
        // A pass with no changes comes first, so that a child list kept from it would show up as
        // stale in the passes below.
        run(*root);
        EXPECT_EQ(log, (std::vector<std::string>{pass + "root", pass + "c", pass + "b", pass + "a"}));

        // c drops a, which the pass has not reached yet, and adds d: the pass skips a and does
        // not reach d; a goes once the pass is over.
        std::function<void()>& hook = input ? Child(*root, 2)->onInput : Child(*root, 2)->onUpdate;
        // Captures a raw pointer: the hook is stored in a child of the root, so a shared one would
        // make the root keep itself alive.
        hook = [&log, r = root.get()] {
            r->children.front()->RemoveFromParent();
            r->AddChild(Probe("d", log));
            log.push_back("changed");
        };
        log.clear();
        run(*root);
        // Otherwise the next pass would remove b, which is now the first child, and add a second
        // d.
        hook = nullptr;
        // The entry "~a" comes last: a is no longer called, but the pass held on to it until the
        // end.
        EXPECT_EQ(log, (std::vector<std::string>{pass + "root", pass + "c", "changed", pass + "b", "~a"}));

        log.clear();
        run(*root);
        EXPECT_EQ(log, (std::vector<std::string>{pass + "root", pass + "d", pass + "c", pass + "b"}));
        log.clear();
        // The children go in list order, and a is missing because it was destroyed after the
        // earlier pass.
        root.reset();
        EXPECT_EQ(log, (std::vector<std::string>{"~root", "~b", "~c", "~d"}));
    }
}

} // namespace qrn
