/*
 * Resets a tip to its member defaults, which leaves it inactive.
 */
#include "Game/Rules/TipState.h"

namespace qrn {

void TipState::Clear()
{
    *this = TipState{};
}

} // namespace qrn
