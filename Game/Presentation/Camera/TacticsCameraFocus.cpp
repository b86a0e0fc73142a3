#include "Game/Presentation/Camera/TacticsCamera.h"

namespace qrn {

void TacticsCamera::UpdateFocus(float dt)
{
    (void)dt;
}

} // namespace qrn
