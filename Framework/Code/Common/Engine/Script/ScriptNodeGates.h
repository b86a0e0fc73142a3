#pragma once
// Boolean gates over the inputs written in this pass, and the commented pass-through.
#include <string>

#include "Framework/Code/Common/Engine/Script/ScriptNode.h"

namespace qrn {

class ScriptNodeAnd : public ScriptNode
{
public:
    void Evaluate(ScriptUpdateContext& context) override;
};

class ScriptNodeOr : public ScriptNode
{
public:
    void Evaluate(ScriptUpdateContext& context) override;
};

class ScriptNodeNot : public ScriptNode
{
public:
    void Evaluate(ScriptUpdateContext& context) override;
};

class ScriptNodeXor : public ScriptNode
{
public:
    void Evaluate(ScriptUpdateContext& context) override;
};

// Passes "some input is true" on; the comment only documents the level.
class ScriptNodeComment : public ScriptNode
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    void Evaluate(ScriptUpdateContext& context) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

private:
    std::string comment_;
};

} // namespace qrn
