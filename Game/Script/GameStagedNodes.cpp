/*
 * Runs the game nodes whose work spans several evaluations, keeping each run's progress in the
 * node's own members. Every class has one field table, which its ReadProperties, Save and Load all
 * pass to the shared field helpers. Evaluate weighs the inputs against the run state, decides
 * whether to call RunAction, and gives SetOutput one result on each path. The callback receives
 * the node itself, so it can move on fields such as showing or a camera state, which Evaluate only
 * reads or resets.
 */
#include "Game/Script/GameStagedNodes.h"

#include <algorithm>

#include "Framework/Code/Common/Engine/Script/ScriptUpdateContext.h"
#include "Game/Script/ScriptNodeFields.h"

namespace qrn {

namespace {

constexpr const char* kDuration = "Duration";
// The names given to Easing are arrays, unlike kDuration, because they are template arguments, and
// a pointer to a string literal is not allowed as one.
constexpr char kMovement[] = "Movement";
constexpr char kDefaultMovement[] = "SmoothStep";

// One run of a camera node: a finished run, or an idle node without a true input, resets and
// outputs false; otherwise the callback runs and its first true result of the run is the output.
template <class State, class Action>
bool AdvanceCameraRun(State& state, State finished, bool& reported, bool trigger, Action&& action)
{
    // Finished is tested before the trigger, so an input that is true on this evaluation is used
    // up by the reset and starts nothing. Idle is 0, and states above 0 go on without an input: a
    // camera target in Returning (2) still reaches the callback.
    if (state == finished || (!trigger && ToNumber(state) <= 0)) {
        state = State::Idle;
        // Cleared with the state, or the next run could never output true.
        reported = false;
        return false;
    }
    // The action stands on the left so that it runs on every evaluation of the run. With the test
    // of reported first, the callback would no longer be called after its first true result, and
    // the camera move could not be carried to its end.
    if (action() && !reported) {
        reported = true;
        return true;
    }
    return false;
}

constexpr char kInterpolation[] = "Interpolation";
constexpr char kLinear[] = "Linear";

using Conversation = NodeFields<ScriptNodeConversation>;
// The run flags carry no property name, while the text does. They are in the table so that a
// conversation under way is saved and loaded with the node.
const Conversation::Field kConversationFields[] = {
    Conversation::RunFlag(&ScriptNodeConversation::started), Conversation::RunFlag(&ScriptNodeConversation::waiting),
    Conversation::Text("ConversationName", &ScriptNodeConversation::conversationName)};

using ShowCard = NodeFields<ScriptNodeShowCard>;
const ShowCard::Field kShowCardFields[] = {ShowCard::Text("Card", &ScriptNodeShowCard::card),
                                           ShowCard::RunFlag(&ScriptNodeShowCard::showing)};

using CameraTarget = NodeFields<ScriptNodeCameraTarget>;
// The defaults repeat the member initialisers in the header, such as 1 second and SmoothStep;
// change both together.
const CameraTarget::Field kCameraTargetFields[] = {
    CameraTarget::State<&ScriptNodeCameraTarget::state>("Invalid ScriptNodeCameraTarget state"),
    CameraTarget::Number(kDuration, &ScriptNodeCameraTarget::duration, 1.0f),
    CameraTarget::Number("WaitTime", &ScriptNodeCameraTarget::waitTime, 1.0f),
    CameraTarget::Flag("Return", &ScriptNodeCameraTarget::returnAfter, true),
    CameraTarget::Flag("TriggerAtTarget", &ScriptNodeCameraTarget::triggerAtTarget, false),
    CameraTarget::Id(&ScriptNodeCameraTarget::target),
    CameraTarget::Easing<&ScriptNodeCameraTarget::movement, kMovement, kDefaultMovement>(),
    CameraTarget::RunFlag(&ScriptNodeCameraTarget::reported)};

using CameraReturn = NodeFields<ScriptNodeCameraReturn>;
const CameraReturn::Field kCameraReturnFields[] = {
    CameraReturn::State<&ScriptNodeCameraReturn::state>("Invalid ScriptNodeCameraReturn state"),
    CameraReturn::Number(kDuration, &ScriptNodeCameraReturn::duration, 1.0f),
    CameraReturn::Flag("TriggerAfter", &ScriptNodeCameraReturn::triggerAfter, false),
    CameraReturn::Easing<&ScriptNodeCameraReturn::movement, kMovement, kDefaultMovement>(),
    CameraReturn::RunFlag(&ScriptNodeCameraReturn::reported)};

using CameraShake = NodeFields<ScriptNodeCameraShake>;
// The run number rests at kIdle, -1, and not at 0, because 0 marks a shake that has just ended.
const CameraShake::Field kCameraShakeFields[] = {
    CameraShake::RunNumber(&ScriptNodeCameraShake::remainingTime, ScriptNodeCameraShake::kIdle),
    CameraShake::Number("Strength", &ScriptNodeCameraShake::strength, 10.0f),
    CameraShake::Number(kDuration, &ScriptNodeCameraShake::duration, 2.0f),
    CameraShake::Easing<&ScriptNodeCameraShake::interpolation, kInterpolation, kLinear>()};

using ForceMove = NodeFields<ScriptNodeForceMove>;
const ForceMove::Field kForceMoveFields[] = {
    ForceMove::State<&ScriptNodeForceMove::state>("Invalid ScriptNodeForceMove state"),
    ForceMove::Text("Tutorial", &ScriptNodeForceMove::tutorial), ForceMove::Id(&ScriptNodeForceMove::target)};

using FreezeInput = NodeFields<ScriptNodeFreezeInput>;
const FreezeInput::Field kFreezeInputFields[] = {
    FreezeInput::Flag("FreezeCamera", &ScriptNodeFreezeInput::freezeCamera, true),
    FreezeInput::Number(kDuration, &ScriptNodeFreezeInput::duration, 0.0f),
    FreezeInput::RunFlag(&ScriptNodeFreezeInput::active),
    FreezeInput::RunNumber(&ScriptNodeFreezeInput::remainingTime, 0.0f)};

using AwaitControl = NodeFields<ScriptNodeAwaitControl>;
const AwaitControl::Field kAwaitControlFields[] = {AwaitControl::RunFlag(&ScriptNodeAwaitControl::waiting)};

} // namespace

void ScriptNodeConversation::ReadProperties(const PropertyMap& properties)
{
    ReadFieldProperties(*this, properties, kConversationFields);
}

// The output is the callback's own result; no flag here holds back a second true.
void ScriptNodeConversation::Evaluate(ScriptUpdateContext& context)
{
    bool output = false;
    if (AnyInputTrue(context)) {
        // Cleared before the callback runs, so that it sees a new run even when a conversation was
        // already started.
        started = false;
        output = RunAction();
    } else if (started || waiting) {
        output = RunAction();
    }
    SetOutput(output, context);
}

void ScriptNodeConversation::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteFields(archive, *this, kConversationFields);
}

