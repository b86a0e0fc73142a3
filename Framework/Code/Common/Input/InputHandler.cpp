/*
 * Gathers digital and analog hits into the action states of one UserInput and hands it to the
 * listeners once per step. Digital hits pass through Route, which serves the topmost active
 * context that binds the code. Axis and stick hits pass through PickContext, which chooses by dead
 * zone, and then reach OnAnalogInput. Update closes the step, so a step's hits must come before
 * it: it refreshes the bound actions, adds analog releases, raises the input event and only then
 * begins the next frame.
 */
#include "Framework/Code/Common/Input/InputHandler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

#include "Framework/Code/Common/Input/BindingClass.h"

namespace qrn {

namespace {

// Compared with the magnitude after the response curve, so a context's dead zone and exponent
// change how far a stick must move to press.
constexpr float kAnalogPressLevel = 0.3f;

// The response curve of an axis range applied to an amount of 0 or more.
float Remap(float amount, const InputContext::AxisRange& range)
{
    const auto [deadZone, exponent] = range;
    // Keeps the divisor below above zero.
    if (deadZone >= 1.0f)
        return 0.0f;
    const float c = std::min(amount, 1.0f);
    if (deadZone > c)
        return 0.0f;
    // Stretches what lies past the dead zone over 0 to 1, so the output starts at 0 without a
    // jump. Dead zone 0.2, exponent 1 and amount 0.6 give 0.4 / 0.8 = 0.5, then 0.5 squared =
    // 0.25; exponent 0 stays linear.
    float t = (c - deadZone) / (1.0f - deadZone);
    if (exponent > 0.0f)
        t = std::pow(t, exponent + 1.0f);
    return t;
}

} // namespace

void InputHandler::AddContext(const std::shared_ptr<InputContext>& context)
{
    // A later context of the same name replaces this entry, but one already pushed stays active,
    // because the stack holds its own pointer.
    contexts_[context->GetName()] = context;
}

void InputHandler::PushContext(const std::string& name)
{
    const auto it = contexts_.find(name);
    if (it == contexts_.end())
        return;
    activeContexts_.push_back(it->second);
    bindingsDirty_ = true;
}

void InputHandler::RemoveContext(const std::string& name)
{
    for (auto it = activeContexts_.rbegin(); it != activeContexts_.rend(); ++it) {
        if ((*it)->GetName() == name) {
            // A reverse iterator's base() lies one element further on, hence the step before
            // erasing the element just matched.
            activeContexts_.erase(std::next(it).base());
            bindingsDirty_ = true;
            return;
        }
    }
}

InputContext* InputHandler::GetContext(const std::string& name)
{
    const auto it = contexts_.find(name);
    return it == contexts_.end() ? nullptr : it->second.get();
}

bool InputHandler::GetKeyDisplayName(const std::string& binding, std::string& text) const
{
    const auto it = keyDisplayNames_.find(binding);
    if (it == keyDisplayNames_.end())
        return false;
    text = it->second;
    return true;
}

void InputHandler::SetDeviceKind(DeviceKind kind)
{
    if (userInput_.deviceKind == kind)
        return;
    userInput_.deviceKind = kind;
    // The set of bound actions depends on whether a gamepad is in use, so Update has to mark it
    // again.
    bindingsDirty_ = true;
}

template <class Apply>
void InputHandler::Route(KeyCode code, Apply apply)
{
    // Walks from the top of the stack; the first context that binds the code takes the hit and
    // those below get nothing.
    for (auto it = activeContexts_.rbegin(); it != activeContexts_.rend(); ++it) {
        if ((*it)->KeyBindings().empty())
            continue;
        const std::vector<std::string>* actions = (*it)->FindActions(code);
        if (actions == nullptr)
            continue;
        // A copy: a listener-free apply cannot change the list, but the list must outlive the walk.
        routedActions_ = *actions;
        for (const std::string& name : routedActions_)
            apply(userInput_.GetAction(name.c_str()));
        routedActions_.clear();
        return;
    }
}

void InputHandler::OnPolledHeld(KeyCode code)
{
    // Sets the held level only: no press is counted and the press event is not raised.
    Route(code, [](ActionState& action) {
        action.bits |= ActionState::Down | ActionState::DigitalHeld;
        action.value = 1.0f;
    });
}

void InputHandler::OnInputDown(KeyCode code)
{
    // Raised before routing, so listeners also hear keys that no active context binds.
    pressEvent_.Raise(code);
    Route(code, [](ActionState& action) {
        // Every tap is one step's press: a press after a press and release in the same step (two
        // quick taps inside one frame) waits for the next step. Two keys of one action going
        // down together stay one press.
        constexpr uint32_t tapped = ActionState::Pressed | ActionState::Released;
        if ((action.bits & tapped) == tapped) {
            ++action.queuedPresses;
            action.queuedRelease = false;
        } else {
            action.Press();
        }
        action.bits |= ActionState::Down | ActionState::DigitalHeld;
        action.value = 1.0f;
    });
}

void InputHandler::OnInputUp(KeyCode code)
{
    Route(code, [](ActionState& action) {
        // Letting go of a queued press belongs to that press's step.
        if (action.queuedPresses > 0)
            action.queuedRelease = true;
        else
            action.bits |= ActionState::Released;
    });
}

void InputHandler::OnAnalogInput(KeyCode code, bool pressed, float magnitude, const InputContext& context)
{
    if (code == kNoKey)
        return;
    if (pressed)
        pressEvent_.Raise(code);
    const std::vector<std::string>* actions = context.FindActions(code);
    if (actions == nullptr)
        return;
    for (const std::string& name : *actions) {
        ActionState& action = userInput_.GetAction(name.c_str());
        // Several inputs can feed one action; the strongest counts, capped at 1.
        action.value = std::min(1.0f, std::max(action.value, magnitude));
        if (!pressed)
            continue;
        // Looks at the previous step's set, so a stick held over many steps presses once, while
        // two actions on the same code each get their press.
        const bool heldBefore = analogHeldLast_.contains(code);
        analogHeldNow_.insert(code);
        if (!heldBefore)
            action.Press();
        action.bits |= ActionState::Down;
    }
}

const InputContext* InputHandler::PickContext(AxisCode axis, float amount, float& remapped) const
{
    for (auto it = activeContexts_.rbegin(); it != activeContexts_.rend(); ++it) {
        const InputContext::AxisRange* range = (*it)->FindAxisRange(axis);
        // A context without a range for this axis takes the raw amount and ends the search.
        if (range == nullptr) {
            remapped = amount;
            return it->get();
        }
        // Too weak for this context, so a lower one may take it: with dead zones of 0.5 on top and
        // 0.2 below, an amount of 0.3 goes to the lower.
        if (range->first > amount)
            continue;
        remapped = Remap(amount, *range);
        return it->get();
    }
    return nullptr;
}

bool InputHandler::OnAxis(AxisCode axis, float value)
{
    float remapped = 0.0f;
    const InputContext* context = PickContext(axis, std::fabs(value), remapped);
    if (context == nullptr)
        return false;
    const float stored = value == 0.0f ? 0.0f : std::copysign(remapped, value);
    userInput_.axes[static_cast<size_t>(axis)] = stored;
    if (axis >= kAxisLeftX && axis <= kAxisTriggerRight) {
        const float magnitude = std::fabs(stored);
        OnAnalogInput(GetDirectionKey(axis - kAxisLeftX, stored), magnitude > kAnalogPressLevel, magnitude, *context);
    }
    return true;
}

bool InputHandler::OnStickDirections(AxisCode xAxis, float x, AxisCode yAxis, float y)
{
    // The dead zone applies to the combined length, with the x axis's range serving both axes, so
    // the stick's direction is kept.
    const float length = std::hypot(x, y);
    float remapped = 0.0f;
    const InputContext* context = PickContext(xAxis, length, remapped);
    if (context == nullptr)
        return false;
    if (remapped != length) {
        // For x 0.3 and y 0.4 the length is 0.5; if that is remapped to 0.25, both are halved.
        const float scale = length > 0.0f ? remapped / length : remapped;
        x *= scale;
        y *= scale;
    }
    userInput_.axes[static_cast<size_t>(xAxis)] = x;
    userInput_.axes[static_cast<size_t>(yAxis)] = y;

    constexpr float pi = std::numbers::pi_v<float>;
    float angle = std::atan2(y, x);
    if (angle < 0.0f)
        angle += 2.0f * pi;
    const bool pressed = std::hypot(x, y) > kAnalogPressLevel;
    const int32_t xIndex = xAxis - kAxisLeftX;
    const int32_t yIndex = yAxis - kAxisLeftX;
    // Each direction spans 108 degrees, so neighbours overlap by 18 and a 45 degree push presses
    // two keys. Directions that are not pressed still pass on their magnitude.
    OnAnalogInput(GetDirectionKey(xIndex, 1.0f), pressed && (angle < 0.3f * pi || angle > 1.7f * pi), std::max(x, 0.0f),
                  *context);
    OnAnalogInput(GetDirectionKey(xIndex, -1.0f), pressed && angle > 0.7f * pi && angle < 1.3f * pi, std::max(-x, 0.0f),
                  *context);
    OnAnalogInput(GetDirectionKey(yIndex, 1.0f), pressed && angle > 0.2f * pi && angle < 0.8f * pi, std::max(y, 0.0f),
                  *context);
    OnAnalogInput(GetDirectionKey(yIndex, -1.0f), pressed && angle > 1.2f * pi && angle < 1.8f * pi, std::max(-y, 0.0f),
                  *context);
    return true;
}

void InputHandler::Update(float step)
{
    bool dirty = bindingsDirty_;
    bindingsDirty_ = false;
    for (const auto& context : activeContexts_) {
        // Asked of every active context, with no early exit, so that no flag is left over for a
        // later step.
        if (context->TakeDirty())
            dirty = true;
    }
    if (dirty) {
        const bool gamepad = IsGamepadKind(userInput_.deviceKind);
        std::unordered_set<std::string> bound;
        for (const auto& context : activeContexts_) {
            for (const auto& [action, bindings] : context->ActionBindings()) {
                const bool matches = std::any_of(bindings.begin(), bindings.end(),
                                                 [&](const std::string& b) { return IsGamepadBinding(b) == gamepad; });
                if (matches)
                    bound.insert(action);
            }
        }
        userInput_.MarkBoundActions(bound);
    }
    userInput_.UpdateRepeat(step);
    UserInput::UpdatePointer(userInput_, userInput_, thresholds_);
    // A code analog-held last step but not in this one is released here, before the event, so
    // listeners see the release in this step.
    for (const KeyCode code : analogHeldLast_) {
        if (!analogHeldNow_.contains(code))
            OnInputUp(code);
    }
    inputEvent_.Raise(userInput_);
    // Must follow the event, as listeners read the finished step from the same object.
    userInput_.BeginFrame();
    std::swap(analogHeldNow_, analogHeldLast_);
    analogHeldNow_.clear();
}

} // namespace qrn
