/*
 * Carries values from a node to its successors through the graph's shared connection list, into
 * which inputs_ and outputs_ hold only indices. A write stamps the connection with the pass number
 * and queues its target, and AnyInputTrue checks that stamp on the reading side.
 */
#include "Framework/Code/Common/Engine/Script/ScriptNode.h"

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Engine/Script/ScriptSystem.h"
#include "Framework/Code/Common/Engine/Script/ScriptUpdateContext.h"

namespace qrn {

void ScriptNode::ReadProperties(const PropertyMap&) {}

void ScriptNode::Bind(Entity&, const ScriptConnectionDescription&) {}

void ScriptNode::DebugDraw(qrn::DebugDraw&) {}

// The type name is not in this block: the graph writes it first, since loading needs it to make
// the node.
void ScriptNode::Save(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteString(name_);
    archive.WriteRaw16(rect_);
    archive.WriteRaw4Array(inputs_);
    archive.WriteRaw4Array(outputs_);
}

void ScriptNode::Load(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    name_ = archive.ReadString();
    archive.ReadRaw16(rect_);
    archive.ReadRaw4Array(inputs_);
    archive.ReadRaw4Array(outputs_);
}

// False is written and queued just like true, because ScriptSystem::Update runs a target only when
// all its inputs carry this pass's frame.
void ScriptNode::WriteOutputs(const std::vector<std::int32_t>& connections, bool value, ScriptUpdateContext& context)
{
    std::vector<ScriptConnection>& all = graph_->GetConnections();
    for (const std::int32_t index : connections) {
        ScriptConnection& connection = all[static_cast<std::size_t>(index)];
        connection.frame = context.frame;
        connection.value = value;
        context.next->push_back(connection.target);
    }
}

void ScriptNode::SetOutput(bool value, ScriptUpdateContext& context)
{
    WriteOutputs(outputs_, value, context);
    debugColor_ = value ? kTrueColor : kFalseColor;
}

// False for a node without inputs.
bool ScriptNode::AnyInputTrue(const ScriptUpdateContext& context) const
{
    const std::vector<ScriptConnection>& all = graph_->GetConnections();
    for (const std::int32_t index : inputs_) {
        const ScriptConnection& connection = all[static_cast<std::size_t>(index)];
        if (connection.value && connection.frame == context.frame)
            return true;
    }
    return false;
}

} // namespace qrn
