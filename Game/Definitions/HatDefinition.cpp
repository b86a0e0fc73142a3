/*
 * Reads hats and rare hat sets: a hat adds its own fields to the shared item fields, while a rare
 * set holds a probability and a list of hat names.
 */
#include "Game/Definitions/HatDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(HatDefinition)
QRN_DEFINE_DEFINITION_TABLE(RareHatDefinition)

void HatDefinition::Read(pugi::xml_node element) {
  // The base fields must be read explicitly, since this override hides the base version.
  ItemDefinition::Read(element);
  ReadField(element, "CommonHat", nullptr, CommonHat);
  XmlReadNameList(element, "AchievementWearCounters", "Counter", AchievementWearCounters);
  XmlReadNameList(element, "AchievementGetCounters", "Counter", AchievementGetCounters);
}

void RareHatDefinition::Read(pugi::xml_node element) {
  ReadField(element, "Probability", nullptr, Probability);
  XmlReadNameList(element, "Hats", "Hat", Hats);
}

}  // namespace qrn
