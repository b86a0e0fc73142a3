/*
 * Computes each gate's output afresh from its input connections, so the four gates hold no state
 * and save only the base block. The commented pass-through adds one text to that block.
 */
#include "Framework/Code/Common/Engine/Script/ScriptNodeGates.h"

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/PropertyMap.h"
#include "Framework/Code/Common/Engine/Script/ScriptSystem.h"

namespace qrn {

namespace {

// A gate runs only once every input was written in this pass, so the values are current.
std::size_t CountTrueInputs(const ScriptNode& node)
{
    const std::vector<ScriptConnection>& connections = node.GetGraph()->GetConnections();
    std::size_t count = 0;
    for (const std::int32_t input : node.GetInputs())
        count += connections[static_cast<std::size_t>(input)].value ? 1 : 0;
    return count;
}

} // namespace

// With no inputs this compares 0 with 0 and gives true.
void ScriptNodeAnd::Evaluate(ScriptUpdateContext& context)
{
    SetOutput(CountTrueInputs(*this) == GetInputs().size(), context);
}

void ScriptNodeOr::Evaluate(ScriptUpdateContext& context)
{
    SetOutput(AnyInputTrue(context), context);
}

// With several inputs this is true only when none of them is true.
void ScriptNodeNot::Evaluate(ScriptUpdateContext& context)
{
    SetOutput(CountTrueInputs(*this) == 0, context);
}

// True for an odd number of true inputs: one or three give true, two give false.
void ScriptNodeXor::Evaluate(ScriptUpdateContext& context)
{
    SetOutput(CountTrueInputs(*this) % 2 == 1, context);
}

void ScriptNodeComment::ReadProperties(const PropertyMap& properties)
{
    comment_ = properties.GetString("Comment", std::string());
}

void ScriptNodeComment::Evaluate(ScriptUpdateContext& context)
{
    SetOutput(AnyInputTrue(context), context);
}

void ScriptNodeComment::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    archive.WriteVarUInt(0);
    archive.WriteString(comment_);
}

// Reads in the order Save wrote: the base block, the version, then the text.
void ScriptNodeComment::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    comment_ = archive.ReadString();
}

} // namespace qrn
