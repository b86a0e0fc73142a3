#pragma once

#include "Framework/Code/Common/Core/DefinitionTable.h"

#include <string_view>
#include <vector>

namespace qrn {

// One font set of "Definitions/fontsets.xml": which font file each font name uses.
class FontSetDefinition : public DefinitionBase_AutoDecl<FontSetDefinition>
{
public:
    struct FontMatch
    {
        // The name texts ask for.
        mapped_const_string_ref name;
        // Below the content root, without the ".fnt" the loader adds.
        mapped_const_string_ref file;
    };

    // A template's fonts stay unless "Fonts" says Inherit="false"; a font of a name
    // already listed replaces that entry and moves to the end.
    void Read(pugi::xml_node element) override;

    static DefinitionTable<FontSetDefinition>& Table();
    static const FontSetDefinition* Find(std::string_view name) { return Table().Find(name); }

    std::vector<FontMatch> fontMatches;
};

// For the definition catalogue.
DefinitionTableBase& FontSetDefinitionTable();

} // namespace qrn
