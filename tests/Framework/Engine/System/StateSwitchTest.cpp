/*
 * Drives the System's state machine with hand-picked time steps and checks when states are
 * deleted, made, faded and given input. The fixture registers factories for ids 0 to 5 whose
 * LoggingState objects write to g_log, and resets the machine before and after a test. Most tests
 * call Bootstrap to reach an idle state 0 with an empty log, send a request and step on. A plain
 * switch passes through fading out, switching and fading in, with the old state deleted one update
 * before the new one is made.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Framework/Code/Common/Engine/ErrorState.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Services/MainError.h"

namespace qrn {
namespace {

// Global because the states are made by factories and deleted inside the machine, out of the
// tests' reach.
std::vector<std::string> g_log;

class LoggingState : public StateSurface
{
public:
    explicit LoggingState(int32_t id) : id_(id) { g_log.push_back("make " + std::to_string(id_)); }
    ~LoggingState() override { g_log.push_back("delete " + std::to_string(id_)); }
    bool HandleInput(UserInput& input) override
    {
        // "fail" wins over "one", and whatever else arrives is logged as "two". The entry is
        // written before the throw, so a failing call still leaves its trace.
        const char* name = input.IsPressed("fail") ? "fail" : input.IsPressed("one") ? "one" : "two";
        g_log.push_back(std::string("input ") + name);
        if (input.IsPressed("fail"))
            throw std::logic_error("bad input");
        return true;
    }

private:
    int32_t id_;
};

class StateSwitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_log.clear();
        System::ClearStateFactories();
        System::ClearErrorFlag();
        // kErrorStateId gets no factory here. MissingFactoryLeavesNoState depends on that, and
        // tests that want the error state register it themselves.
        for (int32_t id = 0; id <= 5; ++id)
            System::RegisterStateFactory(
                id, [id](const StateSwitchCallback&, SystemComponents*) { return std::make_unique<LoggingState>(id); });
        System::ResetStateMachine();
        System::SetQuitHook(nullptr);
    }
    void TearDown() override
    {
        System::ResetStateMachine();
        System::ClearStateFactories();
        System::SetQuitHook(nullptr);
        System::ClearErrorFlag();
    }

    // The request has to return 0 in all modes used here, unknown ones included.
    static void Request(int32_t mode, int32_t id = 0) { EXPECT_EQ(System::RequestState(StateRequest{mode, id}), 0); }
    // Steps until the machine is idle; returns the number of steps.
    static int StepUntilIdle(float step = 0.05f)
    {
        int steps = 0;
        // The limit of 1000 steps ends the loop if the machine never becomes idle; the caller's
        // own checks then fail instead of the test hanging.
        while (System::GetSwitchPhase() != System::SwitchIdle && steps < 1000) {
            System::UpdateStateMachine(step);
            ++steps;
        }
        return steps;
    }
    // A failed ASSERT here returns from this helper alone, and the calling test carries on.
    static void Bootstrap()
    {
        StepUntilIdle();
        ASSERT_EQ(System::GetCurrentStateId(), 0);
        g_log.clear();
    }
};

TEST_F(StateSwitchTest, FirstUpdatesMakeStateZeroThenFadeIn)
{
    EXPECT_EQ(System::GetCurrentStateId(), kNoStateId);
    EXPECT_EQ(System::GetFadeLevel(), 1.0f);
    // The first update just moves to the switching phase, and the state is made on the second. One
    // update therefore passes with no state and an empty log.
    System::UpdateStateMachine(0.016f);
    EXPECT_EQ(System::GetSwitchPhase(), System::SwitchSwitching);
    EXPECT_EQ(System::GetCurrentState(), nullptr);
    EXPECT_TRUE(g_log.empty());
    System::UpdateStateMachine(0.016f);
    EXPECT_EQ(System::GetSwitchPhase(), System::SwitchFadingIn);
    EXPECT_EQ(System::GetCurrentStateId(), 0);
    EXPECT_EQ(g_log, std::vector<std::string>{"make 0"});

    // Fade-in: ramps down over 0.2 s, holds for the rest of the 0.25 s phase.
    System::UpdateStateMachine(0.1f);
    EXPECT_NEAR(System::GetFadeLevel(), 0.5f, 1e-6);
    // The timer stands at 0.22 s: past the 0.2 s ramp, so the level is 0, but short of 0.25 s, so
    // the phase goes on. The next 0.04 s makes 0.26 s and ends it.
    System::UpdateStateMachine(0.12f);
    EXPECT_EQ(System::GetFadeLevel(), 0.0f);
    EXPECT_EQ(System::GetSwitchPhase(), System::SwitchFadingIn);
    System::UpdateStateMachine(0.04f);
    EXPECT_EQ(System::GetSwitchPhase(), System::SwitchIdle);
    EXPECT_EQ(System::GetFadeTimer(), 0.0f);
}

TEST_F(StateSwitchTest, SwitchFadesOutHoldsOneDarkStepThenReplaces)
{
    Bootstrap();
    Request(StateRequestSwitch, 4);
    EXPECT_EQ(System::GetSwitchPhase(), System::SwitchFadingOut);
    // 0.1 s of the 0.2 s ramp gives level 0.5, and the next step reaches 0.2 s and level 1.
    System::UpdateStateMachine(0.1f);
    EXPECT_NEAR(System::GetFadeLevel(), 0.5f, 1e-6);
    System::UpdateStateMachine(0.1f);
    EXPECT_EQ(System::GetFadeLevel(), 1.0f);
    System::UpdateStateMachine(0.1f); // timer 0.3: phase over, level already 1
    EXPECT_EQ(g_log, std::vector<std::string>{"delete 0"});
    EXPECT_EQ(System::GetSwitchPhase(), System::SwitchSwitching);
    System::UpdateStateMachine(0.001f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"delete 0", "make 4"}));
    EXPECT_EQ(System::GetCurrentStateId(), 4);
}

TEST_F(StateSwitchTest, BigStepWithHalfFadeDarkensFirstAndDeletesOnTheNextStep)
{
    Bootstrap();
    Request(StateRequestSwitch, 2);
    System::UpdateStateMachine(0.1f);
    ASSERT_NEAR(System::GetFadeLevel(), 0.5f, 1e-6);
    // The timer jumps from 0.1 s to 0.4 s, past the whole phase, while the last level was 0.5.
    // This step therefore just goes fully dark, and the old state is deleted on the next one, so
    // it never vanishes from a half-lit screen.
    System::UpdateStateMachine(0.3f);
    EXPECT_EQ(System::GetFadeLevel(), 1.0f);
    EXPECT_TRUE(g_log.empty());
    System::UpdateStateMachine(0.01f);
    EXPECT_EQ(g_log, std::vector<std::string>{"delete 0"});
}

TEST_F(StateSwitchTest, SwitchDuringFadeOutKeepsTheFirstTarget)
{
    Bootstrap();
    Request(StateRequestSwitch, 3);
    System::UpdateStateMachine(0.1f);
    // A request during a fade-out still returns 0 but changes neither the target nor the timer.
    Request(StateRequestSwitch, 5);
    EXPECT_EQ(System::GetPendingStateId(), 3);
    EXPECT_NEAR(System::GetFadeTimer(), 0.1f, 1e-6);
    StepUntilIdle();
    EXPECT_EQ(System::GetCurrentStateId(), 3);
    // Once the new state exists a request starts a new fade-out.
    Request(StateRequestSwitch, 5);
    StepUntilIdle();
    EXPECT_EQ(System::GetCurrentStateId(), 5);
}

TEST_F(StateSwitchTest, SwitchDuringFadeInRestartsFadeOutFromClear)
{
    Bootstrap();
    Request(StateRequestSwitch, 1);
    while (System::GetSwitchPhase() != System::SwitchFadingIn)
        System::UpdateStateMachine(0.05f);
    // 0.05 s into the fade-in the level is about 0.75. The request drops the timer to 0, and the
    // fade-out starts from there.
    System::UpdateStateMachine(0.05f);
    Request(StateRequestSwitch, 2);
    EXPECT_EQ(System::GetSwitchPhase(), System::SwitchFadingOut);
    EXPECT_EQ(System::GetFadeTimer(), 0.0f);
    // A step of zero recomputes the level from the timer without advancing it.
    System::UpdateStateMachine(0.0f);
    EXPECT_EQ(System::GetFadeLevel(), 0.0f);
}

TEST_F(StateSwitchTest, SwitchNowReplacesOnTheNextUpdateWithoutFadeOut)
{
    Bootstrap();
    Request(StateRequestSwitchNow, 5);
    // The level is 1 as soon as the request is made, so the first update may delete the old state
    // without a fade.
    EXPECT_EQ(System::GetFadeLevel(), 1.0f);
    System::UpdateStateMachine(0.001f);
    EXPECT_EQ(g_log, std::vector<std::string>{"delete 0"});
    System::UpdateStateMachine(0.001f);
    EXPECT_EQ(System::GetCurrentStateId(), 5);
}

TEST_F(StateSwitchTest, NextAndOutOfRangeIdsWrapToZero)
{
    const struct
    {
        int32_t from;
        int32_t mode;
        int32_t id;
        int32_t expected;
    } cases[] = {
        {0, StateRequestNext, 0, 1},    {5, StateRequestNext, 0, kErrorStateId}, {6, StateRequestNext, 0, 0},
        {0, StateRequestSwitch, 7, 0},  {0, StateRequestSwitch, 99, 0},          {0, StateRequestSwitchNow, 12, 0},
        {3, StateRequestRestart, 0, 3},
    };
    // The rows that pass through the error state need its factory, and it takes its size from the
    // first screen view.
    System::RegisterStateFactory(kErrorStateId, &CreateErrorState);
    InitScreenViews();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from " << c.from << " mode " << c.mode << " id " << c.id);
        System::ResetStateMachine();
        StepUntilIdle();
        Request(StateRequestSwitchNow, c.from);
        StepUntilIdle();
        ASSERT_EQ(System::GetCurrentStateId(), c.from);
        Request(c.mode, c.id);
        // The id is already wrapped when the request is stored, before an update runs.
        EXPECT_EQ(System::GetPendingStateId(), c.expected);
        StepUntilIdle();
        EXPECT_EQ(System::GetCurrentStateId(), c.expected);
        EXPECT_NE(System::GetCurrentState(), nullptr);
    }
    // Next from none goes to 0.
    System::ResetStateMachine();
    Request(StateRequestNext);
    EXPECT_EQ(System::GetPendingStateId(), 0);
    GetScreenViews().clear();
}

TEST_F(StateSwitchTest, RestartRecreatesTheStateThroughItsFactory)
{
    Bootstrap();
    Request(StateRequestRestart);
    StepUntilIdle();
    // Even for the same id the old object goes and a new one is made; nothing is reused.
    EXPECT_EQ(g_log, (std::vector<std::string>{"delete 0", "make 0"}));
}

TEST_F(StateSwitchTest, MissingFactoryLeavesNoState)
{
    Bootstrap();
    Request(StateRequestSwitch, kErrorStateId); // not registered here
    StepUntilIdle();
    // The id changes and the fade-in completes although no object was made, so callers must allow
    // for a null current state.
    EXPECT_EQ(System::GetCurrentStateId(), kErrorStateId);
    EXPECT_EQ(System::GetCurrentState(), nullptr);
    EXPECT_EQ(System::GetFadeLevel(), 0.0f);
}

TEST_F(StateSwitchTest, QuitCallsTheHookAndOtherModesDoNothing)
{
    Bootstrap();
    int quits = 0;
    Request(StateRequestQuit); // no hook: harmless
    System::SetQuitHook([&] { ++quits; });
    Request(StateRequestQuit);
    Request(17);
    Request(-1);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(System::GetSwitchPhase(), System::SwitchIdle);
}

TEST_F(StateSwitchTest, InputReachesTheStateUnlessTheErrorFlagIsSet)
{
    UserInput input;
    input.deviceKind = DeviceKind::GamepadGeneric;
    input.GetAction("one").bits = ActionState::Pressed;
    System::OnInput(input); // no state yet: only the device kind is taken
    EXPECT_EQ(System::GetCurrentDeviceKind(), DeviceKind::GamepadGeneric);
    EXPECT_TRUE(g_log.empty());
    Bootstrap();
    System::OnInput(input);
    EXPECT_EQ(g_log, std::vector<std::string>{"input one"});
    EXPECT_FALSE(System::IsInsideStateCall());

    // "one" is still pressed as well, but the handler tests "fail" first and throws.
    input.GetAction("fail").bits = ActionState::Pressed;
    EXPECT_THROW(System::OnInput(input), std::logic_error);
    EXPECT_TRUE(System::IsInsideStateCall()); // an escaping exception leaves the flag set

    g_log.clear();
    // With the flag set, the device kind is still taken from the input but the state is not
    // called.
    System::SetErrorFlag();
    input.ConsumeAll();
    input.deviceKind = DeviceKind::MouseAndKeyboard;
    System::OnInput(input);
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(System::GetCurrentDeviceKind(), DeviceKind::MouseAndKeyboard);
}

TEST_F(StateSwitchTest, ErrorStateCoversTheFirstViewAndTakesNoInput)
{
    InitScreenViews();
    // Fractional sizes show that the rectangle takes them over without rounding to whole units.
    GetScreenViews()[0].virtualWidth = 1920.7f;
    GetScreenViews()[0].virtualHeight = 1080.2f;
    auto state = CreateErrorState(System::MakeStateSwitchCallback(), nullptr);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetRect(), fpRect(0.0f, 0.0f, 1920.7f, 1080.2f));
    UserInput input;
    EXPECT_FALSE(state->HandleInput(input));
    GetScreenViews().clear();
}

} // namespace
} // namespace qrn
