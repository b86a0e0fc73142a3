/*
 * Fills a bark's three values from child elements through a field table and supplies one shared
 * fallback record.
 */
#include "Game/Definitions/Base/BarkDefinition.h"

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(BarkDefinition)

namespace {

const FieldRow<BarkDefinition> kFields[] = {
    Field<&BarkDefinition::Probability>("Probability"),
    Field<&BarkDefinition::Delay>("Delay"),
    Field<&BarkDefinition::Priority>("Priority"),
};

} // namespace

void BarkDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
}

const BarkDefinition& BarkDefinition::Default()
{
    // Built on the first call from the header's initialisers (0.5, 0.2 and 0), then shared by
    // later callers.
    static const BarkDefinition instance;
    return instance;
}

} // namespace qrn
