/*
 * Keeps the per-step state of named actions and derives the pointer gestures from it. BeginFrame
 * wipes the last step and replays one queued press per action; UpdateRepeat then advances the
 * timers of whatever is down, and UpdatePointer turns "mouse_left" and the first four axes into
 * taps, drags and holds. Readers query bits by action name, and the consuming calls clear them so
 * that later readers in the step see nothing. An unknown name reads as idle and is not added by a
 * query; GetAction and MarkBoundActions do add records.
 */
#include "Framework/Code/Common/Input/UserInput.h"

#include <algorithm>
#include <cmath>

namespace qrn {

namespace {

constexpr float kRepeatInterval = 0.07f;
constexpr float kHoldSeconds = 1.0f / 30.0f;

float Distance(float ax, float ay, float bx, float by)
{
    return std::hypot(ax - bx, ay - by);
}

} // namespace

const ActionState* UserInput::Find(const char* name) const
{
    const auto it = actions.find(name);
    return it == actions.end() ? nullptr : &it->second;
}

bool UserInput::HasBit(const char* name, uint32_t bit) const
{
    const ActionState* action = Find(name);
    return action != nullptr && (action->bits & bit) != 0;
}

// Tells whether the one bit was set but clears all four step bits, so consuming a press also hides
// down, released and repeat from later readers. DigitalHeld and Bound survive.
bool UserInput::Consume(const char* name, uint32_t bit)
{
    const auto it = actions.find(name);
    if (it == actions.end())
        return false;
    const bool was = (it->second.bits & bit) != 0;
    it->second.bits &= ~ActionState::StepMask;
    return was;
}

bool UserInput::GetState(const char* name, uint32_t& bits) const
{
    const ActionState* action = Find(name);
    bits = action != nullptr ? action->bits & ActionState::StepMask : 0;
    return bits != 0;
}

float UserInput::GetValue(const char* name) const
{
    const ActionState* action = Find(name);
    return action != nullptr ? action->value : 0.0f;
}

// False for an unknown action too, so it is not the plain opposite of "held".
bool UserInput::IsNotHeld(const char* name) const
{
    const ActionState* action = Find(name);
    return action != nullptr && (action->bits & ActionState::DigitalHeld) == 0;
}

// Queued presses stay and still fire in later steps; pointerDown, the release, the double tap and
// the drag are left as they were.
void UserInput::ConsumeAll()
{
    for (auto& [name, action] : actions)
        action.bits &= ~ActionState::StepMask;
    tapped = false;
    pointerPressed = false;
    hover = false;
    pointerActive = false;
}

bool UserInput::NothingPressed() const
{
    return std::none_of(actions.begin(), actions.end(),
                        [](const auto& entry) { return (entry.second.bits & ActionState::Pressed) != 0; });
}

ActionState& UserInput::GetAction(const char* name)
{
    return actions[name];
}

// Old marks go first, so an action missing from the new set ends up unbound but keeps its record.
void UserInput::MarkBoundActions(const std::unordered_set<std::string>& names)
{
    for (auto& [name, action] : actions)
        action.bits &= ~ActionState::Bound;
    for (const std::string& name : names)
        GetAction(name.c_str()).bits |= ActionState::Bound;
}

void UserInput::UpdateRepeat(float step)
{
    for (auto& [name, action] : actions) {
        if ((action.bits & ActionState::Down) == 0)
            continue;
        action.repeatTimer -= step;
        // Adding the interval instead of setting it keeps the overshoot, so the average rate
        // holds: a timer at 0.01 less a step of 0.02 gives -0.01, and the next repeat is due in
        // 0.06 s. One call raises at most one repeat.
        if (action.repeatTimer <= 0.0f) {
            action.bits |= ActionState::Repeat;
            action.repeatTimer += kRepeatInterval;
        }
    }
    if (pointerDown)
        pressTime += step;
    sinceLastTap += step;
}

// Works on any block, but UpdateRepeat advances pressTime and sinceLastTap only in its own object;
// the owner of a separate block has to advance them itself.
void UserInput::UpdatePointer(PointerBlock& p, const UserInput& source, const PointerThresholds& limits)
{
    p.hover = source.axes[2] > 0.0f;
    const float x = source.axes[0];
    const float y = source.axes[1];
    p.pointerX = x;
    p.pointerY = y;
    p.pointerDown = source.IsDown("mouse_left");
    p.pointerPressed = source.IsPressed("mouse_left");
    p.pointerReleased = source.IsReleased("mouse_left");
    if (p.pointerPressed) {
        p.tapStartX = x;
        p.tapStartY = y;
        p.pressTime = 0.0f;
    }
    const auto tapDistance = static_cast<float>(limits.tapMaximumDistance);
    // A tap is decided on release, a double tap already on the next press, measured from the last
    // tap's release. Both tests must run before sinceLastTap and the last tap position are
    // overwritten below, or a tap would be compared with itself.
    p.tapped = p.pointerReleased && limits.tapTimeLimit > p.pressTime &&
               Distance(p.tapStartX, p.tapStartY, x, y) < tapDistance;
    p.doubleTapped = p.pointerPressed && limits.doubleTapTimeLimit > p.sinceLastTap &&
                     Distance(p.lastTapX, p.lastTapY, x, y) < tapDistance;
    p.wheel = source.axes[3];
    // Needs lastX and lastY from the previous step, so it comes before they are replaced. Movement
    // counts only while hovering; the wheel and the button count regardless.
    p.pointerActive = p.wheel != 0.0f || p.pointerDown || p.pointerPressed || p.pointerReleased ||
                      (p.hover && (x != p.lastX || y != p.lastY));
    p.pointerDeltaX = x - p.lastX;
    p.pointerDeltaY = y - p.lastY;
    p.lastX = x;
    p.lastY = y;
    if (p.tapped) {
        p.sinceLastTap = 0.0f;
        p.lastTapX = x;
        p.lastTapY = y;
    }
    if (p.pointerPressed) {
        p.dragStartX = x;
        p.dragStartY = y;
    }
    // Once started, a drag lasts until the button is up, even if the pointer returns to its start.
    // With the default limits, a move of 15 units is neither a tap (under 10) nor a drag (over
    // 20).
    if (!p.pointerDown)
        p.dragging = false;
    else if (!p.dragging && Distance(p.dragStartX, p.dragStartY, x, y) > static_cast<float>(limits.slideDistance))
        p.dragging = true;
    p.held = !p.dragging && p.pointerDown && p.pressTime > kHoldSeconds;
}

// Down is cleared along with the rest, so a held action must be set again each step. One queued
// press is played per call: with two queued and no queuedRelease, the first step shows pressed and
// released, the second only pressed.
void UserInput::BeginFrame()
{
    for (auto& [name, action] : actions) {
        action.bits &= ActionState::Bound;
        action.value = 0.0f;
        if (action.queuedPresses == 0)
            continue;
        --action.queuedPresses;
        action.Press();
        action.bits |= ActionState::DigitalHeld;
        action.value = 1.0f;
        // A key pressed again later was let go in between; only the last may still be held.
        if (action.queuedPresses > 0 || action.queuedRelease)
            action.bits |= ActionState::Released;
        if (action.queuedPresses == 0)
            action.queuedRelease = false;
    }
}

// Source width and height must be above zero, since both divide. With source x 100 and width 200,
// target x 0 and width 1000, a pointer at 150 maps to 250 and one at 350 is clamped to 300 and
// maps to 1000.
void UserInput::MapPointer(const fpRect& target, const iRect& source, fpVector2& out, const PointerBlock& pointer)
{
    const auto sx = static_cast<float>(source.x);
    const auto sy = static_cast<float>(source.y);
    const auto sw = static_cast<float>(source.width);
    const auto sh = static_cast<float>(source.height);
    out.x = (std::clamp(pointer.pointerX, sx, sx + sw) - sx) / sw * target.width + target.x;
    out.y = (std::clamp(pointer.pointerY, sy, sy + sh) - sy) / sh * target.height + target.y;
}

} // namespace qrn
