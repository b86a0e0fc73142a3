/*
 * Prepares the polling nodes: reads their properties, binds their targets and saves what they
 * remember between updates. The tests themselves are in the callbacks. ReadProperties ends in the
 * ScriptNode_PollingCondition version, which makes the node a source node, so an override that
 * leaves that call out would lose this step. As with the action nodes, one field table per node
 * serves the properties and both archive directions, so run state such as entered or fired is
 * saved beside the designer's settings.
 */
#include "Game/Script/GameConditionNodes.h"

#include "Game/Script/ScriptNodeFields.h"
#include "Game/World/GameObject.h"

namespace qrn {

namespace {
// Shared by OnActivate and OnEnter, whose missing count defaults to 0.
constexpr const char* kTriggerCount = "Trigger Count";

using OnActivate = NodeFields<ScriptNodeOnActivate>;
// The last activation count is taken at binding, not from a property.
const OnActivate::Field kOnActivateFields[] = {
    OnActivate::Count(kTriggerCount, &ScriptNodeOnActivate::triggerCount, 0),
    OnActivate::Id(&ScriptNodeOnActivate::target),
    OnActivate::Count(nullptr, &ScriptNodeOnActivate::lastActivationCount, 0)};

using OnEnter = NodeFields<ScriptNodeOnEnter>;
// InArea is the designer's choice of mode, while entered is run state without a property name; it
// is saved so that a unit already inside at the save isn't taken for a new entry after loading.
const OnEnter::Field kOnEnterFields[] = {OnEnter::Count(kTriggerCount, &ScriptNodeOnEnter::triggerCount, 0),
                                         OnEnter::Flag("InArea", &ScriptNodeOnEnter::inArea, false),
                                         OnEnter::Id(&ScriptNodeOnEnter::target),
                                         OnEnter::RunFlag(&ScriptNodeOnEnter::entered)};

using OnScreen = NodeFields<ScriptNodeOnScreen>;
// Fog is ignored unless the property says otherwise, as in the header's initializer.
const OnScreen::Field kOnScreenFields[] = {OnScreen::Flag("IgnoreFog", &ScriptNodeOnScreen::ignoreFog, true),
                                           OnScreen::Id(&ScriptNodeOnScreen::target)};

using OnDamaged = NodeFields<ScriptNodeOnDamaged>;
// TargetHitPoints is a fraction despite its name: 0.5 stands for half of the maximum, not half a
// point. The fired flag is saved so that a node which has already fired stays false after loading.
const OnDamaged::Field kOnDamagedFields[] = {
    OnDamaged::RunFlag(&ScriptNodeOnDamaged::fired), OnDamaged::Id(&ScriptNodeOnDamaged::target),
    OnDamaged::Number("TargetHitPoints", &ScriptNodeOnDamaged::hitPointFraction, 0.0f)};

using IsFacing = NodeFields<ScriptNodeIsFacing>;
// Holds only the bound id, so the node needs no ReadProperties of its own and inherits the one
// that makes it a source node.
const IsFacing::Field kIsFacingFields[] = {IsFacing::Id(&ScriptNodeIsFacing::target)};

using HasRecruited = NodeFields<ScriptNodeHasRecruited>;
const HasRecruited::Field kHasRecruitedFields[] = {HasRecruited::Text("Crew", &ScriptNodeHasRecruited::crew)};

} // namespace

// Ignores the properties; it is called for its effect on the node, by the overrides below or
// directly for nodes without properties.
void ScriptNode_PollingCondition::ReadProperties(const PropertyMap&)
{
    MakeSourceNode(*this);
}

void ScriptNodeOnActivate::ReadProperties(const PropertyMap& properties)
{
    ReadFieldProperties(*this, properties, kOnActivateFields);
    ScriptNode_PollingCondition::ReadProperties(properties);
}

// Takes the object's present use count as the starting point. An object used twice before binding
// starts at 2, so only a third use counts as new. An entity that isn't a GameObject has no such
// count and starts at 0.
void ScriptNodeOnActivate::Bind(Entity& entity, const ScriptConnectionDescription&)
{
    target = entity.id;
    const auto* object = dynamic_cast<const GameObject*>(&entity);
    lastActivationCount = object != nullptr ? object->interaction.useCount : 0;
}

void ScriptNodeOnActivate::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteFields(archive, *this, kOnActivateFields);
}

// Brings back the saved activation count, so uses already noticed before the save aren't counted
// again. Binding afterwards would replace it with the object's current count.
void ScriptNodeOnActivate::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kOnActivateFields);
}

void ScriptNodeOnEnter::ReadProperties(const PropertyMap& properties)
{
    ReadFieldProperties(*this, properties, kOnEnterFields);
    ScriptNode_PollingCondition::ReadProperties(properties);
}

// Only the id changes; entered keeps its value, so binding another area doesn't reset the entry
// state.
void ScriptNodeOnEnter::Bind(Entity& entity, const ScriptConnectionDescription&)
{
    target = entity.id;
}

void ScriptNodeOnEnter::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteFields(archive, *this, kOnEnterFields);
}

void ScriptNodeOnEnter::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kOnEnterFields);
}

void ScriptNodeOnScreen::ReadProperties(const PropertyMap& properties)
{
    ReadFieldProperties(*this, properties, kOnScreenFields);
    ScriptNode_PollingCondition::ReadProperties(properties);
}

void ScriptNodeOnScreen::Bind(Entity& entity, const ScriptConnectionDescription&)
{
    target = entity.id;
}

void ScriptNodeOnScreen::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteFields(archive, *this, kOnScreenFields);
}

void ScriptNodeOnScreen::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kOnScreenFields);
}

void ScriptNodeOnDamaged::ReadProperties(const PropertyMap& properties)
{
    ReadFieldProperties(*this, properties, kOnDamagedFields);
    ScriptNode_PollingCondition::ReadProperties(properties);
}

// Stores no hit points at binding, since the threshold is relative to the maximum. A fired node
// isn't rearmed by a new target.
void ScriptNodeOnDamaged::Bind(Entity& entity, const ScriptConnectionDescription&)
{
    target = entity.id;
}

void ScriptNodeOnDamaged::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteFields(archive, *this, kOnDamagedFields);
}

void ScriptNodeOnDamaged::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kOnDamagedFields);
}

void ScriptNodeIsFacing::Bind(Entity& entity, const ScriptConnectionDescription&)
{
    target = entity.id;
}

void ScriptNodeIsFacing::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteFields(archive, *this, kIsFacingFields);
}

void ScriptNodeIsFacing::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kIsFacingFields);
}

// The crew member is given by name in the properties, so this node has no target and no Bind.
void ScriptNodeHasRecruited::ReadProperties(const PropertyMap& properties)
{
    ReadFieldProperties(*this, properties, kHasRecruitedFields);
    ScriptNode_PollingCondition::ReadProperties(properties);
}

void ScriptNodeHasRecruited::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteFields(archive, *this, kHasRecruitedFields);
}

// Restores the name from the archive, so a loaded node doesn't depend on reading the Crew property
// again.
void ScriptNodeHasRecruited::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kHasRecruitedFields);
}

} // namespace qrn
