/*
 * Drives an InputHandler by hand, without devices: the tests report keys, axis values and stick
 * directions, and Update then ends the step and sends the resulting UserInput to the listener. The
 * fixture copies that input into seen, while press codes are collected the moment they are raised,
 * before any Update. Contexts bind inputs to actions and lie on a stack, and the tests check which
 * of them decides, how long action bits last and how dead zones refuse or scale a value. A report
 * has to come before the Update that should show it.
 */
#include "Framework/Code/Common/Input/InputHandler.h"

#include <gtest/gtest.h>

namespace qrn {
namespace {

constexpr float kStep = 0.02f;

// A handler with contexts made of binding lines, pushed bottom first.
class InputHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The copy in seen keeps the result of the latest Update; the handler's own input may
        // already differ from it.
        connection = handler.GetInputEvent().Connect([this](UserInput& input) { seen = input; });
        pressConnection = handler.GetPressEvent().Connect([this](int32_t code) { presses.push_back(code); });
    }

    // Registers the context before pushing it, since a push goes by name and an unknown name has
    // no effect. Each call lands on top of the earlier ones. The context is returned so that a
    // test can still give it axis ranges.
    std::shared_ptr<InputContext> Add(const std::string& name,
                                      const std::vector<std::pair<std::string, std::string>>& bindings)
    {
        auto context = std::make_shared<InputContext>(name, name + ".cfg");
        for (const auto& [action, input] : bindings)
            context->AddBinding(action, input);
        handler.AddContext(context);
        handler.PushContext(name);
        return context;
    }

    InputHandler handler;
    UserInput seen;
    std::vector<int32_t> presses;
    EventConnection connection;
    EventConnection pressConnection;
};

TEST_F(InputHandlerTest, TopmostContextBindingTheInputDecides)
{
    Add("a", {{"a_jump", "Key.Space"}, {"a_only", "Key.Q"}});
    Add("b", {{"b_jump", "Key.Space"}});
    // The choice is made for each input, not for the whole context: b takes Space away from a, but
    // Q passes through to a.
    handler.OnInputDown(FindKeyCode("Key.Space"));
    handler.OnInputDown(FindKeyCode("Key.Q"));
    handler.Update(kStep);
    EXPECT_TRUE(seen.IsPressed("b_jump"));
    EXPECT_FALSE(seen.IsPressed("a_jump"));
    EXPECT_TRUE(seen.IsPressed("a_only")) << "b does not bind Key.Q";

    // With b gone nothing covers a's binding of Space any more.
    handler.RemoveContext("b");
    handler.OnInputDown(FindKeyCode("Key.Space"));
    handler.Update(kStep);
    EXPECT_TRUE(seen.IsPressed("a_jump"));
    EXPECT_FALSE(seen.IsPressed("b_jump"));
}

TEST_F(InputHandlerTest, KeyEventsSetTheirBits)
{
    Add("a", {{"jump", "Key.Space"}});
    const KeyCode space = FindKeyCode("Key.Space");
    handler.OnInputDown(space);
    handler.OnPolledHeld(space);
    handler.Update(kStep);
    // The mask keeps the seven low bits. The Bound mark, which a key action carries under the
    // default device kind, lies above them and would upset the comparison.
    EXPECT_EQ(seen.actions.at("jump").bits & 0x7F,
              ActionState::Down | ActionState::Pressed | ActionState::Repeat | ActionState::DigitalHeld);
    // A poll without a new key event: Pressed and Repeat were there for one step only, while the
    // poll keeps Down and DigitalHeld alive.
    handler.OnPolledHeld(space);
    handler.Update(kStep);
    EXPECT_EQ(seen.actions.at("jump").bits & 0x7F, ActionState::Down | ActionState::DigitalHeld);
    EXPECT_EQ(seen.GetValue("jump"), 1.0f);
    handler.OnInputUp(space);
    handler.Update(kStep);
    // The release clears Down and DigitalHeld in the same step, and no Pressed appears, as the
    // press belonged to an earlier step.
    EXPECT_EQ(seen.actions.at("jump").bits & 0x7F, ActionState::Released);
}

TEST_F(InputHandlerTest, EveryPressRaisesThePressEventEvenUnbound)
{
    Add("a", {{"jump", "Key.Space"}});
    handler.OnInputDown(FindKeyCode("Key.F7"));
    handler.OnInputUp(FindKeyCode("Key.F7"));
    handler.OnInputDown(FindKeyCode("Key.Space"));
    // Compared before any Update: the event is raised inside OnInputDown. The release of F7 adds
    // nothing.
    EXPECT_EQ(presses, (std::vector<int32_t>{FindKeyCode("Key.F7"), FindKeyCode("Key.Space")}));
    handler.Update(kStep);
    // Actions are listed by action name, so an unbound key leaves no entry behind.
    EXPECT_EQ(seen.actions.count("Key.F7"), 0u);
}

