/*
 * Defines the virtual destructors of the three port interfaces, all defaulted.
 */
#include "Game/Battle/SequencePorts.h"

namespace qrn {

SequenceWorldPort::~SequenceWorldPort() = default;
SequenceCameraPort::~SequenceCameraPort() = default;
CameraControllerPort::~CameraControllerPort() = default;

} // namespace qrn
