#include "Game/Hud/Menus/ExtrasMenu.h"

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Game/Hud/Menus/MenuColumn.h"

namespace qrn {

namespace {

void ExtrasMenuCall(const std::function<void()>& callback)
{
    if (callback)
        callback();
}

} // namespace

ExtrasMenu::ExtrasMenu(MenuComponents* components_) : DynamicMenu(components_, kLayoutSet, kLayout)
{
    indicatorBar = dynamic_cast<IndicatorBar*>(FindChild("indicatorbar_bot"));
    AddButton("menu_cutscenes", [this] { ExtrasMenuCall(onCutscenes); });
    AddButton("menu_contact", [this] { ExtrasMenuCall(onContact); });
    AddButton("menu_credits", [this] { ExtrasMenuCall(onCredits); });
    if (indicatorBar != nullptr)
        SetBackEntryOnly(*indicatorBar, [this] { Back(); });
    Relayout();
}

ExtrasMenu::~ExtrasMenu() = default;

void ExtrasMenu::Back()
{
    PlayMenuCancelCue(components);
    ExtrasMenuCall(onBack);
}

bool ExtrasMenu::HandleInput(UserInput& input)
{
    if (IsClosing())
        return true;
    if (input.IsPressed("menu_cancel")) {
        Back();
        return true;
    }
    return Menu::HandleInput(input);
}

void ExtrasMenu::Relayout()
{
    PlaceFrontMenuColumn(*this, indicatorBar);
}

} // namespace qrn
