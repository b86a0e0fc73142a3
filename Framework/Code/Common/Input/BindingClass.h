#pragma once
// Binding names fall in two classes: the gamepad's ("Gamepad." prefixed) and the keyboard and
// mouse's (everything else).
#include <string_view>

namespace qrn {

inline bool IsGamepadBinding(std::string_view name)
{
    return name.starts_with("Gamepad.");
}

} // namespace qrn