TEST_F(InputHandlerTest, EachKeyPressInsideOneStepIsThePressOfItsOwnStep)
{
    Add("a", {{"jump", "Key.Space"}});
    const KeyCode space = FindKeyCode("Key.Space");
    // A key that goes down and up inside one step shows both Pressed and Released, and counts as
    // down for that step. Otherwise a quick tap would be lost between two updates.
    constexpr uint32_t kTap = ActionState::Down | ActionState::Pressed | ActionState::Released | ActionState::Repeat |
                              ActionState::DigitalHeld;
    constexpr uint32_t kPressHeld =
        ActionState::Down | ActionState::Pressed | ActionState::Repeat | ActionState::DigitalHeld;
    constexpr uint32_t kHeld = ActionState::Down | ActionState::DigitalHeld;
    struct Case
    {
        const char* events; // d = key down, u = key up, all before the first step
        std::vector<uint32_t> steps;
    };
    // For "dud" the first pair fills step 0 as a tap. The second press waits for step 1, where it
    // is a press still held, and from step 2 on only the held bits remain.
    const Case cases[] = {
        {"du", {kTap, 0}},
        {"dudu", {kTap, kTap, 0}},
        {"dud", {kTap, kPressHeld, kHeld, kHeld}},
        {"dududu", {kTap, kTap, kTap, 0}},
        // Two keys of the action going down together: one press.
        {"dd", {kPressHeld, kHeld}},
    };
    for (const Case& c : cases) {
        bool held = false;
        for (const char* e = c.events; *e != '\0'; ++e) {
            // Ends up as the state after the last event, which is what a device would report when
            // polled.
            held = *e == 'd';
            if (held)
                handler.OnInputDown(space);
            else
                handler.OnInputUp(space);
        }
        std::vector<uint32_t> steps;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // The device reports a key still down before every step.
            if (held)
                handler.OnPolledHeld(space);
            handler.Update(kStep);
            steps.push_back(seen.actions.at("jump").bits & 0x7F);
        }
        EXPECT_EQ(steps, c.steps) << c.events;
        if (held)
            handler.OnInputUp(space);
        // The first update reports a release that may still be open and the second clears it, so
        // the next case starts without bits.
        handler.Update(kStep);
        handler.Update(kStep);
    }
}

TEST_F(InputHandlerTest, StickDeadZoneScalesOrRefuses)
{
    // Dead zone 0.2, exponent 0, in the only context.
    auto context = Add("a", {{"right", "Gamepad.LeftStickRight"},
                             {"left", "Gamepad.LeftStickLeft"},
                             {"down", "Gamepad.LeftStickDown"},
                             {"up", "Gamepad.LeftStickUp"}});
    context->ParseAxisRange({"0.2", "0"}, "Sensitivity:Gamepad.AnalogueLeftX");

    // Marker values: a refused call must leave both axes as they were, not set them to 0.
    handler.GetUserInput().axes[4] = 0.7f;
    handler.GetUserInput().axes[5] = 0.7f;
    // 0.1 lies inside the dead zone of 0.2, so nothing is stored and the answer is false.
    EXPECT_FALSE(handler.OnStickDirections(4, 0.1f, 5, 0.0f));
    EXPECT_EQ(handler.GetUserInput().axes[4], 0.7f);
    EXPECT_EQ(handler.GetUserInput().axes[5], 0.7f);

    // The rest of the range is stretched back to 0 to 1: (0.25 - 0.2) / (1 - 0.2) = 0.0625.
    // Exponent 0 leaves that linear. The resting axis is written too, as 0.
    EXPECT_TRUE(handler.OnStickDirections(4, 0.25f, 5, 0.0f));
    EXPECT_FLOAT_EQ(handler.GetUserInput().axes[4], 0.0625f);
    EXPECT_EQ(handler.GetUserInput().axes[5], 0.0f);
    handler.Update(kStep);
    EXPECT_FALSE(seen.IsDown("right"));
    EXPECT_FLOAT_EQ(seen.GetValue("right"), 0.0625f) << "the magnitude passes without a press";
    EXPECT_TRUE(presses.empty());
}

