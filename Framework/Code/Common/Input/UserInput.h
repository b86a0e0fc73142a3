#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/Vocabulary.h"

namespace qrn {

// The class of input device in use; data names them for device-specific hints. 2 to 9 are gamepads.
#define QRN_DEVICE_KIND_WORDS(X)                                                                                       \
    X(None, 0, nullptr)                                                                                                \
    X(MouseAndKeyboard, 1, "mouse_and_keyboard")                                                                       \
    X(GamepadGeneric, 2, "gamepad_generic")                                                                            \
    X(GamepadNds, 3, "gamepad_nds")                                                                                    \
    X(GamepadWii, 4, "gamepad_wii")                                                                                    \
    X(GamepadNxJoycon, 5, "gamepad_nx_joycon")                                                                         \
    X(GamepadSnes, 6, "gamepad_snes")                                                                                  \
    X(GamepadXbox, 7, "gamepad_xbox")                                                                                  \
    X(GamepadPlaystation, 8, "gamepad_playstation")                                                                    \
    X(GamepadPlaystationVita, 9, "gamepad_playstation_vita")                                                           \
    X(Touchscreen, 10, "touchscreen")
QRN_VOCABULARY(DeviceKind, int32_t, QRN_DEVICE_KIND_WORDS)

// The kind of an exact, case-sensitive name; None for any other text.
inline DeviceKind ParseDeviceKind(const char* text)
{
    return ParseWord<DeviceKind>(text);
}

inline bool IsGamepadKind(DeviceKind kind)
{
    return ToNumber(kind) >= 2 && ToNumber(kind) <= 9;
}

// The state of one named action in the current update step.
struct ActionState
{
    static constexpr uint32_t Down = 0x01;
    static constexpr uint32_t Pressed = 0x02;
    static constexpr uint32_t Released = 0x04;
    static constexpr uint32_t Repeat = 0x08;
    static constexpr uint32_t DigitalHeld = 0x40;
    static constexpr uint32_t Bound = 0x80;
    // The bits that belong to one step; consuming clears exactly these.
    static constexpr uint32_t StepMask = 0x0F;
    // Seconds a held action waits before its first repeat.
    static constexpr float RepeatDelay = 0.4f;

    // A fresh press: down, pressed and repeated this step, the repeat delay started again.
    void Press()
    {
        bits |= Down | Pressed | Repeat;
        repeatTimer = RepeatDelay;
    }

    uint32_t bits = 0;
    float value = 0.0f;
    float repeatTimer = 0.0f;
    // Key presses that came in a step already showing one; each is the press of a later step.
    uint32_t queuedPresses = 0;
    // The last queued press was let go again before its step.
    bool queuedRelease = false;
};

// The pointer gestures, derived each step from "mouse_left" and the pointer axes. Kept apart so that
// code updating another view can hold a block of its own.
struct PointerBlock
{
    float pointerX = 0.0f;
    float pointerY = 0.0f;
    bool hover = false;
    bool pointerDown = false;
    bool pointerPressed = false;
    bool pointerReleased = false;
    bool tapped = false;
    bool doubleTapped = false;
    bool pointerActive = false;
    float wheel = 0.0f;
    bool held = false;
    bool dragging = false;
    float pointerDeltaX = 0.0f;
    float pointerDeltaY = 0.0f;
    float dragStartX = 0.0f;
    float dragStartY = 0.0f;
    float lastX = 0.0f;
    float lastY = 0.0f;
    float tapStartX = 0.0f;
    float tapStartY = 0.0f;
    float pressTime = 0.0f;
    float lastTapX = 0.0f;
    float lastTapY = 0.0f;
    float sinceLastTap = 0.0f;
};

// The distances (pointer units) and times (seconds) that tell taps from drags.
struct PointerThresholds
{
    int32_t tapMaximumDistance = 10;
    int32_t slideDistance = 20;
    float tapTimeLimit = 2.0f / 3.0f;
    float doubleTapTimeLimit = 2.0f / 3.0f;
};

constexpr int32_t kAxisCount = 10;

// Per-step state of every action name, the axes, the device kind in use and the pointer gestures.
struct UserInput : PointerBlock
{
    bool IsDown(const char* name) const { return HasBit(name, ActionState::Down); }
    bool IsPressed(const char* name) const { return HasBit(name, ActionState::Pressed); }
    bool IsReleased(const char* name) const { return HasBit(name, ActionState::Released); }
    bool IsRepeated(const char* name) const { return HasBit(name, ActionState::Repeat); }
    bool ConsumeDown(const char* name) { return Consume(name, ActionState::Down); }
    bool ConsumePressed(const char* name) { return Consume(name, ActionState::Pressed); }
    bool ConsumeReleased(const char* name) { return Consume(name, ActionState::Released); }
    bool ConsumeRepeated(const char* name) { return Consume(name, ActionState::Repeat); }
    // Any per-step bit set; bits gets the per-step bits (0 for an unknown action).
    bool GetState(const char* name, uint32_t& bits) const;
    float GetValue(const char* name) const;
    // The action exists and no key or button holds it, so its value is proportional.
    bool IsNotHeld(const char* name) const;
    void ConsumeAll();
    bool NothingPressed() const;

    // The action's record, made when absent.
    ActionState& GetAction(const char* name);
    void MarkBoundActions(const std::unordered_set<std::string>& names);
    void UpdateRepeat(float step);
    static void UpdatePointer(PointerBlock& block, const UserInput& source, const PointerThresholds& thresholds);
    // Clears the per-step state, keeping only the bound marks; a queued key press becomes the
    // new step's press.
    void BeginFrame();

    // The pointer clamped into source and mapped linearly onto target.
    static void MapPointer(const fpRect& target, const iRect& source, fpVector2& out, const PointerBlock& pointer);

    std::unordered_map<std::string, ActionState> actions;
    DeviceKind deviceKind = DeviceKind::MouseAndKeyboard;
    std::array<float, kAxisCount> axes{};
    // The screen view whose coordinates the pointer uses; the pointer is mapped into the first.
    int32_t pointerViewIndex = 0;

private:
    const ActionState* Find(const char* name) const;
    bool HasBit(const char* name, uint32_t bit) const;
    bool Consume(const char* name, uint32_t bit);
};

} // namespace qrn
