/*
 * Loads, binds and saves the settings of the action nodes; the actions themselves run elsewhere,
 * in the callbacks. Each node with data has one field table that ties its members to property
 * names, defaults and the saved block. ReadProperties fills the named fields from the designer's
 * data, Bind supplies target ids from the connections, and Save and Load pass the same table to
 * the archive after the ScriptNode part. A change to a table therefore affects the saved form as
 * well as the property reading.
 */
#include "Game/Script/GameActionNodes.h"

#include "Game/Script/ScriptNodeFields.h"

namespace qrn {

namespace {
// Names used by more than one node are shared here; they must match the property keys in the
// script data exactly.
constexpr const char* kTutorial = "Tutorial";
constexpr const char* kAction = "Action";
constexpr const char* kText = "Text";

using TargetOnly = NodeFields<ScriptNode_TargetOnlyAction>;
// The id comes from Bind, so these nodes need no ReadProperties and the table serves only Save and
// Load.
const TargetOnly::Field kTargetOnlyFields[] = {TargetOnly::Id(&ScriptNode_TargetOnlyAction::target)};

using SetEnabled = NodeFields<ScriptNodeSetEnabled>;
// Default given here repeats the member's initializer in the header; keep the two equal, so a node
// whose properties were never read agrees with one that lacks the property.
const SetEnabled::Field kSetEnabledFields[] = {SetEnabled::Id(&ScriptNodeSetEnabled::target),
                                               SetEnabled::Flag("Silent", &ScriptNodeSetEnabled::silent, false)};

using ActivationBlock = NodeFields<ScriptNodeSetActivationBlock>;
// Blocking is the default, so a node has to set the property to false to lift a block.
const ActivationBlock::Field kActivationBlockFields[] = {
    ActivationBlock::Id(&ScriptNodeSetActivationBlock::target),
    ActivationBlock::Flag("ActivationBlock", &ScriptNodeSetActivationBlock::block, true)};

using Spawn = NodeFields<ScriptNodeSpawn>;
// Target is the place to spawn at, not the thing spawned, which Type names.
const Spawn::Field kSpawnFields[] = {Spawn::Id(&ScriptNodeSpawn::target), Spawn::Text("Type", &ScriptNodeSpawn::type),
                                     Spawn::Flag("Settle", &ScriptNodeSpawn::settle, true),
                                     Spawn::Flag("Alert", &ScriptNodeSpawn::alert, true)};

// Each text action names its own property (ReadText).
using TextAction = NodeFields<ScriptNode_TextAction>;
// The null name means this table can't find the property by itself; it is used for the archive
// only, and the subclasses read the text through ReadText.
const TextAction::Field kTextActionFields[] = {TextAction::Text(nullptr, &ScriptNode_TextAction::text)};

using MoveTo = NodeFields<ScriptNodeMoveTo>;
// Both ids have the same type and no name, so only their position tells them apart: unit first,
// destination second. Swapping them would exchange the two when an existing save is loaded.
const MoveTo::Field kMoveToFields[] = {MoveTo::Id(&ScriptNodeMoveTo::unit), MoveTo::Id(&ScriptNodeMoveTo::destination)};

using Locator = NodeFields<ScriptNodeTutorialLocator>;
// Mixes both origins: the tutorial name is read from the properties, while the target arrives
// through Bind.
const Locator::Field kLocatorFields[] = {Locator::Text(kTutorial, &ScriptNodeTutorialLocator::tutorial),
                                         Locator::Id(&ScriptNodeTutorialLocator::target)};

using Indicator = NodeFields<ScriptNodeShowIndicator>;
const Indicator::Field kIndicatorFields[] = {Indicator::Text(kAction, &ScriptNodeShowIndicator::action),
                                             Indicator::Text(kText, &ScriptNodeShowIndicator::text)};

using Banner = NodeFields<ScriptNodeShowBanner>;
const Banner::Field kBannerFields[] = {Banner::Text("Header", &ScriptNodeShowBanner::header),
                                       Banner::Text(kText, &ScriptNodeShowBanner::text),
                                       Banner::Text("Banner", &ScriptNodeShowBanner::banner)};

using Suppress = NodeFields<ScriptNodeSuppressAction>;
const Suppress::Field kSuppressFields[] = {Suppress::Text(kAction, &ScriptNodeSuppressAction::action),
                                           Suppress::Flag("Suppress", &ScriptNodeSuppressAction::suppress, true)};

using Sound = NodeFields<ScriptNodeSound>;
// Volume and pitch fall back to 1, matching the header's initializers, rather than to 0.
const Sound::Field kSoundFields[] = {
    Sound::Text("Sound", &ScriptNodeSound::sound), Sound::Number("Volume", &ScriptNodeSound::volume, 1.0f),
    Sound::Number("Pitch", &ScriptNodeSound::pitch, 1.0f), Sound::Id(&ScriptNodeSound::target)};

using Animation = NodeFields<ScriptNodeSetAnimation>;
const Animation::Field kAnimationFields[] = {Animation::Id(&ScriptNodeSetAnimation::target),
                                             Animation::Text("Animation", &ScriptNodeSetAnimation::animation)};

using NewRound = NodeFields<ScriptNodeOnNewRound>;
// Run state rather than a designer's setting, hence no property name. Saving it lets a loaded node
// compare against the round it last saw; starting again from kNoRound would make its next call
// only record the round.
const NewRound::Field kNewRoundFields[] = {
    NewRound::RunCount(&ScriptNodeOnNewRound::lastRound, ScriptNodeOnNewRound::kNoRound)};

} // namespace

// Keeps the id instead of a pointer to the entity, which is what lets the target be written to an
// archive. The connection is ignored, so every connection to an entity sets the same member.
void ScriptNode_ActionOnTarget::Bind(Entity& entity, const ScriptConnectionDescription&)
{
    target = entity.id;
}

// The ScriptNode part goes first and the node's own fields after it; Load has to read them in the
// same order. The other Save and Load pairs here keep this rule too.
void ScriptNode_TargetOnlyAction::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteFields(archive, *this, kTargetOnlyFields);
}

