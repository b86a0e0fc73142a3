/*
 * Keeps state between passes and saves it with the node, so a loaded graph neither loses a
 * toggle's position nor fires a spent Once again.
 */
#include "Framework/Code/Common/Engine/Script/ScriptNodeLatches.h"

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/PropertyMap.h"

namespace qrn {

void ScriptNodeToggle::ReadProperties(const PropertyMap& properties)
{
    state_ = properties.GetBool("On", false);
    toggleable_ = properties.GetBool("Toggleable", true);
    toggledOnce_ = false;
}

// The input's level counts, not its change: starting from false, an input that stays true for two
// passes gives true, then false. Without toggleable_ only the first true input flips the state,
// and the held state is output in every run.
void ScriptNodeToggle::Evaluate(ScriptUpdateContext& context)
{
    if (AnyInputTrue(context) && (toggleable_ || !toggledOnce_)) {
        state_ = !state_;
        toggledOnce_ = true;
    }
    SetOutput(state_, context);
}

void ScriptNodeToggle::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    archive.WriteVarUInt(0);
    archive.WriteBool(toggleable_);
    archive.WriteBool(state_);
    archive.WriteBool(toggledOnce_);
}

void ScriptNodeToggle::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    toggleable_ = archive.ReadBool();
    state_ = archive.ReadBool();
    toggledOnce_ = archive.ReadBool();
}

void ScriptNodeOnce::Evaluate(ScriptUpdateContext& context)
{
    // Later true inputs give false, because fired_ is never cleared here.
    const bool fire = !fired_ && AnyInputTrue(context);
    if (fire)
        fired_ = true;
    SetOutput(fire, context);
}

void ScriptNodeOnce::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    archive.WriteVarUInt(0);
    archive.WriteBool(fired_);
}

void ScriptNodeOnce::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    fired_ = archive.ReadBool();
}

} // namespace qrn
