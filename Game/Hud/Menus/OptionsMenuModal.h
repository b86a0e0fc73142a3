#pragma once
// The key capture and the language switch of one options menu, plugged into its hooks. Each menu
// gets its own pair, which lives as long as the menu keeps its hooks.
#include "Game/Hud/Menus/LanguageSwitch.h"
#include "Game/Hud/Menus/OptionsMenu.h"

namespace qrn {

class MenuComponents;
class PopupQueue;

struct OptionsMenuModalServices
{
    MenuComponents* components = nullptr;
    // Where the capture's refusals are queued; the program's queue when null.
    PopupQueue* popups = nullptr;
    // Without a state the language rows only show the current language.
    LanguageSwitchServices language;
};

void AddModalSteps(OptionsMenuHooks& hooks, const OptionsMenuModalServices& services);

} // namespace qrn
