#pragma once
// Always: the source node that fires at the start of every pass, for ever or a number of times.
#include <cstdint>

#include "Framework/Code/Common/Engine/Script/ScriptNode.h"

namespace qrn {

class ScriptNodeAlways : public ScriptNode
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    void Evaluate(ScriptUpdateContext& context) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    std::int32_t GetCount() const { return count_; }

private:
    // 0 fires in every pass; above 0 the passes left; -1 spent.
    std::int32_t count_ = 0;
};

} // namespace qrn
