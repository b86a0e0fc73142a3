/*
 * Gives the abstract activation port its out-of-line destructor body, which implementations'
 * destructors run.
 */
#include "Game/Actions/ActivateActionPort.h"

namespace qrn {

ActivateActionPort::~ActivateActionPort() = default;

} // namespace qrn
