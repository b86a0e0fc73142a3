#include "Game/Script/GameConditionNodes.h"

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/PropertyMap.h"
#include "Game/World/GameObject.h"

namespace qrn {

namespace {
constexpr const char* kTriggerCount = "Trigger Count";
} // namespace

void ScriptNode_PollingCondition::ReadProperties(const PropertyMap&)
{
    MakeSourceNode(*this);
}

void ScriptNodeOnActivate::ReadProperties(const PropertyMap& properties)
{
    triggerCount = properties.GetInt(kTriggerCount, 0);
    ScriptNode_PollingCondition::ReadProperties(properties);
}

void ScriptNodeOnActivate::Bind(Entity& entity, const ScriptConnectionDescription&)
{
    target = entity.id;
    const auto* object = dynamic_cast<const GameObject*>(&entity);
    lastActivationCount = object != nullptr ? object->interaction.useCount : 0;
}

void ScriptNodeOnActivate::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteNodeBlockVersion(archive);
    archive.WriteRaw4(triggerCount);
    WriteTargetId(archive, target);
    archive.WriteRaw4(lastActivationCount);
}

void ScriptNodeOnActivate::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadNodeBlockVersion(archive);
    archive.ReadRaw4(triggerCount);
    target = ReadTargetId(archive);
    archive.ReadRaw4(lastActivationCount);
}

void ScriptNodeOnEnter::ReadProperties(const PropertyMap& properties)
{
    triggerCount = properties.GetInt(kTriggerCount, 0);
    inArea = properties.GetBool("InArea", false);
    entered = false;
    ScriptNode_PollingCondition::ReadProperties(properties);
}

void ScriptNodeOnEnter::Bind(Entity& entity, const ScriptConnectionDescription&)
{
    target = entity.id;
}

void ScriptNodeOnEnter::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteNodeBlockVersion(archive);
    archive.WriteRaw4(triggerCount);
    archive.WriteBool(inArea);
    WriteTargetId(archive, target);
    archive.WriteBool(entered);
}

void ScriptNodeOnEnter::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadNodeBlockVersion(archive);
    archive.ReadRaw4(triggerCount);
    inArea = archive.ReadBool();
    target = ReadTargetId(archive);
    entered = archive.ReadBool();
}

void ScriptNodeOnScreen::ReadProperties(const PropertyMap& properties)
{
    ignoreFog = properties.GetBool("IgnoreFog", true);
    ScriptNode_PollingCondition::ReadProperties(properties);
}

void ScriptNodeOnScreen::Bind(Entity& entity, const ScriptConnectionDescription&)
{
    target = entity.id;
}

void ScriptNodeOnScreen::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteNodeBlockVersion(archive);
    archive.WriteBool(ignoreFog);
    WriteTargetId(archive, target);
}

void ScriptNodeOnScreen::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadNodeBlockVersion(archive);
    ignoreFog = archive.ReadBool();
    target = ReadTargetId(archive);
}

void ScriptNodeOnDamaged::ReadProperties(const PropertyMap& properties)
{
    hitPointFraction = properties.GetFloat("TargetHitPoints", 0.0f);
    fired = false;
    ScriptNode_PollingCondition::ReadProperties(properties);
}

void ScriptNodeOnDamaged::Bind(Entity& entity, const ScriptConnectionDescription&)
{
    target = entity.id;
}

void ScriptNodeOnDamaged::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteNodeBlockVersion(archive);
    archive.WriteBool(fired);
    WriteTargetId(archive, target);
    archive.WriteRaw4(hitPointFraction);
}

void ScriptNodeOnDamaged::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadNodeBlockVersion(archive);
    fired = archive.ReadBool();
    target = ReadTargetId(archive);
    archive.ReadRaw4(hitPointFraction);
}

void ScriptNodeIsFacing::Bind(Entity& entity, const ScriptConnectionDescription&)
{
    target = entity.id;
}

void ScriptNodeIsFacing::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteWordBlock(archive, target.value);
}

void ScriptNodeIsFacing::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    target = ScriptTargetId(ReadWordBlock(archive));
}

void ScriptNodeHasRecruited::ReadProperties(const PropertyMap& properties)
{
    crew = properties.GetString("Crew", "");
    ScriptNode_PollingCondition::ReadProperties(properties);
}

void ScriptNodeHasRecruited::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteTextBlock(archive, crew);
}

void ScriptNodeHasRecruited::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadTextBlock(archive, crew);
}

} // namespace qrn
