#pragma once

#include <cstdint>
#include <string>

#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Framework/Code/Common/Input/UserInput.h"

namespace qrn {

// Every bindable input has a fixed name ("Key.Space") and a small code that device hits carry.
using KeyCode = int32_t;
using AxisCode = int32_t;

constexpr KeyCode kNoKey = 134;
constexpr AxisCode kNoAxis = 10;

constexpr KeyCode kKeyMouseLeft = 101;
constexpr KeyCode kKeyMouseRight = 102;
constexpr KeyCode kKeyMouseMiddle = 103;
constexpr KeyCode kKeyMouseExtra1 = 104;
constexpr KeyCode kKeyMouseExtra2 = 105;
constexpr KeyCode kKeyGamepadA = 106;
constexpr KeyCode kKeyLeftTrigger = 129;
constexpr KeyCode kKeyRightTrigger = 130;

constexpr AxisCode kAxisMouseX = 0;
constexpr AxisCode kAxisMouseY = 1;
constexpr AxisCode kAxisMouseHover = 2;
constexpr AxisCode kAxisMouseWheel = 3;
constexpr AxisCode kAxisLeftX = 4;
constexpr AxisCode kAxisLeftY = 5;
constexpr AxisCode kAxisRightX = 6;
constexpr AxisCode kAxisRightY = 7;
constexpr AxisCode kAxisTriggerLeft = 8;
constexpr AxisCode kAxisTriggerRight = 9;

// SDL2 scancodes run below this; it also stands for "no scancode".
constexpr int32_t kNoScancode = 512;

// Names match whatever their letter case; kNoKey / kNoAxis when unknown.
KeyCode FindKeyCode(const std::string& name);
AxisCode FindAxisCode(const std::string& name);
// The name as the tables spell it; empty for a code without one.
std::string GetKeyName(KeyCode code);
std::string GetAxisName(AxisCode code);
// The key an analogue axis presses: index is the axis code minus 4, the sign picks the direction.
KeyCode GetDirectionKey(int32_t index, float value);

// Translations between SDL2 scancodes and key codes (keyboard keys only).
KeyCode ScancodeToKey(int32_t scancode);
int32_t KeyToScancode(KeyCode code);
// SDL2 game-controller buttons 0..14 in SDL's order; kNoKey for any other.
KeyCode GetControllerButtonKey(int32_t button);
// SDL2 mouse buttons 1..5; kNoKey for any other.
KeyCode GetMouseButtonKey(int32_t button);

// The input states that trigger an action; one word names a whole mask.
#define QRN_INPUT_TRIGGER_MASK_WORDS(X)                                                                                \
    X(None, 0, nullptr)                                                                                                \
    X(Down, 1, "down")                                                                                                 \
    X(Pressed, 2, "pressed")                                                                                           \
    X(Released, 4, "released")                                                                                         \
    X(Repeat, 8, "repeat")                                                                                             \
    X(All, 15, "all")
QRN_FLAGS(InputTriggerMask, int32_t, QRN_INPUT_TRIGGER_MASK_WORDS)

// One exact, case-sensitive word; anything else (the empty text too) is Down.
InputTriggerMask ParseTriggerMask(const char* text);

// The device kind of a controller by its 32-digit lower-case joystick GUID; GamepadGeneric when unlisted.
DeviceKind FindControllerKind(const std::string& guid);

} // namespace qrn
