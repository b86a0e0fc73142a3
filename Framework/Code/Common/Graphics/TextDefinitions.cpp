/*
 * Loads two kinds of text definition from XML and gives each kind one shared table where entries
 * are looked up by name. Read hands its element to ReadFields with a constant list that ties a
 * member to its XML name, so a new member needs a row there to be filled.
 */
#include "Framework/Code/Common/Graphics/TextDefinitions.h"

#include "Framework/Code/Common/Core/FieldTable.h"

#include <pugixml.hpp>

namespace qrn {

namespace {

using I = TextItemDefinition;
using S = TextSettingsDefinition;

const FieldRow<I> kItemFields[] = {
    Field<&I::image>("Image"),
    Field<&I::centerOffsetY>("CenterOffsetY"),
    Field<&I::scale>("Scale"),
    Field<&I::tintable>("Tintable"),
};

const FieldRow<S> kSettingsFields[] = {
    Field<&S::font>("Font"),
    Field<&S::baseScale>("BaseScale"),
    Field<&S::dynamicScaleMin>("DynamicScaleMin"),
    Field<&S::dynamicScaleAttempts>("DynamicScaleAttempts"),
};

} // namespace

void TextItemDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kItemFields);
}

DefinitionTable<TextItemDefinition>& TextItemDefinition::Table()
{
    // Built on the first call, so it is ready even for a static object that asks for it during
    // start-up, and C++ makes this first construction thread-safe.
    static DefinitionTable<TextItemDefinition> table("TextItemDefinitions", "TextItem", "Name",
                                                     "Definitions/textitems.xml", 0);
    return table;
}

DefinitionTableBase& TextItemDefinitionTable()
{
    return TextItemDefinition::Table();
}

void TextSettingsDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kSettingsFields);
}

DefinitionTable<TextSettingsDefinition>& TextSettingsDefinition::Table()
{
    static DefinitionTable<TextSettingsDefinition> table("TextSettingsDefinitions", "TextSettings", "Name",
                                                         "Definitions/textsettings.xml", 0);
    return table;
}

DefinitionTableBase& TextSettingsDefinitionTable()
{
    return TextSettingsDefinition::Table();
}

} // namespace qrn
