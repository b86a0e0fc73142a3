#include "Game/Presentation/Visualizer/TacticsOverlay.h"

namespace qrn {

void TacticsOverlay::UpdateZoneMarkers(float dt)
{
    (void)dt;
}

void TacticsOverlay::UpdateAimGizmo(float dt)
{
    (void)dt;
}

} // namespace qrn
