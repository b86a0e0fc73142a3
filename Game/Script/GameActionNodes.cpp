#include "Game/Script/GameActionNodes.h"

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/PropertyMap.h"

namespace qrn {

namespace {
constexpr const char* kTutorial = "Tutorial";
constexpr const char* kAction = "Action";
constexpr const char* kText = "Text";
} // namespace

void ScriptNode_ActionOnTarget::Bind(Entity& entity, const ScriptConnectionDescription&)
{
    target = entity.id;
}

void ScriptNode_TargetOnlyAction::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteWordBlock(archive, target.value);
}

void ScriptNode_TargetOnlyAction::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    target = ScriptTargetId(ReadWordBlock(archive));
}

void ScriptNodeSetEnabled::ReadProperties(const PropertyMap& properties)
{
    silent = properties.GetBool("Silent", false);
}

void ScriptNodeSetEnabled::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteIdFlagBlock(archive, target, silent);
}

void ScriptNodeSetEnabled::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadIdFlagBlock(archive, target, silent);
}

void ScriptNodeSetActivationBlock::ReadProperties(const PropertyMap& properties)
{
    block = properties.GetBool("ActivationBlock", true);
}

void ScriptNodeSetActivationBlock::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteIdFlagBlock(archive, target, block);
}

void ScriptNodeSetActivationBlock::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadIdFlagBlock(archive, target, block);
}

void ScriptNodeSpawn::ReadProperties(const PropertyMap& properties)
{
    type = properties.GetString("Type", "");
    settle = properties.GetBool("Settle", true);
    alert = properties.GetBool("Alert", true);
}

void ScriptNodeSpawn::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteNodeBlockVersion(archive);
    WriteTargetId(archive, target);
    archive.WriteString(type);
    archive.WriteBool(settle);
    archive.WriteBool(alert);
}

void ScriptNodeSpawn::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadNodeBlockVersion(archive);
    target = ReadTargetId(archive);
    type = archive.ReadString();
    settle = archive.ReadBool();
    alert = archive.ReadBool();
}

void ScriptNode_TextAction::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteTextBlock(archive, text);
}

void ScriptNode_TextAction::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadTextBlock(archive, text);
}

void ScriptNode_TextAction::ReadText(const PropertyMap& properties, const char* name)
{
    text = properties.GetString(name, "");
}

void ScriptNodeSpeak::ReadProperties(const PropertyMap& properties)
{
    ReadText(properties, "LocalizationLine");
}

void ScriptNodeTutorial::ReadProperties(const PropertyMap& properties)
{
    ReadText(properties, kTutorial);
}

void ScriptNodeMusic::ReadProperties(const PropertyMap& properties)
{
    ReadText(properties, "Music");
}

void ScriptNodeObjectiveDone::ReadProperties(const PropertyMap& properties)
{
    ReadText(properties, "Target");
}

void ScriptNodeMoveTo::Bind(Entity& entity, const ScriptConnectionDescription&)
{
    if (entity.type == EntityType::GameObject && entity.IsActor())
        unit = entity.id;
    else if (entity.type == EntityType::ShapeObject)
        destination = entity.id;
}

void ScriptNodeMoveTo::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteNodeBlockVersion(archive);
    WriteTargetId(archive, unit);
    WriteTargetId(archive, destination);
}

void ScriptNodeMoveTo::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadNodeBlockVersion(archive);
    unit = ReadTargetId(archive);
    destination = ReadTargetId(archive);
}

void ScriptNodeTutorialButtons::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteNodeBlockVersion(archive);
}

void ScriptNodeTutorialButtons::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadNodeBlockVersion(archive);
}

void ScriptNodeTutorialLocator::ReadProperties(const PropertyMap& properties)
{
    tutorial = properties.GetString(kTutorial, "");
}

void ScriptNodeTutorialLocator::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteNodeBlockVersion(archive);
    archive.WriteString(tutorial);
    WriteTargetId(archive, target);
}

void ScriptNodeTutorialLocator::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadNodeBlockVersion(archive);
    tutorial = archive.ReadString();
    target = ReadTargetId(archive);
}

void ScriptNodeShowIndicator::ReadProperties(const PropertyMap& properties)
{
    action = properties.GetString(kAction, "");
    text = properties.GetString(kText, "");
}

void ScriptNodeShowIndicator::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteNodeBlockVersion(archive);
    archive.WriteString(action);
    archive.WriteString(text);
}

void ScriptNodeShowIndicator::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadNodeBlockVersion(archive);
    action = archive.ReadString();
    text = archive.ReadString();
}

void ScriptNodeShowBanner::ReadProperties(const PropertyMap& properties)
{
    header = properties.GetString("Header", "");
    text = properties.GetString(kText, "");
    banner = properties.GetString("Banner", "");
}

void ScriptNodeShowBanner::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteNodeBlockVersion(archive);
    archive.WriteString(header);
    archive.WriteString(text);
    archive.WriteString(banner);
}

void ScriptNodeShowBanner::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadNodeBlockVersion(archive);
    header = archive.ReadString();
    text = archive.ReadString();
    banner = archive.ReadString();
}

void ScriptNodeSuppressAction::ReadProperties(const PropertyMap& properties)
{
    action = properties.GetString(kAction, "");
    suppress = properties.GetBool("Suppress", true);
}

void ScriptNodeSuppressAction::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteTextFlagBlock(archive, action, suppress);
}

void ScriptNodeSuppressAction::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadTextFlagBlock(archive, action, suppress);
}

void ScriptNodeSound::ReadProperties(const PropertyMap& properties)
{
    sound = properties.GetString("Sound", "");
    volume = properties.GetFloat("Volume", 1.0f);
    pitch = properties.GetFloat("Pitch", 1.0f);
}

void ScriptNodeSound::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteNodeBlockVersion(archive);
    archive.WriteString(sound);
    archive.WriteRaw4(volume);
    archive.WriteRaw4(pitch);
    WriteTargetId(archive, target);
}

void ScriptNodeSound::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadNodeBlockVersion(archive);
    sound = archive.ReadString();
    archive.ReadRaw4(volume);
    archive.ReadRaw4(pitch);
    target = ReadTargetId(archive);
}

void ScriptNodeSetAnimation::ReadProperties(const PropertyMap& properties)
{
    animation = properties.GetString("Animation", "");
}

void ScriptNodeSetAnimation::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteNodeBlockVersion(archive);
    WriteTargetId(archive, target);
    archive.WriteString(animation);
}

void ScriptNodeSetAnimation::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadNodeBlockVersion(archive);
    target = ReadTargetId(archive);
    animation = archive.ReadString();
}

void ScriptNodeOnNewRound::ReadProperties(const PropertyMap&)
{
    lastRound = kNoRound;
}

void ScriptNodeOnNewRound::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteWordBlock(archive, static_cast<std::uint32_t>(lastRound));
}

void ScriptNodeOnNewRound::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    lastRound = static_cast<std::int32_t>(ReadWordBlock(archive));
}

} // namespace qrn
