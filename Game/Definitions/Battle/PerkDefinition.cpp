#include "Game/Definitions/Battle/PerkDefinition.h"

#include <string>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(PerkDefinition)

namespace {

using P = PerkDefinition;

const FieldRow<P> kFields[] = {
    Field<&P::Icon>("Icon"),
    Field<&P::Class>("Class"),
    Field<&P::Obsolete>("Obsolete"),
    Field<&P::WorldTextDefinition>("WorldTextDefinition"),
    Field<&P::TickTutorial>("TickTutorial"),
    Field<&P::Sound>("Sound"),
    Field<&P::ApplyEffect>("ApplyEffect"),
    Field<&P::ApplyEffectBone>("ApplyEffect", "Bone"),
    Field<&P::AchievementCounter>("AchievementCounter"),
    Field<&P::DisableForTemporaryWeapons>("DisableForTemporaryWeapons"),
    Field<&P::Manual>("Manual"),
    Field<&P::UseModifier>("UseModifier"),
};

} // namespace

void PerkDefinition::Read(pugi::xml_node element)
{
    // The localized ids follow the perk's own name, never a template's.
    LocalizedNameId = mapped_const_string_ref::InternString(std::string("perk_") + Name.c_str());
    ReadField(element, "LocalizedNameId", nullptr, LocalizedNameId);
    LocalizedDescId = mapped_const_string_ref::InternString(std::string(LocalizedNameId.c_str()) + "_desc");
    ReadField(element, "LocalizedDescId", nullptr, LocalizedDescId);

    ReadFields(element, *this, kFields);
    ActionChange::ReadList(element, ActionChanges);
    LoadXmlProperties(Properties, element);
}

} // namespace qrn
