#pragma once
// Nodes that remember their inputs: Toggle flips a held state, Once fires a single time.
#include "Framework/Code/Common/Engine/Script/ScriptNode.h"

namespace qrn {

class ScriptNodeToggle : public ScriptNode
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    void Evaluate(ScriptUpdateContext& context) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    bool GetState() const { return state_; }

private:
    bool toggleable_ = true;
    bool state_ = false;
    bool toggledOnce_ = false;
};

class ScriptNodeOnce : public ScriptNode
{
public:
    void Evaluate(ScriptUpdateContext& context) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

private:
    bool fired_ = false;
};

} // namespace qrn
