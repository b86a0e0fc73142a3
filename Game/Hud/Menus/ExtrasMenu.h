#pragma once
// The front end's extras: a column leading to the cutscene replay, the contact channels and the
// credits, with a back prompt. The owner sets the callbacks; unset ones do nothing.
#include <functional>

#include "Game/Hud/Menus/ColumnMenu.h"

namespace qrn {

class ExtrasMenu : public ColumnMenu
{
public:
    explicit ExtrasMenu(MenuComponents* components);
    ~ExtrasMenu() override;

    std::function<void()> onCutscenes;
    std::function<void()> onContact;
    std::function<void()> onCredits;

    static constexpr const char* kLayout = "menu_extras";
};

} // namespace qrn
