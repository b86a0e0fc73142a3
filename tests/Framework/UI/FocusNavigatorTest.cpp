/*
 * Checks how the keyboard focus travels among the children of a container: by direction, by
 * wrapping round, by accept input and by the upkeep in Update. The fixture's items write their
 * focus, unfocus and activate calls into one journal, so tests can check the order of calls as
 * well as the final focus. Items are placed by coordinates, with y growing downwards, and the
 * navigator chooses among them by position and flags. It remembers the focus as an index into the
 * container's children, which is why the order of adding matters and why removed or disabled
 * children need care.
 */
#include "Framework/Code/Common/UI/FocusNavigator.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Input/InputHandler.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {
namespace focus_navigator_test {

// A plain focusable item that writes its focus calls into a shared journal.
class Focusable : public MenuItem
{
public:
    // The journal is held by reference and must outlive the item.
    Focusable(std::string label, const fpRect& rect, std::vector<std::string>& journal)
        : MenuItem(rect), journal_(journal)
    {
        name = std::move(label);
    }
    // Reports what a test has set, not what the navigator did: OnFocus leaves claimsFocus alone.
    // This lets a test act out a child that took the focus by itself.
    bool IsFocused() const override { return claimsFocus; }
    void OnFocus() override { journal_.push_back("focus " + name); }
    void OnUnfocus() override { journal_.push_back("unfocus " + name); }
    void OnActivate() override { journal_.push_back("activate " + name); }

    bool claimsFocus = false;

private:
    std::vector<std::string>& journal_;
};

class FocusNavigatorTest : public ::testing::Test
{
protected:
    std::shared_ptr<Focusable> Add(const char* label, float x, float y)
    {
        auto item = std::make_shared<Focusable>(label, fpRect(x, y, 100.0f, 40.0f), journal);
        container->AddChild(item);
        return item;
    }
    struct Row
    {
        std::shared_ptr<Focusable> a, b, c;
    };
    // A, B and C left to right, of one size.
    Row AddRow() { return {Add("A", 0.0f, 0.0f), Add("B", 150.0f, 0.0f), Add("C", 300.0f, 0.0f)}; }
    std::string Focused() const
    {
        // "-" means nothing is focused, so a failed expectation prints a readable value and no
        // null pointer is followed.
        const std::shared_ptr<MenuItem> focused = navigator.GetFocused();
        return focused ? focused->name : std::string("-");
    }
    // The focus after each move from the item named first.
    std::vector<std::string> Walk(const std::shared_ptr<MenuItem>& from, std::initializer_list<fpVector2> moves)
    {
        navigator.SetFocus(from);
        std::vector<std::string> seen;
        for (const fpVector2& move : moves) {
            navigator.Move(static_cast<int32_t>(move.x), static_cast<int32_t>(move.y));
            seen.push_back(Focused());
        }
        return seen;
    }

