/*
 * Defines the table of treasure definitions, which add no fields.
 */
#include "Game/Definitions/Items/TreasureDefinition.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(TreasureDefinition)

} // namespace qrn