TEST_F(InputHandlerTest, StickSectors)
{
    struct Case
    {
        float x, y;
        std::vector<std::string> down;
    };
    // Positive x is right and positive y is down. A diagonal presses two directions, while -0.6,
    // 0.1 is close enough to the axis to give left alone. A deflection of exactly 0.3 still
    // presses nothing.
    const Case cases[] = {
        {0.5f, 0.5f, {"down", "right"}}, {1.0f, 0.0f, {"right"}}, {0.0f, -1.0f, {"up"}}, {-0.5f, -0.5f, {"left", "up"}},
        {-0.6f, 0.1f, {"left"}},         {0.2f, 0.2f, {}},        {0.3f, 0.0f, {}}};
    for (const Case& c : cases) {
        // A new handler for each case, because a direction held over from the case before would no
        // longer count as pressed.
        InputHandler h;
        auto context = std::make_shared<InputContext>("a", "a.cfg");
        for (const char* dir : {"Right", "Left", "Down", "Up"}) {
            std::string action = dir;
            // The action is the direction in lower case: "Right" is bound as "right" to
            // "Gamepad.RightStickRight".
            action[0] = static_cast<char>(std::tolower(action[0]));
            context->AddBinding(action, std::string("Gamepad.RightStick") + dir);
        }
        h.AddContext(context);
        h.PushContext("a");
        UserInput got;
        auto conn = h.GetInputEvent().Connect([&](UserInput& input) { got = input; });
        // Axes 6 and 7 are the right stick. The call is accepted even for 0.2, 0.2, where no
        // direction is pressed: no dead zone is set here.
        EXPECT_TRUE(h.OnStickDirections(6, c.x, 7, c.y));
        h.Update(kStep);
        std::vector<std::string> down;
        // Asked in alphabetical order; the expected lists must use the same order, since vectors
        // compare element by element.
        for (const char* name : {"down", "left", "right", "up"}) {
            if (got.IsPressed(name))
                down.push_back(name);
        }
        EXPECT_EQ(down, c.down) << c.x << ", " << c.y;
    }
}

TEST_F(InputHandlerTest, TriggerPressesThenReleasesThroughTheAnalogueList)
{
    Add("a", {{"shoot", "Gamepad.RightTrigger"}});
    const KeyCode trigger = FindKeyCode("Gamepad.RightTrigger");
    // Axis 9 is the right trigger. Without a dead zone in the context, 0.5 is stored unchanged,
    // and it is enough for a press.
    EXPECT_TRUE(handler.OnAxis(9, 0.5f));
    handler.Update(kStep);
    EXPECT_TRUE(seen.IsPressed("shoot"));
    EXPECT_TRUE(seen.IsRepeated("shoot"));
    EXPECT_EQ(seen.GetValue("shoot"), 0.5f);
    EXPECT_TRUE(handler.GetUserInput().IsNotHeld("shoot"));

    EXPECT_TRUE(handler.OnAxis(9, 0.6f));
    handler.Update(kStep);
    EXPECT_TRUE(seen.IsDown("shoot"));
    EXPECT_FALSE(seen.IsPressed("shoot")) << "still held from the step before";
    EXPECT_EQ(presses, (std::vector<int32_t>{trigger, trigger})) << "a press event at every pressed call";

    // A trigger has no key-up event; the value falling back to 0 is what makes the release.
    EXPECT_TRUE(handler.OnAxis(9, 0.0f));
    handler.Update(kStep);
    EXPECT_TRUE(seen.IsReleased("shoot"));
    EXPECT_FALSE(seen.IsDown("shoot"));
    // Released lasts for one step, like Pressed.
    handler.Update(kStep);
    EXPECT_FALSE(seen.IsReleased("shoot"));
}

TEST_F(InputHandlerTest, AxisDeadZoneFallsThroughToLowerContexts)
{
    auto low = Add("low", {{"low_shoot", "Gamepad.LeftTrigger"}});
    auto high = Add("high", {{"high_shoot", "Gamepad.LeftTrigger"}});
    // The two numbers are the dead zone and an exponent that is added to 1, so "1" squares the
    // scaled value. high was added last and is asked first.
    high->ParseAxisRange({"0.5", "1"}, "Sensitivity:Gamepad.TriggerLeft");
    low->ParseAxisRange({"0.9", "0"}, "Sensitivity:Gamepad.TriggerLeft");
    EXPECT_FALSE(handler.OnAxis(8, 0.4f)) << "inside both dead zones";
    EXPECT_EQ(handler.GetUserInput().axes[8], 0.0f);
    // 0.75 is past high's dead zone of 0.5 but inside low's 0.9. The upper context accepts and
    // scales it, and low gets no entry for its action.
    EXPECT_TRUE(handler.OnAxis(8, 0.75f));
    EXPECT_FLOAT_EQ(handler.GetUserInput().axes[8], 0.25f) << "((0.75 - 0.5) / 0.5) squared";
    handler.Update(kStep);
    // The press threshold is applied to the scaled value: 0.75 as read would have been enough,
    // 0.25 is not.
    EXPECT_FALSE(seen.IsDown("high_shoot")) << "0.25 is not above 0.3";
    EXPECT_FLOAT_EQ(seen.GetValue("high_shoot"), 0.25f);
    EXPECT_EQ(seen.actions.count("low_shoot"), 0u);
    // Axis 0 is the mouse's x. It is neither scaled nor limited to the range -1 to 1.
    EXPECT_TRUE(handler.OnAxis(0, -5.0f)) << "mouse axes only store";
    EXPECT_EQ(handler.GetUserInput().axes[0], -5.0f);
}

