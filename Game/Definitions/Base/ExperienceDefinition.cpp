#include "Game/Definitions/Base/ExperienceDefinition.h"

#include <cstdint>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(ExperienceDefinition)

void ExperienceDefinition::Read(pugi::xml_node element)
{
    const char* amounts = FindFieldText(element, "Amounts", nullptr);
    if (!amounts)
        return;
    // Appended, never emptied: a template's or an overridden entry's amounts stay in front.
    // Every separator ends a piece, so adjacent ones make an empty piece, which fails.
    AppendIntegerList(amounts, ";:, ", Amounts);
}

int32_t ExperienceDefinition::GetLevel(int32_t points, int32_t levelCount) const
{
    for (size_t i = 0; i < Amounts.size(); ++i) {
        if (Amounts[i] > points)
            return static_cast<int32_t>(i) - 1;
    }
    return levelCount;
}

} // namespace qrn
