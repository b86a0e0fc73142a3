#pragma once
// "Menus/game_menus" with the key-binding row "options_key_binding" as test boxes: 900 x 64 with
// frames "idle" 0, "selected" 1 and "activated" 2; "button_item" under the whole row, the header,
// the slot buttons "button_set1" at (480, 8) and "button_set2" at (690, 8), 190 x 48 each, and the
// six action labels over the slots.
#include <string>

#include "tests/Support/LayoutSprites.h"

namespace qrn::test {

inline void WriteKeyBindingRowLayout(const std::string& dir)
{
    LayoutSprites menus;
    menus.AddBox("row_face", 900.0f, 64.0f);
    menus.AddBox("header", 440.0f, 44.0f);
    menus.AddBox("slot", 190.0f, 48.0f);
    const fpVector2 slot1(480.0f, 8.0f);
    const fpVector2 slot2(690.0f, 8.0f);
    SpriteDefinition& row = menus.AddBox("options_key_binding", 900.0f, 64.0f,
                                         {{"button_item", "row_face"},
                                          {"label_header", "header", fpVector2(20.0f, 10.0f)},
                                          {"button_set1", "slot", slot1},
                                          {"button_set2", "slot", slot2},
                                          {"label_action1_big", "slot", slot1},
                                          {"label_action1_medium", "slot", slot1},
                                          {"label_action1_small", "slot", slot1},
                                          {"label_action2_big", "slot", slot2},
                                          {"label_action2_medium", "slot", slot2},
                                          {"label_action2_small", "slot", slot2}},
                                         3);
    row.labelRecords = {{0, "idle"}, {1, "selected"}, {2, "activated"}};
    menus.WriteSet(dir, "Menus/game_menus");
}

} // namespace qrn::test
