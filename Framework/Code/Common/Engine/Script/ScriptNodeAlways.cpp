/*
 * Starts the flow of a pass by entering itself in the graph's source list when its properties are
 * read, which needs the graph and index that AddNode sets. Once spent it still writes false, so
 * the nodes behind it keep being evaluated.
 */
#include "Framework/Code/Common/Engine/Script/ScriptNodeAlways.h"

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/PropertyMap.h"
#include "Framework/Code/Common/Engine/Script/ScriptSystem.h"

namespace qrn {

void ScriptNodeAlways::ReadProperties(const PropertyMap& properties)
{
    count_ = properties.GetInt("Trigger Count", 0);
    GetGraph()->AddSourceNode(GetIndex());
}

void ScriptNodeAlways::Evaluate(ScriptUpdateContext& context)
{
    if (count_ < 0) {
        SetOutput(false, context);
        return;
    }
    // A count of 2 goes to 1, then through 0 to -1, since 0 means no limit; both passes output
    // true.
    if (count_ > 0 && --count_ == 0)
        count_ = -1;
    SetOutput(true, context);
}

void ScriptNodeAlways::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    archive.WriteVarUInt(0);
    archive.WriteRaw4(count_);
}

void ScriptNodeAlways::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    archive.ReadRaw4(count_);
}

} // namespace qrn
