/*
 * Checks how raw action bits and axes become button queries and pointer gestures, with no device
 * involved. The tests write the bits and axes themselves, call UpdateRepeat with the step's
 * length, then UpdatePointer where gestures matter, and close the step with BeginFrame. BeginFrame
 * wipes the step's action bits, while repeat timers, bound marks and pointer history carry over,
 * so the order of these calls decides what a query sees.
 */
#include "Framework/Code/Common/Input/UserInput.h"

#include <gtest/gtest.h>

namespace qrn {
namespace {

constexpr float kUserStep = 0.01f;

// What a key press does to its action (the handler's press rule).
void Press(UserInput& input, const char* name)
{
    ActionState& a = input.GetAction(name);
    a.bits |= ActionState::Down | ActionState::Pressed | ActionState::Repeat | ActionState::DigitalHeld;
    // The Repeat bit above makes the press count as the first repeat; the timer is the wait for
    // the second.
    a.repeatTimer = 0.4f;
    a.value = 1.0f;
}

// A later step of the same press: no Pressed, no Repeat and no touch of the timer, so a repeat
// seen after this can only come from UpdateRepeat.
void Hold(UserInput& input, const char* name)
{
    ActionState& a = input.GetAction(name);
    a.bits |= ActionState::Down | ActionState::DigitalHeld;
    a.value = 1.0f;
}

TEST(UserInputTest, QueriesOnUnknownActionsCreateNothing)
{
    UserInput input;
    // Starts off non-zero so that the check for 0 shows GetState writes its output even when it
    // answers false.
    uint32_t bits = 99;
    EXPECT_FALSE(input.IsDown("x"));
    EXPECT_FALSE(input.ConsumePressed("x"));
    EXPECT_FALSE(input.GetState("x", bits));
    EXPECT_EQ(bits, 0u);
    EXPECT_EQ(input.GetValue("x"), 0.0f);
    EXPECT_FALSE(input.IsNotHeld("x"));
    EXPECT_TRUE(input.NothingPressed());
    EXPECT_TRUE(input.actions.empty());
    EXPECT_EQ(input.deviceKind, DeviceKind::MouseAndKeyboard);
}

TEST(UserInputTest, PressAndReleaseInOneStepShowTogetherThenNothing)
{
    UserInput input;
    Press(input, "a");
    input.GetAction("a").bits |= ActionState::Released;
    input.UpdateRepeat(kUserStep);
    uint32_t bits = 0;
    EXPECT_TRUE(input.GetState("a", bits));
    EXPECT_EQ(bits, ActionState::Down | ActionState::Pressed | ActionState::Repeat | ActionState::Released);
    input.BeginFrame();
    EXPECT_FALSE(input.GetState("a", bits));
    EXPECT_EQ(input.GetValue("a"), 0.0f);
}

TEST(UserInputTest, HeldActionRepeatsAtOnceThenAfterTheDelayThenEveryInterval)
{
    UserInput input;
    std::vector<int32_t> repeatSteps;
    for (int32_t step = 0; step < 100; ++step) {
        if (step == 0)
            Press(input, "a");
        else
            Hold(input, "a");
        // Has to run after the bits are set and before the query. BeginFrame then clears Down,
        // which is why Hold sets it anew on each step.
        input.UpdateRepeat(kUserStep);
        if (input.IsRepeated("a"))
            repeatSteps.push_back(step);
        input.BeginFrame();
    }
    // Steps of 10 ms: the press, then 0.4 s later, then every 0.07 s.
    const std::vector<int32_t> expected = {0, 40, 47, 54, 61, 68, 75, 82, 89, 96};
    // A wrong count has to stop the test before the loop indexes past the shorter list. Single
    // steps may be off by one, since repeated adding of 0.01f does not hit 0.4 exactly.
    ASSERT_EQ(repeatSteps.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(repeatSteps[i], expected[i], 1) << i;
}

TEST(UserInputTest, ConsumingClearsOnlyTheStepBits)
{
    using Consume = bool (UserInput::*)(const char*);
    struct Case
    {
        Consume consume;
        bool answer;
    };
    // Press sets no Released, so ConsumeReleased answers false, yet the checks below hold for it
    // too: each of the four calls clears Down, Pressed and Repeat together.
    const Case cases[] = {{&UserInput::ConsumeDown, true},
                          {&UserInput::ConsumePressed, true},
                          {&UserInput::ConsumeReleased, false},
                          {&UserInput::ConsumeRepeated, true}};
    for (const Case& c : cases) {
        UserInput input;
        Press(input, "a");
        input.GetAction("a").bits |= ActionState::Bound;
        EXPECT_EQ((input.*c.consume)("a"), c.answer);
        EXPECT_FALSE(input.IsDown("a"));
        EXPECT_FALSE(input.IsPressed("a"));
        EXPECT_EQ(input.GetAction("a").bits, ActionState::DigitalHeld | ActionState::Bound);
        EXPECT_EQ(input.GetValue("a"), 1.0f);
        EXPECT_FALSE(input.IsNotHeld("a"));
    }
}

TEST(UserInputTest, ConsumeAllClearsStepBitsAndPointerFlags)
{
    UserInput input;
    Press(input, "a");
    Press(input, "b");
    input.tapped = input.pointerPressed = input.hover = input.pointerActive = input.pointerDown = true;
    EXPECT_FALSE(input.NothingPressed());
    input.ConsumeAll();
    EXPECT_TRUE(input.NothingPressed());
    EXPECT_FALSE(input.IsDown("a") || input.IsDown("b"));
    EXPECT_FALSE(input.tapped || input.pointerPressed || input.hover || input.pointerActive);
    EXPECT_TRUE(input.pointerDown);
}

TEST(UserInputTest, BoundMarksFollowTheLastSetAndSurviveTheStep)
{
    UserInput input;
    input.MarkBoundActions({"a", "b"});
    input.MarkBoundActions({"b"});
    EXPECT_EQ(input.GetAction("a").bits, 0u);
    EXPECT_EQ(input.GetAction("b").bits, ActionState::Bound);
    Press(input, "b");
    input.BeginFrame();
    EXPECT_EQ(input.GetAction("b").bits, ActionState::Bound);
    // The timer has to live through BeginFrame, or a held key could not count down its delay over
    // several steps.
    EXPECT_EQ(input.GetAction("b").repeatTimer, 0.4f);
}

// Drives the pointer through steps: position and left button per step.
class PointerTest : public ::testing::Test
{
protected:
    void Step(float x, float y, bool down)
    {
        ActionState& left = input.GetAction("mouse_left");
        if (down) {
            left.bits |= ActionState::Down;
            // Pressed and Released mark only the step in which the button changes; wasDown carries
            // the last state across steps because BeginFrame clears the bits.
            if (!wasDown)
                left.bits |= ActionState::Pressed;
        } else if (wasDown) {
            left.bits |= ActionState::Released;
        }
        wasDown = down;
        input.axes[0] = x;
        input.axes[1] = y;
        input.axes[2] = 1.0f;
        // UpdatePointer takes no time argument, so the step's length has to reach the input here
        // first. The pointer fields survive BeginFrame, so the tests can read them after Step
        // returns.
        input.UpdateRepeat(step);
        UserInput::UpdatePointer(input, input, PointerThresholds{});
        input.BeginFrame();
    }

    UserInput input;
    bool wasDown = false;
    float step = 0.05f;
};

TEST_F(PointerTest, TapThenDoubleTap)
{
    Step(100, 100, false);
    Step(100, 100, true);
    EXPECT_TRUE(input.pointerPressed);
    EXPECT_FALSE(input.doubleTapped);
    Step(103, 100, false);
    EXPECT_TRUE(input.tapped);
    EXPECT_EQ(input.lastTapX, 103.0f);
    // From the first tap at (103, 100) this is 2 across and 4 down, about 4.5 units.
    Step(105, 104, true);
    EXPECT_TRUE(input.doubleTapped) << "second press within 2/3 s and 10 units";
    Step(105, 104, false);
    EXPECT_TRUE(input.tapped);
    EXPECT_FALSE(input.doubleTapped);
}

TEST_F(PointerTest, SlowOrFarPressesAreNoTaps)
{
    struct Case
    {
        int32_t heldSteps;
        // Measured against the press at x 100: 109 is a tap and 110 is not, so a distance of
        // exactly 10 is already too far.
        float releaseX;
        bool tapped;
    };
    // 0.05 s a step: 13 steps are 0.65 s, 14 are 0.7 s (over 2/3 s).
    const Case cases[] = {{1, 100, true}, {1, 109, true}, {1, 110, false}, {12, 100, true}, {14, 100, false}};
    for (const Case& c : cases) {
        input = UserInput{};
        wasDown = false;
        Step(100, 100, true);
        for (int32_t i = 1; i < c.heldSteps; ++i)
            Step(100, 100, true);
        Step(c.releaseX, 100, false);
        EXPECT_EQ(input.tapped, c.tapped) << c.heldSteps << " " << c.releaseX;
    }
}

TEST_F(PointerTest, DragOverTheSlideDistanceBlocksHeldUntilRelease)
{
    Step(0, 0, true);
    EXPECT_FALSE(input.held) << "down for no time yet";
    Step(0, 0, true);
    EXPECT_TRUE(input.held);
    Step(20, 0, true);
    EXPECT_FALSE(input.dragging) << "20 units is not over the slide distance";
    Step(21, 0, true);
    EXPECT_TRUE(input.dragging);
    EXPECT_FALSE(input.held);
    EXPECT_EQ(input.pointerDeltaX, 1.0f);
    Step(0, 0, true);
    EXPECT_TRUE(input.dragging) << "stays while down";
    EXPECT_FALSE(input.held);
    // Back at the starting point 0.25 s after the press, so both tap limits are met although the
    // pointer went 21 units away.
    Step(0, 0, false);
    EXPECT_FALSE(input.dragging);
    EXPECT_TRUE(input.tapped) << "a tap is judged against where the press began";
}

TEST_F(PointerTest, ActivityAndWheel)
{
    Step(10, 10, false);
    EXPECT_TRUE(input.pointerActive) << "moved while present";
    Step(10, 10, false);
    EXPECT_FALSE(input.pointerActive);
    // Step does not write this axis, so the value set here reaches UpdatePointer; with the
    // position unchanged, the wheel alone makes the pointer active.
    input.axes[3] = -1.0f;
    Step(10, 10, false);
    EXPECT_EQ(input.wheel, -1.0f);
    EXPECT_TRUE(input.pointerActive);
}

TEST(UserInputTest, PointerBlockKeptElsewhereFollowsTheSourceWithItsOwnHistory)
{
    UserInput source;
    source.axes[0] = 50.0f;
    source.axes[2] = 1.0f;
    PointerBlock block;
    block.lastX = 40.0f;
    UserInput::UpdatePointer(block, source, PointerThresholds{});
    EXPECT_TRUE(block.hover);
    EXPECT_EQ(block.pointerDeltaX, 10.0f);
    EXPECT_EQ(source.lastX, 0.0f);
}

TEST(UserInputTest, ThresholdsComeFromTheGivenLimits)
{
    UserInput input;
    input.GetAction("mouse_left").bits = ActionState::Down | ActionState::Pressed;
    UserInput::UpdatePointer(input, input, PointerThresholds{});
    input.axes[0] = 15.0f;
    input.GetAction("mouse_left").bits = ActionState::Released;
    PointerThresholds wide;
    wide.tapMaximumDistance = 16;
    // Copied after the press was recorded at 0 and before the release is judged, so both updates
    // see the same press. A release at 15 is within 16 but beyond the default limit of 10.
    PointerBlock copy = input;
    UserInput::UpdatePointer(copy, input, wide);
    EXPECT_TRUE(copy.tapped);
    UserInput::UpdatePointer(input, input, PointerThresholds{});
    EXPECT_FALSE(input.tapped);
}

TEST(UserInputTest, MapPointerClampsIntoTheSourceRectangle)
{
    struct Case
    {
        float x, y;
        float outX, outY;
    };
    const fpRect target{10.0f, 20.0f, 200.0f, 100.0f};
    const iRect source{100, 50, 400, 200};
    // The pointer's share of the source is clamped to 0..1 and laid over the target: (300, 150) is
    // half way on both axes, giving 10 + 0.5 * 200 = 110 and 20 + 0.5 * 100 = 70.
    const Case cases[] = {
        {0, 0, 10, 20}, {100, 50, 10, 20}, {300, 150, 110, 70}, {500, 250, 210, 120}, {900, 900, 210, 120}};
    for (const Case& c : cases) {
        PointerBlock p;
        p.pointerX = c.x;
        p.pointerY = c.y;
        fpVector2 out;
        UserInput::MapPointer(target, source, out, p);
        EXPECT_FLOAT_EQ(out.x, c.outX) << c.x;
        EXPECT_FLOAT_EQ(out.y, c.outY) << c.y;
    }
}

} // namespace
} // namespace qrn
