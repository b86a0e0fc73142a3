#include "Framework/Code/Common/Services/LanguageDefinition.h"

#include "Framework/Code/Common/Core/Parse.h"

#include <pugixml.hpp>

namespace qrn {

namespace {
// The child's text, or null when the child is absent (the value then stays).
const char* ChildText(pugi::xml_node element, const char* name) {
    pugi::xml_node child = element.child(name);
    return child ? child.text().get() : nullptr;
}
} // namespace

void LanguageDefinition::Read(pugi::xml_node element) {
    if (const char* text = ChildText(element, "File"))
        File = text;
    if (const char* text = ChildText(element, "LocalizedNameId"))
        LocalizedNameId = mapped_const_string_ref::Intern(text);
    if (const char* text = ChildText(element, "LocalizedDescriptionId"))
        LocalizedDescriptionId = mapped_const_string_ref::Intern(text);
    if (const char* text = ChildText(element, "FontSetOverride"))
        FontSetOverride = mapped_const_string_ref::Intern(text);
    if (const char* text = ChildText(element, "FlagImage"))
        FlagImage = text;
    if (const char* text = ChildText(element, "UseConversationEllipsis"))
        UseConversationEllipsis = ParseBool(text);
}

DefinitionTable<LanguageDefinition>& LanguageDefinition::Table() {
    static DefinitionTable<LanguageDefinition> table("LanguageDefinitions", "Language", "File",
                                                     "Definitions/languages.xml", 0);
    return table;
}

DefinitionTableBase& LanguageDefinitionTable() { return LanguageDefinition::Table(); }

} // namespace qrn
