#pragma once
// How the battle camera plays the move of the first unfinished step.
#include "Game/Battle/Sequence.h"

namespace qrn {

class SequenceWorldPort;
class CameraControllerPort;

// Starts the move on its first frame (taking the controller's view as the start), advances it by
// dt and writes the eased view into the controller. Returns the move played, or none when the
// first unfinished step has none.
CameraMove* PlayCameraMove(SequenceWorldPort& world, CameraControllerPort& controller, float dt);

} // namespace qrn