// The base part is read first because Save writes it first; the other nodes here keep the same
// order.
void ScriptNodeConversation::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kConversationFields);
}

void ScriptNodeShowCard::ReadProperties(const PropertyMap& properties)
{
    ReadFieldProperties(*this, properties, kShowCardFields);
}

void ScriptNodeShowCard::Evaluate(ScriptUpdateContext& context)
{
    // With no true input and no card showing, the callback is skipped and the output is false.
    // Nothing here clears showing, so the node keeps calling the callback until that field is
    // reset.
    const bool output = (AnyInputTrue(context) || showing) && RunAction();
    SetOutput(output, context);
}

void ScriptNodeShowCard::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteFields(archive, *this, kShowCardFields);
}

void ScriptNodeShowCard::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kShowCardFields);
}

void ScriptNodeCameraTarget::ReadProperties(const PropertyMap& properties)
{
    ReadFieldProperties(*this, properties, kCameraTargetFields);
}

// Stores the id and not the entity, so the target can be saved with the node. A later Bind
// replaces an earlier one.
void ScriptNodeCameraTarget::Bind(Entity& entity, const ScriptConnectionDescription&)
{
    target = entity.id;
}

void ScriptNodeCameraTarget::Evaluate(ScriptUpdateContext& context)
{
    const bool output = AdvanceCameraRun(state, CameraTargetState::Finished, reported, AnyInputTrue(context),
                                         [this] { return RunAction(); });
    SetOutput(output, context);
}

void ScriptNodeCameraTarget::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteFields(archive, *this, kCameraTargetFields);
}

void ScriptNodeCameraTarget::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kCameraTargetFields);
}

void ScriptNodeCameraReturn::ReadProperties(const PropertyMap& properties)
{
    ReadFieldProperties(*this, properties, kCameraReturnFields);
}

