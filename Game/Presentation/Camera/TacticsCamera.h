#pragma once
// The battle member that decides where the battle camera looks and how close: the slow-motion
// blend, shakes and recoil, the flights of sequence steps, the automatic follow of the active unit,
// the player's own panning and zooming through its controller, the limits that keep a user-moved
// view near the ships, and finally the World's Camera2D.
#include <cstdint>
#include <memory>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Definitions/Battle/GameObjectTypes.h"
#include "Game/Presentation/Camera/CameraController.h"
#include "Game/Presentation/Camera/CameraOwner.h"
#include "Game/Presentation/Camera/RollingMedian.h"

namespace qrn {

class Actor;
class GameObject;
class Sequence;
class Simulator;
class World;
struct FrameTime;
struct UserInput;

class TacticsCamera
{
public:
    // The wheel's zoom step: zoom^1.5 times the wheel value times this.
    static constexpr float kWheelZoomFactor = 0.1f;
    // What a held zoom key adds each step.
    static constexpr float kKeyZoomStep = 0.01f;
    // Steps after a flight's step during which the look point is not eased.
    static constexpr std::int32_t kFlightHoldSteps = 2;
    // Seconds a non-player unit moves on its own before the banner says so.
    static constexpr float kEnemyBannerDelay = 0.6f;
    static constexpr const char* kEnemyBanner = "banner_enemy_movement";
    static constexpr const char* kTimeSlowCue = "time_slow";

    // Reads the camera settings once, builds the controller and the aim sample window, and opens
    // the battle at the menus' default zoom. Without a simulator (tests) no banner is shown and
    // every unit counts as standing still.
    explicit TacticsCamera(World& world, Simulator* simulator = nullptr);
    ~TacticsCamera();
    TacticsCamera(const TacticsCamera&) = delete;
    TacticsCamera& operator=(const TacticsCamera&) = delete;

    // Hands the camera back to the automatic follow; a unit the tactics controller does not
    // accept changes nothing.
    void ReleaseActorFocus(const Actor& unit);
    void ReleaseActorFocus();
    // The zoom back at rest and an expired temporary mode ended; who steers the view is kept, so
    // a player panning while the ships dock keeps the view.
    void SettleZoom();
    void Update(const FrameTime& frame);
    // Zoom, skip requests, then the controller's pan and mouse input. True when the zoom changed.
    bool HandleInput(UserInput& input);
    // Seconds since the first "actorEffect" or "teleport" step started; 0 when none is first.
    float GetStepTimer() const { return stepTimer_; }
    // The step's runner starts the timer over (a new camera target, a new stage of the step).
    void ResetStepTimer() { stepTimer_ = 0.0f; }

    // ---- The full camera (TacticsCamera.cpp) ----
    // Extra seconds are added to the slow motion's length.
    void StartTimeSlow(BulletTimeMode mode, float extraSeconds);
    void SnapToActor(const Actor& unit);
    // The setting's current value as a vector; its default when that does not convert, (0, 0)
    // for an unknown name.
    static fpVector2 GetSettingVector2(const char* name);
    // The session's time scale for the slow motion's blend (1 without one).
    float GetTimeScale() const;
    // The player's camera keeps real-time speed through a slow motion: the step divided by the
    // scale, or the step itself when the scale is (nearly) 0 and the division would blow up.
    static float RealTimeStep(float dt, float timeScale);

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
    // The user has changed the zoom; it returns to the default once the user lets the camera go.
    bool manualZoom = false;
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
    bool ZoomRefused() const;
    void HandleZoom(UserInput& input);
    void ConfigureController();
    void UpdateContentBounds();
    void UpdateTimeScale(float dt);
    fpVector2 UpdateShake(float dt);
    fpVector2 UpdateRecoil(float dt);
    void UpdateInputFreeze();
    // False when the first unfinished step carries no flight.
    bool UpdateFlight(float dt);
    void Follow(float dt);
    void UpdateEnemyBanner(bool shown, float dt);
    void ClampUserView(float dt);
    void UpdateStepTimer(float dt);
    // The end of a drag the controller still shows goes with the automatic camera.
    void EndOverrideIfIdle();
    bool IsMoving(const Actor& unit) const;
    float MenuDefaultZoom() const;

    // The step the timer runs for, held weakly: a freed step reads as gone, so a new step that
    // reuses its memory starts the timer over.
    std::weak_ptr<const Sequence> timedStep_;
    float stepTimer_ = 0.0f;
};

} // namespace qrn
