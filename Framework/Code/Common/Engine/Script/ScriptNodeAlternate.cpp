/*
 * Steps portIndex_ round the four ports as true inputs arrive, while cyclesLeft_ counts the wraps
 * back to the first port. ScriptSystem::Connect fills ports_ beside the base's outputs_, and
 * Evaluate writes through ports_ alone.
 */
#include "Framework/Code/Common/Engine/Script/ScriptNodeAlternate.h"

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/PropertyMap.h"
#include "Framework/Code/Common/Engine/Script/ScriptUpdateContext.h"

namespace qrn {

void ScriptNodeAlternate::ReadProperties(const PropertyMap& properties)
{
    // Any start is taken onto the four ports, negative ones included.
    const std::int32_t start = properties.GetInt("Start", 0);
    // A start of -1 becomes -1 + 4 = 3, and 5 becomes 1.
    portIndex_ = ((start % kPortCount) + kPortCount) % kPortCount;
    cyclesLeft_ = properties.GetInt("Times", 0);
    skipEmpty_ = properties.GetBool("SkipEmpty", true);
}

int ScriptNodeAlternate::PortOfContact(std::string_view contact)
{
    if (contact.size() != 4 || contact.substr(0, 3) != "out" || contact[3] < '1' || contact[3] > '4')
        return -1;
    return contact[3] - '1';
}

void ScriptNodeAlternate::AddPortConnection(int port, std::int32_t connection)
{
    ports_[static_cast<std::size_t>(port)].push_back(connection);
}

// Zero in cyclesLeft_ means no limit, so a count that runs down to 0 is turned into -1. With Times
// 1 and Start 2 the wrap comes after two steps, so only the third and fourth ports get a turn.
void ScriptNodeAlternate::Advance()
{
    portIndex_ = (portIndex_ + 1) % kPortCount;
    if (portIndex_ == 0 && cyclesLeft_ > 0) {
        --cyclesLeft_;
        if (cyclesLeft_ == 0)
            cyclesLeft_ = -1;
    }
}

void ScriptNodeAlternate::Evaluate(ScriptUpdateContext& context)
{
    int chosen = -1;
    if (cyclesLeft_ >= 0 && AnyInputTrue(context)) {
        // Skipping goes through Advance too, so passing empty ports can use up the last cycle;
        // hence the second test of cyclesLeft_ below. Four advances mean that every port is empty.
        if (skipEmpty_) {
            int advances = 0;
            while (ports_[static_cast<std::size_t>(portIndex_)].empty()) {
                Advance();
                if (++advances == kPortCount) {
                    cyclesLeft_ = -1;
                    break;
                }
            }
        }
        if (cyclesLeft_ >= 0) {
            // Taken before advancing, so the input that ends the last cycle still fires its port.
            chosen = portIndex_;
            Advance();
        }
    }
    // Ports not chosen are written false, so that their targets are not left waiting for an input.
    for (int p = 0; p < kPortCount; ++p)
        WriteOutputs(ports_[static_cast<std::size_t>(p)], p == chosen, context);
}

void ScriptNodeAlternate::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    archive.WriteVarUInt(0);
    archive.WriteRaw4(portIndex_);
    archive.WriteRaw4(cyclesLeft_);
    archive.WriteBool(skipEmpty_);
    for (const std::vector<std::int32_t>& port : ports_)
        archive.WriteRaw4Array(port);
}

void ScriptNodeAlternate::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    archive.ReadRaw4(portIndex_);
    // A port index outside the four ports would index past them.
    archive.Check(portIndex_ >= 0 && portIndex_ < kPortCount, "Invalid ScriptNodeAlternate port");
    archive.ReadRaw4(cyclesLeft_);
    skipEmpty_ = archive.ReadBool();
    for (std::vector<std::int32_t>& port : ports_)
        archive.ReadRaw4Array(port);
}

} // namespace qrn
