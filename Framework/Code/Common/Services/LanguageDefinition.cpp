/*
 * Maps the XML fields of one language to the members of LanguageDefinition through a row table,
 * and holds the single table of languages that both lookups by name and the definition catalogue
 * use.
 */
#include "Framework/Code/Common/Services/LanguageDefinition.h"

#include "Framework/Code/Common/Core/FieldTable.h"

#include <pugixml.hpp>

namespace qrn {

namespace {

using L = LanguageDefinition;

const FieldRow<L> kFields[] = {
    Field<&L::File>("File"),
    Field<&L::LocalizedNameId>("LocalizedNameId"),
    Field<&L::LocalizedDescriptionId>("LocalizedDescriptionId"),
    Field<&L::FontSetOverride>("FontSetOverride"),
    Field<&L::FlagImage>("FlagImage"),
    Field<&L::UseConversationEllipsis>("UseConversationEllipsis"),
};

} // namespace

void LanguageDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
}

DefinitionTable<LanguageDefinition>& LanguageDefinition::Table()
{
    // Built on the first call, so it exists whenever it is first asked for; both accessors return
    // this object.
    static DefinitionTable<LanguageDefinition> table("LanguageDefinitions", "Language", "File",
                                                     "Definitions/languages.xml", 0);
    return table;
}

DefinitionTableBase& LanguageDefinitionTable()
{
    return LanguageDefinition::Table();
}

} // namespace qrn
