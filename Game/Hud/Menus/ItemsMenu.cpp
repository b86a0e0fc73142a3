/*
 * Connects the layout's three buttons to the owner's callbacks and sends both the back prompt and
 * "menu_cancel" through OnBack, so either way plays the cue and asks to close.
 */
#include "Game/Hud/Menus/ItemsMenu.h"

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Game/Hud/Menus/MenuColumn.h"

namespace qrn {

ItemsMenu::ItemsMenu(MenuComponents* components_) : DynamicMenu(components_, kLayoutSet, kLayout)
{
    // Pointers to the members are passed because the owner can set the callbacks only after
    // construction.
    AddCallbackButton(*this, "menu_items_inventory", &ItemsMenu::inventoryCallback);
    AddCallbackButton(*this, "menu_items_character", &ItemsMenu::charactersCallback);
    AddCallbackButton(*this, "menu_items_hats", &ItemsMenu::hatsCallback);
    if (auto* bar = dynamic_cast<IndicatorBar*>(FindChild("indicatorbar_bot")))
        SetBackEntryOnly(*bar, [this] { OnBack(); });
    Relayout();
}

ItemsMenu::~ItemsMenu() = default;

void ItemsMenu::OnBack()
{
    PlayMenuCancelCue(components);
    RequestClose();
}

bool ItemsMenu::HandleInput(UserInput& input)
{
    // Taking input here keeps a second cancel from repeating the cue.
    if (IsClosing())
        return true;
    if (input.IsPressed("menu_cancel")) {
        OnBack();
        return true;
    }
    return Menu::HandleInput(input);
}

} // namespace qrn
