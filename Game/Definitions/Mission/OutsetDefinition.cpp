/*
 * Fills the starting state of a campaign from XML in four steps: single values, crew, name lists,
 * completed encounters. Crew and encounters are lists of structures with nested data, so they are
 * read by hand, with their own field tables for each item. Both follow the same rule: a missing
 * container keeps the present list, and one that does not inherit empties it first.
 */
#include "Game/Definitions/Mission/OutsetDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(OutsetDefinition)

namespace {

using O = OutsetDefinition;

const FieldRow<O> kFields[] = {
    Field<&O::Money>("Money"),
    Field<&O::InventorySize>("InventorySize"),
    Field<&O::Territory>("Territory"),
    Field<&O::SpaceMapPosition>("SpaceMapPosition"),
};

// Read after the crew.
const FieldRow<O> kListFields[] = {
    List<&O::Items>("Items", "Item"),
    List<&O::Hats>("Hats", "Hat"),
    List<&O::CompletedQuests>("CompletedQuests", "Quest"),
};

// The encounter's name is the text of its element, while the reputation is an attribute on that
// same element.
const FieldRow<OutsetEncounter> kEncounterFields[] = {
    Field<&OutsetEncounter::Name>(nullptr),
    Field<&OutsetEncounter::Reputation>(nullptr, "Reputation"),
};

const FieldRow<OutsetCrewMember> kCrewFields[] = {
    Field<&OutsetCrewMember::Name>("Name"),
    Field<&OutsetCrewMember::Weapon>("Weapon"),
    Field<&OutsetCrewMember::Utility1>("Utility1"),
    Field<&OutsetCrewMember::Utility2>("Utility2"),
};

void ReadCrew(const pugi::xml_node& crewmates, std::vector<OutsetCrewMember>& crew)
{
    // This must come before the loop, or the members just read would be dropped along with the
    // template's.
    if (!InheritsList(crewmates))
        crew.clear();
    for (const pugi::xml_node member : crewmates.children("Crew")) {
        // Members are appended and not matched by name, so naming a template's crew member again
        // adds a second one.
        OutsetCrewMember& entry = crew.emplace_back();
        ReadFields(member, entry, kCrewFields);
        for (const pugi::xml_node level : member.children("Level")) {
            mapped_const_string_ref type;
            ReadField(level, nullptr, "Type", type);
            // A level without a type has no key to be stored under. It is skipped before its text
            // is parsed, so a bad number there does not throw.
            if (type.empty())
                continue;
            // The whole text must be one integer.
            entry.Levels[type] = ParseWholeInteger(FindFieldText(level, nullptr, nullptr));
        }
    }
}

} // namespace

void OutsetDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
    if (const pugi::xml_node crewmates = element.child("Crewmates"))
        ReadCrew(crewmates, Crew);
    // A crew level that throws leaves these lists and the completed encounters unread.
    ReadFields(element, *this, kListFields);
    if (const pugi::xml_node completed = element.child("CompletedEncounters")) {
        if (!InheritsList(completed))
            CompletedEncounters.clear();
        for (const pugi::xml_node encounter : completed.children("Encounter"))
            ReadFields(encounter, CompletedEncounters.emplace_back(), kEncounterFields);
    }
}

} // namespace qrn
