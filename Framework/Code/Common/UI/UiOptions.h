#pragma once
// The menu switches and sizes the engine's widgets read. The game fills them from its "default"
// menu definition once the definitions are loaded; the values here are that definition's
// defaults, so widgets built before that (and in tests) look the same.

#include <cstdint>

namespace qrn {

struct UiOptions
{
    int32_t buttonPadding = 18; // gap between the stacked buttons of a dynamic menu
    bool indicatorBarsForceBorders = false;
    bool showSmallIndicatorButtons = true;
    int32_t indicatorBarButtonSize = 70;
    float indicatorBarDynamicButtonsPadding = 0.0f;
};

} // namespace qrn
