/*
 * Reads a perk from XML: first its two text ids, which have computed defaults, then the table
 * fields, the action changes and the properties.
 */
#include "Game/Definitions/PerkDefinition.h"

#include <string>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(PerkDefinition)

namespace {

using P = PerkDefinition;

// The two localized ids are not listed here since Read must derive the second from the first.
const DefinitionField<P> kFields[] = {
    {"Icon", nullptr, &P::Icon},
    {"Class", nullptr, &P::Class},
    {"Obsolete", nullptr, &P::Obsolete},
    {"WorldTextDefinition", nullptr, &P::WorldTextDefinition},
    {"TickTutorial", nullptr, &P::TickTutorial},
    {"Sound", nullptr, &P::Sound},
    {"ApplyEffect", nullptr, &P::ApplyEffect},
    {"ApplyEffect", "Bone", &P::ApplyEffectBone},
    {"AchievementCounter", nullptr, &P::AchievementCounter},
    {"DisableForTemporaryWeapons", nullptr, &P::DisableForTemporaryWeapons},
    {"Manual", nullptr, &P::Manual},
    {"UseModifier", nullptr, &P::UseModifier},
};

} // namespace

void PerkDefinition::Read(pugi::xml_node element)
{
    // The localized ids follow the perk's own name, never a template's.
    LocalizedNameId = mapped_const_string_ref::InternString(std::string("perk_") + Name.c_str());
    ReadField(element, "LocalizedNameId", nullptr, LocalizedNameId);
    // Built from the id as it stands after the line above, so an own LocalizedNameId carries over:
    // a perk named aim gets perk_aim and perk_aim_desc, but with LocalizedNameId sharp it gets
    // sharp_desc.
    LocalizedDescId = mapped_const_string_ref::InternString(std::string(LocalizedNameId.c_str()) + "_desc");
    ReadField(element, "LocalizedDescId", nullptr, LocalizedDescId);

    ReadFields<PerkDefinition>(element, *this, kFields);
    ActionChange::ReadList(element, ActionChanges);
    LoadXmlProperties(Properties, element);
}

} // namespace qrn
