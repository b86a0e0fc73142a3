/*
 * Reads hats and rare hat groups from XML through field tables, where a List row gathers the
 * repeated child elements of a container into a vector.
 */
#include "Game/Definitions/Items/HatDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(HatDefinition)
QRN_DEFINE_DEFINITION_TABLE(RareHatDefinition)

namespace {

const FieldRow<HatDefinition> kHatFields[] = {
    Field<&HatDefinition::CommonHat>("CommonHat"),
    List<&HatDefinition::AchievementWearCounters>("AchievementWearCounters", "Counter"),
    List<&HatDefinition::AchievementGetCounters>("AchievementGetCounters", "Counter"),
};

const FieldRow<RareHatDefinition> kRareHatFields[] = {
    Field<&RareHatDefinition::Probability>("Probability"),
    List<&RareHatDefinition::Hats>("Hats", "Hat"),
};

} // namespace

void HatDefinition::Read(pugi::xml_node element)
{
    // The base call reads the item part, including rarity and loot; without it a hat would be
    // filed under no loot table.
    ItemDefinition::Read(element);
    ReadFields(element, *this, kHatFields);
}

void RareHatDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kRareHatFields);
}

} // namespace qrn
