#pragma once
// Nodes that write or compare settings of the running program's SettingsHandler.
#include <string>

#include "Framework/Code/Common/Engine/Script/ScriptNode.h"

namespace qrn {

// Sets the setting to the value text while some input is true.
class ScriptNodeSettingSet : public ScriptNode
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    void Evaluate(ScriptUpdateContext& context) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

private:
    std::string setting_;
    std::string value_;
};

// Adds 1 to the setting at every evaluation with a true input.
class ScriptNodeSettingIncrease : public ScriptNode
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    void Evaluate(ScriptUpdateContext& context) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

private:
    std::string setting_;
};

// True while some input is true and the setting equals the value text.
class ScriptNodeSettingEquals : public ScriptNode
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    void Evaluate(ScriptUpdateContext& context) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

private:
    std::string setting_;
    std::string value_;
};

} // namespace qrn
