#include "Game/Hud/MiniMapView.h"

#include "Game/Hud/MiniMapRenderer.h"

namespace qrn {

void MiniMapView::SetInteractive(MiniMapRenderer&, bool on)
{
    interactive = on;
}

void MiniMapView::ClampView(MiniMapRenderer&, float) {}

void MiniMapView::JumpCameraTo(MiniMapRenderer&, const fpVector2&) {}

void MiniMapView::Update(MiniMapRenderer&, float) {}

bool MiniMapView::HandleInput(MiniMapRenderer& map, UserInput& input)
{
    if (map.hidden || !interactive)
        return false;
    return map.ForwardInput(input);
}

} // namespace qrn
