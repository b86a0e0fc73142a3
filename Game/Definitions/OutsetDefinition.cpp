/*
 * Reads money, inventory size, a territory and map position, crew, items and completed content
 * from XML. Simple fields go through a table; crew and completed encounters have their own loops
 * because an entry holds several values. Both of those lists are emptied first unless their
 * element inherits, and a missing element leaves them as they were.
 */
#include "Game/Definitions/OutsetDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"
#include "Game/Definitions/XmlReaders.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(OutsetDefinition)

namespace {

using O = OutsetDefinition;

const DefinitionField<O> kFields[] = {
    {"Money", nullptr, &O::Money},
    {"InventorySize", nullptr, &O::InventorySize},
    {"Territory", nullptr, &O::Territory},
    {"SpaceMapPosition", nullptr, &O::SpaceMapPosition},
};

const DefinitionField<OutsetCrewMember> kCrewFields[] = {
    {"Name", nullptr, &OutsetCrewMember::Name},
    {"Weapon", nullptr, &OutsetCrewMember::Weapon},
    {"Utility1", nullptr, &OutsetCrewMember::Utility1},
    {"Utility2", nullptr, &OutsetCrewMember::Utility2},
};

// The whole text must be one integer.
int32_t StrictInteger(const char* text) {
  std::vector<int32_t> value;
  ReadIntegerList(text, value);
  // No number and two numbers are both rejected by the exception, which also ends the whole Read,
  // as nothing here catches it.
  if (value.size() != 1) throw BadCast();
  return value.front();
}

void ReadCrew(const pugi::xml_node& crewmates, std::vector<OutsetCrewMember>& crew) {
  if (!InheritsList(crewmates)) crew.clear();
  for (const pugi::xml_node member : crewmates.children("Crew")) {
    // A member is appended as new and not merged with an inherited one of the same Name.
    OutsetCrewMember& entry = crew.emplace_back();
    ReadFields<OutsetCrewMember>(member, entry, kCrewFields);
    for (const pugi::xml_node level : member.children("Level")) {
      const char* type = level.attribute("Type").value();
      // A level without a Type is skipped before its number is parsed, so bad text there does not
      // throw.
      if (*type == '\0') continue;
      // If a Type is repeated within one member, the last number wins.
      entry.Levels[mapped_const_string_ref::Intern(type)] = StrictInteger(level.child_value());
    }
  }
}

}  // namespace

void OutsetDefinition::Read(pugi::xml_node element) {
  ReadFields<O>(element, *this, kFields);
  if (const pugi::xml_node crewmates = element.child("Crewmates")) ReadCrew(crewmates, Crew);
  XmlReadNameList(element, "Items", "Item", Items);
  XmlReadNameList(element, "Hats", "Hat", Hats);
  XmlReadNameList(element, "CompletedQuests", "Quest", CompletedQuests);
  if (const pugi::xml_node completed = element.child("CompletedEncounters")) {
    if (!InheritsList(completed)) CompletedEncounters.clear();
    for (const pugi::xml_node encounter : completed.children("Encounter")) {
      CompletedEncounters.push_back({mapped_const_string_ref::Intern(encounter.child_value()),
                                     XmlReadAttributeInt(encounter, "Reputation", 0)});
    }
  }
}

}  // namespace qrn
