/*
 * Runs a button column whose cancel action and bar prompt share one way back. Back only plays the
 * cue and calls the callback; it does not close the menu, so leaving is up to the owner.
 */
#include "Game/Hud/Menus/ColumnMenu.h"

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Game/Hud/Menus/MenuColumn.h"

namespace qrn {

ColumnMenu::ColumnMenu(MenuComponents* components_, std::string_view layout)
    : DynamicMenu(components_, kLayoutSet, layout)
{
    // Stays null when the layout has no such bar, and is passed on to Relayout as it is.
    indicatorBar = dynamic_cast<IndicatorBar*>(FindChild("indicatorbar_bot"));
    if (indicatorBar != nullptr)
        SetBackEntryOnly(*indicatorBar, [this] { Back(); });
}

ColumnMenu::~ColumnMenu() = default;

void ColumnMenu::Back()
{
    PlayMenuCancelCue(components);
    if (onBack)
        onBack();
}

bool ColumnMenu::HandleInput(UserInput& input)
{
    if (IsClosing())
        return true;
    if (input.IsPressed("menu_cancel")) {
        Back();
        return true;
    }
    return Menu::HandleInput(input);
}

void ColumnMenu::Relayout()
{
    PlaceFrontMenuColumn(*this, indicatorBar);
}

} // namespace qrn
