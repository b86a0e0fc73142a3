/*
 * Lets a script change or test program settings through the SettingsHandler singleton, which is
 * looked up at each use and may be null. The set and increase nodes act on a true input and pass
 * it on, while the equals node lets it through only if the comparison holds. The three types share
 * the helpers that save and load their texts.
 */
#include "Framework/Code/Common/Engine/Script/ScriptNodeSettings.h"

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/PropertyMap.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"

namespace qrn {

namespace {

// The setting name and the value text: the block SettingSet and SettingEquals share.
void ReadSettingAndValue(const PropertyMap& properties, std::string& setting, std::string& value)
{
    setting = properties.GetString("Setting", std::string());
    value = properties.GetString("Value", std::string());
}

// A null second text means the type has only one. Nothing in the archive records this, so a type's
// Save and Load must agree on whether they pass a second text.
void SaveTexts(OutputArchive& archive, const std::string& first, const std::string* second)
{
    archive.WriteVarUInt(0);
    archive.WriteString(first);
    if (second != nullptr)
        archive.WriteString(*second);
}

void LoadTexts(InputArchive& archive, std::string& first, std::string* second)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    first = archive.ReadString();
    if (second != nullptr)
        *second = archive.ReadString();
}

} // namespace

void ScriptNodeSettingSet::ReadProperties(const PropertyMap& properties)
{
    ReadSettingAndValue(properties, setting_, value_);
}

void ScriptNodeSettingSet::Evaluate(ScriptUpdateContext& context)
{
    // The output follows the input even when there is no handler and nothing was set.
    const bool fire = AnyInputTrue(context);
    // The value is written again in each evaluation with a true input, not just when the input
    // turns true.
    if (fire)
        if (SettingsHandler* settings = SettingsHandler::GetInstance())
            settings->SetValue(setting_, Variant(value_));
    SetOutput(fire, context);
}

void ScriptNodeSettingSet::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    SaveTexts(archive, setting_, &value_);
}

void ScriptNodeSettingSet::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    LoadTexts(archive, setting_, &value_);
}

void ScriptNodeSettingIncrease::ReadProperties(const PropertyMap& properties)
{
    setting_ = properties.GetString("Setting", std::string());
}

// An input that stays true for three passes adds 3; a Once node in front limits it to a single
// step.
void ScriptNodeSettingIncrease::Evaluate(ScriptUpdateContext& context)
{
    const bool fire = AnyInputTrue(context);
    if (fire)
        if (SettingsHandler* settings = SettingsHandler::GetInstance())
            settings->SetValue(setting_, Variant(settings->GetInt(setting_) + 1));
    SetOutput(fire, context);
}

void ScriptNodeSettingIncrease::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    SaveTexts(archive, setting_, nullptr);
}

void ScriptNodeSettingIncrease::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    LoadTexts(archive, setting_, nullptr);
}

void ScriptNodeSettingEquals::ReadProperties(const PropertyMap& properties)
{
    ReadSettingAndValue(properties, setting_, value_);
}

void ScriptNodeSettingEquals::Evaluate(ScriptUpdateContext& context)
{
    // The order of the tests matters: the handler is checked for null before ValueEquals is called
    // on it, and without a true input no comparison is made. A missing handler gives false here,
    // unlike in the two nodes above.
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    SetOutput(AnyInputTrue(context) && settings != nullptr && settings->ValueEquals(setting_, value_), context);
}

void ScriptNodeSettingEquals::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    SaveTexts(archive, setting_, &value_);
}

void ScriptNodeSettingEquals::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    LoadTexts(archive, setting_, &value_);
}

} // namespace qrn
