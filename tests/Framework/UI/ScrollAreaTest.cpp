#include "Framework/Code/Common/UI/ScrollArea.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/ScissorClip.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"

namespace qrn {
namespace scroll_area_test {

// Counts the presses it receives.
class Row : public MenuItem
{
public:
    Row(int index, const fpRect& rect) : MenuItem(rect) { name = "row" + std::to_string(index); }
    bool HandleInput(UserInput& input) override
    {
        if (input.pointerPressed || input.pointerDown || input.tapped) {
            ++presses;
            return true;
        }
        return false;
    }
    int presses = 0;
};

constexpr float kRowHeight = 40.0f;
constexpr float kRowPitch = 50.0f;

// A 200 x 300 area at (100, 100) with rows of 180 x 40 every 50 units from its top.
class ScrollAreaTest : public ::testing::Test
{
protected:
    void AddRows(int count, float firstY = 0.0f)
    {
        for (int i = 0; i < count; ++i) {
            auto row =
                std::make_shared<Row>(i, fpRect(0.0f, firstY + kRowPitch * static_cast<float>(i), 180.0f, kRowHeight));
            area->AddChild(row);
            rows.push_back(row);
        }
    }
    void Step(float seconds = 1.0f / 60.0f)
    {
        FrameParams params;
        params.step = seconds;
        area->Update(params);
    }
    // Steps until the spring has settled; false when it never does.
    bool Settle()
    {
        for (int i = 0; i < 600; ++i) {
            Step();
            if (area->shownOffset.y == area->wantedOffset.y && area->scrollVelocity.y == 0.0f)
                return true;
        }
        return false;
    }
    static UserInput Action(const char* name)
    {
        UserInput input;
        input.GetAction(name).Press();
        return input;
    }
    std::string Focused() const
    {
        const std::shared_ptr<MenuItem> focused = area->navigator->GetFocused();
        return focused ? focused->name : std::string("-");
    }

