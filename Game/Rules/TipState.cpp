#include "Game/Rules/TipState.h"

namespace qrn {

void TipState::Clear()
{
    title.clear();
    text.clear();
    counters.fill(0);
}

} // namespace qrn
