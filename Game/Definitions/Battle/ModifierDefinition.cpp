/*
 * Reads a modifier from XML in stages: names and presentation, the ongoing effects, the rules for
 * duration and blocking, then action changes and the property sets tied to events. Single values
 * go through field tables, while repeated or nested elements are handled in Read itself.
 */
#include "Game/Definitions/Battle/ModifierDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(ModifierDefinition)

namespace {

using M = ModifierDefinition;

const FieldRow<M> kNameFields[] = {
    Field<&M::LocalizedNameId>("LocalizedNameId"),
    Field<&M::Icon>("Icon"),
    Field<&M::WorldTextDefinition>("WorldTextDefinition"),
    Field<&M::Animation>("Animation"),
};

// The null name makes the row read from the OngoingEffect element itself, so the effect is its own
// content and Bone is a part of the same element.
const FieldRow<ModifierEffect> kEffectFields[] = {
    Field<&ModifierEffect::Effect>(nullptr),
    Field<&ModifierEffect::Bone>(nullptr, "Bone"),
};

const FieldRow<M> kFields[] = {
    Field<&M::RoundsActive>("RoundsActive"),
    Field<&M::MaxStack>("MaxStack"),
    Field<&M::RemoveOnActionSelected>("RemoveOnActionSelected"),
    Field<&M::RemoveOnActionDone>("RemoveOnActionDone"),
    Field<&M::TickTutorial>("TickTutorial"),
    Field<&M::ActivateTutorial>("ActivateTutorial"),
    Field<&M::ActivateTutorialInstantly>("ActivateTutorial", "Instantly"),
    Field<&M::RemoveTime>("RemoveTime"),
    Field<&M::DisableMove>("DisableMove"),
    Field<&M::DisableAction>("DisableAction"),
    Field<&M::DisableCover>("DisableCover"),
    Field<&M::WorldTextOnAttack>("WorldTextOnAttack"),
    Field<&M::WorldTextOnAdded>("WorldTextOnAdded"),
};

} // namespace

ModifierRemoveTime ParseModifierTrigger(const char* text)
{
    return ParseWord<ModifierRemoveTime>(text);
}

void ModifierDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kNameFields);
    // Each element appends a new effect and fills it in place. The reference from emplace_back is
    // used only within that statement, so later growth of the vector can't leave it dangling.
    for (pugi::xml_node effect : element.child("Effects").children("OngoingEffect"))
        ReadFields(effect, OngoingEffects.emplace_back(), kEffectFields);
    ReadFields(element, *this, kFields);
    ActionChange::ReadList(element, ActionChanges);
    // The map entry is created only when the element exists, even if that element is empty. Code
    // that looks up an event must therefore expect it to be absent.
    if (pugi::xml_node properties = element.child("OnActorDoneProperties"))
        LoadXmlProperties(EventProperties[ModifierEvent::ActorDone], properties);
    if (pugi::xml_node properties = element.child("OnMoveDoneProperties"))
        LoadXmlProperties(EventProperties[ModifierEvent::MoveDone], properties);
}

} // namespace qrn