void ScriptNode_TargetOnlyAction::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kTargetOnlyFields);
}

// Serves the Enable and Disable nodes as well, which inherit it unchanged and so accept Silent
// too.
void ScriptNodeSetEnabled::ReadProperties(const PropertyMap& properties)
{
    ReadFieldProperties(*this, properties, kSetEnabledFields);
}

void ScriptNodeSetEnabled::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteFields(archive, *this, kSetEnabledFields);
}

void ScriptNodeSetEnabled::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kSetEnabledFields);
}

void ScriptNodeSetActivationBlock::ReadProperties(const PropertyMap& properties)
{
    ReadFieldProperties(*this, properties, kActivationBlockFields);
}

void ScriptNodeSetActivationBlock::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteFields(archive, *this, kActivationBlockFields);
}

void ScriptNodeSetActivationBlock::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kActivationBlockFields);
}

// Reads Type, Settle and Alert; the place to spawn at is still unset until Bind runs.
void ScriptNodeSpawn::ReadProperties(const PropertyMap& properties)
{
    ReadFieldProperties(*this, properties, kSpawnFields);
}

void ScriptNodeSpawn::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteFields(archive, *this, kSpawnFields);
}

void ScriptNodeSpawn::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kSpawnFields);
}

// Shared by the text subclasses: they differ in the property they read, but their saved form is
// the same single text.
void ScriptNode_TextAction::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteFields(archive, *this, kTextActionFields);
}

void ScriptNode_TextAction::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kTextActionFields);
}

// Stands in for ReadFieldProperties, since the property name differs by subclass while the member
// is the same. Each subclass calls it once from its own ReadProperties.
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

// Target is read here as text, the objective's name. Unlike in the nodes derived from
// ScriptNode_ActionOnTarget, no entity is bound.
void ScriptNodeObjectiveDone::ReadProperties(const PropertyMap& properties)
{
    ReadText(properties, "Target");
}

// Sorts the entity by its kind, not by the connection, which is why either order works. A game
// object that isn't an actor fails both tests and changes nothing, and a second actor replaces the
// first as the unit.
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
    WriteFields(archive, *this, kMoveToFields);
}

void ScriptNodeMoveTo::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kMoveToFields);
}

// The node has no fields of its own, yet it writes a version for its block, which Load must
// consume or whatever follows in the archive would be read from the wrong place.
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
    ReadFieldProperties(*this, properties, kLocatorFields);
}

void ScriptNodeTutorialLocator::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteFields(archive, *this, kLocatorFields);
}

void ScriptNodeTutorialLocator::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kLocatorFields);
}

// Both values are designer text and the node binds no entity, so this call fills it completely.
void ScriptNodeShowIndicator::ReadProperties(const PropertyMap& properties)
{
    ReadFieldProperties(*this, properties, kIndicatorFields);
}

void ScriptNodeShowIndicator::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteFields(archive, *this, kIndicatorFields);
}

void ScriptNodeShowIndicator::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kIndicatorFields);
}

// Header and Text hold localization keys, so what is read and saved here is the key and not the
// displayed wording.
void ScriptNodeShowBanner::ReadProperties(const PropertyMap& properties)
{
    ReadFieldProperties(*this, properties, kBannerFields);
}

void ScriptNodeShowBanner::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteFields(archive, *this, kBannerFields);
}

void ScriptNodeShowBanner::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kBannerFields);
}

// One node type covers both directions: without the Suppress property it suppresses, and only an
// explicit false restores the action.
void ScriptNodeSuppressAction::ReadProperties(const PropertyMap& properties)
{
    ReadFieldProperties(*this, properties, kSuppressFields);
}

void ScriptNodeSuppressAction::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteFields(archive, *this, kSuppressFields);
}

void ScriptNodeSuppressAction::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kSuppressFields);
}

void ScriptNodeSound::ReadProperties(const PropertyMap& properties)
{
    ReadFieldProperties(*this, properties, kSoundFields);
}

void ScriptNodeSound::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteFields(archive, *this, kSoundFields);
}

// Restores the target id along with the sound settings, so the binding made before the save is
// kept.
void ScriptNodeSound::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kSoundFields);
}

void ScriptNodeSetAnimation::ReadProperties(const PropertyMap& properties)
{
    ReadFieldProperties(*this, properties, kAnimationFields);
}

void ScriptNodeSetAnimation::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteFields(archive, *this, kAnimationFields);
}

void ScriptNodeSetAnimation::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kAnimationFields);
}

// The table's one field has no property name; lastRound is left to the callback and to Load.
void ScriptNodeOnNewRound::ReadProperties(const PropertyMap& properties)
{
    ReadFieldProperties(*this, properties, kNewRoundFields);
}

void ScriptNodeOnNewRound::Save(OutputArchive& archive) const
{
    ScriptNode::Save(archive);
    WriteFields(archive, *this, kNewRoundFields);
}

void ScriptNodeOnNewRound::Load(InputArchive& archive)
{
    ScriptNode::Load(archive);
    ReadFields(archive, *this, kNewRoundFields);
}

} // namespace qrn
