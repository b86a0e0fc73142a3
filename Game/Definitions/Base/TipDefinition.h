#pragma once
#include <cstdint>
#include <string>

#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// A gameplay tip with its priority and the conditions under which it is offered.
class TipDefinition : public DefinitionBase_AutoDecl<TipDefinition>
{
public:
    std::string TipName;
    int32_t Priority = 0;
    std::string StartEncounter;
    std::string RequiredCharacter;
    int32_t RequiredLevel = 0;
    bool Disabled = false;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(TipDefinition);

} // namespace qrn
