#pragma once
// What part of the battle the minimap shows and how the player steers the battle camera with it.
// Attached, the map centres on the camera; a press on the interactive map detaches it and the
// camera follows the pointer, panning when the pointer is held past the inner edge; once the
// camera is let go the view glides back to it. The renderer owns one and forwards to it.
#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class MiniMapRenderer;
class World;
struct UserInput;

// What the view works on: the battle, and the map's rectangle on screen (pixels) with its map
// pixels per world unit.
struct MiniMapViewContext
{
    World& world;
    fpRect mapRect;
    float pixelsPerUnit = 0.0f;
};

class MiniMapView
{
public:
    // Seconds the detached view takes to glide back to the camera.
    static constexpr float kGlideSeconds = 0.25f;
    // Seconds a jump takes: it lands in the next update.
    static constexpr float kJumpSeconds = 0.001f;
    // The camera may leave the play area by the viewport (pixels) over this on each side.
    static constexpr float kRangeViewportDivisor = 2.1f;
    // Map pixels the camera's rectangle may stick out of a map that turns interactive.
    static constexpr float kInteractiveMargin = 50.0f;
    // World units per second of the edge pan.
    static constexpr const char* kPanSpeedSetting = "Minimap.PanSpeed";

    // The renderer's side: its World, rectangle and scale; nothing without a World.
    void SetInteractive(MiniMapRenderer& map, bool on);
    void ClampView(MiniMapRenderer& map, float margin);
    void JumpCameraTo(MiniMapRenderer& map, const fpVector2& point);
    void Update(MiniMapRenderer& map, float dt);
    // False when the map is hidden or not interactive; a child that takes the input comes first.
    bool HandleInput(MiniMapRenderer& map, UserInput& input);

    void SetInteractive(const MiniMapViewContext& c, bool on);
    // Moves the detached view so the camera's rectangle stays inside the map grown by the margin
    // (map pixels).
    void ClampView(const MiniMapViewContext& c, float margin);
    // A click on a map that does not drag: the camera jumps to the world point under it in the next
    // update. Ignored outside the map and while a jump or glide runs.
    void JumpCameraTo(const MiniMapViewContext& c, const fpVector2& point);
    // The play area, detaching and gliding back, the jump and the edge pan (dt in seconds). False,
    // doing nothing, while the session shows the space map.
    bool Update(World& world, float dt);
    // Press, drag and edge pan of the interactive map; true when the input was taken.
    bool HandleInput(const MiniMapViewContext& c, UserInput& input);
    // A drag steers the camera now (the roaming action leaves the pointer alone).
    bool IsSteering() const { return interactive && dragging && !dragBlocked; }

    bool interactive = false;
    bool detached = false;
    bool dragging = false;
    // The play area changed under the drag; cleared by the next press.
    bool dragBlocked = false;
    bool animatingToFocus = false;
    // World units, except `lastPointer` (screen pixels).
    fpVector2 viewCentre;
    fpVector2 animFrom;
    fpVector2 animTo;
    // Each axis -1, 0 or 1.
    fpVector2 edgePan;
    fpVector2 lastPointer;
    // Union of the ships' content rectangles; zero while there is none.
    fpRect playArea;
    // The renderer starts it as the camera's visible rectangle.
    fpRect lastCameraRect;
    float animTime = 0.0f;

    // The camera may look at points inside this rectangle: the play area grown by the viewport
    // over 2.1 on each side.
    fpRect AllowedCameraRange(const World& world) const;

private:
    fpVector2 ClampToRange(const World& world, const fpVector2& point) const;
    void UpdatePlayArea(const World& world);
    void FollowCamera(World& world);
    void MoveView(World& world, float dt);
    void Steer(const MiniMapViewContext& c, const UserInput& input);
    void ResetDrag();
};

} // namespace qrn
