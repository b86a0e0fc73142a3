#pragma once
#include <cstdint>
#include <string>

#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// The odds, delay and priority of a short spoken remark.
class BarkDefinition : public DefinitionBase_AutoDecl<BarkDefinition>
{
public:
    float Probability = 0.5f;
    float Delay = 0.2f;
    int32_t Priority = 0;

    // Stands in for a bark name that has no definition.
    static const BarkDefinition& Default();

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(BarkDefinition);

} // namespace qrn
