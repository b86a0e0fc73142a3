#pragma once
// The front end's first menu: a column of text buttons (start, options, extras and, where the
// menu definition allows it, exit) with an optional social-media bar. It does nothing itself:
// each button calls the callback its owner set, when one is set.
#include <functional>

#include "Framework/Code/Common/UI/DynamicMenu.h"

namespace qrn {

class SocialMediaBar;

class MainMenu : public DynamicMenu
{
public:
    explicit MainMenu(MenuComponents* components);
    ~MainMenu() override;

    // Swallowed while closing and while the social-media bar acknowledges a claim.
    bool HandleInput(UserInput& input) override;
    // The column right of centre when the menus use the dynamic width (the logo sits left of it),
    // centred vertically on the buttons.
    void Relayout() override;

    // The column's centre, from the menu's left edge, for a menu that wide.
    static float ColumnCentre(float width, bool dynamicWidth);

    std::function<void()> onStart;
    std::function<void()> onOptions;
    std::function<void()> onExtras;
    std::function<void()> onExit;
    // Null when the layout has none or the menu definition hides it.
    SocialMediaBar* socialBar = nullptr;

    static constexpr const char* kLayout = "Menus/main_menus";
    static constexpr const char* kRootSprite = "menu_main";
    static constexpr const char* kSocialBar = "socialmediabar_bot";
};

} // namespace qrn
