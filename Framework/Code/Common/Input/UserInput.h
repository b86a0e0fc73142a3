#pragma once

#include <cstdint>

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

// One processed input as the states receive it.
struct UserInput
{
    DeviceKind deviceKind = DeviceKind::MouseAndKeyboard;
    int32_t action = 0;
};

} // namespace qrn
