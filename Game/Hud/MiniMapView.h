#pragma once
// What part of the battle the minimap shows and how the player steers the battle camera with it.
// Attached, the map centres on the camera; a press on the interactive map detaches it and the
// camera follows the pointer, panning when the pointer is held past the inner edge; once the
// camera is let go the view glides back to it. The renderer owns one and hands it the map's
// rectangle (screen pixels) and scale on every call.
#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class World;
struct UserInput;

class MiniMapView
{
public:
    // Map pixels per world unit at scale 1: a 120 x 60 cell is 18 x 9 pixels.
    static constexpr float kPixelsPerUnit = 0.15f;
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

    // `lastCameraRect` starts as the camera's visible rectangle.
    explicit MiniMapView(World& world);

    void SetInteractive(bool on, const fpRect& mapRect, float scale);
    // Moves the detached view so the camera's rectangle stays inside the map grown by the margin
    // (map pixels).
    void ClampView(float margin, const fpRect& mapRect, float scale);
    // A click on a map that does not drag: the camera jumps to the world point under it in the next
    // update. Ignored outside the map and while a jump or glide runs.
    void JumpCameraTo(const fpVector2& point, const fpRect& mapRect, float scale);
    // The play area, detaching and gliding back, the jump and the edge pan (dt in seconds). False,
    // doing nothing, while the session shows the space map: the renderer's update must then do
    // nothing either.
    bool Update(float dt);
    // Press, drag and edge pan of the interactive map; true when the input was taken. The caller
    // has already offered it to the item's children.
    bool HandleInput(UserInput& input, const fpRect& mapRect, float scale);
    // Before the map is drawn: a camera that the game steers while the map is dragged blocks the
    // drag, and the detached view keeps the camera on the map.
    void PrepareDraw(const fpRect& mapRect, float scale);
    // World offset of the shown centre from the camera's centre: zero while attached.
    fpVector2 GetOffset() const;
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
    fpRect lastCameraRect;
    float animTime = 0.0f;

private:
    // The camera may look at points inside this rectangle.
    fpRect AllowedCameraRange() const;
    fpVector2 ClampToRange(const fpVector2& point) const;
    // Both the look point and its target, with the easing stopped.
    void MoveCamera(const fpVector2& point);
    void UpdatePlayArea();
    void FollowCamera();
    void MoveView(float dt);
    void Steer(const UserInput& input, const fpRect& mapRect, float scale);
    void ResetDrag();

    World* world_;
};

} // namespace qrn
