/*
 * Reads a territory and its exits from XML with two field tables. Single values go through
 * ReadFields straight into the object, while the exits are a nested list that Read walks itself.
 */
#include "Game/Definitions/Mission/TerritoryDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(TerritoryDefinition)

namespace {

const FieldRow<TerritoryDefinition> kFields[] = {
    Field<&TerritoryDefinition::Map>("Map"),
    Field<&TerritoryDefinition::LocalizedNameId>("LocalizedNameId"),
    Field<&TerritoryDefinition::StartNode>("StartNode"),
    Field<&TerritoryDefinition::Backdrop>("Backdrop"),
    Field<&TerritoryDefinition::Music>("Music"),
    Field<&TerritoryDefinition::StartCutscene>("StartCutscene"),
    Field<&TerritoryDefinition::ReputationAchievementCounter>("ReputationAchievementCounter"),
};

const FieldRow<ExitDestination> kExitFields[] = {
    Field<&ExitDestination::FromNode>("FromNode"),
    Field<&ExitDestination::ToNode>("ToNode"),
    Field<&ExitDestination::ToTerritory>("ToTerritory"),
    Field<&ExitDestination::ResetProgress>("ResetProgress"),
};

} // namespace

void TerritoryDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
    if (const pugi::xml_node exits = element.child("ExitDestinations")) {
        // Runs only when the element is present: an empty one leaves no exits, a missing one keeps
        // those already there.
        ExitDestinations.clear();
        // An exit starts from the struct's defaults, so one without ResetProgress gets false.
        for (const pugi::xml_node exit : exits.children("ExitDestination"))
            ReadFields(exit, ExitDestinations.emplace_back(), kExitFields);
    }
}

} // namespace qrn
