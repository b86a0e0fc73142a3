#pragma once
// Alternate: each true input fires the next of four output ports, for a number of cycles.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Framework/Code/Common/Engine/Script/ScriptNode.h"

namespace qrn {

class ScriptNodeAlternate : public ScriptNode
{
public:
    static constexpr std::string_view kTypeName = "Alternate";
    static constexpr int kPortCount = 4;

    void ReadProperties(const PropertyMap& properties) override;
    void Evaluate(ScriptUpdateContext& context) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    // 0-3 for the source contacts "out1" to "out4", else -1.
    static int PortOfContact(std::string_view contact);
    void AddPortConnection(int port, std::int32_t connection);
    const std::vector<std::int32_t>& GetPort(int port) const { return ports_[static_cast<std::size_t>(port)]; }
    std::int32_t GetPortIndex() const { return portIndex_; }
    std::int32_t GetCyclesLeft() const { return cyclesLeft_; }

private:
    void Advance();

    std::int32_t portIndex_ = 0;
    std::int32_t cyclesLeft_ = 0; // -1: exhausted
    bool skipEmpty_ = true;
    std::array<std::vector<std::int32_t>, kPortCount> ports_;
};

} // namespace qrn