TEST_F(InputHandlerTest, DeviceKindFlipsTheBoundMarksAtTheNextUpdate)
{
    Add("a", {{"key_only", "Key.Return"},
              {"pad_only", "Gamepad.A"},
              {"both", "Key.Space"},
              {"both", "Gamepad.B"},
              {"dummy", "Dummy.MousePan"}});
    // Looking up with [] adds an entry with no bits for a missing action, so an absent action
    // reads as not bound instead of throwing.
    const auto bound = [&](const char* name) { return (seen.actions[name].bits & ActionState::Bound) != 0; };
    handler.Update(kStep);
    EXPECT_TRUE(bound("key_only"));
    EXPECT_FALSE(bound("pad_only"));
    EXPECT_TRUE(bound("both"));
    EXPECT_TRUE(bound("dummy"));
    // Only records the kind; the marks are worked out again in the next Update. The dummy inputs
    // go with mouse and keyboard, and an action bound on both sides keeps its mark.
    handler.SetDeviceKind(DeviceKind::GamepadXbox);
    handler.Update(kStep);
    EXPECT_FALSE(bound("key_only"));
    EXPECT_TRUE(bound("pad_only"));
    EXPECT_TRUE(bound("both"));
    EXPECT_FALSE(bound("dummy"));
    EXPECT_EQ(seen.deviceKind, DeviceKind::GamepadXbox);
}

TEST_F(InputHandlerTest, ContextRegistry)
{
    auto a = Add("a", {{"x", "Key.X"}});
    auto b = Add("b", {{"y", "Key.X"}});
    // A context may lie on the stack twice; this second push puts a above b.
    handler.PushContext("a");
    // No context has this name, so the push neither registers one nor disturbs the stack.
    handler.PushContext("unregistered");
    EXPECT_EQ(handler.GetContext("a"), a.get());
    EXPECT_EQ(handler.GetContext("unregistered"), nullptr);
    // Stack a, b, a: removing "a" takes the upper one only, so b decides again.
    handler.RemoveContext("a");
    handler.OnInputDown(FindKeyCode("Key.X"));
    handler.Update(kStep);
    EXPECT_TRUE(seen.IsPressed("y"));
    handler.RemoveContext("b");
    // Context names are compared with their case, so "B" finds nothing and the call does no harm.
    handler.RemoveContext("B");
    handler.OnInputDown(FindKeyCode("Key.X"));
    handler.Update(kStep);
    EXPECT_TRUE(seen.IsPressed("x"));
    // This takes the last context away; with an empty stack a key has no action to press.
    handler.RemoveContext("a");
    handler.OnInputDown(FindKeyCode("Key.X"));
    handler.Update(kStep);
    EXPECT_TRUE(seen.NothingPressed());
}

TEST_F(InputHandlerTest, KeyDisplayNamesAndRumble)
{
    handler.SetKeyDisplayNames({{"Key.A", "A"}});
    std::string text = "unchanged";
    // Unlike FindKeyCode, this lookup minds upper and lower case. When it fails it leaves the
    // caller's text untouched.
    EXPECT_FALSE(handler.GetKeyDisplayName("key.a", text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_TRUE(handler.GetKeyDisplayName("Key.A", text));
    EXPECT_EQ(text, "A");
    float got = 0.0f;
    handler.SetRumbleFunction([&](float strength, float seconds) { got = strength * seconds; });
    // The function set above is the one handed back: 0.5 * 2.0 gives the 1.0 expected below.
    handler.GetRumbleFunction()(0.5f, 2.0f);
    EXPECT_EQ(got, 1.0f);
}

} // namespace
} // namespace qrn
