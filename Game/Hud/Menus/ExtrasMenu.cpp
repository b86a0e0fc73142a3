/*
 * Fills a column with three text buttons, each tied to a callback member the owner may leave
 * unset, then lays the column out.
 */
#include "Game/Hud/Menus/ExtrasMenu.h"

#include "Game/Hud/Menus/MenuColumn.h"

namespace qrn {

ExtrasMenu::ExtrasMenu(MenuComponents* components_) : ColumnMenu(components_, kLayout)
{
    AddCallbackButton(*this, "menu_cutscenes", &ExtrasMenu::onCutscenes);
    AddCallbackButton(*this, "menu_contact", &ExtrasMenu::onContact);
    AddCallbackButton(*this, "menu_credits", &ExtrasMenu::onCredits);
    Relayout();
}

ExtrasMenu::~ExtrasMenu() = default;

} // namespace qrn
