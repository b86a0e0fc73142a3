/*
 * Defines the support interface's virtual destructor; its other methods are left to
 * implementations.
 */
#include "Game/Actions/SupportActionPort.h"

namespace qrn {

SupportActionPort::~SupportActionPort() = default;

} // namespace qrn
