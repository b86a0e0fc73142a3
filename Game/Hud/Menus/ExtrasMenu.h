#pragma once
// The front end's extras: a column leading to the cutscene replay, the contact channels and the
// credits, with a back prompt. The owner sets the callbacks; unset ones do nothing.
#include <functional>

#include "Framework/Code/Common/UI/DynamicMenu.h"

namespace qrn {

class IndicatorBar;

class ExtrasMenu : public DynamicMenu
{
public:
    explicit ExtrasMenu(MenuComponents* components);
    ~ExtrasMenu() override;

    // Taken while closing; "menu_cancel" goes back.
    bool HandleInput(UserInput& input) override;
    void Relayout() override;
    // The cancel cue, then the back callback.
    void Back();

    std::function<void()> onCutscenes;
    std::function<void()> onContact;
    std::function<void()> onCredits;
    std::function<void()> onBack;
    IndicatorBar* indicatorBar = nullptr;

    static constexpr const char* kLayoutSet = "Menus/main_menus";
    static constexpr const char* kLayout = "menu_extras";
};

} // namespace qrn
