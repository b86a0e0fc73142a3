#include "Game/Script/GameStagedNodes.h"

#include <algorithm>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/PropertyMap.h"
#include "Framework/Code/Common/Engine/Script/ScriptUpdateContext.h"
#include "Game/Script/ScriptNodeProperties.h"

namespace qrn {

namespace {

constexpr const char* kDuration = "Duration";
constexpr const char* kMovement = "Movement";
constexpr const char* kDefaultMovement = "SmoothStep";

// One run of a camera node: a finished run, or an idle node without a true input, resets and
// outputs false; otherwise the callback runs and its first true result of the run is the output.
template <class State, class Action>
bool AdvanceCameraRun(State& state, State finished, bool& reported, bool trigger, Action&& action)
{
    if (state == finished || (!trigger && ToNumber(state) <= 0)) {
        state = State::Idle;
        reported = false;
        return false;
    }
    if (action() && !reported) {
        reported = true;
        return true;
    }
    return false;
}

template <class State>
State ReadState(InputArchive& archive, const char* invalidText)
{
    const auto state = static_cast<State>(ReadEnumByteValue(archive));
    archive.Check(IsDeclared(state), invalidText);
    return state;
}

EasingType ReadEasing(InputArchive& archive)
{
    return static_cast<EasingType>(ReadEnumByteValue(archive));
}

} // namespace

void ScriptNodeConversation::ReadProperties(const PropertyMap& properties)
{
    conversationName = properties.GetString("ConversationName", "");
    started = false;
    waiting = false;
}

void ScriptNodeConversation::Evaluate(ScriptUpdateContext& context)
{
    bool output = false;
    if (AnyInputTrue(context)) {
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
    WriteNodeBlockVersion(archive);
    archive.WriteBool(started);
    archive.WriteBool(waiting);
    archive.WriteString(conversationName);
}

void ScriptNodeConversation::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadNodeBlockVersion(archive);
    started = archive.ReadBool();
    waiting = archive.ReadBool();
    conversationName = archive.ReadString();
}

void ScriptNodeShowCard::ReadProperties(const PropertyMap& properties)
{
    card = properties.GetString("Card", "");
    showing = false;
}

void ScriptNodeShowCard::Evaluate(ScriptUpdateContext& context)
{
    const bool output = (AnyInputTrue(context) || showing) && RunAction();
    SetOutput(output, context);
}

void ScriptNodeShowCard::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteTextFlagBlock(archive, card, showing);
}

void ScriptNodeShowCard::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadTextFlagBlock(archive, card, showing);
}

void ScriptNodeCameraTarget::ReadProperties(const PropertyMap& properties)
{
    duration = properties.GetFloat(kDuration, 1.0f);
    waitTime = properties.GetFloat("WaitTime", 1.0f);
    returnAfter = properties.GetBool("Return", true);
    triggerAtTarget = properties.GetBool("TriggerAtTarget", false);
    movement = ReadEasingProperty(properties, kMovement, kDefaultMovement);
    state = CameraTargetState::Idle;
    reported = false;
}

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
    WriteNodeBlockVersion(archive);
    WriteEnumByteValue(archive, ToNumber(state));
    archive.WriteRaw4(duration);
    archive.WriteRaw4(waitTime);
    archive.WriteBool(returnAfter);
    archive.WriteBool(triggerAtTarget);
    WriteTargetId(archive, target);
    WriteEnumByteValue(archive, ToNumber(movement));
    archive.WriteBool(reported);
}

void ScriptNodeCameraTarget::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadNodeBlockVersion(archive);
    state = ReadState<CameraTargetState>(archive, "Invalid ScriptNodeCameraTarget state");
    archive.ReadRaw4(duration);
    archive.ReadRaw4(waitTime);
    returnAfter = archive.ReadBool();
    triggerAtTarget = archive.ReadBool();
    target = ReadTargetId(archive);
    movement = ReadEasing(archive);
    reported = archive.ReadBool();
}