    std::shared_ptr<ScrollArea> area =
        ScrollArea::ScrollArea_Rect(fpRect(100.0f, 100.0f, 200.0f, 300.0f), nullptr, nullptr);
    std::vector<std::shared_ptr<Row>> rows;
};

TEST_F(ScrollAreaTest, RangeSpansTheContentBeyondTheArea)
{
    struct Case
    {
        const char* name;
        int rows;
        float firstY;
        float minY, maxY;
    };
    const Case cases[] = {
        {"no children", 0, 0.0f, 0.0f, 0.0f},
        {"shorter than the area", 3, 0.0f, 0.0f, 0.0f},
        // 20 rows end at 990.
        {"twenty rows", 20, 0.0f, 0.0f, 690.0f},
        {"content starting above the area", 20, -100.0f, -100.0f, 590.0f},
        // A positive start is lowered to 0, the extent still counts from the content's own top.
        {"content starting below the top", 20, 20.0f, 0.0f, 690.0f},
    };
    for (const Case& c : cases) {
        area->RemoveAllChildren();
        rows.clear();
        AddRows(c.rows, c.firstY);
        const ScrollRange range = area->GetScrollRange();
        EXPECT_EQ(range.minimum.y, c.minY) << c.name;
        EXPECT_EQ(range.maximum.y, c.maxY) << c.name;
        EXPECT_EQ(range.minimum.x, 0.0f) << c.name;
        EXPECT_EQ(range.maximum.x, 0.0f) << c.name;
    }
}

TEST_F(ScrollAreaTest, WantedOffsetIsClampedIntoTheRange)
{
    struct Case
    {
        int rows;
        float wanted, clamped;
    };
    const Case cases[] = {
        {20, -50.0f, 0.0f}, {20, 400.0f, 400.0f}, {20, 5000.0f, 690.0f}, {3, 120.0f, 0.0f}, {0, 10.0f, 0.0f},
    };
    for (const Case& c : cases) {
        area->RemoveAllChildren();
        rows.clear();
        AddRows(c.rows);
        area->manualScroll = true;
        area->wantedOffset = fpVector2(25.0f, c.wanted);
        area->ScrollToFocused();
        EXPECT_EQ(area->wantedOffset.y, c.clamped) << c.rows << " rows, wanted " << c.wanted;
        EXPECT_EQ(area->wantedOffset.x, 0.0f) << "horizontal content fits";
    }
}

TEST_F(ScrollAreaTest, SpringSnapsOnlyWhenCloseAndSlow)
{
    AddRows(20);
    struct Case
    {
        float distance, velocity;
        bool snaps;
    };
    const Case cases[] = {
        {0.9f, 2.9f, true},  {1.0f, 3.0f, true},  {-1.0f, -3.0f, true},
        {1.1f, 0.0f, false}, {0.5f, 3.1f, false}, {0.0f, -3.5f, false},
    };
    for (const Case& c : cases) {
        area->manualScroll = true;
        area->wantedOffset = fpVector2(0.0f, 200.0f);
        area->shownOffset = fpVector2(0.0f, 200.0f - c.distance);
        area->scrollVelocity = fpVector2(0.0f, c.velocity);
        // A zero step neither pulls nor damps, so only the snap test decides.
        Step(0.0f);
        if (c.snaps) {
            EXPECT_EQ(area->shownOffset.y, 200.0f) << c.distance << " / " << c.velocity;
            EXPECT_EQ(area->scrollVelocity.y, 0.0f) << c.distance << " / " << c.velocity;
        } else {
            EXPECT_EQ(area->shownOffset.y, 200.0f - c.distance) << c.distance << " / " << c.velocity;
            EXPECT_EQ(area->scrollVelocity.y, c.velocity) << c.distance << " / " << c.velocity;
        }
    }
}

TEST_F(ScrollAreaTest, WheelNotchGlidesToItsOffsetAndStopsFollowingTheFocus)
{
    AddRows(20);
    Step();
    EXPECT_EQ(Focused(), "row0");
    UserInput input;
    input.pointerX = 150.0f;
    input.pointerY = 200.0f;
    input.wheel = -1.0f;
    area->HandleInput(input);
    EXPECT_EQ(area->wantedOffset.y, 100.0f);
    EXPECT_EQ(area->scrollVelocity.y, 150.0f);
    EXPECT_TRUE(area->manualScroll);

    Step();
    EXPECT_GT(area->shownOffset.y, 0.0f);
    EXPECT_LT(area->shownOffset.y, 100.0f);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(area->shownOffset.y, 100.0f);
    // Row 0 (0..40) and row 1 (50..90) went above the area, which still holds the focus on row 0.
    EXPECT_EQ(area->contentOffset.y, -100.0f);
    EXPECT_EQ(rows[0]->screenRect.y, 0.0f);
    EXPECT_TRUE(rows[0]->culled);
    EXPECT_TRUE(rows[1]->culled);
    EXPECT_FALSE(rows[2]->culled);
    EXPECT_EQ(Focused(), "row0");

    // The wheel outside the area, or over a locked area, does nothing.
    UserInput outside = input;
    outside.pointerX = 300.0f; // the right edge is outside
    area->HandleInput(outside);
    EXPECT_EQ(area->wantedOffset.y, 100.0f);
    area->inputLocked = true;
    area->HandleInput(input);
    EXPECT_EQ(area->wantedOffset.y, 100.0f);
    area->inputLocked = false;

    // A direction the navigator handles follows the focus again: row 1 scrolls back in at the top.
    UserInput down = Action("menu_down");
    area->HandleInput(down);
    EXPECT_FALSE(area->manualScroll);
    Step();
    EXPECT_EQ(Focused(), "row1");
    EXPECT_EQ(area->wantedOffset.y, 50.0f);
}

TEST_F(ScrollAreaTest, FocusMovedPastTheBottomScrollsJustEnoughAndBack)
{
    AddRows(20);
    Step();
    // Rows 0..5 fit (row 5 ends at 290 of 300).
    for (int i = 0; i < 10; ++i) {
        UserInput down = Action("menu_down");
        ASSERT_TRUE(area->HandleInput(down));
        Step();
    }
    EXPECT_EQ(Focused(), "row10");
    // Row 10 spans 500..540: its bottom meets the area's bottom.
    EXPECT_EQ(area->wantedOffset.y, 240.0f);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(rows[10]->screenRect.y + kRowHeight, area->screenRect.y + area->screenRect.height);
    EXPECT_FALSE(rows[10]->culled);
    EXPECT_TRUE(rows[3]->culled);

    // Up to a row above the top: its top meets the area's top.
    for (int i = 0; i < 6; ++i) {
        UserInput up = Action("menu_up");
        area->HandleInput(up);
        Step();
    }
    EXPECT_EQ(Focused(), "row4");
    EXPECT_EQ(area->wantedOffset.y, 200.0f);

    // JumpToFocused shows the focus at once.
    area->navigator->SetFocus(rows[15]);
    area->JumpToFocused();
    EXPECT_EQ(area->shownOffset.y, 15 * kRowPitch + kRowHeight - 300.0f);
    EXPECT_EQ(area->scrollVelocity.y, 0.0f);
}

TEST_F(ScrollAreaTest, AChildLargerThanTheAreaShowsItsBottom)
{
    auto tall = std::make_shared<Row>(0, fpRect(0.0f, 0.0f, 180.0f, 500.0f));
    area->AddChild(tall);
    area->navigator->SetFocus(tall);
    // Its top is above the area and its bottom below.
    area->contentOffset = fpVector2(0.0f, -150.0f);
    area->LayoutSubtree();
    area->ScrollToFocused();
    EXPECT_EQ(area->wantedOffset.y, 500.0f - 300.0f);
}

TEST_F(ScrollAreaTest, DragArmsOnTheFirstEventThenScrollsAndSwallowsPresses)
{
    AddRows(20);
    Step();
    UserInput drag;
    drag.dragging = true;
    drag.dragStartX = 150.0f;
    drag.dragStartY = 300.0f;
    drag.pointerX = 150.0f;
    drag.pointerY = 280.0f;
    drag.pointerDeltaY = -20.0f;
    drag.pointerDown = true;
    drag.pointerActive = true;

    UserInput first = drag;
    area->HandleInput(first);
    EXPECT_TRUE(area->dragActive);
    EXPECT_EQ(area->wantedOffset.y, 0.0f);

    UserInput second = drag;
    area->HandleInput(second);
    EXPECT_EQ(area->wantedOffset.y, 20.0f);
    EXPECT_EQ(area->scrollVelocity.y, 40.0f);
    EXPECT_TRUE(area->manualScroll);
    EXPECT_FALSE(second.pointerDown);
    EXPECT_FALSE(second.pointerActive);
    int presses = 0;
    for (const auto& row : rows)
        presses += row->presses;
    // Only the arming event reached a row.
    EXPECT_EQ(presses, 1);

    // The drag ends with the gesture; a drag begun outside never arms.
    UserInput idle;
    area->HandleInput(idle);
    EXPECT_FALSE(area->dragActive);
    UserInput elsewhere = drag;
    elsewhere.dragStartY = 50.0f;
    area->HandleInput(elsewhere);
    EXPECT_FALSE(area->dragActive);
}

// Culling keeps exactly the children whose screen rectangle overlaps the area's, edges strict,
// whatever order the list holds them in and however the scroll moved before.
TEST_F(ScrollAreaTest, CullingKeepsExactlyTheRowsOverlappingTheArea)
{
    struct Step
    {
        fpVector2 offset;
        std::vector<int> drawn; // list indices of the children left unculled
    };
    struct Case
    {
        const char* name;
        std::vector<fpRect> rects; // relative to the area's top left
        std::vector<Step> steps;
    };
    auto list = [](std::vector<int> order, float width = 180.0f) {
        std::vector<fpRect> out;
        for (const int i : order)
            out.emplace_back(0.0f, kRowPitch * static_cast<float>(i), width, kRowHeight);
        return out;
    };
    std::vector<int> twenty(20);
    for (int i = 0; i < 20; ++i)
        twenty[static_cast<size_t>(i)] = i;
    const Case cases[] = {
        // Rows at 75 + 50 i on screen: the first and the seventh are cut by the edges.
        {"edge rows partly inside", list(twenty), {{{0.0f, 25.0f}, {0, 1, 2, 3, 4, 5, 6}}}},
        // The first row ends on the top edge, the seventh starts on the bottom edge.
        {"rows touching the edges",
         list(twenty),
         {{{0.0f, 40.0f}, {1, 2, 3, 4, 5, 6}}, {{0.0f, 0.0f}, {0, 1, 2, 3, 4, 5}}}},
        {"scrolled away and back",
         list(twenty),
         {{{0.0f, 690.0f}, {14, 15, 16, 17, 18, 19}}, {{0.0f, 25.0f}, {0, 1, 2, 3, 4, 5, 6}}}},
        // Zero-height rows count only strictly inside; one on an edge is culled.
        {"zero-height rows",
         {{0, -10, 180, 10}, {0, 0, 180, 0}, {0, 0, 180, 20}, {0, 150, 180, 0}, {0, 300, 180, 0}, {0, 310, 180, 0}},
         {{{0.0f, 0.0f}, {2, 3}}, {{0.0f, 10.0f}, {2, 3, 4}}}},
        {"rows out of order", list({7, 0, 19, 3, 6, 1, 12, 2, 5, 4}), {{{0.0f, 25.0f}, {1, 3, 4, 5, 7, 8, 9}}}},
        {"reversed rows", list({9, 8, 7, 6, 5, 4, 3, 2, 1, 0}), {{{0.0f, 25.0f}, {3, 4, 5, 6, 7, 8, 9}}}},
        // Sorted by top but not by bottom: the tall second row reaches past the third.
        {"a tall row among short ones",
         {{0, 0, 180, 40}, {0, 10, 180, 1000}, {0, 500, 180, 40}, {0, 520, 180, 40}},
         {{{0.0f, 100.0f}, {1}}, {{0.0f, 250.0f}, {1, 2, 3}}}},
        // Within the rows the area shows, one lying right of it is culled.
        {"a row beside the area",
         {{0, 0, 180, 40}, {250, 50, 100, 40}, {0, 100, 180, 40}, {200, 150, 10, 40}},
         {{{0.0f, 0.0f}, {0, 2}}}},
        // Side by side: the list runs along x.
        {"a row of columns",
         {{0, 0, 90, 40}, {100, 0, 90, 40}, {200, 0, 90, 40}, {300, 0, 90, 40}, {400, 0, 90, 40}},
         {{{150.0f, 0.0f}, {1, 2, 3}}, {{0.0f, 0.0f}, {0, 1}}}},
        {"no rows", {}, {{{0.0f, 0.0f}, {}}}},
    };
    for (const Case& c : cases) {
        area->RemoveAllChildren();
        rows.clear();
        for (size_t i = 0; i < c.rects.size(); ++i) {
            auto row = std::make_shared<Row>(static_cast<int>(i), c.rects[i]);
            area->AddChild(row);
            rows.push_back(row);
        }
        for (const Step& step : c.steps) {
            area->shownOffset = step.offset;
            area->ApplyScroll();
            std::vector<int> drawn;
            for (size_t i = 0; i < rows.size(); ++i)
                if (!rows[i]->culled)
                    drawn.push_back(static_cast<int>(i));
            EXPECT_EQ(drawn, step.drawn) << c.name << " at " << step.offset.x << ", " << step.offset.y;
        }
    }
}

TEST(ScissorRectTest, WindowRectangleCountsFromTheBottomLeft)
{
    ScreenView view;
    view.windowHeight = 720;
    view.scale = 0.5f;
    view.offsetX = 10.0f;
    view.offsetY = 0.0f;
    struct Case
    {
        fpRect rect;
        iRect want;
    };
    const Case cases[] = {
        // The top of the screen gets the largest y.
        {{0.0f, 0.0f, 300.0f, 150.0f}, {10, 645, 150, 75}},
        {{0.0f, 1290.0f, 300.0f, 150.0f}, {10, 0, 150, 75}},
        {{150.0f, 300.0f, -5.0f, 300.0f}, {85, 420, 0, 150}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToScissorRect(view, c.rect), c.want) << c.rect.x << ", " << c.rect.y;
}

TEST(ScissorRectTest, NestedClipKeepsOnlyTheOverlap)
{
    struct Case
    {
        iRect a, b, want;
    };
    const Case cases[] = {
        {{0, 0, 100, 100}, {50, 50, 100, 100}, {50, 50, 50, 50}},
        {{0, 0, 100, 100}, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {{0, 0, 100, 100}, {200, 0, 10, 10}, {200, 0, 0, 10}},
        {{0, 0, 100, 100}, {0, 150, 10, 10}, {0, 150, 10, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IntersectScissor(c.a, c.b), c.want);
        EXPECT_EQ(IntersectScissor(c.b, c.a), c.want);
    }
}

} // namespace scroll_area_test
} // namespace qrn
