#pragma once
// The pieces the button menus share: the front end's column of big buttons (right of centre when
// the menus use the dynamic width, the logo taking the left), the single back prompt of their
// bottom bar, the cancel cue and the buttons that run the menu's callbacks.
#include <functional>

namespace qrn {

class DynamicMenu;
class IndicatorBar;
class MenuComponents;

// Places the buttons in one column about the main menu's column centre, centred vertically in the given height below
// the menu's top. A button already within the placement tolerance is left alone.
void PlaceMenuColumn(DynamicMenu& menu, float height, bool dynamicWidth);
// The column of the front end's button menus: "MenuDynamicWidth" of the "default" menu definition,
// and without it the bar's height is left out of the centring.
void PlaceFrontMenuColumn(DynamicMenu& menu, const IndicatorBar* bar);
// Replaces the bar's prompts by the standard back entry without text and marks it for rebuilding.
void SetBackEntryOnly(IndicatorBar& bar, std::function<void()> onBack);
// Plays the components' cancel cue once, non-positional, when there is a player and a cue.
void PlayMenuCancelCue(const MenuComponents* components);

// Adds the menu's button showing the key, which runs that callback member of the menu. It is read
// at activation, since owners set the callbacks after construction; an unset one does nothing.
template <class MenuType>
void AddCallbackButton(MenuType& menu, const char* key, std::function<void()> MenuType::*callback)
{
    menu.AddButton(key, [&menu, callback] {
        if (const std::function<void()>& call = menu.*callback)
            call();
    });
}

} // namespace qrn
