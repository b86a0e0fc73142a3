#include "Game/Hud/Menus/ExtrasMenu.h"

namespace qrn {

namespace {

struct ExtrasMenuEntry
{
    const char* key;
    std::function<void()> ExtrasMenu::*callback;
};

} // namespace

ExtrasMenu::ExtrasMenu(MenuComponents* components_) : ColumnMenu(components_, kLayout)
{
    const ExtrasMenuEntry entries[] = {{"menu_cutscenes", &ExtrasMenu::onCutscenes},
                                       {"menu_contact", &ExtrasMenu::onContact},
                                       {"menu_credits", &ExtrasMenu::onCredits}};
    for (const ExtrasMenuEntry& entry : entries) {
        // Read at activation: the owner sets the callbacks after construction.
        AddButton(entry.key, [this, callback = entry.callback] {
            if (const std::function<void()>& call = this->*callback)
                call();
        });
    }
    Relayout();
}

ExtrasMenu::~ExtrasMenu() = default;

} // namespace qrn
