#pragma once
// The tactics camera as the battle's units see it, until the full camera arrives: focus requests
// are recorded, a camera step's flight ends at once, the view follows the docking ship or the
// active unit, a pointer drag pans and the wheel zooms.
#include <cstdint>
#include <memory>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Battle/StandInLog.h"
#include "Game/Presentation/Camera/CameraController.h"
#include "Game/Presentation/Camera/CameraOwner.h"
#include "Game/Presentation/Camera/RollingMedian.h"

namespace qrn {

class Actor;
class GameObject;
class Simulator;
class World;
struct UserInput;

class TacticsCamera
{
public:
    // The wheel's zoom step: zoom^1.5 times the wheel value times this.
    static constexpr float kWheelZoomFactor = 0.1f;
    // What a held zoom key adds each step.
    static constexpr float kKeyZoomStep = 0.01f;

    // Sets the World camera's zoom and scale to the default zoom of the "default" menu definition.
    explicit TacticsCamera(World& world);

    void ReleaseActorFocus(const Actor& unit);
    // Once a frame: the session's time scale back to 1; the step timer runs.
    void Update(float dt);
    // The zoom input, then a pointer drag pans the camera (and holds it for the cursor) while
    // mouse control is on. True when the zoom changed.
    bool HandleInput(UserInput& input);
    // A camera hold let go rests the zoom and ends the override.
    void UpdateCursor(const UserInput& input);
    // Seconds since the first "actorEffect" or "teleport" step started; 0 when none is first.
    float GetStepTimer() const { return stepTimer_; }
    // The step's runner starts the timer over (a new camera target, a new stage of the step).
    void ResetStepTimer() { stepTimer_ = 0.0f; }

    bool mouseControl = true;
    bool mouseDragging = false;
    // The user has changed the zoom; it returns to the default once the user lets the camera go.
    bool manualZoom = false;
    StandInLog log;

    // ---- The full camera (TacticsCamera.cpp) ----
    void StartTimeSlow(std::int32_t mode, float extraSeconds);
    void SnapToActor(const Actor& unit);
    // The setting's current value as a vector; its default when that does not convert, (0, 0)
    // for an unknown name.
    static fpVector2 GetSettingVector2(const char* name);

    // ---- The focus (TacticsCameraFocus.cpp) ----
    // The centre of the unit's bounds raised by the "Camera" "HeightOffset" of the constants, the
    // roaming one in roaming mode.
    fpVector2 GetActorFocusPoint(const Actor& unit) const;
    // Combat asks to frame a hit object (kind 0) or a destroyed one (kind 1): a "hurt" step frames
    // it, or a kill with a banner brings the "victory" step. Objects without a focus priority, and
    // every request while a victory is pending, are ignored.
    void RequestActorFocus(const GameObject& object, std::int32_t kind);
    // The automatic follow's look target and zoom: the unit, the cursor's tile, a hit, a shot in
    // flight or the aim, framed with the edge margin within the automatic zoom limits.
    void UpdateFocus(float dt);

    // ---- Fields ----
    Simulator* simulator = nullptr;
    World* world = nullptr;
    std::unique_ptr<CameraOwner> cameraOwner;
    std::unique_ptr<CameraController> controller;
    RollingMedian focusSamples{1};
    std::int32_t holdSteps = 0;
    bool skipRequested = false;
    iVector2 lastCursorTile;
    std::uint32_t lastEnemyId = 0;
    std::int32_t enemyFocusDelay = 0;
    double stepTime = 0.0;
    float enemyBannerTime = 0.0f;
    fpVector2 manualZoomLimits;
    fpVector2 autoZoomLimits;
    fpVector2 focusEdgeMargin;
    float focusDistanceBias = 0.0f;
    float panSpeed = 0.0f;
    bool stableFocus = false;

private:
    // Until the user takes the camera: the docking ship's way in while it docks, else the active
    // unit's focus point.
    void Follow();
    void HandleZoom(UserInput& input);
    void SetZoom(float zoom);

    World* world_;
    const void* timedStep_ = nullptr;
    float stepTimer_ = 0.0f;
};

} // namespace qrn
