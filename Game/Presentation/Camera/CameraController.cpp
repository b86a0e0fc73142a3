/*
 * Turns a frame of input into calls on the owner, in three steps. HandlePanInput writes the wanted
 * direction to panInput, HandleMouse records the drag offset and momentum and may put an edge
 * scroll into panInput, and Update applies the result and clears panInput. While a press is held,
 * Update hands over to UpdateHeldMouse and does no panning. A press that breaks through its
 * resistance sets dragging, which outlasts the button so that momentum can run, until the owner's
 * user control is gone.
 */
#include "Game/Presentation/Camera/CameraController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Engine/Window/Window.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Presentation/Camera/CameraOwner.h"

namespace qrn {

namespace {

// Keys pan a little below full speed, so a diagonal is not faster than a stick.
constexpr float kDigitalPanFactor = 0.9f;
// Pointer distance from the viewport's edge, in screen units, that scrolls.
constexpr float kEdgeScrollBorder = 2.0f;
// Seconds the owner keeps the user's control after an edge scroll starts.
constexpr float kEdgeScrollGrace = 0.5f;
constexpr float kPanAcceleration = 4.0f;
// With the default acceleration this gives 4 * 1.7 = 6.8 units of pan input per second, so a key's
// 0.9 is reached from rest in about 0.13 s.
constexpr float kPanRateFactor = 1.7f;
// How much faster a reversal eases: up to 1 + 2.5 times at a full turn.
constexpr float kReversalBoost = 2.5f;
constexpr float kAxisSnapLimit = 0.3f;
// The drag offset of a leaned-on press springs back within about a second.
constexpr float kOffsetDecayBase = 0.001f;
constexpr float kOffsetRest = 0.001f;
constexpr float kMomentumDecayBase = 0.00001f;
// Applied once per HandleMouse call, not per second: ten calls with a resting pointer leave about
// 11 % of the momentum.
constexpr float kMomentumHeldDecay = 0.8f;
constexpr float kMomentumRest = 0.1f;
constexpr float kAbsorbedEaseBase = 0.01f;
constexpr float kUnknownPointer = 1e10f;
constexpr float kArmedPointer = -1e10f;

const MenuDefinition* DefaultMenu()
{
    return TableOf<MenuDefinition>().Find("default");
}

// 1 for an action held by a key or button, its analogue value otherwise, 0 when unknown.
float PanValue(const UserInput& input, const char* name, bool& digital)
{
    const auto it = input.actions.find(name);
    if (it == input.actions.end())
        return 0.0f;
    if ((it->second.bits & ActionState::DigitalHeld) != 0) {
        digital = true;
        return 1.0f;
    }
    return it->second.value;
}

// A component below the limit shrinks towards 0, the more so the more the other axis leans.
float SnapComponent(float c, float other)
{
    if (std::abs(c) >= kAxisSnapLimit)
        return c;
    // f grows as c falls below the limit, k as the other axis rises above it. With c = 0.15 and
    // other = 0.45 both are 0.5, giving 0.75 * 0.075 = 0.056. At the limit f is 0, so the curve
    // joins the unchanged values without a jump.
    const float f = 1.0f - std::abs(c) / kAxisSnapLimit;
    const float k = std::clamp((std::abs(other) - kAxisSnapLimit) / kAxisSnapLimit, 0.0f, 1.0f);
    return (1.0f - f * k) * ((1.0f - f) * c);
}

} // namespace

CameraOwner::~CameraOwner() = default;

fpVector2 ApplyAxisSnap(const fpVector2& input)
{
    return {SnapComponent(input.x, input.y), SnapComponent(input.y, input.x)};
}

CameraController::CameraController(CameraOwner& owner_) : owner(&owner_)
{
    Init();
}

CameraController::~CameraController() = default;

void CameraController::Init()
{
    panAcceleration = kPanAcceleration;
    if (SettingsHandler* settings = SettingsHandler::GetInstance()) {
        settingsConnection =
            settings->SettingChanged.Connect([this](const std::string& name, const Variant&, const Variant&) {
                if (IsScreenSettingName(name))
                    ReadScreenSettings();
            });
    }
    ReadScreenSettings();
    prevPointer = fpVector2(kUnknownPointer, kUnknownPointer);
    const MenuDefinition* menu = DefaultMenu();
    dragFactor = menu != nullptr && menu->CameraPanAcceleration ? 1.2f : 1.0f;
}

void CameraController::ReadScreenSettings()
{
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    const MenuDefinition* menu = DefaultMenu();
    // Both keep-inside flags also gate edge scrolling in HandleMouse, so a missing menu or
    // settings handler turns it off.
    const bool edgeScrolling = menu != nullptr && menu->MouseEdgeScrolling;
    fullscreen = settings != nullptr && settings->GetBool("Screen.Fullscreen");
    keepMouseWindowed = settings != nullptr && settings->GetBool("Screen.KeepMouseInsideWindowed") && edgeScrolling;
    keepMouseFullscreen = settings != nullptr && settings->GetBool("Screen.KeepMouseInsideFullscreen") && edgeScrolling;
}

void CameraController::HandlePanInput(const UserInput& input)
{
    digitalPan = false;
    fpVector2 pan(PanValue(input, "camera_right", digitalPan) - PanValue(input, "camera_left", digitalPan),
                  PanValue(input, "camera_down", digitalPan) - PanValue(input, "camera_up", digitalPan));
    if (digitalPan)
        pan *= kDigitalPanFactor;
    else if (pan.LengthSquared() > 1.0f)
        pan = pan.Normalized();
    if (!pan.IsZero()) {
        // Keys jump between 0 and 1 and are ramped in Update; a stick's graded value moves the
        // camera directly.
        easePan = digitalPan;
        // A pointer resting at the edge must move again before it scrolls.
        prevPointer = lastPointer;
    } else {
        easePan = true;
    }
    panInput = pan;
}

void CameraController::HandleMouse(const UserInput& input)
{
    const fpVector2 pointer(input.pointerX, input.pointerY);
    // Set by UpdateHeldMouse when a mode 1 drag breaks through: from here on the offset is
    // measured from the current pointer, not from the press.
    if (resetAnchor) {
        pressPosition = pointer;
        resetAnchor = false;
    }
    if (input.pointerPressed) {
        pressPosition = pointer;
        mouseMoved = false;
        mouseHeld = true;
        offsetCarried = false;
    }
    // Needs mouseHeld as well, so after EndOverride a button that is still down drags nothing
    // until it is released and pressed again.
    if (input.pointerDown && mouseHeld) {
        // Points against the pointer's motion: a press at x = 100 moved to 130 gives -30 (times
        // dragFactor), so the scene follows the hand.
        dragOffset = (pressPosition - pointer) * dragFactor;
        if (input.dragging && pointer != lastPointer)
            momentum = lastPointer - pointer;
        else
            momentum *= kMomentumHeldDecay;
    } else if (!input.pointerDown) {
        mouseMoved = false;
        mouseHeld = false;
    }
    lastPointer = pointer;
    if (prevPointer.x == kUnknownPointer)
        prevPointer = pointer;

    const bool keptInside = (keepMouseFullscreen && fullscreen) || (keepMouseWindowed && !fullscreen);
    if (input.deviceKind != DeviceKind::MouseAndKeyboard) {
        prevPointer = pointer;
        return;
    }
    // Pan keys and a held press outrank the edge, and a pointer that has not moved since
    // prevPointer was taken does not scroll.
    if (!keptInside || pointer == prevPointer || !panInput.IsZero() || mouseHeld)
        return;
    // No real pointer equals this value, so once armed, a pointer resting at the edge keeps
    // scrolling on later calls.
    prevPointer = fpVector2(kArmedPointer, kArmedPointer);
    const fpRect view = owner->GetViewport();
    if (pointer.y - view.y < kEdgeScrollBorder) {
        panInput.y = -1.0f;
        easePan = true;
    } else if (view.y + view.height - pointer.y < kEdgeScrollBorder) {
        panInput.y = 1.0f;
        easePan = true;
    }
    if (pointer.x - view.x < kEdgeScrollBorder) {
        panInput.x = -1.0f;
        easePan = true;
    } else if (view.x + view.width - pointer.x < kEdgeScrollBorder) {
        panInput.x = 1.0f;
        easePan = true;
    }
    if (!panInput.IsZero()) {
        // Without a held button this marks an edge scroll, which EndOverride looks for. It is set
        // anew on each call because the released button cleared it above.
        mouseMoved = true;
        if (input.pointerActive)
            graceTimer = kEdgeScrollGrace;
    }
}

float CameraController::OwnerScale() const
{
    // A zero scale would throw the look point to infinity.
    const float scale = owner->GetScale();
    return scale > 0.0f ? scale : 1.0f;
}

void CameraController::Update(float dt)
{
    if (dragging && !owner->GetUserControl())
        dragging = false;
    if (mouseHeld) {
        UpdateHeldMouse(dt);
        return;
    }

    resistanceTime = 0.0f;
    if (!dragOffset.IsZero() && dragMode == 0) {
        if (offsetCarried) {
            // A drag that broke through already carried its offset into the look point; shown
            // again as a view offset it would throw the view a second drag length away.
            dragOffset = fpVector2();
        } else {
            // The power of dt makes the decay independent of the frame rate: about 3 % is left
            // after half a second. Snapping to 0 comes before SetViewOffset, so the owner's last
            // value is exactly 0.
            dragOffset *= std::pow(kOffsetDecayBase, dt);
            if (std::abs(dragOffset.x) < kOffsetRest)
                dragOffset.x = 0.0f;
            if (std::abs(dragOffset.y) < kOffsetRest)
                dragOffset.y = 0.0f;
            owner->SetViewOffset(dragOffset / OwnerScale());
        }
    }

    if (dragging && momentumAllowed && std::abs(momentum.x) + std::abs(momentum.y) > kMomentumRest) {
        owner->SetLookPoint(owner->GetLookPoint() + momentum);
        momentum *= std::pow(kMomentumDecayBase, dt);
    } else {
        momentum = fpVector2();
    }

    if (axisSnap)
        panInput = ApplyAxisSnap(panInput);

    fpVector2 move;
    if (easePan && panAcceleration > 0.0f) {
        const fpVector2 d = panInput - smoothedPan;
        if (!d.IsZero()) {
            float rate = panAcceleration * kPanRateFactor;
            if (!smoothedPan.IsZero()) {
                // Letting go counts as a reversal too: d then points straight back, dot is -1 and
                // the rate becomes 6.8 * 3.5 = 23.8, so panning stops faster than it starts.
                const float dot = smoothedPan.Normalized().Dot(d.Normalized());
                if (dot < 0.0f)
                    rate *= 1.0f - dot * kReversalBoost;
            }
            const float step = std::clamp(rate * dt / d.Length(), 0.0f, 1.0f);
            smoothedPan += d * step;
        }
        move = smoothedPan * (panSpeed * dt);
    } else {
        move = panInput * (panSpeed * dt);
    }

    if (!move.IsZero()) {
        owner->SetLookPoint(owner->GetLookPoint() + move);
        owner->SetUserPanning(true);
        owner->SetUserControl(true);
    } else {
        // Only the panning flag drops when the motion ends; user control stays until EndOverride
        // or other code takes it.
        owner->SetUserPanning(mouseHeld);
    }
    panInput = fpVector2();
    graceTimer = std::max(graceTimer - dt, 0.0f);
}

void CameraController::UpdateHeldMouse(float dt)
{
    // Without a resistance a press breaks through as soon as the pointer moves.
    float remaining = 0.0f;
    if (resistance > 0.0f) {
        // The threshold is resistance * (1 - t * t), with t reaching 1 after resistance /
        // resistanceDecay seconds. For 40 and 80, t is 0.5 after 0.25 s and 30 remains; after 0.5
        // s nothing does.
        resistanceTime += resistanceDecay / resistance * dt;
        remaining = std::max(resistance - resistanceTime * resistanceTime * resistance, 0.0f);
    }
    if (dragOffset.Length() <= remaining && !dragging) {
        if (dragMode == 1)
            momentumAllowed = false;
        else
            owner->SetViewOffset(dragOffset / OwnerScale());
        return;
    }

    dragging = true;
    if (!mouseMoved) {
        mouseMoved = true;
        // Taken once per press, since the target is rebuilt from this start and the whole offset
        // each time instead of adding up steps.
        dragStart = owner->GetLookPoint();
        if (dragMode == 1) {
            // Mode 1 showed nothing while the resistance held, so the offset gathered until now is
            // set aside and eased in; about 90 % has arrived after half a second.
            absorbedOffset = dragOffset;
            easedOffset = fpVector2();
            dragOffset = fpVector2();
            resetAnchor = true;
        }
    }
    fpVector2 target;
    if (dragMode == 1) {
        easedOffset += (absorbedOffset - easedOffset) * (1.0f - std::pow(kAbsorbedEaseBase, dt));
        momentumAllowed = true;
        target = dragStart + easedOffset + dragOffset / OwnerScale();
    } else {
        target = dragStart + dragOffset / OwnerScale();
        offsetCarried = true;
    }
    // Without this the next Update would find no user control and end the drag.
    owner->SetUserControl(true);
    owner->SetLookPoint(target);
    owner->SetViewOffset(fpVector2());
}

void CameraController::EndOverride()
{
    if (mouseControl) {
        if (mouseHeld) {
            mouseHeld = false;
        } else if (mouseMoved) {
            // Stops an edge scroll: the pointer has to move before it scrolls again, and no
            // smoothed motion is left to glide on.
            prevPointer = lastPointer;
            panInput = fpVector2();
            smoothedPan = fpVector2();
        }
        mouseMoved = false;
    }
    owner->SetUserControl(false);
    owner->SetUserPanning(false);
}

} // namespace qrn
