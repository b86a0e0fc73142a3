#pragma once
// The small in-game menu that leads to the browsing inventories: the items, the crew and the hats,
// with a back prompt. Its owner sets the three callbacks; an unset one does nothing. Opening an
// inventory leaves this menu open beneath it.
#include <functional>

#include "Framework/Code/Common/UI/DynamicMenu.h"

namespace qrn {

class ItemsMenu : public DynamicMenu
{
public:
    static constexpr const char* kLayoutSet = "Menus/game_menus";
    static constexpr const char* kLayout = "menu_items";

    explicit ItemsMenu(MenuComponents* components);
    ~ItemsMenu() override;

    // Taken while closing; "menu_cancel" goes back.
    bool HandleInput(UserInput& input) override;
    // The cancel cue, then the menu asks to close.
    void OnBack();

    std::function<void()> inventoryCallback;
    std::function<void()> charactersCallback;
    std::function<void()> hatsCallback;
};

} // namespace qrn
