/*
 * Builds the front end's first menu: buttons bound to the owner's callbacks, then the optional
 * social-media bar, then the column layout. Relayout hands the placing to PlaceMenuColumn, which
 * comes back to ColumnCentre for the horizontal position. HandleInput lets input reach the base
 * menu only when nothing blocks it.
 */
#include "Game/Hud/Menus/MainMenu.h"

#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/Menus/MenuColumn.h"
#include "Game/Hud/Menus/ProfileMenu.h"
#include "Game/Hud/Menus/SocialMediaBar.h"

namespace qrn {

MainMenu::MainMenu(MenuComponents* components_) : DynamicMenu(components_, kLayout, kRootSprite)
{
    const MenuDefinition& definition = MenuDefinition::GetDefault();
    AddCallbackButton(*this, "menu_start", &MainMenu::onStart);
    AddCallbackButton(*this, "menu_options", &MainMenu::onOptions);
    AddCallbackButton(*this, "menu_extras", &MainMenu::onExtras);
    if (definition.MainMenuExit)
        AddCallbackButton(*this, "menu_exit", &MainMenu::onExit);
    // socialBar stays null when the bar is removed or is not a SocialMediaBar, which is why
    // HandleInput tests it first.
    if (MenuItem* bar = FindChild(kSocialBar)) {
        if (definition.ShowSocialMediaBar)
            socialBar = dynamic_cast<SocialMediaBar*>(bar);
        else
            bar->RemoveFromParent();
    }
    // Runs last because the column is spread by the number of buttons added above.
    Relayout();
}

MainMenu::~MainMenu() = default;

float MainMenu::ColumnCentre(float width, bool dynamicWidth)
{
    // The profile list stands on the same column.
    return MenuColumnCentre(0.0f, width, dynamicWidth);
}

void MainMenu::Relayout()
{
    // The whole height: the column is centred on the buttons alone.
    PlaceMenuColumn(*this, screenRect.height, MenuDefinition::GetDefault().MenuDynamicWidth);
}

bool MainMenu::HandleInput(UserInput& input)
{
    if (IsClosing())
        return true;
    if (socialBar != nullptr && socialBar->IsBusy())
        return true;
    return Menu::HandleInput(input);
}

} // namespace qrn
