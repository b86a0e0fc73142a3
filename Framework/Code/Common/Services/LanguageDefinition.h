#pragma once

#include "Framework/Code/Common/Core/DefinitionTable.h"

#include <string>
#include <string_view>

namespace qrn {

// One language of "Definitions/languages.xml"; its name is its File, the
// code of its string tables ("en", "pt-BR").
class LanguageDefinition : public DefinitionBase_AutoDecl<LanguageDefinition>
{
public:
    void Read(pugi::xml_node element) override;

    static DefinitionTable<LanguageDefinition>& Table();
    static const LanguageDefinition* Find(std::string_view name) { return Table().Find(name); }
    // The name must be declared.
    static const LanguageDefinition& Get(std::string_view name) { return Table().Get(name); }

    std::string File;
    mapped_const_string_ref LocalizedNameId;
    mapped_const_string_ref LocalizedDescriptionId;
    mapped_const_string_ref FontSetOverride;
    std::string FlagImage;
    bool UseConversationEllipsis = true;
};

// For the definition catalogue.
DefinitionTableBase& LanguageDefinitionTable();

} // namespace qrn
