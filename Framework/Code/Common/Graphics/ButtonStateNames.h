#pragma once
// The sprite labels of a button's visual states, by state index: the layout tool writes them and
// the button plays them, so both read this one list.
#include <array>

namespace qrn {

inline constexpr std::array<const char*, 13> kButtonStateNames = {"idle",
                                                                  "idle_hover",
                                                                  "selected",
                                                                  "selected_hover",
                                                                  "toggled",
                                                                  "toggled_hover",
                                                                  "toggled_selected",
                                                                  "toggled_selected_hover",
                                                                  "active",
                                                                  "frozen",
                                                                  "frozen_hover",
                                                                  "frozen_selected",
                                                                  "frozen_selected_hover"};

} // namespace qrn
