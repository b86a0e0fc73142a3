#pragma once
// A front-end column of big buttons with a back prompt on its bottom bar: the extras and the
// cutscene replay. "menu_cancel" or the prompt plays the cancel cue and calls back.
#include <functional>
#include <string_view>

#include "Framework/Code/Common/UI/DynamicMenu.h"

namespace qrn {

class IndicatorBar;

class ColumnMenu : public DynamicMenu
{
public:
    // The layout from "Menus/main_menus"; its bar, when it has one, keeps only the back prompt.
    ColumnMenu(MenuComponents* components, std::string_view layout);
    ~ColumnMenu() override;

    // Taken while closing; "menu_cancel" goes back.
    bool HandleInput(UserInput& input) override;
    void Relayout() override;
    // The cancel cue, then the back callback.
    void Back();

    std::function<void()> onBack;
    IndicatorBar* indicatorBar = nullptr;

    static constexpr const char* kLayoutSet = "Menus/main_menus";
};

} // namespace qrn
