#pragma once

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// A one-time bonus for a campaign: an outset, optionally only while a setting is on.
class GiftDefinition : public DefinitionBase_AutoDecl<GiftDefinition>
{
public:
    mapped_const_string_ref AdditiveOutset;  // an outset name
    mapped_const_string_ref RequiredSetting; // "Section.Name", empty for always

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(GiftDefinition);

} // namespace qrn
