#include "Game/Hud/Menus/MainMenu.h"

#include <cmath>

#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/Menus/ProfileMenu.h"
#include "Game/Hud/Menus/SocialMediaBar.h"

namespace qrn {

namespace {

constexpr float kMainMenuPlacementTolerance = 0.00001f;

bool MainMenuNear(float a, float b)
{
    return std::fabs(a - b) < kMainMenuPlacementTolerance;
}

} // namespace

MainMenu::MainMenu(MenuComponents* components_) : DynamicMenu(components_, kLayout, kRootSprite)
{
    const MenuDefinition& definition = MenuDefinition::GetDefault();
    Add("menu_start", &MainMenu::onStart);
    Add("menu_options", &MainMenu::onOptions);
    Add("menu_extras", &MainMenu::onExtras);
    if (definition.MainMenuExit)
        Add("menu_exit", &MainMenu::onExit);
    if (MenuItem* bar = FindChild(kSocialBar)) {
        if (definition.ShowSocialMediaBar)
            socialBar = dynamic_cast<SocialMediaBar*>(bar);
        else
            bar->RemoveFromParent();
    }
    Relayout();
}

MainMenu::~MainMenu() = default;

void MainMenu::Add(const char* key, std::function<void()> MainMenu::*callback)
{
    // Read at activation: the owner sets the callbacks after construction.
    AddButton(key, [this, callback] {
        if (const std::function<void()>& call = this->*callback)
            call();
    });
}

float MainMenu::ColumnCentre(float width, bool dynamicWidth)
{
    // The profile list stands on the same column.
    return MenuColumnCentre(0.0f, width, dynamicWidth);
}

void MainMenu::Relayout()
{
    if (buttons.empty())
        return;
    const fpRect& rect = screenRect;
    const float e = ColumnCentre(rect.width, MenuDefinition::GetDefault().MenuDynamicWidth);
    const float mid = static_cast<float>(buttons.size() - 1) / 2.0f;
    for (size_t i = 0; i < buttons.size(); ++i) {
        CompoundButton& button = *buttons[i];
        const float w = button.screenRect.width;
        const float h = button.screenRect.height;
        const fpRect target(rect.x + e - w / 2.0f,
                            rect.y + (static_cast<float>(buttonSpacing) + h) * (static_cast<float>(i) - mid) +
                                (rect.height - h) / 2.0f,
                            w, h);
        const fpRect& now = button.screenRect;
        if (MainMenuNear(now.x, target.x) && MainMenuNear(now.y, target.y) && MainMenuNear(now.width, target.width) &&
            MainMenuNear(now.height, target.height))
            continue;
        button.PlaceOnScreen(target);
    }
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
