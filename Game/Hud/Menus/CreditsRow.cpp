/*
 * Limits a row to one column count and that many texts.
 */
#include "Game/Hud/Menus/CreditsRow.h"

namespace qrn {

bool CreditsRow::Accepts(int32_t columnCount) const
{
    return columns == columnCount && items.size() < static_cast<size_t>(columns);
}

} // namespace qrn
