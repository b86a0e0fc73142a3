#pragma once

#include <cstdint>

namespace qrn {

enum DeviceKind : int32_t
{
    DeviceKindNone = 0,
    DeviceKindMouseKeyboard = 1,
    DeviceKindGamepad = 2,
};

// One processed input as the states receive it.
struct UserInput
{
    DeviceKind deviceKind = DeviceKindMouseKeyboard;
    int32_t action = 0;
};

} // namespace qrn