void ScriptNodeCameraReturn::Evaluate(ScriptUpdateContext& context)
{
    const bool output = AdvanceCameraRun(state, CameraReturnState::Finished, reported, AnyInputTrue(context),
                                         [this] { return RunAction(); });
    SetOutput(output, context);
}

void ScriptNodeCameraReturn::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteFields(archive, *this, kCameraReturnFields);
}

void ScriptNodeCameraReturn::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kCameraReturnFields);
}

void ScriptNodeCameraShake::ReadProperties(const PropertyMap& properties)
{
    ReadFieldProperties(*this, properties, kCameraShakeFields);
}

void ScriptNodeCameraShake::Evaluate(ScriptUpdateContext& context)
{
    // Taken before the time is reduced, so the evaluation that brings it to 0 still calls the
    // callback once. With 0.1 s left and a step of 0.25 s, the callback sees 0; the next
    // evaluation without an input sets kIdle.
    const bool wasRunning = remainingTime > 0.0f;
    if (wasRunning)
        remainingTime = std::max(remainingTime - context.stepTime, 0.0f);
    bool output = false;
    if (AnyInputTrue(context) || wasRunning)
        output = RunAction();
    else
        remainingTime = kIdle;
    SetOutput(output, context);
}

void ScriptNodeCameraShake::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteFields(archive, *this, kCameraShakeFields);
}

void ScriptNodeCameraShake::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kCameraShakeFields);
}

void ScriptNodeForceMove::ReadProperties(const PropertyMap& properties)
{
    ReadFieldProperties(*this, properties, kForceMoveFields);
    MakeSourceNode(*this);
}

void ScriptNodeForceMove::Bind(Entity& entity, const ScriptConnectionDescription&)
{
    target = entity.id;
}

// Calls the callback on every evaluation, also when idle or finished, so the callback has to
// answer for those states too. An input counts only in Idle and no path here leads back to it, so
// a later trigger does not restart the move.
void ScriptNodeForceMove::Evaluate(ScriptUpdateContext& context)
{
    // Done before the callback, which thus sees Requested on the same evaluation as the input.
    if (state == ForceMoveState::Idle && AnyInputTrue(context))
        state = ForceMoveState::Requested;
    SetOutput(RunAction(), context);
}

void ScriptNodeForceMove::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteFields(archive, *this, kForceMoveFields);
}

void ScriptNodeForceMove::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kForceMoveFields);
}

void ScriptNodeFreezeInput::ReadProperties(const PropertyMap& properties)
{
    ReadFieldProperties(*this, properties, kFreezeInputFields);
}

// The evaluation that triggers also counts down. With a duration of 1 s and steps of 0.25 s, the
// time left goes 0.75, 0.5, 0.25, 0, and the output is true on the fourth evaluation.
void ScriptNodeFreezeInput::Evaluate(ScriptUpdateContext& context)
{
    const bool trigger = AnyInputTrue(context);
    if (!trigger && !active) {
        SetOutput(false, context);
        return;
    }
    if (trigger || !active) {
        // The callback applies the freeze while the node is active.
        remainingTime = duration;
        active = true;
        RunAction();
    }
    if (remainingTime > 0.0f) {
        remainingTime -= context.stepTime;
        if (remainingTime <= 0.0f) {
            // ... and lifts it once the node is not.
            remainingTime = 0.0f;
            active = false;
            RunAction();
        }
    }
    // Also true at once for a duration of 0: the countdown is skipped, so the callback ran only to
    // freeze and not to lift. Clearing active then lets the node rest until the next input.
    const bool done = remainingTime <= 0.0f;
    if (done)
        active = false;
    SetOutput(done, context);
}

void ScriptNodeFreezeInput::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteFields(archive, *this, kFreezeInputFields);
}

void ScriptNodeFreezeInput::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kFreezeInputFields);
}

void ScriptNodeAwaitControl::ReadProperties(const PropertyMap& properties)
{
    ReadFieldProperties(*this, properties, kAwaitControlFields);
}

void ScriptNodeAwaitControl::Evaluate(ScriptUpdateContext& context)
{
    bool output = false;
    // Once waiting is set, a single true input is enough. If the callback answers false, false,
    // true, the outputs are the same, and the node can then be triggered again.
    if (waiting || AnyInputTrue(context)) {
        waiting = true;
        if (RunAction()) {
            waiting = false;
            output = true;
        }
    }
    SetOutput(output, context);
}

void ScriptNodeAwaitControl::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteFields(archive, *this, kAwaitControlFields);
}

void ScriptNodeAwaitControl::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kAwaitControlFields);
}

} // namespace qrn
