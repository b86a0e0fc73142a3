/*
 * Gives the status port's virtual destructor its single out-of-line definition.
 */
#include "Game/Space/SpaceStatusPort.h"

namespace qrn {

SpaceStatusPort::~SpaceStatusPort() = default;

} // namespace qrn
