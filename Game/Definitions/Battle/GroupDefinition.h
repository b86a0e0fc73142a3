#pragma once

#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// A named list of actor definitions that stands for all of them in spawn lists.
class GroupDefinition : public DefinitionBase_AutoDecl<GroupDefinition>
{
public:
    std::vector<mapped_const_string_ref> Entries;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(GroupDefinition);

} // namespace qrn
