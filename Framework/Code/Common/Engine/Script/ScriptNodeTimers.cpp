/*
 * Counts time down by the pass's step, but only when the node is evaluated, so a timer stands
 * still in passes that do not write all its inputs. Delay holds a true input back until its
 * countdown ends, and Cooldown passes one on at once and then blocks.
 */
#include "Framework/Code/Common/Engine/Script/ScriptNodeTimers.h"

#include <algorithm>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/PropertyMap.h"
#include "Framework/Code/Common/Engine/Script/ScriptUpdateContext.h"

namespace qrn {

void ScriptNodeDelay::ReadProperties(const PropertyMap& properties)
{
    durationSeconds_ = properties.GetFloat("Delay", kDefaultDelaySeconds);
    remainingSeconds_ = 0.0f;
    running_ = false;
}

// The step of the triggering pass already counts: with a duration of 1.0 and steps of 0.25, the
// input's own pass leaves 0.75 and the third pass after it outputs true. An input that stays true
// keeps resetting the countdown to 1.0, so it ends only after the input turns false.
void ScriptNodeDelay::Evaluate(ScriptUpdateContext& context)
{
    const bool fired = AnyInputTrue(context);
    if (running_ || fired) {
        // A true input restarts the countdown from the full duration.
        if (fired)
            remainingSeconds_ = durationSeconds_;
        running_ = true;
        if (remainingSeconds_ > 0.0f) {
            remainingSeconds_ -= context.stepTime;
            if (remainingSeconds_ <= 0.0f) {
                remainingSeconds_ = 0.0f;
                running_ = false;
                SetOutput(true, context);
                return;
            }
        }
    }
    SetOutput(false, context);
    // Comes after SetOutput, which would otherwise overwrite the running colour with the false
    // one.
    if (running_ && remainingSeconds_ > 0.0f)
        SetDebugColor(kRunningColor);
}

void ScriptNodeDelay::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    archive.WriteVarUInt(0);
    archive.WriteRaw4(remainingSeconds_);
    archive.WriteRaw4(durationSeconds_);
    archive.WriteBool(running_);
}

void ScriptNodeDelay::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    archive.ReadRaw4(remainingSeconds_);
    archive.ReadRaw4(durationSeconds_);
    running_ = archive.ReadBool();
}

void ScriptNodeCooldown::ReadProperties(const PropertyMap& properties)
{
    remainingSeconds_ = properties.GetFloat("Start", 0.0f);
    durationSeconds_ = properties.GetFloat("Cooldown", kDefaultCooldownSeconds);
}

void ScriptNodeCooldown::Evaluate(ScriptUpdateContext& context)
{
    // Clamping to exactly 0 is what makes the equality test on the next line valid.
    remainingSeconds_ = std::max(remainingSeconds_ - context.stepTime, 0.0f);
    // Inputs during the cooldown are dropped, not remembered. With a duration of 1.0 and steps of
    // 0.25, a constant true input fires in passes 1, 5 and 9.
    const bool fire = remainingSeconds_ == 0.0f && AnyInputTrue(context);
    if (fire)
        remainingSeconds_ = durationSeconds_;
    SetOutput(fire, context);
}

void ScriptNodeCooldown::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    archive.WriteVarUInt(0);
    archive.WriteRaw4(remainingSeconds_);
    archive.WriteRaw4(durationSeconds_);
}

void ScriptNodeCooldown::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    archive.ReadRaw4(remainingSeconds_);
    archive.ReadRaw4(durationSeconds_);
}

} // namespace qrn
