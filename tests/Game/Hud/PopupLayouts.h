#pragma once
// The popup layouts as test boxes: "Menus/popups" with "message_menu" (its card holds the header,
// the medium text label 760 x 40, the small one 760 x 200 and the slide pieces) and
// "Menus/popups_platform" with "message_menu_sub" ("no" left of "ok", "yes" right, each 200 x 60
// with an inner label). The labels use the font "body_medium" when the components have it. With
// animations the card plays "intro" 0-1, "idle" 2-3 and "outro" 4-5 at 10 frames a second.
// The info cards: "info_card_menu" (its "card_pos" 800 x 400 at (560, 300), animated like the popup's
// card), the cards "card_one" (one frame) and "card_three" (three frames, a text label per page),
// each 600 x 300 with the title "card_title", the page number and the two arrows, and the button row
// "menu_buttons" ("compoundbutton_prev" at (600, 760), "compoundbutton_next" at (1120, 760)).
#include <cstdint>
#include <string>
#include <vector>

#include "tests/Support/LayoutSprites.h"

namespace qrn::test {

inline void AddInfoCardLayouts(LayoutSprites& popups, bool animated)
{
    popups.AddBox("card_area", 800.0f, 400.0f);
    SpriteDefinition& menu = popups.AddBox("info_card_menu", 1920.0f, 1080.0f,
                                           {{"card_pos", "card_area", fpVector2(560.0f, 300.0f)}}, animated ? 6 : 1);
    if (animated)
        menu.labelRecords = {{0, "intro"}, {2, "idle"}, {4, "outro"}};
    popups.AddBox("card_title", 600.0f, 30.0f);
    popups.AddBox("card_text", 600.0f, 100.0f);
    const std::vector<LayoutChild> frame = {
        {"label_title__text$card_title", "card_title", fpVector2(0.0f, 0.0f)},
        {"label_slidenumber", "piece", fpVector2(280.0f, 260.0f)},
        {"slidearrow_previous", "piece", fpVector2(0.0f, 260.0f)},
        {"slidearrow_next", "piece", fpVector2(560.0f, 260.0f)},
    };
    std::vector<LayoutChild> one = frame;
    one.push_back({"label_page1", "card_text", fpVector2(0.0f, 100.0f)});
    popups.AddBox("card_one", 600.0f, 300.0f, one);
    std::vector<LayoutChild> three = frame;
    for (uint32_t page = 0; page < 3; ++page)
        three.push_back(
            {"label_page" + std::to_string(page + 1), "card_text", fpVector2(0.0f, 100.0f), {}, page, page});
    popups.AddBox("card_three", 600.0f, 300.0f, three, 3);
}

inline void WritePopupLayouts(const std::string& dir, bool animated)
{
    LayoutSprites popups;
    popups.AddBox("header", 760.0f, 30.0f);
    popups.AddBox("desc_medium", 760.0f, 40.0f);
    popups.AddBox("desc_small", 760.0f, 200.0f);
    popups.AddBox("piece", 40.0f, 20.0f);
    popups.AddBox("card", 800.0f, 400.0f,
                  {{"label_header__font$body_medium", "header", fpVector2(20.0f, 10.0f)},
                   {"label_desc_medium__font$body_medium", "desc_medium", fpVector2(20.0f, 60.0f)},
                   {"label_desc_small__font$body_medium", "desc_small", fpVector2(20.0f, 120.0f)},
                   {"label_slidenumber__font$body_medium", "piece", fpVector2(380.0f, 340.0f)},
                   {"slidearrow_previous", "piece", fpVector2(20.0f, 340.0f)},
                   {"slidearrow_next", "piece", fpVector2(740.0f, 340.0f)}});
    SpriteDefinition& root = popups.AddBox(
        "message_menu", 1920.0f, 1080.0f, {{"message_menu_card", "card", fpVector2(560.0f, 300.0f)}}, animated ? 6 : 1);
    if (animated)
        root.labelRecords = {{0, "intro"}, {2, "idle"}, {4, "outro"}};
    AddInfoCardLayouts(popups, animated);
    popups.WriteSet(dir, "Menus/popups");
    LayoutSprites buttons;
    buttons.AddBox("inner", 180.0f, 40.0f);
    buttons.AddBox("popup_button", 200.0f, 60.0f,
                   {{"label_inner__font$body_medium", "inner", fpVector2(10.0f, 10.0f)}});
    buttons.AddBox("message_menu_sub", 1920.0f, 1080.0f,
                   {{"compoundbutton_no", "popup_button", fpVector2(600.0f, 760.0f)},
                    {"compoundbutton_ok", "popup_button", fpVector2(860.0f, 760.0f)},
                    {"compoundbutton_yes", "popup_button", fpVector2(1120.0f, 760.0f)}});
    buttons.AddBox("menu_buttons", 1920.0f, 1080.0f,
                   {{"compoundbutton_prev", "popup_button", fpVector2(600.0f, 760.0f)},
                    {"compoundbutton_next", "popup_button", fpVector2(1120.0f, 760.0f)}});
    buttons.WriteSet(dir, "Menus/popups_platform");
}

} // namespace qrn::test
