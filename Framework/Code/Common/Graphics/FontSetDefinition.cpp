/*
 * Reads font sets from XML into lists of name and file pairs, and owns the table that holds them.
 * Both strings are interned as they are read.
 */
#include "Framework/Code/Common/Graphics/FontSetDefinition.h"

#include "Framework/Code/Common/Core/Parse.h"

#include <algorithm>

#include <pugixml.hpp>

namespace qrn {

void FontSetDefinition::Read(pugi::xml_node element)
{
    const pugi::xml_node fonts = element.child("Fonts");
    // Without a "Fonts" element the list stays exactly as inherited.
    if (!fonts)
        return;
    const pugi::xml_attribute inherit = fonts.attribute("Inherit");
    if (inherit && !ParseBool(inherit.value()))
        fontMatches.clear();
    for (pugi::xml_node font : fonts.children("Font")) {
        FontMatch match;
        match.name = mapped_const_string_ref::InternString(font.attribute("Name").value());
        match.file = mapped_const_string_ref::InternString(font.attribute("File").value());
        // Keeps names unique, so the last entry for a name wins: with A and B listed, reading A
        // again leaves B, A.
        std::erase_if(fontMatches, [&](const FontMatch& listed) { return listed.name == match.name; });
        fontMatches.push_back(match);
    }
}

DefinitionTable<FontSetDefinition>& FontSetDefinition::Table()
{
    // Built on the first call, so it does not depend on the initialisation order of other statics.
    static DefinitionTable<FontSetDefinition> table("FontSetDefinitions", "FontSetDefinition", "@Name",
                                                    "Definitions/fontsets.xml", 0);
    return table;
}

DefinitionTableBase& FontSetDefinitionTable()
{
    return FontSetDefinition::Table();
}

} // namespace qrn
