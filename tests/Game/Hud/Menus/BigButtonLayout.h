#pragma once
// The run-time "button_big" of "Menus/game_menus" (360 x 64, its inner label 320 x 44), which the
// pause, buy and items menus share: a set holds it once.
#include "tests/Support/LayoutSprites.h"

namespace qrn::test {

inline void AddBigButtonLayout(LayoutSprites& menus)
{
    menus.AddBox("big_button_text", 320.0f, 44.0f);
    menus.AddBox("button_big", 360.0f, 64.0f, {{"label_inner", "big_button_text", fpVector2(20.0f, 10.0f)}});
}

} // namespace qrn::test