    // The order of these three members matters: the items write to the journal, and the navigator
    // is built from the container's raw pointer.
    std::vector<std::string> journal;
    std::shared_ptr<MenuItem> container = std::make_shared<MenuItem>(fpRect(0.0f, 0.0f, 1280.0f, 720.0f));
    FocusNavigator navigator{container.get(), FocusNavigator::kMenuFlags};
};

const fpVector2 kLeft(-1.0f, 0.0f);
const fpVector2 kRight(1.0f, 0.0f);
const fpVector2 kUp(0.0f, -1.0f);
const fpVector2 kDown(0.0f, 1.0f);

TEST_F(FocusNavigatorTest, ARowMovesRightAndLeftAndWrapsAtBothEnds)
{
    const auto [a, b, c] = AddRow();
    EXPECT_EQ(Walk(a, {kRight, kRight, kRight}), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(Walk(a, {kLeft, kLeft}), (std::vector<std::string>{"C", "B"}));
    // No column: up and down find nothing and keep the focus.
    navigator.SetFocus(b);
    EXPECT_FALSE(navigator.Move(0, 1));
    EXPECT_FALSE(navigator.Move(0, -1));
    EXPECT_EQ(Focused(), "B");
}

TEST_F(FocusNavigatorTest, EachMoveUnfocusesTheOldChildBeforeFocusingTheNewOne)
{
    const auto a = Add("A", 0.0f, 0.0f);
    Add("B", 150.0f, 0.0f);
    navigator.SetFocus(a);
    // Setting the first focus has already written to the journal, so it is emptied to leave just
    // the calls of the move.
    journal.clear();
    EXPECT_TRUE(navigator.Move(1, 0));
    EXPECT_EQ(journal, (std::vector<std::string>{"unfocus A", "focus B"}));
    EXPECT_EQ(navigator.GetFocusedIndex(), 1);
}

TEST_F(FocusNavigatorTest, DownPrefersAChildInTheConeToTheWrapUnlessTheLineComesFirst)
{
    Add("T", 0.0f, 0.0f);
    const auto a = Add("A", 0.0f, 100.0f);
    Add("D", 200.0f, 200.0f);
    // D lies 200 to the right and 100 below A, so a straight line down from A misses it, but the
    // cone takes it in. T is on the line but behind, reachable by wrapping alone.
    EXPECT_EQ(navigator.FindNearest(*a, kDown, FocusNavigator::kMenuFlags)->name, "D");
    EXPECT_EQ(navigator.FindNearest(*a, kDown, FocusNavigator::kMenuFlags | FocusNavigator::kLineFirstVertical)->name,
              "T");
    // Without vertical wrap the line-first choice falls back to the cone.
    EXPECT_EQ(navigator.FindNearest(*a, kDown, FocusNavigator::kLineFirstVertical)->name, "D");
    EXPECT_EQ(Walk(a, {kDown}), (std::vector<std::string>{"D"}));
}

TEST_F(FocusNavigatorTest, WithNothingAheadTheFarthestChildBehindOnTheLineTakesTheFocus)
{
    Add("T1", 0.0f, 0.0f);
    Add("T2", 0.0f, 100.0f);
    const auto a = Add("A", 0.0f, 200.0f);
    Add("Off", 300.0f, 0.0f); // beside the column and behind: neither hit nor cone
    // From A both others lie behind on the line, T1 by 200 and T2 by 100. The farthest wins, so
    // going down from the bottom restarts at the top.
    EXPECT_EQ(Walk(a, {kDown, kDown, kDown}), (std::vector<std::string>{"T1", "T2", "A"}));
    // Without a wrap flag the way down ends at A, while up still finds the nearest child ahead.
    EXPECT_EQ(navigator.FindNearest(*a, kDown, FocusNavigator::kAutoFocus), nullptr);
    EXPECT_EQ(navigator.FindNearest(*a, kUp, FocusNavigator::kAutoFocus)->name, "T2");
}

TEST_F(FocusNavigatorTest, ARayThroughALargeChildBeatsANearerCentreBesideIt)
{
    const auto a = Add("A", 0.0f, 0.0f);
    const auto wide = std::make_shared<Focusable>("Wide", fpRect(-500.0f, 300.0f, 1200.0f, 40.0f), journal);
    container->AddChild(wide);
    Add("Near", 120.0f, 60.0f);
    // The line down from A's centre runs at x = 50. It meets Wide, which spans -500 to 700, but
    // passes Near, which starts at 120. Near's centre is about 134 away and Wide's about 304, so
    // distance alone would choose Near.
    EXPECT_EQ(navigator.FindNearest(*a, kDown, FocusNavigator::kMenuFlags)->name, "Wide");
}

TEST_F(FocusNavigatorTest, ChildrenThatCannotTakeTheFocusAreSkipped)
{
    const auto [a, b, c] = AddRow();
    const auto d = Add("D", 450.0f, 0.0f);
    b->disabled = true;
    c->hidden = true;
    d->constructionFlags = kMenuItemNeverFocus;
    const auto e = Add("E", 600.0f, 0.0f);
    e->unselectable = true;
    navigator.SetFocus(a);
    // Each of the four others is ruled out in a different way. The wrap does not come back to A as
    // a new target either, so the move reports false.
    EXPECT_FALSE(navigator.Move(1, 0));
    EXPECT_EQ(Focused(), "A");
}

TEST_F(FocusNavigatorTest, FocusFirstWithNothingFocusableChangesNothing)
{
    const auto a = Add("A", 0.0f, 0.0f);
    const auto b = Add("B", 150.0f, 0.0f);
    ASSERT_TRUE(navigator.SetFocus(b));
    a->disabled = true;
    b->disabled = true;
    journal.clear();
    EXPECT_FALSE(navigator.FocusFirst());
    // The index still points at B, yet GetFocused returns null because B is disabled. The index
    // alone does not tell whether a child really has the focus.
    EXPECT_EQ(navigator.GetFocusedIndex(), 1);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(navigator.GetFocused(), nullptr);
}

TEST_F(FocusNavigatorTest, FocusingAnItemThatIsNoChildLeavesNothingFocused)
{
    const auto a = Add("A", 0.0f, 0.0f);
    navigator.SetFocus(a);
    const auto stranger = std::make_shared<Focusable>("S", fpRect(0.0f, 0.0f, 10.0f, 10.0f), journal);
    journal.clear();
    // The old focus is given up even though the new one is refused.
    EXPECT_FALSE(navigator.SetFocus(stranger));
    EXPECT_EQ(navigator.GetFocusedIndex(), -1);
    EXPECT_EQ(journal, (std::vector<std::string>{"unfocus A"}));
}

TEST_F(FocusNavigatorTest, AcceptActivatesTheFocusedChildElseADirectionStillMoves)
{
    AddRow();
    UserInput input;
    input.GetAction("menu_accept").bits = ActionState::Down | ActionState::Pressed;
    input.GetAction("menu_right").bits = ActionState::Repeat;

    // Nothing focused: the accept falls through and the move focuses the first child.
    EXPECT_TRUE(navigator.HandleInput(input));
    EXPECT_EQ(journal, (std::vector<std::string>{"focus A"}));

    journal.clear();
    EXPECT_TRUE(navigator.HandleInput(input));
    // The accept ends the handling: the repeat on "menu_right" is still set, but no focus call
    // follows the activation.
    EXPECT_EQ(journal, (std::vector<std::string>{"activate A"}));

    // Held without a new press: no accept; the repeat moves.
    input.GetAction("menu_accept").bits = ActionState::Down;
    journal.clear();
    EXPECT_TRUE(navigator.HandleInput(input));
    EXPECT_EQ(Focused(), "B");
    // The directions are checked up, down, left, right: up wins over right.
    input.GetAction("menu_up").bits = ActionState::Repeat;
    // Up finds nothing in a row, and right is not tried in its place, so the call reports false
    // and B keeps the focus.
    EXPECT_FALSE(navigator.HandleInput(input));
    EXPECT_EQ(Focused(), "B");

    UserInput quiet;
    EXPECT_FALSE(navigator.HandleInput(quiet));
}

TEST_F(FocusNavigatorTest, TwoKeyPressesInsideOneFrameMoveTheFocusTwice)
{
    const auto [a, b, c] = AddRow();
    InputHandler handler;
    auto context = std::make_shared<InputContext>("menu", "menu.cfg");
    context->AddBinding("menu_right", "Key.Right");
    handler.AddContext(context);
    handler.PushContext("menu");
    // The connection is held until the end of the test. It is declared after the handler and so is
    // destroyed before it.
    const EventConnection connection =
        handler.GetInputEvent().Connect([this](UserInput& input) { navigator.HandleInput(input); });
    navigator.SetFocus(a);

    // Both taps arrive before the frame's first step; the frame runs one step, the next another.
    const KeyCode right = FindKeyCode("Key.Right");
    for (int tap = 0; tap < 2; ++tap) {
        handler.OnInputDown(right);
        handler.OnInputUp(right);
    }
    handler.Update(1.0f / 60.0f);
    EXPECT_EQ(Focused(), "B");
    handler.Update(1.0f / 60.0f);
    EXPECT_EQ(Focused(), "C") << "the second tap was lost";
    handler.Update(1.0f / 60.0f);
    // A third move would wrap from C to A, so a surplus step could not go unnoticed.
    EXPECT_EQ(Focused(), "C") << "two taps are two moves, no more";
}

TEST_F(FocusNavigatorTest, UpdateAdoptsChildrenThatTookTheFocusAndTheLastOneWins)
{
    const auto [a, b, c] = AddRow();
    navigator.SetFocus(a);
    b->claimsFocus = true;
    c->claimsFocus = true;
    journal.clear();
    navigator.Update();
    EXPECT_EQ(Focused(), "C");
    // The children are adopted one after another in child order, each with a full unfocus and
    // focus, so B holds the focus briefly before C takes it.
    EXPECT_EQ(journal, (std::vector<std::string>{"unfocus A", "focus B", "unfocus B", "focus C"}));
}

TEST_F(FocusNavigatorTest, UpdatePassesAStaleFocusToTheRightElseToTheFirst)
{
    const auto [a, b, c] = AddRow();
    navigator.SetFocus(b);
    b->hidden = true;
    journal.clear();
    navigator.Update();
    EXPECT_EQ(Focused(), "C");
    EXPECT_EQ(journal, (std::vector<std::string>{"unfocus B", "focus C"}));

    // The rightmost one goes: the wrap to the right lands on the farthest behind, A.
    c->disabled = true;
    journal.clear();
    navigator.Update();
    EXPECT_EQ(Focused(), "A");
    EXPECT_EQ(journal, (std::vector<std::string>{"unfocus C", "focus A"}));
}

TEST_F(FocusNavigatorTest, UpdateFocusesTheFirstFocusableChildOnlyWithAutoFocus)
{
    // Shares the container with the fixture's navigator but lacks kAutoFocus, so its Update leaves
    // the focus empty where the other one picks B.
    FocusNavigator manual(container.get(), FocusNavigator::kWrapHorizontal);
    const auto a = Add("A", 0.0f, 0.0f);
    a->disabled = true;
    Add("B", 150.0f, 0.0f);
    manual.Update();
    EXPECT_EQ(manual.GetFocused(), nullptr);
    navigator.Update();
    EXPECT_EQ(Focused(), "B");
    // A child that is removed leaves an index past the end: nothing focused, then the first.
    container->children.pop_back();
    EXPECT_EQ(navigator.GetFocused(), nullptr);
    a->disabled = false;
    navigator.Update();
    EXPECT_EQ(Focused(), "A");
}

} // namespace focus_navigator_test
} // namespace qrn
