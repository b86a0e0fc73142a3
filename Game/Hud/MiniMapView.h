#pragma once
// How the minimap's view follows the battle camera and how the player steers the camera from the
// map: detaching, gliding back, jumps, dragging and edge panning. A first stand-in; the behaviour
// lands with its own change.

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class MiniMapRenderer;
struct UserInput;

class MiniMapView
{
public:
    void SetInteractive(MiniMapRenderer& map, bool on);
    // Keeps the camera's rectangle inside the map grown by the margin (map pixels).
    void ClampView(MiniMapRenderer& map, float margin);
    void JumpCameraTo(MiniMapRenderer& map, const fpVector2& point);
    // dt in seconds.
    void Update(MiniMapRenderer& map, float dt);
    bool HandleInput(MiniMapRenderer& map, UserInput& input);

    bool interactive = false;
    bool detached = false;
    bool dragging = false;
    bool dragBlocked = false;
    bool animatingToFocus = false;
    // World units.
    fpVector2 viewCentre;
    fpVector2 animFrom;
    fpVector2 animTo;
    fpVector2 edgePan;
    fpVector2 lastPointer;
    fpRect playArea;
    fpRect lastCameraRect;
    float animTime = 0.0f;
};

} // namespace qrn
