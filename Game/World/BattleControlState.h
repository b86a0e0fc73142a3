#pragma once
// What the cursor, the tactics camera and the HUD tell the unit turn about the player's control:
// held in the World, filled by those members, read by the tactics controller and its actions.
#include <cstdint>
#include <string>
#include <unordered_set>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

struct BattleControlState
{
    // Seconds an aim click still holds the camera; counts down while no step is unfinished.
    float aimClickHoldSeconds = 0.0f;
    // The camera has let go of the active unit (an aim click, a released focus).
    bool cameraReleased = false;
    // Actions with a "HoldCamera" time hold the camera after they finish.
    bool cameraHold = true;
    // The player zoomed or moved the camera by hand.
    bool manualCamera = false;
    // World units per second the camera moves now.
    float cameraSpeed = 0.0f;
    // 1 while the player picks a target instead of a path.
    std::int32_t selectionMode = 0;
    // The cursor's hover point and tile, when the hover mode is on.
    bool hoverMode = false;
    bool hoverValid = false;
    fpVector2 hoverPoint;
    iVector2 hoverTile;
    // The HUD holds the player's controls.
    bool controlLock = false;
    // Action names the mission has switched off.
    std::unordered_set<std::string> disabledActions;
};

} // namespace qrn
