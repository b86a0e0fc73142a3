#pragma once
#include <cstdint>
#include <vector>

#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// Experience points at which the levels of one level category begin.
class ExperienceDefinition : public DefinitionBase_AutoDecl<ExperienceDefinition>,
                             public DefinitionLookup<ExperienceDefinition>
{
public:
    std::vector<int32_t> Amounts; // ascending

    void Read(pugi::xml_node element) override;

    // Index of the first amount above points, minus one; levelCount when no
    // amount is above points.
    int32_t GetLevel(int32_t points, int32_t levelCount) const;
};

QRN_DECLARE_DEFINITION_TABLE(ExperienceDefinition);

} // namespace qrn
