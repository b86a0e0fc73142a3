/*
 * Supplies the destructor body that implementations of the otherwise pure spawn interface need to
 * link.
 */
#include "Game/Actions/SpawnActionPort.h"

namespace qrn {

SpawnActionPort::~SpawnActionPort() = default;

} // namespace qrn
