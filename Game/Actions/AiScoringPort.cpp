/*
 * Holds the scoring port's only non-inline code, the destructor every implementation chains to.
 */
#include "Game/Actions/AiScoringPort.h"

namespace qrn {

AiScoringPort::~AiScoringPort() = default;

} // namespace qrn
