#pragma once
// Turns the player's camera input into motion of a look point: key and stick panning with an
// eased acceleration and an optional axis snap, mouse dragging against a resistance that melts
// while the button is held, momentum after a drag, and edge scrolling.
#include <cstdint>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class CameraOwner;
struct UserInput;

// Pan input with a weak axis pulled towards 0 while the other leans clearly, so a stick pushed
// nearly straight pans straight.
fpVector2 ApplyAxisSnap(const fpVector2& input);

class CameraController
{
public:
    // The owner outlives the controller.
    explicit CameraController(CameraOwner& owner);
    ~CameraController();
    CameraController(const CameraController&) = delete;
    CameraController& operator=(const CameraController&) = delete;

    void Init();
    void ReadScreenSettings();
    void HandlePanInput(const UserInput& input);
    // Only while `mouseControl` is set, after HandlePanInput.
    void HandleMouse(const UserInput& input);
    void Update(float dt);
    // Gives the camera back to the automatic camera.
    void EndOverride();

    bool mouseControl = false;
    bool axisSnap = false;
    float panSpeed = 0.0f;
    float panAcceleration = 4.0f;
    float resistance = 0.0f;
    float resistanceDecay = 0.0f;
    float resistanceTime = 0.0f;
    float graceTimer = 0.0f;
    std::int32_t dragMode = 0;
    bool dragging = false;
    bool mouseMoved = false;
    bool mouseHeld = false;
    fpVector2 dragStart;
    fpVector2 pressPosition;
    fpVector2 dragOffset;
    // 1e10 on both axes: unknown; -1e10: edge scrolling armed.
    fpVector2 prevPointer{1e10f, 1e10f};
    fpVector2 lastPointer;
    fpVector2 momentum;
    EventConnection settingsConnection;
    CameraOwner* owner = nullptr;
    fpVector2 panInput;
    fpVector2 smoothedPan;
    fpVector2 absorbedOffset;
    fpVector2 easedOffset;
    bool momentumAllowed = true;
    float dragFactor = 1.0f;
    bool digitalPan = false;
    bool easePan = false;
    bool fullscreen = false;
    bool keepMouseWindowed = false;
    bool keepMouseFullscreen = false;
    bool resetAnchor = false;
    // This press's drag offset has moved the look point, so it must not show as a view offset too.
    bool offsetCarried = false;

private:
    // Screen units per world unit, never 0.
    float OwnerScale() const;
    // A held press: still while the resistance holds, then the look point follows the pointer.
    void UpdateHeldMouse(float dt);
};

} // namespace qrn
