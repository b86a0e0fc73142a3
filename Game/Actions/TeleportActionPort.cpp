/*
 * Provides the teleport interface's destructor, which must have a body because derived destructors
 * call it.
 */
#include "Game/Actions/TeleportActionPort.h"

namespace qrn {

TeleportActionPort::~TeleportActionPort() = default;

} // namespace qrn
