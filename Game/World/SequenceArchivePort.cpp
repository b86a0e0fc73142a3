/*
 * Defines the interface's virtual destructor out of line, as the default.
 */
#include "Game/World/SequenceArchivePort.h"

namespace qrn {

SequenceArchivePort::~SequenceArchivePort() = default;

} // namespace qrn
