/*
 * Reads a modifier from XML: its fields, ongoing effects, action changes and the property sets for
 * two events. The fields are split over two tables, which Read applies before and after the
 * effects. Ongoing effects are appended to what the object already holds, and an event's
 * properties are loaded only if its element exists.
 */
#include "Game/Definitions/ModifierDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(ModifierDefinition)

namespace {

// The words start at 1, which leaves 0 unclaimed by any of them.
const KeywordValue kRemoveTimes[] = {{"turn_start", 1}, {"actor_done", 2}, {"turn_end", 3}};

using M = ModifierDefinition;

const DefinitionField<M> kNameFields[] = {
    {"LocalizedNameId", nullptr, &M::LocalizedNameId},
    {"Icon", nullptr, &M::Icon},
    {"WorldTextDefinition", nullptr, &M::WorldTextDefinition},
    {"Animation", nullptr, &M::Animation},
};

const DefinitionField<M> kFields[] = {
    {"RoundsActive", nullptr, &M::RoundsActive},
    {"MaxStack", nullptr, &M::MaxStack},
    {"RemoveOnActionSelected", nullptr, &M::RemoveOnActionSelected},
    {"RemoveOnActionDone", nullptr, &M::RemoveOnActionDone},
    {"TickTutorial", nullptr, &M::TickTutorial},
    {"ActivateTutorial", nullptr, &M::ActivateTutorial},
    {"ActivateTutorial", "Instantly", &M::ActivateTutorialInstantly},
    {"RemoveTime", nullptr, &M::RemoveTime, ParseModifierTrigger},
    {"DisableMove", nullptr, &M::DisableMove},
    {"DisableAction", nullptr, &M::DisableAction},
    {"DisableCover", nullptr, &M::DisableCover},
    {"WorldTextOnAttack", nullptr, &M::WorldTextOnAttack},
    {"WorldTextOnAdded", nullptr, &M::WorldTextOnAdded},
};

} // namespace

// Serves as the converter for RemoveTime in the field table, so turn_end in the XML is stored as
// 3.
int32_t ParseModifierTrigger(const char* text)
{
    return ParseKeyword(text, kRemoveTimes);
}

void ModifierDefinition::Read(pugi::xml_node element)
{
    ReadFields<ModifierDefinition>(element, *this, kNameFields);
    for (pugi::xml_node effect : element.child("Effects").children("OngoingEffect")) {
        ModifierEffect& entry = OngoingEffects.emplace_back();
        entry.Effect = mapped_const_string_ref::Intern(effect.child_value());
        // The effect name is the element's text, while the bone is an attribute of that same
        // element.
        ReadField(effect, nullptr, "Bone", entry.Bone);
    }
    ReadFields<ModifierDefinition>(element, *this, kFields);
    ActionChange::ReadList(element, ActionChanges);
    if (pugi::xml_node properties = element.child("OnActorDoneProperties"))
        LoadXmlProperties(EventProperties[kOnActorDone], properties);
    if (pugi::xml_node properties = element.child("OnMoveDoneProperties"))
        LoadXmlProperties(EventProperties[kOnMoveDone], properties);
}

} // namespace qrn
