/*
 * Drives script nodes one update at a time and checks two things: what they output and how often
 * they ask their callback. The lambda in d.answer stands in for the game: it sees the node after
 * the node has prepared its run state, and may change that state itself. The staged nodes keep
 * this state between steps, so the order of the inputs matters and a step's result depends on the
 * ones before it. d.calls keeps counting through a whole test, so the expected counts are running
 * totals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Framework/Code/Common/Engine/DebugDraw.h"

#include "Game/Script/GameActionNodes.h"
#include "Game/Script/GameConditionNodes.h"
#include "Game/Script/GameStagedNodes.h"
#include "tests/Game/Script/ScriptNodeTestSupport.h"

namespace qrn {
namespace {

using test::DrivenNode;

// Feeds the inputs in order to the same node without resetting it, so a run begun in one call goes
// on in the next. The result has one entry per input.
std::vector<bool> RunSteps(DrivenNode& d, const std::vector<bool>& inputs, float stepTime = 0.5f)
{
    std::vector<bool> outputs;
    for (bool input : inputs)
        outputs.push_back(d.Step(input, stepTime));
    return outputs;
}

TEST(GameScriptNodeRules, AnyTrueInputCallsTheActionOnlyOnATrueInput)
{
    DrivenNode d("Alarm");
    d.answer = [](ScriptNode&) { return true; };
    EXPECT_FALSE(d.Step(false));
    EXPECT_EQ(d.calls, 0);
    // With no call made the result counts as false, and the debug colour has to show that too.
    EXPECT_EQ(d.Node().GetDebugColor(), ScriptNode::kFalseColor);
    EXPECT_TRUE(d.Step(true));
    EXPECT_EQ(d.calls, 1);
    // The input stays true while the answer turns false, which shows that the output is the
    // callback's answer and not the input passed through.
    d.answer = [](ScriptNode&) { return false; };
    EXPECT_FALSE(d.Step(true));
    EXPECT_EQ(d.calls, 2);
}

TEST(GameScriptNodeRules, AnyTrueInputWithOneOfTwoInputsTrue)
{
    DrivenNode d("Activate");
    // A second source that stays false.
    d.g.Connect(d.g.Source(false), d.nodeIndex);
    // The extra source never turns true, so the first step has one true and one false input. A
    // node that needed all its inputs would not call here.
    d.answer = [](ScriptNode&) { return true; };
    EXPECT_TRUE(d.Step(true));
    EXPECT_EQ(d.calls, 1);
    EXPECT_FALSE(d.Step(false));
    EXPECT_EQ(d.calls, 1);
}

TEST(GameScriptNodeRules, AlwaysRuleCallsTheActionWhateverTheInputs)
{
    DrivenNode d("IsAiming");
    d.answer = [](ScriptNode&) { return true; };
    EXPECT_EQ(RunSteps(d, {false, true, false}), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(d.calls, 3);
}

TEST(GameScriptNodeRules, PollingNodeWithoutInputsRunsEveryUpdate)
{
    test::RegisterGameNodesOnce();
    ScriptSystem graph;
    const std::int32_t index = graph.AddNode(CreateScriptNodeByType("IsInputFrozen"), "IsInputFrozen");
    auto& node = dynamic_cast<ScriptNode_WithCallback&>(*graph.GetNode(index));
    // The node is already in the graph when it reads its properties, and afterwards it must be the
    // only entry in the source list.
    node.ReadProperties(PropertyMap());
    ASSERT_EQ(graph.GetSourceNodes(), std::vector<std::int32_t>{index});
    int calls = 0;
    // True on the second call only, so three updates must answer false, true, false. Nothing is
    // connected to the node, so the result is read from its debug colour.
    node.action = [&calls](ScriptNode&) { return ++calls == 2; };
    graph.Update(0.5f);
    EXPECT_EQ(node.GetDebugColor(), ScriptNode::kFalseColor);
    graph.Update(0.5f);
    EXPECT_EQ(node.GetDebugColor(), ScriptNode::kTrueColor);
    graph.Update(0.5f);
    EXPECT_EQ(calls, 3);
}

TEST(GameScriptNodeRules, DebugDrawCallsTheDrawerOnlyWhenBound)
{
    DrivenNode d("Spawn");
    // Null arguments are enough because the drawer bound below never uses the DebugDraw it gets.
    DebugDraw draw(nullptr, nullptr);
    d.Node().DebugDraw(draw); // nothing bound: nothing happens
    int drawn = 0;
    d.Node().debugDrawer = [&drawn, &d](DebugDraw&, ScriptNode& node) {
        ++drawn;
        // Compares addresses, so the drawer must get the node itself and not a copy.
        EXPECT_EQ(&node, &d.Node());
    };
    d.Node().DebugDraw(draw);
    EXPECT_EQ(drawn, 1);
}

TEST(GameScriptNodeStaged, CameraTargetIsTrueOncePerRun)
{
    DrivenNode d("CameraTarget");
    auto& node = d.NodeAs<ScriptNodeCameraTarget>();
    // The camera arrives at once and keeps reporting true until the run is finished.
    d.answer = [&node](ScriptNode&) {
        node.state = CameraTargetState::MovingToTarget;
        return true;
    };
    // The callback answers true three times, but only the first gets through. The third step has a
    // false input and still calls, because a run in progress is polled whatever the input.
    EXPECT_EQ(RunSteps(d, {true, true, false}), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(d.calls, 3);

    // Finishing ends the run on the next evaluation, whatever the input; then it can run again.
    d.answer = [&node](ScriptNode&) {
        node.state = CameraTargetState::Finished;
        return true;
    };
    // The fourth call sets Finished and answers true, yet the output stays false because this run
    // has already reported.
    EXPECT_FALSE(d.Step(true));
    EXPECT_EQ(d.calls, 4);
    // This evaluation finds Finished, goes back to Idle and clears the report without a call. Its
    // true input is used up and does not start a run.
    EXPECT_FALSE(d.Step(true));
    EXPECT_EQ(d.calls, 4);
    EXPECT_EQ(node.state, CameraTargetState::Idle);
    EXPECT_FALSE(node.reported);
    EXPECT_TRUE(d.Step(true));

    // Idle without a true input: no call.
    node.state = CameraTargetState::Idle;
    node.reported = false;
    const int before = d.calls;
    EXPECT_FALSE(d.Step(false));
    EXPECT_EQ(d.calls, before);
}

TEST(GameScriptNodeStaged, CameraReturnFinishesInStateTwo)
{
    DrivenNode d("CameraReturn");
    auto& node = d.NodeAs<ScriptNodeCameraReturn>();
    d.answer = [&node](ScriptNode&) {
        node.state = CameraReturnState::Finished;
        return true;
    };
    // The first step calls and finishes, the second only resets the node although its input is
    // true, and the third starts a new run. That makes two calls for three true inputs.
    EXPECT_EQ(RunSteps(d, {true, true, true}), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(d.calls, 2);
}

TEST(GameScriptNodeStaged, CameraShakeWithDefaults)
{
    DrivenNode d("CameraShake");
    auto& node = d.NodeAs<ScriptNodeCameraShake>();
    float startedStrength = 0.0f;
    float startedDuration = 0.0f;
    int starts = 0;
    // Starts a shake when idle, else reports whether the time ran out.
    d.answer = [&](ScriptNode&) {
        // The idle value is -1 and not 0, so a shake whose time has just run down to 0 is not
        // taken for one that has yet to start. The exact comparison works because the node puts
        // this very value back.
        if (node.remainingTime == ScriptNodeCameraShake::kIdle) {
            ++starts;
            startedStrength = node.strength;
            startedDuration = node.duration;
            node.remainingTime = node.duration;
            return false;
        }
        // The node takes the step off before it calls, so the callback sees 1.5, 1.0, 0.5 and then
        // 0, where it answers true.
        return node.remainingTime <= 0.0f;
    };
    // 2.0 s at 0.5 s steps: started, four steps down to 0, then idle again.
    EXPECT_EQ(RunSteps(d, {true, false, false, false, false, false}),
              (std::vector<bool>{false, false, false, false, true, false}));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(startedStrength, 10.0f);
    EXPECT_EQ(startedDuration, 2.0f);
    // The callback only sets the time at the start; the node itself goes back to idle after the
    // true answer.
    EXPECT_EQ(node.remainingTime, -1.0f);
}

// One row of the table. The inputs, outputs and modes run in parallel with one entry per step, so
// they must be equally long.
struct FreezeCase
{
    const char* duration;
    bool freezeCamera;
    std::vector<bool> inputs;
    std::vector<bool> outputs;
    // The freeze mode after each evaluation: 0 none, 1 input, 2 input and camera.
    std::vector<int> modes;
};

TEST(GameScriptNodeStaged, FreezeInputHoldsForItsDuration)
{
    // The evaluation that starts a freeze already counts towards its time, so 1.5 s ends in the
    // third step and not the fourth. In the last row 1.0 s would end in the second step, but the
    // new trigger there moves the end to the third.
    const FreezeCase cases[] = {
        // Duration 0: frozen at once, true at once, and left frozen.
        {"0", true, {true, false}, {true, false}, {2, 2}},
        {"0", false, {true}, {true}, {1}},
        // 1.5 s at 0.5 s steps: lifted in the third evaluation.
        {"1.5", true, {true, false, false, false}, {false, false, true, false}, {2, 2, 0, 0}},
        // A new trigger while active restarts the time.
        {"1.0", true, {true, true, false, false}, {false, false, true, false}, {2, 2, 0, 0}},
    };
    for (const FreezeCase& c : cases) {
        SCOPED_TRACE(std::string("Duration ") + c.duration + (c.freezeCamera ? " with camera" : ""));
        PropertyMap properties;
        properties["Duration"] = c.duration;
        properties["FreezeCamera"] = c.freezeCamera ? 1 : 0;
        DrivenNode d("FreezeInput", properties);
        auto& node = d.NodeAs<ScriptNodeFreezeInput>();
        int mode = 0;
        // The answer is always false, so every true output comes from the node's own timing. The
        // callback only records the mode it is asked to apply.
        d.answer = [&](ScriptNode&) {
            mode = node.active ? (node.freezeCamera ? 2 : 1) : 0;
            return false;
        };
        std::vector<int> modes;
        std::vector<bool> outputs;
        for (bool input : c.inputs) {
            outputs.push_back(d.Step(input));
            modes.push_back(mode);
        }
        EXPECT_EQ(outputs, c.outputs);
        EXPECT_EQ(modes, c.modes);
    }
}

TEST(GameScriptNodeStaged, ForceMoveRunsOnce)
{
    DrivenNode d("ForceMove");
    auto& node = d.NodeAs<ScriptNodeForceMove>();
    // Requested -> moving -> done (true once) -> finished for good.
    d.answer = [&node](ScriptNode&) {
        switch (node.state) {
        case ForceMoveState::Requested:
            node.state = ForceMoveState::Moving;
            return false;
        case ForceMoveState::Moving:
            node.state = ForceMoveState::Finished;
            return true;
        default:
            return false;
        }
    };
    EXPECT_EQ(RunSteps(d, {false, true, false, false, true, false}),
              (std::vector<bool>{false, false, true, false, false, false}));
    EXPECT_EQ(node.state, ForceMoveState::Finished);
    EXPECT_EQ(d.calls, 6);
    // It is a source node of its graph.
    const auto& sources = d.Graph().GetSourceNodes();
    EXPECT_NE(std::find(sources.begin(), sources.end(), d.nodeIndex), sources.end());
}

TEST(GameScriptNodeStaged, ConversationRestartsOnATrueInput)
{
    DrivenNode d("Conversation");
    auto& node = d.NodeAs<ScriptNodeConversation>();
    bool queueIdle = false;
    int startedTimes = 0;
    int conversationSteps = 0; // steps the conversation still runs
    // Plays a queue that may be busy. While it is, the callback marks the node as waiting; once it
    // is free, a conversation starts that needs two more polls before the one that ends it.
    d.answer = [&](ScriptNode&) {
        if (!node.started) {
            if (!queueIdle) {
                node.waiting = true;
                return false;
            }
            node.started = true;
            node.waiting = false;
            ++startedTimes;
            conversationSteps = 2;
            return false;
        }
        if (conversationSteps == 0) {
            node.started = false;
            return true;
        }
        --conversationSteps;
        return false;
    };
    // Waits while the queue is busy, then starts; a true input mid-run starts it anew.
    EXPECT_FALSE(d.Step(true));
    EXPECT_TRUE(node.waiting);
    queueIdle = true;
    // The input is false, so only the waiting flag left by the step before gets the callback asked
    // again.
    EXPECT_FALSE(d.Step(false));
    EXPECT_EQ(startedTimes, 1);
    // The node clears started before it calls, so the callback starts again and sets the count
    // back to 2.
    EXPECT_FALSE(d.Step(true));
    EXPECT_EQ(startedTimes, 2);
    // The count goes from 2 to 1 to 0 with false answers, the third poll finds 0 and answers true,
    // and the fourth step has no run left.
    EXPECT_EQ(RunSteps(d, {false, false, false, false}), (std::vector<bool>{false, false, true, false}));
    const int calls = d.calls;
    EXPECT_FALSE(d.Step(false));
    EXPECT_EQ(d.calls, calls);
}

TEST(GameScriptNodeStaged, ShowCardAndAwaitControlKeepPollingUntilDone)
{
    {
        DrivenNode d("ShowCard");
        auto& node = d.NodeAs<ScriptNodeShowCard>();
        int open = 0;
        d.answer = [&](ScriptNode&) {
            if (!node.showing) {
                node.showing = true;
                open = 2;
                return false;
            }
            // Opened with 2, the card gives 1 on the next poll and 0 on the one after, which
            // closes it. The last step makes no call, hence three in all.
            if (--open > 0)
                return false;
            node.showing = false;
            return true;
        };
        EXPECT_EQ(RunSteps(d, {true, false, false, false}), (std::vector<bool>{false, false, true, false}));
        EXPECT_EQ(d.calls, 3);
    }
    {
        DrivenNode d("AwaitControl");
        int waits = 2;
        // Counts 1, 0, -1 over three calls, so the third is the first to answer true. The false
        // input before the trigger makes no call.
        d.answer = [&](ScriptNode&) { return --waits < 0; };
        EXPECT_EQ(RunSteps(d, {false, true, false, false, false}),
                  (std::vector<bool>{false, false, false, true, false}));
        EXPECT_EQ(d.calls, 3);
        // The callback never touches the flag, so the node must clear it when the answer is true.
        EXPECT_FALSE(d.NodeAs<ScriptNodeAwaitControl>().waiting);
    }
}

TEST(GameScriptNodeStaged, SavedRunResumesAfterALoad)
{
    DrivenNode d("CameraShake");
    auto& node = d.NodeAs<ScriptNodeCameraShake>();
    d.answer = [&node](ScriptNode&) {
        if (node.remainingTime == ScriptNodeCameraShake::kIdle) {
            node.remainingTime = node.duration;
            return false;
        }
        return node.remainingTime <= 0.0f;
    };
    // The first step starts the shake at 2.0 s and the second takes it to 1.5 s, so the graph is
    // saved in the middle of a run.
    RunSteps(d, {true, false});

    // Loaded, the node keeps its run and only needs its callback again.
    ScriptSystem loaded;
    InputArchive archive(test::SaveGraph(d.Graph()));
    loaded.Load(archive);
    auto& shake = dynamic_cast<ScriptNodeCameraShake&>(*loaded.GetNode(d.nodeIndex));
    EXPECT_EQ(shake.remainingTime, 1.5f);
    EXPECT_EQ(shake.strength, 10.0f);
    // Only an exact 0 counts here, which works because 1.5 less three steps of 0.5 has no rounding
    // error in a float.
    shake.action = [&shake](ScriptNode&) { return shake.remainingTime == 0.0f; };
    auto& probe = dynamic_cast<test::ProbeNode&>(*loaded.GetNode(d.probeIndex));
    for (int i = 0; i < 4; ++i)
        loaded.Update(test::kStep);
    // The list holds only the four updates after the load. The time goes 1.0, 0.5, 0, so the third
    // is true and the fourth finds the node idle.
    EXPECT_EQ(probe.seen, (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(shake.remainingTime, -1.0f);
}

} // namespace
} // namespace qrn