void ScriptNodeCameraReturn::ReadProperties(const PropertyMap& properties)
{
    duration = properties.GetFloat(kDuration, 1.0f);
    triggerAfter = properties.GetBool("TriggerAfter", false);
    movement = ReadEasingProperty(properties, kMovement, kDefaultMovement);
    state = CameraReturnState::Idle;
    reported = false;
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
    WriteNodeBlockVersion(archive);
    WriteEnumByteValue(archive, ToNumber(state));
    archive.WriteRaw4(duration);
    archive.WriteBool(triggerAfter);
    WriteEnumByteValue(archive, ToNumber(movement));
    archive.WriteBool(reported);
}

void ScriptNodeCameraReturn::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadNodeBlockVersion(archive);
    state = ReadState<CameraReturnState>(archive, "Invalid ScriptNodeCameraReturn state");
    archive.ReadRaw4(duration);
    triggerAfter = archive.ReadBool();
    movement = ReadEasing(archive);
    reported = archive.ReadBool();
}

void ScriptNodeCameraShake::ReadProperties(const PropertyMap& properties)
{
    strength = properties.GetFloat("Strength", 10.0f);
    duration = properties.GetFloat(kDuration, 2.0f);
    interpolation = ReadEasingProperty(properties, "Interpolation", "Linear");
    remainingTime = kIdle;
}

void ScriptNodeCameraShake::Evaluate(ScriptUpdateContext& context)
{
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
    WriteNodeBlockVersion(archive);
    archive.WriteRaw4(remainingTime);
    archive.WriteRaw4(strength);
    archive.WriteRaw4(duration);
    WriteEnumByteValue(archive, ToNumber(interpolation));
}

void ScriptNodeCameraShake::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadNodeBlockVersion(archive);
    archive.ReadRaw4(remainingTime);
    archive.ReadRaw4(strength);
    archive.ReadRaw4(duration);
    interpolation = ReadEasing(archive);
}

void ScriptNodeForceMove::ReadProperties(const PropertyMap& properties)
{
    tutorial = properties.GetString("Tutorial", "");
    state = ForceMoveState::Idle;
    MakeSourceNode(*this);
}

void ScriptNodeForceMove::Bind(Entity& entity, const ScriptConnectionDescription&)
{
    target = entity.id;
}

void ScriptNodeForceMove::Evaluate(ScriptUpdateContext& context)
{
    if (state == ForceMoveState::Idle && AnyInputTrue(context))
        state = ForceMoveState::Requested;
    SetOutput(RunAction(), context);
}

void ScriptNodeForceMove::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteNodeBlockVersion(archive);
    WriteEnumByteValue(archive, ToNumber(state));
    archive.WriteString(tutorial);
    WriteTargetId(archive, target);
}

void ScriptNodeForceMove::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadNodeBlockVersion(archive);
    state = ReadState<ForceMoveState>(archive, "Invalid ScriptNodeForceMove state");
    tutorial = archive.ReadString();
    target = ReadTargetId(archive);
}

void ScriptNodeFreezeInput::ReadProperties(const PropertyMap& properties)
{
    freezeCamera = properties.GetBool("FreezeCamera", true);
    duration = properties.GetFloat(kDuration, 0.0f);
    active = false;
    remainingTime = 0.0f;
}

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
    const bool done = remainingTime <= 0.0f;
    if (done)
        active = false;
    SetOutput(done, context);
}

void ScriptNodeFreezeInput::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteNodeBlockVersion(archive);
    archive.WriteBool(freezeCamera);
    archive.WriteRaw4(duration);
    archive.WriteBool(active);
    archive.WriteRaw4(remainingTime);
}

void ScriptNodeFreezeInput::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadNodeBlockVersion(archive);
    freezeCamera = archive.ReadBool();
    archive.ReadRaw4(duration);
    active = archive.ReadBool();
    archive.ReadRaw4(remainingTime);
}

void ScriptNodeAwaitControl::ReadProperties(const PropertyMap&)
{
    waiting = false;
}

void ScriptNodeAwaitControl::Evaluate(ScriptUpdateContext& context)
{
    bool output = false;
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
    WriteNodeBlockVersion(archive);
    archive.WriteBool(waiting);
}

void ScriptNodeAwaitControl::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadNodeBlockVersion(archive);
    waiting = archive.ReadBool();
}

} // namespace qrn
